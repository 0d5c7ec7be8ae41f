// Version 133.8: format 3.7 of the trade repository: its dictionaries in their
// new form, schema 38 with the message sets, and the fair-value report CM094.
#include "updatelib/VersionStep.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/Repozit2Messages.h"
#include "updatelib/steps/StepSupport.h"

// Brings in schema 38 and builds the repository's messages on it. The dictionary script and the
// schema come first, since both message sets are given the number 38; between the sets, two event
// models are added and then CM094, which refers to one of them.
ZELT_VERSION_STEP(133, 8)
{
    SetSchemaVersion(QStringLiteral("133.8"), true);
    RunStepScript(QStringLiteral("v130/REPOZIT2_DICT_V3_6.sql"));
    RegisterXmlSchemaVersion(38, 37, QStringLiteral("REPOZIT2"), QStringLiteral("3.7"), 207);
    RegisterRepozitMessageSet3(38, 207, 1293);
    ExecuteStatement(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'RPZ_CONVERTOR'"));

    AddRepozitEventsModel(QStringLiteral("kvbext:transfersAndExecution"), QString::fromUtf8("Сведения об уплате маржевых сумм"));
    AddRepozitEventsModel(QStringLiteral("kvbext:markToMarketValuation"),
                          QString::fromUtf8("Информация о справедливой/оценочной стоимости"));
    // Renames CM092 where it exists and adds no row; with no doc_type in the condition, the new
    // name reaches every row with that code.
    ExecuteStatement(QStringLiteral("update order_codes set order_name = %1 where order_type_id = 'CM092'")
                         .arg(StepLiteral("Отчет об уплате маржевых сумм")));

    RegisterRepozit2Message(QStringLiteral("CM094"), QString::fromUtf8("Отчет о расчете справедливой (оценочной) стоимости"),
                            QStringLiteral("nonpublicExecutionReport"), 806, 1293, QStringLiteral("kvbext:markToMarketValuation"),
                            {QStringLiteral("kvbext:markToMarketValuation"), QStringLiteral("kvbext:reportAmendment")}, false);
    InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('09', 'CM094')"));
    AddDocTypeRightsTogether({DocTypeRight(QStringLiteral("REPOZIT2"), QStringLiteral("CM094"), QStringLiteral("rpzDocs")),
                              DocTypeRight(QStringLiteral("REPOZIT2"), QStringLiteral("CM094"), QStringLiteral("RPZDocFlow"))});
    RegisterRepozitMessageSet4(38, 207, 1293);
    RunStepScript(QStringLiteral("v133/FIX_77234.sql"));
    // Removes form 200 from document versions 1251 and 1293 only; their other forms stay, and so
    // does form 200 elsewhere. It stands last, so links made earlier in the step are covered too.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where doc_version_id in (1251, 1293) and print_form_id = 200"));
}
