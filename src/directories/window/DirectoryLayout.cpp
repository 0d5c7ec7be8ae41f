/*
 * Reads and writes a directory window's bounds and column widths through a TWindowPositionStore
 * whose section is the type's name. Reading and writing both get their store from OpenStore, which
 * takes the caller's file, else the one set by SetDirectoryLayoutFile, else the store's default
 * when there is a profile path. Without a store, reading answers an empty layout and writing does
 * nothing.
 */
#include "directories/window/DirectoryLayout.h"

#include "core/settings/ParamStores.h"

#include <QStringList>

#include <memory>
#include <utility>

namespace {

QString& LayoutFile()
{
    static QString file;
    return file;
}

std::unique_ptr<TWindowPositionStore> OpenStore(TDirectoryType type, const QString& givenFile)
{
    const QString fileName = givenFile.isEmpty() ? LayoutFile() : givenFile;
    const QString section = DirectoryTypeName(type);
    // An ordinal outside the types has no name and so no section to keep a layout under.
    if (section.isEmpty())
        return nullptr;
    if (!fileName.isEmpty())
        return std::make_unique<TWindowPositionStore>(section, fileName);
    if (ProfilePath().isEmpty())
        return nullptr;
    return std::make_unique<TWindowPositionStore>(section);
}

} // namespace

QString SetDirectoryLayoutFile(const QString& fileName)
{
    return std::exchange(LayoutFile(), fileName);
}

TDirectoryLayout ReadDirectoryLayout(TDirectoryType type, const QString& fileName)
{
    TDirectoryLayout layout;
    const auto store = OpenStore(type, fileName);
    if (!store)
        return layout;
    store->ReadData();
    if (store->PositionStored()) {
        const TRect r = store->WindowPosition();
        layout.bounds = QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
    if (store->ColumnsStored())
        for (int i = 0; i < store->ColumnCount(); ++i)
            layout.widths.push_back(store->GetColumnWidth(i));
    return layout;
}

void WriteDirectoryLayout(TDirectoryType type, const QRect& bounds, const std::vector<int>& widths,
                          const QString& fileName)
{
    const auto store = OpenStore(type, fileName);
    if (!store)
        return;
    store->ReadData();
    // Right and bottom are computed, as QRect::right() is left + width - 1: left 10 and width 100
    // store 110, and reading gets 110 - 10 = 100 back.
    store->SetWindowPosition(TRect{bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                                   bounds.top() + bounds.height()});
    QStringList texts;
    for (int w : widths)
        texts << QString::number(w);
    if (texts.isEmpty())
        store->SetColumnCount(0);
    else
        store->SetColumnWidths(texts.join(QLatin1Char(',')));
    store->WriteData();
}

std::vector<int> WidthsToApply(const TDirectoryLayout& layout, int columnCount)
{
    // Widths are matched to columns by position alone, so three stored widths for four columns
    // give none.
    if (columnCount <= 0 || int(layout.widths.size()) != columnCount)
        return {};
    return layout.widths;
}
