/*
 * Runs the functions that bind order descriptors to rows of xml_templates against a real database
 * and reads the outcome back with plain SQL. The fixture adds three descriptors of its own and
 * remembers how many templates there were. One group of functions finds a template by name and
 * template version and inserts the row when it is missing; the other finds it by name and format
 * version and raises an error instead. The last test repeats its bindings with statements sent at
 * once and with statements deferred, and expects the same rows and errors from both.
 */
#include "ErrorOf.h"
#include "QueryRows.h"
#include "steps/ChainStepTest.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A database the real chain has taken to version 129, where xml_templates has
// its names, template and format versions with both unique keys, and the
// descriptors point to a generation and a print template. The tests' rows
// sit beside the chain's under codes, names and ids of their own.
class DescriptorTemplateBindingsTest : public ChainStepTest<129>
{
protected:
    // The base SetUp has to come first, since it provides the database that Exec writes to. A skip
    // or fatal failure inside it returns only from the base method, so it is checked here before
    // the rows are inserted.
    void SetUp() override
    {
        ChainStepTest<129>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two formats of TSTADVICE (the old one active), one of "T17/20".
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name) values ('TSTADVICE', 'Уведомление'), ('T17/20', 'Поручение');"
            "insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive, xml_template_id) values"
            " (9140, 'TSTADVICE', 'ol_advice', 'Y', -1), (9141, 'TSTADVICE', 'ol_advice', 'N', -1),"
            " (9052, 'T17/20', 'order170', 'Y', -1)"));
        // The chain leaves templates of its own, so the tests compare against this count plus the
        // rows they add.
        templatesBefore = templateCount();
    }

    // The bindings of the test's descriptors.
    QStringList bindings() const
    {
        // Gives one "descriptor|template|print template" text per row. A null print template reads
        // as 0, so a fresh descriptor 9140 gives "9140|-1|0". The bound of 9000 leaves out
        // descriptors with lower ids.
        return rows(QStringLiteral("select order_desc_id, xml_template_id, coalesce(xml_print_template_id, 0) "
                                   "from order_descriptors where order_desc_id > 9000 order by order_desc_id"));
    }

    // The id of the template row, -1 when there is none.
    int templateId(const QString& name, int version) const
    {
        // Matches on xml_template_version, not on the format version in xml_version. The name is
        // put between quotes as it stands, so it must not contain an apostrophe.
        const QVariant id = valueDirect(db(), QStringLiteral("select xml_template_id from xml_templates "
                                                             "where xml_template_name = '%1' and xml_template_version = %2")
                                                  .arg(name)
                                                  .arg(version));
        return id.isValid() ? id.toInt() : -1;
    }

    int templateCount() const { return count(QStringLiteral("xml_templates")); }

    QStringList rows(const QString& sql) const { return rowsDirect(db(), sql); }

    // Set at the end of SetUp; it stays 0 if SetUp returned early.
    int templatesBefore = 0;
};

TEST_F(DescriptorTemplateBindingsTest, OrderTypeTemplateBindsEveryDescriptorOfTheCodeToTheRowItsInsertMade)
{
    // A row with a high id that is not the new one: taking the highest id would bind to it.
    Exec(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version) "
                        "values (900000, 'TST_OTHER', 1)"));

    // The code is passed in lower case while the descriptors hold TSTADVICE, so the match has to
    // ignore letter case.
    SetOrderTypeXmlTemplate(QStringLiteral("TST_ADVICE"), QStringLiteral("tstadvice"), 2);

    const int id = templateId(QStringLiteral("TST_ADVICE"), 2);
    // The test stops here if no row was made, because templateId then gives -1, which is also the
    // value of an unbound descriptor, and the next comparison could pass for nothing.
    ASSERT_GT(id, 0);
    EXPECT_NE(id, 900000);
    EXPECT_EQ(bindings(), QStringList({QStringLiteral("9052|-1|0"), QStringLiteral("9140|%1|0").arg(id),
                                       QStringLiteral("9141|%1|0").arg(id)}))
        << "both formats of the code, the inactive one too, and no other code";
    EXPECT_EQ(rows(QStringLiteral("select xml_template, xml_version from xml_templates where xml_template_id = %1").arg(id)),
              QStringList{QStringLiteral("<null>|<null>")})
        << "the created row holds only its name and version";

    // The same binding again, now with the code in its stored letter case.
    SetOrderTypeXmlTemplate(QStringLiteral("TST_ADVICE"), QStringLiteral("TSTADVICE"), 2);
    // The two extra rows are TST_OTHER, inserted above, and the one TST_ADVICE row; a second
    // insert would make three.
    EXPECT_EQ(templateCount(), templatesBefore + 2) << "a second run finds the row it made";
    EXPECT_EQ(templateId(QStringLiteral("TST_ADVICE"), 2), id);
}

