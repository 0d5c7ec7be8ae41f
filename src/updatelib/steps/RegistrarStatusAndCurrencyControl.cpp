/*
 * Applies one database update: it registers the registrar exchange, adds message 5RESTR10 as
 * descriptor 411, rewrites document categories, fills a report style sheet and adds info types, a
 * document status and a relation type. UpdateRegistrarStatusAndCurrencyControl calls the helpers
 * in a fixed order with four SQL scripts between them. The helpers share no variables and meet in
 * the database rows, so a step may depend on what an earlier one wrote.
 */
#include "updatelib/steps/RegistrarStatusAndCurrencyControl.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/RegistrarExchange.h"
#include "updatelib/steps/StepResourceBlobs.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString u_RegistrarStatusAndCurrencyControl(const char* text)
{
    return QString::fromUtf8(text);
}

// Gives descriptor 411 a version under each of three schemas: 123 under 7, 124 under 12 and 125
// under 16, with print forms 66, 81 and 98 in the same order. The code row and the descriptor come
// first because the versions, links and pages refer to them. formatFcdr1202 later takes the pages
// of version 125 as the source for version 157.
void processingStatusMessage()
{
    AddOrderCodeRow(QStringLiteral("5RESTR10"), u_RegistrarStatusAndCurrencyControl("Служебное сообщение об обработке документа"), QStringLiteral("TRANZIT"),
                    0, 0, 0, false);
    AddRepozitStyleDescriptor(411, QStringLiteral("5RESTR10"), QStringLiteral("pg_status_processing_advice"), false);
    const std::pair<int, int> versions[] = {{123, 7}, {124, 12}, {125, 16}};
    for (const auto& [version, schema] : versions)
        AddDocVersion(version, 411, schema);
    AddXmlTemplateRow(QStringLiteral("STATUS_PROCESSING_ADVICE"), QStringLiteral("doc_unloader"), 1,
                      QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("STATUS_PROCESSING_ADVICE"), QStringLiteral("1"), 411);
    // Under schema 16 this descriptor prints with form 98, so a link to form 97, which the other
    // exchange messages use there, is removed.
    ExecuteStatement(QStringLiteral("delete  from rpt_rel_od where print_form_id = 97 and order_desc_id = 411"));
    LinkPrintForm(411, 66, QStringLiteral("Y"), 123);
    LinkPrintForm(411, 81, QStringLiteral("Y"), 124);
    LinkPrintForm(411, 98, QStringLiteral("Y"), 125);
    // Pages are stored per document version, so the same four are added for each one. The schema
    // plays no part here, but the structured binding has to name it.
    for (const auto& [version, schema] : versions) {
        Q_UNUSED(schema);
        AddOrderViewRow(411, QStringLiteral("trz_stnd"), 0, version);
        AddOrderViewRow(411, QStringLiteral("Pg_StatusProcessingAdvice"), 3, version);
        AddOrderViewRow(411, QStringLiteral("history"), 6, version);
        AddOrderViewRow(411, QStringLiteral("trzfiles"), 9, version);
    }
}

void registrarCategories()
{
    const QString root = u_RegistrarStatusAndCurrencyControl("Документооборот с участниками ЭДО КВБ");
    const QString registrar = u_RegistrarStatusAndCurrencyControl("Марвет. Документооборот регистратора");
    // The callback receives the category by reference and adds the column to it. The parent
    // caption picks the registrar's reports, since "Отчеты" also exists under another category.
    WriteCatalogCategorySqlWhereFound(u_RegistrarStatusAndCurrencyControl("Отчеты"), registrar, [](TDocCategory& category) {
        category.AddColumn(QStringLiteral("doc_status_registr"), u_RegistrarStatusAndCurrencyControl("Состояние документа у регистратора"), QString(), 0);
    });
    WriteCatalogCategorySqlWhereFound(root, QString());
    WriteCatalogCategorySqlWhereFound(registrar, root);
}

// The redemption report style sheet goes into transformation 100 when the
// database has that row; without it there is nothing to fill.
void redemptionReportSheet()
{
    // The answer is kept in a local so that the query is closed before anything is logged or
    // loaded.
    QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) from transforms where transform_id = 100"));
    const bool present = q.next() && q.value(0).toInt() > 0;
    CloseQuery();
    if (!present) {
        // A missing row is logged and the function returns, so the rest of the update still runs.
        LogLine(QStringLiteral("Преобразование 100 не найдено: таблица стилей REDREPXSL не записана."));
        return;
    }
    LoadStepResourceToBlob(QStringLiteral("steps/v104/REDREPXSL"), QStringLiteral("transforms"), QStringLiteral("file_body"),
                           QStringLiteral("transform_id"), 100);
}

