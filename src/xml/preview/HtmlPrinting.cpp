#include "xml/preview/HtmlPrinting.h"

#include "core/Exceptions.h"
#include "xml/preview/PagePainter.h"
#include "xml/preview/PreviewChoices.h"

#include <QDateTime>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <utility>

namespace {

TPrinterFactory& Factory()
{
    static TPrinterFactory factory;
    return factory;
}

// One page line in a band of the page: its left, centre and right parts.
void DrawPageLine(QPainter& painter, const TPageLine& line, const QRectF& band, Qt::Alignment vertical)
{
    if (line.IsEmpty())
        return;
    painter.setFont(PageFont(8, *painter.device()));
    painter.drawText(band, int(Qt::AlignLeft | vertical), line.Left);
    painter.drawText(band, int(Qt::AlignHCenter | vertical), line.Centre);
    painter.drawText(band, int(Qt::AlignRight | vertical), line.Right);
}

} // namespace

int PrintHtmlDocument(QPrinter& printer, QTextDocument& document, const TPrintJob& job)
{
    printer.setPageOrientation(job.Frame.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(job.Frame.MarginsInch, QPageLayout::Inch);
    printer.setFullPage(true);
    const QSizeF pageSize = printer.pageLayout().fullRectPoints().size();
    const QMarginsF& inch = job.Frame.MarginsInch;
    TPageGeometry geometry;
    geometry.PageSize = pageSize;
    geometry.Margins = QMarginsF(inch.left() * 72, inch.top() * 72, inch.right() * 72, inch.bottom() * 72);
    geometry.FitToWidth = job.Frame.FitToWidth;

    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Не удалось начать печать на принтер %1").arg(printer.printerName()));
    const QDateTime now = QDateTime::currentDateTime();
    const int pages = PaintDocumentPages(
        painter, printer, document, geometry, [&](QPainter& p, int page, int count, const QRectF& printable) {
            const QRectF top(printable.left(), 0, printable.width(), printable.top());
            const QRectF bottom(printable.left(), pageSize.height() - geometry.Margins.bottom(), printable.width(),
                                geometry.Margins.bottom());
            DrawPageLine(p, ExpandPageCodes(job.Header, page, count, job.Title, now), top, Qt::AlignVCenter);
            DrawPageLine(p, ExpandPageCodes(job.Footer, page, count, job.Title, now), bottom, Qt::AlignVCenter);
        });
    painter.end();
    return pages;
}

std::unique_ptr<QPrinter> MakePreviewPrinter()
{
    if (Factory())
        return Factory()();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

TPrinterFactory SetPreviewPrinterFactory(TPrinterFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}
