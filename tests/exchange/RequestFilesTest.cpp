// Requests to the depository: the four request files, the outgoing file
// document each becomes (signed, in SEND), the questions and warnings by
// exchange mode, the failures, the web channel's own paths, and two requests
// made at once.

#include "ExchangeRunTestSupport.h"
#include "WebServiceTestSupport.h"

#include "ErrorOf.h"
#include "ExchangeTestSupport.h"
#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "documents/files/StoredFiles.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/OperModeUtils.h"
#include "exchange/background/RequestFiles.h"
#include "exchange/background/RequestFilesPort.h"
#include "exchange/senders/WSOrderSender.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>

#include <optional>

namespace {

// Compared as leading bytes, so a byte-order mark or another encoding name in a request would fail
// the tests.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>";
const QString kNoOrders = QStringLiteral("Нет поручений в состоянии \"Принят к исполнению\".");
// %1 takes the number of orders the request would list, so a test that expects this text also
// checks the count.
const QString kOrdersQuestion =
    QStringLiteral("Сформирован запрос о состоянии исполнения %1 поручений(ия).\rОтправить запрос в КВБ?");
const QString kNoCounterparties =
    QStringLiteral("Запрос не может быть сформирован. \rЗарегистрируйте контрагентов в справочнике \"Участники транзита\"");
const QString kCertificatesQuestion = QStringLiteral(
    "Сформирован запрос на получение сертификатов участников транзита и СОС. \rОтправить запрос сертификатов?");

// A stored request: the file document's file as it was sent.
std::string Show_RequestFilesTest(const QStringList& list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

// The name recorded for the stored file, and the bytes that SaveStoredFile writes out for it.
struct TStoredRequest {
    QString name;
    QByteArray bytes;
};

// Sets up a folder channel and a clock standing at local noon, so that a request can be followed
// from the call to its stored document. The web tests build on the same fixture.
class RequestFiles : public ExchangeRunTest
{
protected:
    void SetUp() override
    {
        ExchangeRunTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves only that function, so it has to be
        // asked about here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        // Put in after the base set-up and taken out before the base tear-down, so the sender
        // lives only while the environment around it does.
        folderChannel.emplace(std::make_unique<TRecordingSender>(TZeltTransportType::ttDir, kept.path()));
    }
    void TearDown() override
    {
        folderChannel.reset();
        ExchangeRunTest::TearDown();
    }

    // An order accepted for execution and registered at the depository under
    // the number; executed (the depository's time) as given.
    int AcceptedOrder(const QString& regN, const QDateTime& executed, QDate docDate = QDate(),
                      const QString& status = QStringLiteral("ACCEPT"))
    {
        // Without a date the order is filed four days before the fixture's today. Only the tests
        // that depend on the filing date pass one.
        if (!docDate.isValid())
            docDate = today.addDays(-4);
        // The document number and the registration number differ on purpose: R-1 belongs to
        // document N-R-1, and the web tests look for both in the log.
        const int docId = CreateDocument(QDateTime(docDate, QTime(0, 0)), dtOrder, QStringLiteral("N-") + regN,
                                         DocStatusFromCode(status), true, true);
        // The deposit, the counterparty and the registration time are fixed, and the order state
        // test expects exactly these values in its XML. The execution time is the caller's, as the
        // seven-day window is measured on it.
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, execute_dt, reg_n, "
                                    "reg_dt) values (:P0, 57, 'DEP01', 'KVB000000000', :P1, :P2, :P3)"),
                     {docId, executed, regN, QDateTime(QDate(2026, 12, 10), QTime(9, 30, 15))},
                     {ftInteger, ftDateTime, ftString, ftDateTime});
        return docId;
    }
    // Within the last seven days of Moscow's clock.
    int AcceptedOrder(const QString& regN) { return AcceptedOrder(regN, At(-2, 8, 0)); }
    // A time of the day so many days from today.
    QDateTime At(int days, int hour, int minute, int second = 0) const
    {
        return QDateTime(today.addDays(days), QTime(hour, minute, second));
    }
    QString Day(int days, const char* format) const { return today.addDays(days).toString(QLatin1String(format)); }

