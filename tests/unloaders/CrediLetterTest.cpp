// The credit letter: its file written from its row in the order of its
// elements, read back into the same row, refused when a value does not fit,
// and its row copied under a new operation reference.

#include "CrediDealTestSupport.h"

#include "core/text/StrUtils.h"
#include "documents/transit/OperationReference.h"
#include "unloaders/creditdeals/CrediLetterUnloader.h"

namespace {

const struct LetterFormat
{
    const char* className;
    int docVersionId;
    int schemaKey; // of the version's schema in xml_schemas
    const char* version;
} kFormats_CrediLetterTest[] = {
    {"TCrediLetterUnloader", CrediDealTest::Letter10, 9, "1.0"},
    {"TCrediLetterUnloader_v2_0", CrediDealTest::Letter20, 15, "2.0"},
};

} // namespace

class CrediLetterTest : public CrediDealTest
{
protected:
    // A transit document of its own id and date (the reference is made of
    // them) from the originator; its current version.
    int AddNumberedLetter(int docId, const QString& originator)
    {
        Bound(QStringLiteral("insert into documents (doc_id, doc_date, doc_type, doc_num, doc_status, keep_status, "
                             "doc_read, user_created) values (?, timestamp '2024-03-05 00:00:00', 'TRANZIT', 'CL', "
                             "'EDIT', 'WORK', 'N', 'Y')"),
              {docId});
        return Bound(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                    "delivery_timed_out, order_desc_id, originator_code) values (?, 'Y', 'N', 'N', 'N', "
                                    "311, ?) returning tranzit_doc_id"),
                     {docId, originator})
            .toInt();
    }

    // A document id below 100 that no document has.
    int FreeSmallDocId()
    {
        return Bound(QStringLiteral("select min(g) from generate_series(10, 99) g "
                                    "where not exists (select 1 from documents where doc_id = g)"))
            .toInt();
    }
};

// Each version's writer, chosen by the program's writer from the document's
// format version, writes a file its version's schema accepts; the file is
// taken by that version's reader, read into the same row and written again
// the same.
TEST_F(CrediLetterTest, EachVersionWritesItsSchemasFileAndReadsItBackIntoTheSameRow)
{
    for (const LetterFormat& f : kFormats_CrediLetterTest) {
        SCOPED_TRACE(f.className);
        const QString className = QLatin1String(f.className);
        int version = 0;
        const int doc = AddLetter(f.docVersionId, version);
        FillLetter(version);
        const QString first = Write(doc, className + QStringLiteral("-1.xml"));
        EXPECT_TRUE(Body(first).contains(QStringLiteral("<version>%1</version>").arg(QLatin1String(f.version))));
        EXPECT_EQ(SchemaVerdict(first, f.schemaKey), QStringLiteral("(valid)"));

        std::unique_ptr<TCustomDocUnloader> reader;
        ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
        EXPECT_EQ(reader->ClassName(), className);

        int loaded = 0;
        const int loadedDoc = AddLetter(f.docVersionId, loaded);
        reader->LoadFromFile(first, loadedDoc, loaded);
        // the quantity comes back with the workstation's separator
        EXPECT_EQ(Letter(loaded), Letter(version).replace(QStringLiteral("1 500,5"), DotToDecimalSeparator(QStringLiteral("1500.5"))));
        Bound(QStringLiteral("update documents set doc_num = (select doc_num from documents where doc_id = ?) "
                             "where doc_id = ?"),
              {doc, loadedDoc});
        EXPECT_EQ(Body(Write(loadedDoc, className + QStringLiteral("-2.xml"))), Body(first));
    }
}

TEST_F(CrediLetterTest, TheElementsAreWrittenInTheirOrder)
{
    int version = 0;
    const int doc = AddLetter(Letter10, version);
    FillLetter(version);
    EXPECT_EQ(Body(WriteBy(QStringLiteral("TCrediLetterUnloader"), doc, QStringLiteral("letter.xml"))),
              QStringLiteral("<CREDI_LETTER><version>1.0</version><header><doc_num>CL-%1</doc_num><doc_date>"
                             "<date>2024-05-17</date></doc_date></header><operation_ref>MC00012170524001</operation_ref>"
                             "<letter_code>A</letter_code><debtor><code>MC0001200000</code><account>ACC-0042</account>"
                             "<section>36000000000000017</section></debtor><credi_sec><kvb_code>RU000A0JX0J2</kvb_code>"
                             "<qty>1500.5</qty></credi_sec><part_exec>Yes</part_exec></CREDI_LETTER>")
                  .arg(doc));
}

