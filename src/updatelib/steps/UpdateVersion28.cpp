// Version 28: the second account-order formats lose their DBF and signing
// links, securities get an active flag, the client types are replaced.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// The reload in the version step takes its rows from this table. Codes are plain ASCII and are
// read with fromLatin1, while the descriptions are Cyrillic and need fromUtf8. There is no row for
// code 04, so client_types has none after this step.
const struct
{
    const char* code;
    const char* description;
} kClientTypes[] = {
    {"00", "Не установлен"},
    {"01", "Кредитные организации"},
    {"02", "Некоммерческие организации"},
    {"03", "Страховые и инвестиционные компании"},
    {"05", "Государственные органы, государственные и муниципальные предприятия"},
    {"06", "Прочие"},
    {"07", "Нерезиденты"},
    {"08", "Доверительные управляющие"},
    {"09", "Негосударственные пенсионные фонды"},
};

} // namespace

ZELT_VERSION_STEP(28)
{
    SetSchemaVersion(QStringLiteral("28"), true);
    ExecuteStatement(QStringLiteral("delete from sql_descriptors where order_desc_id in (96, 97, 98, 99) and sql_type in ('DBF', 'SGN')"));
    ExecuteStatement(QStringLiteral("update order_codes set order_name='Открытие раздела' where order_name='Окрытие раздела'"));

    // The update that follows covers rows whose isactive is still null once the column exists, so
    // existing securities count as active.
    ExecuteTolerant(QStringLiteral("alter table securities add column isactive varchar(1) default 'Y'"));
    ExecuteStatement(QStringLiteral("update securities set isactive='Y' where isactive is null"));

    // The section of the account report does not belong in the templates of the
    // other report forms.
    ExecuteStatement(QStringLiteral(
        "update order40 set section_t = null where rep_form <> '7' and doc_id in (select o.doc_id from orders as o "
        "inner join documents as d on d.doc_id = o.doc_id where d.doc_type = 'PATTERN' and o.order_desc_id = 60)"));

    // The order matters. The table is emptied first, then description is dropped and added again,
    // which puts it last in the column order. The inserts name no columns and rely on that
    // position: '05' goes into the first column and its text into the second.
    ExecuteStatement(QStringLiteral("delete from client_types"));
    ExecuteStatement(QStringLiteral("alter table client_types drop column description"));
    ExecuteStatement(QStringLiteral("alter table client_types add column description varchar(255)"));
    for (const auto& t : kClientTypes)
        ExecuteInsertOrUpdate(QStringLiteral("insert into client_types values(%1, %2)")
                                  .arg(TextToSQL(QString::fromLatin1(t.code)), TextToSQL(QString::fromUtf8(t.description))),
                              QString());
}
