// The notices of acceptance and refusal of orders, as DBF tables and as XML
// documents: the status rules, the stored number, time and cause, the answer
// file link, the order found by its date in local time or in UTC, the files
// nobody's order answers and the agreements moved forward only.
#include "ImportTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/dbf/HalcUtil.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"
#include "import/OrderImporter.h"

#include <QFileInfo>

#include <ctime>

namespace {

// Noon keeps the local and the UTC date the same for zone offsets under twelve hours, so tests
// that take this default do not depend on the zone they run in.
const QDateTime kCreated_OrderNoticeTest(QDate(2026, 12, 10), QTime(12, 0));

// The tests fill this by position (number, reg_no, cause, abort code and sometimes the date), so
// reordering the fields would silently change what they send. A reg_no stands for an acceptance; a
// cause without one stands for a refusal.
struct Notice {
    QString number;
    QString regNo;
    QString cause;
    QString abortCode;
    // A null date given here becomes an empty create_date element in the XML, which the conversion
    // test relies on.
    QDate created = kCreated_OrderNoticeTest.date();
};

// Fixture that plays both sides of an exchange: Order puts an order into the database, XmlNotice
// or DbfNotice writes the file that answers it, and ImportNotice recognises and imports that file.
// OrderRow and AnswerLinks then read the result back as text, so a single comparison covers
// status, read flag, number and cause.
class OrderNotices : public ImporterTest
{
protected:
    // Returning from the base SetUp after a skip or a fatal failure does not end this method, so
    // both are checked before the parameter store is touched.
    void SetUp() override
    {
        ImporterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Notices that find no order are moved to this folder; a folder of the fixture's own lets
        // the tests list what ended up there.
        ParamStore()->SetPBNS(QStringLiteral("OrdersImportDir"), notices.path());
    }

    // The number and the creation time go both into the document and into its orders row, and the
    // type is resolved to the active order description. Returns the document's id, which the other
    // helpers take.
    int Order(const QString& number, const QString& status, const QDateTime& created = kCreated_OrderNoticeTest,
              const QString& type = QStringLiteral("13/0"))
    {
        // The document comes first because the orders row refers to its id.
        const int docId = CreateDocument(created, dtOrder, number, DocStatusFromCode(status), true, true);
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, contr_d_id, createdate) values (:P0, "
                                    ":P1, :P2, :P3)"),
                     {docId, GetActiveOrderDescId(type), number, created}, {ftInteger, ftInteger, ftString, ftDateTime});
        return docId;
    }
    // Writes all eight elements except those named in leaveOut. An empty field still gives an
    // empty element, which is not the same as a missing one: an empty abort_code is accepted, an
    // absent one fails the import.
    QString XmlNotice(const Notice& n, const QStringList& leaveOut = {})
    {
        // The fixed reg_date falls on 11 December, the day the status test expects in reg_dt for
        // both formats.
        const QList<QPair<QString, QString>> elements = {
            {QStringLiteral("reg_no"), n.regNo},
            {QStringLiteral("contragent_doc_id"), n.number},
            {QStringLiteral("abort_code"), n.abortCode},
            {QStringLiteral("abort_cause"), n.cause},
            {QStringLiteral("person_code"), QStringLiteral("OWN000000001")},
            {QStringLiteral("create_date"), n.created.toString(Qt::ISODate)},
            {QStringLiteral("reg_date"), QStringLiteral("2026-12-11 09:30:15")},
            {QStringLiteral("depository_code"), QStringLiteral("KVB000000000")},
        };
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><notice><Document>");
        // Escaping keeps causes with markup characters well formed. The two-argument arg replaces
        // both markers in one pass, so a "%1" inside a value would stay as it is.
        for (const auto& e : elements)
            if (!leaveOut.contains(e.first))
                xml += QStringLiteral("<%1>%2</%1>").arg(e.first, e.second.toHtmlEscaped());
        xml += QStringLiteral("</Document></notice>");
        // The counter is raised for every notice, XML or DBF, so a second notice in the same test
        // gets a new name instead of overwriting the first.
        return Received(QStringLiteral("notice%1.xml").arg(++m_files), xml.toUtf8());
    }
    // Writes one table row per notice, so a single file can answer several orders. The abort code
    // has no column here and is dropped; only the XML form carries it.
    QString DbfNotice(const QList<Notice>& rows)
    {
        TDbfCreate create;
        // Each entry gives name, type, length and decimals. The values below are matched by
        // position, so a field added or moved here needs the same change in the row list.
        create.CreateFields() << QStringLiteral("ORDER_T_ID;C;10;0") << QStringLiteral("CONTR_D_ID;C;20;0")
                              << QStringLiteral("DEPOSIT_C;C;12;0") << QStringLiteral("CREATEDATE;D;8;0")
                              << QStringLiteral("REG_N;C;20;0") << QStringLiteral("REG_DT;D;8;0")
                              << QStringLiteral("REJECTED;C;254;0") << QStringLiteral("CONTRAG_C;C;12;0");
        std::vector<QVector<QVariant>> values;
        // The registration date is the same fixed day as in the XML form, but without a time.
        for (const Notice& n : rows)
            values.push_back({QStringLiteral("13/0"), n.number, QStringLiteral("KVB000000000"), n.created, n.regNo,
                              QDate(2026, 12, 11), n.cause, QStringLiteral("OWN000000001")});
        const QString path = received.file(QStringLiteral("notice%1.dbf").arg(++m_files));
        create.CreateTable(path, false, values);
        return path;
    }
    // Recognises and imports the notice; answers its list.
    TFileList ImportNotice(const QString& path)
    {
        TFileList files = Journaled({path});
        TOrderImporter importer;
        // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that
        // returns a value. An unrecognised file is therefore still passed on to the import.
        // Recognition and import use the same importer object.
        EXPECT_TRUE(importer.ItsMyDocs(files)) << path.toStdString();
        Import(importer, files);
        return files;
    }
    // Joining with || gives null as soon as one part is null, hence the coalesce. A "-" thus means
    // a null column, while an empty stored string would show as nothing: an accepted order reads
    // "ACCEPT|N|R-1|-".
    QString OrderRow(int docId) const
    {
        return Column(QStringLiteral("select d.doc_status || '|' || d.doc_read || '|' || coalesce(o.reg_n, '-') || '|' "
                                     "|| coalesce(o.rejected, '-') from documents d join orders o on o.doc_id = "
                                     "d.doc_id where d.doc_id = %1")
                          .arg(docId));
    }
    // Selects every answer link of the order, so a leftover link beside the expected one would
    // make the comparison fail.
    QString AnswerLinks(int docId) const
    {
        return Column(QStringLiteral("select file_id from doc_file where doc_id = %1 and relation_type = 'ANS_ORDER'")
                          .arg(docId));
    }

    TempDir notices;