void infoTypes()
{
    const std::pair<const char*, const char*> types[] = {
        {"COE", "Состояние исполнения поручения"},
        {"CALC_ACC", "Признак отложенной загрузки списка владельцев"},
        {"DOC_CODE", "Тип информационного сообщения"},
        {"INTR_STATUS", "Состояние транзитного документа в КВБ"},
        {"REP", "Состояние документа в КВБ"},
        {"SEC_LIST", "Список ценных бумаг документа"},
    };
    // A type that is already in the table keeps its row, description included, so a changed text
    // here does not reach such a database.
    for (const auto& [type, description] : types)
        InsertOrKeep(QStringLiteral("insert into di_info_types (info_type, description) values(%1, %2)")
                         .arg(StepLiteral(type), StepLiteral(description)));
}

void counterpartyColumn()
{
    const QString root = u_RegistrarStatusAndCurrencyControl("Документооборот с участниками ЭДО КВБ");
    const QString untyped = u_RegistrarStatusAndCurrencyControl("Нетипизированные документы");
    const QString registrar = u_RegistrarStatusAndCurrencyControl("Марвет. Документооборот регистратора");
    const QString rki = u_RegistrarStatusAndCurrencyControl("Марвет. Документооборот РКИ");
    const QString repo = u_RegistrarStatusAndCurrencyControl("Марвет. Расчетное РЕПО");
    const QString calculator = u_RegistrarStatusAndCurrencyControl("Калькулятор: Прямое РЕПО");
    // Each pair holds a caption and its parent's caption, as captions repeat: "Отчеты" is listed
    // once under registrar and once under rki. An empty parent marks the root. The repo category
    // serves as a parent only and does not get the column itself.
    const std::pair<QString, QString> categories[] = {
        {untyped, root},
        {u_RegistrarStatusAndCurrencyControl("Исходящие документы"), untyped},
        {u_RegistrarStatusAndCurrencyControl("Входящие документы"), untyped},
        {root, QString()},
        {registrar, root},
        {u_RegistrarStatusAndCurrencyControl("Распоряжения"), registrar},
        {u_RegistrarStatusAndCurrencyControl("Отчеты"), registrar},
        {rki, root},
        {u_RegistrarStatusAndCurrencyControl("Распоряжения"), rki},
        {u_RegistrarStatusAndCurrencyControl("Отчеты"), rki},
        {u_RegistrarStatusAndCurrencyControl("Документы"), repo},
        {u_RegistrarStatusAndCurrencyControl("Анкета"), repo},
        {u_RegistrarStatusAndCurrencyControl("Документооборот с депозитариями"), root},
        {u_RegistrarStatusAndCurrencyControl("Архив"), root},
        {calculator, root},
        {u_RegistrarStatusAndCurrencyControl("Маркирование"), root},
        {u_RegistrarStatusAndCurrencyControl("Удаленные"), root},
        {u_RegistrarStatusAndCurrencyControl("Обязательства по сделкам"), calculator},
        {u_RegistrarStatusAndCurrencyControl("Подбор корзины"), calculator},
    };
    // Besides gaining the column, each listed category loses its filters, so adding a category to
    // the list has both effects.
    for (const auto& [caption, parent] : categories)
        WriteCatalogCategorySqlWhereFound(caption, parent, [](TDocCategory& category) {
            category.AddColumn(QStringLiteral("CONTRAGENT_NAME"), u_RegistrarStatusAndCurrencyControl("Наименование контрагента"), QString(), 16);
            category.ClearFilters();
        });
}

} // namespace

void UpdateRegistrarStatusAndCurrencyControl()
{
    // Runs first because it inserts schema 16, which version 125 in processingStatusMessage refers
    // to. On a database without descriptor 411, this call skips version 157, and a later run adds
    // it.
    RegisterRegistrarExchange();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v104/UPDATE_1541.sql")));
    // FlagLiteral forms the false value from the table and column names, so the statement does not
    // fix how the flag is written.
    ExecuteStatement(QStringLiteral("update xml_schemas set isactive = %1 where xml_schema_id = 6")
                         .arg(FlagLiteral(QStringLiteral("xml_schemas"), QStringLiteral("isactive"), false)));
    processingStatusMessage();
    registrarCategories();
    redemptionReportSheet();
    infoTypes();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v104/UPDATE_1541_CH2.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v104/UPDATE_1565.sql")));
    AddDocStatusRow(QStringLiteral("NEEDCURRCTRL"), u_RegistrarStatusAndCurrencyControl("Требуется предоставление документов по валютному контролю"));
    AddRelationType(QStringLiteral("ORD_CURR"), u_RegistrarStatusAndCurrencyControl("Поручение- валютный контроль"));
    counterpartyColumn();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v104/UPDATE_RM_654.sql")));
}
