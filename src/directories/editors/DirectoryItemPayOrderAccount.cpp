#include "directories/editors/DirectoryItemPayOrderAccount.h"

#include "core/Exceptions.h"

#include <QString>

bool ExportOwnerListToExcel(const QString&)
{
    throw Exception(QStringLiteral("Выгрузка справочника в Excel не подключена к программе"));
}
