/*
 * Builds the quarterly work-paper window on the shared window, under the component name
 * "FormBelanja" with quarterly set.
 */
#include "gui/budget/TFormBelanja.h"

TFormBelanja::TFormBelanja(FrameServices& frame, QWidget* parent)
    : TFormBelanja2021(frame, QStringLiteral("FormBelanja"), true, parent)
{
}
