#include "ErrorOf.h"
#include "FormatTablesFixture.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class DescriptorTemplateBindingsTest : public FormatTablesFixture
{
protected:
    void SetUp() override
    {
        FormatTablesFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addXmlTemplates();
        // Two formats of OLADVICE (the old one active), one of "17/20".
        run(QStringLiteral(
            "insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive, xml_template_id) values"
            " (140, 'OLADVICE', 'ol_advice', 'Y', -1), (141, 'OLADVICE', 'ol_advice', 'N', -1),"
            " (52, '17/20', 'order170', 'Y', -1)\ngo\n"));
    }

    QStringList bindings() const
    {
        return rows(QStringLiteral("select order_desc_id, xml_template_id, coalesce(xml_print_template_id, 0) "
                                   "from order_descriptors order by order_desc_id"));
    }

    // The id of the template row, -1 when there is none.
    int templateId(const QString& name, int version) const
    {
        const QVariant id = valueDirect(db(), QStringLiteral("select xml_template_id from xml_templates "
                                                             "where xml_template_name = '%1' and xml_template_version = %2")
                                                  .arg(name)
                                                  .arg(version));
        return id.isValid() ? id.toInt() : -1;
    }
};

TEST_F(DescriptorTemplateBindingsTest, OrderTypeTemplateBindsEveryDescriptorOfTheCodeToTheRowItsInsertMade)
{
    // A row with a high id that is not the new one: taking the highest id would bind to it.
    run(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version) "
                       "values (1000, 'ZZ_OTHER', 1)\ngo\n"));

    SetOrderTypeXmlTemplate(QStringLiteral("ASADVICE"), QStringLiteral("oladvice"), 2);

    const int id = templateId(QStringLiteral("ASADVICE"), 2);
    ASSERT_GT(id, 0);
    EXPECT_NE(id, 1000);
    EXPECT_EQ(bindings(), QStringList({QStringLiteral("52|-1|0"), QStringLiteral("140|%1|0").arg(id),
                                       QStringLiteral("141|%1|0").arg(id)}))
        << "both formats of the code, the inactive one too, and no other code";
    EXPECT_EQ(rows(QStringLiteral("select xml_template, xml_version from xml_templates where xml_template_id = %1").arg(id)),
              QStringList{QStringLiteral("<null>|<null>")})
        << "the created row holds only its name and version";

    SetOrderTypeXmlTemplate(QStringLiteral("ASADVICE"), QStringLiteral("OLADVICE"), 2);
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from xml_templates")).toInt(), 2)
        << "a second run finds the row it made";
    EXPECT_EQ(templateId(QStringLiteral("ASADVICE"), 2), id);
}

TEST_F(DescriptorTemplateBindingsTest, DescriptorTemplateFindsTheRowByNameAndTemplateVersion)
{
    run(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version, xml_version) values"
                       " (7, 'MF170', 6, '6'), (8, 'MF170', 7, '7'), (9, 'O''NEIL', 1, '1')\ngo\n"));
    struct Case
    {
        const char* what;
        QString name;
        int version;
        int expectedId; // 0: a new row
    };
    const Case cases[] = {
        {"existing version", QStringLiteral("MF170"), 7, 8},
        {"another existing version", QStringLiteral("MF170"), 6, 7},
        {"a name with an apostrophe", QStringLiteral("O'NEIL"), 1, 9},
        {"a version the table lacks", QStringLiteral("MF170"), 8, 0},
    };
    for (const Case& c : cases) {
        SetDescriptorXmlTemplate(c.name, c.version, 52);
        const int bound = valueDirect(db(), QStringLiteral("select xml_template_id from order_descriptors where order_desc_id = 52")).toInt();
        if (c.expectedId)
            EXPECT_EQ(bound, c.expectedId) << c.what;
        else
            EXPECT_EQ(bound, templateId(c.name, c.version)) << c.what;
        EXPECT_EQ(valueDirect(db(), QStringLiteral("select xml_template_id from order_descriptors where order_desc_id = 140")).toInt(), -1)
            << c.what << ": other descriptors stay";
    }
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from xml_templates")).toInt(), 4);
}

