/*
 * Replaces texts in a file dialog's lists with Russian ones. UseRussianFileLists installs the
 * delegate, whose initStyleOption lets Qt fill the option first and then overwrites the text if
 * FileListText has one; an empty optional keeps Qt's own.
 */
#include "coreui/FileListTexts.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QLocale>

namespace {

// The model's columns, as Qt's file system model orders them.
enum TFileColumn { fcName, fcSize, fcType, fcDate };

} // namespace

QString FileSizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes >= 1024)
        return locale.formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
    // 2, 3, 4 (but not 12, 13, 14) take "байта"; the rest "байт".
    const qint64 last = bytes % 10;
    // The last two digits decide the exceptions: 22 ends in 2 and takes "байта", 112 ends in 12
    // and takes "байт".
    const qint64 lastTwo = bytes % 100;
    const bool few = last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
    return locale.toString(bytes) + (few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
}

std::optional<QString> FileListText(const QModelIndex& index)
{
    if (!index.isValid() || index.column() == fcName)
        return std::nullopt;
    // An index from a model that doesn't answer this role gives an empty path and keeps its text.
    const QString path = index.data(QFileSystemModel::FilePathRole).toString();
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    switch (index.column()) {
    case fcSize:
        // Folders keep the model's own size text.
        if (info.isDir())
            return std::nullopt;
        return FileSizeText(info.size());
    case fcType:
        if (info.isDir())
            return QStringLiteral("Папка");
        return std::nullopt;
    case fcDate:
        return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
    default:
        return std::nullopt;
    }
}

void TFileListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (const std::optional<QString> text = FileListText(index))
        option->text = *text;
}

void UseRussianFileLists(QFileDialog* dialog)
{
    // Finding the delegate already in place makes repeated calls harmless.
    if (!dialog || dynamic_cast<TFileListDelegate*>(dialog->itemDelegate()))
        return;
    // Views don't own their delegates, so the dialog is made the parent and frees it.
    dialog->setItemDelegate(new TFileListDelegate(dialog));
    // The kinds of files read whole ("Документ XML"), not cut to "До...ML".
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
        details->header()->setSectionResizeMode(fcType, QHeaderView::ResizeToContents);
}
