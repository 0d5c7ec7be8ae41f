// Version 30: transit order types grouped into document groups, and the
// required-field checks of the order pages marked by check_type 'R'.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitListQuery.h"

#include <initializer_list>

namespace {

// Records which order fields must be filled and sorts transit order types into two groups that the
// queries of categories 68 and 69 select by. The field rules come down to two operations on
// order_checks: an update that tags an existing row, and an insert that creates the row already
// tagged. Small routines bundle the usual field lists, and the forEach overloads run them over
// descriptor numbers or descriptor and variant pairs. The doc_type_categories table has to exist
// before it is filled, and the check_type column has to be added before a mark or insert names it.
QString markSql(int desc, const QString& field, const QString& variant)
{
    // The number goes in first and both texts in a single arg call, so a percent sign with a digit
    // inside a text is not taken for a placeholder.
    return QStringLiteral("update order_checks set check_type = 'R' where order_desc_id = %1 and field_name=%2 and variant = %3")
        .arg(desc)
        .arg(TextToSQL(field), TextToSQL(variant));
}

// A mark never creates a row: a check the descriptor does not have stays missing.
void mark(int desc, const QString& field, const QString& variant = QStringLiteral("1"))
{
    ExecuteStatement(markSql(desc, field, variant));
}

// Keep passes an empty update text for a row that already exists; Mark passes the markSql update,
// which changes check_type alone, so the row's old caption and length survive.
enum class OnDuplicate { Keep, Mark };

// Adds a required-field check; the flag column takes "N" for the old FALSE,
// the check type carrying the requirement.
void add(int desc, const QString& variant, const QString& field, const QString& caption,
         OnDuplicate onDuplicate = OnDuplicate::Keep)
{
    // The variant comes before the field here, the reverse of mark and markSql. All are QString,
    // so the compiler accepts swapped arguments.
    const QString insert = QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, "
                                          "caption, check_type) values (%1, %2, %3, 'N', 0, %4, 'R')")
                               .arg(desc)
                               .arg(TextToSQL(variant), TextToSQL(field), TextToSQL(caption));
    // The fallback update addresses the same descriptor, field and variant as the insert.
    ExecuteInsertOrUpdate(insert, onDuplicate == OnDuplicate::Mark ? markSql(desc, field, variant) : QString());
}

// One update runs per field, all for the same variant. Without a third argument that is variant 1,
// so other variants of the descriptor stay unmarked.
void markFields(int desc, std::initializer_list<const char*> fields, const QString& variant = QStringLiteral("1"))
{
    for (const char* field : fields)
        mark(desc, QString::fromLatin1(field), variant);
}

void MarkTransferChecksRequired(int desc)
{
    markFields(desc, {"dep_acc_c", "sec_c", "deponent_c", "cor_acc_c", "cor_sec_c", "corr_code"});
}

// The transfer list without cor_acc_c and corr_code.
void MarkDeponentChecksRequired(int desc)
{
    markFields(desc, {"dep_acc_c", "deponent_c", "sec_c", "cor_sec_c"});
}

void MarkCounterpartChecksRequired(int desc)
{
    markFields(desc, {"con_code", "base_acc", "base_sec", "dep_acc_c", "sec_c", "cor_acc_c"});
}

// Variant 6 is left out on purpose of the shared list: descriptor 61 marks it separately, and
// descriptor 60 has no mark for it.
void MarkDepoAccountChecksRequired(int desc)
{
    for (const char* variant : {"1", "2", "3", "4", "5", "D", "M"})
        mark(desc, QStringLiteral("depo_acc_c"), QString::fromLatin1(variant));
}

// The onDuplicate choice affects only the reestr_cod row; the other three fields are marked if
// present and never inserted.
void markRegistrar(int desc, OnDuplicate onDuplicate)
{
    markFields(desc, {"dep_acc_c", "deponent_c", "sec_c"});
    add(desc, QStringLiteral("1"), QStringLiteral("reestr_cod"), QStringLiteral("Реестродержатель/депозитарий"), onDuplicate);
}

// forEach hands over nothing but the descriptor, so the duplicate rule is fixed in a wrapper for
// each choice.
void MarkRegistrarChecksRequired(int desc)
{
    markRegistrar(desc, OnDuplicate::Keep);
}

