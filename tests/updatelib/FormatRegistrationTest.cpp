/*
 * Checks that the calls a version step makes to register an order format can be repeated on a
 * database that already holds the rows. The helpers take no connection and work on the open update
 * context, while the checks read back over db(). One test repeats single inserts, one follows a
 * descriptor through insert, keep and update, and the last runs a complete registration twice. The
 * measure is the stored content: dumps or rows read before the repeat against those read after it.
 */
#include "QueryRows.h"
#include "steps/ChainStepTest.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>

namespace {

// A database the real chain has taken to version 129: the registration
// tables with the template columns of the descriptors, pages per document
// version, checks with a type and the counters. The tests register rows of
// their own (codes, ids and names no step uses) beside the chain's.
class FormatRegistrationTest : public ChainStepTest<129>
{
protected:
    QStringList rows(const QString& sql) const { return rowsDirect(db(), sql); }

    // Gives each row as JSON text with its table's name in front. The sort is on that text, so a
    // row that an update merely moved within the table makes no difference, while a changed value
    // in any column, or an extra row, does.
    QStringList dump(const QStringList& tables) const
    {
        QStringList all;
        for (const QString& table : tables)
            for (const QString& row : rows(QStringLiteral("select to_jsonb(t)::text from %1 t order by 1").arg(table)))
                all << table + QStringLiteral(": ") + row;
        return all;
    }

};

// The first statement of a case puts the row in; the second offers the same key with an empty
// update text and has to leave the table as it was. The first case also changes the name and turns
// the period from 90 to 0, so an overwritten row would show as clearly as a doubled one.
TEST_F(FormatRegistrationTest, RowsRegisteredTwiceStayOnce)
{
    struct Case
    {
        const char* what;
        QString table;
        QString first;
        QString second; // the same row again, in other letters where the key compares without case
    };
    const Case cases[] = {
        {"order code", QStringLiteral("order_codes"),
         QStringLiteral("insert into order_codes (order_type_id, order_name, period) values('T91', 'Закрытие раздела', 90)"),
         QStringLiteral("insert into order_codes (order_type_id, order_name, period) values('T91', 'Другое', 0)")},
        {"order code in other letters", QStringLiteral("order_codes"),
         QStringLiteral("insert into order_codes (order_type_id, order_name) values('TSTADVICE', 'Уведомление')"),
         QStringLiteral("insert into order_codes (order_type_id, order_name) values('tstadvice', 'Уведомление')")},
        {"page", QStringLiteral("order_views"),
         QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (9056, 'regform', 0)"),
         QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (9056, 'RegForm', 0)")},
        {"statement link", QStringLiteral("SQL_descriptors"),
         QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values(9056, 'order91', 'DBF', 0)"),
         QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values(9056, 'order91', 'dbf', 0)")},
        {"field check", QStringLiteral("order_checks"),
         QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values (9056, '1', 'DEPONENT_C', 'Y', 12, 'Депонент')"),
         QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values (9056, '1', 'deponent_c', 'Y', 12, 'Депонент')")},
        {"securities check", QStringLiteral("sec_checks"),
         QStringLiteral("insert into sec_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values(9039, '1', 'section_code', FALSE, 17, 'Раздел')"),
         QStringLiteral("insert into sec_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values(9039, '1', 'SECTION_CODE', FALSE, 17, 'Раздел')")},
        {"print form", QStringLiteral("rpt_templates"), QStringLiteral("insert into rpt_templates (print_form_id) values (9015)"),
         QStringLiteral("insert into rpt_templates (print_form_id) values (9015)")},
    };
    // The cases share one database, and both order code cases write to order_codes. Rows of
    // earlier cases stand on both sides of the comparison, because the snapshot is taken after the
    // case's own first insert.
    for (const Case& c : cases) {
        ExecuteInsertOrUpdate(c.first, QString());
        const QStringList before = dump({c.table});
        ExecuteInsertOrUpdate(c.second, QString());
        EXPECT_EQ(dump({c.table}), before) << c.what;
    }
}

// Descriptor 9101 is offered three times: as new, again without an update text, and again with
// one. Only the last may change the row, and then through the update's columns alone.
TEST_F(FormatRegistrationTest, ExistingDescriptorIsKeptOrUpdated)
{
    const QString insert = GetOrderDescriptorInsertSql();
    const QString update = QStringLiteral("update order_descriptors set order_type_id = '%s', body_table='%s' where order_desc_id=%d");
    const QString row = QStringLiteral("select order_type_id, body_table, template_id, print_form_id, xml_template_id, isactive "
                                       "from order_descriptors where order_desc_id = 9101");

    // The last three numbers read back as template_id 18, print_form_id 35 and xml_template_id -1.
    // The active flag is not among the arguments, yet has to come out as Y.
    ExecuteInsertOrUpdateFmt(insert, {9101, QStringLiteral("4DLOTCH"), QStringLiteral("rd_payments"), 18, 35, -1}, QString(), {});
    EXPECT_EQ(rows(row), QStringList{QStringLiteral("4DLOTCH|rd_payments|18|35|-1|Y")});

    // Each value but the id differs from the stored row, so even a single column taken over from
    // this insert would break the comparison.
    ExecuteInsertOrUpdateFmt(insert, {9101, QStringLiteral("4CBROTCH"), QStringLiteral("other"), 19, 36, 5}, QString(), {});
    EXPECT_EQ(rows(row), QStringList{QStringLiteral("4DLOTCH|rd_payments|18|35|-1|Y")}) << "insert or keep";

    // The update has its own argument list in the order of its placeholders, with the id last for
    // the where clause. The row ends with 4DLOTCH2 from that list, not 4CBROTCH from the insert,
    // and keeps 18, 35 and -1 although the insert offers 19, 36 and 5.
    ExecuteInsertOrUpdateFmt(insert, {9101, QStringLiteral("4CBROTCH"), QStringLiteral("other"), 19, 36, 5}, update,
                             {QStringLiteral("4DLOTCH2"), QStringLiteral("rd_payments2"), 9101});
    EXPECT_EQ(rows(row), QStringList{QStringLiteral("4DLOTCH2|rd_payments2|18|35|-1|Y")})
        << "insert or update overwrites the listed columns only";
}

// What a step does to register a new format of an order, run twice.
TEST_F(FormatRegistrationTest, RegistrationRunTwiceLeavesOneRowOfEach)
{
    // Descriptor 9272 is the source CopySecChecks reads below. The two rows of tst_order19 come
    // without doc_id, so InitCounter has something to number on the first run and nothing on the
    // second.
    Exec(QStringLiteral("insert into sec_checks (order_desc_id, variant, field_name, required, length, caption, check_type)"
                        " values (9272, '1', 'section_code', true, 17, 'Раздел', 'R');"
                        "create table tst_order19 (doc_id integer, deal_num varchar(16));"
                        "insert into tst_order19 (deal_num) values ('A-1'), ('A-2')"));
    // Order type T19/0 and print form 9088 go in before descriptor 9273, which names them, and the
    // descriptor before the calls that take its id. Whatever DeleteOrderDescriptorSettings removes
    // on the second run, the calls after it have to put back exactly as it was.
    const auto registerFormat = [] {
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into rpt_templates (print_form_id) values (%d)"), {9088}, QString(), {});
        // On the second run the update applies. Its arguments are the name and then the key, the
        // reverse of the insert's order, and it writes the same name again, so the dump stays
        // equal.
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into order_codes (order_type_id, order_name, period) values ('%s', '%s', %d)"),
                                 {QStringLiteral("T19/0"), QStringLiteral("Исполнение сделки с ценными бумагами. Поставка"), 1},
                                 QStringLiteral("update order_codes set order_name = '%s' where order_type_id = '%s'"),
                                 {QStringLiteral("Исполнение сделки с ценными бумагами. Поставка"), QStringLiteral("T19/0")});
        ExecuteInsertOrUpdateFmt(GetOrderDescriptorInsertSql(),
                                 {9273, QStringLiteral("T19/0"), QStringLiteral("tst_order19"), -1, 9088, -1}, QString(), {});
        // A descriptor fresh from the insert is active, as the Y in the test above shows. The last
        // check expects N, so this call has to come after the insert.
        SetOrderDescriptorActive(9273, false);
        DeleteOrderDescriptorSettings(9273);
        AddStandardOrderViews(9273, QStringLiteral("190_4"));
        AddMatchingOrderView(9273, 5);
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (%d,'%s', '%s', %d)"),
                                 {9273, QStringLiteral("xml190_7"), QStringLiteral("XML"), 0}, QString(), {});
        CopySecChecks(9272, 9273);
        AddOrderCheck(9273, QStringLiteral("1"), QStringLiteral("deal_num"), QStringLiteral("Y"), 16, QStringLiteral("№ сделки"),
                      QStringLiteral("X"));
        // Both calls name TST190 in version 10, one for the descriptor and one for the order type,
        // and together they may add just one row to xml_templates.
        SetDescriptorXmlTemplate(QStringLiteral("TST190"), 10, 9273);
        SetOrderTypeXmlTemplate(QStringLiteral("TST190"), QStringLiteral("T19/0"), 10);
        InitCounter(QStringLiteral("doc_id"), QStringLiteral("tst_order19"));
    };
    // tst_order19 is dumped too, although it gains no rows, so that the doc_id values given by the
    // first run have to survive the second.
    const QStringList tables{QStringLiteral("order_codes"),  QStringLiteral("order_descriptors"), QStringLiteral("order_views"),
                             QStringLiteral("SQL_descriptors"), QStringLiteral("order_checks"),   QStringLiteral("sec_checks"),
                             QStringLiteral("rpt_templates"), QStringLiteral("xml_templates"),     QStringLiteral("s_counters"),
                             QStringLiteral("tst_order19")};

    struct Expected
    {
        const char* table;
        int rows; // the rows the registration adds
    };
    // The sec_checks row is the copy made for 9273; its source went in before the counting. The 6
    // of order_views is what both view calls add together.
    const Expected expected[] = {{"order_codes", 1},     {"order_descriptors", 1}, {"order_views", 6},
                                 {"SQL_descriptors", 1}, {"order_checks", 1},      {"sec_checks", 1},
                                 {"rpt_templates", 1},   {"xml_templates", 1},     {"s_counters", 1}};
    // The chain has already filled some of these tables, so the check works with differences from
    // the counts taken here, before the first run.
    QMap<QString, int> before;
    for (const Expected& e : expected)
        before[QString::fromLatin1(e.table)] = count(QString::fromLatin1(e.table));

    registerFormat();
    const QStringList once = dump(tables);
    registerFormat();
    EXPECT_EQ(dump(tables), once);

    // Two equal dumps would also come from a registration that did nothing; the counts show that
    // the rows really were added, and once.
    for (const Expected& e : expected)
        EXPECT_EQ(count(QString::fromLatin1(e.table)), before[QString::fromLatin1(e.table)] + e.rows) << e.table;
    // The lists match only when the descriptor is inactive, points to TST190 and that template has
    // a single row. Without the template the right side would be empty and the left not.
    EXPECT_EQ(rows(QStringLiteral("select isactive, xml_template_id from order_descriptors where order_desc_id = 9273")),
              rows(QStringLiteral("select 'N', xml_template_id from xml_templates where xml_template_name = 'TST190'")));
}

} // namespace
