/*
 * Holds the arithmetic of the picture viewer: zoom values to and from text, the fit modes and the
 * placement on paper. The functions keep no state and need no window. The fit functions take the
 * current zoom and hand it back when nothing has to shrink.
 */
#include "pages/corporate-actions/reports/PictureScale.h"

#include "core/Exceptions.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace PictureScale {

double Clamped(double percent)
{
    return percent < 0 ? 0 : percent;
}

QString Text(double percent)
{
    // Rounds for display only: a zoom of 33.3 shows as "33%", and parsing that text gives 33.
    return QString::asprintf("%.0f%%", percent);
}

double Parse(const QString& text)
{
    QString number = text;
    number.remove(QLatin1Char(' '));
    // Trimming comes before the test for "%", so that a tab after the sign does not hide it. "1 25
    // %" becomes "125"; an empty text fails the conversion and raises.
    number = number.trimmed();
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool ok = false;
    const double value = QLocale().toDouble(number, &ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(number));
    return value;
}

double FitWidth(int pictureWidth, int clientWidth, double current)
{
    if (pictureWidth <= 0 || clientWidth >= pictureWidth)
        return current;
    // Here the client is narrower, so this equals client / picture * 100: a picture of 2000 in a
    // client of 500 gives 25.
    return double(pictureWidth - std::abs(pictureWidth - clientWidth)) / pictureWidth * 100;
}

double FitHeight(int pictureHeight, int clientHeight, double current)
{
    return FitWidth(pictureHeight, clientHeight, current);
}

double FitToPage(QSize picture, QSize client, double current)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return current;
    if (picture.width() <= client.width() && picture.height() <= client.height())
        return current;
    const int a = std::abs(picture.width() - client.width());
    const int b = std::abs(picture.height() - client.height());
    // The overflow is compared in pixels. A 2000x1000 picture in a 1000x800 client has a = 1000
    // and b = 200, so the width decides and the zoom is 50.
    if (a <= b)
        return double(picture.height() - b) / picture.height() * 100;
    return double(picture.width() - a) / picture.width() * 100;
}

TPrintPlacement PlaceOnPaper(QSize picture, QSizeF screenDpi, QSizeF printerDpi, QSizeF portraitPage,
                             double marginsWidth, QSizeF printablePortrait, QSizeF printableLandscape)
{
    TPrintPlacement placement;
    // 960 pixels at 96 dpi are 10 inches, or 6000 dots on a 600 dpi printer.
    double w = picture.width() * printerDpi.width() / screenDpi.width();
    double h = picture.height() * printerDpi.height() / screenDpi.height();
    placement.landscape = w > portraitPage.width() - marginsWidth && w > h;
    const QSizeF page = placement.landscape ? portraitPage.transposed() : portraitPage;
    const QSizeF printable = placement.landscape ? printableLandscape : printablePortrait;
    // One factor for both directions, so that the picture keeps its proportions.
    if (w > 0 && h > 0) {
        // The 1.0 keeps a small picture from being enlarged.
        const double factor = std::min({1.0, printable.width() / w, printable.height() / h});
        w *= factor;
        h *= factor;
    }
    placement.target = QRectF((page.width() - w) / 2, (page.height() - h) / 2, w, h);
    return placement;
}

} // namespace PictureScale
