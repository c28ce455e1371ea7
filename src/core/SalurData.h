#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>

#include <optional>

// The central server's disbursement answer ("/api/bku/salur") as plain values. The server layer parses it and
// the cash book applies it, so it lives below both.

// One disbursed tranche (an element of "penerimaan").
struct SalurTranche
{
    Money total; // net amount of the tranche
    int tahap = 1;
    std::optional<Money> dendaPersen; // pengurang.denda.persen
    std::optional<Money> dendaTotal;  // pengurang.denda.total
    std::optional<Money> pengurangSilpa;
    std::optional<Money> pengurangCarryOver;
    QString tanggal; // approval date, "yyyy-mm-dd"
    bool tidakTerimaDana = false;
};

struct SalurData
{
    bool selesaiLaporanTahunLalu = false;
    Money silpaTotal;
    QString silpaTanggal = QStringLiteral("1901-01-01");
    std::optional<Money> carryOver; // null or absent on the server
    QList<SalurTranche> tranches;
};
