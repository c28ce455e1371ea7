#include "cashbook/LedgerWindow.h"

#include "core/IndonesianFormat.h"
#include "db/Database.h"
#include "db/Statement.h"

QList<MonthBudget> ledgerBudgets(Database& db, int budgetYear, bool silpa)
{
    QList<MonthBudget> out;
    for (const MonthBudget& b : approvedBudgets(db, budgetYear))
        if ((b.idRefSumberDana > 30) == silpa)
            out << b;
    return out;
}

bool readLedgerMonth(Database& db, const QString& idAnggaran, bool silpa, int budgetYear, LedgerMonth& out)
{
    {
        Statement st(db, QStringLiteral("select a.id_periode, r.periode, a.tanggal_aktivasi from aktivasi_bku a "
                                        "join ref_periode r on a.id_periode = r.id_periode "
                                        "where a.id_anggaran=:id and a.%1 is null and a.soft_delete=0 "
                                        "and a.id_periode > 80 order by a.id_periode desc limit 1")
                             .arg(silpa ? QStringLiteral("saldo_akhir_bank_sisa") : QStringLiteral("saldo_akhir_bank")));
        st.bind(":id", idAnggaran);
        if (!st.step())
            return false;
        LedgerMonth m;
        m.activePeriode = st.integer(0);
        m.periode = st.text(1);
        QDate activated = QDate::fromString(st.text(2).left(10), QStringLiteral("yyyy-MM-dd"));
        // A row without its activation date still names its month.
        if (!activated.isValid())
            activated = QDate(budgetYear, m.activePeriode - 80, 1);
        m.startPeriode = QDate(activated.year(), activated.month(), 1);
        m.endPeriodeNew = m.startPeriode.addMonths(1);
        m.endPeriode = m.endPeriodeNew.addDays(-1);
        out = m;
    }
    if (!silpa) {
        Statement st(db, QStringLiteral("select tanggal_disetujui from salur where jenis='silpa' and tahun=:year "
                                        "and tahap=0"));
        st.bind(":year", budgetYear);
        if (st.step()) {
            const QDate d = QDate::fromString(st.text(0).left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                out.tanggalLaporanSebelum = d;
        }
    }
    return true;
}

QStringList ledgerCodeTitles(int budgetYear, const QString& fundLabel)
{
    if (budgetYear < 2020)
        return {QStringLiteral("Std"), fundLabel, QStringLiteral("Sub")};
    return {QStringLiteral("Prog"), QStringLiteral("Sub"), QStringLiteral("Keg")};
}

QString ledgerBalanceText(const QString& place, const Money& amount)
{
    return QStringLiteral("%1 : Rp. %2,-").arg(place, IndonesianFormat::formatNumber(amount, 0));
}
