// Orders sent through an attorney: which orders go that way and how the
// entrustor packs them, and how the attorney takes them in, countersigns them
// and marks the transit document sent.

#include "ExchangeRunTestSupport.h"
#include "StoppedChild.h"
#include "MailPeer.h"
#include "RefusingRelay.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "core/files/ZipUtils.h"
#include "crypto/CryptoManager.h"
#include "documents/files/StoredFiles.h"
#include "documents/transit/TranzitUtils.h"
#include "core/data/DU.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "exchange/attorney/AttorneyOrderProcessor.h"
#include "exchange/mail/MailErrors.h"
#include "exchange/mail/mailUtils.h"
#include "exchange/senders/SMTPOrderSender.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

namespace {

// kOwnCode is the participant the program runs as: setting it as the attorney's code makes
// AmIPostman true. The entrustor's tests name kAttorneyCode as the attorney, and the attorney's
// tests name kOwnCode.
const QString kOwnCode = QStringLiteral("OWN000000001");
const QString kAttorneyCode = QStringLiteral("ATT000000001");
const QString kEntrustorCode = QStringLiteral("ENT000000001");

// Creates missing folders on the way. The assertion ends this helper only, so after a failed open
// the calling test goes on and is marked as failed.
void WriteBytes(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body);
}

// --- the entrustor's side ---

class AttorneyEntrustor : public ExchangeRunTest
{
protected:
    void SetUp() override
    {
        ExchangeRunTest::SetUp();
        // A skip or a fatal failure in the base SetUp does not stop this one by itself, and the
        // statements below need the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("ATTORNEY_SENDING"), QStringLiteral("YES"));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("ATTORNEY_CODE"), kAttorneyCode);
        // The accounts differ in owner and in the managing flag, and only MANAGED is both the
        // participant's own and managed by the attorney.
        Exec(QStringLiteral("insert into accounts (account_code, person_code, managing_attorney) values "
                            "('MANAGED', '%1', 'Y'), ('OWNONLY', '%1', 'N'), ('FOREIGN', 'BNK000000001', 'Y')")
                 .arg(kOwnCode));
        // Registers type 70 under the descriptor id that Cancellation gives its orders, with
        // order70 as the table holding their bodies.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive, body_table) "
                            "values (9070, '70', 'Y', 'order70')"));
    }
    // A 16/1 order whose correspondent account is the one given.
    int Order16_1(const QString& account, const QString& status = QStringLiteral("SEND"))
    {
        const int order = MakeOrder(status, 181, QStringLiteral("k161_%1.xml").arg(account));
        // The account under test goes into cor_acc_c, the column the attorney's account query
        // reads. The other account is the same for all these orders, so it cannot be what decides
        // a case.
        Exec(QStringLiteral("insert into order10 (doc_id, cor_acc_c, dep_acc_c) values (%1, '%2', 'OWNONLY')")
                 .arg(order)
                 .arg(account));
        return order;
    }
    // A registered order (number and registration time, contract id and
    // creation time), linked to a transit document when throughTranzit.
    int Registered(const QString& number, bool throughTranzit)
    {
        const int order = MakeOrder(QStringLiteral("EXECUTE"), 181, QStringLiteral("reg%1.xml").arg(number));
        // For "R-1" this stores the number R-1 and the contract id C-R-1, the two keys by which
        // Cancellation can refer to the order.
        Exec(QStringLiteral("update orders set reg_n = '%1', reg_dt = timestamp '2024-05-01 10:30', contr_d_id = 'C-%1', "
                            "createdate = timestamp '2024-04-30 09:00' where doc_id = %2")
                 .arg(number)
                 .arg(order));
        // This link is the whole difference between an order sent through the attorney and one
        // sent directly. On the entrustor's side the order is doc1 and the transit document doc2.
        if (throughTranzit)
            Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'ORD_TRZT')")
                     .arg(order)
                     .arg(MakeTranzit(QStringLiteral("TWCONF"), 57, kOwnCode)));
        return order;
    }
    // An order 70 cancelling by number and date, or by contract id and creation time.
    int Cancellation(const QString& number, bool byNumber)
    {
        const int order = MakeOrder(QStringLiteral("SEND"), 9070, QStringLiteral("o70_%1.xml").arg(number));
        // By number the date is given without a time, yet it has to find the order registered at
        // 10:30 that day. By contract the creation time is the same to the minute.
        if (byNumber)
            Exec(QStringLiteral("insert into order70 (doc_id, undo_type, undo_reg_n, undo_date) "
                                "values (%1, '16/1', '%2', timestamp '2024-05-01')")
                     .arg(order)
                     .arg(number));
        else
            Exec(QStringLiteral("insert into order70 (doc_id, undo_type, contr_d_id, createdate) "
                                "values (%1, '16/1', 'C-%2', timestamp '2024-04-30 09:00')")
                     .arg(order)
                     .arg(number));
        return order;
    }
    TAttorneyOrderProcessor& Attorney() { return GetAttorneyOrderProcessor(); }
};

