// Version 144: the CRS statuses of FATCA/CRS questionnaires and tickets with
// their order codes, report rights, and the lock of the background sending of
// one document.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DocumentSendLock.h"
#include "updatelib/steps/Repozit2Messages.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Both new columns are nullable, so questionnaires and tickets already stored need no value.
void fatcaCrsColumns()
{
    AddColumn(QStringLiteral("tranzit_fatca_anketa"), QStringLiteral("crs_status_assigned varchar(500) null"));
    AddColumn(QStringLiteral("tranzit_fatca_ticket"), QStringLiteral("crs_status varchar(500) null"));
    // Only widened: a longer column keeps its length.
    for (const char* table : {"tranzit_fatca_anketa", "tranzit_fatca_ticket"})
        SetNVarCharColumnLength(QLatin1String(table), QStringLiteral("fatca_response_name"), 50, true);
}

// Writes one order code of the TRANZIT document type, with all periods 0 and in use. The insert
// and the update set the same columns, so a code that already exists ends with the same values as
// a new one; a column added to one statement belongs in the other too.
void transitOrderCode(const char* orderType, const char* name)
{
    // StepLiteral has to deliver complete literals, since the templates below put no quotes round
    // %1 and %2.
    const QString type = StepLiteral(orderType);
    const QString title = StepLiteral(name);
    // The markers are matched by number, not by position: in the update %2, the title, comes first
    // and %1, the order type, last.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                         "hde_max_period, in_use) values (%1, %2, 0, 'TRANZIT', 0, 0, 'Y')")
                              .arg(type, title),
                          QStringLiteral("update order_codes set order_name = %2, period = 0, doc_type = 'TRANZIT', "
                                         "hde_def_period = 0, hde_max_period = 0, in_use = 'Y' where order_type_id = %1")
                              .arg(type, title));
}

} // namespace

ZELT_VERSION_STEP(144)
{
    SetSchemaVersion(QStringLiteral("144"), true);
    fatcaCrsColumns();
    transitOrderCode("FATCA", "Анкета FATCA/CRS");
    transitOrderCode("FAINF", "Квитанция об обработке анкеты FATCA");
    AddDocTypeRightsTogether({DocTypeRight(QStringLiteral("REPORT"), QStringLiteral("NFX35"), QStringLiteral("kvbReports")),
                              DocTypeRight(QStringLiteral("REPORT"), QStringLiteral("NFX36"), QStringLiteral("kvbReports"))});
    AddDocumentSendLock();
}
