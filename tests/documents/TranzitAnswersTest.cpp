// Answering transit documents: confirming and cancelling depository orders,
// accepting credit deals, accepting standard documents with an answer,
// forwarding registrars' documents and taking in attorneys' packages.
#include "documents/manager/DocManager.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "documents/ports/ChooseOneOf.h"
#include "documents/rights/PermissionKeys.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"
#include "fakes/FakeAttorneyOrders.h"
#include "fakes/FakeUnloaderRegistry.h"

#include <gtest/gtest.h>

namespace {

// Expected message texts are compared whole with what the manager throws and with LastError, so a
// change of wording in the manager has to be repeated here.
const QString kNotApplicable_TranzitAnswersTest = QStringLiteral("Операция неприменима");
const QString kNoRight_TranzitAnswersTest = QStringLiteral("У Вас нет прав для совершения этой операции.");
// SetUp stores this code as OWN_CODE, so a document whose recipient is this value counts as
// addressed to the participant, and an answer must carry it as originator.
const QString kOwn_TranzitAnswersTest = QStringLiteral("MC0001200000");
const QString kDepository = QStringLiteral("KVB000000000");

// Transit documents of the test's own with their versions and files; the
// participant's own code set, the steps of processing granted.
class TranzitAnswers : public DocManagerTest
{
protected:
    // Runs before each test of this fixture, and the derived fixtures call it first from their own
    // SetUp.
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // A skip or fatal failure inside the base set-up returns from that function alone. Without
        // this check the statements below would still run, against a database that may not be
        // ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Must be in place before a test calls the manager, because the tests tell documents
        // addressed to us from others by this code.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kOwn_TranzitAnswersTest);
        // The guard lets the set-up work whether or not descriptor 303 is already in the database.
        // An existing row is left as it is.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                            "select 303, 'ZT_FMQ', 'Y' where not exists "
                            "(select 1 from order_descriptors where order_desc_id = 303)"));
        Grant({PermissionKey::DoneEdit, PermissionKey::DoneChecking, PermissionKey::Signing});
    }

    // Inserts a file whose body and signature are derived from its name: prm.xml gets "body of
    // prm.xml" and "sign of prm.xml". A copy can thus be recognised by its content while its
    // file_id differs. The name goes into quoted SQL as it stands, so it must not contain an
    // apostrophe.
    int AddFile(const QString& name, const QString& type)
    {
        return Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, file_sign, compressed, archived) "
                                     "values ('%1', '%2', 'body of %1', 'sign of %1', 'N', 'N') returning file_id")
                          .arg(name, type))
            .toInt();
    }

    // A received transit document of the descriptor with one current version
    // from the originator to the recipient through the depository; its
    // version in `version`.
    int AddTranzit(int orderDescId, const QString& originator, const QString& recipient, const QString& depositary,
                   int& version, const QString& status = QStringLiteral("RCVD"))
    {
        // The counter gives the documents of one test distinct numbers, T-1, T-2 and so on. It
        // starts again with each test, since gtest builds a new fixture object for it.
        const int docId = AddDocument(QStringLiteral("TRANZIT"), status, QStringLiteral("WORK"),
                                      QStringLiteral("T-%1").arg(++m_numbers));
        // The originator fills %2, which stands twice, so the contragent equals the originator.
        // Conversation CONV-1 and encrypted 'Y' are fixed starting values: tests compare new
        // versions with them to see what was kept and what was replaced. The arg calls fill the
        // lowest remaining markers first, so their order must match the numbering: document, the
        // three codes, then the descriptor.
        version = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, originator_code, recipient_code, "
                                        "contragent_code, depositary_code, store_in_kvb, encrypted, delivery_timed_out, "
                                        "order_desc_id, conversation_id, doc_version_id, transfer_agent_contract) "
                                        "values (%1, 'Y', '%2', '%3', '%2', '%4', 'N', 'Y', 'N', %5, 'CONV-1', "
                                        "(select min(doc_version_id) from doc_versions), 'Y') returning tranzit_doc_id")
                             .arg(docId)
                             .arg(originator, recipient, depositary)
                             .arg(orderDescId))
                      .toInt();
        return docId;
    }

    // The last argument is raw SQL for five columns in this order: store_in_kvb, encrypted,
    // transfer_agent_contract, ident_code, sendfilename. The caller supplies the quotes, which
    // lets a test choose between null and an empty string.
    void AttachToVersion(int version, int fileId, const QString& values = QStringLiteral("'N', 'N', null, null, null"))
    {
        Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb, encrypted, "
                            "transfer_agent_contract, ident_code, sendfilename) values (%1, %2, %3)")
                 .arg(version)
                 .arg(fileId)
                 .arg(values));
    }

    // A depository order addressed to the participant, with its parameter file.
    int AddDepositoryOrder(int& version, int& parameterFile)
    {
        // The depository is both originator and depositary here, and so the contragent too.
        // Versions shows such an order as Y:KVB000000000>MC0001200000/KVB000000000/KVB000000000.
        const int docId = AddTranzit(303, kDepository, kOwn_TranzitAnswersTest, kDepository, version);
        parameterFile = AddFile(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM"));
        AttachToVersion(version, parameterFile);
        return docId;
    }

    // Renders each version as current flag, originator>recipient, contragent and depositary,
    // oldest first, with commas between rows. One comparison therefore covers the number of
    // versions, their order and their parties. The coalesce calls are needed because joining a
    // null with || would turn the whole row into null.
    QString Versions(int docId)
    {
        return Column(QStringLiteral("select is_current || ':' || originator_code || '>' || recipient_code || '/' || "
                                     "coalesce(contragent_code, '-') || '/' || coalesce(depositary_code, '-') "
                                     "from tranzit_docs where doc_id = %1 order by tranzit_doc_id")
                          .arg(docId));
    }

    // Finds the version by its flag and not by the highest id, so the result follows whichever row
    // the manager has marked as current.
    int Current(int docId)
    {
        return Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1 and is_current = 'Y'")
                          .arg(docId))
            .toInt();
    }

    // The files of the version: type, body, signature and the detail row's values.
    QString VersionFiles(int version)
    {
        // Nulls are written as the word null, which keeps them apart from empty strings, and
        // encode turns the binary body and signature into text. Ordering by file_id gives the
        // order in which the files were inserted, which the expected strings rely on.
        return Column(QStringLiteral("select f.file_type || ' ' || encode(f.file_body, 'escape') || ' ' || "
                                     "encode(f.file_sign, 'escape') || ' ' || coalesce(d.store_in_kvb, 'null') || ' ' || "
                                     "coalesce(d.encrypted, 'null') || ' ' || coalesce(d.transfer_agent_contract, 'null') "
                                     "|| ' ' || coalesce(d.ident_code, 'null') || ' ' || coalesce(d.sendfilename, 'null') "
                                     "from tranzit_files_dtl d join files f on f.file_id = d.file_id "
                                     "where d.tranzit_doc_id = %1 order by f.file_id")
                          .arg(version));
    }

    // Counts the whole table, including rows from before the test, so callers compare a count
    // taken before the action with one taken after it.
    int CountOf(const QString& table) { return Scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }

    // The transit documents made after the given one.
    QList<int> DocumentsAfter(int docId)
    {
        // Relies on document ids growing with each insert. When there are no rows the joined text
        // is empty, and SkipEmptyParts then gives an empty list instead of one holding a zero.
        QList<int> ids;
        for (const QString& id : Column(QStringLiteral("select doc_id from documents where doc_id > %1 order by doc_id")
                                            .arg(docId))
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << id.toInt();
        return ids;
    }

    NoUnloaders unloaders;
    // The last test reads the package ids recorded here and sets onProcess to make the processing
    // fail.
    FakeAttorneyOrders attorney;

private:
    int m_numbers = 0;
};