private:
    // Number of notice files written so far in this test, used in their names.
    int m_files = 0;
};

// One row of the status table. The texts are UTF-8 and go through fromUtf8, because several are
// Cyrillic.
struct NoticeCase {
    const char* name;
    bool dbf;
    const char* status;
    const char* regNo;
    const char* cause;
    const char* abortCode;
    const char* row;    // status|read|reg_n|rejected afterwards
    const char* action; // the journal's text, "" when the status stays
};

// Acceptance takes WCONF, DELIVEREDKVB and even NACCEPT to ACCEPT, but leaves EXECUTE alone;
// refusal does not undo ACCEPT. The number or the cause is stored even when the status stays. The
// read flag falls to N only in the cases where the status changes.
TEST_F(OrderNotices, EachNoticeMovesItsOrderAsFarAsItsRoadAllows)
{
    // Longer than the 254 characters that are kept. It is sent as XML, since the DBF column could
    // not hold it in the first place.
    const QString longCause = QString(300, QChar(u'ж'));
    // Two cases check the text as well: " R-2 " must be stored without its blanks as "R-2", and
    // cause "Отказ" with code 12 becomes "Отказ [Abort code 12]".
    const NoticeCase cases[] = {
        {"DBF acceptance", true, "WCONF", "R-1", "", "", "ACCEPT|N|R-1|-", "Установлено состояние \"принято к исполнению\""},
        {"XML acceptance", false, "DELIVEREDKVB", " R-2 ", "", "", "ACCEPT|N|R-2|-",
         "Установлено состояние \"принято к исполнению\""},
        {"acceptance again", false, "NACCEPT", "R-3", "", "", "ACCEPT|N|R-3|-",
         "Установлено состояние \"принято к исполнению\""},
        {"acceptance of an executed order", false, "EXECUTE", "R-4", "", "", "EXECUTE|Y|R-4|-", ""},
        {"DBF refusal", true, "WCONF", "", "Неверный счет депо", "", "NACCEPT|N|-|Неверный счет депо",
         "Установлено состояние \"Отказано в приеме\""},
        {"refusal of an accepted order", false, "ACCEPT", "", "Поздно", "", "ACCEPT|Y|-|Поздно", ""},
        {"refusal with its code", false, "DELIVEREDKVB", "", "Отказ", "12", "NACCEPT|N|-|Отказ [Abort code 12]",
         "Установлено состояние \"Отказано в приеме\""},
    };
    int number = 100;
    for (const NoticeCase& c : cases) {
        // The journal is read whole below, so rows of the previous case have to go first.
        Exec(QStringLiteral("delete from imp_actions"));
        // A new number for each case, from 101 on, keeps the notice from matching an order of an
        // earlier case.
        const QString num = QString::number(++number);
        const int order = Order(num, QLatin1String(c.status));
        const Notice notice{num, QString::fromUtf8(c.regNo), QString::fromUtf8(c.cause), QString::fromUtf8(c.abortCode)};

        const TFileList files = ImportNotice(c.dbf ? DbfNotice({notice}) : XmlNotice(notice));

        EXPECT_EQ(OrderRow(order), QString::fromUtf8(c.row)) << c.name;
        // The file is linked as the answer even when the notice leaves the status as it was.
        EXPECT_EQ(AnswerLinks(order), QString::number(files.GetFileID(0))) << c.name;
        const QString action = QString::fromUtf8(c.action);
        // An empty action expects no journal row at all, not a row with an empty text.
        EXPECT_EQ(Column(QStringLiteral("select action_name || '|' || success || '|' || error_message from imp_actions")),
                  action.isEmpty() ? QString() : QStringLiteral("IMP_ORDER|Y|") + action)
            << c.name;
        // Only acceptances are checked for the date. The cast drops the time, because the XML form
        // carries 09:30:15 and the DBF form just the day.
        if (!QString::fromUtf8(c.regNo).isEmpty())
            EXPECT_EQ(Column(QStringLiteral("select reg_dt::date from orders where doc_id = %1").arg(order)),
                      QStringLiteral("2026-12-11"))
                << c.name;
    }

    const int order = Order(QStringLiteral("999"), QStringLiteral("WCONF"));
    ImportNotice(XmlNotice({QStringLiteral("999"), QString(), longCause, QString()}));
    // Of the 300 letters sent, the first 254 are expected. They are counted as characters, not as
    // UTF-8 bytes, of which each of these letters takes two.
    EXPECT_EQ(OrderRow(order), QStringLiteral("NACCEPT|N|-|") + longCause.left(254));
}

