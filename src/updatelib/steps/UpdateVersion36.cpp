// Version 36: the order of list columns, the second format of orders 16/4 and
// 07, the third of the account orders, notices of income payments as documents
// of their own with their categories, the codes of securities and the payment
// destination rules, and the summary columns of the order list.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CategoryRows.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderListFieldFilling.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StarViews.h"
#include "updatelib/steps/StepSupport.h"

#include <QStringList>

#include <limits>

namespace {

// Brings in new formats of order 16/4, the four account orders and order 07, and sets up income
// notices with their categories. Each format follows one path: body tables are widened, an
// inactive descriptor is inserted, RegisterNewFormatVersion ties it to its source descriptor, and
// then its linked selects, XML template and print form are replaced. The descriptor number is the
// key that joins these calls, so the insert has to come before the registration and the
// registration before the link changes. Table changes come ahead of the selects that name the new
// columns.
void addOrderCheckUnlessPresent(int desc, const QString& variant, const QString& field, int length, const QString& caption)
{
    // Columns and values are matched by position. The flag goes through FlagLiteral with its table
    // and column, because flag columns are not written alike: version 30 writes 'N' to
    // order_checks but true to sec_checks.
    InsertRowUnlessPresent(QStringLiteral("order_checks"),
                           {QStringLiteral("ORDER_DESC_ID"), QStringLiteral("VARIANT"), QStringLiteral("FIELD_NAME"),
                            QStringLiteral("REQUIRED"), QStringLiteral("LENGTH"), QStringLiteral("CAPTION")},
                           {QString::number(desc), StepLiteral(variant), StepLiteral(field),
                            FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), true), QString::number(length),
                            StepLiteral(caption)},
                           3);
}

void orderListColumnsInOrder()
{
    // The reset belongs to the newly added column and stays in the same guarded block. Run
    // separately on a later pass, it would wipe column orders already stored.
    RunGuarded([] {
        ExecuteStatement(QStringLiteral("alter table doc_list_columns add column orderby int default 0"));
        ExecuteStatement(QStringLiteral("update doc_list_columns set orderby = 0"));
    });
}

