/*
 * Prints a laid-out document with its header and footer lines and supplies the printer for it.
 * PrintHtmlDocument sets up the page, starts the painter and leaves the pages to
 * PaintDocumentPages, drawing both lines in its callback. MakePreviewPrinter uses a replaceable
 * factory, shared through Factory, so callers can substitute the printer.
 */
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
    // Created on first use, so it is ready even for a call made during static initialization.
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
    // Must precede reading the page size below, which comes already turned to this orientation.
    printer.setPageOrientation(job.Frame.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(job.Frame.MarginsInch, QPageLayout::Inch);
    // Puts the origin at the corner of the paper, so that the geometry's margins and the header
    // band count from the edge.
    printer.setFullPage(true);
    const QSizeF pageSize = printer.pageLayout().fullRectPoints().size();
    const QMarginsF& inch = job.Frame.MarginsInch;
    TPageGeometry geometry;
    geometry.PageSize = pageSize;
    // Inches to points: 0.5 inch gives 36.
    geometry.Margins = QMarginsF(inch.left() * 72, inch.top() * 72, inch.right() * 72, inch.bottom() * 72);
    geometry.FitToWidth = job.Frame.FitToWidth;

    QPainter painter;
    // A type of its own lets PrintDocument offer a PDF for this failure alone.
    if (!painter.begin(&printer))
        throw EPrintNotStarted(QStringLiteral("Не удалось начать печать на принтер «%1»:\r%2")
                                   .arg(printer.printerName(), PrinterFaultReason(printer)));
    // Taken once, so every page shows the same time even when a long print passes a minute.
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

QString PrinterFaultReason(const QPrinter& printer)
{
    // Without a print service Qt falls back to a PDF printer with no file.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName().isEmpty()
                   ? QStringLiteral("в системе не настроен ни один принтер")
                   : QStringLiteral("нельзя записать файл «%1»").arg(printer.outputFileName());
    // The checks run from the most specific cause to the general one, and the last line answers
    // when none applies.
    if (printer.printerName().isEmpty())
        return QStringLiteral("в системе не настроен ни один принтер");
    if (!printer.isValid())
        return QStringLiteral("принтер не найден в системе или недоступен");
    if (printer.printerState() == QPrinter::Error)
        return QStringLiteral("принтер сообщает об ошибке");
    return QStringLiteral("принтер не принял задание");
}

std::unique_ptr<QPrinter> MakePreviewPrinter()
{
    if (Factory())
        return Factory()();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

TPrinterFactory SetPreviewPrinterFactory(TPrinterFactory factory)
{
    // Returns the former factory, so a caller can put it back later; an empty one restores the
    // default printer.
    return std::exchange(Factory(), std::move(factory));
}
