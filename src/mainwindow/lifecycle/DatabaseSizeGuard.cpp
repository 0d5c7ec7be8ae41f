#include "mainwindow/lifecycle/DatabaseSizeGuard.h"

#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "documents/reference/HelpFiles.h"

TDatabaseSizeVerdict DatabaseSizeVerdict(TDBSupportInMaxSize edition, int sizeMB)
{
    const int limit = DBSupportMaxSizeMB[edition];
    if (limit == 0)
        return TDatabaseSizeVerdict::Ok;
    if (sizeMB > limit)
        return TDatabaseSizeVerdict::Close;
    if (sizeMB > DBSupportWarningSizeMB[edition])
        return TDatabaseSizeVerdict::Warn;
    return TDatabaseSizeVerdict::Ok;
}

bool CheckDatabaseSize(TDBSupportInMaxSize edition, const std::function<int()>& readSizeMB)
{
    if (DBSupportMaxSizeMB[edition] == 0)
        return true;
    switch (DatabaseSizeVerdict(edition, readSizeMB())) {
    case TDatabaseSizeVerdict::Close:
        LogMsgInfo(QStringLiteral("Размер базы данных достиг критического размера в %1 ГБ. Приложение будет закрыто.\r\n"
                                  "Следуйте инструкции \"Действия при превышении размера базы данных RIROd допустимых "
                                  "ограничений MS JET\"")
                       .arg(DBSupportMaxSizeMB[edition] / 1024));
        ShowHelpFile(QStringLiteral("BIG_SIZE"));
        return false;
    case TDatabaseSizeVerdict::Warn:
        // The compaction the warning offers belongs to the database maintenance window.
        MsgBox(QStringLiteral("Объем базы данных приближается к критическому. Необходимо произвести оптимизацию базы "
                              "данных."),
               nullptr, MB_OK | MB_ICONWARNING);
        return true;
    case TDatabaseSizeVerdict::Ok:
        break;
    }
    return true;
}
