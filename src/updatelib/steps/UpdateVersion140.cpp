// Version 140: new formats of orders 19/0, 530, 37 and 36; the parameters that
// an order 530 may carry, with their values; the execution priorities of
// settlement places and the ICSD pool fields of orders 35 and 36.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>

namespace {

// The settings of descriptor 258 are deleted before its views and SQL links are added, because the
// delete clears earlier links and, placed later, would take the new ones as well.
void order190()
{
    AddOrderDescriptorRow(258, QStringLiteral("19/0"), QStringLiteral("order19"), 0, false);
    UpsertPrintFormVersion(251, QStringLiteral("11"));
    LinkPrintForm(258, 251, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(258);
    AddStandardOrderViews(258, QStringLiteral("190_3"));
    AddMatchingOrderView(258, 5);
    LinkCatalogSql(258, QStringLiteral("xml190_5"), QStringLiteral("XML"), 0);
    LinkCatalogSql(258, QStringLiteral("report190_5"), QStringLiteral("RPT"), 0);
    LinkCatalogSql(258, QStringLiteral("copy190_4"), QStringLiteral("CPY"), 0);
    // The template version is given twice, as the number 8 and as the text 8, and both must change
    // together.
    SetCatalogXmlTemplate(258, QStringLiteral("MF190"), 8, QStringLiteral("8"));
}

// The tables hold lists without keys: a key that an older database gave them
// goes, and the in-use flag is added where missing.
void order530Tables()
{
    // A table created here already has in_use, so the AddColumn calls below matter for tables that
    // an older database brings along. The citext columns compare without regard to case, so codes
    // that differ only in case count as equal.
    if (!TableExists(QStringLiteral("order530_params")))
        ExecuteIfNotExists(QStringLiteral("create table order530_params (order_type citext null, param_code citext not null, "
                                          "param_name varchar(254) not null, in_use varchar(1) null)"));
    if (!TableExists(QStringLiteral("order530_param_values")))
        ExecuteIfNotExists(QStringLiteral("create table order530_param_values (param_code citext not null, "
                                          "param_value citext not null, in_use varchar(1) null)"));
    // Unlike the two lists, this table has a key: each row needs an existing document. Its codes
    // and values are not tied to the lists by any constraint.
    if (!TableExists(QStringLiteral("order530_param_value_rel")))
        ExecuteIfNotExists(QStringLiteral("create table order530_param_value_rel (doc_id integer not null, "
                                          "param_code citext not null, param_value citext not null, param_num integer not null, "
                                          "constraint fk_doc_id foreign key (doc_id) references documents (doc_id))"));
    AddColumn(QStringLiteral("order530_params"), QStringLiteral("in_use varchar(1) null"));
    AddColumn(QStringLiteral("order530_param_values"), QStringLiteral("in_use varchar(1) null"));
    // The values table loses its constraint before the parameters table does, since PostgreSQL
    // refuses to drop a primary key that a foreign key still refers to. The second drop matters
    // for the rows that follow: ORD_STAT is stored once for each of six order types, which a key
    // on param_code alone would reject.
    if (ConstraintExists(QStringLiteral("order530_param_values"), QStringLiteral("fk_param_code")))
        ExecuteStatement(QStringLiteral("alter table order530_param_values drop constraint fk_param_code"));
    if (ConstraintExists(QStringLiteral("order530_params"), QStringLiteral("pk_param_code")))
        ExecuteStatement(QStringLiteral("alter table order530_params drop constraint pk_param_code"));
}

// The answer is saved in found before CloseQuery, because q is only a reference to a query held
// elsewhere and must not be read once it is closed.
bool rowExists(const QString& sql)
{
    QSqlQuery& q = OpenQuery(sql);
    const bool found = q.next();
    CloseQuery();
    return found;
}

// The insert unless the select finds a row; kept, the look-up travels with it.
void insertUnlessFound_v140(const QString& select, const QString& insert)
{
    // The same rule is given in two forms: a block that carries its own look-up, and a function
    // that looks first and then inserts. Neither text may end with a semicolon, since the block
    // puts the select in brackets and adds its own semicolon after the insert. The lambda copies
    // both strings, so it does not depend on the caller's variables.
    ExecuteOrKeepBlock(QStringLiteral("if not exists (%1) then\n%2;\nend if;").arg(select, insert), [select, insert] {
        if (!rowExists(select))
            ExecuteStatement(insert);
    });
}

// Needs the tables from order530Tables. Rows that are already there stay as they are, so a changed
// name or in_use flag survives, and a new caption in this code would not reach them.
void order530Parameters()
{
    const QString status = QStringLiteral("Статус поручения");
    const QString priority = QStringLiteral("Приоритет исполнения поручения");
    const struct
    {
        const char* orderType;
        const char* code;
        QString name;
    } params[] = {
        {"16", "ORD_STAT", status},   {"16/1", "ORD_STAT", status}, {"19/0", "ORD_STAT", status},
        {"19/1", "ORD_STAT", status}, {"19/4", "ORD_STAT", status}, {"19/5", "ORD_STAT", status},
        {"19/0", "PODBOR", QStringLiteral("Осуществлять подбор ценных бумаг")},
        {"36", "PRIOR_IND", priority}, {"37", "PRIOR_IND", priority},
    };
    // A row is recognised by order type and code together. For example, 19/0 gets two rows,
    // ORD_STAT and PODBOR, while ORD_STAT repeats under other types. The name takes no part in the
    // look-up.
    for (const auto& p : params) {
        const QString type = StepLiteral(p.orderType);
        const QString code = StepLiteral(p.code);
        insertUnlessFound_v140(
            QStringLiteral("select 1 from order530_params where order_type = %1 and param_code = %2").arg(type, code),
            QStringLiteral("insert into order530_params (order_type, param_code, param_name, in_use) values (%1, %2, %3, 'Y')")
                .arg(type, code, StepLiteral(p.name)));
    }
    // Values belong to a code and not to an order type, so NEWM and PREA serve all six types that
    // carry ORD_STAT.
    const struct
    {
        const char* code;
        const char* value;
    } values[] = {{"ORD_STAT", "NEWM"}, {"ORD_STAT", "PREA"},     {"PODBOR", "Y"},
                  {"PODBOR", "N"},      {"PRIOR_IND", "0001"}, {"PRIOR_IND", "0002"}};
    for (const auto& v : values) {
        const QString code = StepLiteral(v.code);
        const QString value = StepLiteral(v.value);
        insertUnlessFound_v140(
            QStringLiteral("select 1 from order530_param_values where param_code = %1 and param_value = %2").arg(code, value),
            QStringLiteral("insert into order530_param_values (param_code, param_value, in_use) values (%1, %2, 'Y')")
                .arg(code, value));
    }
}

void order530()
{
    AddOrderDescriptorRow(261, QStringLiteral("530"), QStringLiteral("order530"), 0, false);
    // Form 252 is announced before it is linked; form 150 is linked without being announced in
    // this step.
    AnnouncePrintForm(252);
    LinkPrintForm(261, 252, QStringLiteral("Y"));
    LinkPrintForm(261, 150, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(261);
    AddStandardOrderViews(261, QStringLiteral("530_2"));
    // These texts are catalogued by id alone and get no link to descriptor 261 here, unlike
    // xml530_v2 and the report and copy statements.
    for (const char* sqlId : {"PARA_530", "DOCU_530", "ADD_530"})
        CatalogSqlText(QLatin1String(sqlId));
    LinkCatalogSql(261, QStringLiteral("xml530_v2"), QStringLiteral("XML"), 0);
    for (const char* sqlId : {"PARA_530_PR", "DOCU_530_PR", "ADD_530_PR", "BOT_530_PR"})
        CatalogSqlText(QLatin1String(sqlId));
    LinkCatalogSql(261, QStringLiteral("report530_v2"), QStringLiteral("X_P"), 0);
    LinkCatalogSql(261, QStringLiteral("copy530_v1"), QStringLiteral("CPY"), 0);
    // Both copy statements have the kind CPY, and the last argument, 0 or 1, tells them apart.
    LinkCatalogSql(261, QStringLiteral("cop530_p_v1"), QStringLiteral("CPY"), 1);
    for (const char* name : {"PARAMETER530", "PARAMETERS530", "DOCUMENTS530", "ADD_INFO_530", "PARAMETERS530_PRINT",
                             "DOCUMENTS530_PRINT", "ADD_INFO_530_PRINT", "ORDER_BOTTOM_XSLT_530"})
        CatalogXmlTemplate(QLatin1String(name), 1);
    SetCatalogXmlTemplate(261, QStringLiteral("MF530"), 2, QStringLiteral("2"));
    SetCatalogXmlPrintTemplate(261, QStringLiteral("MF530_print_1"), 2, QStringLiteral("2"));
}

} // namespace

// The parameter tables have to exist before their rows are written, so order530Tables stays ahead
// of order530Parameters.
ZELT_VERSION_STEP(140)
{
    SetSchemaVersion(QStringLiteral("140"), true);
    AddNVarCharColumn(QStringLiteral("order19"), QStringLiteral("carry_sel_sec"), 1);
    order190();
    order530Tables();
    order530Parameters();
    order530();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v140/UPDATE_Z3687.sql")));
    // Orders 37 format 11 and 36 format 12 print through the common form 250.
    RegisterCommonPrintFormat({259, "37", "order35", "37_10", "xml35_v11", "copy35_v11", "report35_v11", "MF035",
                               "MF035_print_2", 11, 250, 189, 140});
    // The values are matched to fields by position, so their order matters. This call shares form
    // 250 with the one above but brings its own descriptor, statements and templates.
    RegisterCommonPrintFormat({260, "36", "order36", "36_12", "xml36_v12", "copy36_v12", "report36_v12", "MF036",
                               "MF036_print_3", 12, 250, 190, 141});
}