void MarkRegistrarChecksRequiredOrUpdate(int desc)
{
    markRegistrar(desc, OnDuplicate::Mark);
}

void AddCreditTransferChecks(int desc, const QString& variant)
{
    add(desc, variant, QStringLiteral("cor_acc_c"), QStringLiteral("На счет депо/Счет депо"), OnDuplicate::Mark);
    add(desc, variant, QStringLiteral("cor_sec_c"), QStringLiteral("На счет депо/Раздел счета депо"), OnDuplicate::Mark);
    add(desc, variant, QStringLiteral("con_code"), QStringLiteral("Контрагент"), OnDuplicate::Mark);
}

// Tags rows that exist; AddSenderChecks is the counterpart for descriptors where the same two
// fields need new rows.
void MarkSenderChecksRequired(int desc, const QString& variant)
{
    markFields(desc, {"dep_acc_c", "sec_c"}, variant);
}

void AddSenderChecks(int desc, const QString& variant)
{
    add(desc, variant, QStringLiteral("dep_acc_c"), QStringLiteral("Номер счета депо отправителя"));
    add(desc, variant, QStringLiteral("sec_c"), QStringLiteral("Раздел счета депо отправителя"));
}

// The variant points to text the struct does not own; the string literals used here outlive the
// call.
struct DescVariant
{
    int desc;
    const char* variant;
};

// A routine passed by pointer loses its default arguments, so it must take exactly a descriptor
// and a variant.
void forEach(std::initializer_list<DescVariant> pairs, void (*routine)(int, const QString&))
{
    for (const DescVariant& p : pairs)
        routine(p.desc, QString::fromLatin1(p.variant));
}

void forEach(std::initializer_list<int> descs, void (*routine)(int))
{
    for (int d : descs)
        routine(d);
}

void groupOrderTypes()
{
    // The key covers both columns: a type may stand in both groups, but only once in each.
    ExecuteIfNotExists(QStringLiteral(
        "create table doc_type_categories (doc_tc_id citext, order_type_id citext, "
        "constraint doc_type_categories$PrimaryKey primary key (doc_tc_id, order_type_id))"));
    const struct
    {
        const char* group;
        std::initializer_list<const char*> types;
    } groups[] = {
        {"AGR", {"2LISTRU", "2SELL_RU", "2SELL_CU", "2SELL4RU", "2SELL4CU", "KVB0STND"}},
        {"POG", {"4RESTR01", "4RESTR02", "5RESTR03", "5RESTR04", "5RESTR05", "5RESTR06"}},
    };
    // The insert names no columns, so the values must keep the order of the create statement:
    // group, then order type.
    for (const auto& g : groups)
        for (const char* type : g.types)
            ExecuteInsertOrUpdate(QStringLiteral("insert into doc_type_categories values(%1, %2)")
                                      .arg(TextToSQL(QString::fromLatin1(g.group)), TextToSQL(QString::fromLatin1(type))),
                                  QString());

    for (const auto& [category, keepStatus] : {std::pair{68, "DEL"}, std::pair{69, "ARCHIVE"}}) {
        // The arg call binds to the appended condition alone, leaving the text of TransitListQuery
        // untouched. That text must supply the aliases d, t and od and must not have a where
        // clause already.
        const QString sql = TransitListQuery() +
                            QStringLiteral("where d.doc_type='TRANZIT' and t.is_current='Y' and od.order_type_id in (select "
                                           "order_type_id from doc_type_categories where doc_tc_id in ('AGR', 'POG')) and "
                                           "d.keep_status='%1'")
                                .arg(QString::fromLatin1(keepStatus));
        // The query is itself stored as a value, so TextToSQL has to turn it into a literal, inner
        // quotes included. Category 68 gets the 'DEL' query and 69 the 'ARCHIVE' one.
        ExecuteStatement(
            QStringLiteral("update doc_categories set SQL_str=%1 where doc_category_id=%2").arg(TextToSQL(sql)).arg(category));
    }
}

