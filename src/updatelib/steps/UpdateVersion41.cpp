// Version 41: issue types as codes, the XSD schemas of the formats, usage flags
// of the reference tables, registrars among the persons, the sum checks of
// orders 35 and 36, the registrar documents with their second formats, and the
// results of transit checks in a table of their own.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrarDocuments.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StarViews.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitListQuery.h"

#include <QStringList>

namespace {

// Each check added here is required and has length 0; callers choose only the descriptor, the
// variant, the field and its caption. The value list must stay in the order of the column list,
// because the two are matched by position.
void addRequiredCheck(int desc, const QString& variant, const QString& field, const QString& caption)
{
    InsertRowUnlessPresent(QStringLiteral("order_checks"),
                           {QStringLiteral("ORDER_DESC_ID"), QStringLiteral("VARIANT"), QStringLiteral("FIELD_NAME"),
                            QStringLiteral("REQUIRED"), QStringLiteral("LENGTH"), QStringLiteral("CAPTION")},
                           {QString::number(desc), StepLiteral(variant), StepLiteral(field),
                            FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), true),
                            QStringLiteral("0"), StepLiteral(caption)},
                           3);
}

// Replaces the one-letter issue types by four-letter codes and gives securities two more columns.
// The view over the table is rebuilt last, when its columns are final.
void issueTypesAsCodes()
{
    AddColumn(QStringLiteral("securities"), QStringLiteral("issue_category varchar(4)"));
    AddColumn(QStringLiteral("securities"), QStringLiteral("regulation_num varchar(20)"));
    // The column has to hold four characters before the updates below can store SHAR and BOND.
    ChangeNVarCharColumnLength(QStringLiteral("securities"), QStringLiteral("issue_type"), 4, true);
    ExecuteStatement(QStringLiteral("update securities set issue_type = 'SHAR' where issue_type = 'A'"));
    ExecuteStatement(QStringLiteral("update securities set issue_type = 'BOND' where issue_type = 'O'"));
    // Runs after both conversions, otherwise the old A and O would be wiped instead of translated.
    // A row with 'A' is 'SHAR' by now and stays, while a row with some other letter becomes null.
    // A type that is already null does not match and remains null, and a repeated run leaves the
    // two codes alone.
    ExecuteStatement(QStringLiteral("update securities set issue_type = null where issue_type <> 'BOND' and issue_type <> 'SHAR'"));
    ExecuteTolerant(QStringLiteral("drop table security_type"));
    // PostgreSQL fixes the column list of a "select *" view when the view is created, so
    // issue_category and regulation_num show up in it only after it is built again.
    RefreshStarView(QStringLiteral("v_securities"),
                    QStringLiteral("create view v_securities as select * from securities where isactive='Y'"));
}

void participantDetails()
{
    AddColumn(QStringLiteral("issuers"), QStringLiteral("fcsm_code varchar(30)"));
    // Rebuilt after fcsm_code is added, since the existing view would go on returning the old set
    // of columns.
    RefreshStarView(QStringLiteral("q_issuers"), QStringLiteral("Create view q_issuers as Select * FROM Issuers"));
    AddColumn(QStringLiteral("contragents"), QStringLiteral("country_code varchar(2)"));
    AddColumn(QStringLiteral("contragents"), QStringLiteral("postal_index varchar(16)"));
    AddColumn(QStringLiteral("contragents"), QStringLiteral("postal_address varchar(254)"));
    ExecuteStatement(QStringLiteral("update contragents set country_code = 'RU'"));
    AddColumn(QStringLiteral("imp_files_signs"), QStringLiteral("surname varchar(255)"));
    AddColumn(QStringLiteral("imp_files_signs"), QStringLiteral("organization_name varchar(255)"));
    AddColumn(QStringLiteral("rpt_templates"), QStringLiteral("css_template bytea"));
}

// Creates the schema table with rows 1 and 2 and then points descriptors at row 1. Row 2 is
// assigned later in the step, by switchToSecondFormats, so this has to run before the registrar
// documents are set up.
void formatSchemas()
{
    ExecuteIfNotExists(QStringLiteral("create table XML_Schemas (xml_schema_id integer not null, description varchar(32), "
                                      "xml_schema bytea, constraint XML_Schemas$PrimaryKey primary key (xml_schema_id))"));
    // The closing step fills 1 from BASEXSD and 2 from PARTADXSD.
    for (int id : {1, 2})
        ExecuteInsertOrUpdate(QStringLiteral("insert into XML_Schemas (xml_schema_id) values(%1)").arg(id), QString());
    // Every descriptor without a schema gets the base one, also where the
    // column came with the database: a repeated run keeps the schemas given.
    AddColumn(QStringLiteral("order_descriptors"), QStringLiteral("xml_schema_id integer"));
    ExecuteStatement(QStringLiteral("update order_descriptors set xml_schema_id=1 where xml_schema_id is null"));
}