// --- confirming and cancelling depository orders ---

TEST_F(TranzitAnswers, AcceptingADepositoryOrderSignsANewVersionBackToTheDepository)
{
    int old = 0;
    int parameterFile = 0;
    const int docId = AddDepositoryOrder(old, parameterFile);
    // Gives the order a second file of another type. With the parameter file alone, the check of
    // the answer's files could not tell a selection by type from a copy of everything.
    AttachToVersion(old, AddFile(QStringLiteral("text.doc"), QStringLiteral("TRZT_WRD")));
    bool leaveWhileSigning = false;
    // The flag is down again once AcceptDepo returns, so its value during signing has to be caught
    // from inside the callback.
    tranzit.onSign = [&](int) { leaveWhileSigning = manager.FLeaveSignature; };
    messages.Answer(IDYES);

    EXPECT_TRUE(manager.AcceptDepo(docId));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Подтвердить поручение?")});
    // The old version stays but loses its current flag. The new one turns the parties round: our
    // code becomes the originator and the depository the recipient, while contragent and
    // depositary remain the depository.
    EXPECT_EQ(Versions(docId), QStringLiteral("N:KVB000000000>MC0001200000/KVB000000000/KVB000000000,"
                                              "Y:MC0001200000>KVB000000000/KVB000000000/KVB000000000"));
    const int fresh = Current(docId);
    // The answer starts a conversation of its own, so its id must differ from CONV-1, while the
    // descriptor stays 303. The letters NYN are store_in_kvb, encrypted and delivery_timed_out, in
    // that order.
    EXPECT_EQ(Column(QStringLiteral("select (conversation_id <> 'CONV-1') || ' ' || order_desc_id || ' ' || store_in_kvb "
                                    "|| encrypted || delivery_timed_out || ' ' || transfer_agent_contract "
                                    "from tranzit_docs where tranzit_doc_id = %1")
                         .arg(fresh)),
              QStringLiteral("true 303 NYN Y"));
    // Only the parameter file goes with the answer: a copy, signature and all.
    EXPECT_EQ(VersionFiles(fresh), QStringLiteral("TRZT_PRM body of prm.xml sign of prm.xml ? null null null null"));
    // A different file_id shows that the answer has its own row in files. Equal content alone
    // would also be found if both versions were linked to the same file.
    EXPECT_NE(Scalar(QStringLiteral("select file_id from tranzit_files_dtl where tranzit_doc_id = %1").arg(fresh)).toInt(),
              parameterFile);
    // The whole list is compared, so a second signing would fail the test. The signing call here
    // ends in 1, whereas the answer made by CopyTrzt is signed with 0.
    EXPECT_EQ(tranzit.calls, QStringList{QStringLiteral("Sign %1 1").arg(docId)});
    EXPECT_TRUE(leaveWhileSigning);
    EXPECT_FALSE(manager.FLeaveSignature);
    EXPECT_EQ(Status(docId), QStringLiteral("SEND"));
}

