#include "FormatTablesFixture.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class FormatRegistrationTest : public FormatTablesFixture
{
protected:
    QStringList dump(const QStringList& tables) const
    {
        QStringList all;
        for (const QString& table : tables)
            for (const QString& row : rows(QStringLiteral("select to_jsonb(t)::text from %1 t order by 1").arg(table)))
                all << table + QStringLiteral(": ") + row;
        return all;
    }

    int count(const QString& table) const
    {
        return valueDirect(db(), QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
};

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
         QStringLiteral("insert into order_codes (order_type_id, order_name, period) values('91', 'Закрытие раздела', 90)"),
         QStringLiteral("insert into order_codes (order_type_id, order_name, period) values('91', 'Другое', 0)")},
        {"order code in other letters", QStringLiteral("order_codes"),
         QStringLiteral("insert into order_codes (order_type_id, order_name) values('OLADVICE', 'Уведомление')"),
         QStringLiteral("insert into order_codes (order_type_id, order_name) values('oladvice', 'Уведомление')")},
        {"page", QStringLiteral("order_views"),
         QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (56, 'regform', 0)"),
         QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (56, 'RegForm', 0)")},
        {"statement link", QStringLiteral("SQL_descriptors"),
         QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values(56, 'order91', 'DBF', 0)"),
         QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values(56, 'order91', 'dbf', 0)")},
        {"field check", QStringLiteral("order_checks"),
         QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values (56, '1', 'DEPONENT_C', 'Y', 12, 'Депонент')"),
         QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values (56, '1', 'deponent_c', 'Y', 12, 'Депонент')")},
        {"securities check", QStringLiteral("sec_checks"),
         QStringLiteral("insert into sec_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values(39, '1', 'section_code', FALSE, 17, 'Раздел')"),
         QStringLiteral("insert into sec_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values(39, '1', 'SECTION_CODE', FALSE, 17, 'Раздел')")},
        {"print form", QStringLiteral("rpt_templates"), QStringLiteral("insert into rpt_templates (print_form_id) values (15)"),
         QStringLiteral("insert into rpt_templates (print_form_id) values (15)")},
    };
    for (const Case& c : cases) {
        ExecuteInsertOrUpdate(c.first, QString());
        const QStringList before = dump({c.table});
        ExecuteInsertOrUpdate(c.second, QString());
        EXPECT_EQ(dump({c.table}), before) << c.what;
        execDirect(db(), QStringLiteral("delete from %1").arg(c.table));
    }
}

TEST_F(FormatRegistrationTest, ExistingDescriptorIsKeptOrUpdated)
{
    addXmlTemplates();
    const QString insert = GetOrderDescriptorInsertSql();
    const QString update = QStringLiteral("update order_descriptors set order_type_id = '%s', body_table='%s' where order_desc_id=%d");
    const QString row = QStringLiteral("select order_type_id, body_table, template_id, print_form_id, xml_template_id, isactive "
                                       "from order_descriptors where order_desc_id = 101");

    ExecuteInsertOrUpdateFmt(insert, {101, QStringLiteral("4DLOTCH"), QStringLiteral("rd_payments"), 18, 35, -1}, QString(), {});
    EXPECT_EQ(rows(row), QStringList{QStringLiteral("4DLOTCH|rd_payments|18|35|-1|Y")});

    ExecuteInsertOrUpdateFmt(insert, {101, QStringLiteral("4CBROTCH"), QStringLiteral("other"), 19, 36, 5}, QString(), {});
    EXPECT_EQ(rows(row), QStringList{QStringLiteral("4DLOTCH|rd_payments|18|35|-1|Y")}) << "insert or keep";

    ExecuteInsertOrUpdateFmt(insert, {101, QStringLiteral("4CBROTCH"), QStringLiteral("other"), 19, 36, 5}, update,
                             {QStringLiteral("4DLOTCH2"), QStringLiteral("rd_payments2"), 101});
    EXPECT_EQ(rows(row), QStringList{QStringLiteral("4DLOTCH2|rd_payments2|18|35|-1|Y")})
        << "insert or update overwrites the listed columns only";
}

// What a step does to register a new format of an order, run twice.
TEST_F(FormatRegistrationTest, RegistrationRunTwiceLeavesOneRowOfEach)
{
    addXmlTemplates();
    addPageVersions();
    addCheckTypes();
    addCounters();
    run(QStringLiteral("insert into sec_checks (order_desc_id, variant, field_name, required, length, caption, check_type)"
                       " values (272, '1', 'section_code', true, 17, 'Раздел', 'R')\ngo\n"
                       "create table order19 (doc_id integer, deal_num varchar(16))\ngo\n"
                       "insert into order19 (deal_num) values ('A-1'), ('A-2')\ngo\n"));
    const auto registerFormat = [] {
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into rpt_templates (print_form_id) values (%d)"), {88}, QString(), {});
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into order_codes (order_type_id, order_name, period) values ('%s', '%s', %d)"),
                                 {QStringLiteral("19/0"), QStringLiteral("Исполнение сделки с ценными бумагами. Поставка"), 1},
                                 QStringLiteral("update order_codes set order_name = '%s' where order_type_id = '%s'"),
                                 {QStringLiteral("Исполнение сделки с ценными бумагами. Поставка"), QStringLiteral("19/0")});
        ExecuteInsertOrUpdateFmt(GetOrderDescriptorInsertSql(),
                                 {273, QStringLiteral("19/0"), QStringLiteral("order19"), -1, 88, -1}, QString(), {});
        SetOrderDescriptorActive(273, false);
        DeleteOrderDescriptorSettings(273);
        AddStandardOrderViews(273, QStringLiteral("190_4"));
        AddMatchingOrderView(273, 5);
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (%d,'%s', '%s', %d)"),
                                 {273, QStringLiteral("xml190_7"), QStringLiteral("XML"), 0}, QString(), {});
        CopySecChecks(272, 273);
        AddOrderCheck(273, QStringLiteral("1"), QStringLiteral("deal_num"), QStringLiteral("Y"), 16, QStringLiteral("№ сделки"),
                      QStringLiteral("X"));
        SetDescriptorXmlTemplate(QStringLiteral("MF190"), 10, 273);
        SetOrderTypeXmlTemplate(QStringLiteral("MF190"), QStringLiteral("19/0"), 10);
        InitCounter(QStringLiteral("doc_id"), QStringLiteral("order19"));
    };
    const QStringList tables{QStringLiteral("order_codes"),  QStringLiteral("order_descriptors"), QStringLiteral("order_views"),
                             QStringLiteral("SQL_descriptors"), QStringLiteral("order_checks"),   QStringLiteral("sec_checks"),
                             QStringLiteral("rpt_templates"), QStringLiteral("xml_templates"),     QStringLiteral("s_counters"),
                             QStringLiteral("order19")};

    registerFormat();
    const QStringList once = dump(tables);
    registerFormat();
    EXPECT_EQ(dump(tables), once);

    struct Expected
    {
        const char* table;
        int rows;
    };
    // rpt_templates: the thirteen forms of the first version and form 88.
    const Expected expected[] = {{"order_codes", 1},     {"order_descriptors", 1}, {"order_views", 6},
                                 {"SQL_descriptors", 1}, {"order_checks", 1},      {"sec_checks", 2},
                                 {"rpt_templates", 14},  {"xml_templates", 1},     {"s_counters", 1}};
    for (const Expected& e : expected)
        EXPECT_EQ(count(QString::fromLatin1(e.table)), e.rows) << e.table;
    EXPECT_EQ(rows(QStringLiteral("select isactive, xml_template_id from order_descriptors")),
              rows(QStringLiteral("select 'N', xml_template_id from xml_templates")));
}

} // namespace
