// The registrar's status processing advice: its file written from the body
// row and the reasons, read back into new rows, and its body copied.

#include "ReestrTestSupport.h"

#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>

namespace {

// One format version as the looping tests use it. The version text does two jobs: VersionId looks
// it up as xml_schemas.version to choose the document version, and the written file must carry the
// same text in its version element.
struct AdviceClass
{
    const char* className;
    const char* version;
    int schemaKey; // of the version's schema in xml_schemas
};

// The order matters to the schema test, which checks the file of row i against the schema of row i
// + 1 and the last row's file against the first row's schema, so neighbours must have different
// schema keys. A row added here joins both the round trip and the schema check.
const AdviceClass kClasses_StatusProcessingAdviceTest[] = {
    {"TREESTR10vFRD_07_01Unloder", "FRD_07_01", 7},     {"TREESTR10vFRD_11_01Unloder", "FRD_11_01", 12},
    {"TREESTR10vFCDR_12_01Unloder", "FCDR_2012_01", 16}, {"TREESTR10vFCDR_12_02Unloder", "FCDR_12_02", 17},
    {"TREESTR10vFCDR_13_01Unloder", "FCDR_13_01", 18},   {"TREESTR10vFCDR_17_02Unloder", "FCDR_17_02", 44},
};

// Makes texts one character over a limit, such as 255 against 254. Counted in UTF-8 bytes the same
// text would be 510 long, so the two ways of counting differ.
QString Repeat_StatusProcessingAdviceTest(int count)
{
    return QString(count, QChar(0x0416)); // a letter of two bytes in UTF-8
}

} // namespace

class StatusProcessingAdviceTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        // A skip or fatal failure in the base's SetUp only returns from that function, so it has
        // to be asked for here before the statement below reaches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Runs before each test of the fixture, so none of them starts with XML rows of
        // sql_descriptors for descriptor 411.
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 411 and sql_type = 'XML'"));
    }

    // The document version of the advice's descriptor whose schema has the format version.
    int VersionId(const QString& format)
    {
        // The aggregate returns one row even when nothing matches, then holding null. When several
        // document versions of the descriptor share the format, the lowest id is taken.
        const QVariant id = Bound(QStringLiteral("select min(dv.doc_version_id) from doc_versions dv join xml_schemas xs "
                                                 "on xs.xml_schema_id = dv.xml_schema_id "
                                                 "where dv.order_desc_id = 411 and xs.version = ?"),
                                  {format});
        // This failure does not stop the caller: a null id goes on as 0 into AddRegistrarDoc, so
        // later failures of the same test may only follow from this one.
        EXPECT_FALSE(id.isNull()) << format.toStdString();
        return id.toInt();
    }

    // A body with every column and three reasons, inserted out of their order.
    void FillAdvice(int version)
    {
        // The body goes in before the reasons because their key refers to it. Quotes, an ampersand
        // and angle brackets test the escaping; the two link dates are at midnight, while the
        // status time has hours, minutes and seconds.
        Bound(QStringLiteral("insert into pg_status_processing_advice (tranzit_doc_id, out_doc_num, in_doc_num, "
                             "out_doc_date, in_reg_date, status_code, xtnded_status_code, status_datetime, add_info) "
                             "values (?, 'OUT-7', 'IN-9', timestamp '2024-05-10 00:00:00', timestamp '2024-05-11 00:00:00', "
                             "'REJT', 'Отказ: \"ООО\" & <АО>', timestamp '2024-05-12 13:14:15', 'a < b & c')"),
              {version});
        // Sorted by code and then by extended code these become DSEC, NARR:А, NARR:Б. The two NARR
        // rows are there so that the code alone cannot settle the order.
        AddReason(version, QStringLiteral("NARR"), QStringLiteral("Б"));
        AddReason(version, QStringLiteral("DSEC"), QString());
        AddReason(version, QStringLiteral("NARR"), QStringLiteral("А"));
    }

    // Takes the id from the fixture's own m_nextId, not from the spa_reason_id counter. An empty
    // or null extended code is stored as null, which makes Advice show the bare code, DSEC, with
    // no colon after it.
    void AddReason(int version, const QString& code, const QString& extended)
    {
        Bound(QStringLiteral("insert into pg_spa_reason (spa_reason_id, tranzit_doc_id, reason_code, xtnded_reason_code) "
                             "values (?, ?, ?, nullif(?, ''))"),
              {++m_nextId, version, code, extended});
    }

    // The body row and the reasons of a transit version, without ids.
    QString Advice(int version)
    {
        // concat_ws skips nulls, so an absent value leaves no empty place: a body without link
        // columns begins at its status code, as in REJT|Отказ|... The reasons are sorted here, so
        // the order in which they were inserted or read does not affect a comparison. The version
        // id is needed twice and is therefore put into the text in place of :v before the
        // statement is run.
        return Bound(QStringLiteral("select concat_ws('|', (select concat_ws('|', out_doc_num, in_doc_num, "
                                    "to_char(out_doc_date, 'YYYY-MM-DD HH24:MI:SS'), "
                                    "to_char(in_reg_date, 'YYYY-MM-DD HH24:MI:SS'), status_code, xtnded_status_code, "
                                    "to_char(status_datetime, 'YYYY-MM-DD HH24:MI:SS'), add_info) "
                                    "from pg_status_processing_advice where tranzit_doc_id = :v), "
                                    "(select string_agg(concat_ws(':', reason_code, xtnded_reason_code), ',' "
                                    "order by reason_code, xtnded_reason_code) from pg_spa_reason "
                                    "where tranzit_doc_id = :v))")
                         .replace(QLatin1String(":v"), QString::number(version)))
            .toString();
    }

    // Taken before and after a load that must fail; equal digests show that the refused file left
    // no change in these tables.
    QString Written()
    {
        return TablesDigest({"documents", "tranzit_docs", "files", "tranzit_files_dtl", "pg_status_processing_advice",
                             "pg_spa_reason"});
    }

    // A received file of the format version with the body.
    QString AdviceFile(const QString& name, const QString& body)
    {
        return WriteText(name, QStringLiteral("<STATUS_PROCESSING_ADVICE><version>FRD_07_01</version>%1"
                                              "</STATUS_PROCESSING_ADVICE>")
                                   .arg(body));
    }
};

