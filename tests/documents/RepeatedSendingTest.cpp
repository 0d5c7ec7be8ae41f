/*
 * Runs the repeated sending of packages whose documents are still unconfirmed, against a database
 * filled by each test. The fixture stores package files and documents and ties them together
 * through doc_file and file_file, while a fake in place of the real senders records every run. A
 * test queues the user's answer, calls RepeatedSendingPackages() and then compares the messages
 * shown, the recorded runs and the files left in the temporary folder. The answer and the onSend
 * hook have to be in place before that call, because the question and the sending both happen
 * inside it.
 */
#include "documents/files/StoredFiles.h"
#include "documents/manager/RepeatedSending.h"
#include "documents/signer/FileNameProviders.h"

#include "DocManagerTestSupport.h"
#include "fakes/FakeOrderSenders.h"

#include <QDir>
#include <QFile>

namespace {

class RepeatedSending : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // A skip or a fatal failure in the base SetUp() returns only from that function, so it has
        // to be checked here before the parameters are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        senders.sender = {QStringLiteral("CommFolders"), QStringLiteral("через папки")};
        // The same code as the fake sender's. The "no sender" case expects this value back, quoted
        // in its message.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        QDir().mkpath(TTypedFileNameProvider::GetTempDir());
    }

    // A stored file of the type with the text as its body; its id.
    int Store(const QString& name, const QString& type, const QByteArray& body)
    {
        const QString path = m_dir.file(name);
        QFile file(path);
        // An EXPECT, not an ASSERT: a fatal assertion needs a function returning void, and this
        // one returns the id.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        // Closed before AddToFiles() gets the path, so that the buffered bytes are on disk by
        // then.
        file.close();
        const int id = AddToFiles(path, type, false, true);
        // With the source gone, the stored row is what remains of the file; a package seen during
        // sending has been written out anew.
        QFile::remove(path);
        return id;
    }

    // A document of the kind and status whose file of the relation and type
    // travelled in the package.
    int Sent(const QString& kind, const QString& status, const QString& relation, const QString& fileType,
             int package)
    {
        const int docId = AddDocument(kind, status);
        // The document's id in the name keeps the files apart: document 12 gets doc12.xml.
        const int fileId = Store(QStringLiteral("doc%1.xml").arg(docId), fileType, "<doc/>");
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, '%3')")
                 .arg(docId)
                 .arg(fileId)
                 .arg(relation));
        // The package is file1_id and the document's file is file2_id. Together with the doc_file
        // row above this leads from a package to its documents and their statuses.
        Exec(QStringLiteral("insert into file_file (file1_id, file2_id, file_file_rel_type) values (%1, %2, 'PED')")
                 .arg(package)
                 .arg(fileId));
        return docId;
    }

    QStringList WorkFiles() const
    {
        return QDir(TTypedFileNameProvider::GetTempDir()).entryList(QDir::Files);
    }

    FakeOrderSenders senders;
};

