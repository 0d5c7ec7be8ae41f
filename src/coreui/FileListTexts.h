#pragma once

#include <QStyledItemDelegate>

#include <optional>

class QFileDialog;
class QModelIndex;

// Qt's own file dialog writes a file's size and date in the machine's locale
// and names a folder in English when that locale is C; the program's user
// reads Russian. These are the texts the program shows in their place.

// The text of a file list cell of Qt's file system model (columns: name, size,
// type, date) in the program's locale (QLocale()): "4 байта", "2,00 кБ",
// "Папка", "15.12.2026 18:46". Nothing for the cells whose model text stands.
std::optional<QString> FileListText(const QModelIndex& index);
// "1 байт", "3 байта", "1 023 байт"; from a kilobyte on, in kilo-, mega- or
// gigabytes with two decimals.
QString FileSizeText(qint64 bytes);

// Draws the file lists of a file dialog with FileListText.
class TFileListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Gives a file dialog of Qt's own widgets the delegate, once.
void UseRussianFileLists(QFileDialog* dialog);
