// The deals information: its header with the document's date and time, its
// liabilities each directly below the root, read back under new ids of their
// own counter, refused when a value does not fit, and copied.

#include "CrediDealTestSupport.h"

#include "unloaders/creditdeals/DealsInfoUnloader.h"

class DealsInfoTest : public CrediDealTest
{
protected:
    // A header and three liabilities: one with every column, one without a
    // section and a credit sum, one with none (which no element shows).
    void FillDealsInfo(int version)
    {
        Bound(QStringLiteral("insert into clc_di_header (tranzit_doc_id, participant_code) values (?, 'MC0001200000')"),
              {version});
        AddLiability(version, QStringLiteral("ACC-1"), QStringLiteral("36000000000000017"), QStringLiteral("1500000"),
                     QStringLiteral("1234.56"));
        AddLiability(version, QStringLiteral("ACC-2"), QString(), QStringLiteral("12.345"), QVariant());
        AddLiability(version, QString(), QString(), QVariant(), QVariant());
    }

    int LoadBy(const QString& file, int* docOut = nullptr)
    {
        int version = 0;
        const int doc = AddDealsInfo(version);
        Unloader(QStringLiteral("TDealsInfoUnloader"))->LoadFromFile(file, doc, version);
        if (docOut)
            *docOut = doc;
        return version;
    }

    QString InfoFile(const QString& name, const QString& body)
    {
        return File(name, QStringLiteral("DEALS_INFO"), QStringLiteral("1.0"), body);
    }
};

TEST_F(DealsInfoTest, TheHeaderCarriesTheDateAndTimeAndEachLiabilityIsAnElementOfTheRoot)
{
    int version = 0;
    const int doc = AddDealsInfo(version);
    FillDealsInfo(version);
    const QString body = Body(WriteBy(QStringLiteral("TDealsInfoUnloader"), doc, QStringLiteral("info.xml")));
    EXPECT_EQ(body, QStringLiteral("<DEALS_INFO><version>1.0</version><header><doc_num>DI-%1</doc_num><doc_date>"
                                   "<datetime>2024-05-17T14:15:16</datetime></doc_date></header>"
                                   "<participant_code>MC0001200000</participant_code><liabilities><account>ACC-1</account>"
                                   "<section>36000000000000017</section><pay_sum>1500000</pay_sum>"
                                   "<credit_sum>1234.56</credit_sum></liabilities><liabilities><account>ACC-2</account>"
                                   "<pay_sum>12.345</pay_sum></liabilities></DEALS_INFO>")
                        .arg(doc));
    EXPECT_FALSE(body.contains(QStringLiteral("<date>")));
}