TEST_F(TranzitAnswers, OnlyADepositoryOrderAddressedToUsCanBeConfirmedOrCancelled)
{
    // Each case departs from a valid order in what its name says: the first has descriptor 990001
    // instead of 303, the other two keep 303 but name a recipient other than our own code.
    const struct
    {
        const char* name;
        int desc;
        QString recipient;
        QString depositary;
    } cases[] = {
        {"another descriptor", 990001, kOwn_TranzitAnswersTest, kDepository},
        {"already going to the depository", 303, kDepository, kDepository},
        {"addressed to another participant", 303, QStringLiteral("MC0009900000"), kDepository},
    };
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (990001, 'ZT_OTH', 'Y')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int version = 0;
        const int docId = AddTranzit(c.desc, kOwn_TranzitAnswersTest, c.recipient, c.depositary, version);
        AttachToVersion(version, AddFile(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM")));
        // Taken for each document before the calls, so that the comparison after them shows no
        // version was added and no current flag was moved.
        const QString versions = Versions(docId);

        // The same refusal reaches the caller in two ways: AcceptDepo throws, while CancelDepo
        // below returns false. After either call LastError holds the text.
        EXPECT_EQ(ErrorOf([&] { manager.AcceptDepo(docId); }), kNotApplicable_TranzitAnswersTest);
        EXPECT_EQ(manager.LastError(), kNotApplicable_TranzitAnswersTest);
        EXPECT_FALSE(manager.CancelDepo(docId));
        EXPECT_EQ(manager.LastError(), kNotApplicable_TranzitAnswersTest);

        EXPECT_EQ(Versions(docId), versions);
        EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));
    }
    // No answer was queued for the user, and none is needed: the refusal comes before the question
    // and before signing.
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(tranzit.calls.isEmpty());
}

TEST_F(TranzitAnswers, DecliningTheQuestionsChangesNothing)
{
    int old = 0;
    int parameterFile = 0;
    const int docId = AddDepositoryOrder(old, parameterFile);
    const QString versions = Versions(docId);
    // Would reveal a file copied before the question was answered, which the list of versions
    // could not show.
    const int files = CountOf(QStringLiteral("files"));
    messages.Answer(IDNO);
    // Declining is not an error: the call returns true, just as it does after a confirmation. A
    // caller can't tell from the result whether the order was confirmed.
    EXPECT_TRUE(manager.AcceptDepo(docId));
    messages.Answer(IDNO);
    EXPECT_TRUE(manager.CancelDepo(docId));
    EXPECT_EQ(MessageTexts(),
              QStringList({QStringLiteral("Подтвердить поручение?"), QStringLiteral("Аннулировать поручение?")}));
    EXPECT_EQ(Versions(docId), versions);
    EXPECT_EQ(CountOf(QStringLiteral("files")), files);
    EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));

    // The same order can still be cancelled after both refusals. Cancelling changes the status and
    // adds no version, unlike confirming, which writes an answer to the depository.
    messages.Answer(IDYES);
    EXPECT_TRUE(manager.CancelDepo(docId));
    EXPECT_EQ(Status(docId), QStringLiteral("CANCELED"));
    EXPECT_EQ(Versions(docId), versions);
}