TEST_F(DescriptorTemplateBindingsTest, TemplateIdByFormatVersion)
{
    run(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version, xml_version) values"
                       " (20, 'REGISTER_OF_SHAREHOLDERS', 2, '1.0'), (21, 'REGISTER_OF_SHAREHOLDERS', 4, '2'),"
                       " (22, 'INSTRUCTION_TO_DELIVER', 3, '1.2-')\ngo\n"));
    struct Case
    {
        const char* what;
        QString name;
        QString xmlVersion;
        QString expected; // the id, or the error text
    };
    const Case cases[] = {
        {"format version as text", QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QStringLiteral("1.0"), QStringLiteral("20")},
        {"another format version", QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QStringLiteral("2"), QStringLiteral("21")},
        {"not the template version", QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QStringLiteral("4"),
         QStringLiteral("В таблице xml_templates не найден элемент REGISTER_OF_SHAREHOLDERS версии 4")},
        {"format version with a dash", QStringLiteral("INSTRUCTION_TO_DELIVER"), QStringLiteral("1.2-"), QStringLiteral("22")},
        {"missing name", QStringLiteral("MF999"), QStringLiteral("1"),
         QStringLiteral("В таблице xml_templates не найден элемент MF999 версии 1")},
        {"apostrophes are data", QStringLiteral("x' or '1'='1"), QStringLiteral("1.0"),
         QStringLiteral("В таблице xml_templates не найден элемент x' or '1'='1 версии 1.0")},
    };
    for (const Case& c : cases) {
        QString got;
        try {
            got = QString::number(GetXmlTemplateId(c.name, c.xmlVersion));
        } catch (const Exception& e) {
            got = e.message();
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(DescriptorTemplateBindingsTest, TwoTemplatesWithTheSameNameAndVersionGiveTheFirst)
{
    run(QStringLiteral("drop index XmlTemplateNameVersion2\ngo\n"
                       "insert into xml_templates (xml_template_id, xml_template_name, xml_template_version, xml_version) values"
                       " (31, 'MF035', 9, '5'), (30, 'MF035', 5, '5')\ngo\n"));
    EXPECT_EQ(GetXmlTemplateId(QStringLiteral("MF035"), QStringLiteral("5")), 30);
}

TEST_F(DescriptorTemplateBindingsTest, BindingByFormatVersion)
{
    run(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version, xml_version) values"
                       " (40, 'MF035', 5, '5'), (41, 'MF035_print_1', 10, '10')\ngo\n"));
    struct Case
    {
        const char* what;
        std::function<void()> bind;
        QStringList expected;
        QString error;
    };
    const Case cases[] = {
        {"generation template", [] { SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF035"), QStringLiteral("5"), 141); },
         {QStringLiteral("52|-1|0"), QStringLiteral("140|-1|0"), QStringLiteral("141|40|0")}, QString()},
        {"print template", [] { SetDescriptorXmlPrintTemplate(QStringLiteral("MF035_print_1"), QStringLiteral("10"), 141); },
         {QStringLiteral("52|-1|0"), QStringLiteral("140|-1|0"), QStringLiteral("141|40|41")}, QString()},
        {"missing generation template",
         [] { SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF035"), QStringLiteral("6"), 141); },
         {QStringLiteral("52|-1|0"), QStringLiteral("140|-1|0"), QStringLiteral("141|40|41")},
         QStringLiteral("В таблице xml_templates не найден элемент MF035 версии 6")},
        {"missing print template",
         [] { SetDescriptorXmlPrintTemplate(QStringLiteral("MF035_print_1"), QStringLiteral("11"), 141); },
         {QStringLiteral("52|-1|0"), QStringLiteral("140|-1|0"), QStringLiteral("141|40|41")},
         QStringLiteral("В таблице xml_templates не найден элемент MF035_print_1 версии 11")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.bind), c.error.isEmpty() ? QStringLiteral("(no error)") : c.error) << c.what;
        EXPECT_EQ(bindings(), c.expected) << c.what;
    }
}

} // namespace
