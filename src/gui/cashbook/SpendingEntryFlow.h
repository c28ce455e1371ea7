#pragma once

#include "cashbook/SpendingEntry.h"

#include <functional>

class FrameServices;
class QDialog;
class QWidget;

// The ledger window's "SPJ" and "SPJ Non Tunai": the start checks, the entry dialog (with its popup and note
// dialog, all run through run), and the booking, committed. True when rows were booked.
bool runSpendingEntry(FrameServices& frame, QWidget* parent, const SpendingStart& start,
                      std::function<int(QDialog&)> run);