TEST_F(AttorneyEntrustor, TheOrdersThatGoThroughTheAttorney)
{
    // The cancelled orders have to exist before the cases are built, because the cancellations
    // refer to them by number or contract.
    Registered(QStringLiteral("R-1"), true);
    Registered(QStringLiteral("R-2"), false);
    // The orders are created while the array is filled, so they are all in the database before the
    // first one is asked about.
    const struct {
        const char* name;
        int order;
        bool attorney;
    } cases[] = {
        {"16/1 on an own managed account", Order16_1(QStringLiteral("MANAGED")), true},
        {"16/1 on an own account not managed", Order16_1(QStringLiteral("OWNONLY")), false},
        {"16/1 on another participant's managed account", Order16_1(QStringLiteral("FOREIGN")), false},
        {"a type outside the account table", MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("k57.xml")), false},
        {"70 cancelling by number an order sent through transit", Cancellation(QStringLiteral("R-1"), true), true},
        {"70 cancelling by contract an order sent through transit", Cancellation(QStringLiteral("R-1"), false), true},
        {"70 cancelling an order sent directly", Cancellation(QStringLiteral("R-2"), true), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Attorney().IsAttorneyOrder(c.order), c.attorney) << c.name;
    // The text is compared exactly: the column and the table depend on the order type, and the
    // document id is the parameter P0.
    EXPECT_EQ(Attorney().AccountQuery(QStringLiteral("16/1")),
              QStringLiteral("select o.cor_acc_c as account from order10 o where o.doc_id = :P0"));
}

TEST_F(AttorneyEntrustor, TheSettingsAreControlRowsWithTheirDescriptions)
{
    EXPECT_TRUE(Attorney().Active());
    EXPECT_EQ(Attorney().PostmanCode(), kAttorneyCode);
    EXPECT_FALSE(Attorney().AmIPostman());
    Attorney().SetActive(false);
    // The code is stored as it was given, in lower case, and is still recognised as the
    // participant's own, so the comparison ignores case.
    Attorney().SetPostmanCode(kOwnCode.toLower());
    EXPECT_TRUE(Attorney().AmIPostman());
    // Changing a setting also writes the description of its control row, which the rows put in by
    // SetUp did not come with through this call.
    EXPECT_EQ(Column(QStringLiteral("select varname || '=' || varvalue || ':' || description from control "
                                    "where varname in ('ATTORNEY_SENDING', 'ATTORNEY_CODE') order by varname")),
              QStringLiteral("ATTORNEY_CODE=own000000001:Код Поверенного,"
                             "ATTORNEY_SENDING=NO:Отправка поручений через Поверенного"));
}

TEST_F(AttorneyEntrustor, WithoutTheAttorneysCodeTheRunIsRefused)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ATTORNEY_CODE"), QString());
    const int order = Order16_1(QStringLiteral("MANAGED"));
    // Counted before the run, so that the check at the end shows the refusal came before a transit
    // document was created or left behind.
    const int documents = Scalar(QStringLiteral("select count(*) from documents")).toInt();
    TDocumentCollection docs;
    docs.Add(order);

    EXPECT_EQ(ErrorOf([&] { Send(docs, *dirSender); }),
              QStringLiteral("Для отправки поручения необходимо указать код Поверенного в Параметрах ПО ТАЛВ"));
    // The order keeps its status, so it can be sent once the code has been entered.
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), documents);
}