    QList<int> FileDocs() const
    {
        // Only documents of type FILES are listed, so the orders a test creates for itself never
        // count as requests.
        QList<int> ids;
        QSqlQuery q(db());
        q.exec(QStringLiteral("select doc_id from documents where doc_type = 'FILES' order by doc_id"));
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    int Count(const QString& sql) const { return Scalar(sql).toInt(); }

    TStoredRequest Stored(int docId)
    {
        const int fileId = GetDocFileId(docId, QStringLiteral("FILES"), QStringLiteral("EXT_FILE"));
        // The document's id is part of the path, so several requests saved in one test do not
        // overwrite each other.
        const QString path = work.file(QStringLiteral("stored%1").arg(docId));
        SaveStoredFile(fileId, path, true, false);
        return {GetStoredFileName(fileId), ReadFile(path)};
    }
    // The stored request read back as XML.
    void Load(const TStoredRequest& request, TXMLDocHelper& xml)
    {
        // One fixed name serves each call: opening for writing empties the file, so a shorter
        // request leaves no tail of a longer one. A failed ASSERT returns from this helper only,
        // and the caller goes on with an unloaded document.
        const QString path = work.file(QStringLiteral("read.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(request.bytes);
        file.close();
        xml.LoadFromFile(path, true);
    }
    // Everything left in the program's temporary folder, folders included.
    QStringList TempEntries() const
    {
        // Folders and hidden entries are asked for as well, because a request writes its file into
        // a folder of its own, and an empty folder left behind must fail the test too.
        QStringList entries;
        QDirIterator it(temp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(temp.path()).relativeFilePath(it.next());
        return entries;
    }

    // Moscow's clock runs two hours behind the workstation's: local noon is
    // 10:00 in Moscow.
    ScopedTimeZone zone{QTimeZone(5 * 3600)};
    // Tomorrow: the test keys are valid from the moment they were made on.
    const QDate today = QDate::currentDate().addDays(1);
    // Time stands still until a test moves it, which lets the tests compare times to the second.
    // Members are initialised in the order of declaration: today has to stand before the clock,
    // and the clock before the scope that installs it.
    ManualClock clock{QDateTime(today, QTime(12, 0), QTimeZone(5 * 3600))};
    ScopedClock installedClock{clock};
    // Optional because the sender can be made only in SetUp, once the base fixture is ready.
    std::optional<ScopedSender> folderChannel;
};

// Follows one ping through all it leaves behind: the document row, the log entry, the compressed
// file and its XML, with no message shown and no temporary file left.
TEST_F(RequestFiles, APingInTheBackgroundModeBecomesASignedFileDocumentInSendWithoutAQuestion)
{
    // In the background mode nobody can answer, so a question here would show up in Texts() at the
    // end.
    SetOperMode(TZeltOperMode::omOnline);

    SendDepositoryRequest(TZeltRequestType::zrtPing);

    const QList<int> docs = FileDocs();
    ASSERT_EQ(docs.size(), 1);
    const int doc = docs[0];
    EXPECT_EQ(Status(doc), QStringLiteral("SEND"));
    // Several columns are joined into one text so that a single comparison covers them: after the
    // date come doc_read Y, user_created N and keep_status WORK, which together read YNWORK.
    EXPECT_EQ(Scalar(QStringLiteral("select doc_date::date::text || ' ' || doc_read || user_created || keep_status "
                                    "from documents where doc_id = %1")
                         .arg(doc))
                  .toString(),
              Day(0, "yyyy-MM-dd") + QStringLiteral(" YNWORK"));
    // The test of the failed request counts the rows with this same 208 to show that none were
    // left.
    EXPECT_EQ(Count(QStringLiteral("select order_desc_id from document_file where doc_id = %1").arg(doc)), 208);
    // Exactly one creation entry, under the test's user: a document logged twice or under another
    // user would fail.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'CREATEDOC' "
                                   "and user_id = %2")
                        .arg(doc)
                        .arg(userId)),
              1);
    // The file is compressed in the database, yet Stored below gets readable XML back, so the
    // saving side has to unpack it.
    EXPECT_EQ(Scalar(QStringLiteral("select f.compressed from files f join doc_file df on df.file_id = f.file_id "
                                    "where df.doc_id = %1 and df.relation_type = 'FILES'")
                         .arg(doc))
                  .toString(),
              QStringLiteral("Y"));
    const TStoredRequest request = Stored(doc);
    EXPECT_EQ(request.name, QStringLiteral("ping.xml"));
    EXPECT_TRUE(request.bytes.startsWith(kDeclaration)) << request.bytes.toStdString();
    TXMLDocHelper xml;
    Load(request, xml);
    EXPECT_EQ(NodeName(xml.Root()), QStringLiteral("ping"));
    // The ping carries the workstation's local time, 12:00:00, and not Moscow's 10:00:00, which is
    // the clock the order window goes by.
    EXPECT_EQ(xml.AttrText(xml.Root(), QStringLiteral("TIME")), Day(0, "dd.MM.yyyy") + QStringLiteral(" 12:00:00"));
    EXPECT_TRUE(Texts().isEmpty()) << Show_RequestFilesTest(Texts());
    EXPECT_TRUE(TempEntries().isEmpty()) << Show_RequestFilesTest(TempEntries());
}

// Four orders are made, and each of the last two misses one condition, so the count in the
// question and the list in the file must both come to two.
TEST_F(RequestFiles, AnOrderStateRequestAsksInTheUsersModeAndListsTheAcceptedRegisteredOrders)
{
    AcceptedOrder(QStringLiteral("R-1"));
    AcceptedOrder(QStringLiteral("R-2"));
    // Blanks alone count as no number: the order is accepted and inside the window but must stay
    // out.
    AcceptedOrder(QStringLiteral("  ")); // no registration number
    // Differs from the first two orders in its status and number only, so its absence from the
    // list is due to the status.
    AcceptedOrder(QStringLiteral("R-3"), At(-2, 8, 0), QDate(), QStringLiteral("EXECUTE"));
    // The answer has to be set before the call, since the question is asked inside it.
    messages.Answer(IDYES);

    SendDepositoryRequest(TZeltRequestType::zrtOrderState);

    // The whole list of messages is compared, so a second message after the question would fail as
    // well.
    EXPECT_EQ(Texts(), QStringList{kOrdersQuestion.arg(2)});
    EXPECT_TRUE(LogText().contains(QStringLiteral("исполнения 2 поручений(ия).")) && LogText().contains(QStringLiteral("Ответ: Да")))
        << "the question is logged with its answer: " << LogText().toStdString();
    const QList<int> docs = FileDocs();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(Status(docs[0]), QStringLiteral("SEND"));
    const TStoredRequest request = Stored(docs[0]);
    EXPECT_EQ(request.name, QStringLiteral("request.xml"));
    EXPECT_TRUE(request.bytes.startsWith(kDeclaration));
    TXMLDocHelper xml;
    Load(request, xml);
    EXPECT_EQ(NodeName(xml.Root()), QStringLiteral("request"));
    EXPECT_EQ(xml.AttrText(xml.Root(), QStringLiteral("state")), QStringLiteral("ORIG_TO_KVB"));
    const xmlNodePtr conditions = xml.NodeByName(xml.Root(), QStringLiteral("condition_of_execution"), 1);
    ASSERT_NE(conditions, nullptr);
    QStringList orders;
    // Turns each order into one line of name=value pairs in document order. A missing, added or
    // moved field therefore changes the line and fails the comparison below.
    for (xmlNodePtr doc = FirstChildElement(conditions); doc; doc = NextElement(doc)) {
        QStringList fields;
        for (xmlNodePtr field = FirstChildElement(doc); field; field = NextElement(field))
            fields << NodeName(field) + QLatin1Char('=') + xml.GetText(field, QString());
        orders << fields.join(QLatin1Char(' '));
    }
    EXPECT_EQ(orders, (QStringList{
                          "doc_reg_num=R-1 doc_reg_date=2026-12-10 09:30:15 deposit_c=DEP01 contrag_c=KVB000000000",
                          "doc_reg_num=R-2 doc_reg_date=2026-12-10 09:30:15 deposit_c=DEP01 contrag_c=KVB000000000"}));
    // The lines above would look the same if the time stood directly under doc_reg_date; this path
    // also requires the DtTm element between them.
    EXPECT_EQ(xml.GetText(xml.NodeByName(conditions, QStringLiteral("doc"), 1), QStringLiteral("doc_reg_date\\DtTm")),
              QStringLiteral("2026-12-10 09:30:15"));
}

// Nothing to ask about, or the user declines: nothing is written.
struct NothingSentCase {
    const char* name;
    TZeltOperMode mode;
    // Whether an accepted order is created before the request is made.
    bool order;
    int answer; // 0: none asked for
    // The exact messages expected. An empty list means silence, as in the background mode without
    // orders.
    QStringList texts;
};

// In the user's mode the lack of orders is told to the user, in the background mode it is passed
// over, and a declined question ends like both: no document and no temporary file.
TEST_F(RequestFiles, AnOrderStateRequestWithNothingToAskOrDeclinedWritesNothing)
{
    const NothingSentCase cases[] = {
        {"no order, the user's mode", TZeltOperMode::omUser, false, 0, {kNoOrders}},
        {"no order, the background mode", TZeltOperMode::omOnline, false, 0, {}},
        {"declined", TZeltOperMode::omUser, true, IDNO, {kOrdersQuestion.arg(1)}},
    };
    for (const NothingSentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away orders left by an earlier case, so that the cases do not depend on their
        // sequence.
        Exec(QStringLiteral("delete from orders"));
        SetOperMode(c.mode);
        if (c.order)
            AcceptedOrder(QStringLiteral("R-1"));
        if (c.answer)
            messages.Answer(c.answer);
        // Messages pile up over the cases, so only those shown after this point belong to the
        // present one.
        const size_t before = messages.Messages().size();

        SendDepositoryRequest(TZeltRequestType::zrtOrderState);

        QStringList shown;
        for (size_t i = before; i < messages.Messages().size(); ++i)
            shown << messages.Messages()[i].text;
        EXPECT_EQ(shown, c.texts);
        EXPECT_TRUE(FileDocs().isEmpty());
        EXPECT_TRUE(TempEntries().isEmpty()) << Show_RequestFilesTest(TempEntries());
    }
}

// With Moscow at 10:00:00 the window runs from 10:00:00 seven days ago to 10:00:00 today. Two
// orders lie exactly on the bounds and two lie one second outside.
TEST_F(RequestFiles, TheOrderWindowIsTheLastSevenDaysOfMoscowsClockBoundsIncluded)
{
    // Local noon is 10:00 in Moscow.
    AcceptedOrder(QStringLiteral("upper"), At(0, 10, 0));
    // One second past Moscow's present, though by the workstation's clock it is nearly two hours
    // ago. A window taken from local time would let it in.
    AcceptedOrder(QStringLiteral("after"), At(0, 10, 0, 1));
    AcceptedOrder(QStringLiteral("lower"), At(-7, 10, 0));
    // At 09:59:59 on the first day this is one second too early; a window counted in whole days
    // would include it.
    AcceptedOrder(QStringLiteral("before"), At(-7, 9, 59, 59));
    SetOperMode(TZeltOperMode::omOnline);

    SendDepositoryRequest(TZeltRequestType::zrtOrderState);

    ASSERT_EQ(FileDocs().size(), 1);
    TXMLDocHelper xml;
    Load(Stored(FileDocs()[0]), xml);
    QStringList numbers;
    // Goes by position, not by name: the orders are the children of the root's first child
    // element.
    for (xmlNodePtr doc = FirstChildElement(FirstChildElement(xml.Root())); doc; doc = NextElement(doc))
        numbers << xml.GetText(doc, QStringLiteral("doc_reg_num"));
    EXPECT_EQ(numbers, (QStringList{"upper", "lower"}));
}

// Goes through three states in turn: no counterparties, a declined question and an accepted one.
// The messages add up over the three calls.
TEST_F(RequestFiles, ACertificateRequestListsTheTransitCounterpartiesTrimmedAfterTheQuestion)
{
    // An empty directory is no error for the caller: the user is told, and the call returns
    // normally.
    EXPECT_EQ(ErrorOf<Exception>([] { SendDepositoryRequest(TZeltRequestType::zrtCertificate); }),
              QStringLiteral("(no error)"));
    EXPECT_EQ(Texts(), QStringList{kNoCounterparties});
    EXPECT_TRUE(FileDocs().isEmpty());

    // The first code has trailing blanks to be trimmed. The last begins with two Cyrillic letters
    // that look like Latin ones; in Windows-1251 they are the single bytes D2 and D0. The expected
    // bytes further down are written as two literals because a hex escape would otherwise swallow
    // the digits that follow it.
    Exec(QStringLiteral("insert into tranzit_contragents (person_code) values ('TR0002  '), ('TR0001'), ('ТР0003')"));
    messages.Answer(IDNO);
    SendDepositoryRequest(TZeltRequestType::zrtCertificate);
    // The first message came from the call without counterparties, hence the skip by one.
    EXPECT_EQ(Texts().mid(1), QStringList{kCertificatesQuestion});
    EXPECT_TRUE(FileDocs().isEmpty());

    messages.Answer(IDYES);
    SendDepositoryRequest(TZeltRequestType::zrtCertificate);
    // Only the third call, the one answered with yes, has made a document.
    ASSERT_EQ(FileDocs().size(), 1);
    const TStoredRequest request = Stored(FileDocs()[0]);
    EXPECT_EQ(request.name, QStringLiteral("cert_request.xml"));
    EXPECT_TRUE(request.bytes.startsWith(kDeclaration));
    // The Cyrillic code in Windows-1251, as the declaration says.
    EXPECT_TRUE(request.bytes.contains(QByteArray("<contrag_c>\xD2\xD0" "0003</contrag_c>"))) << request.bytes.toStdString();
    TXMLDocHelper xml;
    Load(request, xml);
    EXPECT_EQ(NodeName(xml.Root()), QStringLiteral("cert_request"));
    EXPECT_EQ(xml.AttrText(xml.Root(), QStringLiteral("state")), QStringLiteral("ORIG_TO_KVB"));
    QStringList codes;
    for (xmlNodePtr c = FirstChildElement(xml.NodeByName(xml.Root(), QStringLiteral("tranzit_contragents_codes"), 1)); c;
         c = NextElement(c))
        codes << NodeName(c) + QLatin1Char('=') + xml.GetText(c, QString());
    // The blanks after TR0002 are gone, and the codes keep the order they were inserted in instead
    // of being sorted.
    EXPECT_EQ(codes, (QStringList{"contrag_c=TR0002", "contrag_c=TR0001", "contrag_c=ТР0003"}));
}

// Over the folder channel the missed packages go into a file, named by the workstation's own
// hashes. The web test further down covers the same call with the table as its result.
TEST_F(RequestFiles, ARepeatListOverTheFolderChannelCarriesTheWorkstationsHashesOnly)
{
    TMissedHashes missed;
    // The key is the workstation's hash; the value holds the depository's hash, empty when
    // unknown, and the dates on which the package was missed.
    missed[QStringLiteral("B2")] = {QStringLiteral("OTHER-B2"), {QDate(2026, 12, 1)}};
    missed[QStringLiteral("A1")] = {QString(), {QDate(2026, 12, 2), QDate(2026, 12, 3)}};
    InstallDepositoryRequestsPort();

    // Goes through the installed port, which takes the hashes by reference, while the direct
    // function takes a pointer to them.
    DepositoryRequests().SendDepositoryRequest(TZeltRequestType::zrtRepeatList, missed);
    // The port is global state, so it is taken out again as soon as the call is done.
    SetDepositoryRequests(nullptr);

    ASSERT_EQ(FileDocs().size(), 1);
    const TStoredRequest request = Stored(FileDocs()[0]);
    EXPECT_EQ(request.name, QStringLiteral("repeat_list_request.xml"));
    EXPECT_TRUE(request.bytes.startsWith(kDeclaration));
    // B2 has a depository hash too, but the file must not mention it.
    EXPECT_FALSE(request.bytes.contains("OTHER-B2"));
    TXMLDocHelper xml;
    Load(request, xml);
    EXPECT_EQ(NodeName(xml.Root()), QStringLiteral("REPEAT_LST_QUERY"));
    QStringList hashes;
    for (xmlNodePtr h = FirstChildElement(xml.NodeByName(xml.Root(), QStringLiteral("DOCUMENTS_QUERY"), 1)); h;
         h = NextElement(h))
        hashes << NodeName(h) + QLatin1Char('=') + xml.GetText(h, QString());
    // B2 was put in first, yet A1 comes first: the list follows the keys. A1 is listed once
    // although it was missed on two dates.
    EXPECT_EQ(hashes, (QStringList{"HASH_VALUE=A1", "HASH_VALUE=B2"}));
    // Only the web channel notes missed packages in this table.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ed_missed_package")), 0);
}

// Both cases fail while the request file is being chosen, so neither a document nor a temporary
// folder may exist afterwards.
TEST_F(RequestFiles, AnUnknownKindAndARepeatListWithoutPackagesRaiseBeforeAnythingIsWritten)
{
    const struct {
        TZeltRequestType kind;
        const char* error;
    } cases[] = {
        {TZeltRequestType(7), "TRequestFile.CreateRequestFile: ambiguous RequestType"},
        {TZeltRequestType::zrtRepeatList, "Не передан объект дополнительной информации формирования файла запроса."},
    };
    for (const auto& c : cases) {
        // No packages are passed in either case. That makes no difference to the unknown kind, but
        // it is the very failure expected of the repeat list.
        EXPECT_EQ(ErrorOf<Exception>([&] { SendDepositoryRequest(c.kind, nullptr); }), QString::fromUtf8(c.error));
        EXPECT_TRUE(FileDocs().isEmpty());
        EXPECT_TRUE(TempEntries().isEmpty()) << Show_RequestFilesTest(TempEntries());
    }
    // The errors reach the caller as exceptions only; the user is shown nothing.
    EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(RequestFiles, WithoutASenderForTheChannelTheRequestFailsAndWritesNothing)
{
    // The fixture has installed a sender for the folder channel, so switching the method leaves
    // the request without a matching one.
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("pop3smtp"));

    const QString error = ErrorOf<Exception>([] { SendDepositoryRequest(TZeltRequestType::zrtPing); });

    // The error has to name the channel, so that the user can tell which setting is concerned.
    EXPECT_TRUE(error.contains(QStringLiteral("pop3smtp"))) << error.toStdString();
    EXPECT_TRUE(FileDocs().isEmpty());
}

// A request document that cannot be signed leaves nothing behind and is reported by mode.
TEST_F(RequestFiles, AFailedRequestDocumentIsRolledBackReportedByModeAndRaised)
{
    // Without this permission the signing fails, which makes a request break off at the point
    // where its document is to be signed.
    Exec(QStringLiteral("delete from s_perm_items where permission_id in "
                        "(select rec_id from s_permissions where code = 'SIGNING')"));
    const struct {
        TZeltOperMode mode;
        bool warned;
    } cases[] = {{TZeltOperMode::omUser, true}, {TZeltOperMode::omOnline, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SetOperMode(c.mode);
        // Taken before the call, since the test database may hold files already; the rollback must
        // bring the count back to this number.
        const int files = Count(QStringLiteral("select count(*) from files"));
        const qsizetype shown = Texts().size();
        // Both message lists grow from case to case, so each case compares only what was added
        // after these positions.
        const qsizetype recorded = systemMessages.texts.size();

        const QString error = ErrorOf<Exception>([] { SendDepositoryRequest(TZeltRequestType::zrtPing); });

        // The exception comes in both modes; only the way the failure is reported differs.
        EXPECT_NE(error, QStringLiteral("(no error)"));
        EXPECT_TRUE(FileDocs().isEmpty());
        EXPECT_EQ(Count(QStringLiteral("select count(*) from files")), files);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from document_file where order_desc_id = 208")), 0);
        // The report goes one way or the other, never both: to the user in the user's mode, to the
        // system messages in the background mode.
        EXPECT_EQ(Texts().mid(shown), c.warned ? QStringList{RequestDocumentFailedText} : QStringList{});
        EXPECT_EQ(systemMessages.texts.mid(recorded), c.warned ? QStringList{} : QStringList{RequestDocumentFailedText});
        if (!c.warned) {
            // Looks at the type of the first entry added in this case, which must be an error.
            EXPECT_EQ(systemMessages.types.value(recorded), smtError);
        }
        EXPECT_TRUE(TempEntries().isEmpty()) << Show_RequestFilesTest(TempEntries());
    }
}

// Two requests of one kind prepared at once keep their own files: the fixed
// name is written into a folder of each request's own.
TEST_F(RequestFiles, TwoRequestsOfOneKindAtOnceKeepTheirOwnFiles)
{
    // Both objects stay alive to the end of the test, so the two request files exist side by side.
    // A ping needs no extra data, hence the null pointer.
    const std::unique_ptr<TRequestFile> first = TRequestFile::CreateRequestFile(TZeltRequestType::zrtPing, nullptr);
    const std::unique_ptr<TRequestFile> second = TRequestFile::CreateRequestFile(TZeltRequestType::zrtPing, nullptr);
    QString firstFile, secondFile;

    ASSERT_TRUE(first->GetFile(firstFile));
    // One minute between the two makes their contents differ, so an overwritten file can be
    // recognised by its time.
    clock.advanceMs(60000);
    ASSERT_TRUE(second->GetFile(secondFile));

    EXPECT_NE(firstFile, secondFile);
    EXPECT_EQ(QFileInfo(firstFile).fileName(), QStringLiteral("ping.xml"));
    EXPECT_EQ(QFileInfo(secondFile).fileName(), QStringLiteral("ping.xml"));
    EXPECT_TRUE(firstFile.startsWith(temp.path())) << firstFile.toStdString();
    // Read only after the second file was written: a shared file would show 12:01:00 here.
    EXPECT_TRUE(ReadFile(firstFile).contains(QStringLiteral("TIME=\"%1 12:00:00\"").arg(Day(0, "dd.MM.yyyy")).toUtf8()));
    EXPECT_TRUE(ReadFile(secondFile).contains(QStringLiteral("TIME=\"%1 12:01:00\"").arg(Day(0, "dd.MM.yyyy")).toUtf8()));
}

// Runs two whole requests at the same time and checks that neither disturbs the other's document,
// file or temporary folder.
TEST_F(RequestFiles, APingOnAWorkerAndAnOrderStateRequestOnTheMainThreadBothReachSendWhole)
{
    SetOperMode(TZeltOperMode::omOnline);
    // Without an accepted order the main thread's request would find nothing to ask and make no
    // document.
    AcceptedOrder(QStringLiteral("R-1"));
    QString workerError;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // A Qt database connection may be used only in the thread that created it, so the worker
        // needs one of its own.
        WithOwnConnection(QStringLiteral("worker"), [&] {
            // An exception must not leave the thread's function. It is kept as text and read on
            // the main thread after wait() has returned.
            workerError = ErrorOf<Exception>([] { SendDepositoryRequest(TZeltRequestType::zrtPing); });
            FreeThreadTransaction();
        });
    }));

    worker->start();
    SendDepositoryRequest(TZeltRequestType::zrtOrderState);
    // Has to come before workerError is read and before the QThread object is destroyed.
    worker->wait();

    EXPECT_EQ(workerError, QStringLiteral("(no error)"));
    QStringList requests;
    for (const int doc : FileDocs()) {
        EXPECT_EQ(Status(doc), QStringLiteral("SEND"));
        const TStoredRequest request = Stored(doc);
        TXMLDocHelper xml;
        Load(request, xml);
        requests << request.name + QLatin1Char(' ') + NodeName(xml.Root());
    }
    // Which request gets its document first depends on the threads, so the names are sorted before
    // they are compared.
    requests.sort();
    EXPECT_EQ(requests, (QStringList{"ping.xml ping", "request.xml request"}));
    EXPECT_TRUE(TempEntries().isEmpty()) << Show_RequestFilesTest(TempEntries());
}

