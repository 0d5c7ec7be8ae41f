/*
 * Signs single documents through the manager and checks the traces: the stored file and its
 * signature, the document status, the change log and the working folder. Doubles stand in for the
 * cryptography, the XML writer and the signers of transit and repository documents, so signatures
 * and bodies are predictable strings. An order has its XML written to the working folder, signed
 * there and stored, and the working copies are then removed. The other tests follow refusals, a
 * failure halfway through, and the document kinds that are signed differently or not at all.
 */
#include "documents/manager/DocManager.h"

#include "documents/files/StoredFiles.h"
#include "documents/rights/PermissionKeys.h"
#include "xml/GarbageFileList.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Put before the reason when signing fails; a missing right is the exception and is reported
// without it.
const QString kPrefix = QStringLiteral("Ошибка формирования подписи\r");

// Orders of type 35 in its active format 150, to the depository.
class DocSigning : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // Grant needs what the base SetUp prepares, and a skip or fatal failure there does not end
        // this function by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Retrieve is needed as well, because one test takes a signed order back in order to sign
        // it again.
        Grant({PermissionKey::Signing, PermissionKey::Retrieve});
    }

    // The stored body of the file, unpacked.
    QByteArray StoredBody(int fileId)
    {
        // Unpacked beside the work folder, not into it, so this copy cannot show up in
        // WorkingFiles.
        const QString target = m_dir.file(QStringLiteral("stored-%1").arg(fileId));
        SaveStoredFile(fileId, target, true, false);
        QFile file(target);
        file.open(QIODevice::ReadOnly);
        const QByteArray body = file.readAll();
        file.close();
        QFile::remove(target);
        return body;
    }

    // Reads the given columns of the XML files linked to the document. A single row gives the bare
    // value, which toInt() on f.file_id relies on; no row gives an empty string. The columns are
    // inserted as text before the document id, so they must not contain a % marker of their own.
    QString OrderXml(int docId, const QString& columns)
    {
        return Column(QStringLiteral("select %1 from doc_file df join files f on f.file_id = df.file_id "
                                     "where df.doc_id = %2 and f.file_type = 'XML' order by f.file_id")
                          .arg(columns)
                          .arg(docId));
    }

    // The files left in the working folder and its attachment folder.
    QStringList WorkingFiles()
    {
        const QString work = m_dir.file(QStringLiteral("work"));
        // entryList returns an empty list for a folder that does not exist, so a test that never
        // created Att needs no special case.
        return QDir(work).entryList(QDir::Files) + QDir(work + QStringLiteral("/Att")).entryList(QDir::Files);
    }

    // Stores a file and returns its id without linking it to a document; the caller inserts the
    // doc_file row. The type ends up as the file_type that separates an order's XML from its
    // attachment.
    int AddStoredFile(const QString& name, const QByteArray& body, const QString& type)
    {
        const QString source = m_dir.file(name);
        QDir().mkpath(m_dir.file(QStringLiteral("work")));
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(body);
        // Closed before storing, since buffered bytes might otherwise not be on disk when
        // AddToFiles reads the source.
        file.close();
        return AddToFiles(source, type, false, true);
    }
};