void RegisterOrder164Version2()
{
    // Each column has its own "if not exists", so those already there do not keep the others from
    // being added by the single statement.
    ExecuteTolerant(QStringLiteral(
        "alter table order164 add column if not exists deal_num varchar(16), add column if not exists deal_date "
        "timestamp(3), add column if not exists bank_name varchar(120), add column if not exists bank_city varchar(35), "
        "add column if not exists bank_bic varchar(9), add column if not exists bank_corr varchar(20), add column if not "
        "exists inn varchar(12), add column if not exists pay_name varchar(120), add column if not exists pay_accoun "
        "varchar(20)"));
    // The payee's account moves under its short name: its values are copied
    // before the old column goes, whichever of the two columns the database
    // already has.
    if (ColumnExists(QStringLiteral("order164"), QStringLiteral("pay_account"))) {
        // The alter above may fail without stopping the step, so the column is requested again
        // before the copy names it.
        AddColumn(QStringLiteral("order164"), QStringLiteral("pay_accoun varchar(20)"));
        // Only empty targets are filled: a row with null takes the old account, while a row that
        // already has a value under the short name keeps it.
        ExecuteStatement(QStringLiteral("update order164 set pay_accoun = pay_account where pay_accoun is null"));
        // Comes last because the old values are gone afterwards; the block is then skipped on
        // another run, as the column no longer exists.
        ExecuteStatement(QStringLiteral("alter table order164 drop column pay_account"));
    }
    // The default also fills existing rows, so orders stored earlier read as '1'.
    ExecuteTolerant(QStringLiteral("alter table order164 add column rep_form varchar(1) default '1'"));
    AllowZeroLengthForTable(QStringLiteral("order164"));
    AnnouncePrintForm(41);
    InsertInactiveOrderDescriptor(117, QStringLiteral("16/4"), QStringLiteral("order164"), -1, 41);
    // Ties descriptor 117 to 66, the earlier format. The replacements that follow name selects of
    // the first format, so they belong after this call.
    RegisterNewFormatVersion(66, 117, QStringLiteral("164_1"), QStringLiteral("164_2"));
    // The copy, XML and report selects of the second format come with its forms.
    ReplaceLinkedSql(117, QStringLiteral("order164_cpy"), QStringLiteral("o164_2_cpy"), NotWrittenText());
    ReplaceLinkedSql(117, QStringLiteral("xml164"), QStringLiteral("xml164_2"), NotWrittenText());
    ReplaceLinkedSql(117, QStringLiteral("report164"), QStringLiteral("report164_2"), NotWrittenText());
    UpsertSqlText(QStringLiteral("o164_2_chk"), QStringLiteral("select * from order164 where DOC_ID=%d"),
                  QStringLiteral("rep_form"));
    // The range 117 to 117 limits the move to the new descriptor; others keep order164_chk.
    MoveSqlLinks(QStringLiteral("o164_2_chk"), QStringLiteral("order164_chk"), 117, 117);
    UpsertTemplateIfWritten(QStringLiteral("MF164"), NotWrittenText(), 2);
    SetDescriptorXmlTemplate(QStringLiteral("MF164"), 2, 117);

    // Starts from an empty set, so the checks of 117 are those listed below and not ones left from
    // elsewhere.
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = 117"));
    // Four checks for variant 1 and ten for variant 2. A field used in both needs a row in each,
    // as bic and facial_acc have.
    const struct
    {
        const char* variant;
        const char* field;
        int length;
        const char* caption;
    } checks[] = {
        {"1", "currency_c", 3, "Код валюты"},     {"1", "bic", 0, "БИК/BIC SWIFT"},
        {"1", "facial_acc", 0, "Лицевой счет"},   {"1", "ow_acc", 0, "Номер счета владельца"},
        {"2", "bic", 0, "БИК/BIC SWIFT"},         {"2", "facial_acc", 0, "Лицевой счет"},
        {"2", "currency_c", 0, "Банк получателя"}, {"2", "bank_name", 0, "Банк получателя"},
        {"2", "bank_city", 0, "Город банка получателя"}, {"2", "bank_bic", 0, "БИК"},
        {"2", "bank_corr", 0, "Корр./счет банка"}, {"2", "inn", 0, "ИНН"},
        {"2", "pay_name", 0, "Получатель"},       {"2", "pay_accoun", 0, "Сч №"},
    };
    // Field names are plain ASCII, but captions are Cyrillic and need fromUtf8; fromLatin1 would
    // turn each of their bytes into a separate character.
    for (const auto& c : checks)
        addOrderCheckUnlessPresent(117, QString::fromLatin1(c.variant), QString::fromLatin1(c.field), c.length,
                                   QString::fromUtf8(c.caption));
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = 117 and field_name = 'pay_account'"));
    // Selects a deal number without a date: '15' with no date is caught. An empty number is not,
    // nor is a null one, since comparing null with '' is not true in SQL.
    AddCh2Check(QStringLiteral("o164_deal"),
                QStringLiteral("select doc_id from order164 where (doc_id= %d) and ((deal_num <> '') and (deal_date is null))"),
                QStringLiteral("Поле 'Дата заключения' должно быть обязательным после заполнения '№ сделки'"), {117}, 0);
}

// One row drives all calls for one account order. The rows are filled by position, so a new field
// must be added at the same place in all four.
const struct AccountOrderFormat_v36
{
    int desc;
    const char* orderType;
    const char* bodyTable;
    // Descriptor of the format the new one starts from, such as 96 for 118.
    int source;
    const char* oldUid;
    const char* newUid;
    // Link removed from the new descriptor in the first pass; oldXmlV2 is removed in the second.
    const char* oldXml;
    // Bound to the descriptor at version 3, so it must be among the template names loaded before
    // the loop.
    const char* xmlTemplate;
    const char* oldReport;
    int printForm;
    const char* xmlText;
    const char* reportText;
    const char* oldXmlV2;
} kAccountOrders_v36[] = {
    {118, "01", "order01", 96, "01_2", "01_3", "xml01", "AF001", "report01_v2", 42, "xml01_v3", "report01_v3", "xml01_v2"},
    {119, "03", "order03", 97, "03_2", "03_3", "xml03", "AF003", "report03_v2", 43, "xml03_v3", "report03_v3", "xml03_v2"},
    {120, "05", "order05", 98, "05_3", "05_4", "xml05", "AF005", "report05_v2", 44, "xml05_v3", "report05_v3", "xml05_v2"},
    {121, "90", "order90", 99, "90_2", "90_3", "xml90", "AF090", "report90_v2", 45, "xml90_v3", "report90_v3", "xml90_v2"},
};