// Gives four reference tables an in_use flag. Each initial fill is tied to the creation of the
// column, so a repeated run does not overwrite flags that were changed in the meantime.
void usageFlags()
{
    // The missing in_use column is the sign that the old flag has not been moved yet. Once it has,
    // Is_Active is gone, and the copy below would name a column that no longer exists.
    if (!ColumnExists(QStringLiteral("display_values"), QStringLiteral("in_use"))) {
        AddColumn(QStringLiteral("display_values"), QStringLiteral("in_use varchar(1)"));
        // Rows whose Is_Active is null or empty are left out, so their in_use stays null instead
        // of becoming an empty string.
        ExecuteStatement(QStringLiteral("update display_values set in_use = Is_Active where Is_Active is not null and "
                                        "Is_Active <> ''"));
        // Dropped only after its values have been copied, as nothing else here keeps them.
        DropColumn(QStringLiteral("display_values"), QStringLiteral("Is_Active"));
    }
    // No older flag is read for this table: existing rows start as in use, and only at the moment
    // the column is added.
    if (!ColumnExists(QStringLiteral("range_bank_kinds"), QStringLiteral("in_use"))) {
        AddColumn(QStringLiteral("range_bank_kinds"), QStringLiteral("in_use varchar(1)"));
        ExecuteStatement(QStringLiteral("update range_bank_kinds set in_use = 'Y'"));
    }
    if (!ColumnExists(QStringLiteral("range_bank_kinds"), QStringLiteral("issuer_for_kind")))
        AddColumn(QStringLiteral("range_bank_kinds"), QStringLiteral("issuer_for_kind varchar(1)"));
    if (!ColumnExists(QStringLiteral("range_bank_kinds"), QStringLiteral("iss_for_kind")))
        AddColumn(QStringLiteral("range_bank_kinds"), QStringLiteral("iss_for_kind varchar(1)"));
    // Same rule for both tables: the column is added and filled with 'Y' together, or neither
    // happens. The table name goes into the statement as plain text, so this list may hold only
    // fixed identifiers.
    for (const char* table : {"order_codes", "security_type_07"}) {
        const QString t = QString::fromLatin1(table);
        if (!ColumnExists(t, QStringLiteral("in_use"))) {
            AddColumn(t, QStringLiteral("in_use varchar(1)"));
            ExecuteStatement(QStringLiteral("update %1 set in_use = 'Y'").arg(t));
        }
    }
}

// Marks registrars inside persons and offers them through a view. The flag column has to exist
// first, because the view filters on it.
void registrars()
{
    AddColumn(QStringLiteral("persons"), QStringLiteral("is_registrator varchar(1)"));
    AddColumn(QStringLiteral("persons"), QStringLiteral("sedparticipant varchar(1)"));
    // The view is absent on a first run, so its removal goes through the tolerant call. The plain
    // create that follows needs the name to be free.
    ExecuteTolerant(QStringLiteral("drop view q_registrators"));
    ExecuteStatement(QStringLiteral("create view q_registrators as select * from persons where is_registrator = 'Y'"));
    ChangeNVarCharColumnLength(QStringLiteral("issuers"), QStringLiteral("short_name"), 60, true);
}

void sumChecks()
{
    // The text is shared by both checks and describes the rule: the deal sum and its currency are
    // filled in together or not at all.
    const QString description = QStringLiteral("'Сумма (цена) сделки' и 'Валюта сделки' должны заполняться одновременно");
    // Selects a document that breaks the rule. A null price with currency 'RUB' matches the first
    // half, and a price of 100 with an empty currency matches the second. A price of 0 matches
    // neither half, whatever the currency. The %d is not replaced here; it stays in the stored
    // text as the place of the document id.
    const QString condition = QStringLiteral(" where doc_id=%d and (((SEC_PRICE is null) and (CURR_CODE<>'')) or "
                                             "((SEC_PRICE<>0) and (CURR_CODE='')))");
    AddCh2Check(QStringLiteral("o36_sumcheck"), QStringLiteral("select * from order36") + condition, description, {80, 81, 82}, 0);
    AddCh2Check(QStringLiteral("o35_sumcheck"), QStringLiteral("select * from order35") + condition, description,
                {114, 115, 116}, 0);
}