TEST_F(TranzitAnswers, AFailedConfirmationLeavesTheOrderAsItWas)
{
    // The first two cases spoil the order's files, the third makes the signing throw. The signing
    // case stands last because its onSign handler stays set until the end of the test.
    const struct
    {
        const char* name;
        std::function<void(int version)> damage;
        std::function<void()> failSigning;
        // Holds just the beginning of the message, because the first error goes on with the rest
        // of the query.
        QString errorStart;
    } cases[] = {
        {"two parameter files",
         [this](int version) { AttachToVersion(version, AddFile(QStringLiteral("prm2.xml"), QStringLiteral("TRZT_PRM"))); },
         nullptr, QStringLiteral("Более одной записи в запросе select f.file_id from files f")},
        {"no parameter file",
         [this](int version) { Exec(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = %1").arg(version)); },
         nullptr, QStringLiteral("Не найден files.FileId = -1")},
        {"signing fails", [](int) {},
         [this] { tranzit.onSign = [](int) { throw Exception(QStringLiteral("ключ недоступен")); }; },
         QStringLiteral("Ошибка формирования подписи\rключ недоступен")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int old = 0;
        int parameterFile = 0;
        const int docId = AddDepositoryOrder(old, parameterFile);
        c.damage(old);
        // The first two cases have no signing failure, and calling an empty std::function would
        // throw bad_function_call.
        if (c.failSigning)
            c.failSigning();
        // The snapshots are taken after the damage, so the comparisons measure what AcceptDepo
        // leaves behind and not what the case itself changed.
        const QString versions = Versions(docId);
        const int files = CountOf(QStringLiteral("files"));
        const int details = CountOf(QStringLiteral("tranzit_files_dtl"));
        // The answer must be Yes: a refusal would end the call before it reached the step that
        // fails.
        messages.Answer(IDYES);

        const QString error = ErrorOf([&] { manager.AcceptDepo(docId); });
        EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString();
        EXPECT_EQ(manager.LastError(), error);
        EXPECT_EQ(Versions(docId), versions);
        EXPECT_EQ(CountOf(QStringLiteral("files")), files);
        EXPECT_EQ(CountOf(QStringLiteral("tranzit_files_dtl")), details);
        EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));
        // An empty event list shows that no status change was recorded, not even one followed by a
        // change back to RCVD.
        EXPECT_EQ(Events(docId), QString());
        EXPECT_FALSE(manager.FLeaveSignature);
        // A transaction left open by the exception would also take in the next case, whose rows
        // would then depend on this one.
        EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
    }
}

// --- credit deals ---

TEST_F(TranzitAnswers, AcceptingACreditDealCopiesItsFilesWithTheirEmptyValuesMadeDefinite)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (990002, '2201', 'Y')"));
    int old = 0;
    const int docId = AddTranzit(990002, QStringLiteral("MC0005500000"), kOwn_TranzitAnswersTest, kDepository, old);
    const int parameters = AddFile(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM"));
    const int text = AddFile(QStringLiteral("deal.doc"), QStringLiteral("TRZT_WRD"));
    const int other = AddFile(QStringLiteral("other.bin"), QStringLiteral("TRZT_OTH"));
    // Covers the empty values: in the copy the empty store_in_kvb becomes "?", while the empty
    // encrypted and ident_code become null.
    AttachToVersion(old, parameters, QStringLiteral("'', '', null, '', null"));
    // Definite values pass to the copy unchanged, Y N Y ID-1, except the send file name: deal.doc
    // here is null in the new version.
    AttachToVersion(old, text, QStringLiteral("'Y', 'N', 'Y', 'ID-1', 'deal.doc'"));
    // A file of type TRZT_OTH is missing from the expected list below, which shows that the
    // copying selects by type.
    AttachToVersion(old, other);

    int asked = 0;
    // The callback stands in for the user's choice. It receives the id of the current version,
    // fills in the recipient and depositary, and returns true to go ahead.
    EXPECT_TRUE(manager.AcceptCrediDial(docId, [&](int version, TRepoAcceptInfo& info) {
        asked = version;
        info.RecipientCode = QStringLiteral("MC0007700000");
        info.DepositaryCode = QStringLiteral("KVB000000002");
        return true;
    }));
    EXPECT_EQ(asked, old);
    // The new parties come from the callback's data, and the contragent follows the chosen
    // recipient. The former originator MC0005500000 does not appear in the new version at all.
    EXPECT_EQ(Versions(docId), QStringLiteral("N:MC0005500000>MC0001200000/MC0005500000/KVB000000000,"
                                              "Y:MC0001200000>MC0007700000/MC0007700000/KVB000000002"));
    const int fresh = Current(docId);
    // Unlike the answer to a depository order, this one stays in conversation CONV-1. It also
    // keeps the document version and the transfer agent flag of the old row.
    EXPECT_EQ(Column(QStringLiteral("select conversation_id || ' ' || (doc_version_id = (select min(doc_version_id) from "
                                    "doc_versions)) || ' ' || transfer_agent_contract from tranzit_docs "
                                    "where tranzit_doc_id = %1")
                         .arg(fresh)),
              QStringLiteral("CONV-1 true Y"));
    EXPECT_EQ(VersionFiles(fresh), QStringLiteral("TRZT_PRM body of prm.xml sign of prm.xml ? null null null null,"
                                                  "TRZT_WRD body of deal.doc sign of deal.doc Y N Y ID-1 null"));
    EXPECT_EQ(tranzit.calls, QStringList{QStringLiteral("Sign %1 1").arg(docId)});
    EXPECT_FALSE(manager.FLeaveSignature);
    EXPECT_EQ(Status(docId), QStringLiteral("SEND"));
}

TEST_F(TranzitAnswers, ACreditDealNotAcceptedOrFailingInItsSigningKeepsItsVersion)
{
    int old = 0;
    const int docId = AddTranzit(303, QStringLiteral("MC0005500000"), kOwn_TranzitAnswersTest, kDepository, old);
    AttachToVersion(old, AddFile(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM")));
    const QString versions = Versions(docId);
    // A callback that returns false makes the call return false without an exception. AcceptDepo
    // differs here: it returns true when its question is declined.
    EXPECT_FALSE(manager.AcceptCrediDial(docId, [](int, TRepoAcceptInfo&) { return false; }));
    EXPECT_EQ(Versions(docId), versions);

    tranzit.onSign = [](int) { throw Exception(QStringLiteral("ключ недоступен")); };
    const int files = CountOf(QStringLiteral("files"));
    const QString error = ErrorOf([&] {
        manager.AcceptCrediDial(docId, [](int, TRepoAcceptInfo& info) {
            // The apostrophe tests the quoting of the chosen code. If it broke a statement, the
            // error would be a database one and not the signing error expected below.
            info.RecipientCode = QStringLiteral("MC'77");
            return true;
        });
    });
    EXPECT_EQ(error, QStringLiteral("Ошибка формирования подписи\rключ недоступен"));
    EXPECT_EQ(manager.LastError(), error);
    EXPECT_EQ(Versions(docId), versions);
    // File copies made for the new version must disappear with it, or they would stay in the table
    // without belonging to a document.
    EXPECT_EQ(CountOf(QStringLiteral("files")), files);
    EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));
}

// --- accepting a standard document with an answer ---

class StandardTranzitAnswers : public TranzitAnswers
{
protected:
    void SetUp() override
    {
        // The base set-up provides our own code, descriptor 303 and the first three permissions.
        // It comes first because the source below is addressed to that code.
        TranzitAnswers::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Grant({PermissionKey::Create, PermissionKey::DoAgree});
        // The source has one file on its version, through tranzit_files_dtl, and one on the
        // document itself, through doc_file with TRNZT_FILE. An answer has to gather files from
        // both places.
        source = AddTranzit(ActiveDescriptor(QStringLiteral("KVB0STND")), QStringLiteral("MC0005500000"), kOwn_TranzitAnswersTest,
                            kDepository, version);
        AttachToVersion(version, AddFile(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM")));
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'TRNZT_FILE')")
                 .arg(source)
                 .arg(AddFile(QStringLiteral("extra.pdf"), QStringLiteral("TRZT_OTH"))));
    }

    // The answers linked to the source.
    QString Answers()
    {
        // Follows the link from the source (doc1) to the answer (doc2) and returns the answers'
        // statuses. The text is empty when nothing is linked, and "SEND,SEND" means two answers.
        return Column(QStringLiteral("select d.doc_status from doc_doc l join documents d on d.doc_id = l.doc2_id "
                                     "where l.doc1_id = %1 and l.relation_type = 'ACPT_TRZ' order by d.doc_id")
                          .arg(source));
    }

    int source = 0;
    int version = 0;
};

TEST_F(StandardTranzitAnswers, AcceptingSendsACopyWithCopiesOfTheFilesAndMarksTheSourceAccepted)
{
    // Makes the source current so that the check below can show that it is still current after
    // another document has been created and sent.
    SetCurrentDocID(source);
    EXPECT_TRUE(manager.CopyTrzt(source));
    const QList<int> made = DocumentsAfter(source);
    ASSERT_EQ(made.size(), 1);
    const int answer = made.first();
    EXPECT_EQ(CurrentDocID(), source);
    EXPECT_EQ(Status(source), QStringLiteral("ACCEPTANCED"));
    EXPECT_EQ(Answers(), QStringLiteral("SEND"));
    // The status change comes first and the agreement second. Both events belong to the source,
    // not to the answer.
    EXPECT_EQ(Events(source), QStringLiteral("CHANGESTATUS RCVD>ACCEPTANCED,AGREED"));
    // It is the new document that gets signed, under its own id, and not the source.
    EXPECT_EQ(tranzit.calls, QStringList{QStringLiteral("Sign %1 0").arg(answer)});
    // Both files, the version's and the extra one, go with the answer as copies.
    EXPECT_EQ(Column(QStringLiteral("select f.file_type || ' ' || encode(f.file_body, 'escape') || ' ' || "
                                    "encode(f.file_sign, 'escape') from doc_file l join files f on f.file_id = l.file_id "
                                    "where l.doc_id = %1 and l.relation_type = 'TRNZT_FILE' order by f.file_id")
                         .arg(answer)),
              QStringLiteral("TRZT_PRM body of prm.xml sign of prm.xml,TRZT_OTH body of extra.pdf sign of extra.pdf"));
    // Counts the answer's files that share an id with a file of the source, whether attached to
    // the document or to its version. Zero means that both are separate rows, so the answer does
    // not depend on the source's files.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file l where l.doc_id = %1 and l.file_id in "
                                    "(select file_id from doc_file where doc_id = %2 union "
                                    "select file_id from tranzit_files_dtl where tranzit_doc_id = %3)")
                         .arg(answer)
                         .arg(source)
                         .arg(version))
                  .toInt(),
              0);
}

