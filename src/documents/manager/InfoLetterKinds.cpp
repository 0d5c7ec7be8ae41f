/*
 * Picks the save dialog's extension and filter by comparing a file's first bytes with a small
 * table of markers, falling back to all files.
 */
#include "documents/manager/InfoLetterKinds.h"

namespace {

struct TSniffRow
{
    const char* Marker;
    // The position the marker must stand at.
    int Position;
    const char* DefaultExt;
    const char* Filter;
};

const TSniffRow kRows[] = {
    {"<html", 0, "htm", "WEB-страница(*.htm, *.html)|*.htm;*.html|Все файлы (*.*)|*.*"},
    {"\\rtf1\\", 1, "rtf", "Текст в формате rtf(*.rtf)|*.rtf|Все файлы (*.*)|*.*"},
    {"PK", 0, "zip", "Архив (*.zip)|*.zip|Все файлы (*.*)|*.*"},
};

} // namespace

TSaveFileKind InfoLetterSaveKind(const QByteArray& head)
{
    const QByteArray start = head.left(30);
    // Equality ties the marker to its position: RTF's begins at 1, after the opening brace. Case
    // matters.
    for (const TSniffRow& row : kRows)
        if (start.indexOf(row.Marker, row.Position) == row.Position)
            return {QString::fromUtf8(row.DefaultExt), QString::fromUtf8(row.Filter)};
    return {QString(), QStringLiteral("Все файлы (*.*)|*.*")};
}
