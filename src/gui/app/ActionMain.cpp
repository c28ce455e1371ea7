/*
 * Describes every ribbon command in one static table: name, caption, hint, shortcut, page, group,
 * enabling rule, parent entry and the window it opens. ActionMain makes one QAction per entry
 * under the given owner. On each update it enables every action by testing its rule against the
 * current ActionState. pages() gives the page order, and groups() gives the groups of one page in
 * the order they first appear in the table.
 */
#include "gui/app/ActionMain.h"

#include "gui/app/CommandIcons.h"

#include <QAction>

bool actionEnabled(ActionRule rule, const ActionState& s)
{
    // Each rule is one test of the state. For example, LoggedOutConfigured is true for login false
    // and configured true, and turns false once the user logs in; ChildWindows needs at least one
    // child window.
    switch (rule) {
    case ActionRule::Always:
        return true;
    case ActionRule::LoggedIn:
        return s.login;
    case ActionRule::LoggedOutConfigured:
        return !s.login && s.configured;
    case ActionRule::NotConfigured:
        return !s.configured;
    case ActionRule::LoggedInPengesahan:
        return s.login && s.pengesahan;
    case ActionRule::LoggedInCekStatus:
        return s.login && s.cekStatus;
    case ActionRule::LoggedInApproved:
        return s.login && s.approved;
    case ActionRule::ChildWindows:
        return s.childWindows > 0;
    case ActionRule::LoggedInChildWindows:
        return s.login && s.childWindows > 0;
    }
    // Reached only for a value outside the named rules, which then stays disabled.
    return false;
}

