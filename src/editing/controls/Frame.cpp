/*
 * Supplies do-nothing expand and read-only hooks that derived frames may override.
 */
#include "editing/controls/Frame.h"

TFrame::TFrame(QWidget* parent)
    : QFrame(parent)
{
}

TFrame::~TFrame() = default;

void TFrame::FullExpand()
{
}

void TFrame::SetFrameReadOnly(bool)
{
}
