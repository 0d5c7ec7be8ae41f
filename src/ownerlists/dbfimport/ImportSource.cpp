/*
 * Opens a client table either in place or, for CP866, through a temporary copy that is converted
 * first and removed once the table is open. Failures that arrive as exceptions become text in the
 * error argument, so the caller only has to test the pointer and then the text.
 */
#include "ownerlists/dbfimport/ImportSource.h"

#include "core/Exceptions.h"
#include "core/dbf/DbfCodePage.h"
#include "core/dbf/HalcUtil.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString Unquoted(QString name)
{
    if (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    return name;
}

// A negative forcedTranslation leaves the table's own choice of translation alone; 0 switches it
// off and 1 on. It is set before Open.
std::unique_ptr<TDbfTable> OpenTable(const QString& path, int forcedTranslation)
{
    auto table = std::make_unique<TDbfTable>();
    const QFileInfo info(path);
    table->SetDatabaseName(info.absolutePath());
    table->SetTableName(info.fileName());
    if (forcedTranslation >= 0)
        table->SetTranslateOem(forcedTranslation == 1);
    table->Open();
    return table;
}

} // namespace

const QStringList& ImportCodePageItems()
{
    static const QStringList items{QStringLiteral("По умолчанию"), QStringLiteral("Windows - cp1251 "),
                                   QStringLiteral("DOS - cp866")};
    return items;
}

QString ImportReadErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Ошибка при чтении файла «%1»\r\n%2").arg(fileName, reason);
}

std::unique_ptr<TDbfTable> OpenImportSource(const QString& fileName, TImportCodePage codePage, QString& error)
{
    error.clear();
    const QString path = Unquoted(fileName.trimmed());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    try {
        if (codePage != icpDos)
            return OpenTable(path, codePage == icpWindows ? 0 : -1);
        // The copy decoded into the Windows page, which its header then names.
        QString copy = path + QStringLiteral(".tmp");
        // A file that already bears the ".tmp" name may be the user's own, so another free name is
        // taken instead of overwriting it.
        if (QFileInfo::exists(copy))
            copy = FreeTempFileName(path + QStringLiteral("%d.tmp"));
        if (!DbfOemToAnsi(path, copy)) {
            QFile::remove(copy);
            error = QStringLiteral("Не удалось перекодировать файл из кодировки cp866");
            return nullptr;
        }
        std::unique_ptr<TDbfTable> table;
        // A failed opening must not leave the copy behind; the exception then goes on to the outer
        // handler, which turns it into the error text.
        try {
            table = OpenTable(copy, -1);
        } catch (...) {
            QFile::remove(copy);
            throw;
        }
        QFile::remove(copy);
        return table;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    return nullptr;
}
