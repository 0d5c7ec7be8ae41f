/*
 * Makes sure the help_files table exists, then for each of the two ids adds a row if needed and
 * loads its page into it.
 */
#include "updatelib/steps/HelpFiles.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepResourceBlobs.h"

#include <QVariant>

void InstallHelpFiles()
{
    ExecuteIfNotExists(QStringLiteral("create table help_files (help_id varchar(10) not null, help_file bytea, "
                                      "constraint help_files$PrimaryKey primary key (help_id))"));
    for (const char* id : {"RUB_REQV", "CUR_REQV"}) {
        const QString helpId = QString::fromLatin1(id);
        // Only the id goes in, which works because help_file may be null; the empty second
        // statement leaves a row that is already there alone, and the load below then fills it.
        ExecuteInsertOrUpdate(QStringLiteral("insert into help_files (help_id) values (%1)").arg(TextToSQL(helpId)), QString());
        LoadStepResourceToBlob(QStringLiteral("steps/v37/") + helpId, QStringLiteral("help_files"),
                               QStringLiteral("help_file"), QStringLiteral("help_id"), helpId);
    }
}