// Ids for the rows of a column that is about to become a key: every row
// without one is numbered after the highest id (from 1 when none has one), in
// the order the table returns them, and the counter starts after them.
void numberBeforeKey(const QString& column, const QString& table)
{
    InitCounter(column, table);
}

// Moves the primary key of the person details to a numeric id of their own. The order is fixed:
// add the column, number the rows, drop the old key, create the new one.
void personDetailsKeyedById()
{
    for (const char* column : {"account_type varchar(2)", "person_dtl_id integer", "country varchar(2)",
                               "address varchar(255)", "postal_index varchar(16)", "ogrn varchar(13)"})
        AddColumn(QStringLiteral("pg_person_dtl_info"), QString::fromLatin1(column));
    // A primary key accepts neither nulls nor duplicates, so rows that existed before the column
    // need their numbers before the constraint is added.
    numberBeforeKey(QStringLiteral("person_dtl_id"), QStringLiteral("pg_person_dtl_info"));
    // The old and the new key share one constraint name, so the old one must go before the new one
    // can be created.
    ExecuteStatement(QStringLiteral("alter table pg_person_dtl_info drop constraint pg_person_dtl_info$PrimaryKey"));
    ExecuteStatement(QStringLiteral("alter table pg_person_dtl_info add constraint pg_person_dtl_info$PrimaryKey PRIMARY KEY "
                                    "(person_dtl_id)"));
}

// Does for counterparty accounts what personDetailsKeyedById does for person details, and also
// adds contragent_id as an indexed link column. That column is only created here; no values are
// written to it in this function.
void counterpartyAccountsKeyedById()
{
    ExecuteStatement(QStringLiteral("alter table contragentaccounts drop constraint contragentaccounts$PrimaryKey"));
    AddColumn(QStringLiteral("contragentaccounts"), QStringLiteral("contragent_id integer"));
    AddColumn(QStringLiteral("contragentaccounts"), QStringLiteral("contragent_acc_id integer"));
    numberBeforeKey(QStringLiteral("contragent_acc_id"), QStringLiteral("contragentaccounts"));
    ExecuteStatement(QStringLiteral("alter table contragentaccounts add constraint contragentaccounts$PrimaryKey PRIMARY KEY "
                                    "(contragent_acc_id)"));
    ExecuteIfNotExists(QStringLiteral("CREATE INDEX xak_contr_acc on contragentaccounts(contragent_id)"));
    // Rebuilt at the end so that the view also returns the two id columns added above.
    RefreshStarView(QStringLiteral("q_ContragentAccounts"),
                    QStringLiteral("Create view q_ContragentAccounts as Select * FROM ContragentAccounts"));
}

// Builds the list query of a document category, limited to current transit documents in work whose
// order type is in the given list. Types 4RESTR01 and 4RESTR02 give "od.order_type_id in
// ('4RESTR01', '4RESTR02')". The list must not be empty, because "in ()" is not valid SQL.
QString registrarCategorySql(const QStringList& types)
{
    QStringList literals;
    for (const QString& t : types)
        literals << StepLiteral(t);
    // The filter relies on the aliases d, od and t of the query it is appended to. The arg call
    // applies to the filter text alone, so the query in front of it is not searched for
    // placeholders.
    return TransitListQuery() + QStringLiteral("where d.doc_type='TRANZIT' and od.order_type_id in (%1) and t.is_current = "
                                               "'Y' and d.keep_status = 'WORK'")
                                    .arg(literals.join(QStringLiteral(", ")));
}

// Gives a new descriptor the editor pages of an existing one, with the same page numbers, and then
// swaps one page for its second version. The rename is addressed to the new descriptor, so it has
// to follow the copy. For 126 the pages come from 88, and Pg_InstToDeliver becomes
// Pg_InstToDeliver2.
void copyPages_v41(int dest, int source, const QString& oldUid, const QString& newUid)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) select %1 as "
                                         "order_desc_id, editor_uid, page_number from order_views where order_desc_id=%2")
                              .arg(dest)
                              .arg(source),
                          QString());
    RenameOrderPage(dest, oldUid, newUid);
}