TEST_F(AttorneyEntrustor, TheOrderGoesInATransitDocumentForTheAttorneySentInTheSameRun)
{
    const int attorneyOrder = Order16_1(QStringLiteral("MANAGED"));
    const int plain = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("plain.xml"));
    // Plays the document manager's part when the transit document is exported: it takes the stored
    // package out of the database into the run's folder, signs it and returns it as the file to
    // send.
    tranzit.onRestore = [this](int docId, const QString& folder) {
        const QString package = folder + QStringLiteral("order.zip");
        SaveDocFile(docId, QStringLiteral("TRNZT_FILE"), package, QStringLiteral("TRZT"), true, false);
        cryptoPort.SignFile(package, false);
        return TStoredFileList{{package, 0}};
    };
    TDocumentCollection docs;
    docs.Add(attorneyOrder);
    docs.Add(plain);

    Send(docs, *dirSender);

    // The run adds the transit document to the collection it was given, so two documents become
    // three and the new one is last. Fatal on failure, because docs[2] is read next.
    ASSERT_EQ(docs.Count(), 3);
    const int transit = docs[2].DocId();
    EXPECT_EQ(docs[2].DocType(), dtTranzit);
    // The columns are glued into one string: the originator, then the attorney as both recipient
    // and contragent, then "YNN" for stored in KVB, not encrypted and delivery not timed out,
    // followed by the descriptor and the subject.
    EXPECT_EQ(Column(QStringLiteral("select originator_code || ' ' || recipient_code || ' ' || contragent_code || ' ' || "
                                    "store_in_kvb || encrypted || delivery_timed_out || ' ' || order_desc_id || ' ' || subject "
                                    "from tranzit_docs where doc_id = %1")
                         .arg(transit)),
              QStringLiteral("%1 %2 %2 YNN 57 Подача поручения через Поверенного").arg(kOwnCode, kAttorneyCode));
    // Exactly one link from the order to its transit document; a later cancellation is recognised
    // by such a link.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_doc where doc1_id = %1 and doc2_id = %2 "
                                    "and relation_type = 'ORD_TRZT'")
                         .arg(attorneyOrder)
                         .arg(transit))
                  .toInt(),
              1);
    // Signed through the document manager, then exported in the run's next pass.
    EXPECT_EQ(tranzit.calls, (QStringList{QStringLiteral("Sign %1 0").arg(transit), QStringLiteral("Restore %1").arg(transit),
                                          QStringLiteral("Cover %1 0").arg(transit)}));
    // Ordered by the log's own id, so the sequence of the events is checked and not just their
    // presence.
    EXPECT_EQ(Column(QStringLiteral("select event_id from s_change_log where doc_id = %1 order by log_id").arg(transit)),
              QStringLiteral("CHANGESTATUS,SIGN,CREATEDOC,CHANGESTATUS"));
    EXPECT_EQ(Status(transit), QStringLiteral("TWCONF"));
    EXPECT_EQ(Status(attorneyOrder), QStringLiteral("WCONF"));
    EXPECT_EQ(Status(plain), QStringLiteral("WCONF"));
    // The plain order and the transit document leave in a single hand-over, although the transit
    // document was created during the run.
    ASSERT_EQ(dirSender->handed.size(), 1);
    EXPECT_EQ(dirSender->handed[0].size(), 2);
    EXPECT_TRUE(dirSender->Log().contains(QStringLiteral("\t\tДобавлен в НТЭД для отправки Поверенному")));
    // "order.zip" holds the order with the participant's signature attached.
    const QString package = work.file(QStringLiteral("order.zip"));
    // The package is read back from the database, so this checks what was stored with the transit
    // document and not a file left in a folder.
    SaveDocFile(transit, QStringLiteral("TRNZT_FILE"), package, QStringLiteral("TRZT"), true, false);
    EXPECT_EQ(ZipEntries(package), QStringList{QStringLiteral("k161_MANAGED.xml")});
    const QString folder = Unzip(package, QStringLiteral("order"));
    // Verifying the attached signature gives back the body, which has to be the order's XML with
    // its own document id as the number.
    EXPECT_EQ(VerifyAttached(folder + QStringLiteral("/k161_MANAGED.xml")),
              QStringLiteral("<ORDER><NUM>%1</NUM></ORDER>").arg(attorneyOrder).toUtf8());
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

// --- the entrustor's transit document over SMTP, when the run fails ---

// The SMTP channel; it can fail once its package went out.
class TFailingSmtpSender final : public TSMTPOrderSender
{
public:
    // The base class sends first, so when the exception comes the mail has really left. The check
    // of FHandedOver keeps the failure from coming when nothing was handed over.
    void Sending(const QStringList& Files) override
    {
        TSMTPOrderSender::Sending(Files);
        if (failAfter && FHandedOver)
            throw Exception(QStringLiteral("failed after the hand-over"));
    }
    bool failAfter = false;
};

// The names under which the parent passes its values to the child process; SendInChildStoppedAt
// sets them and the disabled test reads them.
const char kChildDatabase[] = "ZELT_ATTORNEY_CHILD_DATABASE";
const char kChildUser[] = "ZELT_ATTORNEY_CHILD_USER";
const char kChildOrder[] = "ZELT_ATTORNEY_CHILD_ORDER";
const char kChildParticipant[] = "ZELT_ATTORNEY_CHILD_PARTICIPANT";
const char kChildDepository[] = "ZELT_ATTORNEY_CHILD_DEPOSITORY";

