// The counterparties directory's rules and its XML export.
#include "directories/items/ReestrContragents.h"

#include "../testsupport/QStringPrinter.h"

#include "core/data/KVBClientDataSet.h"
#include "xml/XMLDocHelper.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

// Checks the counterparties export and the small rule functions beside it. Three data sets, for
// counterparties, documents and accounts, are filled in memory and tied together by contragent_id;
// WriteContragentsXML turns them into a file, which is read back and flattened into one line per
// element for comparison with a literal list. The export tests share a fixture that fills the data
// anew for each test and writes into a temporary directory. The rule tests need no fixture: they
// run tables of inputs and expected results through the functions.
void Define_ReestrContragentsTest(TKVBClientDataSet& data, const QStringList& names, const QString& dateField = QString())
{
    for (const QString& name : names) {
        TFieldDef def;
        def.name = name;
        // The key is an integer, the one field named by dateField is a date and the rest are
        // strings. Only the documents pass a date field, doc_date, so that the export gets a real
        // date to format.
        def.type = name == QLatin1String("contragent_id") ? ftInteger : (name == dateField ? ftDate : ftString);
        def.size = 255;
        data.FieldDefs().push_back(def);
    }
    // The data set is created from the definitions collected above, so the loop has to finish
    // first.
    data.CreateDataSet();
}

void AddRow(TKVBClientDataSet& data, const QVariantList& values)
{
    data.Append();
    // Values go in by position, so a row must list them in the order given to
    // Define_ReestrContragentsTest. A null QVariant is skipped and its field stays unset, while an
    // empty string is written as a value.
    for (int i = 0; i < values.size(); ++i)
        if (!values.at(i).isNull())
            data.Fields(i).SetValue(values.at(i));
    data.Post();
}

// Every element of the file as "path=text" for leaves and "path" for the
// others, in document order.
QStringList Outline(const QString& fileName)
{
    TXMLDocHelper xml;
    xml.LoadFromFile(fileName, true);
    QStringList lines;
    // Held in a std::function captured by reference because the lambda calls itself for child
    // elements.
    std::function<void(xmlNodePtr, const QString&)> walk = [&](xmlNodePtr node, const QString& prefix) {
        const QString path = prefix + QString::fromUtf8(reinterpret_cast<const char*>(node->name));
        bool hasElement = false;
        // Text between tags is a child node too, so only element children make a node a parent. An
        // element holding nothing but text counts as a leaf.
        for (xmlNodePtr child = node->children; child; child = child->next)
            hasElement = hasElement || child->type == XML_ELEMENT_NODE;
        if (hasElement) {
            // The parent's line comes before those of its children. Repeated elements therefore
            // show as repeated path lines, as with the two entity_reg_dtls of the first
            // counterparty.
            lines << path;
            for (xmlNodePtr child = node->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    walk(child, path + QLatin1Char('/'));
        } else {
            // libxml hands over an allocated copy that must be released with xmlFree, after
            // QString has copied it. An empty element would give "path=", so one written by
            // mistake shows up in the comparison.
            xmlChar* text = xmlNodeGetContent(node);
            lines << path + QLatin1Char('=') + QString::fromUtf8(reinterpret_cast<const char*>(text));
            xmlFree(text);
        }
    };
    walk(xml.Root(), QString());
    return lines;
}

// Holds three counterparties chosen to reach different branches of the export: a legal entity with
// everything, a natural person with gaps, and a nearly bare legal entity.
class ContragentsExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Define_ReestrContragentsTest(contragents, {"contragent_id", "person_code", "short_name", "name", "country_code", "postal_index",
                             "postal_address", "f_or_p", "ogrn", "bic", "inn", "okpo"});
        Define_ReestrContragentsTest(docs, {"contragent_id", "doc_type", "doc_type_name", "doc_ser", "doc_num", "doc_date", "org",
                      "doc_place"},
               QStringLiteral("doc_date"));
        Define_ReestrContragentsTest(accounts, {"contragent_id", "account_code", "account_type", "schema_type", "security_c", "state_regi",
                          "comment", "id_type", "organization", "scheme_name"});
        // A legal entity with an "OTHR" and a plain document and one account.
        AddRow(contragents, {1, "REG1  ", "Рег  ", "Регистратор", "RU", "101000", "Москва", "LEGL", "1027700000001",
                             "", "7700000001", "12345678"});
        // The blanks at the end of the type name are there to be trimmed: the expected narrative
        // has none. The place in the last field has no element in the expected output.
        AddRow(docs, {1, "OTHR", "Свидетельство  ", "АБ", "77-1", QDate(2001, 2, 3), "ИФНС", "Москва"});
        // This type has a name as well, yet no narrative is expected for it; for a legal entity
        // only "OTHR" brings one.
        AddRow(docs, {1, "GRN", "Запись", "", "1027", QDate(2002, 12, 31), "", ""});
        AddRow(accounts, {1, "ACC-1", "S", "PARTAD_RCI", "", "", "", "", "", ""});
        // A natural person with a "00" and an undated "21" document, no OKPO, no accounts.
        AddRow(contragents, {2, "PERS", "Иванов", "Иванов И.И.", "RU", "", "", "INDV", "", "", "", ""});
        // For a natural person "00" plays the part that "OTHR" plays above: its name is written as
        // the narrative, while that of "21" below is not.
        AddRow(docs, {2, "00", "Иной документ", "", "1", QDate(2010, 1, 5), "", ""});
        AddRow(docs, {2, "21", "Паспорт", "4500", "123456", QVariant(), "ОВД", ""});
        // A legal entity without documents and accounts.
        AddRow(contragents, {3, "BARE", "", "", "", "", "", "LEGL", "", "", "", ""});
        // Only the path is made here; nothing exists under it until a test writes the file.
        file = dir.filePath(QStringLiteral("out.xml"));
    }

    // Members rather than locals, since SetUp fills them and the test bodies export them.
    TKVBClientDataSet contragents, docs, accounts;
    QTemporaryDir dir;
    QString file;
};

