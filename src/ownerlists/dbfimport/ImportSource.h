#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TDbfTable;

// The code page the user names for the client file: the file's own header
// decides, or the file is in Windows-1251, or in CP866.
enum TImportCodePage { icpDefault, icpWindows, icpDos };

// "По умолчанию", "Windows - cp1251 ", "DOS - cp866".
const QStringList& ImportCodePageItems();

// The client file opened with its texts decoded from the named code page. A
// file in CP866 is read through a converted copy beside it (the name with
// ".tmp"), deleted again at once. Answers null, with the reason in error, when
// the file cannot be read or converted; with no error at all when no such file
// exists. One leading and one trailing double quote of the name are dropped.
std::unique_ptr<TDbfTable> OpenImportSource(const QString& fileName, TImportCodePage codePage, QString& error);

// "Ошибка при чтении файла «<file>»\r\n<reason>".
QString ImportReadErrorText(const QString& fileName, const QString& reason);