void markOrderChecks()
{
    const QString v1 = QStringLiteral("1");
    forEach({1, 4, 6, 7, 9, 10, 11}, MarkTransferChecksRequired);
    for (int d : {6, 7})
        add(d, v1, QStringLiteral("ben_acc_c"), QStringLiteral("Счет депо депонента получателя"));
    for (int d : {6, 7})
        add(d, v1, QStringLiteral("loro_acc_c"), QStringLiteral("Номер счета депо клиента депонента"));
    // Descriptor 9 takes the loro and ben fields together; 10 takes only the ben half and 11 only
    // the loro half.
    markFields(9, {"loro_acc_c", "loro_sec_c", "loro_depon", "ben_acc_c", "ben_sec_c", "ben_code"});
    markFields(10, {"ben_acc_c", "ben_code", "ben_sec_c"});
    markFields(11, {"loro_acc_c", "loro_sec_c", "loro_depon"});
    forEach({2, 3, 5}, MarkDeponentChecksRequired);
    markFields(38, {"depo_acc_c", "deponent_c"});
    markFields(40, {"person_cod"});

    // Clears the field in all variants first. Otherwise an old row for variant 4 or 5 would
    // survive the Keep insert below, and other variants would still check it.
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id=41 and field_name='reciv_code'"));
    for (const char* v : {"4", "5"})
        add(41, QString::fromLatin1(v), QStringLiteral("reciv_code"), QStringLiteral("Код получателя отчета"));
    markFields(56, {"depo_acc_c", "section_co"});

    const QString depoAcc = QStringLiteral("depo_acc_c");
    const QString depoAccCaption = QStringLiteral("Номер счета депо");
    const QString personCaption = QStringLiteral("Депонент");
    MarkDepoAccountChecksRequired(60);
    add(60, QStringLiteral("7"), depoAcc, depoAccCaption);

    // With the extra mark and the two inserts, descriptor 61 covers variants 1 to 7, 9, D and M,
    // as far as the marked rows exist.
    MarkDepoAccountChecksRequired(61);
    mark(61, depoAcc, QStringLiteral("6"));
    for (const char* v : {"7", "9"})
        add(61, QString::fromLatin1(v), depoAcc, depoAccCaption);

    // Marks and inserts complement each other: person_c is marked for variant 1 and added for 3,
    // 4, 5 and 7, while depo_acc_c is marked for 3, 4 and 5 and added for 1 and 7. Both fields end
    // up covering the same five variants.
    mark(62, QStringLiteral("person_c"));
    for (const char* v : {"3", "4", "5", "7"})
        add(62, QString::fromLatin1(v), QStringLiteral("person_c"), personCaption);
    for (const char* v : {"3", "4", "5"})
        mark(62, depoAcc, QString::fromLatin1(v));
    for (const char* v : {"1", "7"})
        add(62, QString::fromLatin1(v), depoAcc, depoAccCaption);

    mark(63, depoAcc, QStringLiteral("2"));
    for (const char* v : {"1", "3"})
        add(63, QString::fromLatin1(v), depoAcc, depoAccCaption);

    for (const char* v : {"4", "5"})
        mark(65, QStringLiteral("person_c"), QString::fromLatin1(v));
    for (const char* v : {"1", "2", "3"})
        add(65, QString::fromLatin1(v), QStringLiteral("person_c"), personCaption);
    // Here only variant 5 is expected to have a row, so 1 to 4 are inserted; for person_c the
    // split falls between 3 and 4.
    mark(65, depoAcc, QStringLiteral("5"));
    for (const char* v : {"1", "2", "3", "4"})
        add(65, QString::fromLatin1(v), depoAcc, depoAccCaption);
    for (const char* v : {"1", "2", "3", "4", "5"})
        add(65, QString::fromLatin1(v), QStringLiteral("depos_code"), QStringLiteral("Эмитент"));

    forEach({77, 78, 79}, MarkRegistrarChecksRequired);
    forEach({80, 81, 82}, MarkRegistrarChecksRequiredOrUpdate);
    add(80, v1, QStringLiteral("recv_part"), QStringLiteral("Серия удостоверяющего документа"));

    for (int d : {84, 98, 96})
        mark(d, QStringLiteral("person_c"));
    add(96, v1, QStringLiteral("corr_code"), QStringLiteral("Код корреспондирующего пассивного счета"));
    markFields(97, {"depo_acc_c", "person_c", "section_c"});
    mark(99, depoAcc);

    forEach({27, 28}, MarkCounterpartChecksRequired);

    // Descriptors are listed in twos that lie 35 apart, such as 102 with 67. Twelve pairs with
    // three fields each give 36 inserts or updates.
    forEach({{102, "1"}, {67, "1"}, {102, "2"}, {67, "2"}, {103, "1"}, {68, "1"}, {103, "2"}, {68, "2"}, {104, "1"},
             {69, "1"}, {105, "1"}, {70, "1"}},
            AddCreditTransferChecks);
    // Removes every variant 1 check of these four descriptors, whatever the field; the next call
    // gives them checks for variant 2 only.
    ExecuteStatement(QStringLiteral("delete from order_checks where variant='1' and order_desc_id in (71, 72, 106, 107)"));
    forEach({{106, "2"}, {71, "2"}, {107, "2"}, {72, "2"}, {108, "1"}, {73, "1"}, {109, "1"}, {74, "1"}, {110, "1"},
             {75, "1"}, {111, "1"}, {76, "1"}},
            AddCreditTransferChecks);
    forEach({{102, "1"}, {67, "1"}, {102, "2"}, {67, "2"}, {104, "1"}, {69, "1"}, {105, "1"}, {70, "1"}, {108, "1"},
             {73, "1"}, {109, "1"}, {74, "1"}, {110, "1"}, {75, "1"}},
            MarkSenderChecksRequired);
    // These pairs are absent from the marking list above because their sender rows are inserted
    // instead. Descriptors 71, 72, 106 and 107 are in neither list.
    forEach({{103, "1"}, {68, "1"}, {103, "2"}, {68, "2"}, {111, "1"}, {76, "1"}}, AddSenderChecks);
    forEach({8, 112, 113}, MarkTransferChecksRequired);
}