// Removes the link row only. The select itself stays in the SQL table for other descriptors, and a
// link that does not exist is no error.
void deleteLink(int desc, const QString& sqlId)
{
    ExecuteStatement(QStringLiteral("delete from sql_descriptors where order_desc_id = %1 and sql_id = %2").arg(desc).arg(StepLiteral(sqlId)));
}

void RegisterAccountOrdersVersion3()
{
    RunGuarded([] {
        ExecuteStatement(QStringLiteral("alter table persons add column kpp varchar(9)"));
        ExecuteStatement(QStringLiteral("alter table ankets add column kpp varchar(9)"));
    });
    // The third versions of the questionnaire and account order templates come
    // with the account orders' XML generation.
    for (const char* name : {"AA001", "AF001", "AF003", "AF005", "AF090"})
        UpsertTemplateIfWritten(QString::fromLatin1(name), NotWrittenText(), 3);
    // The first pass creates and registers each descriptor and takes away links of the older
    // formats; the second attaches the version 3 selects.
    for (const AccountOrderFormat_v36& f : kAccountOrders_v36) {
        InsertInactiveOrderDescriptor(f.desc, QString::fromLatin1(f.orderType), QString::fromLatin1(f.bodyTable), 1, 999);
        RegisterNewFormatVersion(f.source, f.desc, QString::fromLatin1(f.oldUid), QString::fromLatin1(f.newUid));
        deleteLink(f.desc, QString::fromLatin1(f.oldXml));
        SetDescriptorXmlTemplate(QString::fromLatin1(f.xmlTemplate), 3, f.desc);
        deleteLink(f.desc, QString::fromLatin1(f.oldReport));
        AnnouncePrintForm(f.printForm);
        // The form number is written after the form is announced, since the insert above does not
        // pass it: 118 gets 42, and 121 gets 45.
        ExecuteStatement(
            QStringLiteral("update order_descriptors set print_form_id=%1 where order_desc_id=%2").arg(f.printForm).arg(f.desc));
    }
    for (const AccountOrderFormat_v36& f : kAccountOrders_v36) {
        UpsertSqlText(QString::fromLatin1(f.xmlText), NotWrittenText());
        UpsertSqlText(QString::fromLatin1(f.reportText), NotWrittenText());
        // The older XML link goes before the new one is added, leaving 118, for example, with
        // xml01_v3 in place of xml01_v2.
        deleteLink(f.desc, QString::fromLatin1(f.oldXmlV2));
        // Order 01 alone has this further id to remove.
        if (f.desc == 118)
            deleteLink(f.desc, QStringLiteral("xml01_v4"));
        LinkSqlUnlessPresent(f.desc, QString::fromLatin1(f.xmlText), QStringLiteral("XML"), 0);
        LinkSqlUnlessPresent(f.desc, QString::fromLatin1(f.reportText), QStringLiteral("RPT"), 0);
        // The shared copy select is handled once, in the turn of order 01, rather than four times.
        if (f.desc == 118) {
            // The questionnaire copy with the KPP serves every account order.
            UpsertSqlText(QStringLiteral("order01_cpy3"), NotWrittenText());
            // The full range of int takes in every descriptor, so older formats linked to
            // order01_cpy2 move as well.
            MoveSqlLinks(QStringLiteral("order01_cpy3"), QStringLiteral("order01_cpy2"), std::numeric_limits<int>::min(),
                         std::numeric_limits<int>::max());
        }
    }
}

