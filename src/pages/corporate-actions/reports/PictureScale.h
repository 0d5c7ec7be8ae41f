#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

// The zoom of the picture viewer in percent, apart from its window.
namespace PictureScale {

// A zoom never goes below 0 (an empty picture).
double Clamped(double percent);
// The zoom as the viewer shows it: whole percent followed by "%".
QString Text(double percent);
// The zoom typed or picked: blanks and a final "%" dropped, the decimal
// separator the user's; raises the conversion error for a text that is no number.
double Parse(const QString& text);

// The zoom that fits the picture's width into the client width; a picture
// that fits already keeps the current zoom. The same for heights.
double FitWidth(int pictureWidth, int clientWidth, double current);
double FitHeight(int pictureHeight, int clientHeight, double current);
// The zoom that fits the picture into the client area by the direction
// that overflows more; a picture that fits keeps the current zoom.
double FitToPage(QSize picture, QSize client, double current);

// Where a picture goes on paper.
struct TPrintPlacement
{
    bool landscape = false;
    // The picture's rectangle on the page, in printer dots.
    QRectF target;
};

// The picture's size on paper is its size in screen pixels taken to printer
// dots by the exact ratio of their dots per inch; a picture wider than the
// portrait page's width (between the margins) and wider than high goes
// landscape. A picture larger than the printable area is scaled down to it,
// keeping its proportions, and centred on the page.
// portraitPage: the paper's size in printer dots in portrait; printable: the
// printable area's size for a given orientation (the page without the
// margins and the printer's unprintable offsets).
TPrintPlacement PlaceOnPaper(QSize picture, QSizeF screenDpi, QSizeF printerDpi, QSizeF portraitPage,
                             double marginsWidth, QSizeF printablePortrait, QSizeF printableLandscape);

} // namespace PictureScale
