/*
 * Checks single mapped fields in both directions, each against a tiny document with the root "R".
 * For writing, a helper makes the field, feeds it a row selected from literals and compares the
 * resulting XML; for reading, a document is parsed from a string and GetXMLValue is compared with
 * the expected value. Two process-wide settings influence the results, the decimal separator and
 * the time zone, so the tests that depend on them set them first and put them back afterwards.
 * Null input runs through most of the writing tests, since a null value must leave no element
 * behind.
 */
#include "MappingTestSupport.h"

#include "core/text/MiscUtil.h"
#include "xml/XMLDocHelper.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Fields written from literal rows on the test's database.
class MappingFields : public SharedXmlDocsTest
{
protected:
    // The field written from the row into an element "R"; the element's text.
    QString Written(const std::function<IMappedFieldPtr(TXMLDocHelper*)>& make, const QString& select)
    {
        // The field is made against this document and works on its root, so the document has to
        // exist before the maker is called. What follows the XML declaration is returned with
        // whitespace collapsed, which makes the result independent of line breaks and indentation;
        // runs of spaces inside a text would be collapsed as well.
        TXMLDocHelper doc;
        doc.PrepareBlank(QStringLiteral("R"));
        const LiteralRow row(select);
        make(&doc)->WriteXML(row.Row(), doc.Root());
        QString text = doc.AsString();
        text = text.mid(text.indexOf(QLatin1String("?>")) + 2).simplified();
        return text;
    }
};