// The first signing creates the file row; the second, after a retrieve, must replace body and
// signature in that row instead of adding another.
TEST_F(DocSigning, AnOrderWithoutXmlGetsItsSignedXmlAndIsSignedAgainInTheSameRow)
{
    const int docId = AddOrder(QStringLiteral("SIGN"), 150);
    EXPECT_TRUE(manager.Signing(docId));
    EXPECT_EQ(manager.LastError(), QString());

    const QString name = QStringLiteral("ORD%1.xml").arg(docId);
    EXPECT_EQ(OrderXml(docId, QStringLiteral("f.file_name || ' ' || df.relation_type || ' ' || f.compressed")),
              name + QStringLiteral(" ORDER_XML Y"));
    const int fileId = OrderXml(docId, QStringLiteral("f.file_id")).toInt();
    // The writer double numbers its passes, so the body tells whether the XML was written anew:
    // pass 1 here, pass 2 after the second signing.
    const QByteArray first = QStringLiteral("<ORDER doc_id=\"%1\" pass=\"1\"/>").arg(docId).toUtf8();
    EXPECT_EQ(StoredBody(fileId), first);
    // The signature covers the unpacked XML, although the row is stored compressed.
    EXPECT_EQ(Scalar(QStringLiteral("select file_sign from files where file_id = %1").arg(fileId)).toByteArray(),
              "signature of " + first);
    EXPECT_EQ(Status(docId), QStringLiteral("SEND"));
    EXPECT_EQ(Events(docId), QStringLiteral("CHANGESTATUS SIGN>SEND,SIGN"));
    // The p5 column of the SIGN event keeps the subject of the signer.
    EXPECT_EQ(Scalar(QStringLiteral("select p5 from s_change_log where doc_id = %1 and event_id = 'SIGN'").arg(docId))
                  .toString(),
              crypto.subject);
    EXPECT_EQ(xmlWriter.calls, QStringList{QStringLiteral("%1 %2 XML").arg(docId).arg(m_dir.file(QStringLiteral("work/")) + name)});
    EXPECT_EQ(WorkingFiles(), QStringList());

    ASSERT_TRUE(manager.Retrieve(docId));
    // The status is set directly, so the second signing starts from SIGN whatever status Retrieve
    // left behind.
    Exec(QStringLiteral("update documents set doc_status = 'SIGN' where doc_id = %1").arg(docId));
    EXPECT_TRUE(manager.Signing(docId));
    // The same file id as before shows that the row was reused.
    EXPECT_EQ(OrderXml(docId, QStringLiteral("f.file_id || ' ' || f.file_name")),
              QStringLiteral("%1 %2").arg(fileId).arg(name));
    const QByteArray second = QStringLiteral("<ORDER doc_id=\"%1\" pass=\"2\"/>").arg(docId).toUtf8();
    EXPECT_EQ(StoredBody(fileId), second);
    // The signature must change along with the body; the old one would belong to the text of the
    // first pass.
    EXPECT_EQ(Scalar(QStringLiteral("select file_sign from files where file_id = %1").arg(fileId)).toByteArray(),
              "signature of " + second);
}

// An order that already has an XML file keeps its name, and the attachment takes over its base
// name: order.xml turns scan.pdf into order.zip.
TEST_F(DocSigning, TheAttachmentIsSignedUnderTheOrdersNameAsZip)
{
    const int docId = AddOrder(QStringLiteral("SIGN"), 150);
    const int xmlId = AddStoredFile(QStringLiteral("order.xml"), "<old/>", QStringLiteral("XML"));
    const int attachmentId = AddStoredFile(QStringLiteral("scan.pdf"), "ATTACHMENT", QStringLiteral("XML_ADD"));
    // Both rows have the relation ORDER_XML, so only file_type tells the XML from the attachment.
    // arg() fills both places of %1 with the document id.
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'ORDER_XML'), "
                        "(%1, %3, 'ORDER_XML')")
             .arg(docId)
             .arg(xmlId)
             .arg(attachmentId));

    EXPECT_TRUE(manager.Signing(docId));
    EXPECT_EQ(Scalar(QStringLiteral("select file_name from files where file_id = %1").arg(xmlId)).toString(),
              QStringLiteral("order.xml"));
    EXPECT_EQ(Scalar(QStringLiteral("select file_name from files where file_id = %1").arg(attachmentId)).toString(),
              QStringLiteral("order.zip"));
    // Only the name becomes a zip; the bytes stay as they were stored, and the signature is made
    // over them.
    EXPECT_EQ(StoredBody(attachmentId), QByteArray("ATTACHMENT"));
    EXPECT_EQ(Scalar(QStringLiteral("select file_sign from files where file_id = %1").arg(attachmentId)).toByteArray(),
              QByteArray("signature of ATTACHMENT"));
    // The XML is signed first, then the attachment from its own Att folder, which keeps the two
    // apart on disk.
    EXPECT_EQ(crypto.signedFiles, (QStringList{m_dir.file(QStringLiteral("work/order.xml")),
                                               m_dir.file(QStringLiteral("work/Att/order.zip"))}));
    EXPECT_EQ(WorkingFiles(), QStringList());
}

