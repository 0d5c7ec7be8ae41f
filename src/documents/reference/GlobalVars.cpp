/*
 * Reads settings kept in the database, each call querying afresh. The replace-code test builds on
 * the general variable lookup, while the size limit comes from a control variable instead.
 */
#include "documents/reference/GlobalVars.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/reference/ReferenceQuery.h"

QString GetGlobalVarValue(const QString& name)
{
    bool exists = false;
    const QString own = FirstText(
        QStringLiteral("select var_value from global_var where var_name = :P0 and in_use = 'Y'"), {name}, &exists);
    // Without a row in use in global_var the answer is empty and global_var_values is not
    // consulted; that table counts only when the row exists with an empty value.
    if (!exists || !own.isEmpty())
        return own;
    // Two rows are enough to tell a single value from several.
    TKVBQuery& values = OpenHelperQuery(QStringLiteral("select var_value from global_var_values "
                                                       "where var_name = :P0 and in_use = 'Y' limit 2"),
                                        {name});
    return values.RecordCount() == 1 ? values.FBNS(QStringLiteral("var_value")).trimmed() : QString();
}

bool IsReplaceCode(const QString& code)
{
    return code == GetGlobalVarValue(QStringLiteral("OT_REPLACE_CODE"));
}

int GetMaxOwnerListSize()
{
    bool ok = false;
    const int size = GetControlVar(QStringLiteral("SYS"), QStringLiteral("MAX_OL_SIZE"),
                                   QStringLiteral("Максимальный объем файла списков для загрузки в МБ"), true,
                                   QStringLiteral("10"))
                         .trimmed()
                         .toInt(&ok);
    // Text such as "12.5" fails the conversion and gives 10; a number is returned as it stands,
    // zero and negatives included.
    return ok ? size : 10;
}