void corporateActionCategories_v36()
{
    // Ends at the equals sign so that each category can append its own quoted status. The joins
    // are inner: a document whose status has no description row does not appear in the list.
    const QString sql = QStringLiteral(
        "select d.*, ds.description as doc_status_desc, dcs.description as keep_status_desc from (documents as d inner join "
        "doc_status as ds on d.doc_status = ds.doc_status) inner join doc_keep_status as dcs on d.keep_status = "
        "dcs.keep_status where d.doc_type = 'NPTI' and d.keep_status = ");
    UpsertFixedDocCategory(85, 34, QStringLiteral("Корпоративные действия"), sql + QStringLiteral("'WORK'"), 5,
                           QStringLiteral("NPTI"));
    // Refers to category 85, which is therefore written first.
    UpsertFixedDocCategory(86, 85, QStringLiteral("Архив"), sql + QStringLiteral("'ARCHIVE'"), 5, QStringLiteral("NPTI"));
    for (int id : {85, 86}) {
        AddListColumn(id, QStringLiteral("doc_date"), QStringLiteral("Дата рег."), QStringLiteral("d.doc_date"));
        AddListColumn(id, QStringLiteral("doc_num"), QStringLiteral("Вх. рег. №"), QStringLiteral("d.doc_num"));
        // The field name is the alias in the result, while the sort expression uses the table
        // alias: both ds and dcs have a description column, so the bare name would be ambiguous.
        AddListColumn(id, QStringLiteral("doc_status_desc"), QStringLiteral("Состояние"), QStringLiteral("ds.description"));
        AddListColumn(id, QStringLiteral("keep_status_desc"), QStringLiteral("Статус хранения"),
                      QStringLiteral("dcs.description"));
        ReplaceFilters(id, {QStringLiteral("Date"), QStringLiteral("Status")});
    }
}

void incomeNoticeKind()
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('NPTI', %1, '1')")
                              .arg(StepLiteral("Извещения о выплате и перечислении доходов")),
                          QString());
    // The empty update text matters here: a counter already in use is not set back to 0 when the
    // step meets an existing row.
    ExecuteInsertOrUpdate(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption, "
                                         "period) values ('NPTI_NUM', current_date, 0, 'N', %1, '3')")
                              .arg(StepLiteral("Нумератор извещений о выплате")),
                          QString());
    // The plain inserts below have no fallback for duplicates, so old rows go first; RCVD and
    // PRCSD are then the only statuses of this type.
    ExecuteStatement(QStringLiteral("delete from doc_type2status where doc_type = 'NPTI'"));
    for (const char* status : {"RCVD", "PRCSD"})
        ExecuteStatement(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('NPTI', %1)").arg(StepLiteral(status)));
}

void securityCodesAndDestinationRules()
{
    const char* const statements[] = {
        "ALTER TABLE securities ADD COLUMN isin_code varchar(12)",
        "ALTER TABLE securities ADD COLUMN brask_code varchar(12)",
        "ALTER TABLE securities ADD COLUMN dcc_code varchar(12)",
        "alter table securities drop column state_registr_num",
        "ALTER TABLE securities ADD COLUMN sec_type_07 varchar(3)",
        "CREATE TABLE security_type_07 (issue_type varchar(3), issue_name varchar(64) )",
    };
    // Each statement is tolerated separately, so a column that already exists does not block the
    // later ones.
    for (const char* s : statements)
        ExecuteTolerant(QString::fromLatin1(s));
    // PostgreSQL fixes the columns of a "select *" view when it is created, so the view is rebuilt
    // after the table changes; otherwise isin_code and the others would not show in it.
    RefreshStarView(QStringLiteral("v_securities"),
                    QStringLiteral("create view v_securities as select * from securities where isactive='Y'"));
    // Twelve one-character flags without a default: existing rows hold null in them until they are
    // filled.
    for (const char* column : {"use_dest", "allow_fix_date", "allow_korp_code", "allow_issuer", "allow_iss_type",
                               "allow_only_depon", "unique_property", "allow_iss", "allow_depo_acc", "allow_section",
                               "fill_add_info", "register_specif"})
        ExecuteTolerant(QStringLiteral("ALTER TABLE o_dest_types ADD COLUMN %1 varchar(1)").arg(QLatin1String(column)));
    ExecuteTolerant(QStringLiteral("ALTER TABLE bank_props ADD COLUMN kpp varchar(9)"));
}

