// Version 134: the repository's statement of incoming messages RM009, document
// numbers of up to 255 characters, and the help page on the database's size.
#include "updatelib/VersionStep.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Messages.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The help page is replaced whole on every run; the row itself comes from an
// earlier version, and without exactly one row the step cannot say which to fill.
void reloadDatabaseHelp()
{
    const QString helpId = QStringLiteral("HELP_DB");
    QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) from help_files where help_id = 'HELP_DB'"));
    const int rows = q.next() ? q.value(0).toInt() : 0;
    CloseQuery();
    if (rows != 1)
        throw Exception(QString::fromUtf8("Не найдена запись в таблице \"help_files\" с кодом \"%1\"").arg(helpId));
    LoadResourceToBlob(QStringLiteral("steps/v134/HELP_DB"), QStringLiteral("help_files"), QStringLiteral("help_file"),
                       QStringLiteral("help_id"), helpId);
}

} // namespace

ZELT_VERSION_STEP(134)
{
    SetSchemaVersion(QStringLiteral("134"), true);
    // One empty event code: the statement relates to no event model, and any
    // relation the descriptor had goes.
    RegisterRepozit2Message(QStringLiteral("RM009"), QString::fromUtf8("Выписка из Журнала входящих сообщений репозитария"),
                            QStringLiteral("kvbext:incomingMessagesStatementReport"), 222, 1293, QString(), {QString()},
                            false);
    AddDocTypeRights(QStringLiteral("REPOZIT2"), QStringLiteral("RM009"), QStringLiteral("rpzMessages"));
    RegisterRepozitMessageSet5(38, 207, 1293);
    // A number column that is 255 or longer (or of unbounded length) stays.
    SetNVarCharColumnLength(QStringLiteral("documents"), QStringLiteral("doc_num"), 255, true);
    reloadDatabaseHelp();
}
