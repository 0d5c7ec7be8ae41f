/*
 * Runs two registration helpers as update steps and reads back the rows they leave in the
 * database. RunStep is handed a plain function without arguments, so each helper is wrapped in a
 * small free function that fixes its arguments. The column test runs its step twice to show that a
 * repeat adds nothing; the template tests first insert a descriptor and templates, then run the
 * step and look at which template the descriptor points to.
 */
#include "RegistrationSetsFixture.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/TransitRegistrationHelpers.h"

namespace {

class TransitRegistrationHelpersTest : public RegistrationSetsTest
{
};

void addColumnsOfCategory77()
{
    AddTransitDocListColumnsWithType(77);
}

TEST_F(TransitRegistrationHelpersTest, TransitCategoryGetsItsSevenListColumnsOnce)
{
    RunStep(&addColumnsOfCategory77);
    RunStep(&addColumnsOfCategory77);
    struct Case
    {
        const char* field;
        const char* caption;
        const char* sort;
    };
    const Case cases[] = {
        {"doc_date", "Дата регистрации", "d.doc_date"},
        {"doc_num", "№ документа", "d.doc_num"},
        {"description", "Состояние документа", "d.doc_status"},
        {"CONTRAGENT_CODE", "Контрагент", "t.CONTRAGENT_CODE"},
        {"RECIPIENT_DELIV_TIME", "Время доставки", "t.RECIPIENT_DELIV_TIME"},
        {"order_type_id", "Тип документа", "od.order_type_id"},
        {"order_name", "Название типа документа", "oc.order_name"},
    };
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_list_columns where doc_category_id = 77")).toInt(), 7);
    for (const Case& c : cases) {
        // Caption and sort column are read as one string, so a caption paired with the wrong sort
        // column fails too.
        const QString row = Column(QStringLiteral("select column_name::text || '|' || sort_column from doc_list_columns "
                                                  "where doc_category_id = 77 and field_name::text = '%1'")
                                       .arg(QLatin1String(c.field)));
        EXPECT_EQ(row, QString::fromUtf8(c.caption) + QLatin1Char('|') + QString::fromUtf8(c.sort)) << c.field;
    }
}

void bindInstructionTemplate()
{
    SetDescriptorXmlTemplateV1(QStringLiteral("instruction_to_deliver"), 88);
}

TEST_F(TransitRegistrationHelpersTest, DescriptorIsBoundToVersionOneOfTheTemplate)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, xml_template_id) values (88, '4RESTR01', 5)"));
    // Only template 41 matches both name and version: 40 has the name with version 2, and 42 has
    // version 1 under another name.
    Exec(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version) values "
                        "(40, 'instruction_to_deliver', 2), (41, 'instruction_to_deliver', 1), (42, 'other', 1)"));
    RunStep(&bindInstructionTemplate);
    EXPECT_EQ(Scalar(QStringLiteral("select xml_template_id from order_descriptors where order_desc_id = 88")).toInt(), 41);
}

TEST_F(TransitRegistrationHelpersTest, MissingTemplateLeavesTheDescriptorAsItWas)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, xml_template_id) values (88, '4RESTR01', 5)"));
    // With only version 2 stored, the lookup of version 1 finds nothing. The descriptor must keep
    // template 5, neither taking 40 nor losing its value.
    Exec(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version) values "
                        "(40, 'instruction_to_deliver', 2)"));
    RunStep(&bindInstructionTemplate);
    EXPECT_EQ(Scalar(QStringLiteral("select xml_template_id from order_descriptors where order_desc_id = 88")).toInt(), 5);
}

} // namespace