// Rows are handled one by one and independently of each other.
TEST_F(OrderNotices, ADbfNoticeAnswersEachOfItsOrders)
{
    const int first = Order(QStringLiteral("1"), QStringLiteral("WCONF"));
    const int second = Order(QStringLiteral("2"), QStringLiteral("WCONF"));
    const int untouched = Order(QStringLiteral("3"), QStringLiteral("WCONF"));

    // Order 3 has neither a number nor a cause and must stay untouched. Number 404 matches no
    // order, and it stands before the refusal of order 2 to show that an unmatched row does not
    // stop the rows after it.
    ImportNotice(DbfNotice({{QStringLiteral("1"), QStringLiteral("R-1"), QString(), QString()},
                            {QStringLiteral("3"), QString(), QString(), QString()},
                            {QStringLiteral("404"), QStringLiteral("R-9"), QString(), QString()},
                            {QStringLiteral("2"), QString(), QStringLiteral("Нет средств"), QString()}}));

    EXPECT_EQ(OrderRow(first), QStringLiteral("ACCEPT|N|R-1|-"));
    EXPECT_EQ(OrderRow(second), QStringLiteral("NACCEPT|N|-|Нет средств"));
    EXPECT_EQ(OrderRow(untouched), QStringLiteral("WCONF|Y|-|-"));
    // The file answered at least one order, so it is not put aside, although one of its rows found
    // none.
    EXPECT_TRUE(FilesIn(notices.path()).isEmpty());
}

// By the second notice the order is already in ACCEPT, yet its link must move to the new file, and
// the first link must be gone.
TEST_F(OrderNotices, ASecondNoticeReplacesTheAnswerFile)
{
    const int order = Order(QStringLiteral("7"), QStringLiteral("WCONF"));
    ImportNotice(XmlNotice({QStringLiteral("7"), QStringLiteral("R-7"), QString(), QString()}));
    const TFileList second = ImportNotice(XmlNotice({QStringLiteral("7"), QStringLiteral("R-7"), QString(), QString()}));

    EXPECT_EQ(AnswerLinks(order), QString::number(second.GetFileID(0)));
}

