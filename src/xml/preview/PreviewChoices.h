#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The decisions of the preview window that need no window: the zoom steps, the
// save dialog's filters and what each index saves, and the page lines printed
// under and over the pages.

// --- zoom ---

// The track bar runs from 1 to 11 and starts at 6 (100%).
inline constexpr int kZoomMin = 1;
inline constexpr int kZoomMax = 11;
inline constexpr int kZoomDefault = 6;

// One radio item of the zoom menu: its tag is the track-bar position.
struct TZoomItem
{
    int Tag;
    const char* Caption;
};
// The zoom menu from the top, 0 standing for a separator.
const std::vector<TZoomItem>& ZoomMenuItems();
// The zoom factor of a position: position / 6.
double ZoomFactor(int position);
// The position kept within 1 to 11.
int ClampZoomPosition(int position);
// The caption of the menu item checked at the position ("100%" at 6); empty
// for a position no item has.
QString ZoomCaption(int position);
// The position of the menu item with that caption; 0 when none has it.
int ZoomPositionOfCaption(const QString& caption);

// --- saving ---

// The filter text of the save dialog (parts separated by "|": caption, patterns, ...).
extern const char* const kPreviewSaveFilter;
// Only HTML files, as a preview of a plain HTML file offers.
extern const char* const kPreviewHtmlOnlyFilter;

// What a filter index of the save dialog (counted from 1) saves.
enum class TPreviewSaveAction { Html, SourceXml, Pdf };
TPreviewSaveAction SaveActionOfFilterIndex(int filterIndex);
// The default extension of the action: "htm", "xml" or "pdf".
QString DefaultExtensionOf(TPreviewSaveAction action);
// The chosen name with the action's default extension when it has none.
QString WithDefaultExtension(const QString& fileName, TPreviewSaveAction action);
// The filter text as the file dialog takes it: one "Caption (*.a *.b)" per
// caption and pattern pair ("Файлы html (*.htm;*.html)" with "*.htm;*.html"
// gives "Файлы html (*.htm *.html)").
QStringList DialogFiltersOf(const QString& filterText);

// --- page lines ---

// A header or footer in the page-code notation laid out for one page: "&p" the
// page, "&P" the pages, "&d" the date, "&t" the time, "&w" the title, "&&" an
// ampersand; "&b" separates the parts: text after one "&b" goes to the right,
// text between two "&b" to the centre.
struct TPageLine
{
    QString Left;
    QString Centre;
    QString Right;
    bool IsEmpty() const { return Left.isEmpty() && Centre.isEmpty() && Right.isEmpty(); }
};
TPageLine ExpandPageCodes(const QString& codes, int page, int pages, const QString& title, const QDateTime& now);

// The page line of a PDF page, "Страница %d из %d  " unless another format is
// given; empty unless asked for and the PDF has more than one page.
QString PdfPageLine(const QString& format, bool showPageNumbers, int page, int pages);