// The program's writer takes the deals information's unloader; its file is
// one the schema accepts and the deals information's reader takes, read into
// the same rows and written again the same.
TEST_F(DealsInfoTest, TheFileIsTheSchemasAndReadsBackIntoTheSameRows)
{
    int version = 0;
    const int doc = AddDealsInfo(version);
    FillDealsInfo(version);
    const QString first = Write(doc, QStringLiteral("info-1.xml"));
    EXPECT_EQ(SchemaVerdict(first, 9), QStringLiteral("(valid)"));
    // the schema the document's own version names, which the program checks against
    const int ownSchema = Bound(QStringLiteral("select dv.xml_schema_id from doc_versions dv join tranzit_docs t "
                                               "on t.doc_version_id = dv.doc_version_id where t.tranzit_doc_id = ?"),
                                {version})
                              .toInt();
    ASSERT_GT(ownSchema, 0);
    EXPECT_EQ(SchemaVerdict(first, ownSchema), QStringLiteral("(valid)"));
    std::unique_ptr<TCustomDocUnloader> reader;
    ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
    EXPECT_EQ(reader->ClassName(), QStringLiteral("TDealsInfoUnloader"));

    int loadedDoc = 0;
    const int loaded = LoadBy(first, &loadedDoc);
    // the liability without any value was not written, so it does not come back
    EXPECT_EQ(DealsInfo(loaded), DealsInfo(version).remove(QStringLiteral(",-|-|-|-")));
    EXPECT_NE(DealsInfo(loaded), DealsInfo(version));
    Date(loadedDoc, QStringLiteral("DI-"), QStringLiteral("2024-05-17 14:15:16"));
    Bound(QStringLiteral("update documents set doc_num = (select doc_num from documents where doc_id = ?) where doc_id = ?"),
          {doc, loadedDoc});
    EXPECT_EQ(Body(Write(loadedDoc, QStringLiteral("info-2.xml"))), Body(first));

    // what the schema refuses
    const std::pair<const char*, const char*> faults[] = {
        {"<datetime>2024-05-17T14:15:16</datetime>", "<date>2024-05-17</date>"},
        {"<section>36000000000000017</section>", "<section>360000000000000178</section>"},
        {"<pay_sum>1500000</pay_sum>", "<pay_sum>1 500 000</pay_sum>"},
        {"<participant_code>MC0001200000</participant_code><liabilities>",
         "<liabilities><account>X</account></liabilities><participant_code>MC0001200000</participant_code><liabilities>"},
    };
    int n = 0;
    for (const auto& [from, to] : faults) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(Body(first).contains(QString::fromUtf8(from)));
        const QString bad = WriteText(QStringLiteral("bad%1.xml").arg(++n),
                                      Body(first).replace(QString::fromUtf8(from), QString::fromUtf8(to)));
        EXPECT_NE(SchemaVerdict(bad, 9), QStringLiteral("(valid)"));
        EXPECT_NE(SchemaVerdict(bad, ownSchema), QStringLiteral("(valid)"));
    }
}

TEST_F(DealsInfoTest, WithoutLiabilitiesOnlyVersionHeaderAndParticipantAreWritten)
{
    int version = 0;
    const int doc = AddDealsInfo(version);
    Bound(QStringLiteral("insert into clc_di_header (tranzit_doc_id, participant_code) values (?, 'MC0001200000')"),
          {version});
    EXPECT_EQ(Body(WriteBy(QStringLiteral("TDealsInfoUnloader"), doc, QStringLiteral("none.xml"))),
              QStringLiteral("<DEALS_INFO><version>1.0</version><header><doc_num>DI-%1</doc_num><doc_date>"
                             "<datetime>2024-05-17T14:15:16</datetime></doc_date></header>"
                             "<participant_code>MC0001200000</participant_code></DEALS_INFO>")
                  .arg(doc));
}

// Each liability directly below the root is one row under a new id of
// "di_liability_id", increasing in the order of the file; liabilities
// inside another element are none of the document's.
TEST_F(DealsInfoTest, EachLiabilityOfTheRootDrawsTheNextId)
{
    const QString file = InfoFile(
        QStringLiteral("three.xml"),
        QStringLiteral("<participant_code>MC0001200000</participant_code>"
                       "<liabilities><account>A-3</account><pay_sum>3</pay_sum></liabilities>"
                       "<group><liabilities><account>NESTED</account></liabilities></group>"
                       "<liabilities><account>A-1</account><credit_sum>1.5</credit_sum></liabilities>"
                       "<liabilities><account>A-2</account><section>S-2</section></liabilities>"));
    const int version = LoadBy(file);
    EXPECT_EQ(Bound(QStringLiteral("select string_agg(depo_acc_code, ',' order by id) from clc_di_liability "
                                   "where tranzit_doc_id = ?"),
                    {version})
                  .toString(),
              QStringLiteral("A-3,A-1,A-2"));
    // drawn from the liabilities' own counter: its next id comes after the three
    EXPECT_GT(GetCounterList()->GetNextID(QStringLiteral("di_liability_id")),
              Bound(QStringLiteral("select max(id) from clc_di_liability where tranzit_doc_id = ?"), {version}).toInt());
    EXPECT_EQ(DealsInfo(version), QStringLiteral("MC0001200000 / A-3|-|3.0000000000000000|-,"
                                                 "A-1|-|-|1.5000000000000000,A-2|S-2|-|-"));
}

