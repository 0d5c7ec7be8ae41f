// Version 37: help pages of the payment requisites, the copy of order 16/4 with
// its new columns, two check captions and the questionnaire template AA006.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/HelpFiles.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(37)
{
    SetSchemaVersion(QStringLiteral("37"), true);
    InstallHelpFiles();
    // The copy of order 16/4 with the columns of version 36 comes with the
    // order's forms; a stored text is kept until then.
    UpsertSqlText(QStringLiteral("o164_2_cpy"), NotWrittenText());
    ExecuteStatement(QStringLiteral("update order_checks set caption=%1 where order_desc_id=118 and field_name='contr_num'")
                         .arg(TextToSQL(QStringLiteral("Номер депозитарного договора"))));
    ExecuteStatement(QStringLiteral("update order_checks set caption=%1 where order_desc_id in (102, 103, 106, 107) and "
                                    "field_name='ADD_PERCEN'")
                         .arg(TextToSQL(QStringLiteral("Начисление процентов при погашении кредита"))));
    UpsertTemplateIfWritten(QStringLiteral("AA006"), NotWrittenText(), 1);
    ExecuteTolerant(QStringLiteral("ALTER TABLE o_dest_types ADD COLUMN register_specif varchar(1)"));
}
