/*
 * Stands in for the import where the client-dataset library is absent: it warns, imports nothing,
 * and both functions return the same false flag.
 */
#include "directories/window/ClientRequisitesImport.h"

#include "core/MsgDialogs.h"

#include <QString>

namespace {

bool& ImportedFlag()
{
    static bool imported = false;
    return imported;
}

} // namespace

bool ImportClientRequisites()
{
    ImportedFlag() = false;
    MsgWarning(QStringLiteral("Не найдена библиотека midas.dll, запуск функции импорта невозможен"));
    return ImportedFlag();
}

bool ClientRequisitesImported()
{
    return ImportedFlag();
}