TEST_F(StandardTranzitAnswers, PressingAgainAsksWithTheEarlierAnswersNumberAndDate)
{
    ASSERT_TRUE(manager.CopyTrzt(source));
    const int first = DocumentsAfter(source).first();
    // Fixes the number and date that the question quotes, so that its text is predictable:
    // 2024-05-06 is shown as 06.05.2024.
    Exec(QStringLiteral("update documents set doc_num = 'A-17', doc_date = timestamp '2024-05-06 00:00:00' "
                        "where doc_id = %1")
             .arg(first));
    const QString question = QStringLiteral("По данному документу была нажата кнопка \"Акцептовать и отправить\". "
                                            "Был сформирован и подготовлен к отправке документ № A-17 от 06.05.2024.\r\n"
                                            "Продолжить повторное акцептование?");
    messages.Answer(IDNO);
    EXPECT_TRUE(manager.CopyTrzt(source));
    // A single question after two calls shows that the first acceptance asked nothing. The
    // question depends on an earlier answer being there.
    EXPECT_EQ(MessageTexts(), QStringList{question});
    EXPECT_EQ(DocumentsAfter(source).size(), 1);

    // Agreeing creates a second answer next to the first one. The source then has two linked
    // documents, and neither replaces the other.
    messages.Answer(IDYES);
    EXPECT_TRUE(manager.CopyTrzt(source));
    EXPECT_EQ(MessageTexts(), QStringList({question, question}));
    EXPECT_EQ(DocumentsAfter(source).size(), 2);
    EXPECT_EQ(Answers(), QStringLiteral("SEND,SEND"));
}

