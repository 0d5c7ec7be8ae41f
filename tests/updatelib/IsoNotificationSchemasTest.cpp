#include "ErrorOf.h"
#include "IsoNotificationRegistryFake.h"
#include "RegistrationTablesFixture.h"

#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

// A registry of two schemas and three types: an order type with a message
// version in both schemas, a transit type with one only in schema 19, and an
// order type with one only in schema 20.
class IsoNotificationSchemasTest : public RegistrationTablesFixture
{
protected:
    void SetUp() override
    {
        RegistrationTablesFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addGroups({QStringLiteral("Администраторы"), QStringLiteral("Все категории документов"),
                   QStringLiteral("Все разрешения"), QStringLiteral("Контролеры"), QStringLiteral("Операционисты")});
        const auto* s19 = registry.addSchema(19, QStringLiteral("1.0"));
        const auto* s20 = registry.addSchema(20, QStringLiteral("2.0"));
        auto& meeting = registry.addType(QStringLiteral("seev.004"), QStringLiteral("Инструкция на голосование"), 5001, 1,
                                         QStringLiteral("kvbOrders"));
        registry.addVersion(meeting, s19, 190, 1900);
        registry.addVersion(meeting, s20, 200, 2000);
        auto& notice = registry.addType(QStringLiteral("seev.031"), QStringLiteral("Уведомление о КД"), 5002, 2,
                                        QStringLiteral("kvbReports"));
        registry.addVersion(notice, s19, 191, 1901);
        auto& tax = registry.addType(QStringLiteral("GF652"), QStringLiteral("Раскрытие налогового статуса"), 5003, 1,
                                     QStringLiteral("kvbOrders"));
        registry.addVersion(tax, s20, 201, 2001);
    }

    // Every row the registration writes, table by table.
    QStringList dump() const
    {
        QStringList all;
        const char* const selects[] = {
            "select xml_schema_id, schema_type, version from xml_schemas order by 1",
            "select order_type_id, order_name, doc_type, in_use from order_codes order by 1",
            "select order_desc_id, order_type_id, isactive, xml_schema_id, template_id, print_form_id "
            "from order_descriptors order by 1",
            "select doc_version_id, order_desc_id, xml_schema_id from doc_versions order by 1",
            "select print_form_id from rpt_templates order by 1",
            "select order_desc_id, doc_version_id, print_form_id, isactive from rpt_rel_od order by 1, 3",
            "select doc_type, order_type_id, name from doc_type_code_reference order by 2",
            "select r.order_type_id, g.group_name from s_users_doc_rights u join doc_type_code_reference r "
            "on r.rec_id = u.doc_type_code_rec_id join s_groups g on g.group_id = u.group_id order by 1, 2",
            "select code from doc_categories order by 1",
            "select c.code, r.order_type_id from doc_category_doc_type_codes l join doc_categories c "
            "on c.doc_category_id = l.doc_category_id join doc_type_code_reference r on r.rec_id = l.doc_type_code_rec_id "
            "order by 2",
        };
        for (const char* sql : selects)
            all << QString::fromLatin1(sql) + QStringLiteral(": ")
                       + rows(QString::fromLatin1(sql)).join(QStringLiteral("; "));
        return all;
    }

    FakeIsoRegistry registry;
};

TEST_F(IsoNotificationSchemasTest, WritesEveryTypeOfTheRegistryForTheSchema)
{
    RegisterIsoNotificationSchema(19);
    EXPECT_EQ(rows(QStringLiteral("select xml_schema_id, schema_type, version from xml_schemas")),
              QStringList{QStringLiteral("19|KVB|1.0")});
    EXPECT_EQ(rows(QStringLiteral("select order_type_id, order_name, doc_type, in_use from order_codes order by 1")),
              QStringList({QStringLiteral("GF652|Раскрытие налогового статуса|ORDER|N"),
                           QStringLiteral("seev.004|Инструкция на голосование|ORDER|N"),
                           QStringLiteral("seev.031|Уведомление о КД|TRANZIT|N")}));
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, order_type_id, isactive, xml_schema_id, template_id, "
                                  "coalesce(print_form_id::text, 'null') from order_descriptors order by 1")),
              QStringList({QStringLiteral("5001|seev.004|Y|19|-1|null"), QStringLiteral("5002|seev.031|Y|19|-1|null"),
                           QStringLiteral("5003|GF652|Y|19|-1|null")}));
    EXPECT_EQ(rows(QStringLiteral("select doc_version_id, order_desc_id, xml_schema_id from doc_versions order by 1")),
              QStringList({QStringLiteral("190|5001|19"), QStringLiteral("191|5002|19")}))
        << "GF652 has no version in schema 19";
    EXPECT_EQ(list(QStringLiteral("select print_form_id from rpt_templates where print_form_id > 14 order by 1")),
              QStringLiteral("1900,1901"))
        << "besides the forms of the first version";
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, doc_version_id, print_form_id, isactive from rpt_rel_od order by 1")),
              QStringList({QStringLiteral("5001|190|1900|Y"), QStringLiteral("5002|191|1901|Y")}));
    EXPECT_EQ(rows(QStringLiteral("select doc_type, order_type_id from doc_type_code_reference order by 2")),
              QStringList({QStringLiteral("ORDER|GF652"), QStringLiteral("ORDER|seev.004"),
                           QStringLiteral("TRANZIT|seev.031")}))
        << "the type without a version still gets its type code";
    EXPECT_EQ(list(QStringLiteral("select distinct g.group_name from s_users_doc_rights u join s_groups g "
                                  "on g.group_id = u.group_id order by 1")),
              QStringLiteral("Администраторы,Все категории документов,Все разрешения,Контролеры"));
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights")), 12);
    EXPECT_EQ(rows(QStringLiteral("select c.code, r.order_type_id from doc_category_doc_type_codes l join doc_categories c "
                                  "on c.doc_category_id = l.doc_category_id join doc_type_code_reference r "
                                  "on r.rec_id = l.doc_type_code_rec_id order by 2")),
              QStringList({QStringLiteral("kvbOrders|GF652"), QStringLiteral("kvbOrders|seev.004"),
                           QStringLiteral("kvbReports|seev.031")}));
}

