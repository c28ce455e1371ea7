#pragma once

#include "gui/budget/TFormBelanja2021.h"

// "Kertas Kerja" of budget years up to 2020: the plan by quarter, with its quarter panels and the older item
// dialog (TFormInputBelanja).
class TFormBelanja : public TFormBelanja2021
{
    Q_OBJECT

public:
    explicit TFormBelanja(FrameServices& frame, QWidget* parent = nullptr);
};