TEST_F(DescriptorTemplateBindingsTest, DescriptorTemplateFindsTheRowByNameAndTemplateVersion)
{
    // The doubled apostrophe is SQL quoting: the stored name is O'NEIL, which is what the case
    // below passes.
    Exec(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version, xml_version) values"
                        " (900007, 'TST170', 6, '6'), (900008, 'TST170', 7, '7'), (900009, 'O''NEIL', 1, '1')"));
    struct Case
    {
        const char* what;
        QString name;
        int version;
        int expectedId; // 0: a new row
    };
    const Case cases[] = {
        {"existing version", QStringLiteral("TST170"), 7, 900008},
        {"another existing version", QStringLiteral("TST170"), 6, 900007},
        {"a name with an apostrophe", QStringLiteral("O'NEIL"), 1, 900009},
        {"a version the table lacks", QStringLiteral("TST170"), 8, 0},
    };
    for (const Case& c : cases) {
        // Descriptor 9052 is not reset between cases, so each call must replace the binding of the
        // one before. If the last call did nothing, 9052 would still hold 900009 while templateId
        // gave -1, and the comparison would fail.
        SetDescriptorXmlTemplate(c.name, c.version, 9052);
        const int bound = valueDirect(db(), QStringLiteral("select xml_template_id from order_descriptors where order_desc_id = 9052")).toInt();
        // The id of a created row is not known beforehand, so version 8 is compared with the id
        // read back from the table.
        if (c.expectedId)
            EXPECT_EQ(bound, c.expectedId) << c.what;
        else
            EXPECT_EQ(bound, templateId(c.name, c.version)) << c.what;
        EXPECT_EQ(valueDirect(db(), QStringLiteral("select xml_template_id from order_descriptors where order_desc_id = 9140")).toInt(), -1)
            << c.what << ": other descriptors stay";
    }
    // Three rows inserted above and one created for version 8; the cases that found their row
    // added nothing.
    EXPECT_EQ(templateCount(), templatesBefore + 4);
}

TEST_F(DescriptorTemplateBindingsTest, TemplateIdByFormatVersion)
{
    // The two kinds of version are set apart on purpose: "2" is the template version of row 900020
    // but the format version of 900021, so a search in the wrong column gives a different id.
    Exec(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version, xml_version) values"
                        " (900020, 'TST_REGISTER', 2, '1.0'), (900021, 'TST_REGISTER', 4, '2'),"
                        " (900022, 'TST_INSTRUCTION', 3, '1.2-')"));
    struct Case
    {
        const char* what;
        QString name;
        QString xmlVersion;
        QString expected; // the id, or the error text
    };
    const Case cases[] = {
        {"format version as text", QStringLiteral("TST_REGISTER"), QStringLiteral("1.0"), QStringLiteral("900020")},
        {"another format version", QStringLiteral("TST_REGISTER"), QStringLiteral("2"), QStringLiteral("900021")},
        {"not the template version", QStringLiteral("TST_REGISTER"), QStringLiteral("4"),
         QStringLiteral("В таблице xml_templates не найден элемент TST_REGISTER версии 4")},
        {"format version with a dash", QStringLiteral("TST_INSTRUCTION"), QStringLiteral("1.2-"), QStringLiteral("900022")},
        {"missing name", QStringLiteral("TST999"), QStringLiteral("1"),
         QStringLiteral("В таблице xml_templates не найден элемент TST999 версии 1")},
        {"apostrophes are data", QStringLiteral("x' or '1'='1"), QStringLiteral("1.0"),
         QStringLiteral("В таблице xml_templates не найден элемент x' or '1'='1 версии 1.0")},
    };
    // The id and the error text go into one string, so a case that should fail but finds a row, or
    // the reverse, shows up in a single comparison.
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
    // The index has to go first, as it would refuse the second row of the same name and format
    // version. The higher id is inserted first, so a search that took the rows in insertion order
    // would give 900031.
    Exec(QStringLiteral("drop index XmlTemplateNameVersion2;"
                        "insert into xml_templates (xml_template_id, xml_template_name, xml_template_version, xml_version) values"
                        " (900031, 'TST035', 9, '5'), (900030, 'TST035', 5, '5')"));
    EXPECT_EQ(GetXmlTemplateId(QStringLiteral("TST035"), QStringLiteral("5")), 900030);
}