// For each class the path is: rows, first file, new rows, second file. Comparing rows with rows
// and file with file shows whether a value was lost on reading or on writing.
TEST_F(StatusProcessingAdviceTest, EachVersionReadsItsFileIntoNewRowsAndWritesItAgainTheSame)
{
    for (const auto& c : kClasses_StatusProcessingAdviceTest) {
        const QString className = QLatin1String(c.className);
        SCOPED_TRACE(c.className);
        int version = 0;
        const int doc = AddRegistrarDoc(411, VersionId(QLatin1String(c.version)), version);
        FillAdvice(version);
        const QString first = Write(doc, className + QStringLiteral("-1.xml"));
        // The converter is not named in the call to Write, so the version text in the file shows
        // that the one belonging to this document version did the writing.
        EXPECT_TRUE(Body(first).contains(QStringLiteral("<version>%1</version>").arg(QLatin1String(c.version))));

        std::unique_ptr<TCustomDocUnloader> reader;
        // Here the converter is looked up from the file itself; further down it is looked up again
        // from the loaded document. Both ways must lead to the same class.
        ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
        EXPECT_EQ(reader->ClassName(), className);

        const int loaded = Load(first);
        const int loadedVersion = CurrentVersion(loaded);
        // If the load had gone back into the source version, the comparison of the two advices
        // below would compare a row with itself and prove nothing.
        ASSERT_NE(loadedVersion, version);
        std::unique_ptr<TCustomDocUnloader> unloader;
        ASSERT_TRUE(FindDocumentUnloader(UnloaderCollection(), loaded, 411, unloader));
        EXPECT_EQ(unloader->ClassName(), className);
        EXPECT_EQ(Advice(loadedVersion), Advice(version));

        Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {loadedVersion});
        const QString second = Write(loaded, className + QStringLiteral("-2.xml"));
        // The first file's number is R- followed by the first document's id, so the bodies can
        // match only if the loaded document took its number from the file and not from its own id.
        EXPECT_EQ(Body(second), Body(first));
    }
}