// A test calls Configure to build a sender for a mail server, then Run for its own documents or
// NextRun for whatever is still in SEND. Between two runs only the database and the mailboxes
// carry the state, as they would between two starts of the program.
class AttorneySmtpHandOver : public AttorneyEntrustor
{
protected:
    void SetUp() override
    {
        AttorneyEntrustor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tranzit.onRestore = [this](int docId, const QString& folder) {
            const QString package = folder + QStringLiteral("order.zip");
            SaveDocFile(docId, QStringLiteral("TRNZT_FILE"), package, QStringLiteral("TRZT"), true, false);
            cryptoPort.SignFile(package, false);
            return TStoredFileList{{package, 0}};
        };
    }
    void Configure(const MailPeer& peer, int port)
    {
        // The mail users are made once and kept by later calls, so a test can change the port and
        // still look at the same mailbox. Clearing participant asks for new ones, and the child
        // fills both in beforehand to use those of its parent.
        if (participant.isEmpty()) {
            participant = peer.newUser(QStringLiteral("attorney-participant"));
            depository = peer.newUser(QStringLiteral("attorney-depository"));
        }
        TParamStore* params = ParamStore();
        params->SetPBNS(QStringLiteral("MAILER_SMTPHOST"), peer.server(port));
        params->SetPBNI(QStringLiteral("MAILER_SMTPTLS"), int(TUseTLS::utNoTLSSupport));
        params->SetPBNS(QStringLiteral("MAILER_SMTPSENDERADDR"), peer.address(participant));
        params->SetPBNB(QStringLiteral("MAILER_SMTPCHECKAUTHENTICITY"), true);
        params->SetPBNS(QStringLiteral("MAILER_SMTPUSERNAME"), participant);
        // The parameter holds the password scrambled, so the plain one must not be stored here.
        params->SetPBNS(QStringLiteral("MAILER_SMTPPASSWORD"), ScrambleStr(peer.password));
        params->SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), peer.address(depository));
        // Built after the parameters are set, and anew on each call, so the log and failAfter
        // start afresh.
        sender = std::make_unique<TFailingSmtpSender>();
        sender->SMTPMail().SetCAFile(peer.ca);
    }
    void Run(TDocumentCollection& docs) { sender->PrepareSenderAndSend(docs, {}, false, true, false); }
    // Sends the order over SMTP in a child process on this test's database,
    // stopped dead at the crash point; waits until its session is gone too.
    void SendInChildStoppedAt(const char* point, int order)
    {
        // The child is a new process running one test by name. It gets the database, the user, the
        // order and the mail users through the environment, and the last argument is the
        // application name it gives its session, by which the parent can tell that the session has
        // ended.
        const TStoppedChild child = RunChildStoppedAt(
            point, QStringLiteral("AttorneySmtpHandOver.DISABLED_ChildSendsUntilStopped"),
            {{QLatin1String(kChildDatabase), database().name()},
             {QLatin1String(kChildUser), QString::number(userId)},
             {QLatin1String(kChildOrder), QString::number(order)},
             {QLatin1String(kChildParticipant), participant},
             {QLatin1String(kChildDepository), depository}},
            db(), QStringLiteral("zelt_attorney_child"));
        ASSERT_TRUE(child.stopped) << child.output.toStdString();
    }
    // The next run of every document in SEND, the way the send turn does it.
    void NextRun()
    {
        // Documents are collected by their state in the database and not passed on from the failed
        // run, so an order is found again only because its status stayed SEND.
        TDocumentCollection next;
        CollectDocsReadyToSend(next);
        Run(next);
    }
    int Transits() { return Scalar(QStringLiteral("select count(*) from tranzit_docs")).toInt(); }
    int Linked(int order)
    {
        return Scalar(QStringLiteral("select count(*) from doc_doc where doc1_id = %1 and relation_type = 'ORD_TRZT'")
                          .arg(order))
            .toInt();
    }
    QString Kept()
    {
        // One entry for each kept hand-over, its accepted flag and its number of files: "Y 1" is a
        // package the channel took, "N 1" one it did not.
        return Column(QStringLiteral("select accepted || ' ' || (select count(*) from send_handover_files f "
                                     "where f.run_key = h.run_key) from send_handovers h"));
    }
    // After the run that settles the hand-over: one transit document for the
    // order, both sent, nothing kept, the package mailed once.
    void ExpectSentOnce(const MailPeer& peer, int order)
    {
        // These counts are of the whole database, so this suits a test with one order; the test
        // that loops over crash points compares with the number before instead.
        EXPECT_EQ(Transits(), 1);
        EXPECT_EQ(Linked(order), 1);
        EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
        EXPECT_EQ(Column(QStringLiteral("select doc_status from documents where doc_type = 'TRANZIT'")),
                  QStringLiteral("TWCONF"));
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from send_handovers")).toInt(), 0);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from send_handover_files")).toInt(), 0);
        // The mailbox is the real measure: a second mail would show here even if the database
        // looked right.
        EXPECT_EQ(peer.mailbox(depository).size(), 1);
    }

    QString participant, depository;
    std::unique_ptr<TFailingSmtpSender> sender;
};

TEST_F(AttorneySmtpHandOver, AFailureAfterTheMailWentKeepsTheTransitDocumentAndTheNextRunOnlySettlesIt)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    Configure(*peer, peer->smtp);
    const int order = Order16_1(QStringLiteral("MANAGED"));
    TDocumentCollection docs;
    docs.Add(order);
    // Set after Configure, which builds a new sender with the flag off.
    sender->failAfter = true;

    EXPECT_EQ(ErrorOf([&] { Run(docs); }), QStringLiteral("failed after the hand-over"));

    // The export was committed before the hand-over; the statuses wait.
    EXPECT_EQ(Transits(), 1);
    EXPECT_EQ(Linked(order), 1);
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    // The channel took the package and its one file is still kept, while the order stays in SEND.
    // This is the record from which the next run learns that nothing has to be mailed again.
    EXPECT_EQ(Kept(), QStringLiteral("Y 1"));
    EXPECT_EQ(peer->mailbox(depository).size(), 1);

    sender->failAfter = false;
    // The order is still in SEND, so it is collected again; the kept hand-over is marked accepted,
    // so the run only sets the statuses and the mailbox stays at one mail.
    NextRun();

    ExpectSentOnce(*peer, order);
    EXPECT_TRUE(sender->Log().join(QLatin1Char('\n')).contains(QStringLiteral("были переданы в канал до сбоя")))
        << sender->Log().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AttorneySmtpHandOver, AFailedTransmissionIsMadeAgainFromTheKeptPackageNotFromANewExport)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const int order = Order16_1(QStringLiteral("MANAGED"));
    TDocumentCollection docs;
    docs.Add(order);
    QString kept;
    {
        // The relay stands in front of the real mail server and lives only in this block; after it
        // the sender is configured for the server directly.
        RefusingRelay relay(peer->smtp, 3);
        Configure(*peer, relay.port());
        // The transit document has been created and committed by the time the transmission fails,
        // which is why the later runs must not export the order again.
        EXPECT_THROW(Run(docs), EMailSessionError);
        EXPECT_EQ(relay.accepted(), 3);
        // A run while the server still refuses sends the kept package, not the orders again.
        RefusingRelay still(peer->smtp, 3);
        Configure(*peer, still.port());
        const QString error = ErrorOf([&] { NextRun(); });
        // The second relay counts from zero, so reaching 3 here shows that the second run did try
        // to transmit and did not just report the old failure.
        EXPECT_EQ(still.accepted(), 3);
        EXPECT_TRUE(error.contains(QStringLiteral("Не удалось учесть пакеты, переданные в канал pop3smtp")))
            << error.toStdString();
    }
    // Two failed runs have left one transit document and one link, not one for each run.
    EXPECT_EQ(Transits(), 1);
    EXPECT_EQ(Linked(order), 1);
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    // Kept but not accepted: the package has to be transmitted again, unlike the "Y 1" of the test
    // above.
    EXPECT_EQ(Kept(), QStringLiteral("N 1"));
    EXPECT_TRUE(peer->mailbox(depository).isEmpty());

    Configure(*peer, peer->smtp);
    NextRun();

    ExpectSentOnce(*peer, order);
    EXPECT_TRUE(sender->Log().join(QLatin1Char('\n')).contains(QStringLiteral("отправляются повторно")))
        << sender->Log().join(QLatin1Char('\n')).toStdString();
}