// --- the web channel ---

class WebRequests : public WithSoapSession<RequestFiles>
{
protected:
    void SetUp() override
    {
        WithSoapSession<RequestFiles>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The web sender goes in after the folder sender of the base fixture and comes out before
        // it, so the two scopes nest.
        webChannel.emplace(std::make_unique<TWSOrderSender>());
    }
    void TearDown() override
    {
        webChannel.reset();
        WithSoapSession<RequestFiles>::TearDown();
    }
    QStringList Calls() const
    {
        // The peer also records other calls, so only the argument lines of GetOrderState are kept,
        // one for each order asked about.
        return peer->record(session).filter(QRegularExpression(QStringLiteral("^args GetOrderState ")));
    }

    std::optional<ScopedSender> webChannel;
};

TEST_F(WebRequests, AnOrderTheDepositoryDoesNotKnowIsNotExecutedWhenFiledBeforeToday)
{
    // Both orders lie inside the time window; what sets them apart is the filing date, yesterday
    // against today.
    const int yesterday = AcceptedOrder(QStringLiteral("R-1"), At(-1, 15, 0), today.addDays(-1));
    const int ofToday = AcceptedOrder(QStringLiteral("R-2"), At(0, 9, 0), today);
    // The service answers both questions with the fault that stands for an unknown order.
    peer->control(session, {{QStringLiteral("faultOn"), "GetOrderState"}, {QStringLiteral("faultCode"), "200"}});
    messages.Answer(IDYES);

    SendDepositoryRequest(TZeltRequestType::zrtOrderState);

    EXPECT_EQ(Calls().size(), 2) << Show_RequestFilesTest(peer->record(session));
    // The same fault has two outcomes: the order filed yesterday is given up as not executed,
    // while today's stays accepted.
    EXPECT_EQ(Status(yesterday), QStringLiteral("NEXECUTE"));
    EXPECT_EQ(Status(ofToday), QStringLiteral("ACCEPT"));
    // The web channel asks about each order directly, so no request document is made.
    EXPECT_TRUE(FileDocs().isEmpty());
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("GetOrderState(DEP01, R-1)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Поручение №N-R-1 от ") + Day(-1, "dd.MM.yyyy")));
    EXPECT_TRUE(log.contains(QStringLiteral("Поручение №N-R-2 от ") + Day(0, "dd.MM.yyyy")));
    // Both orders are named in the log, but only one of them is marked as not executed.
    EXPECT_EQ(log.count(QStringLiteral("помечаем как неисполненное")), 1);
}