namespace {

// The ampersand marks the following letter as the page's access key. groups() compares entries'
// pages with these exact strings, so every entry must name its page through these constants.
const QString Utama = QStringLiteral("&Utama");
const QString Penganggaran = QStringLiteral("Peng&anggaran");
const QString Penatausahaan = QStringLiteral("Pena&tausahaan");
const QString Utilitas = QStringLiteral("Utilita&s");
const QString Bantuan = QStringLiteral("Bantua&n");

std::vector<ActionEntry> buildTable()
{
    using R = ActionRule;
    // Takes form before parent, the reverse of ActionEntry's order, so an entry that only opens a
    // window need not spell out an empty parent. Form, parent and shortcut all default to empty.
    auto a = [](const char* name, const char* caption, const char* hint, const QString& page, const char* group, R rule,
                const char* form = "", const char* parent = "", QKeySequence key = {}) {
        return ActionEntry{QString::fromUtf8(name),
                           QString::fromUtf8(caption),
                           QString::fromUtf8(hint),
                           key,
                           page,
                           QString::fromUtf8(group),
                           rule,
                           QString::fromUtf8(parent),
                           QString::fromUtf8(form)};
    };
    // Order matters, because groups() lists a page's groups by first appearance. A doubled
    // ampersand, as in BKU && Pembantu, shows one literal ampersand. actDev's page is empty, so it
    // is in none of the pages that pages() lists, yet it still gets an action with its shortcut.
    return {
        a("Login", "Masuk", "Masuk kedata sekolah", Utama, "Pengguna", R::LoggedOutConfigured, "", "",
          QKeySequence(Qt::CTRL | Qt::Key_L)),
        a("Logout", "Keluar", "keluar dari data sekolah", Utama, "Pengguna", R::LoggedIn, "", "",
          QKeySequence(Qt::CTRL | Qt::Key_W)),
        a("actDashboard", "Dasbor", "", Utama, "Dashboard", R::LoggedIn, "FormDashboardNew"),
        a("actSyncRef", "Sinkron", "Sinkron Data ke Server", Utama, "Sinkronisasi", R::LoggedIn),
        a("actSyncManual", "Sinkron Referensi Manual", "", Utama, "Sinkronisasi", R::LoggedIn),
        a("FileExit1", "T&utup Aplikasi", "Tutup Aplikasi", Utama, "", R::Always),

        a("actPenjab", "Penanggung Jawab", "Isian Penanggung Jawab", Penganggaran, "Penanggung Jawab", R::LoggedIn,
          "FormPenjab"),
        a("actBelanja", "Kertas Kerja", "Kertas Kerja DUMA", Penganggaran, "Belanja", R::LoggedIn, "FormBelanja2021"),
        a("actkertaskerja", "Aktivasi Kertas Kerja", "", Penganggaran, "Belanja", R::LoggedIn,
          "Formaktivasikertaskerja"),
        a("actPengesahan", "Pengesahan", "Pengajuan Pengesahan", Penganggaran, "Sinkronisasi", R::LoggedInPengesahan),
        a("actCekStatus", "Cek Status", "Cek Status Pengesahan DUMA", Penganggaran, "Sinkronisasi",
          R::LoggedInCekStatus),
        a("actPrintAPBS", "Rincian DUMA", "", Penganggaran, "Print", R::LoggedInApproved),
        a("actPrintTriwulanFinal", "Rincian DUMA Triwulan", "", Penganggaran, "Print", R::LoggedInApproved, "",
          "actPrintAPBS"),
        a("actPrintDUMATahap", "Rincian DUMA Tahap", "", Penganggaran, "Print", R::LoggedIn, "", "actPrintAPBS"),
        a("actPrintDUMABulan", "Rincian DUMA Bulan", "", Penganggaran, "Print", R::LoggedIn, "", "actPrintAPBS"),
        a("actPrintDPA", "Lembar DUMA", "", Penganggaran, "Print", R::LoggedInApproved),
        a("actPrintDPATahap", "Lembar DUMA Tahap", "", Penganggaran, "Print", R::LoggedInApproved, "", "actPrintDPA"),
        a("actPrintDPA2", "Lembar DUMA Unit 2.2", "", Penganggaran, "Print", R::LoggedInApproved, "", "actPrintDPA"),
        a("actPrintDPA21", "Lembar DUMA Unit 2.2.1", "", Penganggaran, "Print", R::LoggedInApproved, "", "actPrintDPA"),
        a("actPrintRAPBS", "Rincian Kertas Kerja", "", Penganggaran, "Print", R::LoggedIn),
        a("actPrintTriwulan", "Rincian Kertas Kerja Triwulan", "", Penganggaran, "Print", R::LoggedIn, "",
          "actPrintRAPBS"),
        a("actPrintKertasKerjaTahap", "Rincian Kertas Kerja Tahap", "", Penganggaran, "Print", R::LoggedIn, "",
          "actPrintRAPBS"),
        a("actPrintKKBulan", "Rincian Kertas Kerja Bulan", "", Penganggaran, "Print", R::LoggedIn, "", "actPrintRAPBS"),
        a("actPrintRKA", "Lembar Kertas Kerja", "", Penganggaran, "Print", R::LoggedIn),
        a("actPrintRKATahap", "Lembar Kertas Kerja Tahap", "", Penganggaran, "Print", R::LoggedIn, "", "actPrintRKA"),
        a("actPrintRKA2", "Lembar Kertas Kerja Unit 2.2", "", Penganggaran, "Print", R::LoggedIn, "", "actPrintRKA"),
        a("actPrintRKA21", "Lembar Kertas Kerja Unit 2.2.1", "", Penganggaran, "Print", R::LoggedIn, "", "actPrintRKA"),

        a("actAktivasiBKU", "Aktivasi BKU", "Akitvasi BKU dan Penerimaan Dana", Penatausahaan, "BKU", R::LoggedIn,
          "FormAktivasiBKU"),
        a("actBKU", "Buku Kas Umum", "", Penatausahaan, "BKU", R::LoggedIn, "FormBKU"),
        a("actBKUSisa", "BKU SiLPA", "Buku Kas Umum SiLPA", Penatausahaan, "BKU", R::LoggedIn, "FormBKUSisa"),
        a("actPrintBKU", "BKU && Pembantu", "Cetak BKU", Penatausahaan, "Print", R::LoggedIn),
        a("actPrintBHM", "Barang Modal", "", Penatausahaan, "Print", R::LoggedIn),
        a("actPrintBHP", "Barang Habis Pakai", "", Penatausahaan, "Print", R::LoggedIn, "", "actPrintBHM"),
        a("actPrintBKUK7a", "Penggunaan", "Cetak Laporan Penggunaan", Penatausahaan, "Print", R::LoggedIn),
        a("actPrintRealisasi", "Realisasi Anggaran", "", Penatausahaan, "Print", R::LoggedIn, "", "actPrintBKUK7a"),
        a("actPrintRincianObject", "Rincian Objek", "", Penatausahaan, "Print", R::LoggedIn),
        a("actPrintSPTJM", "SPTJM", "", Penatausahaan, "Print", R::LoggedIn),

        a("DataUbahpsswd", "Ubah Password", "", Utilitas, "Setting Pengguna", R::LoggedIn, "FormUbahPassword"),
        a("UtilityConfigFirst", "Registrasi Awal", "", Utilitas, "Setting", R::NotConfigured),
        a("UtilityCheckUpdate", "Cek Pembaharuan Aplikasi", "", Utilitas, "Setting", R::Always),

        a("WindowArrange1", "&Arrange", "", Bantuan, "Window", R::ChildWindows),
        a("WindowCascade1", "&Cascade", "", Bantuan, "Window", R::ChildWindows),
        a("WindowTileHorizontal1", "Tile &Horizontally", "", Bantuan, "Window", R::ChildWindows),
        a("WindowTileVertical1", "&Tile Vertically", "", Bantuan, "Window", R::ChildWindows),
        a("WindowsNext1", "&Next", "", Bantuan, "Window", R::LoggedInChildWindows),
        a("WindowPrevious1", "Previous", "", Bantuan, "Window", R::LoggedInChildWindows),
        a("HelpContents1", "&Contents", "Bantuan", Bantuan, "Help", R::Always),
        a("HelpAbout1", "About", "Tentang Aplikasi", Bantuan, "Help", R::Always),

        a("actDev", "Switch To Dev", "", QString(), "", R::Always, "", "",
          QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Backspace)),
    };
}

} // namespace