TEST_F(ContragentsExport, WritesEachCounterpartyWithItsDocumentsAndAccountsLeavingOutEmptyElements)
{
    WriteContragentsXML(contragents, docs, accounts, file);
    // Comparing whole lists fixes the order, the number and the absence of elements at once. The
    // third counterparty shrinks to its code and LEGL, without even an empty partad_address, while
    // for the second a country alone is enough to keep that element.
    const QStringList expected{
        "CONTRAGENTS_REG_DEP",
        "CONTRAGENTS_REG_DEP/contragent",
        "CONTRAGENTS_REG_DEP/contragent/code=REG1",
        "CONTRAGENTS_REG_DEP/contragent/short_name=Рег",
        "CONTRAGENTS_REG_DEP/contragent/name=Регистратор",
        "CONTRAGENTS_REG_DEP/contragent/partad_address",
        "CONTRAGENTS_REG_DEP/contragent/partad_address/country=RU",
        "CONTRAGENTS_REG_DEP/contragent/partad_address/index=101000",
        "CONTRAGENTS_REG_DEP/contragent/partad_address/address=Москва",
        "CONTRAGENTS_REG_DEP/contragent/individual_or_entity=LEGL",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_doc_type",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_doc_type/entity_reg_doc_type_code=OTHR",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_doc_type/narrative=Свидетельство",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_doc_part=АБ",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_num=77-1",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/date_of_incorporation=2001-02-03",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_org=ИФНС",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_doc_type",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_doc_type/entity_reg_doc_type_code=GRN",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/reg_num=1027",
        "CONTRAGENTS_REG_DEP/contragent/entity_reg_dtls/date_of_incorporation=2002-12-31",
        "CONTRAGENTS_REG_DEP/contragent/ogrn=1027700000001",
        "CONTRAGENTS_REG_DEP/contragent/inn=7700000001",
        "CONTRAGENTS_REG_DEP/contragent/okpo=12345678",
        "CONTRAGENTS_REG_DEP/contragent/account_dtls",
        "CONTRAGENTS_REG_DEP/contragent/account_dtls/account_id=ACC-1",
        "CONTRAGENTS_REG_DEP/contragent/account_dtls/account_type=S",
        "CONTRAGENTS_REG_DEP/contragent/account_dtls/for_documents=PARTAD_RCI",
        "CONTRAGENTS_REG_DEP/contragent",
        "CONTRAGENTS_REG_DEP/contragent/code=PERS",
        "CONTRAGENTS_REG_DEP/contragent/short_name=Иванов",
        "CONTRAGENTS_REG_DEP/contragent/name=Иванов И.И.",
        "CONTRAGENTS_REG_DEP/contragent/partad_address",
        "CONTRAGENTS_REG_DEP/contragent/partad_address/country=RU",
        "CONTRAGENTS_REG_DEP/contragent/individual_or_entity=INDV",
        "CONTRAGENTS_REG_DEP/contragent/individual_document",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_type",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_type/individual_document_type_code=00",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_type/narrative=Иной документ",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_num=1",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_date=2010-01-05",
        "CONTRAGENTS_REG_DEP/contragent/individual_document",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_type",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_type/individual_document_type_code=21",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_ser=4500",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/doc_num=123456",
        "CONTRAGENTS_REG_DEP/contragent/individual_document/org=ОВД",
        "CONTRAGENTS_REG_DEP/contragent",
        "CONTRAGENTS_REG_DEP/contragent/code=BARE",
        "CONTRAGENTS_REG_DEP/contragent/individual_or_entity=LEGL",
    };
    EXPECT_EQ(Outline(file), expected);
}

