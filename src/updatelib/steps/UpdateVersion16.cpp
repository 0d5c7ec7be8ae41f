/*
 * Brings in order 91 as rows that hang on descriptor 56: template and order code first, then the
 * descriptor, then its pages, field checks, stored selects and their links. Small tables at the
 * top hold the data, and loops in the step turn each entry into one insert. These rows go in
 * through insertOrKeep_v16, which gives no update, while a few selects of other orders are set
 * anew with SetStoredSql.
 */
#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

namespace {

struct Page
{
    const char* editorUid;
    int number;
};

// The registration page is listed here although the step adds it to all descriptors, because that
// statement runs before descriptor 56 is inserted.
const Page kPages_v16[] = {{"regform", 0}, {"91_1", 1}, {"reports", 2}, {"history", 3}, {"files", 4}};

struct Check_v16
{
    const char* field;
    int length;
    const char* caption;
};

// The lengths repeat the column widths of order91, 12, 12 and 17, so a change of one needs the
// other.
const Check_v16 kChecks_v16[] = {
    {"DEPONENT_C", 12, "Депонент"},
    {"DEPO_ACC_C", 12, "Счет депо"},
    {"SECTION_CO", 17, "Раздел счета депо"},
};

struct Link
{
    const char* sqlId;
    const char* sqlType;
    int num;
};

// The number tells apart links of one type: the three SGN selects have 0, 1 and 2, while each
// other type has a single link at 0.
const Link kLinks[] = {
    {"order91", "DBF", 0}, {"order91_chk", "CHK", 0}, {"o91_cpy", "CPY", 0}, {"report91", "RPT", 0},
    {"header", "SGN", 0},  {"sgn91", "SGN", 1},       {"sgn91_sec", "SGN", 2},
};

struct OrderCode
{
    const char* id;
    const char* name;
};

const OrderCode kOrderCodes[] = {
    {"14", "Перевод по результатам торговой сессии"},
    {"80", "Арест ценных бумаг"},
    {"99", "Предоставление информации на конец операционного дня"},
};

// For plain ASCII identifiers; Cyrillic text has to go through utf8, because fromLatin1 reads each
// byte as one character and would break two-byte letters.
QString latin(const char* text)
{
    return TextToSQL(QString::fromLatin1(text));
}

QString utf8(const char* text)
{
    return TextToSQL(QString::fromUtf8(text));
}

// The empty second argument means there is no update to run, so a row already there is not
// rewritten.
void insertOrKeep_v16(const QString& sql)
{
    ExecuteInsertOrUpdate(sql, QString());
}

} // namespace