// Sets up descriptor 126, the second format of the order whose pages are held by 88. Both use the
// table pg_InstToDeliver, so new fields are added as columns beside the old ones.
void instructionToDeliverVersion2()
{
    for (const char* column : {"issue_category varchar(4)", "add_info varchar(255)", "isin_code varchar(12)",
                               "block_indicator varchar(3)"})
        AddColumn(QStringLiteral("pg_InstToDeliver"), QString::fromLatin1(column));
    // quantity_bcd holds the quantity as text of up to 34 characters. Existing values are copied
    // right after the column is added, and the old quantity column stays for the first format.
    RunGuarded([] {
        ExecuteStatement(QStringLiteral("alter table pg_insttodeliver add column quantity_bcd varchar(34)"));
        ExecuteStatement(QStringLiteral("update pg_insttodeliver set quantity_bcd = quantity"));
    });
    AnnouncePrintForm(48);
    // The descriptor starts inactive and is switched on by switchToSecondFormats, after its
    // template, pages and checks are in place.
    InsertInactiveOrderDescriptor(126, QStringLiteral("4RESTR01"), QStringLiteral("pg_InstToDeliver"), -1, 48);
    UpsertXmlTemplate(QStringLiteral("INSTRUCTION_TO_DELIVER"), QStringLiteral("doc_unloader"), 2);
    SetDescriptorXmlTemplate(QStringLiteral("INSTRUCTION_TO_DELIVER"), 2, 126);
    copyPages_v41(126, 88, QStringLiteral("Pg_InstToDeliver"), QStringLiteral("Pg_InstToDeliver2"));
    const QString one = QStringLiteral("1");
    for (const auto& [field, caption] : {std::pair{"issuer_name", "Наименование Эмитента"}, std::pair{"issuer_code", "Эмитент"},
                                         std::pair{"issue_code", "Код ЦБ"}, std::pair{"quantity_bcd", "Количество"}})
        addRequiredCheck(126, one, QString::fromLatin1(field), QString::fromUtf8(caption));
    // The required check on quantity_bcd takes the place of the one on quantity; with both, the
    // second format would also demand the old field.
    ExecuteStatement(QStringLiteral("delete from order_checks where ORDER_DESC_ID=126 and FIELD_NAME='quantity'"));
    // Two prefixes times four fields give eight required checks, from s_person_name to
    // r_account_type, with the same caption for both sides.
    for (const char* prefix : {"s_", "r_"})
        for (const auto& [field, caption] : {std::pair{"person_name", "Наименование зарегистрированного лица"},
                                             std::pair{"country", "Страна"}, std::pair{"address", "Адрес"},
                                             std::pair{"account_type", "Тип счета"}})
            addRequiredCheck(126, one, QLatin1String(prefix) + QLatin1String(field), QString::fromUtf8(caption));
    // The check select over the sender and receiver rows comes with the
    // registrar documents' forms.
    UpsertSqlText(QStringLiteral("4RESTR01_ch2"), NotWrittenText());
    // Linked after the text is stored under the same id, so the link has a row to refer to.
    LinkSqlUnlessPresent(126, QStringLiteral("4RESTR01_ch2"), QStringLiteral("CHK"), 0);
}

// Prepares the table shared by descriptors 89 and 127; requestForStatementVersion2 relies on these
// columns for its checks.
void requestForStatementColumns()
{
    for (const char* column : {"issue_category varchar(4)", "add_info varchar(255)", "isin_code varchar(12)",
                               "in_doc_num varchar(15)", "in_reg_date timestamp(3)", "transaction_type varchar(4)",
                               "deal_currency_code varchar(3)", "deal_amount double precision", "block_type varchar(4)",
                               "block_indicator varchar(3)"})
        AddColumn(QStringLiteral("pg_ReqForStatement"), QString::fromLatin1(column));
    // Same move as for pg_InstToDeliver: the text column is added first, then filled from
    // quantity, which is kept.
    RunGuarded([] {
        ExecuteStatement(QStringLiteral("alter table pg_reqforstatement add column quantity_bcd varchar(34)"));
        ExecuteStatement(QStringLiteral("update pg_reqforstatement set quantity_bcd = quantity"));
    });
    // The second-version form codes HOLD, AVAI, TRAN and CONF are four characters long and have to
    // fit here.
    ChangeNVarCharColumnLength(QStringLiteral("pg_ReqForStatement"), QStringLiteral("rep_form"), 4, true);
}