// Runs only as the child of the test below, which asks for it by name.
TEST_F(AttorneySmtpHandOver, DISABLED_ChildSendsUntilStopped)
{
    const QString databaseName = qEnvironmentVariable(kChildDatabase);
    // Disabled tests can be switched on for a whole run, and without the parent's values there is
    // no database to work on.
    if (databaseName.isEmpty())
        GTEST_SKIP() << "the child of a stopped send run";
    ZELT_REQUIRE_MAIL_PEER(peer);
    // Opens the parent's database by name, because the order was created there and not in the
    // database of the child's own fixture.
    QSqlDatabase connection = server().open(QStringLiteral("parent"), databaseName);
    // Has to be the same name that SendInChildStoppedAt gives, otherwise the parent could not
    // recognise the child's session.
    QSqlQuery(connection).exec(QStringLiteral("set application_name = 'zelt_attorney_child'"));
    TDU du(connection);
    du.CreateDBObjects();
    // The program reaches the database through this global pointer, so replacing it moves the
    // whole run to the parent's database.
    DU = &du;
    ParamStore()->SetPBNI(QStringLiteral("UserID"), qEnvironmentVariableIntValue(kChildUser));
    // Filled in before Configure, which would otherwise make new mail users whose mailbox the
    // parent does not look at.
    participant = qEnvironmentVariable(kChildParticipant);
    depository = qEnvironmentVariable(kChildDepository);
    Configure(*peer, peer->smtp);
    TDocumentCollection docs;
    docs.Add(qEnvironmentVariableIntValue(kChildOrder));
    Run(docs);
    // Reached only when the run got past the crash point without being stopped there.
    FAIL() << "the run should have been stopped";
}

TEST_F(AttorneySmtpHandOver, StoppedAfterTheExportWasCommittedTheNextRunMailsTheTransitDocumentOnce)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    // Both points lie after the commit of the export. At the first the mail has not left and the
    // next run must send it; at the second it has left and the next run must not send it again.
    // Either way one mail is expected in the end.
    const struct {
        const char* point;
        int mailedBefore;
    } cases[] = {{"send.export-committed", 0}, {"send.handed-over", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        // Makes Configure create new mail users, so the mailbox of the second case does not hold
        // the mail of the first.
        participant.clear();
        Configure(*peer, peer->smtp);
        const int order = Order16_1(QStringLiteral("MANAGED"));
        // The second case finds the transit document of the first in the database, so the growth
        // by one is checked and not the total.
        const int transitsBefore = Transits();

        SendInChildStoppedAt(c.point, order);

        // The document and its link outlive the stopped process, because they were committed
        // before the crash point.
        EXPECT_EQ(Transits(), transitsBefore + 1);
        EXPECT_EQ(Linked(order), 1);
        EXPECT_EQ(Status(order), QStringLiteral("SEND"));
        EXPECT_EQ(peer->mailbox(depository).size(), c.mailedBefore);
        NextRun();
        // The same number as before the run: the kept export is completed and no second transit
        // document is made for the order.
        EXPECT_EQ(Transits(), transitsBefore + 1);
        EXPECT_EQ(Linked(order), 1);
        EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from send_handovers")).toInt(), 0);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from send_handover_files")).toInt(), 0);
        EXPECT_EQ(peer->mailbox(depository).size(), 1);
    }
}

// --- the attorney's side ---

class AttorneyPostman : public ExchangeRunTest
{
protected:
    void SetUp() override
    {
        ExchangeRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The flag and the code are in lower case here and in upper case for the entrustor; both
        // spellings have to work.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("ATTORNEY_SENDING"), QStringLiteral("yes"));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("ATTORNEY_CODE"), kOwnCode.toLower());
        // The entrustor as the processor accepts it, marked as one and with the expected scheme,
        // again in lower case. The tests of refusals change this row.
        Exec(QStringLiteral("insert into persons (person_id, person_code, is_entrustor, entrustor_scheme) "
                            "values (9001, '%1', 'Y', 'prat')")
                 .arg(kEntrustorCode));
    }