TEST_F(StandardTranzitAnswers, AcceptingNeedsBothRightsAStandardDocumentAndASavedEditWindow)
{
    // Without DOAGREE.
    Exec(QStringLiteral("delete from s_perm_items where permission_id = (select rec_id from s_permissions where code = "
                        "'DOAGREE')"));
    EXPECT_EQ(ErrorOf([&] { manager.CopyTrzt(source); }), kNoRight_TranzitAnswersTest);
    EXPECT_EQ(manager.LastError(), kNoRight_TranzitAnswersTest);
    // Restores the right so that the next calls get past the permission check and stop for their
    // own reasons.
    Grant({PermissionKey::DoAgree});

    // An edit window that cannot be saved stops it quietly.
    editWindow.open = true;
    editWindow.saves = false;
    // Returns true without an exception although nothing was accepted, so a caller can't take true
    // as proof that an answer exists.
    EXPECT_TRUE(manager.CopyTrzt(source));
    EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("SaveAndCloseEditForm 1")});
    // Closed again so that the next refusal comes from the kind of document and not from the
    // window.
    editWindow.open = false;

    int otherVersion = 0;
    const int other = AddTranzit(303, kDepository, kOwn_TranzitAnswersTest, kDepository, otherVersion);
    EXPECT_EQ(ErrorOf([&] { manager.CopyTrzt(other); }), kNotApplicable_TranzitAnswersTest);
    EXPECT_EQ(manager.LastError(), kNotApplicable_TranzitAnswersTest);

    // The one later document is the one this test added itself, so none of the three stopped calls
    // created an answer.
    EXPECT_EQ(DocumentsAfter(source), QList<int>{other});
    EXPECT_EQ(Status(source), QStringLiteral("RCVD"));
    EXPECT_EQ(Answers(), QString());
}

TEST_F(StandardTranzitAnswers, AnAnswerThatCannotBeSentLeavesNoAnswerAndTheSourceAsItWas)
{
    tranzit.onSign = [](int) { throw Exception(QStringLiteral("ключ недоступен")); };
    const int files = CountOf(QStringLiteral("files"));
    const QString failure = QStringLiteral("Ошибка формирования подписи\rключ недоступен");
    EXPECT_EQ(ErrorOf([&] { manager.CopyTrzt(source); }), failure);
    EXPECT_EQ(manager.LastError(), failure);
    // The failure comes while the answer is being signed, when it already has an id. Even so,
    // neither the document nor its file copies may remain, and the source keeps status RCVD
    // without events.
    EXPECT_TRUE(DocumentsAfter(source).isEmpty());
    EXPECT_EQ(CountOf(QStringLiteral("files")), files);
    EXPECT_EQ(Status(source), QStringLiteral("RCVD"));
    EXPECT_EQ(Events(source), QString());
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
}

// --- forwarding registrars' documents ---