void reportFormVersions()
{
    AddColumn(QStringLiteral("o_rep_forms"), QStringLiteral("version integer"));
    // Rows of the first version get it; those written below as version 2
    // keep theirs on a repeated run.
    ExecuteStatement(QStringLiteral("update o_rep_forms set version=1 where version is null"));
    // The same four codes serve as check variants of descriptor 127, so a code changed here has to
    // be changed in requestForStatementVersion2 too.
    for (const auto& [form, description] :
         {std::pair{"HOLD", "Выписка из реестра, справка об остатках ценных бумаг на конкретную дату"},
          std::pair{"AVAI", "Справка о наличии ценных бумаг"}, std::pair{"TRAN", "Справка о движении"},
          std::pair{"CONF", "Уведомление о проведении операции"}})
        ExecuteInsertOrUpdate(QStringLiteral("insert into o_rep_forms(rep_form, order_type, description, version) values "
                                             "(%1, '4RESTR02', %2, 2)")
                                  .arg(StepLiteral(form), StepLiteral(description)),
                              QString());
}

// Sets up descriptor 127 from the pages of 89. Unlike 126, which has the single variant 1 for its
// field checks, this one has a separate set of required fields for each requested form.
void requestForStatementVersion2()
{
    InsertInactiveOrderDescriptor(127, QStringLiteral("4RESTR02"), QStringLiteral("pg_ReqForStatement"), -1, 48);
    UpsertXmlTemplate(QStringLiteral("REQUEST_FOR_STATEMENT"), QStringLiteral("doc_unloader"), 2);
    SetDescriptorXmlTemplate(QStringLiteral("REQUEST_FOR_STATEMENT"), 2, 127);
    copyPages_v41(127, 89, QStringLiteral("Pg_ReqForStatement"), QStringLiteral("Pg_ReqForStatement2"));
    // Finds the caption of a field by its name without the role prefix, so one table row serves
    // both roles: d_country and c_country are both looked up as country and get "Страна".
    const auto caption = [](const QString& field) -> QString {
        static const struct
        {
            const char* field;
            const char* caption;
        } captions[] = {
            {"issuer_name", "Наименование Эмитента"},
            {"issuer_code", "Эмитент"},
            {"issue_code", "Код ЦБ"},
            {"quantity_bcd", "Количество"},
            {"person_name", "Наименование зарегистрированного лица"},
            {"country", "Страна"},
            {"address", "Адрес"},
            {"account_type", "Тип счета"},
            {"rep_form", "Тип запрашиваемой информации"},
            {"transaction_type", "Операция"},
            {"start_date", "Дата начала периода"},
            {"end_date", "Дата окончания периода"},
            {"balance_date", "Дата, на конец опер дня кот. запрашивается выписка"},
        };
        // The person fields carry the role's prefix (d_ registrar, c_ counterparty).
        const QString key = field.startsWith(QLatin1String("d_")) || field.startsWith(QLatin1String("c_")) ? field.mid(2) : field;
        for (const auto& c : captions)
            if (key == QLatin1String(c.field))
                return QString::fromUtf8(c.caption);
        // A field that is not in the table gets a null caption and no error, so a field added to
        // one of the lists below needs a row in the table as well.
        return QString();
    };
    // Splits the list at single spaces and adds one required check per name. Two spaces in a row
    // would produce an empty field name, so joined pieces must bring exactly one separator.
    const auto addVariant = [&caption](const char* variant, const char* fields) {
        for (const QString& field : QString::fromLatin1(fields).split(QLatin1Char(' ')))
            addRequiredCheck(127, QString::fromLatin1(variant), field, caption(field));
    };
    // The four registrar fields that every variant requires. There is no space at either end; the
    // neighbouring pieces supply it.
    const char* const person = "d_person_name d_country d_address d_account_type";
    // The longest list, 14 fields: it alone asks for the counterparty, the operation and the
    // quantity. The joined byte array is a temporary that lives until the call returns, so its
    // pointer is valid inside addVariant but must not be kept.
    addVariant("CONF", (QByteArray("issuer_name issuer_code rep_form ") + person +
                        " issue_code c_person_name c_country c_address c_account_type transaction_type quantity_bcd")
                           .constData());
    ExecuteStatement(QStringLiteral("delete from order_checks where ORDER_DESC_ID=127 and VARIANT='CONF' and "
                                    "FIELD_NAME='block_type'"));
    // No variant is named, so the old quantity check goes from all forms of this descriptor at
    // once.
    ExecuteStatement(QStringLiteral("delete from order_checks where ORDER_DESC_ID=127 and FIELD_NAME='quantity'"));
    addVariant("TRAN", (QByteArray("start_date end_date issuer_name issuer_code rep_form ") + person + " issue_code").constData());
    addVariant("HOLD", (QByteArray("balance_date issuer_name issuer_code rep_form ") + person).constData());
    // HOLD is the form that does not require a security code; AVAI has the same list plus
    // issue_code. Removing the row keeps a check left from elsewhere from demanding it.
    ExecuteStatement(QStringLiteral("delete from order_checks where ORDER_DESC_ID=127 and VARIANT='HOLD' and "
                                    "FIELD_NAME='issue_code'"));
    addVariant("AVAI", (QByteArray("balance_date issuer_name issuer_code rep_form ") + person + " issue_code").constData());
    // The check select over the registrar and counterparty rows comes with the
    // registrar documents' forms.
    UpsertSqlText(QStringLiteral("4RESTR02_ch2"), NotWrittenText());
    LinkSqlUnlessPresent(127, QStringLiteral("4RESTR02_ch2"), QStringLiteral("CHK"), 0);
    // Comes after the text is stored, because an update needs the row to exist. The value is the
    // name of the field whose codes match the variants above.
    ExecuteStatement(QStringLiteral("update sqls set description = 'rep_form' where sql_id='4RESTR02_ch2'"));
}

