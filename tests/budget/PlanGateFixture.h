#pragma once

// Items of a shift with what the cash book already spent on them, for the tests of the plan's item locks.
#include "Builders.h"
#include "DbTestSupport.h"
#include "core/Money.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QList>
#include <QString>

// One spending on a period of the predecessor item: period id, amount, volume.
struct PlanGateSpend
{
    int period = 0;
    Money amount;
    qint64 volume = 0;
};

// Turns a written item into the copy a shift made: a predecessor (item + "_src", with its period rows) stays in
// the item's budget row, the item moves to `shift` (inserted by the caller) and points back to it, and the cash
// book spends on the predecessor's period rows under the predecessor's budget row.
inline void makeShiftCopy(Database& db, const QString& item, const QString& shift, const QList<PlanGateSpend>& spends)
{
    QString owner;
    {
        Statement st(db, QStringLiteral("select id_anggaran from rapbs where id_rapbs=?1"));
        st.bind(1, item);
        owner = st.step() ? st.text(0) : QString();
    }
    for (const char* table : {"rapbs", "rapbs_periode"}) {
        const QString t = QString::fromLatin1(table);
        const bool items = t == QLatin1String("rapbs");
        const QString key = items ? QStringLiteral("id_rapbs") : QStringLiteral("id_rapbs_periode");
        // the table names are the two constants above; the values are bound
        exec(db, QStringLiteral("create temp table plan_gate_src as select * from %1 where id_rapbs=?1").arg(t),
             {item});
        exec(db, QStringLiteral("update plan_gate_src set %1=%1||'_src'").arg(key));
        if (!items)
            exec(db, QStringLiteral("update plan_gate_src set id_rapbs=id_rapbs||'_src'"));
        exec(db, QStringLiteral("insert into %1 select * from plan_gate_src").arg(t));
        exec(db, QStringLiteral("drop table plan_gate_src"));
    }
    exec(db, QStringLiteral("update rapbs set id_anggaran=?1, updater_id=id_rapbs||'_src' where id_rapbs=?2"),
         {shift, item});
    exec(db, QStringLiteral("update rapbs_periode set updater_id=id_rapbs_periode||'_src' where id_rapbs=?1"), {item});
    int n = 0;
    for (const PlanGateSpend& s : spends) {
        QString row;
        {
            Statement st(db, QStringLiteral("select id_rapbs_periode from rapbs_periode where id_rapbs=?1 and "
                                            "id_periode=?2 and v1 <> -1"));
            st.bind(1, item + QStringLiteral("_src")).bind(2, s.period);
            row = st.step() ? st.text(0) : QString();
        }
        const QString id = QStringLiteral("Kas%1_%2").arg(item).arg(++n);
        LedgerRow().id(id).budget(owner).itemMonth(row).amount(s.amount).insert(db);
        execTyped(db, QStringLiteral("update kas_umum set volume=?1 where id_kas_umum=?2"), {s.volume, id});
    }
}