// Order 91 "Закрытие раздела" with its body table, descriptor, pages, checks,
// statements and links; the registration page for every descriptor; three more
// order codes and a report form that ends an order.
ZELT_VERSION_STEP(16)
{
    SetSchemaVersion(QStringLiteral("16"), true);

    // Every descriptor that lacks the registration page gets it; those that
    // have it keep theirs.
    ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) "
                                    "select order_desc_id, 'regform' as editor_uid, 0 as page_number from order_descriptors "
                                    "on conflict do nothing"));

    // The key's name carries the table's: key names are unique per schema here.
    ExecuteTolerant(QStringLiteral("CREATE TABLE order91 (DOC_ID integer, DEPO_ACC_C varchar(12), DEPONENT_C varchar(12), "
                                   "BASE_ON varchar(254), SECTION_CO varchar(17), "
                                   "CONSTRAINT order91$PrimaryKey PRIMARY KEY (DOC_ID))"));

    insertOrKeep_v16(QStringLiteral("insert into dbf_templates (template_id) values (18)"));
    insertOrKeep_v16(QStringLiteral("insert into order_codes (order_type_id, order_name, period) values('91', 'Закрытие раздела', 90)"));
    insertOrKeep_v16(QStringLiteral("INSERT INTO order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                "print_form_id, editor_version, isactive) VALUES (56, '91', 'order91', 18, 12, 1, %1)")
                     .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
    for (const Page& p : kPages_v16)
        insertOrKeep_v16(QStringLiteral("INSERT INTO order_views (order_desc_id, editor_uid, page_number) VALUES (56, %1, %2)")
                         .arg(latin(p.editorUid))
                         .arg(p.number));

    const QString required = FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), true);
    // Chained calls of arg fill the lowest marker left: the first takes %1 and %2, then the length
    // goes to %3 and the caption to %4, so the calls must keep this order.
    for (const Check_v16& c : kChecks_v16)
        insertOrKeep_v16(QStringLiteral("insert into order_checks (ORDER_DESC_ID, VARIANT, FIELD_NAME, REQUIRED, LENGTH, CAPTION) "
                                    "values (56, '1', %1, %2, %3, %4)")
                         .arg(latin(c.field), required)
                         .arg(c.length)
                         .arg(utf8(c.caption)));

    InsertStoredSql(QStringLiteral("order91_chk"), QStringLiteral("select * from order91 where DOC_ID=%d"), QStringLiteral(""),
                    QStringLiteral(""));
    // ID and DEP_ID are both the DOC_ID of order91, and the last two arguments name these aliases,
    // so they change together. The joins are inner: a document without a row in orders or without
    // its descriptor gives nothing.
    InsertStoredSql(QStringLiteral("order91"),
                    QStringLiteral("select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, "
                                   "od.ORDER_TYPE_ID as ORDER_T_ID, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N, os.REG_DT, "
                                   "os.REJECTED, os.SIGNATUR, o.DEPO_ACC_C, o.DEPONENT_C, o.BASE_ON, o.SECTION_CO, "
                                   "o.DOC_ID as DEP_ID from (orders as os inner join order91 as o on o.DOC_ID = os.DOC_ID) "
                                   "inner join order_descriptors as od on od.order_desc_id = os.order_desc_id "
                                   "where o.DOC_ID = %d"),
                    QStringLiteral("ID;DEP_ID"), QStringLiteral("DEP_ID"));
    // The insert names no columns, so the select must follow the column order of order91. The
    // first %d is the id of the copy, the second that of the source document.
    InsertStoredSql(QStringLiteral("o91_cpy"),
                    QStringLiteral("insert into %s select %d as DOC_ID, DEPO_ACC_C, DEPONENT_C, BASE_ON, SECTION_CO from %s "
                                   "where DOC_ID=%d"),
                    QStringLiteral(""), QStringLiteral(""));
    InsertStoredSql(QStringLiteral("sgn91"), QStringLiteral("select DEPO_ACC_C, DEPONENT_C, BASE_ON from order91 where DOC_ID=%d"),
                    QStringLiteral(""), QStringLiteral(""));
    InsertStoredSql(QStringLiteral("sgn91_sec"), QStringLiteral("select SECTION_CO from order91 where DOC_ID=%d"),
                    QStringLiteral(""), QStringLiteral(""));
    InsertStoredSql(QStringLiteral("report91"), LoadScriptResource(QStringLiteral("steps/v16/report91.sql")).trimmed(),
                    QStringLiteral(""), QStringLiteral(""));

    for (const Link& l : kLinks)
        insertOrKeep_v16(QStringLiteral("insert into SQL_descriptors (ORDER_DESC_ID, SQL_ID, SQL_TYPE, NUM) values(56, %1, %2, %3)")
                         .arg(latin(l.sqlId), latin(l.sqlType))
                         .arg(l.num));

    // An empty security code is read as null, so empty and null rows look alike and sort together.
    // The order goes by column position, so moving a column changes it.
    SetStoredSql(QStringLiteral("chfacbnk"),
                 QStringLiteral("select case when prs.security_c='' then null else prs.security_c end as security_c, "
                                "prs.Depo_acc_c, prs.Section_co from o07_pay_req_sec AS prs where  prs.doc_id=%d "
                                "order by 1,2,3"));
    SetStoredSql(QStringLiteral("chbnkprop"),
                 QStringLiteral("select o07.person_cod, o07.destinatio, pr.prop_curr, pr.add_info, pr.proper_cod, o07.change "
                                "from order07 as o07, o07_payment_req as pr where pr.doc_id = o07.doc_id and o07.doc_id = %d "
                                "order by 1,2,3,4,5,6"));

    // These codes get no period, so the column's default applies, unlike code 91, which is given
    // 90.
    for (const OrderCode& c : kOrderCodes)
        insertOrKeep_v16(QStringLiteral("insert into order_codes (order_type_id, order_name) values(%1, %2)")
                         .arg(latin(c.id), utf8(c.name)));

    AddTerminalReportForm(QStringLiteral("IS427"));
    SetStoredSql(QStringLiteral("transsec"),
                 QStringLiteral("select SEC_CODE, QUANTITY from order_sec where DOC_ID = %d order by SEC_CODE, QUANTITY"));
}