// The link in the header, the status with the "T" form of its time, the
// reasons in the order of their codes and the escaped additional information.
TEST_F(StatusProcessingAdviceTest, AnAdviceIsWrittenInTheOrderOfItsElementsWithItsReasonsSorted)
{
    int version = 0;
    const int doc = AddRegistrarDoc(411, VersionId(QStringLiteral("FRD_07_01")), version);
    FillAdvice(version);
    // The DSEC reason has no xtnded_reason_code element because its column is null. The link dates
    // are written as date elements without a time, and the double quotes in the status text stay
    // as they are while & and the angle brackets are escaped.
    const QString expected = QStringLiteral(
        "<STATUS_PROCESSING_ADVICE><version>FRD_07_01</version><header><doc_num>R-%1</doc_num><doc_date>"
        "<date>2024-05-17</date></doc_date><link><out_doc_num>OUT-7</out_doc_num><in_doc_num>IN-9</in_doc_num>"
        "<out_doc_date><date>2024-05-10</date></out_doc_date><in_reg_date><date>2024-05-11</date></in_reg_date></link>"
        "</header><status><status_code>REJT</status_code><xtnded_status_code>Отказ: \"ООО\" &amp; &lt;АО&gt;"
        "</xtnded_status_code><status_datetime>2024-05-12T13:14:15</status_datetime></status>"
        "<reason><reason_code>DSEC</reason_code></reason>"
        "<reason><reason_code>NARR</reason_code><xtnded_reason_code>А</xtnded_reason_code></reason>"
        "<reason><reason_code>NARR</reason_code><xtnded_reason_code>Б</xtnded_reason_code></reason>"
        "<add_info>a &lt; b &amp; c</add_info></STATUS_PROCESSING_ADVICE>")
                                 .arg(doc);
    EXPECT_EQ(Body(Write(doc, QStringLiteral("spa.xml"))), expected);

    // the versions write the same elements: only the version's text differs
    const QString old = m_dir.file(QStringLiteral("old.xml"));
    const QString last = m_dir.file(QStringLiteral("last.xml"));
    // Both converters are called by class name on the same document, past the choice Write makes.
    // The version element therefore follows the converter, not the document's own version: the
    // 17_02 class writes FCDR_17_02 for a document registered under FRD_07_01.
    Unloader(QStringLiteral("TREESTR10vFRD_07_01Unloder"))->UnloadToFile(doc, old, false);
    Unloader(QStringLiteral("TREESTR10vFCDR_17_02Unloder"))->UnloadToFile(doc, last, false);
    EXPECT_EQ(Body(old), expected);
    // The replacement changes its string in place, so it is made on a copy of the constant
    // expected text.
    EXPECT_EQ(Body(last), QString(expected).replace(QStringLiteral("<version>FRD_07_01</version>"),
                                                    QStringLiteral("<version>FCDR_17_02</version>")));
}