// A value that does not fit is refused naming where it goes; a sum that is
// no number fails in the database; the caller's rollback leaves every table
// as it was.
TEST_F(DealsInfoTest, AValueThatDoesNotFitIsRefused)
{
    const QString good = QStringLiteral("<participant_code>MC0001200000</participant_code>"
                                        "<liabilities><account>ACC</account><section>S</section><pay_sum>1</pay_sum>"
                                        "</liabilities>");
    const struct
    {
        const char* name;
        QString from;
        QString to;
        QString error; // empty: any error
    } cases[] = {
        {"a participant of 13", QStringLiteral("MC0001200000"), QStringLiteral("MC00012000001"),
         QStringLiteral("Количество символов в поле participant_code превышает максимально допустимое значение 12")},
        {"an account of 13", QStringLiteral(">ACC<"), QLatin1Char('>') + QString(13, QLatin1Char('A')) + QLatin1Char('<'),
         QStringLiteral("Количество символов в поле account превышает максимально допустимое значение 12")},
        {"a section of 21", QStringLiteral(">S<"), QLatin1Char('>') + QString(21, QLatin1Char('S')) + QLatin1Char('<'),
         QStringLiteral("Количество символов в поле section превышает максимально допустимое значение 20")},
        // within the element's maximum but longer than its column
        {"a section of 18", QStringLiteral(">S<"), QLatin1Char('>') + QString(18, QLatin1Char('S')) + QLatin1Char('<'),
         QStringLiteral("Количество символов в поле section_code превышает максимально допустимое значение 17")},
        {"a sum that is no number", QStringLiteral("<pay_sum>1<"), QStringLiteral("<pay_sum>один<"), QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString body = good;
        ASSERT_TRUE(body.contains(c.from));
        body.replace(c.from, c.to);
        const QString file = InfoFile(QStringLiteral("bad%1.xml").arg(++n), body);
        int version = 0;
        const int doc = AddDealsInfo(version);
        const QString before = Written();
        const QString error = LoadError(QStringLiteral("TDealsInfoUnloader"), file, doc, version);
        if (c.error.isEmpty())
            EXPECT_NE(error, QStringLiteral("(no error)"));
        else
            EXPECT_EQ(error, c.error);
        EXPECT_EQ(Written(), before);
    }
    EXPECT_EQ(DealsInfo(LoadBy(InfoFile(QStringLiteral("good.xml"), good))),
              QStringLiteral("MC0001200000 / ACC|S|1.0000000000000000|-"));
}

// The copy has the header and every liability under new ids; a source
// without a header row still gives the destination one.
TEST_F(DealsInfoTest, ACopyHasTheHeaderAndTheLiabilitiesUnderNewIds)
{
    int source = 0;
    AddDealsInfo(source);
    FillDealsInfo(source);
    int destination = 0;
    AddDealsInfo(destination);
    Unloader(QStringLiteral("TDealsInfoUnloader"))->CopyBody(source, destination);
    EXPECT_EQ(DealsInfo(destination), DealsInfo(source));
    EXPECT_EQ(Bound(QStringLiteral("select count(distinct id) from clc_di_liability where tranzit_doc_id in (?, ?)"),
                    {source, destination})
                  .toInt(),
              6);

    int empty = 0;
    AddDealsInfo(empty);
    int emptyCopy = 0;
    AddDealsInfo(emptyCopy);
    Unloader(QStringLiteral("TDealsInfoUnloader"))->CopyBody(empty, emptyCopy);
    EXPECT_EQ(DealsInfo(emptyCopy), QStringLiteral("-"));
}
