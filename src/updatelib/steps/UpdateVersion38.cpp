// Version 38: delivery of transit files (kept at the depository, encrypted,
// overdue, latest delivery time) and the states of documents received or
// delivered with errors.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(38)
{
    SetSchemaVersion(QStringLiteral("38"), true);
    for (const char* column : {"store_in_kvb varchar(1)", "encrypted varchar(1)", "delivery_timed_out varchar(1)",
                               "max_delivery_time timestamp(3)"})
        AddColumn(QStringLiteral("tranzit_files_dtl"), QString::fromLatin1(column));
    for (const auto& [status, description] : {std::pair{"RECEIVEDERR", "Получено с ошибками"},
                                              std::pair{"DELIVERERR", "Доставлено с ошибками"}})
        ExecuteInsertOrUpdate(QStringLiteral("insert into doc_status (doc_status, description, filtered) values (%1, %2, 1)")
                                  .arg(TextToSQL(QString::fromLatin1(status)), TextToSQL(QString::fromUtf8(description))),
                              QString());
}