const std::vector<ActionEntry>& ActionMain::table()
{
    // Built once on first use and kept for the whole program, so pointers returned by entry() stay
    // valid.
    static const std::vector<ActionEntry> table = buildTable();
    return table;
}

const ActionEntry* ActionMain::entry(const QString& name)
{
    // Linear search over the table; an unknown name gives nullptr.
    for (const ActionEntry& s : table()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const QStringList& ActionMain::pages()
{
    // Copied from the page constants on the first call.
    static const QStringList list{Utama, Penganggaran, Penatausahaan, Utilitas, Bantuan};
    return list;
}

QStringList ActionMain::groups(const QString& page)
{
    QStringList list;
    for (const ActionEntry& s : table()) {
        // Keeps first-appearance order without duplicates. For Utama this gives Pengguna,
        // Dashboard, Sinkronisasi, and the empty group of FileExit1.
        if (s.page == page && !list.contains(s.group))
            list.append(s.group);
    }
    return list;
}

ActionMain::ActionMain(QObject* owner)
{
    for (const ActionEntry& s : table()) {
        // Owned by owner through Qt's parent, not by ActionMain; the hash only keeps pointers by
        // entry name.
        auto* action = new QAction(s.caption, owner);
        action->setObjectName(s.name);
        action->setIcon(CommandIcons::commandIcon(s.name));
        if (!s.hint.isEmpty()) {
            action->setToolTip(s.hint);
            action->setStatusTip(s.hint);
        }
        if (!s.shortcut.isEmpty()) {
            action->setShortcut(s.shortcut);
            // Fires from any window of the application, not only the one that holds the action.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        // A command that opens a window shows its button pressed while the window is open.
        action->setCheckable(!s.form.isEmpty());
        m_actions.insert(s.name, action);
    }
}

void ActionMain::update(const ActionState& state)
{
    // The constructor inserted an action for each entry. For example, with login true and
    // pengesahan false, actPengesahan is disabled and actBKU is enabled.
    for (const ActionEntry& s : table())
        m_actions.value(s.name)->setEnabled(actionEnabled(s.rule, state));
}
