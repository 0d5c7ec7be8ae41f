/*
 * Holds the preview's rules as functions of their arguments, with no window involved. Zoom goes
 * through track-bar positions, which the menu table ties to captions. Saving goes from a filter
 * index to an action and from there to an extension, so the filter text and the index mapping must
 * keep the same order. The page-line functions expand codes for one page at a time.
 */
#include "xml/preview/PreviewChoices.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

// The order of the pairs fixes the indexes that SaveActionOfFilterIndex() interprets: HTML is 1,
// XML 2, PDF 3 and all files 4.
const char* const kPreviewSaveFilter =
    "Файлы html (*.htm;*.html)|*.htm;*.html|Файлы xml (*.xml)|*.xml|Файлы pdf (*.pdf)|*.pdf|Все файлы (*.*)|*.*";
const char* const kPreviewHtmlOnlyFilter = "Файлы html (*.htm;*.html)|*.htm;*.html";

const std::vector<TZoomItem>& ZoomMenuItems()
{
    static const std::vector<TZoomItem> items = {
        {11, "180%"}, {10, "160%"}, {9, "150%"}, {8, "130%"}, {7, "115%"}, {0, nullptr}, {6, "100%"},
        {0, nullptr}, {5, "80%"},   {4, "60%"},  {3, "50%"},  {2, "30%"},  {1, "15%"},
    };
    return items;
}

double ZoomFactor(int position)
{
    // Dividing by 6.0 keeps the fraction: position 3 gives 0.5 and 9 gives 1.5. Captions are
    // rounded, so "180%" at position 11 is really about 1.83.
    return position / 6.0;
}

int ClampZoomPosition(int position)
{
    return std::clamp(position, kZoomMin, kZoomMax);
}

QString ZoomCaption(int position)
{
    for (const TZoomItem& item : ZoomMenuItems()) {
        // Separators have a null caption and are passed over, so position 0 finds no item.
        if (item.Caption && item.Tag == position)
            return QString::fromUtf8(item.Caption);
    }
    return {};
}

int ZoomPositionOfCaption(const QString& caption)
{
    for (const TZoomItem& item : ZoomMenuItems()) {
        if (item.Caption && caption == QLatin1String(item.Caption))
            return item.Tag;
    }
    // 0 lies below kZoomMin, so it cannot be confused with a real position.
    return 0;
}

TPreviewSaveAction SaveActionOfFilterIndex(int filterIndex)
{
    switch (filterIndex) {
    case 1:
        return TPreviewSaveAction::Html;
    case 3:
        return TPreviewSaveAction::Pdf;
    // Index 2, "all files" at 4 and any unexpected index save the source XML.
    default:
        return TPreviewSaveAction::SourceXml;
    }
}

QString DefaultExtensionOf(TPreviewSaveAction action)
{
    switch (action) {
    case TPreviewSaveAction::Html:
        return QStringLiteral("htm");
    case TPreviewSaveAction::Pdf:
        return QStringLiteral("pdf");
    case TPreviewSaveAction::SourceXml:
        break;
    }
    return QStringLiteral("xml");
}

QString WithDefaultExtension(const QString& fileName, TPreviewSaveAction action)
{
    // An empty name stays empty instead of turning into a bare ".htm". Anything after the last dot
    // counts as an extension, so "report.v2" is kept as it is.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + DefaultExtensionOf(action);
}

QStringList DialogFiltersOf(const QString& filterText)
{
    const QStringList parts = filterText.split(QLatin1Char('|'));
    QStringList filters;
    // Takes caption and patterns two at a time; a last caption without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts.at(i);
        const int open = caption.indexOf(QLatin1Char('('));
        // The caption's own bracketed patterns are cut off, since the patterns are appended again
        // below in the dialog's form.
        if (open >= 0)
            caption = caption.left(open).trimmed();
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(QStringLiteral("%1 (%2)").arg(caption, patterns));
    }
    return filters;
}

TPageLine ExpandPageCodes(const QString& codes, int page, int pages, const QString& title, const QDateTime& now)
{
    // Starting with one empty part keeps last() and at(0) valid even when the codes are empty.
    QStringList parts{QString()};
    const QLocale locale;
    for (int i = 0; i < codes.size(); ++i) {
        const QChar c = codes.at(i);
        // An ampersand at the very end has no code after it and is printed as it stands.
        if (c != QLatin1Char('&') || i + 1 == codes.size()) {
            parts.last().append(c);
            continue;
        }
        // Advancing the index here consumes the code letter, so "&&p" gives "&p" and not a page
        // number.
        const QChar code = codes.at(++i);
        switch (code.unicode()) {
        case 'p':
            parts.last().append(QString::number(page));
            break;
        case 'P':
            parts.last().append(QString::number(pages));
            break;
        case 'd':
            parts.last().append(locale.toString(now.date(), QLocale::ShortFormat));
            break;
        case 't':
            parts.last().append(locale.toString(now.time(), QLocale::ShortFormat));
            break;
        case 'w':
            parts.last().append(title);
            break;
        case 'b':
            parts.append(QString());
            break;
        case '&':
            parts.last().append(QLatin1Char('&'));
            break;
        // An unknown code is kept whole: "&x" prints as "&x".
        default:
            parts.last().append(c);
            parts.last().append(code);
            break;
        }
    }
    TPageLine line;
    // "A&bB" puts A left and B right. "A&bB&bC&bD" puts A left, B in the centre and "CD" right,
    // because the parts from the third on are joined.
    line.Left = parts.at(0);
    if (parts.size() == 2)
        line.Right = parts.at(1);
    if (parts.size() >= 3) {
        line.Centre = parts.at(1);
        line.Right = parts.mid(2).join(QString());
    }
    return line;
}

QString PdfPageLine(const QString& format, bool showPageNumbers, int page, int pages)
{
    if (!showPageNumbers || pages <= 1)
        return {};
    QString text = format.isEmpty() ? QStringLiteral("Страница %d из %d  ") : format;
    const int first = text.indexOf(QLatin1String("%d"));
    if (first >= 0)
        text.replace(first, 2, QString::number(page));
    // The search runs again after the first replacement, so it finds the next "%d": page 2 of 5
    // gives "Страница 2 из 5  ". A format with a single "%d" shows only the page.
    const int second = text.indexOf(QLatin1String("%d"));
    if (second >= 0)
        text.replace(second, 2, QString::number(pages));
    return text;
}
