/*
 * Keeps this release's notes as one fixed list and turns them into the numbered HTML change log.
 * changeLogHtml reads the same list that items() returns, so notes are shown in the order written
 * here.
 */
#include "gui/app/ReleaseNotes.h"

namespace ReleaseNotes {

const QStringList& items()
{
    // A function-local static is built on the first call and shared by all later calls. Callers
    // receive a reference to it.
    static const QStringList notes{
        QStringLiteral("Tampilan utama baru dengan ribbon lima halaman dan tab jendela di bagian bawah"),
        QStringLiteral("Panel login menampilkan status koneksi ke server setiap 5 detik"),
        QStringLiteral("Pilihan tahun anggaran langsung dari panel login, termasuk membuat database tahun baru"),
        QStringLiteral("Pengajuan lupa password ke dinas beserta cek status pengajuannya"),
        QStringLiteral("Pemeriksaan database salinan tahun sebelumnya saat login"),
        QStringLiteral("Perbaikan data otomatis saat aplikasi dibuka dan setelah login"),
        QStringLiteral("Urutan Buku Kas Umum dirapikan per tanggal dan kode transaksi"),
        QStringLiteral("Perhitungan saldo bulanan dan tahunan yang tepat sampai rupiah"),
        QStringLiteral("Ubah password pengguna dari menu Utilitas"),
        QStringLiteral("Cek pembaharuan aplikasi dari server"),
        QStringLiteral("Bantuan aplikasi dapat dibuka dengan tombol F1"),
        QStringLiteral("Database tahunan terenkripsi dan dipadatkan sekali setiap aplikasi dibuka"),
        QStringLiteral("Mode pengembang untuk uji coba dengan server lokal"),
    };
    return notes;
}

QString changeLogHtml(const QString& version)
{
    QString html = QStringLiteral("<font size=10><b>Change Log ") + version + QStringLiteral(":</b>");
    // Pre-increment starts the numbering at 1, so the first note becomes "<br/>1. " followed by
    // its text.
    int number = 0;
    // Each note is HTML-escaped, so a '<' or '&' in a note shows as text. The version is inserted
    // as given.
    for (const QString& note : items())
        html += QStringLiteral("<br/>") + QString::number(++number) + QStringLiteral(". ") + note.toHtmlEscaped();
    return html + QStringLiteral("</font>");
}

} // namespace ReleaseNotes