TEST_F(ContragentsExport, ReplacesAnExistingFile)
{
    {
        // The inner scope closes the file before the export, so all 100000 bytes are on disk and
        // no handle is open when it is replaced.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    WriteContragentsXML(contragents, docs, accounts, file);
    // Reading the root back shows that the result parses, which leftover filler after the closing
    // tag would prevent. The size check below would also catch a file overwritten without being
    // cut short.
    EXPECT_EQ(Outline(file).first(), QStringLiteral("CONTRAGENTS_REG_DEP"));
    EXPECT_LT(QFile(file).size(), 100000);
}

TEST(ContragentRules, SchemaTypeIsShownCaseBlindAndWrittenAsListed)
{
    const struct
    {
        // The text as stored, in whatever case: "partad_rci" gives index 1, and index 1 gives back
        // "PARTAD_RCI". An unlisted text gives -1, which turns into an empty string on the way
        // back.
        const char* stored;
        int index;
        const char* written;
    } cases[] = {{"PARTAD", 0, "PARTAD"}, {"partad_rci", 1, "PARTAD_RCI"}, {"ForAll", 2, "FORALL"},
                 {"", -1, ""},         {"OTHER", -1, ""}};
    for (const auto& c : cases) {
        const int index = ContragentSchemaTypeIndex(QString::fromLatin1(c.stored));
        EXPECT_EQ(index, c.index) << c.stored;
        EXPECT_EQ(ContragentSchemaTypeOfIndex(index), QString::fromLatin1(c.written)) << c.stored;
    }
    // The captions are looked up with the index of the type, so both lists must keep the same
    // order.
    EXPECT_EQ(ContragentSchemaCaptions().at(ContragentSchemaTypeIndex(QStringLiteral("partad_rci"))),
              QStringLiteral("Для паев"));
}

TEST(ContragentRules, TheAccountTypesNameIsTheOneListedForTheCode)
{
    // Entries have the form "code=name". "010" stands next to "01", and "0" is asked for below, to
    // show that the whole code must match and not just its beginning.
    const QStringList types{QStringLiteral("01=Счет владельца"), QStringLiteral("010=Другой"),
                            QStringLiteral("02=Счет номинального держателя")};
    const struct
    {
        const char* code;
        const char* name;
    } cases[] = {{"01", "Счет владельца"}, {"02", "Счет номинального держателя"}, {"0", ""}, {"03", ""}, {"", ""}};
    // The names are Cyrillic and need fromUtf8; the codes are plain ASCII, so fromLatin1 is
    // enough.
    for (const auto& c : cases)
        EXPECT_EQ(ContragentAccountTypeName(types, QString::fromLatin1(c.code)), QString::fromUtf8(c.name)) << c.code;
}

TEST(ContragentRules, PostcodeTakesOnlyCapitalLatinLettersAndDigits)
{
    EXPECT_TRUE(ContragentPostcodeValid(QStringLiteral("AB12")));
    EXPECT_TRUE(ContragentPostcodeValid(QString()));
    // One case each for small letters, a blank and a hyphen.
    for (const char* bad : {"ab12", "12 3", "12-3"})
        EXPECT_FALSE(ContragentPostcodeValid(QString::fromLatin1(bad))) << bad;
    // The letter looks like the Latin one but is a different character, so the rule has to go by
    // character code and not by appearance.
    EXPECT_FALSE(ContragentPostcodeValid(QStringLiteral("1А"))); // Cyrillic A
    // Character 8 is Backspace: the key filter has to let it through although it is neither a
    // letter nor a digit.
    EXPECT_TRUE(ContragentPostcodeKeyAllowed(QChar(8)));
    EXPECT_TRUE(ContragentPostcodeKeyAllowed(QChar('Z')));
    EXPECT_FALSE(ContragentPostcodeKeyAllowed(QChar('z')));
    EXPECT_EQ(sContragentPostcodeError,
              QStringLiteral("Поле \"Индекс\" может содержать только заглавные латинские буквы и цифры"));
}

TEST(ContragentRules, ANaturalPersonHasNoOgrnAndANewRowGetsDocumentType21)
{
    const struct
    {
        const char* fOrP;
        // Both false means the row is only being viewed. The OGRN is then still read-only for INDV
        // but is not cleared, so looking at a row does not change it.
        bool editing, inserting;
        const char* documType;
        bool readOnly, clear;
        // Empty when no type is to be set. "21" comes only for an INDV row being inserted with no
        // type yet; a type already there, such as "10", is left alone.
        const char* newType;
    } cases[] = {
        {"INDV", false, true, "", true, true, "21"},  {"INDV", false, true, "10", true, true, ""},
        {"INDV", true, false, "", true, true, ""},    {"INDV", false, false, "", true, false, ""},
        {"LEGL", false, true, "", false, false, ""},
    };
    for (const auto& c : cases) {
        const TContragentTypeRule rule = ContragentTypeRule(QString::fromLatin1(c.fOrP), c.editing, c.inserting,
                                                            QString::fromLatin1(c.documType));
        EXPECT_EQ(rule.ogrnReadOnly, c.readOnly) << c.fOrP;
        EXPECT_EQ(rule.clearOgrn, c.clear) << c.fOrP << c.editing << c.inserting;
        EXPECT_EQ(rule.documTypeForNewRow, QString::fromLatin1(c.newType)) << c.documType;
    }
}

} // namespace
