#pragma once

#include "db/YearDatabase.h"
#include "db/YearUpgrade.h"

#include <QString>

#include <optional>

class TDM;

// What the frame's re-initialisation did to the folders and the year file.
struct ReloadResult
{
    YearDatabase::ConnectResult connect;
    bool createdFile = false; // the year file was made from the template in this run
    QString fileDBBefore;     // older year file the identity rows came from (empty: none)
    UpgradeReport upgrade;   // the start-up upgrade (empty when the file is not configured)
    Repair2021 repair2021;
    QString upgradeError; // the upgrade failed: the file stays open, the failure is this text
};

// The data steps of the frame's re-initialisation, without windows: the user and data folders, the
// year file of the budget year (made when missing), Con1 opened on it, and the start-up upgrades and
// repairs. search is false only at the end of the first configuration. Throws MissingTemplateError when
// a year file must be made and the installation has no template.
ReloadResult reloadYearData(TDM& dm, int year, bool search);

// The login-time check that the open year file is not a copy of last year's file.
struct YearFileCheck
{
    bool ok = true;
    int year = 0;
    int previousYear = 0;
    int sharedBudgets = 0; // id_anggaran values found in both files
};

// Compares the budgets of the open file (Con1) with those of the previous budget year's file in the data
// folder. Both files holding one same id_anggaran means the open file was copied from last year's. A
// missing or unreadable previous file passes. Con2 is closed afterwards in every case.
YearFileCheck CheckValidasiTahun(TDM& dm, int year);

// Tax rows (codes 10 and 11) whose payment was deleted are deleted too. Returns the rows marked. Part of the
// cash-book checks (UpgradeLedgerScan.h), so a file whose checks are current has nothing for it to do.
int deleteTaxRowsOfDeletedPayments(Database& db);

// The school of the session as the status bar shows it.
struct SessionSchool
{
    QString npsn;
    unsigned bentukPendidikan = 0;
    QString nama;
};

// The mst_sekolah row of the school; nothing unless exactly one row has that sekolah_id.
std::optional<SessionSchool> sessionSchool(TDM& dm, const QString& sekolahId);