// Three packages are stored and two qualify. Two documents share the first, and it must still be
// counted and sent once; the third holds only an EXECUTE document and stays out.
TEST_F(RepeatedSending, EachUnconfirmedPackageIsSentOnceAsItIsAndRemovedAfterwards)
{
    const int shared = Store(QStringLiteral("pkg1.zip"), QStringLiteral("EXP_PKG"), "package one");
    const int repozit = Store(QStringLiteral("pkg2.zip"), QStringLiteral("EXP_PKG"), "package two");
    const int confirmed = Store(QStringLiteral("pkg3.zip"), QStringLiteral("EXP_PKG"), "package three");
    Sent(QStringLiteral("ORDER"), QStringLiteral("WCONF"), QStringLiteral("ORDER_XML"), QStringLiteral("XML"), shared);
    Sent(QStringLiteral("ORDER"), QStringLiteral("DELIVEREDKVB"), QStringLiteral("ORDER_DBF"), QStringLiteral("DBF"),
         shared);
    Sent(QStringLiteral("REPOZIT2"), QStringLiteral("SENT"), QStringLiteral("RPZT_PRM"), QStringLiteral("RPZT_PRM"),
         repozit);
    Sent(QStringLiteral("ORDER"), QStringLiteral("EXECUTE"), QStringLiteral("ORDER_XML"), QStringLiteral("XML"),
         confirmed);
    messages.Answer(IDYES);
    QStringList bodies;
    // The bodies are read while the run is going on, because the files are already removed when
    // RepeatedSendingPackages() returns. A file that cannot be opened gives "(gone)", which then
    // shows up in the comparison of the bodies.
    senders.onSend = [&] {
        for (const QString& path : senders.runs.last().files) {
            QFile file(path);
            bodies << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(gone)"));
        }
    };

    RepeatedSendingPackages();

    ASSERT_EQ(messages.Messages().size(), 1u);
    // Packages are counted, not documents: three waiting documents in two packages give 2.
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Может быть повторно отправлено 2 пакетов(а). Отправить ?"));
    // Both packages travel in a single run, not one run each.
    ASSERT_EQ(senders.runs.size(), 1);
    const FakeOrderSenders::SendRun& run = senders.runs[0];
    EXPECT_EQ(run.channel, QStringLiteral("CommFolders"));
    // A repeated run carries finished package files, so it names no documents and asks for none to
    // be locked.
    EXPECT_TRUE(run.docIds.isEmpty());
    EXPECT_TRUE(run.repeatedSending);
    EXPECT_TRUE(run.createLock);
    EXPECT_FALSE(run.lockDocuments);
    // Fatal on a wrong size, since files[0] is read next.
    ASSERT_EQ(run.files.size(), 2);
    EXPECT_TRUE(run.files[0].endsWith(QStringLiteral("/pkg1.zip")));
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("package one"), QStringLiteral("package two")}));
    EXPECT_TRUE(WorkFiles().isEmpty());
}

// Three ways to end without a sending run. The cases share one database and one message log, so
// each has to be separated from the ones before it.
TEST_F(RepeatedSending, NoAnswerNoSenderAndNothingToSendSendNothingAndLeaveNoFiles)
{
    const struct
    {
        const char* name;
        bool package;
        int answer;
        bool senderFound;
        // The messages expected from this case alone, in the order shown.
        QStringList texts;
    } cases[] = {
        {"nothing unconfirmed", false, IDYES, true,
         {QStringLiteral("Повторно отправлять нечего. Нет документов, получение которых не подтверждено КВБ.")}},
        {"the user says No", true, IDNO, true,
         {QStringLiteral("Может быть повторно отправлено 1 пакетов(а). Отправить ?")}},
        {"no sender", true, IDYES, false,
         {QStringLiteral("Может быть повторно отправлено 1 пакетов(а). Отправить ?"),
          QStringLiteral("Не найден канал отправки для способа обмена \"CommFolders\"")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts away the documents of earlier cases. The "No" case leaves its WCONF document
        // unsent, and without this the next case would be asked about 2 packages instead of 1.
        Exec(QStringLiteral("update documents set keep_status = 'ARCHIVE'"));
        if (c.package)
            Sent(QStringLiteral("ORDER"), QStringLiteral("WCONF"), QStringLiteral("ORDER_XML"), QStringLiteral("XML"),
                 Store(QStringLiteral("p.zip"), QStringLiteral("EXP_PKG"), "p"));
        senders.sender = c.senderFound ? TFoundSender{QStringLiteral("CommFolders"), QStringLiteral("через папки")}
                                       : TFoundSender{};
        // The log grows over the cases; messages from this index on belong to the current one.
        const size_t before = messages.Messages().size();
        // The case without a package gets no question, so its IDYES is not queued.
        if (c.package)
            messages.Answer(c.answer);
        RepeatedSendingPackages();
        QStringList texts;
        for (size_t i = before; i < messages.Messages().size(); ++i)
            texts << messages.Messages()[i].text;
        // In the last case the question comes first and the complaint about the channel second, so
        // the missing sender is reported only after the user's Yes.
        EXPECT_EQ(texts, c.texts);
        EXPECT_TRUE(senders.runs.isEmpty());
        EXPECT_TRUE(WorkFiles().isEmpty());
    }
}

} // namespace