void markSecurityChecks()
{
    // Must precede the inserts and the update below, which name the column.
    ExecuteTolerant(QStringLiteral("alter table sec_checks add column check_type varchar(1)"));
    const struct
    {
        const char* field;
        int length;
        const char* caption;
    } checks[] = {{"section_co", 17, "Раздел счета депо"}, {"person_c", 12, "Код анкеты"}};
    for (const auto& c : checks)
        ExecuteInsertOrUpdate(QStringLiteral("insert into sec_checks (order_desc_id, variant, field_name, required, length, "
                                             "caption, check_type) values (99, '1', %1, true, %2, %3, 'R')")
                                  .arg(TextToSQL(QString::fromLatin1(c.field)))
                                  .arg(c.length)
                                  .arg(TextToSQL(QString::fromUtf8(c.caption))),
                              QString());

    // QString::arg does not treat %d as a placeholder, so it stays in the stored text for the
    // document number.
    const QString tableSql = QStringLiteral(
        "select os.section_co, a.person_c from o90_sections os LEFT OUTER JOIN ankets a ON os.doc_id = a.DOC_ID and "
        "os.anket_id=a.anket_id where os.doc_id=%d");
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values ('order90_tbl', %1, '', '')").arg(TextToSQL(tableSql)),
        QStringLiteral("update SQLs set SQL_STR=%1 where SQL_ID='order90_tbl'").arg(TextToSQL(tableSql)));
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (99, 'order90_tbl', 'TBL', 0)"),
                          QString());

    ExecuteStatement(QStringLiteral("update sec_checks set check_type = 'R' where order_desc_id = 96 and field_name='section_code' and variant = '1'"));
    // Has no descriptor condition, so the field goes from all orders.
    ExecuteStatement(QStringLiteral("delete from order_checks where field_name='s'"));
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id in (70, 105) and field_name='corr_code'"));
}

} // namespace

// markOrderChecks relies on the column added just before it, and groupOrderTypes creates its own
// table, so it can run earlier.
ZELT_VERSION_STEP(30)
{
    SetSchemaVersion(QStringLiteral("30"), true);
    groupOrderTypes();
    ExecuteTolerant(QStringLiteral("alter table order_checks add column check_type varchar(1)"));
    markOrderChecks();
    markSecurityChecks();
}