// All three orders share the number 55, so only the date and the order type can tell them apart.
TEST_F(OrderNotices, AnOrderMadeLateInTheLocalDayIsFoundByItsUtcDatePreferringAnIsoOrder)
{
    // A null result means the variable was not set, which the restoring code below has to tell
    // from an empty value.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Moscow");
    // The C library keeps the zone it has read, so a changed TZ takes effect reliably only after
    // this call.
    tzset();
    // Moscow is three hours ahead of UTC, so 01:30 on 11 December is 22:30 on 10 December in UTC.
    // The same order can thus be named by either date.
    const QDateTime lateAtNight(QDate(2026, 12, 11), QTime(1, 30));
    const int plain = Order(QStringLiteral("55"), QStringLiteral("WCONF"), lateAtNight);
    const int iso = Order(QStringLiteral("55"), QStringLiteral("WCONF"), lateAtNight, QStringLiteral("65/2"));
    // Made on 14 December, this order has the right number but matches none of the dates searched
    // below, neither in local time nor in UTC.
    const int later = Order(QStringLiteral("55"), QStringLiteral("WCONF"), lateAtNight.addDays(3));

    TReceiptRecord record;
    record.DocNum = QStringLiteral("55");
    // Qt turns the invalid time into midnight, so the record carries a plain date, as a notice
    // does.
    record.CreateDate = QDateTime(QDate(2026, 12, 10), QTime());
    const int byUtc = TOrderImporter::FindOrder(record);
    record.CreateDate = QDateTime(QDate(2026, 12, 11), QTime());
    const int byLocal = TOrderImporter::FindOrder(record);
    record.CreateDate = QDateTime(QDate(2026, 12, 1), QTime());
    const int none = TOrderImporter::FindOrder(record);

    // The zone is put back before the results are compared, for the sake of later tests in the
    // process. An unset variable is removed rather than set to empty, because an empty TZ is
    // commonly read as UTC.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    // Both orders made at 01:30 fit 10 December by their UTC date; the one of type 65/2 is
    // preferred.
    EXPECT_EQ(byUtc, iso);
    // Both also fit 11 December by local date, but here the 13/0 order is expected.
    EXPECT_EQ(byLocal, plain);
    EXPECT_EQ(none, -1);
    EXPECT_NE(later, iso);
}

// Both failures end alike: an error in the log, the file moved to the notices folder and the
// database left as it was.
TEST_F(OrderNotices, ANoticeWithoutItsOrderIsKeptInTheNoticesFolderAndWritesNothing)
{
    const struct {
        const char* name;
        Notice notice;
        const char* error;
    } cases[] = {
        {"no such order", {QStringLiteral("404"), QStringLiteral("R-1"), QString(), QString()},
         "[Ошибка] В базе Rirod не найдено поручение, по которому пришло уведомление о приеме (отказе) к исполнению."},
        {"no number nor cause", {QStringLiteral("1"), QString(), QString(), QString()},
         "[Ошибка] Нет рег. номеров КВБ и причины отказа"},
    };
    // Order 1 exists, so the second case fails for its lack of number and cause and not because no
    // order was found.
    const int order = Order(QStringLiteral("1"), QStringLiteral("WCONF"));
    for (const auto& c : cases) {
        receiver.SetShowSummary(true);
        // The log grows over both cases; remembering its length limits the search to the messages
        // of this import.
        const qsizetype before = receiver.Log().size();
        const QString path = DbfNotice({c.notice});

        ImportNotice(path);

        EXPECT_TRUE(receiver.Log().mid(before).contains(QString::fromUtf8(c.error))) << c.name;
        // Together with the next check this proves a move and not a copy.
        EXPECT_TRUE(FilesIn(notices.path()).contains(QFileInfo(path).fileName())) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
    }
    EXPECT_EQ(OrderRow(order), QStringLiteral("WCONF|Y|-|-"));
    EXPECT_EQ(AnswerLinks(order), QString());
}