    struct PackedOrder {
        QString name;
        QByteArray xml;
        // The default signer is one whose signature is accepted; the case of a refused signature
        // names another.
        QString signer = QStringLiteral("second");
    };
    // "order.zip" of the orders, each signed (attached) by its signer's test PKI key.
    QString OrderPackage(const QList<PackedOrder>& orders, const QString& name = QStringLiteral("order.zip"))
    {
        const QString folder = work.file(QStringLiteral("entrustor/"));
        // Files left by an earlier call are removed, so the folder holds only the orders of this
        // package.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QStringList files;
        for (const PackedOrder& order : orders) {
            const QString plain = work.file(QStringLiteral("plain-") + order.name);
            WriteBytes(plain, order.xml);
            files << folder + order.name;
            // The body is kept inside the signature file, so the signed file takes the place of
            // the plain XML under the same name and needs no second file beside it.
            TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"),
                              QStringLiteral("-nodetach"), QStringLiteral("-outform"), QStringLiteral("DER"),
                              QStringLiteral("-in"), plain, QStringLiteral("-signer"), pki.cert(order.signer),
                              QStringLiteral("-inkey"), pki.key(order.signer), QStringLiteral("-out"), files.last()});
        }
        const QString package = work.file(name);
        // An archive of the same name from an earlier call is removed first, so that its entries
        // cannot end up in the new one.
        QFile::remove(package);
        // With no files an archive without entries is written by hand, so that the processor meets
        // a package it can open and finds empty.
        if (files.isEmpty())
            WriteBytes(package, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        else
            ZipFiles(files, package);
        return package;
    }
    // A received transit document of the entrustor carrying the files.
    int Received(const QStringList& packages, const QString& status = QStringLiteral("RECEIVED"))
    {
        const int docId = MakeTranzit(status, 57, kEntrustorCode);
        // The files hang on the current version of the transit document and not on the document
        // itself, so the version's id goes into the table.
        const int version = GetCurrentTranzitDocId(docId);
        for (const QString& package : packages) {
            const int fileId = AddToFiles(package, QStringLiteral("TRZT"), false, true);
            ExecParamSQL(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) "
                                        "values (:P0, :P1, 'N')"),
                         {version, fileId});
        }
        return docId;
    }
    static QByteArray OrderXml(int n) { return QStringLiteral("<ORDER><NUM>%1</NUM></ORDER>").arg(n).toUtf8(); }
    // On the attorney's side the link runs the other way round: the transit document is doc1 and
    // the order taken from it doc2. The orders come by ascending id, and skipping empty parts
    // gives an empty list, not a zero, when there are none.
    QList<int> OrdersOf(int transit)
    {
        QList<int> ids;
        for (const QString& id : Column(QStringLiteral("select doc2_id from doc_doc where doc1_id = %1 and "
                                                       "relation_type = 'ORD_TRZT' order by doc2_id")
                                            .arg(transit))
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << id.toInt();
        return ids;
    }
    // Gives "RCP/ERR: " and the reason for a recorded error and an empty string when nothing is
    // recorded, so one comparison also shows that there are no further rows.
    QString Checkings(int transit)
    {
        return Column(QStringLiteral("select checking_type || '/' || severity || ': ' || description from "
                                     "tranzit_doc_checkings where tranzit_doc_id = %1")
                          .arg(GetCurrentTranzitDocId(transit)));
    }
    int OrderCount() { return Scalar(QStringLiteral("select count(*) from documents where doc_type = 'ORDER'")).toInt(); }
    TAttorneyOrderProcessor& Attorney() { return GetAttorneyOrderProcessor(); }
};