class AdviceRegisters : public StandardTranzitAnswers
{
protected:
    void SetUp() override
    {
        StandardTranzitAnswers::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A file both of the version and extra is copied once.
        const int shared = AddFile(QStringLiteral("shared.xml"), QStringLiteral("TRZT_WRD"));
        // Attaches the shared file with its detail values set, so that the test of the copy can
        // show they are carried over. The source now has three distinct files: prm.xml on the
        // version, extra.pdf on the document and shared.xml on both.
        AttachToVersion(version, shared, QStringLiteral("'Y', 'Y', 'Y', null, 'send.xml'"));
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'TRNZT_FILE')")
                 .arg(source)
                 .arg(shared));
    }

    void SetRecipients(const QString& codes)
    {
        // The codes are stored as one text separated by semicolons, which AdviceRecipientCodes
        // splits again.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("RECIPIENTS_CODES"), codes);
    }

    // The copy's current version: to whom, encrypted, and its files.
    QString CopySummary(int copy)
    {
        // The result has three parts divided by "|": contragent and encryption flag, the files of
        // the current version, and the bodies of the files attached to the document. A missing or
        // doubled file shows up in the part it belongs to.
        return Column(QStringLiteral("select contragent_code || ' ' || encrypted from tranzit_docs "
                                     "where doc_id = %1 and is_current = 'Y'")
                          .arg(copy))
               + QLatin1Char('|') + VersionFiles(Current(copy)) + QLatin1Char('|')
               + Column(QStringLiteral("select encode(f.file_body, 'escape') from doc_file l join files f "
                                       "on f.file_id = l.file_id where l.doc_id = %1 order by f.file_id")
                            .arg(copy));
    }
};