// Registers the five incoming documents as descriptors 128 to 132. They get an empty table name
// and no editor pages or field checks, unlike the two outgoing orders.
void receivedRegistrarDocuments()
{
    const struct
    {
        int desc;
        const char* orderType;
        const char* xmlTemplate;
    } received[] = {
        {128, "5RESTR03", "STATEMENT_OF_HOLDINGS"},
        {129, "5RESTR04", "STATEMENT_OF_TRANSACTIONS"},
        {130, "5RESTR05", "STATEMENT_OF_CONFIRMED_TRANSACTION"},
        {131, "5RESTR06", "STATEMENT_OF_REJECTED_TRANSACTION"},
        {132, "5RESTR09", "CORPORATE_ACTION_NOTIFICATION_REQUEST_FOR_REGISTER"},
    };
    AddOrderCode(QStringLiteral("5RESTR09"), QStringLiteral("Запрос на предоставление информации номинальным держателем"), 0,
                 QStringLiteral("TRANZIT"), false);
    // The template of version 2 is registered before the descriptor is bound to it, with the same
    // name and version in both calls.
    for (const auto& r : received) {
        InsertInactiveOrderDescriptor(r.desc, QString::fromLatin1(r.orderType), QString(), -1, 48);
        UpsertXmlTemplate(QString::fromLatin1(r.xmlTemplate), QString(), 2);
        SetDescriptorXmlTemplate(QString::fromLatin1(r.xmlTemplate), 2, r.desc);
    }
}