TEST_F(IsoNotificationSchemasTest, ASecondRunLeavesOneRowOfEachAndALaterSchemaWins)
{
    RegisterIsoNotificationSchema(19);
    const QStringList once = dump();
    RegisterIsoNotificationSchema(19);
    EXPECT_EQ(dump(), once);

    RegisterIsoNotificationSchema(20);
    RegisterIsoNotificationSchema(20);
    EXPECT_EQ(rows(QStringLiteral("select xml_schema_id, version from xml_schemas order by 1")),
              QStringList({QStringLiteral("19|1.0"), QStringLiteral("20|2.0")}));
    EXPECT_EQ(list(QStringLiteral("select xml_schema_id from order_descriptors order by order_desc_id")),
              QStringLiteral("20,20,20"))
        << "every descriptor points to the later schema";
    EXPECT_EQ(rows(QStringLiteral("select doc_version_id, order_desc_id, xml_schema_id from doc_versions order by 1")),
              QStringList({QStringLiteral("190|5001|19"), QStringLiteral("191|5002|19"), QStringLiteral("200|5001|20"),
                           QStringLiteral("201|5003|20")}))
        << "seev.031 has no version in schema 20: nothing is added for it";
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, doc_version_id, print_form_id, isactive from rpt_rel_od "
                                  "order by 1, 2")),
              QStringList({QStringLiteral("5001|190|1900|Y"), QStringLiteral("5001|200|2000|Y"),
                           QStringLiteral("5002|191|1901|Y"), QStringLiteral("5003|201|2001|Y")}));
    EXPECT_EQ(count(QStringLiteral("order_codes")), 3);
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference")), 3);
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights")), 12);
    EXPECT_EQ(count(QStringLiteral("doc_categories")), 2);
    EXPECT_EQ(count(QStringLiteral("doc_category_doc_type_codes")), 3);
}

TEST_F(IsoNotificationSchemasTest, ATypeWithoutVersionGetsNoVersionPrintFormOrLink)
{
    RegisterIsoNotificationSchema(20);
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 5002")), 1);
    EXPECT_EQ(count(QStringLiteral("order_codes where order_type_id = 'seev.031'")), 1);
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where order_type_id = 'seev.031'")), 1);
    EXPECT_EQ(count(QStringLiteral("doc_versions where order_desc_id = 5002")), 0);
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 5002")), 0);
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id = 1901")), 0);
}

TEST_F(IsoNotificationSchemasTest, AnExistingOrderCodeKeepsItsNameAndFlag)
{
    run(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type, in_use) "
                       "values ('seev.004', 'Своё имя', 'ORDER', 'Y')\ngo\n"));
    RegisterIsoNotificationSchema(19);
    EXPECT_EQ(rows(QStringLiteral("select order_name, in_use from order_codes where order_type_id = 'seev.004'")),
              QStringList{QStringLiteral("Своё имя|Y")});
}

TEST_F(IsoNotificationSchemasTest, TheNewLinkIsTheOnlyActivePrintFormOfItsVersion)
{
    RegisterIsoNotificationSchema(19);
    run(QStringLiteral("insert into rpt_templates (print_form_id) values (1950)\ngo\n"
                       "update rpt_rel_od set isactive = 'N' where print_form_id = 1900\ngo\n"
                       "insert into rpt_rel_od (order_desc_id, doc_version_id, print_form_id, isactive) "
                       "values (5001, 190, 1950, 'Y')\ngo\n"));
    RegisterIsoNotificationSchema(19);
    EXPECT_EQ(rows(QStringLiteral("select print_form_id, isactive from rpt_rel_od where order_desc_id = 5001 order by 1")),
              QStringList({QStringLiteral("1900|Y"), QStringLiteral("1950|N")}));
}

TEST_F(IsoNotificationSchemasTest, AnUnknownSchemaIsRefusedBeforeAnythingIsWritten)
{
    EXPECT_EQ(ErrorOf([] { RegisterIsoNotificationSchema(21); }),
              QStringLiteral("Схема уведомлений ISO 20022 с идентификатором 21 не зарегистрирована"));
    EXPECT_EQ(count(QStringLiteral("xml_schemas")), 0);
    EXPECT_EQ(count(QStringLiteral("order_codes")), 0);
}

TEST_F(IsoNotificationSchemasTest, OrderViewsGoOnlyForOrderTypes)
{
    RegisterIsoNotificationSchema(19);
    run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values"
                       " (5001, 'regform', 0), (5001, 'history', 3), (5002, 'regform', 0), (5003, 'regform', 0),"
                       " (7, 'regform', 0)\ngo\n"));
    DeleteIsoOrderViews();
    EXPECT_EQ(list(QStringLiteral("select order_desc_id from order_views order by 1")), QStringLiteral("7,5002"));
}

} // namespace