TEST_F(AdviceRegisters, TheRecipientsAreTheTrimmedCodesOfTheSettingItsDefaultWhenMissing)
{
    // Has to run before SetRecipients, while the setting is still missing. The call returns the
    // default and also writes it to the control table with its description, which the next check
    // reads.
    EXPECT_EQ(AdviceRecipientCodes(), QStringList{QStringLiteral("MC0008900000")});
    EXPECT_EQ(Column(QStringLiteral("select varvalue || '|' || description from control where systemid = 'SYS' and "
                                    "varname = 'RECIPIENTS_CODES'")),
              QStringLiteral("MC0008900000|Список Кодов Депонента для пересылки документов регистратора "));
    // Spaces round a code are trimmed and empty pieces dropped, so " MC01 ; MC02;;MC03 " gives
    // three codes. A setting that is present but empty gives no codes, and the default does not
    // come back.
    const struct
    {
        QString stored;
        QStringList codes;
    } cases[] = {
        {QStringLiteral(" MC01 ; MC02;;MC03 "), {QStringLiteral("MC01"), QStringLiteral("MC02"), QStringLiteral("MC03")}},
        {QStringLiteral("MC01"), {QStringLiteral("MC01")}},
        {QStringLiteral(" ; "), {}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        SetRecipients(c.stored);
        EXPECT_EQ(AdviceRecipientCodes(), c.codes) << c.stored.toStdString();
    }
}

TEST_F(AdviceRegisters, OneRecipientGetsAnUnencryptedCopyWithoutBeingAsked)
{
    // Would pick the first variant if asked, so the test depends on the call counter staying at
    // zero and not on the outcome.
    TFakeChooseOneOf chooser(0);
    ScopedChooseOneOf installed(chooser);
    // The apostrophe in the code must reach contragent_code unchanged, which the summary below
    // confirms.
    SetRecipients(QStringLiteral("MC'000890000"));
    SetCurrentDocID(source);
    const int files = CountOf(QStringLiteral("files"));

    EXPECT_TRUE(manager.SendAdviceRegister(source));
    EXPECT_EQ(chooser.Calls, 0);
    const QList<int> made = DocumentsAfter(source);
    ASSERT_EQ(made.size(), 1);
    // The version is sent with encrypted 'N' although the source has 'Y'. The detail values are
    // kept as they were, including send.xml, which an accepted credit deal would drop. The shared
    // file appears in both lists, since it belonged to both in the source.
    EXPECT_EQ(CopySummary(made.first()),
              QStringLiteral("MC'000890000 N|"
                             "TRZT_PRM body of prm.xml sign of prm.xml N N null null null,"
                             "TRZT_WRD body of shared.xml sign of shared.xml Y Y Y null send.xml|"
                             "body of extra.pdf,body of shared.xml"));
    // Three distinct files, each copied once.
    EXPECT_EQ(CountOf(QStringLiteral("files")), files + 3);
    EXPECT_EQ(Status(made.first()), QStringLiteral("SEND"));
    // Forwarding leaves the source's status alone, unlike CopyTrzt, which marks it ACCEPTANCED.
    EXPECT_EQ(Status(source), QStringLiteral("RCVD"));
    EXPECT_EQ(CurrentDocID(), source);
}

TEST_F(AdviceRegisters, SeveralRecipientsAreOfferedWithTheirNames)
{
    // Names just the second recipient, so the test also covers a code without a person.
    Exec(QStringLiteral("insert into persons (person_code, short_name) values ('MC0002', 'Депонент два')"));
    SetRecipients(QStringLiteral("MC0001;MC0002"));
    {
        // The inner block ends the first chooser's installation before the second one is set up.
        // An index of -1 means that nothing was chosen: the call still returns true, but no copy
        // is made.
        TFakeChooseOneOf cancel(-1);
        ScopedChooseOneOf installed(cancel);
        EXPECT_TRUE(manager.SendAdviceRegister(source));
        EXPECT_EQ(cancel.LastCaption, QStringLiteral("Выберите получателя документа"));
        EXPECT_EQ(cancel.LastPrompt, QStringLiteral("Получатель:"));
        EXPECT_EQ(cancel.LastVariants, QStringList({QStringLiteral("MC0001"), QStringLiteral("MC0002")}));
        // A code without a name gets an empty hint instead of being left out, so the hints stay in
        // step with the variants.
        EXPECT_EQ(cancel.LastHints, QStringList({QString(), QStringLiteral("Депонент два")}));
        EXPECT_TRUE(DocumentsAfter(source).isEmpty());
    }
    // The index counts from zero, so 1 selects MC0002.
    TFakeChooseOneOf second(1);
    ScopedChooseOneOf installed(second);
    EXPECT_TRUE(manager.SendAdviceRegister(source));
    ASSERT_EQ(DocumentsAfter(source).size(), 1);
    EXPECT_TRUE(CopySummary(DocumentsAfter(source).first()).startsWith(QStringLiteral("MC0002 N|")));
}

TEST_F(AdviceRegisters, NoRecipientOrNoRightStopsBeforeAnythingIsWritten)
{
    TFakeChooseOneOf chooser(0);
    ScopedChooseOneOf installed(chooser);
    // A lone semicolon yields two empty pieces, both dropped, so the list of recipients is empty
    // even though the setting has a value.
    SetRecipients(QStringLiteral(";"));
    const QString noRecipients =
        QStringLiteral("Не указан список депонентов для рассылки уведомлений, заполните параметр RECIPIENTS_CODES !!!");
    EXPECT_EQ(ErrorOf([&] { manager.SendAdviceRegister(source); }), noRecipients);
    EXPECT_EQ(manager.LastError(), noRecipients);

    // With a valid recipient in place, the missing CREATE right is what stops the next call.
    SetRecipients(QStringLiteral("MC0001"));
    Exec(QStringLiteral("delete from s_perm_items where permission_id = (select rec_id from s_permissions where code = "
                        "'CREATE')"));
    EXPECT_EQ(ErrorOf([&] { manager.SendAdviceRegister(source); }), kNoRight_TranzitAnswersTest);
    EXPECT_EQ(manager.LastError(), kNoRight_TranzitAnswersTest);
    EXPECT_TRUE(DocumentsAfter(source).isEmpty());
}

TEST_F(AdviceRegisters, ACopyThatCannotBeSentDoesNotStayLive)
{
    Grant({PermissionKey::Delete});
    SetRecipients(QStringLiteral("MC0001"));
    tranzit.onSign = [](int) { throw Exception(QStringLiteral("ключ недоступен")); };
    const QString failure = QStringLiteral("Ошибка формирования подписи\rключ недоступен");
    const int files = CountOf(QStringLiteral("files"));

    // On its own the copy is rolled back with everything made for it.
    EXPECT_EQ(ErrorOf([&] { manager.SendAdviceRegister(source); }), failure);
    EXPECT_EQ(manager.LastError(), failure);
    EXPECT_TRUE(DocumentsAfter(source).isEmpty());
    // Copies of the three source files would raise the count if the rollback covered the document
    // alone.
    EXPECT_EQ(CountOf(QStringLiteral("files")), files);
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);

    // Inside a caller's transaction the copy stays until that ends: marked deleted.
    ThreadTransaction().BeginTransaction();
    // The failure looks the same to the caller as before, but the manager can't undo the copy here
    // without also undoing the caller's work.
    EXPECT_EQ(ErrorOf([&] { manager.SendAdviceRegister(source); }), failure);
    EXPECT_EQ(manager.LastError(), failure);
    const QList<int> made = DocumentsAfter(source);
    ASSERT_EQ(made.size(), 1);
    // The row is still visible inside the open transaction. The DEL mark is what keeps it from
    // being live if the caller commits after catching the error.
    EXPECT_EQ(KeepStatus(made.first()), QStringLiteral("DEL"));
    // Ends the transaction the test itself began. The copy then disappears, as it did in the first
    // part.
    ThreadTransaction().RollbackTransaction();
    EXPECT_TRUE(DocumentsAfter(source).isEmpty());
}

// --- attorneys' packages ---

TEST_F(TranzitAnswers, AnAttorneysPackageGoesToItsProcessorAndItsFailureToLastError)
{
    // No onProcess handler is set yet, so the package goes through and the call returns true.
    EXPECT_TRUE(manager.ProcessPostmanOrderPackage(41));
    attorney.onProcess = [](int) { throw Exception(QStringLiteral("Подпись поручения неверна")); };
    // The processor's text reaches both the caller and LastError without anything added, whereas
    // signing failures get a heading in front.
    EXPECT_EQ(ErrorOf([&] { manager.ProcessPostmanOrderPackage(42); }), QStringLiteral("Подпись поручения неверна"));
    EXPECT_EQ(manager.LastError(), QStringLiteral("Подпись поручения неверна"));
    // Both ids are recorded in the order of the calls, so the failing package did reach the
    // processor and was not turned away earlier.
    EXPECT_EQ(attorney.processed, QList<int>({41, 42}));
}

} // namespace