// The workstation's zone set for a test, and set back.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone) : m_saved(qgetenv("TZ"))
    {
        // The C library keeps the zone it read earlier, so tzset has to follow the change for
        // local time to use it. Both the variable and the zone belong to the whole process.
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        // A null array means that TZ was not set at all, which is different from being set to an
        // empty text; the variable is then removed and not restored as empty.
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

const QString Account = QStringLiteral("ACC12345678"); // eleven characters

// Each field of the trio that shares the account element loads its own part:
// the account (more than 8 characters), the section, or the short section id.
TEST(AccountFields, EachModeLoadsItsPart)
{
    // A value left as QVariant() is a part the text does not carry. "ACC12345678/KRZD/0042" gives
    // the account and section 0042, while "S001", with four characters, is too short for an
    // account and is taken as the section id.
    const struct
    {
        QString text;
        QVariant account, section, sectionId;
    } cases[] = {
        {Account + QStringLiteral("/KRZD/0042"), Account, QStringLiteral("0042"), QVariant()},
        {Account, Account, QVariant(), QVariant()},
        {QStringLiteral("S001"), QVariant(), QVariant(), QStringLiteral("S001")},
        {QString(), QVariant(), QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TXMLDocHelper doc;
        doc.LoadFromString(QStringLiteral("<R><Acct>%1</Acct></R>").arg(c.text));
        // The order matches the modes of TAccountWithSectionIdField: 0 is the account, 1 the
        // section, 2 the section id.
        const QVariant expected[] = {c.account, c.section, c.sectionId};
        for (int mode = 0; mode < 3; ++mode) {
            TAccountWithSectionIdField field(&doc, 0, mode, QStringLiteral("sid"), QStringLiteral("sec"),
                                             QStringLiteral("acc"), QStringLiteral("Acct"), QStringLiteral("col"));
            EXPECT_EQ(field.GetXMLValue(0, doc.Root()), expected[mode]) << "mode " << mode;
        }
        // The numbering differs between the two classes: TAccountField loads the section in mode
        // 2, where TAccountWithSectionIdField loads the section id.
        TAccountField section(&doc, 0, 2, QStringLiteral("sec"), QStringLiteral("acc"), QStringLiteral("Acct"),
                              QStringLiteral("col"));
        EXPECT_EQ(section.GetXMLValue(0, doc.Root()), c.section);
    }
}

// The account element holds the account with "/KRZD/" and the section, the
// account alone, or (for the kind with a section id) the section id; no
// account writes nothing for the plain kind.
TEST_F(MappingFields, AccountsAreWrittenComposed)
{
    const auto plain = [](TXMLDocHelper* doc) -> IMappedFieldPtr {
        return std::make_shared<TAccountField>(doc, 0, 0, QStringLiteral("sec"), QStringLiteral("acc"),
                                               QStringLiteral("Acct"), QStringLiteral("acc"));
    };
    // Mode 2 loads only the section id, yet the cases below show that writing in this mode still
    // composes the full account text when there is an account.
    const auto withId = [](TXMLDocHelper* doc) -> IMappedFieldPtr {
        return std::make_shared<TAccountWithSectionIdField>(doc, 0, 2, QStringLiteral("sid"), QStringLiteral("sec"),
                                                            QStringLiteral("acc"), QStringLiteral("Acct"),
                                                            QStringLiteral("sid"));
    };
    // The account decides what is written: with one, the section id is ignored; without one, the
    // section is dropped, and the kind with an id falls back to S001. A section is never written
    // alone.
    const struct
    {
        const char* row;
        const char* plain;
        const char* withId;
    } cases[] = {
        {"'ACC12345678' as acc, '0042' as sec, 'S001' as sid", "<R><Acct>ACC12345678/KRZD/0042</Acct></R>",
         "<R><Acct>ACC12345678/KRZD/0042</Acct></R>"},
        {"'ACC12345678' as acc, null as sec, 'S001' as sid", "<R><Acct>ACC12345678</Acct></R>",
         "<R><Acct>ACC12345678</Acct></R>"},
        {"null as acc, '0042' as sec, 'S001' as sid", "<R/>", "<R><Acct>S001</Acct></R>"},
        {"null as acc, '0042' as sec, null as sid", "<R/>", "<R/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QString select = QStringLiteral("select ") + QLatin1String(c.row);
        EXPECT_EQ(Written(plain, select), QLatin1String(c.plain));
        EXPECT_EQ(Written(withId, select), QLatin1String(c.withId));
    }
}

// The security is written as its code, "###" and its short name; a code that
// securities does not know is written with an empty name, and a code holding
// an apostrophe finds its row.
TEST_F(MappingFields, SecuritiesAreWrittenWithTheirShortNames)
{
    // The doubled apostrophes are SQL escapes, so the stored code is T54'01 and the stored name
    // begins with Д'.
    Exec(QStringLiteral("insert into securities (security_c, short_name) values ('T54''01', 'Д''Артаньян ао'), "
                        "('T54-02', 'Банк ао')"));
    const auto security = [](TXMLDocHelper* doc) -> IMappedFieldPtr {
        return std::make_shared<TSecurityField>(doc, 0, 0, QStringLiteral("Scty"), QStringLiteral("security_code"));
    };
    EXPECT_EQ(Written(security, QStringLiteral("select 'T54-02' as security_code")),
              QStringLiteral("<R><Scty>T54-02###Банк ао</Scty></R>"));
    EXPECT_EQ(Written(security, QStringLiteral("select 'T54''01' as security_code")),
              QStringLiteral("<R><Scty>T54'01###Д'Артаньян ао</Scty></R>"));
    EXPECT_EQ(Written(security, QStringLiteral("select 'T54-99' as security_code")),
              QStringLiteral("<R><Scty>T54-99###</Scty></R>"));
    // A null code writes no element, whereas the unknown code above still writes its "###". The
    // cast gives the bare null a text type.
    EXPECT_EQ(Written(security, QStringLiteral("select null::text as security_code")), QStringLiteral("<R/>"));

    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<R><Scty>T54-02###Банк ао</Scty></R>"));
    // Part 0 reads what stands before "###" and part 3 what stands after it.
    for (int part : {0, 3}) {
        const QVariant expected = part == 0 ? QVariant(QStringLiteral("T54-02")) : QVariant(QStringLiteral("Банк ао"));
        EXPECT_EQ(TSecurityField(&doc, 0, part, QStringLiteral("Scty"), QStringLiteral("c")).GetXMLValue(0, doc.Root()),
                  expected);
    }
}

// A decimal is written with "." by the decimal kind whatever the
// workstation's separator; the plain kind writes the workstation's.
TEST_F(MappingFields, DecimalsAreWrittenWithAPoint)
{
    // The separator is shared by the whole program. The previous one is kept, and it is restored
    // before the results are compared.
    const QChar saved = SetDecimalSeparator(QLatin1Char(','));
    const auto decimal = [](TXMLDocHelper* doc) -> IMappedFieldPtr {
        return std::make_shared<TBCDField>(doc, 0, QStringLiteral("Amt"), QStringLiteral("amount"));
    };
    // This constructor takes an attribute name before the path. With an empty path the attribute
    // lands on the mapping's own node, here the root.
    const auto attribute = [](TXMLDocHelper* doc) -> IMappedFieldPtr {
        return std::make_shared<TBCDField>(doc, 0, QStringLiteral("v"), QString(), QStringLiteral("amount"));
    };
    const auto plain = [](TXMLDocHelper* doc) -> IMappedFieldPtr {
        return std::make_shared<TStringField>(doc, 0, QStringLiteral("Amt"), QStringLiteral("amount"));
    };
    // The scale of four makes the database deliver 1234.5600, so the expected 1234.56 also shows
    // that trailing zeros are dropped, in the decimal kind and in the plain one.
    const QString row = QStringLiteral("select 1234.5600::numeric(18, 4) as amount");
    const QString asDecimal = Written(decimal, row);
    const QString asAttribute = Written(attribute, row);
    const QString asText = Written(plain, row);
    SetDecimalSeparator(saved);
    EXPECT_EQ(asDecimal, QStringLiteral("<R><Amt>1234.56</Amt></R>"));
    EXPECT_EQ(asAttribute, QStringLiteral("<R v=\"1234.56\"/>"));
    EXPECT_EQ(asText, QStringLiteral("<R><Amt>1234,56</Amt></R>"));
}

// A number is written in Russian words; a text that is no number writes nothing.
TEST_F(MappingFields, NumbersAreWrittenInWords)
{
    const auto words = [](TXMLDocHelper* doc) -> IMappedFieldPtr {
        return std::make_shared<TNumToStringField>(doc, 0, QStringLiteral("W"), QStringLiteral("v"));
    };
    // The words are looked for inside the text and not compared with the whole of it, so whatever
    // else the field writes around them does not matter.
    const QString written = Written(words, QStringLiteral("select 21::numeric(18, 2) as v"));
    EXPECT_TRUE(written.startsWith(QStringLiteral("<R><W>")) && written.contains(QStringLiteral("двадцать одна")))
        << written.toStdString();
    // A text that cannot be turned into a number is treated like null: no element and no
    // exception.
    EXPECT_EQ(Written(words, QStringLiteral("select 'двадцать'::varchar as v")), QStringLiteral("<R/>"));
    EXPECT_EQ(Written(words, QStringLiteral("select null::numeric as v")), QStringLiteral("<R/>"));
}

// A fixed value is written as the element's text, never as an attribute;
// a NULL one writes nothing.
TEST_F(MappingFields, FixedValuesAreWrittenAsText)
{
    // The inner lambda takes its own copy of the value, so the maker does not depend on the
    // temporary passed in.
    const auto fixed = [](const QVariant& value) {
        return [value](TXMLDocHelper* doc) -> IMappedFieldPtr {
            // The backslash separates levels of the path: A is created below the root and B inside
            // it.
            return std::make_shared<TXMLStaticField>(doc, value, QStringLiteral("A\\B"));
        };
    };
    EXPECT_EQ(Written(fixed(QStringLiteral("GF652")), QStringLiteral("select 1 as x")),
              QStringLiteral("<R><A><B>GF652</B></A></R>"));
    // A null value does not create even the outer A, so no empty shell is left in the document.
    EXPECT_EQ(Written(fixed(QVariant()), QStringLiteral("select 1 as x")), QStringLiteral("<R/>"));
}

// The date and date-time kinds each write their own form of one moment.
TEST_F(MappingFields, DateTimeKindsWriteTheirForms)
{
    // The row's timestamp has no zone and is taken as local time, so the zone must be fixed:
    // Moscow is three hours ahead of UTC, which turns 14:15:16.789 into 11:15:16.789Z or adds
    // +03:00.
    const ZoneScope zone("Europe/Moscow");
    // One moment goes through each kind. The XML Schema and UTC date-times keep the milliseconds,
    // the simple and order date-times drop them, and the date kinds drop the time as well. Without
    // a path nothing is written, even though there is a value.
    const struct
    {
        const char* kind;
        std::function<IMappedFieldPtr(TXMLDocHelper*)> make;
        const char* written;
    } cases[] = {
        {"xs dateTime",
         [](TXMLDocHelper* d) { return std::make_shared<TXSDateTimeField>(d, 0, QStringLiteral("D"), QStringLiteral("t")); },
         "<R><D>2024-05-17T14:15:16.789+03:00</D></R>"},
        {"UTC",
         [](TXMLDocHelper* d) { return std::make_shared<TUTCDateTimeField>(d, 0, QStringLiteral("D"), QStringLiteral("t")); },
         "<R><D>2024-05-17T11:15:16.789Z</D></R>"},
        {"simple",
         [](TXMLDocHelper* d) {
             return std::make_shared<TSimpleDateTimeField>(d, 0, QStringLiteral("D"), QStringLiteral("t"));
         },
         "<R><D>2024-05-17T14:15:16</D></R>"},
        {"order date-time",
         [](TXMLDocHelper* d) {
             // The second argument is an attribute name; empty here, so the value becomes the text
             // of D.
             return TCustomDateTimeField::CreateDateTime<TOrderDateTimeField>(d, QString(), QStringLiteral("D"),
                                                                              QStringLiteral("t"));
         },
         "<R><D>2024-05-17 14:15:16</D></R>"},
        {"order date as attribute",
         [](TXMLDocHelper* d) {
             // With the attribute name "on" the date goes into that attribute, and D itself has no
             // text.
             return TCustomDateTimeField::CreateDate<TOrderDateField>(d, QStringLiteral("on"), QStringLiteral("D"),
                                                                      QStringLiteral("t"));
         },
         "<R><D on=\"2024-05-17\"/></R>"},
        {"xs date",
         [](TXMLDocHelper* d) { return std::make_shared<TXSDateField>(d, 0, QStringLiteral("D"), QStringLiteral("t")); },
         "<R><D>2024-05-17</D></R>"},
        {"no path",
         [](TXMLDocHelper* d) { return std::make_shared<TUTCDateTimeField>(d, 0, QString(), QStringLiteral("t")); },
         "<R/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Written(c.make, QStringLiteral("select timestamp '2024-05-17 14:15:16.789' as t")),
                  QLatin1String(c.written));
        EXPECT_EQ(Written(c.make, QStringLiteral("select null::timestamp as t")), QStringLiteral("<R/>"));
    }
}

// The date-times read back: XML Schema forms and the form the order
// date-times are written in; the simple kind gives UTC.
TEST(DateTimeFields, WrittenFormsReadBack)
{
    const ZoneScope zone("Europe/Moscow");
    // Built without a zone, this is local time, so the zone has to be set before it is compared:
    // 14:15:16 here is the same moment as 11:15:16Z.
    const QDateTime local(QDate(2024, 5, 17), QTime(14, 15, 16));
    const struct
    {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2024-05-17 14:15:16", local},
        {"2024-05-17T14:15:16", local},
        {"2024-05-17T11:15:16Z", local},
        {"2024-05-17T14:15:16.000+03:00", local},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TXMLDocHelper doc;
        doc.LoadFromString(QStringLiteral("<R><D>%1</D></R>").arg(QLatin1String(c.text)));
        const QVariant read = TXSDateTimeField(&doc, 0, QStringLiteral("D"), QStringLiteral("t")).GetXMLValue(0, doc.Root());
        // QDateTime compares moments and not their representation, so one expected value serves
        // the forms with Z, with an offset and with neither.
        EXPECT_EQ(read.toDateTime(), c.expected);
        const QVariant utc = TSimpleDateTimeField(&doc, 0, QStringLiteral("D"), QStringLiteral("t")).GetXMLValue(0, doc.Root());
        // The comparison of moments would not notice a value left in local time, so the UTC form
        // is checked separately.
        EXPECT_EQ(utc.toDateTime().timeSpec(), Qt::UTC);
        EXPECT_EQ(utc.toDateTime(), c.expected);
    }
    // A day-first date is not one of the accepted forms and raises an error, while an empty
    // element is no error and reads as null.
    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<R><D>17.05.2024</D><E/></R>"));
    EXPECT_THROW(TXSDateTimeField(&doc, 0, QStringLiteral("D"), QStringLiteral("t")).GetXMLValue(0, doc.Root()),
                 EConvertError);
    EXPECT_TRUE(TXSDateTimeField(&doc, 0, QStringLiteral("E"), QStringLiteral("t")).GetXMLValue(0, doc.Root()).isNull());
}

// Texts read are cut to the maximum length; without a path the mapping's own
// node is read.
TEST(StringFields, TextsAreCutWhenRead)
{
    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<R><N>abcdef</N></R>"));
    // This node stands in for the mapping's own node when a field is made without a path.
    xmlNodePtr n = doc.NodeByName(doc.Root(), QStringLiteral("N"));
    // The second argument is the maximum length: with 3, "abcdef" becomes "abc".
    EXPECT_EQ(TStringField(&doc, 3, QStringLiteral("N"), QStringLiteral("c")).GetXMLValue(0, doc.Root()),
              QVariant(QStringLiteral("abc")));
    EXPECT_EQ(TStringField(&doc, 4, QString(), QStringLiteral("c")).GetXMLValue(0, n), QVariant(QStringLiteral("abcd")));
    // A path that finds no element gives null and not an empty text.
    EXPECT_TRUE(TStringField(&doc, 0, QStringLiteral("None"), QStringLiteral("c")).GetXMLValue(0, doc.Root()).isNull());
    // The field that writes numbers in words works in one direction: reading through it is an
    // assertion failure, whatever the element holds.
    EXPECT_THROW(TNumToStringField(&doc, 0, QStringLiteral("N"), QStringLiteral("c")).GetXMLValue(0, doc.Root()),
                 EAssertionFailed);
}

// A looked-up value is found with the row's values bound; no row writes nothing.
TEST_F(MappingFields, LookupsBindTheRowsValues)
{
    // The stored code is T54'01. If the lookup pasted the value into its SQL, that apostrophe
    // would end the literal early, so finding the row shows that the value is bound.
    Exec(QStringLiteral("insert into securities (security_c, short_name) values ('T54''01', 'Имя')"));
    // The names in the list are columns of the row being written, and each feeds the query
    // parameter of the same name, here :code.
    const auto lookup = [](TXMLDocHelper* doc) -> IMappedFieldPtr {
        return std::make_shared<TXMLLookupField>(doc, QStringList{QStringLiteral("code")},
                                                 QStringLiteral("select short_name from securities where security_c = :code"),
                                                 QStringLiteral("Nm"));
    };
    EXPECT_EQ(Written(lookup, QStringLiteral("select 'T54''01' as code")), QStringLiteral("<R><Nm>Имя</Nm></R>"));
    // T54 is only the beginning of the stored code. The query compares whole values, finds no row,
    // and the element is left out.
    EXPECT_EQ(Written(lookup, QStringLiteral("select 'T54' as code")), QStringLiteral("<R/>"));
}

} // namespace