TEST_F(AttorneyPostman, EachOrderIsTakenInCountersignedAndReadyToSend)
{
    const int transit = Received({OrderPackage({{QStringLiteral("k1.xml"), OrderXml(1)},
                                                {QStringLiteral("k2.xml"), OrderXml(2)}})});

    Attorney().ProcessTrztDoc(transit);

    const QList<int> orders = OrdersOf(transit);
    // Fatal on failure, because the loop below would otherwise pass without checking an order.
    ASSERT_EQ(orders.size(), 2);
    // The loader gets the plain XML, so the signature was taken off before loading, and the orders
    // come in the sequence they have in the package.
    EXPECT_EQ(loader.loaded, (QStringList{QString::fromUtf8(OrderXml(1)), QString::fromUtf8(OrderXml(2))}));
    EXPECT_EQ(listFields.filled, orders);
    // Taking the orders in does not change the status of the transit document; it moves on when
    // they are sent.
    EXPECT_EQ(Status(transit), QStringLiteral("RECEIVED"));
    for (int order : orders) {
        EXPECT_EQ(Status(order), QStringLiteral("SEND"));
        const QString file = work.file(QStringLiteral("taken%1.xml").arg(order));
        SaveDocFile(order, QStringLiteral("ORDER_XML"), file, QStringLiteral("XML"), true, true);
        TSignCheckArray checks;
        // The stored file has to carry two signatures that both check with status 0: the
        // entrustor's from the package and the one added here.
        Facade().GetFileSignChecks(file, checks, false);
        QStringList signers;
        for (const TSignCheck& check : checks) {
            signers << check.Subject;
            EXPECT_EQ(check.Status, 0);
        }
        // Both lists are sorted, because the sequence of the signatures in the file is not part of
        // the rule.
        signers.sort();
        QStringList expected{Subject(QStringLiteral("second")), Subject(QStringLiteral("p2001"))};
        expected.sort();
        EXPECT_EQ(signers, expected);
    }
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

// The parameter chooses the channel: true sends through the web sender, false through the folder
// sender.
class AttorneyPostmanChannels : public AttorneyPostman, public ::testing::WithParamInterface<bool>
{
};

// Over the web channel as well: the transit document's check counts DELIVEREDKVB as sent.
TEST_P(AttorneyPostmanChannels, TheTransitDocumentIsSentOnlyOnceAllItsOrdersAre)
{
    const bool web = GetParam();
    const int transit = Received({OrderPackage({{QStringLiteral("k1.xml"), OrderXml(1)},
                                                {QStringLiteral("k2.xml"), OrderXml(2)}})});
    Attorney().ProcessTrztDoc(transit);
    const QList<int> orders = OrdersOf(transit);
    ASSERT_EQ(orders.size(), 2);

    // The orders are sent in separate runs. After the first one the other order is still unsent
    // and the transit document stays RECEIVED; the second run completes the set and turns it to
    // PMSENT.
    for (int i = 0; i < 2; ++i) {
        TDocumentCollection docs;
        docs.Add(orders[i]);
        Send(docs, web ? *webSender : *dirSender);
        // The two channels leave a sent order in different statuses, and the check of the transit
        // document has to count both as sent.
        EXPECT_EQ(Status(orders[i]), web ? QStringLiteral("DELIVEREDKVB") : QStringLiteral("WCONF"));
        EXPECT_EQ(Status(transit), i == 0 ? QStringLiteral("RECEIVED") : QStringLiteral("PMSENT"));
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, AttorneyPostmanChannels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Web" : "Folder");
                         });

TEST_F(AttorneyPostman, DocumentsThatAreNoPackageOfOrdersAreLeftAlone)
{
    // Both packages hold the same valid order, so the number of files, the name or the status must
    // be the reason for leaving a document alone.
    const QString package = OrderPackage({{QStringLiteral("k1.xml"), OrderXml(1)}});
    const QString otherName = OrderPackage({{QStringLiteral("k1.xml"), OrderXml(1)}}, QStringLiteral("orders.zip"));
    const struct {
        const char* name;
        int transit;
    } cases[] = {
        {"two files", Received({package, otherName})},
        {"one file of another name", Received({otherName})},
        {"a package refused on receipt", Received({package}, QStringLiteral("RECEIVEDERR"))},
    };
    for (const auto& c : cases) {
        // Such a document is no error: nothing is thrown, no order is created and no checking is
        // recorded, unlike a package of orders that fails.
        EXPECT_NO_THROW(Attorney().ProcessTrztDoc(c.transit)) << c.name;
        EXPECT_TRUE(OrdersOf(c.transit).isEmpty()) << c.name;
        EXPECT_EQ(Checkings(c.transit), QString()) << c.name;
    }
    EXPECT_TRUE(loader.loaded.isEmpty());
    // Nor does anything happen where this workstation is not the attorney, or the sending is off.
    const int transit = Received({package});
    // The two conditions are tried one at a time: first another attorney with the sending on, then
    // the own code with the sending off. The document itself would be processed, so only the
    // settings can hold it back.
    Attorney().SetPostmanCode(kAttorneyCode);
    Attorney().ProcessTrztDoc(transit);
    Attorney().SetPostmanCode(kOwnCode);
    Attorney().SetActive(false);
    Attorney().ProcessTrztDoc(transit);
    EXPECT_TRUE(OrdersOf(transit).isEmpty());
}

struct PackageErrorCase {
    const char* name;
    // This and the scheme are written into the entrustor's row as they stand, before the package
    // is processed.
    const char* isEntrustor;
    const char* scheme;
    const char* signer;
    const char* secondRoot; // root element of a second file; null: none
    // Leaves out the first order, so the package has no entries unless secondRoot adds one.
    bool empty;
    const char* message; // %1: the originator
};

class AttorneyPackageErrors : public AttorneyPostman, public ::testing::WithParamInterface<PackageErrorCase>
{
};

TEST_P(AttorneyPackageErrors, LeaveThePackageInErrorWithItsReasonAndNoOrder)
{
    const PackageErrorCase& c = GetParam();
    Exec(QStringLiteral("update persons set is_entrustor = '%1', entrustor_scheme = '%2' where person_code = '%3'")
             .arg(QLatin1String(c.isEntrustor), QLatin1String(c.scheme), kEntrustorCode));
    QList<PackedOrder> files;
    // The signer of the case applies to the first file; the second is signed by the default
    // signer, so it can fail only by its content.
    if (!c.empty)
        files.append({QStringLiteral("k1.xml"), OrderXml(1), QString::fromLatin1(c.signer)});
    if (c.secondRoot)
        files.append({QStringLiteral("k2.xml"), QStringLiteral("<%1/>").arg(QLatin1String(c.secondRoot)).toUtf8()});
    const int transit = Received({OrderPackage(files)});
    // A case with a good order before the bad file must end with the same count: an order already
    // taken in has to be undone when the package fails.
    const int ordersBefore = OrderCount();

    const QString failure = ErrorOf([&] { Attorney().ProcessTrztDoc(transit); });

    QString message = QString::fromUtf8(c.message);
    // Some messages have no place for the code, and QString::arg warns when there is nothing to
    // replace.
    if (message.contains(QStringLiteral("%1")))
        message = message.arg(kEntrustorCode);
    EXPECT_EQ(failure, message);
    EXPECT_EQ(Status(transit), QStringLiteral("PMERROR"));
    // The user finds the same text in the checkings of the document that the caller gets as the
    // error.
    EXPECT_EQ(Checkings(transit), QStringLiteral("RCP/ERR: ") + message);
    EXPECT_EQ(OrderCount(), ordersBefore);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

// Each row breaks one condition and leaves the others met, so the expected message belongs to that
// condition alone.
INSTANTIATE_TEST_SUITE_P(
    Table, AttorneyPackageErrors,
    ::testing::Values(
        PackageErrorCase{"NotAnEntrustor", "N", "PRAT", "second", nullptr, false,
                         "Для автоматической отправки поручения в КВБ необходимо добавить Доверителя в справочник "
                         "«Филиалы и доверители» ПО ТАЛВ (%1)"},
        PackageErrorCase{"AnotherScheme", "Y", "TRST", "second", nullptr, false,
                         "Для автоматической отправки поручения необходимо проставить параметр «Схема взаимодействия» = "
                         "«Доверитель/Поверенный» в справочнике «Филиалы и доверители» ПО ТАЛВ (%1)"},
        PackageErrorCase{"UntrustedSignature", "Y", "PRAT", "stranger", nullptr, false,
                         "Ошибка проверки подписи поручения"},
        PackageErrorCase{"NotAnOrderAfterAGoodOne", "Y", "PRAT", "second", "LETTER", false, "НТЭД не содержит поручений"},
        PackageErrorCase{"EmptyPackage", "Y", "PRAT", "second", nullptr, true, "Не найдено ни одного поручения в пакете"}),
    [](const ::testing::TestParamInfo<PackageErrorCase>& info) { return std::string(info.param.name); });

TEST_F(AttorneyPostman, ALaterSuccessRestoresTheStatusBeforeTheError)
{
    Exec(QStringLiteral("update persons set is_entrustor = 'N' where person_code = '%1'").arg(kEntrustorCode));
    // AGREED and not the default RECEIVED, so that the end of the test can tell a restored status
    // from one that is simply set anew.
    const int transit = Received({OrderPackage({{QStringLiteral("k1.xml"), OrderXml(1)}})}, QStringLiteral("AGREED"));
    // ErrorOf gives "(no error)" when nothing was thrown, so this only asks that the processing
    // failed.
    EXPECT_NE(ErrorOf([&] { Attorney().ProcessTrztDoc(transit); }), QStringLiteral("(no error)"));
    // A second failure keeps one row.
    EXPECT_NE(ErrorOf([&] { Attorney().ProcessTrztDoc(transit); }), QStringLiteral("(no error)"));
    // The second failure starts from a document already in PMERROR. It must neither add a row nor
    // take PMERROR for the status to go back to.
    EXPECT_EQ(Checkings(transit).count(QStringLiteral("RCP/ERR")), 1);
    Exec(QStringLiteral("update persons set is_entrustor = 'Y' where person_code = '%1'").arg(kEntrustorCode));

    Attorney().ProcessTrztDoc(transit);

    // The status from before the first failure comes back, although two failures lie in between,
    // and the recorded error is gone.
    EXPECT_EQ(Status(transit), QStringLiteral("AGREED"));
    EXPECT_EQ(Checkings(transit), QString());
    EXPECT_EQ(OrdersOf(transit).size(), 1);
}

TEST_F(AttorneyPostman, AnEntryReachingOutsideItsFolderIsRefusedAndNothingIsWrittenThere)
{
    const QString package = work.file(QStringLiteral("order.zip"));
    QProcess python;
    // Python's zipfile stores the entry name as it is given, with the step to the parent folder in
    // it, which packing a real file from a folder would not readily produce.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    z.writestr('../evil.xml', '<ORDER/>')\n"),
                  package});
    // Also false when python3 could not be started, so a machine without it fails here with a
    // clear reason.
    ASSERT_TRUE(python.waitForFinished()) << "python3 did not run";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const int transit = Received({package});

    const QString failure = ErrorOf([&] { Attorney().ProcessTrztDoc(transit); });

    EXPECT_NE(failure, QStringLiteral("(no error)"));
    EXPECT_EQ(Status(transit), QStringLiteral("PMERROR"));
    // The refusal takes the same path as the other package errors: the status, and the message
    // recorded as it was thrown.
    EXPECT_EQ(Checkings(transit), QStringLiteral("RCP/ERR: ") + failure);
    // The place the entry would reach if its name were followed up from the folder of unpacking.
    EXPECT_FALSE(QFile::exists(temp.file(QStringLiteral("evil.xml"))));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
    // The refusal comes before loading, so no content from the package has reached the loader.
    EXPECT_TRUE(loader.loaded.isEmpty());
}

} // namespace
