// The report tables copied into the database: the generic copy with its ids,
// link and document, the exact decimals of the tables, the split accounts,
// the joined security codes; and the bad packages a receive run refuses.

#include "ReportImporterTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/ZipUtils.h"
#include "core/text/Bcd.h"
#include "import/ReportImporter.h"

#include <QDir>
#include <QFile>

namespace {

// The importer on a folder of report tables, as if the report document were being imported.
class TOpenReportImporter : public TReportImporter
{
public:
    // Sets the importer's inherited state by hand, so that a test can call one step on loose
    // tables without unpacking an archive. docId belongs to a stored report: the copied rows carry
    // it, and UpdateReportSecCodes changes its reports row.
    TOpenReportImporter(int docId, qint64 reportId, const QString& folder)
    {
        FRepDocID = docId;
        FReportID = reportId;
        FUnzipPath = folder + QLatin1Char('/');
        // The names are read once, here. A table written later is not in the list, so the tests
        // write their table before they build the importer.
        FReportFileList = QDir(folder).entryList(QDir::Files);
    }
};

} // namespace

class ReportTables : public ReportImporterTest
{
protected:
    // A stored report document of the report id.
    int Report(qint64 reportId)
    {
        // Goes through a whole import of an archive that holds just the header, so that the
        // documents and reports rows exist before a test adds anything under them.
        TReportHeader header;
        header.reportId = reportId;
        ImportReports({Archive({HeaderTable(header)})});
        return ReportDoc(reportId);
    }
    void Write(const TReportTable& table)
    {
        TDbfCreate create;
        create.CreateFields() = table.fields;
        create.CreateTable(folder.file(table.name), true, table.rows);
    }
    TempDir folder;
};

