#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QFont;
class QPaintDevice;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// Lays an HTML document out onto pages and paints them, for the printer and
// for the PDF alike. Lengths are in points unless said otherwise; "pixels" are
// those of the screen the document is laid out for.

// x / 2.54 * 72.
float CmToPoints(double centimetres);
// x / 72 * the screen's pixels per inch, rounded.
int PointsToPixels(double points);
// The screen's pixels per inch (96 without a screen).
double ScreenPixelsPerInch();

struct TPageGeometry
{
    QSizeF PageSize;   // the whole page
    QMarginsF Margins; // left, top, right, bottom
    bool FitToWidth = true;
};

// Called after each page's content, the painter in points from the page's
// top left corner; printable: the rectangle inside the margins.
using TPageDecorator = std::function<void(QPainter& painter, int page, int pages, const QRectF& printable)>;

// A sans-serif font ("Arial") of that many points for the painter that
// PaintDocumentPages hands to its decorator (drawing in points on the device).
QFont PageFont(double points, const QPaintDevice& device);

// Paints the document page by page onto the device, whose painter is begun and
// whose page size is the geometry's: the document is laid out at the printable
// width, scaled down to it when it is wider and FitToWidth is set (else cut at
// the right margin), each page clipped to the printable area. Returns the
// number of pages. The document's layout is changed.
int PaintDocumentPages(QPainter& painter, QPagedPaintDevice& device, QTextDocument& document,
                       const TPageGeometry& geometry, const TPageDecorator& decorate);

// The HTML file's text: by its byte-order mark, else by the charset its META
// declares, else UTF-8 when it is valid UTF-8, else Windows-1251.
QString ReadHtmlFileText(const QString& fileName);
// The file as a document to lay out: the default font "Times New Roman",
// relative references resolved next to the file. Raises Exception when the
// file cannot be read.
std::unique_ptr<QTextDocument> LoadHtmlDocument(const QString& fileName);
