#pragma once

#include "core/Money.h"
#include "server/ServerAccount.h"
#include "server/ServerSettings.h"

#include <QString>

class ProgressObserver;
class TDM;

// What the work-paper window asks the server before it creates or revises a work paper: the school's student
// count, the school's settings, and the ceiling ("pagu") of the fund source. Status texts and the wait panel's
// step texts go to the observer, as the window shows them.
struct ServerPreparation
{
    enum class Outcome {
        Ready,        // go on with the values (some may have failed: partial)
        TokenFailed,  // nothing asked; the status bar holds "Error Token Sync : " + the error
        NotRegistered // BOS Reguler without a student count: "Mohon maaf sekolah anda belum terdaftar di KEPMEN !!"
    };
    Outcome outcome = Outcome::Ready;
    qint64 students = 0; // JumlahSiswa: the school's, then the ceiling's volume
    Money ceiling;       // Pagu: the ceiling's "Jumlah"
    bool partial = false; // a request or its answer failed: the values asked before it stay
    QString error;        // what failed (token or request)
};

inline const QString NotRegisteredText = QStringLiteral("Mohon maaf sekolah anda belum terdaftar di KEPMEN !!");

// Runs the preparation for fund source `source`. forRevision asks the ceiling of the revision (revisi_ke=100)
// for budget years up to 2020. The school's student count is written into mst_sekolah and the settings
// allow_upsiswa, allow_create_reguler and allow_non_tunai_bank into app_config ("0" when missing).
ServerPreparation prepareFromServer(TDM& dm, const ServerSettings& server, const SchoolAccountSource& account,
                                    const QString& schoolId, int budgetYear, int source, bool forRevision,
                                    ProgressObserver& observer);

// The SiLPA BOS Reguler amount: the ceiling of source 33 (0 when the server has none). Throws on a transfer
// error; the token failure is reported as for the preparation.
struct SilpaAmount
{
    bool tokenOk = false;
    Money amount;
    QString error;
};
SilpaAmount silpaAmountFromServer(const ServerSettings& server, const SchoolAccountSource& account,
                                  ProgressObserver& observer);