TEST_F(ReportTables, ATableIsCopiedUnderTheReportWithNewIdsAndItsLink)
{
    const int doc = Report(601);
    Write({QStringLiteral("shhcklst.dbf"),
           {QStringLiteral("SHH_CHECK_;N;10;0"), QStringLiteral("RESULT;C;1;0"), QStringLiteral("SHAREHOLDE;C;20;0"),
            QStringLiteral("NAME;C;200;0"), QStringLiteral("CREATE_DAT;D;8;0"), QStringLiteral("UNKNOWN;C;5;0")},
           {{7, QStringLiteral("N"), QStringLiteral("SH-1"), QStringLiteral("ООО \"Ромашка\" 'в кавычках'"),
             QDate(2026, 12, 1), QStringLiteral("x")},
            {8, QStringLiteral("Y"), QStringLiteral("SH-2"), QVariant(), QVariant(), QStringLiteral("y")}}});
    TOpenReportImporter importer(doc, 601, folder.path());

    importer.CopyDbfToTable(QStringLiteral("shhcklst.dbf"), QStringLiteral("ol_corp_action_cklst"),
                            QStringLiteral("ol_cacklst_id"));

    // The second row shows how missing values arrive: the absent NAME is stored as an empty text,
    // so the line has SH-2|| there, while the absent date stays null and is shown as a dash.
    // Without coalesce one null would make the whole joined line null.
    EXPECT_EQ(Column(QStringLiteral("select doc_id || '|' || shh_check_ || '|' || result || '|' || shareholde || '|' "
                                    "|| coalesce(name, '-') || '|' || coalesce(create_dat::date::text, '-') || '|' || "
                                    "coalesce(corp_action_id::text, '-') from ol_corp_action_cklst order by "
                                    "shh_check_")),
              QStringLiteral("%1|7|N|SH-1|ООО \"Ромашка\" 'в кавычках'|2026-12-01|-,%1|8|Y|SH-2||-|-").arg(doc));
    // The key column is not among the DBF fields, so the copy has to make the ids itself, one for
    // each of the two rows.
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct ol_cacklst_id) from ol_corp_action_cklst")).toInt(), 2);
    // An empty table copies nothing.
    Write({QStringLiteral("empty.dbf"), {QStringLiteral("RESULT;C;1;0")}, {}});
    // A new importer, because the first one listed the folder before empty.dbf was there.
    TOpenReportImporter(doc, 601, folder.path())
        .CopyDbfToTable(QStringLiteral("empty.dbf"), QStringLiteral("ol_corp_action_cklst"),
                        QStringLiteral("ol_cacklst_id"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_corp_action_cklst")).toInt(), 2);
}

TEST_F(ReportTables, DecimalsWithMoreDigitsThanADoubleHoldsComeBackExact)
{
    const int doc = Report(602);
    Exec(QStringLiteral("insert into ol_advice (doc_id) values (%1)").arg(doc));
    // FACE_VALUE has 20 significant digits, where a double keeps 15 to 17, and fills its field
    // exactly: 18 digits, the point and 2 decimals make 21. It is handed over as text so that the
    // test does not round it first.
    Write({QStringLiteral("crpdetl.dbf"),
           {QStringLiteral("FACE_VALUE;N;21;2"), QStringLiteral("COUPON_NUM;N;18;0"), QStringLiteral("FACE_CURR;C;3;0")},
           {{QStringLiteral("123456789012345678.91"), Q_INT64_C(123456789012345678), QStringLiteral("RUB")}}});
    TOpenReportImporter importer(doc, 602, folder.path());

    importer.CopyDbfToTable(QStringLiteral("crpdetl.dbf"), QStringLiteral("ol_advice_detl"),
                            QStringLiteral("ol_detl_id"));

    // Cast to text in the database, so that no floating number on the way back can round the
    // value.
    EXPECT_EQ(Column(QStringLiteral("select face_value::text || '|' || face_curr from ol_advice_detl where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("123456789012345678.91|RUB"));

    // The reader gives the field's own characters, whatever its type.
    const std::unique_ptr<TDbfTable> table = OpenDbfFile(folder.file(QStringLiteral("crpdetl.dbf")));
    ASSERT_TRUE(table);
    table->First();
    // The field is asked for in lower case though the table was written with FACE_VALUE.
    EXPECT_EQ(TReportImporter::ReadDbfBcd(*table, QStringLiteral("face_value")).toString(),
              QStringLiteral("123456789012345678.91"));
    EXPECT_EQ(ReportDecimal(QStringLiteral(" 98765432109876543,21 ")).toString(),
              QStringLiteral("98765432109876543.21"));
}

TEST_F(ReportTables, TheSecurityCodesOfTheReportAreJoinedAndCut)
{
    const int doc = Report(603);
    // 23 letters, the separator of 2 and 26 letters make 51. The first 50 characters are also the
    // joined text of the "fifty" case, 23 + 2 + 25.
    const QString fiftyOne = QStringLiteral("A").repeated(23) + QStringLiteral(", ") + QStringLiteral("B").repeated(26);
    ASSERT_EQ(fiftyOne.size(), 51);
    // Up to 50 characters are stored as joined. At 51 the first 47 are kept and three dots added,
    // which makes 50 again.
    struct Case {
        const char* name;
        QStringList codes;
        QString stored;
    } cases[] = {
        {"two", {QStringLiteral("A1"), QStringLiteral("A2")}, QStringLiteral("A1, A2")},
        {"fifty", {QStringLiteral("A").repeated(23), QStringLiteral("B").repeated(25)}, fiftyOne.left(50)},
        {"fifty-one", {QStringLiteral("A").repeated(23), QStringLiteral("B").repeated(26)}, fiftyOne.left(47) + "..."},
    };
    for (const Case& c : cases) {
        TReportTable table{QStringLiteral("shhh_iss.dbf"), {QStringLiteral("SECURITY_C;C;30;0")}, {}};
        for (const QString& code : c.codes)
            table.rows.push_back({code});
        Write(table);
        TOpenReportImporter(doc, 603, folder.path()).UpdateReportSecCodes(QStringLiteral("shhh_iss.dbf"));
        EXPECT_EQ(Column(QStringLiteral("select sec_code from reports where doc_id = %1").arg(doc)), c.stored)
            << c.name;
    }
}

class BadReportPackages : public ReportImporterTest
{
};

// The packages go through a whole receive run as messages, not through ImportReports, because what
// counts is how the run takes the importer's failure.
TEST_F(BadReportPackages, FailTheirMessageAndLeaveNoRow)
{
    TReportHeader missing;
    missing.leaveOut = QStringLiteral("MAKER_CODE");
    const QString fullHeader = Archive({HeaderTable({})});
    QByteArray cut;
    {
        // Two header rows are written and the last 40 bytes taken off, so the table announces more
        // row data than the file holds.
        TDbfCreate create;
        const TReportTable h = HeaderTable({});
        create.CreateFields() = h.fields;
        const QString path = tables.file(QStringLiteral("cut.dbf"));
        create.CreateTable(path, true, {h.rows[0], h.rows[0]});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        cut = file.readAll();
        cut.chop(40);
    }
    struct Case {
        const char* name;
        QString archive;
        const char* error; // a part of the logged error
    } cases[] = {
        {"no header", Archive({{QStringLiteral("table1.dbf"), {QStringLiteral("N;C;1;0")}, {{QStringLiteral("x")}}}}),
         "ReportH.dbf"},
        {"a header field missing", Archive({HeaderTable(missing)}), "maker_code"},
        {"a header cut short", Archive({}, {{QStringLiteral("reporth.dbf"), cut}}), "файл обрезан"},
        {"not an archive", Received(QStringLiteral("plain.zip"), "not an archive"), ""},
    };
    Q_UNUSED(fullHeader);
    // Puts the real importer behind the run's import hook. It is given the run as its document
    // receiver before ImportDoc starts.
    registry.import = [](TOrderReceiver& run, TFileList& files) {
        TReportImporter importer;
        importer.SetDocReceiver(&run);
        importer.ImportDoc(files);
    };
    for (const Case& c : cases) {
        QFile file(c.archive);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        TTestChannel channel;
        channel.AddMessage(One(QStringLiteral("bad.cry"), SimplePackage(QStringLiteral("report.zip"), file.readAll())));

        Receive(channel);

        const QString log = LogText(channel);
        EXPECT_TRUE(log.contains(QStringLiteral("[Ошибка]"))) << c.name << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.error), Qt::CaseInsensitive)) << c.name << log.toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from reports")).toInt(), 0) << c.name;
        // Checked apart from reports, because a document stored before its reports row failed
        // would show up here alone.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_type = 'REPORT'")).toInt(), 0)
            << c.name;
    }
}