// The 2.0 file is the 1.0 file with another version text, and each schema
// refuses the other's file.
TEST_F(CrediLetterTest, TheSecondVersionDiffersInItsVersionTextOnly)
{
    int version = 0;
    const int doc = AddLetter(Letter10, version);
    FillLetter(version, QStringLiteral("N"));
    const QString first = WriteBy(QStringLiteral("TCrediLetterUnloader"), doc, QStringLiteral("v1.xml"));
    const QString second = WriteBy(QStringLiteral("TCrediLetterUnloader_v2_0"), doc, QStringLiteral("v2.xml"));
    EXPECT_EQ(Body(second),
              Body(first).replace(QStringLiteral("<version>1.0</version>"), QStringLiteral("<version>2.0</version>")));
    EXPECT_NE(Body(second), Body(first));
    EXPECT_NE(SchemaVerdict(first, 15), QStringLiteral("(valid)"));
    EXPECT_NE(SchemaVerdict(second, 9), QStringLiteral("(valid)"));
}

// The schema refuses what the reader would refuse or could not store.
TEST_F(CrediLetterTest, TheSchemaRefusesWhatTheReaderCannotStore)
{
    int version = 0;
    const int doc = AddLetter(Letter10, version);
    FillLetter(version);
    const QString file = WriteBy(QStringLiteral("TCrediLetterUnloader"), doc, QStringLiteral("valid.xml"));
    ASSERT_EQ(SchemaVerdict(file, 9), QStringLiteral("(valid)"));
    const std::pair<const char*, const char*> faults[] = {
        {"<letter_code>A</letter_code>", "<letter_code>AB</letter_code>"},
        {"MC00012170524001", "MC00012170524001X"},
        {"<qty>1500.5</qty>", "<qty>1 500,5</qty>"},
        {"<part_exec>Yes</part_exec>", "<part_exec>yes</part_exec>"},
        {"<version>1.0</version>", "<version>2.0</version>"},
        {"<debtor>", "<debtor><name>x</name>"},
    };
    int n = 0;
    for (const auto& [from, to] : faults) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(Body(file).contains(QString::fromUtf8(from)));
        const QString bad = WriteText(QStringLiteral("bad%1.xml").arg(++n),
                                      Body(file).replace(QString::fromUtf8(from), QString::fromUtf8(to)));
        EXPECT_NE(SchemaVerdict(bad, 9), QStringLiteral("(valid)"));
    }
}