// A reason needs its body row (the table's key says so): without a body row
// the file is the header alone; empty elements are left out.
TEST_F(StatusProcessingAdviceTest, WithoutBodyRowOrReasonsOnlyWhatThereIsIsWritten)
{
    const struct
    {
        bool body;
        const char* expected; // after the header
    } cases[] = {
        {false, ""},
        {true, "<status><status_code>REJT</status_code></status>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        int version = 0;
        const int doc = AddRegistrarDoc(411, VersionId(QStringLiteral("FRD_07_01")), version);
        // The row has empty strings, not nulls, in out_doc_num and add_info: an empty string must
        // be left out too, and a link whose only value is empty must not appear as an empty
        // element.
        if (c.body)
            Bound(QStringLiteral("insert into pg_status_processing_advice (tranzit_doc_id, status_code, out_doc_num, "
                                 "add_info) values (?, 'REJT', '', '')"),
                  {version});
        // The first arg fills %1 with the document id; the second fills the lowest marker then
        // left, %2, with the text expected after the header.
        EXPECT_EQ(Body(Write(doc, QStringLiteral("partial.xml"))),
                  QStringLiteral("<STATUS_PROCESSING_ADVICE><version>FRD_07_01</version><header><doc_num>R-%1</doc_num>"
                                 "<doc_date><date>2024-05-17</date></doc_date></header>%2</STATUS_PROCESSING_ADVICE>")
                      .arg(doc)
                      .arg(QString::fromUtf8(c.expected)));
    }
}

// Each case makes one replacement in a good file and loads the result. A loadable file is compared
// through the stored row, a refused one through its error text and the unchanged tables.
TEST_F(StatusProcessingAdviceTest, AReceivedFileIsReadIntoTheBodyAndOneRowPerReason)
{
    // Kept apart from the rest of the file so that the case without a link can find and remove
    // exactly this text.
    const QString link = QStringLiteral(
        "<link><out_doc_num>OUT-7</out_doc_num><in_doc_num>IN-9</in_doc_num><out_doc_date><date>2024-05-10</date>"
        "</out_doc_date><in_reg_date><date>2024-05-11</date></in_reg_date></link>");
    const QString good = QStringLiteral(
        "<header><doc_num>X-1</doc_num><doc_date><date>2024-05-17</date></doc_date>%1</header><status>"
        "<status_code>REJT</status_code><xtnded_status_code>Отказ</xtnded_status_code>"
        "<status_datetime>2024-05-12T13:14:15</status_datetime></status><reason><reason_code>NARR</reason_code>"
        "<xtnded_reason_code>Б</xtnded_reason_code></reason><reason><reason_code>DSEC</reason_code></reason>"
        "<add_info>a &lt; b</add_info>")
                             .arg(link);
    // A date without a time is stored at midnight. The file gives NARR before DSEC, but the row
    // shows DSEC first because Advice sorts the reasons.
    const QString stored = QStringLiteral(
        "OUT-7|IN-9|2024-05-10 00:00:00|2024-05-11 00:00:00|REJT|Отказ|2024-05-12 13:14:15|a < b|DSEC,NARR:Б");
    // The limits are tried on both sides where it matters most: 12 characters of status code load,
    // 13 are refused. When the link has both a date and a datetime, the stored value is the
    // datetime, 09:08:07. A bad status time is reported by its date part alone, without the text
    // after the T.
    const struct
    {
        const char* name;
        QString from;
        QString to;
        QString row; // or the error
    } cases[] = {
        {"as written", QString(), QString(), stored},
        {"blank between date and time", QStringLiteral("2024-05-12T13:14:15"), QStringLiteral("2024-05-12 13:14:15"),
         stored},
        {"no link", link, QString(), QStringLiteral("REJT|Отказ|2024-05-12 13:14:15|a < b|DSEC,NARR:Б")},
        {"link time", QStringLiteral("<date>2024-05-10</date>"),
         QStringLiteral("<date>2024-05-10</date><datetime>2024-05-10 09:08:07</datetime>"),
         QString(stored).replace(QStringLiteral("2024-05-10 00:00:00"), QStringLiteral("2024-05-10 09:08:07"))},
        {"line break in the information", QStringLiteral("a &lt; b"), QStringLiteral("a\nb"),
         QString(stored).replace(QStringLiteral("a < b"), QStringLiteral("a\nb"))},
        {"status code of 12", QStringLiteral(">REJT<"), QStringLiteral(">ABCDEFGHIJKL<"),
         QString(stored).replace(QStringLiteral("REJT"), QStringLiteral("ABCDEFGHIJKL"))},
        {"status code of 13", QStringLiteral(">REJT<"), QStringLiteral(">ABCDEFGHIJKLM<"),
         QStringLiteral("Количество символов в поле status_code превышает максимально допустимое значение 12")},
        {"extended status too long", QStringLiteral(">Отказ<"), QStringLiteral(">%1<").arg(Repeat_StatusProcessingAdviceTest(255)),
         QStringLiteral("Количество символов в поле xtnded_status_code превышает максимально допустимое значение 254")},
        // the format allows more than the table holds: refused, not cut
        {"reason code wider than its column", QStringLiteral(">DSEC<"), QStringLiteral(">%1<").arg(Repeat_StatusProcessingAdviceTest(13)),
         QStringLiteral("Количество символов в поле reason_code превышает максимально допустимое значение 12")},
        {"extended reason wider than its column", QStringLiteral(">Б<"), QStringLiteral(">%1<").arg(Repeat_StatusProcessingAdviceTest(255)),
         QStringLiteral("Количество символов в поле xtnded_reason_code превышает максимально допустимое значение 254")},
        {"status time no date", QStringLiteral("2024-05-12T13:14:15"), QStringLiteral("12.05.2024T13:14:15"),
         QStringLiteral("'12.05.2024' is not a valid date")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = good;
        if (!c.from.isEmpty()) {
            // Without this check a search text that no longer occurs in the good file would leave
            // it unchanged, and the case would test something other than its name says.
            ASSERT_TRUE(text.contains(c.from));
            text.replace(c.from, c.to);
        }
        const QString file = AdviceFile(QStringLiteral("in%1.xml").arg(++n), text);
        // The bar tells the two kinds of case apart: the stored rows contain it and the error
        // texts do not. A new error text with a bar in it would be taken for a row.
        if (c.row.contains(QLatin1Char('|'))) {
            EXPECT_EQ(Advice(CurrentVersion(Load(file))), c.row);
        } else {
            // Taken after the file is made and right before the load, so that a difference can
            // come only from the load.
            const QString before = Written();
            EXPECT_EQ(ErrorOf([&] { Load(file); }), c.row);
            EXPECT_EQ(Written(), before);
        }
    }
}

// Both documents are of the first format version and the copying converter is of the last, so the
// copy must not depend on the format of the documents.
TEST_F(StatusProcessingAdviceTest, ACopyHasTheBodyAndTheReasonsUnderNewIds)
{
    int source = 0;
    AddRegistrarDoc(411, VersionId(QStringLiteral("FRD_07_01")), source);
    FillAdvice(source);
    int destination = 0;
    AddRegistrarDoc(411, VersionId(QStringLiteral("FRD_07_01")), destination);

    Unloader(QStringLiteral("TREESTR10vFCDR_17_02Unloder"))->CopyBody(source, destination);

    EXPECT_EQ(Advice(destination), Advice(source));
    // Three reasons of the source and three of the copy make six distinct ids; had the rows been
    // moved to the destination instead of copied, there would be three.
    EXPECT_EQ(Bound(QStringLiteral("select count(distinct spa_reason_id) from pg_spa_reason where tranzit_doc_id in (?, ?)"),
                    {source, destination})
                  .toInt(),
              6);
    // the ids are the counter's: a later reason gets one above them
    const int next = GetCounterList()->GetNextID(QStringLiteral("spa_reason_id"));
    // Only the destination's ids are compared, since the source's came from the fixture's m_nextId
    // and say nothing about the counter.
    EXPECT_GT(next, Bound(QStringLiteral("select max(spa_reason_id) from pg_spa_reason where tranzit_doc_id = ?"),
                          {destination})
                        .toInt());
}

// The schema fixes the version's text: a file conforms to its own version's
// schema and not to the next one's.
TEST_F(StatusProcessingAdviceTest, EachVersionsFileConformsToItsVersionsSchema)
{
    // Turns the outcome into text so that a failed expectation prints the fault's reason. Only a
    // validation error is caught; another exception, for instance from getting the schema, leaves
    // the lambda and fails the test.
    auto checked = [](const QString& file, int key) {
        try {
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(key, true));
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    };
    const int count = int(std::size(kClasses_StatusProcessingAdviceTest));
    for (int i = 0; i < count; ++i) {
        const AdviceClass& c = kClasses_StatusProcessingAdviceTest[i];
        SCOPED_TRACE(c.className);
        int version = 0;
        const int doc = AddRegistrarDoc(411, VersionId(QLatin1String(c.version)), version);
        FillAdvice(version);
        const QString file = Write(doc, QStringLiteral("%1.xml").arg(QLatin1String(c.className)));
        EXPECT_EQ(checked(file, c.schemaKey), QStringLiteral("(valid)"));
        // The remainder wraps the last row round to the first: with six rows, i = 5 gives index 0,
        // so the FCDR_17_02 file is checked against schema 7. The files differ in the version
        // text, which is what the other schema must refuse.
        EXPECT_NE(checked(file, kClasses_StatusProcessingAdviceTest[(i + 1) % count].schemaKey), QStringLiteral("(valid)"));
    }
}
