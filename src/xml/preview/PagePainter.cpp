/*
 * Turns an HTML file into a text document and paints it onto a paged device. Reading picks the
 * encoding and sets the base for relative references; painting first measures the document, then
 * paginates it and draws one slice per page. Layout is done in screen pixels and drawing in
 * points, so the two conversions must use the same screen resolution.
 */
#include "xml/preview/PagePainter.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

float CmToPoints(double centimetres)
{
    return float(centimetres / 2.54 * 72);
}

double ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

int PointsToPixels(double points)
{
    return int(std::lround(points / 72 * ScreenPixelsPerInch()));
}

QFont PageFont(double points, const QPaintDevice& device)
{
    // The decorator's painter is scaled from points to the device: the font is
    // sized so that the scaling brings it to its points.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // The painter's scale enlarges text by dpi / 72 again, which this factor cancels: 10 points at
    // 1200 dpi give a 0.6 point font, 10 device pixels high, which the scaling brings to about 167
    // pixels, 10 points on paper.
    font.setPointSizeF(points * 72.0 / device.logicalDpiY());
    return font;
}

int PaintDocumentPages(QPainter& painter, QPagedPaintDevice& device, QTextDocument& document,
                       const TPageGeometry& geometry, const TPageDecorator& decorate)
{
    const QMarginsF& m = geometry.Margins;
    const double width = geometry.PageSize.width() - m.left() - m.right();
    const int formatWidth = PointsToPixels(width);
    document.setPageSize(QSizeF());
    document.setTextWidth(formatWidth);
    // Content that cannot wrap, such as a wide table, makes the document wider than the width
    // asked for. With 600 pixels available and 800 needed, the scale below is 0.75.
    const double contentWidth = std::max<double>(formatWidth, document.size().width());
    const double scale = geometry.FitToWidth && formatWidth > 0 && formatWidth < contentWidth
                             ? formatWidth / contentWidth
                             : 1.0;
    // Dividing by the scale lets a page hold more layout height, since drawing shrinks it again:
    // at 0.75 a page takes a third more.
    const double height = (geometry.PageSize.height() - m.top() - m.bottom()) / scale;
    const int pageHeightPx = std::max(1, PointsToPixels(height));
    document.setPageSize(QSizeF(contentWidth, pageHeightPx));
    const int pages = std::max(1, document.pageCount());

    const double toPoints = 72.0 / ScreenPixelsPerInch();
    const QRectF printable(m.left(), m.top(), width, height * scale);
    painter.save();
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    for (int page = 0; page < pages; ++page) {
        // The begun painter already stands on the first page, so a new one is started only between
        // pages.
        if (page > 0)
            device.newPage();
        painter.save();
        // The clip is set while the painter still works in points from the page corner; after the
        // transforms below the same rectangle would land elsewhere.
        painter.setClipRect(printable);
        painter.translate(m.left(), m.top());
        painter.scale(scale * toPoints, scale * toPoints);
        // Moves this page's slice up to the top margin: with pages 1000 pixels high, the third is
        // shifted by 2000.
        painter.translate(0, -double(page) * pageHeightPx);
        document.drawContents(&painter, QRectF(0, double(page) * pageHeightPx, contentWidth, pageHeightPx));
        // Drops the clip, shift and content scale, so the decorator can draw in points in the
        // margins too.
        painter.restore();
        if (decorate)
            decorate(painter, page + 1, pages, printable);
    }
    painter.restore();
    return pages;
}

QString ReadHtmlFileText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (auto bom = QStringConverter::encodingForData(bytes)) {
        QString text = QStringDecoder(*bom).decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the ASCII declaration can be searched before the
    // encoding is known. Only the first 4096 bytes are looked at.
    const QString declared = charset.match(QString::fromLatin1(bytes.left(4096))).captured(1).toLower();
    if (declared == QLatin1String("windows-1251") || declared == QLatin1String("cp1251"))
        return AnsiToUnicode(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return AnsiToUnicode(bytes);
}

std::unique_ptr<QTextDocument> LoadHtmlDocument(const QString& fileName)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    // The trailing slash makes the URL a folder; without it the last folder name would be replaced
    // when a relative reference is resolved.
    document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath() + QLatin1Char('/')));
    document->setHtml(ReadHtmlFileText(fileName));
    return document;
}