TEST_F(DescriptorTemplateBindingsTest, BindingByFormatVersion)
{
    Exec(QStringLiteral("insert into xml_templates (xml_template_id, xml_template_name, xml_template_version, xml_version) values"
                        " (900040, 'TST035', 5, '5'), (900041, 'TST035_print_1', 10, '10')"));
    struct Case
    {
        const char* what;
        std::function<void()> bind;
        QStringList expected;
        QString error;
    };
    // The cases build on each other and must stay in this order: the print case expects 900040
    // left by the first, and the two failing cases expect both bindings to be still there.
    const Case cases[] = {
        {"generation template", [] { SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("TST035"), QStringLiteral("5"), 9141); },
         {QStringLiteral("9052|-1|0"), QStringLiteral("9140|-1|0"), QStringLiteral("9141|900040|0")}, QString()},
        {"print template", [] { SetDescriptorXmlPrintTemplate(QStringLiteral("TST035_print_1"), QStringLiteral("10"), 9141); },
         {QStringLiteral("9052|-1|0"), QStringLiteral("9140|-1|0"), QStringLiteral("9141|900040|900041")}, QString()},
        {"missing generation template",
         [] { SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("TST035"), QStringLiteral("6"), 9141); },
         {QStringLiteral("9052|-1|0"), QStringLiteral("9140|-1|0"), QStringLiteral("9141|900040|900041")},
         QStringLiteral("В таблице xml_templates не найден элемент TST035 версии 6")},
        {"missing print template",
         [] { SetDescriptorXmlPrintTemplate(QStringLiteral("TST035_print_1"), QStringLiteral("11"), 9141); },
         {QStringLiteral("9052|-1|0"), QStringLiteral("9140|-1|0"), QStringLiteral("9141|900040|900041")},
         QStringLiteral("В таблице xml_templates не найден элемент TST035_print_1 версии 11")},
    };
    // Run at once, and kept with the statements of a step (sent when the step
    // next asks the database something): the same bindings, the same errors.
    for (const bool kept : {false, true}) {
        // Puts the descriptors back to unbound, since the pass before leaves 9141 with both
        // templates.
        Exec(QStringLiteral("update order_descriptors set xml_template_id = -1, xml_print_template_id = null "
                            "where order_desc_id > 9000"));
        SetDeferredStatements(kept);
        for (const Case& c : cases) {
            // The flush belongs inside ErrorOf: a deferred binding may fail only when it is sent,
            // and the error has to be caught with its own case.
            EXPECT_EQ(ErrorOf([&] {
                          // Not alone: a unit of one statement runs as written.
                          ExecuteStatement(QStringLiteral("update order_codes set order_name = order_name "
                                                          "where order_type_id = 'T17/20'"));
                          c.bind();
                          FlushDeferredStatements();
                      }),
                      c.error.isEmpty() ? QStringLiteral("(no error)") : c.error)
                << c.what << (kept ? " (kept)" : "");
            EXPECT_EQ(bindings(), c.expected) << c.what << (kept ? " (kept)" : "");
        }
        SetDeferredStatements(false);
    }
}

} // namespace