// A borrower without code, account and section is no element at all; the
// security and the flag stay.
TEST_F(CrediLetterTest, NoDebtorElementWithoutItsColumns)
{
    int version = 0;
    const int doc = AddLetter(Letter10, version);
    FillLetter(version);
    Bound(QStringLiteral("update rc_credi_letter set debtor_code = null, account_code = null, section_code = null "
                         "where tranzit_doc_id = ?"),
          {version});
    const QString body = Body(WriteBy(QStringLiteral("TCrediLetterUnloader"), doc, QStringLiteral("nodebtor.xml")));
    EXPECT_FALSE(body.contains(QStringLiteral("debtor"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("</letter_code><credi_sec><kvb_code>"))) << body.toStdString();
}

// A value that does not fit is refused naming where it goes, and the
// caller's rollback leaves every table as it was.
TEST_F(CrediLetterTest, AValueThatDoesNotFitIsRefused)
{
    const QString full = QStringLiteral("<operation_ref>REF-1</operation_ref><letter_code>A</letter_code>"
                                        "<debtor><code>MC0001200000</code><account>O'B &amp; C</account><section>S</section></debtor>"
                                        "<credi_sec><kvb_code>RU000A0JX0J2</kvb_code><qty>10</qty></credi_sec>");
    const struct
    {
        const char* name;
        QString from;
        QString to;
        QString error;
    } cases[] = {
        {"a letter code of 2", QStringLiteral(">A<"), QStringLiteral(">AB<"),
         QStringLiteral("Количество символов в поле letter_code превышает максимально допустимое значение 1")},
        {"a reference of 36", QStringLiteral("REF-1"), QString(36, QLatin1Char('R')),
         QStringLiteral("Количество символов в поле operation_ref превышает максимально допустимое значение 35")},
        // within the element's maximum but longer than its column
        {"a reference of 20", QStringLiteral("REF-1"), QString(20, QLatin1Char('R')),
         QStringLiteral("Количество символов в поле reference превышает максимально допустимое значение 16")},
        {"a section of 18", QStringLiteral(">S<"), QLatin1Char('>') + QString(18, QLatin1Char('S')) + QLatin1Char('<'),
         QStringLiteral("Количество символов в поле debtor/section превышает максимально допустимое значение 17")},
        {"a security of 13", QStringLiteral("RU000A0JX0J2"), QStringLiteral("RU000A0JX0J23"),
         QStringLiteral("Количество символов в поле credi_sec/kvb_code превышает максимально допустимое значение 12")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString body = full;
        ASSERT_TRUE(body.contains(c.from));
        body.replace(c.from, c.to);
        const QString file = File(QStringLiteral("long%1.xml").arg(++n), QStringLiteral("CREDI_LETTER"),
                                  QStringLiteral("1.0"), body);
        int version = 0;
        const int doc = AddLetter(Letter10, version);
        const QString before = Written();
        EXPECT_EQ(LoadError(QStringLiteral("TCrediLetterUnloader"), file, doc, version), c.error);
        EXPECT_EQ(Written(), before);
    }
    // the same file with its values in their bounds loads, an apostrophe as it is
    int version = 0;
    const int doc = AddLetter(Letter10, version);
    Unloader(QStringLiteral("TCrediLetterUnloader"))
        ->LoadFromFile(File(QStringLiteral("fits.xml"), QStringLiteral("CREDI_LETTER"), QStringLiteral("1.0"), full), doc,
                       version);
    EXPECT_EQ(Letter(version), QStringLiteral("REF-1|A|MC0001200000|O'B & C|S|RU000A0JX0J2|10|N"));
}

// A version that has its row already is not loaded over.
TEST_F(CrediLetterTest, AVersionWithItsRowIsNotLoadedAgain)
{
    int version = 0;
    const int doc = AddLetter(Letter10, version);
    FillLetter(version);
    const QString file = WriteBy(QStringLiteral("TCrediLetterUnloader"), doc, QStringLiteral("again.xml"));
    const QString before = Written();
    EXPECT_NE(LoadError(QStringLiteral("TCrediLetterUnloader"), file, doc, version), QStringLiteral("(no error)"));
    EXPECT_EQ(Written(), before);
}

// The copy keeps every column but the reference, which is made anew for the
// destination's document: the originator's first 7 characters, the date as
// ddmmyy and the last 3 digits of the document id.
TEST_F(CrediLetterTest, ACopyGetsTheReferenceOfItsOwnDocument)
{
    int source = 0;
    AddLetter(Letter10, source);
    FillLetter(source);
    const int destination = AddNumberedLetter(123456, QStringLiteral("MC0001234567"));
    Unloader(QStringLiteral("TCrediLetterUnloader_v2_0"))->CopyBody(source, destination);
    EXPECT_EQ(Letter(destination),
              Letter(source).replace(QStringLiteral("MC00012170524001"), QStringLiteral("MC00012050324456")));
    EXPECT_EQ(Letter(source).left(17), QStringLiteral("MC00012170524001|"));
}

TEST_F(CrediLetterTest, TheOperationReferenceIsMadeOfOriginatorDateAndDocumentId)
{
    const int small = FreeSmallDocId();
    ASSERT_GT(small, 0);
    const struct
    {
        int docId;
        const char* originator;
        QString reference;
    } cases[] = {
        {123456, "MC0001234567", QStringLiteral("MC00012050324456")},
        {small, "MC0001234567", QStringLiteral("MC00012050324") + QStringLiteral("%1").arg(small, 3, 10, QLatin1Char('0'))},
        {1000007, "ABC", QStringLiteral("ABC050324007")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docId);
        AddNumberedLetter(c.docId, QLatin1String(c.originator));
        EXPECT_EQ(GenerateOperationReference(c.docId), c.reference);
    }
    // a document without a transit version gives none
    const int order = AddDocument(QStringLiteral("ORDER"));
    EXPECT_EQ(ErrorOf([&] { GenerateOperationReference(order); }),
              QStringLiteral("Недостаточно данных для генерации референса операции!"));
}

// A destination that is no transit version, or whose document the reference
// cannot be made for, stops the copy before anything is written, and the
// caller's rollback leaves every table as it was.
TEST_F(CrediLetterTest, ACopyWithoutItsReferenceIsRefused)
{
    int source = 0;
    AddLetter(Letter10, source);
    FillLetter(source);
    const int missing = Bound(QStringLiteral("select coalesce(max(tranzit_doc_id), 0) + 1000 from tranzit_docs")).toInt();
    // a transit version whose document is gone, as a database without the key may hold
    Exec(QStringLiteral("alter table tranzit_docs drop constraint if exists tranzit_docs"));
    const int orphan = Bound(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                            "delivery_timed_out, order_desc_id) values ((select max(doc_id) + 1000 "
                                            "from documents), 'Y', 'N', 'N', 'N', 311) returning tranzit_doc_id"))
                           .toInt();
    const std::pair<int, QString> cases[] = {
        {missing, QStringLiteral("Недействительный tranzit_doc_id=%1").arg(missing)},
        {orphan, QStringLiteral("Недостаточно данных для генерации референса операции!")},
    };
    for (const auto& [destination, error] : cases) {
        SCOPED_TRACE(error.toStdString());
        const QString before = Written();
        db().transaction();
        EXPECT_EQ(ErrorOf([&] { Unloader(QStringLiteral("TCrediLetterUnloader_v2_0"))->CopyBody(source, destination); }),
                  error);
        db().rollback();
        EXPECT_EQ(Written(), before);
    }
}