// Checks that the exception and LastError carry the same text, for refusals before signing as well
// as for a failure of the signing itself.
TEST_F(DocSigning, RefusalsAndFailuresCarryTheirTexts)
{
    struct Case
    {
        const char* name;
        // Called when the case's turn comes, not while the table is built, because some makers
        // also change shared state, such as the rights or the crypto double, which would spoil the
        // cases before them.
        std::function<int()> make;
        // Left empty where the text contains the path of the file: that includes the document id,
        // which is known only after make has run.
        QString message;
        bool noPermission;
    };
    // The case without rights has to stay last, as the deleted rights are not granted again.
    const Case cases[] = {
        {"paper-only order to a participant",
         [&] { return AddOrder(QStringLiteral("SIGN"), 112, QStringLiteral("DEP000000001")); },
         kPrefix + QStringLiteral("Подписать невозможно. Поручение подается только в бумажном виде"), false},
        {"not ready for signing", [&] { return AddOrder(QStringLiteral("EDIT"), 150); },
         kPrefix + QStringLiteral("Операция неприменима"), false},
        {"archived", [&] {
             const int id = AddOrder(QStringLiteral("SIGN"), 150);
             // The document status stays SIGN here, so it is the keep status alone that makes
             // signing inapplicable.
             Exec(QStringLiteral("update documents set keep_status = 'ARCHIVE' where doc_id = %1").arg(id));
             return id;
         },
         kPrefix + QStringLiteral("Операция неприменима"), false},
        {"the signing itself fails", [&] {
             crypto.failSigning = true;
             return AddOrder(QStringLiteral("SIGN"), 150);
         },
         QString(), false},
        {"no right", [&] {
             Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
             return AddOrder(QStringLiteral("SIGN"), 150);
         },
         QStringLiteral("У Вас нет прав для совершения этой операции."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int docId = c.make();
        const QString message = c.message.isEmpty()
                                    ? kPrefix + QStringLiteral("Ошибка подписания файла «%1»\rключ недоступен")
                                                    .arg(m_dir.file(QStringLiteral("work/ORD%1.xml").arg(docId)))
                                    : c.message;
        // A missing right has an exception type of its own, so the type is checked along with the
        // text.
        if (c.noPermission)
            EXPECT_EQ(ErrorOf<ENoPermission>([&] { manager.Signing(docId); }), message);
        else
            EXPECT_EQ(ErrorOf([&] { manager.Signing(docId); }), message);
        EXPECT_EQ(manager.LastError(), message);
        // The cases start from different statuses, EDIT or SIGN, so the shared check is that none
        // reached SEND.
        EXPECT_NE(Status(docId), QStringLiteral("SEND"));
        crypto.failSigning = false;
    }
}

TEST_F(DocSigning, WithoutTheCryptoSubsystemSigningSaysTheLibraryIsNotInitialised)
{
    const int docId = AddOrder(QStringLiteral("SIGN"), 150);
    SetCryptoManager(nullptr);
    const QString message = kPrefix + QStringLiteral("Не проинициализирована криптобиблиотека.\rНевозможно подписать документ");
    EXPECT_EQ(ErrorOf([&] { manager.Signing(docId); }), message);
    // The crypto manager is set globally, so it is put back before the remaining checks. ErrorOf
    // catches the exception and EXPECT does not leave the test, so this line is reached even if
    // the check above fails.
    SetCryptoManager(&crypto);
    EXPECT_EQ(manager.LastError(), message);
    EXPECT_EQ(Status(docId), QStringLiteral("SIGN"));
}

// Kinds without signing are neither an error nor a success: the result is false, nothing is
// thrown, and an older LastError must be cleared.
TEST_F(DocSigning, AKindThatIsNotSignedAnswersFalseWithAnEmptyLastError)
{
    for (const char* kind : {"PATTERN", "REPORT"}) {
        SCOPED_TRACE(kind);
        // A refusal leaves a text behind first.
        ASSERT_FALSE(manager.DoneEdit(AddDocument(QStringLiteral("FILES"), QStringLiteral("SEND"))));
        // Without a text left over from before, the empty LastError expected below would show
        // nothing.
        ASSERT_FALSE(manager.LastError().isEmpty());
        const int docId = AddDocument(QLatin1String(kind), QStringLiteral("SIGN"));
        EXPECT_FALSE(manager.Signing(docId));
        EXPECT_EQ(manager.LastError(), QString());
        EXPECT_EQ(Status(docId), QStringLiteral("SIGN"));
    }
}

// The transaction must take back the database rows, and the working folder must lose the files of
// this signing but no others.
TEST_F(DocSigning, AFailureAfterTheXmlWasWrittenLeavesNothingOfTheStep)
{
    const int docId = AddOrder(QStringLiteral("SIGN"), 150);
    const QString preview = m_dir.file(QStringLiteral("work/preview.html"));
    QDir().mkpath(m_dir.file(QStringLiteral("work")));
    QFile file(preview);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Registered under another name than the signing's own files, so the clean-up after the
    // failure has to leave it alone.
    AddGarbageFile(preview, QStringLiteral("preview"));

    // The signer's subject cannot be read inside the transaction.
    crypto.failCurrentSignID = true;
    EXPECT_EQ(ErrorOf([&] { manager.Signing(docId); }), kPrefix + QStringLiteral("Сеанс криптопровайдера закрыт"));
    // The XML was already written once when the failure came, so there really was something to
    // undo.
    EXPECT_EQ(xmlWriter.calls.size(), 1);
    EXPECT_EQ(OrderXml(docId, QStringLiteral("f.file_id")), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_name = 'ORD%1.xml'").arg(docId)).toInt(), 0);
    EXPECT_EQ(Status(docId), QStringLiteral("SIGN"));
    EXPECT_EQ(Events(docId), QString());
    // The order's XML is gone and the unrelated preview is still there.
    EXPECT_EQ(WorkingFiles(), QStringList{QStringLiteral("preview.html")});
    // Deleting by its own name still finds the preview, so the failed signing did not drop its
    // registration either.
    DeleteGarbageFiles(QStringLiteral("preview"));
    EXPECT_FALSE(QFile::exists(preview));
}

TEST_F(DocSigning, TransitFileAndRepositoryDocumentsAreSignedByKind)
{
    const int tranzitDoc = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("SIGN"));
    // Passed on to the transit signer as the trailing 1 in its recorded call; switched off again
    // so that it does not affect the signings after it.
    manager.FLeaveSignature = true;
    EXPECT_TRUE(manager.Signing(tranzitDoc));
    manager.FLeaveSignature = false;
    EXPECT_EQ(tranzit.calls, QStringList{QStringLiteral("Sign %1 1").arg(tranzitDoc)});

    const int repozitDoc = AddDocument(QStringLiteral("REPOZIT2"), QStringLiteral("SIGN"));
    EXPECT_TRUE(manager.Signing(repozitDoc));
    EXPECT_EQ(repozit.calls, QStringList{QStringLiteral("Sign %1").arg(repozitDoc)});

    const int filesDoc = AddDocument(QStringLiteral("FILES"), QStringLiteral("SIGN"));
    const int fileId = AddStoredFile(QStringLiteral("letter.txt"), "LETTER", QStringLiteral("FILES"));
    // A FILES document is signed through the stored files linked to it, so it needs this link
    // before Signing.
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'FILES')")
             .arg(filesDoc)
             .arg(fileId));
    EXPECT_TRUE(manager.Signing(filesDoc));
    EXPECT_EQ(Scalar(QStringLiteral("select file_sign from files where file_id = %1").arg(fileId)).toByteArray(),
              QByteArray("signature of LETTER"));
    EXPECT_EQ(WorkingFiles(), QStringList());

    // Whichever way the content was signed, the status change and the logged events are the same
    // for all three kinds.
    for (const int docId : {tranzitDoc, repozitDoc, filesDoc}) {
        EXPECT_EQ(Status(docId), QStringLiteral("SEND"));
        EXPECT_EQ(Events(docId), QStringLiteral("CHANGESTATUS SIGN>SEND,SIGN"));
    }
}