// Retires the first formats and puts the second ones in use. It names descriptors 126 to 132
// directly, so the functions that insert them have to run before it.
void switchToSecondFormats()
{
    const QString descriptors = QStringLiteral("order_descriptors");
    const QString isactive = QStringLiteral("isactive");
    // Eight old descriptors go off and seven new ones come on in the next statement. Both write
    // fixed values, so a repeated run ends in the same state.
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive=%1 where order_desc_id in (88, 89, 90, 91, 92, 93, "
                                    "94, 95)")
                         .arg(FlagLiteral(descriptors, isactive, false)));
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive=%1 where order_desc_id in (126, 127, 128, 129, 130, "
                                    "131, 132)")
                         .arg(FlagLiteral(descriptors, isactive, true)));
    // Report types common to both categories. 5RESTR07 stays in the list although no second format
    // is registered for it in this step.
    const QStringList reports{QStringLiteral("5RESTR03"), QStringLiteral("5RESTR04"), QStringLiteral("5RESTR05"),
                              QStringLiteral("5RESTR06"), QStringLiteral("5RESTR07")};
    // Category 60 covers orders and reports, nine types in all; category 64 below takes only the
    // five reports and 5RESTR09. The query contains quotes of its own and is stored as a value, so
    // it has to pass through the literal helper.
    ExecuteStatement(QStringLiteral("update doc_categories set sql_str = %1 where doc_category_id = 60")
                         .arg(StepLiteral(registrarCategorySql(QStringList{QStringLiteral("4RESTR01"), QStringLiteral("4RESTR02")}
                                                       + reports
                                                       + QStringList{QStringLiteral("4RESTR08"), QStringLiteral("5RESTR09")}))));
    ExecuteStatement(QStringLiteral("update doc_categories set sql_str = %1 where doc_category_id = 64")
                         .arg(StepLiteral(registrarCategorySql(reports + QStringList{QStringLiteral("5RESTR09")}))));
    // The first formats registered above in this step get the base schema as
    // every older descriptor did.
    ExecuteStatement(QStringLiteral("update order_descriptors set xml_schema_id=1 where xml_schema_id is null"));
    // Overrides the base schema that the previous statement gave to these seven descriptors. Id 2
    // is one of the rows inserted by formatSchemas.
    ExecuteStatement(QStringLiteral("update order_descriptors set xml_schema_id = 2 where order_desc_id in (126, 127, 128, 129, "
                                    "130, 131, 132)"));
    for (const auto& [type, name] : {std::pair{"5RESTR03", "Выписка из реестра/Справка о наличии"},
                                     std::pair{"5RESTR04", "Справка о движении ценных бумаг"}})
        ExecuteStatement(QStringLiteral("update order_codes set order_name = %1 where order_type_id = %2").arg(StepLiteral(name), StepLiteral(type)));
    ChangeNVarCharColumnLength(QStringLiteral("pg_InstToDeliver"), QStringLiteral("issuer_code"), 30, true);
    ChangeNVarCharColumnLength(QStringLiteral("pg_ReqForStatement"), QStringLiteral("issuer_code"), 30, true);
}

// Builds the tables and keys first, then the counters, then the descriptors that use them. Within
// the last group the switch to the second formats has to stay at the end.
void RegisterRegistrarDocumentsVersion2()
{
    ExecuteIfNotExists(QStringLiteral("create table person_reg_docs (person_reg_doc_id integer not null, person_id integer, "
                                      "person_type varchar(4), doc_type varchar(4), doc_num varchar(18), doc_ser varchar(10), "
                                      "doc_date timestamp(3), org varchar(255), doc_place char(128), doc_type_name varchar(60), "
                                      "constraint person_reg_docs$PrimaryKey primary key (person_reg_doc_id))"));
    // The index is removed and built anew, so a database that had it under this name with other
    // columns ends up with the pair person_id and person_type.
    ExecuteTolerant(QStringLiteral("drop index xak_prs_reg_docs"));
    ExecuteIfNotExists(QStringLiteral("create index xak_prs_reg_docs on person_reg_docs(person_id, person_type)"));
    AllowZeroLengthForTable(QStringLiteral("person_reg_docs"));

    personDetailsKeyedById();

    AddColumn(QStringLiteral("contragents"), QStringLiteral("contragent_id integer"));
    AddColumn(QStringLiteral("contragents"), QStringLiteral("ogrn varchar(13)"));
    ChangeNVarCharColumnLength(QStringLiteral("contragents"), QStringLiteral("f_or_p"), 4, true);
    ExecuteStatement(QStringLiteral("update contragents set f_or_p = 'LEGL' where f_or_p = 'J'"));
    ExecuteStatement(QStringLiteral("update contragents set f_or_p = 'INDV' where f_or_p = 'I'"));

    counterpartyAccountsKeyedById();

    ExecuteIfNotExists(QStringLiteral("create table pg_based_info (based_info_id integer not null, tranzit_doc_id integer, "
                                      "contract_code varchar(4), narrative varchar(254), doc_num varchar(18), doc_date "
                                      "timestamp(3), constraint pg_based_info$PrimaryKey primary key (based_info_id))"));
    ExecuteIfNotExists(QStringLiteral("create index xak_pg_based_info on pg_based_info(tranzit_doc_id)"));

    // Pairs each id column with its table. All of these columns must exist by now, which is why
    // the loop follows the table and key changes above. contragents gets its numbers here, as its
    // new id was not made a key.
    const struct
    {
        const char* column;
        const char* table;
    } counters[] = {
        {"tranzit_contragent_id", "tranzit_contragents"}, {"person_reg_doc_id", "person_reg_docs"},
        {"contragent_id", "contragents"},                 {"person_dtl_id", "pg_person_dtl_info"},
        {"based_info_id", "pg_based_info"},               {"contragent_acc_id", "contragentaccounts"},
    };
    for (const auto& c : counters)
        InitCounter(QString::fromLatin1(c.column), QString::fromLatin1(c.table));

    instructionToDeliverVersion2();
    requestForStatementColumns();
    reportFormVersions();
    requestForStatementVersion2();
    receivedRegistrarDocuments();
    switchToSecondFormats();
}