TEST_F(WebRequests, AnotherFaultIsLoggedAndTheNextOrderIsAskedWhoseAnswerBecomesItsCurrentState)
{
    const int failed = AcceptedOrder(QStringLiteral("R-1"));
    const int answered = AcceptedOrder(QStringLiteral("R-2"));
    // Gives the second order an earlier state marked as the last one, so the test can see that
    // mark move on.
    Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text, last_info) "
                        "values (%1, 'COE', timestamp '2026-12-11 10:00', 'Принято', 'Y')")
             .arg(answered));
    // The fault is limited to R-1; the question about R-2 gets the data as its answer.
    peer->control(session, {{QStringLiteral("faultOn"), "GetOrderState:R-1"}, {QStringLiteral("data"), "Исполнено"}});
    SetOperMode(TZeltOperMode::omOnline);

    SendDepositoryRequest(TZeltRequestType::zrtOrderState);

    EXPECT_EQ(Calls().size(), 2) << Show_RequestFilesTest(peer->record(session));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Неожиданная ошибка веб-сервиса: Описание: Отказ в операции GetOrderState")))
        << LogText().toStdString();
    // An unexpected fault says nothing about the order, so its status stays and no state is noted
    // for it.
    EXPECT_EQ(Status(failed), QStringLiteral("ACCEPT"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from docs_info where doc_id = %1").arg(failed)), 0);
    // The earlier state is kept as history and loses its mark; only the new one carries Y.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(info_text || ':' || last_info, ',' order by info_date) "
                                    "from docs_info where doc_id = %1 and info_type = 'COE'")
                         .arg(answered))
                  .toString(),
              QStringLiteral("Принято:N,Исполнено:Y"));
    // The new state makes the document unread again, so the user will notice it.
    EXPECT_EQ(Scalar(QStringLiteral("select doc_read from documents where doc_id = %1").arg(answered)).toString(),
              QStringLiteral("N"));
    EXPECT_TRUE(FileDocs().isEmpty());
}

TEST_F(WebRequests, ARepeatListNotesEachPackageAndDateUnderTheDepositorysHashWhenKnown)
{
    TMissedHashes missed;
    missed[QStringLiteral("A1")] = {QString(), {QDate(2026, 12, 2), QDate(2026, 12, 3)}};
    missed[QStringLiteral("B2")] = {QStringLiteral("OTHER-B2"), {QDate(2026, 12, 1)}};

    SendDepositoryRequest(TZeltRequestType::zrtRepeatList, &missed);

    // One row for each package and date. A1 has no depository hash and is noted under its own on
    // both dates, while B2 appears as OTHER-B2.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(package_date::date::text || ' ' || package_hash, ',' "
                                    "order by package_date) from ed_missed_package"))
                  .toString(),
              QStringLiteral("2026-12-01 OTHER-B2,2026-12-02 A1,2026-12-03 A1"));
    EXPECT_TRUE(FileDocs().isEmpty());
    // Noting the packages is a matter of the database alone; the service is not called.
    EXPECT_TRUE(peer->record(session).isEmpty()) << Show_RequestFilesTest(peer->record(session));
    EXPECT_TRUE(TempEntries().isEmpty()) << Show_RequestFilesTest(TempEntries());
}

} // namespace