// Recognition does not depend on these elements: the file is still accepted by ItsMyDocs, and the
// missing element shows up during the import.
TEST_F(OrderNotices, AnXmlNoticeLackingAnElementFails)
{
    Order(QStringLiteral("1"), QStringLiteral("WCONF"));
    const struct {
        const char* left;
        const char* error;
    } cases[] = {
        {"abort_code", "Не найден элемент XML notice/Document\\abort_code"},
        {"depository_code", "Не найден элемент XML notice/Document\\depository_code"},
    };
    for (const auto& c : cases) {
        TFileList files =
            Journaled({XmlNotice({QStringLiteral("1"), QStringLiteral("R-1"), QString(), QString()},
                                 {QString::fromLatin1(c.left)})});
        TOrderImporter importer;
        ASSERT_TRUE(importer.ItsMyDocs(files));
        // ImportDoc is called directly here, which requires the receiver to be set by hand.
        importer.SetDocReceiver(&receiver);
        // A try block instead of EXPECT_THROW, because the message with the path of the element is
        // compared too.
        try {
            importer.ImportDoc(files);
            ADD_FAILURE() << c.left;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error)) << c.left;
        }
    }
    // Here create_date is present but empty, so the failure is one of conversion and not of a
    // missing element.
    TFileList bad = Journaled({XmlNotice({QStringLiteral("1"), QStringLiteral("R-1"), QString(), QString(),
                                          QDate()})});
    TOrderImporter importer;
    ASSERT_TRUE(importer.ItsMyDocs(bad));
    EXPECT_THROW(Import(importer, bad), EConvertError);
}

// A file that cannot be a notice must give false, and broken XML must do so without throwing.
TEST_F(OrderNotices, OtherFilesAreNotNotices)
{
    for (const QString& path :
         {Received(QStringLiteral("a.xml"), "<notice><Document><number/></Document></notice>"),
          Received(QStringLiteral("b.txt"), "текст"), Received(QStringLiteral("c.xml"), "<broken")}) {
        TFileList files;
        files.Add(path);
        TOrderImporter importer;
        EXPECT_FALSE(importer.ItsMyDocs(files)) << path.toStdString();
    }
    // Each of these would be recognised alone; together they are refused, since the importer takes
    // one file at a time.
    TFileList two;
    two.Add(XmlNotice({QStringLiteral("1"), QStringLiteral("R"), QString(), QString()}));
    two.Add(XmlNotice({QStringLiteral("2"), QStringLiteral("R"), QString(), QString()}));
    TOrderImporter importer;
    EXPECT_FALSE(importer.ItsMyDocs(two));
}

TEST_F(OrderNotices, TheAgreementOfAnOrderMovesForwardOnly)
{
    // A notice, even a negative one, lifts EDIT to AGREED, and a positive one takes AGREED to
    // TINPROGRESS. A positive call that is not a notice finishes the agreement. The remaining rows
    // show that a status already further on is kept.
    const struct {
        const char* agreement;
        bool positive;
        bool notice;
        const char* after;
    } cases[] = {
        {"AGREED", true, true, "TINPROGRESS"},   {"EDIT", false, true, "AGREED"},
        {"TINPROGRESS", false, true, "TINPROGRESS"}, {"TINPROGRESS", true, false, "TFINISHED"},
        {"TFINISHED", true, true, "TFINISHED"},  {"TFINISHED", false, false, "TFINISHED"},
    };
    for (const auto& c : cases) {
        const int agreement = MakeDocument(dtTranzit, QLatin1String(c.agreement));
        RaiseAgreementStatus(agreement, c.positive, c.notice);
        EXPECT_EQ(GetDocStatusCode(agreement), QLatin1String(c.after)) << c.agreement << c.positive << c.notice;
    }
    // GetAgreementOfOrder answers -1 for an order without an agreement, so that value must pass
    // through here without an error.
    RaiseAgreementStatus(-1, true, true);

    const int agreement = MakeDocument(dtTranzit, QStringLiteral("AGREED"));
    const int order = Order(QStringLiteral("8"), QStringLiteral("WCONF"));
    EXPECT_EQ(GetAgreementOfOrder(order), -1);
    // The direction matters: the agreement is doc1 and the order doc2.
    Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'AGR_ORD')")
             .arg(agreement)
             .arg(order));
    EXPECT_EQ(GetAgreementOfOrder(order), agreement);
    // Runs the same rule through a real import: the acceptance takes the linked agreement from
    // AGREED to TINPROGRESS, as in the first row of the table.
    ImportNotice(XmlNotice({QStringLiteral("8"), QStringLiteral("R-8"), QString(), QString()}));
    EXPECT_EQ(GetDocStatusCode(agreement), QStringLiteral("TINPROGRESS"));
}

} // namespace