void AddOriginatorRecipientChecks(int desc, const QString& variant)
{
    addRequiredCheck(desc, variant, QStringLiteral("ORIGINATOR_code"), QStringLiteral("Отправитель"));
    addRequiredCheck(desc, variant, QStringLiteral("RECIPIENT_CODE"), QStringLiteral("Получатель"));
}

// Moves check results from two columns of tranzit_docs into rows of a separate table, so one
// document can have several results, each with a type and a severity.
void CreateTranzitDocCheckings()
{
    ExecuteIfNotExists(QStringLiteral("create table tranzit_doc_checkings (tranzit_checking_id integer generated by default "
                                      "as identity, tranzit_doc_id integer not null, checking_type varchar(3) not null, "
                                      "severity varchar(3) not null, description text, constraint "
                                      "tranzit_doc_checkings$PrimaryKey primary key (tranzit_checking_id))"));
    // No column is named after tranzit_docs, so the foreign key refers to that table's primary
    // key. A result can therefore be stored only for an existing document.
    ExecuteIfNotExists(QStringLiteral("alter table tranzit_doc_checkings add constraint tranzit_doc_check foreign key "
                                      "(tranzit_doc_id) references tranzit_docs"));
    // This one column stands for the pair: while it exists, the old results have not been moved.
    // Dropping both columns after the copy keeps a repeated run from inserting the same results
    // twice.
    if (ColumnExists(QStringLiteral("tranzit_docs"), QStringLiteral("RECIPIENT_CHECKING"))) {
        // The identity column numbers the new rows, so the id is not listed. A document with both
        // texts filled in gets two rows, KVB with ERR from here and RCP with WRN from the next
        // statement; one with neither gets none.
        ExecuteStatement(QStringLiteral("insert into tranzit_doc_checkings(tranzit_doc_id, checking_type, \rseverity, "
                                        "description) \rselect tranzit_doc_id, 'KVB', 'ERR', kvb_checking \rfrom tranzit_docs "
                                        "\rwhere kvb_checking is not null"));
        ExecuteStatement(QStringLiteral("insert into tranzit_doc_checkings(tranzit_doc_id, checking_type, \rseverity, "
                                        "description) \rselect tranzit_doc_id, 'RCP', 'WRN', RECIPIENT_CHECKING \rfrom "
                                        "tranzit_docs \rwhere RECIPIENT_CHECKING is not null"));
        DropColumn(QStringLiteral("tranzit_docs"), QStringLiteral("RECIPIENT_CHECKING"));
        DropColumn(QStringLiteral("tranzit_docs"), QStringLiteral("KVB_CHECKING"));
    }
    AddColumn(QStringLiteral("tranzit_contragents"), QStringLiteral("encrypted_type varchar(3)"));
    // The table was created earlier in this step with 18 characters for the number and 10 for the
    // series. Both grow to 35 here, so this function has to run after
    // RegisterRegistrarDocumentsVersion2.
    ChangeNVarCharColumnLength(QStringLiteral("person_reg_docs"), QStringLiteral("doc_num"), 35, true);
    ChangeNVarCharColumnLength(QStringLiteral("person_reg_docs"), QStringLiteral("doc_ser"), 35, true);
    AddOriginatorRecipientChecks(126, QStringLiteral("1"));
    AddOriginatorRecipientChecks(127, QStringLiteral("1"));
}

} // namespace

// Runs the parts in order of dependence. The schemas come before the descriptors that refer to
// them, the first registrar formats before the second ones that copy their pages, and the transit
// check results last, since they alter person_reg_docs and add checks to descriptors 126 and 127.
ZELT_VERSION_STEP(41)
{
    SetSchemaVersion(QStringLiteral("41"), true);
    ExecuteInsertOrUpdate(QStringLiteral("insert into help_files (help_id) values('MAIN_VIEW')"), QString());
    issueTypesAsCodes();
    participantDetails();
    formatSchemas();
    usageFlags();
    registrars();
    sumChecks();
    RegisterRegistrarDocuments();
    RegisterRegistrarDocumentsVersion2();
    CreateTranzitDocCheckings();
}
