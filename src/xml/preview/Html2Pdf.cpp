/*
 * Writes a text document as PDF pages, measuring in points. The orientation is not stored apart:
 * the page counts as landscape when its height is below its width. Viewer, paper and margins are
 * set before Render, which opens the file, passes the geometry to PaintDocumentPages and draws
 * each page line through a callback.
 */
#include "xml/preview/Html2Pdf.h"

#include "core/Exceptions.h"
#include "xml/preview/PagePainter.h"
#include "xml/preview/PreviewChoices.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

// The page line: 6-point sans-serif, centred over the printable width, its
// baseline 6 points below the bottom margin line.
void DrawPdfPageLine(QPainter& painter, const QString& text, const QRectF& printable)
{
    if (text.isEmpty())
        return;
    const QFont font = PageFont(6, *painter.device());
    painter.setFont(font);
    const double textWidth = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
    // Half the spare width goes to the left: a 100-point text on a 500-point line starts 200
    // points in.
    painter.drawText(QPointF(printable.left() + (printable.width() - textWidth) / 2, printable.bottom() + 6), text);
}

} // namespace

THtml2Pdf::THtml2Pdf()
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    FPageWidth = a4.width();
    FPageHeight = a4.height();
}

void THtml2Pdf::SetLandscape(bool landscape)
{
    // Swaps only on a difference, so repeating a call does not turn the page back.
    if (landscape != (FPageHeight < FPageWidth))
        std::swap(FPageWidth, FPageHeight);
}

void THtml2Pdf::SetPaperSize(QPageSize::PageSizeId paper)
{
    // Read before the fields are overwritten, as the new size comes upright and would lose the
    // orientation.
    const bool landscape = FPageHeight < FPageWidth;
    const QSizeF size = QPageSize(paper).size(QPageSize::Point);
    FPageWidth = size.width();
    FPageHeight = size.height();
    SetLandscape(landscape);
}

void THtml2Pdf::Render(const QString& fileName)
{
    if (!Viewer)
        throw Exception(QStringLiteral("THtml2Pdf: не задан документ для преобразования"));
    QPdfWriter writer(fileName);
    // The page size is given upright and turned by the orientation.
    const QSizeF upright(std::min(FPageWidth, FPageHeight), std::max(FPageWidth, FPageHeight));
    writer.setPageSize(QPageSize(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    writer.setPageOrientation(FPageHeight < FPageWidth ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The margins are already part of the geometry below; margins here as well would shift the
    // content twice.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("zelt"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Exception(QStringLiteral("Не удалось записать файл PDF %1").arg(fileName));
    TPageGeometry geometry;
    geometry.PageSize = QSizeF(FPageWidth, FPageHeight);
    geometry.Margins = QMarginsF(CmToPoints(LeftMarginCm), CmToPoints(TopMarginCm), CmToPoints(RightMarginCm),
                                 CmToPoints(BottomMarginCm));
    geometry.FitToWidth = FitToWidth;
    PaintDocumentPages(painter, writer, *Viewer, geometry,
                       [this](QPainter& p, int page, int pages, const QRectF& printable) {
                           DrawPdfPageLine(p, PdfPageLine(PageNumberFormat, ShowPageNumbers, page, pages), printable);
                       });
    // The end of painting can fail too, so success is known only here.
    if (!painter.end())
        throw Exception(QStringLiteral("Не удалось записать файл PDF %1").arg(fileName));
}
