#pragma once

#include "xml/HtmlMeta.h"
#include "xml/preview/PageSetupStore.h"

#include <QMarginsF>
#include <QString>

// How a print form goes onto paper: the orientation and margins of the form
// where its META tags give them, the page setup's elsewhere.

// The page setup's margins in inches (left, top, right, bottom): each stored
// text read with "." or "," as the decimal separator; where a text is empty
// or no number, 0.8 on the left and 0.2 on the other sides.
QMarginsF PageSetupMarginsInch(const TIEMargin& setup);
// A page is scaled down to the printable width unless "Shrink_To_Fit" is exactly "no".
bool PageSetupFitsToWidth(const TIEMargin& setup);

struct TPrintFrame
{
    bool Landscape = false;
    QMarginsF MarginsInch; // left, top, right, bottom
    bool FitToWidth = true;
};
// The frame of a form with the META orientation and margins (-1: not given)
// over the page setup.
TPrintFrame PrintFrameOf(const QString& orientation, const THtmlMargins& formMargins, const TIEMargin& setup);