void RegisterOrder07Version2()
{
    // The copy select registered below reads fixing_date and corporate_code from this table, so
    // both columns are needed here.
    ExecuteTolerant(QStringLiteral("alter table order07 add column if not exists fixing_date timestamp(3), add column if not "
                                   "exists corporate_code varchar(16)"));
    ExecuteTolerant(QStringLiteral("ALTER TABLE o07_payment_req ADD COLUMN kpp varchar(9)"));
    ExecuteTolerant(QStringLiteral("alter table clearing_organizations add column kpp varchar(9)"));
    ExecuteTolerant(QStringLiteral("alter table o07_pay_req_sec add column if not exists issuer_code varchar(12), add column "
                                   "if not exists sec_type_07 varchar(3)"));
    ChangeNVarCharColumnLength(QStringLiteral("o07_payment_req"), QStringLiteral("add_info"), 254, true);
    const struct
    {
        const char* value;
        const char* display;
    } ownerTypes[] = {{"S", "Владелец"}, {"L", "Номинальный держатель"}, {"D", "Доверит. управляющий"}};
    // Maps the stored code to the text shown, so 'S' appears as "Владелец"; the empty update
    // leaves a caption that already exists alone.
    for (const auto& o : ownerTypes)
        ExecuteInsertOrUpdate(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) "
                                             "values ('owner_type', 'owner_type', %1, %2)")
                                  .arg(StepLiteral(o.value), StepLiteral(o.display)),
                              QString());
    AnnouncePrintForm(46);
    InsertInactiveOrderDescriptor(122, QStringLiteral("07"), QStringLiteral("order07"), -1, 46);
    // Ties 122 to descriptor 40, after the insert and before the link changes, as for order 16/4.
    RegisterNewFormatVersion(40, 122, QStringLiteral("07_1"), QStringLiteral("07_2"));
    ReplaceLinkedSql(122, QStringLiteral("xml07"), QStringLiteral("xml07_2"), NotWrittenText());
    // Stored under its own name although its root element is AF005, because the template AF005 is
    // bound to account order 05.
    UpsertTemplateIfWritten(QStringLiteral("AF005_2"),
                            QStringLiteral("<AF005><#person_cod tag=person_c><#change joker=TRUE></AF005><#TEMPLATE "
                                           "name=GF088 node=GF088 relationship=SIBLING>"),
                            2);
    SetDescriptorXmlTemplate(QStringLiteral("AF005_2"), 2, 122);
    // GF088 (destination, person, fixing date, corporate code and the roubles
    // or currency part), ROUBLE and CURRENCY come with the order's XML
    // generation.
    for (const char* name : {"GF088", "ROUBLE", "CURRENCY"})
        UpsertTemplateIfWritten(QString::fromLatin1(name), NotWrittenText(), 2);
    // The sec_type_07 and issuer_code fields carry the names of the columns added to
    // o07_pay_req_sec above.
    UpsertTemplateIfWritten(QStringLiteral("LIST"),
                            QStringLiteral("<list><#depo_acc_c><#section_co tag=sec_c><#security_c><#sec_type_07 "
                                           "tag=security_kind><#issuer_code></list>"),
                            2);
    // The report select of the second format replaces the descriptor's report.
    UpsertSqlText(QStringLiteral("report07_v2"), NotWrittenText());
    MoveSqlLinksOfType(122, QStringLiteral("RPT"), QStringLiteral("report07_v2"));
    // The placeholders are filled strictly in order: target table, new document number, source
    // table, source document number. Both column lists must also match in order, with the new
    // number taking the place of doc_id.
    ReplaceLinkedSql(122, QStringLiteral("order07_cpy"), QStringLiteral("o07_cpy2"),
                     QStringLiteral("insert into %s (doc_id, change, person_cod, destinatio, fixing_date, corporate_code) "
                                    "select %d as Doc_id, change, person_cod, destinatio, fixing_date, corporate_code from "
                                    "%s where doc_id = %d "));
    // Changes the shared text record, so the new wording applies wherever o07_chk2 is linked, not
    // just to descriptor 122.
    ExecuteStatement(QStringLiteral("update sqls set description = %1 where sql_id='o07_chk2'")
                         .arg(StepLiteral("Должна быть хотя бы одна строка с реквизитами")));
}

} // namespace

// Order 07 comes after the securities and payment rule changes, and the list ordering column is
// added before any step here writes list columns.
ZELT_VERSION_STEP(36)
{
    SetSchemaVersion(QStringLiteral("36"), true);
    orderListColumnsInOrder();
    RegisterOrder164Version2();
    RegisterAccountOrdersVersion3();
    // Switches off every descriptor of order type 48, whatever its format; the rows themselves
    // stay.
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_type_id = '48'")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
    corporateActionCategories_v36();
    incomeNoticeKind();
    securityCodesAndDestinationRules();
    RegisterOrder07Version2();
    AddOrderListColumns();
}