// Signing is ruled out by order type and receiver together: 112 to DEP000000001 is refused, while
// 112 to KVB000000000 and 150 to DEP000000001 are both possible.
TEST_F(DocSigning, OnlyPaperOrdersToParticipantsCannotBeSigned)
{
    struct Case
    {
        int orderDescId;
        const char* receiver;
        bool possible;
    };
    // Descriptor 112 is of order type "30", 123 of "13/0", 150 of "35".
    const Case cases[] = {
        {112, "DEP000000001", false}, {123, "DEP000000001", false}, {112, "QX0000700000", true},
        {112, "KVB000000000", true},  {150, "DEP000000001", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.orderDescId) + " to " + c.receiver);
        const int docId = AddOrder(QStringLiteral("SIGN"), c.orderDescId, QLatin1String(c.receiver));
        // Starts with an old text, because a possible signing has to empty the reason and not
        // leave it as it was.
        QString reason = QStringLiteral("stale");
        EXPECT_EQ(manager.PossibleSign(docId, &reason), c.possible);
        EXPECT_EQ(reason, c.possible ? QString()
                                     : QStringLiteral("Подписать невозможно. Поручение подается только в бумажном виде"));
    }
    // The reason may be left out, and a document that is not an order is not held back by the
    // paper rule.
    EXPECT_TRUE(manager.PossibleSign(AddDocument(QStringLiteral("FILES"))));
}

} // namespace
