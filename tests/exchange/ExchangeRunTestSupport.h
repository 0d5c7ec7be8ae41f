#pragma once

// What the tests of the send run, the exporters and the attorney's orders
// share: a fresh database made by the real chain, the real provider with the
// participant's key (the depository's certificates encrypt), the counters
// running, documents made through the document model, and recording
// stand-ins for the windows, the system messages, the transit and repository
// subsystems, the document loader, the list-field filler and the channel.

#include "../crypto/FacadeTestSupport.h"
#include "../documents/fakes/FakeDocToXMLFile.h"
#include "../documents/fakes/FakeRepozitProcessor.h"
#include "../documents/fakes/FakeTranzitProcessor.h"

#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "crypto/DocumentCryptoPort.h"
#include "exchange/ports/ActionLog.h"
#include "documents/ports/DocLoader.h"
#include "exchange/ports/OrderListFields.h"
#include "exchange/ports/SystemMessages.h"
#include "exchange/senders/DirOrderSender.h"
#include "exchange/senders/DocSenders.h"
#include "exchange/senders/SendAttempts.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The action protocol window and the summary dialog, recorded.
class TRecordingActionLog final : public IActionLog
{
public:
    struct Summary {
        QString message;
        QString details;
        int flags;
    };
    void AddToActionLog(const QString& line, bool) override { lines << line; }
    void ClearActionLog() override
    {
        ++clears;
        lines.clear();
    }
    void CloseActionLog() override { ++closes; }
    QStringList GetActionLogLines() override { return lines; }
    int ShowExtMessage(const QString& message, const QString& details, int flags, bool, bool) override
    {
        summaries.append({message, details, flags});
        return 1;
    }

    QStringList lines;
    int clears = 0;
    int closes = 0;
    QList<Summary> summaries;
};

class TRecordingSystemMessages final : public ISystemMessages
{
public:
    void AddMessage(const QString& text) override
    {
        texts << text;
        types << smtMessage;
    }
    void AddTypedMessage(const QString& text, TSystemMessageType type) override
    {
        texts << text;
        types << type;
    }
    QStringList texts;
    QList<TSystemMessageType> types;
};

// Loads an order file as the loader of XML documents would: a new order
// (kind by the root element: ORDER an order, anything else an information
// letter) in the import status, numbered by the file's NUM element.
class TFakeDocLoader final : public IDocLoader
{
public:
    int LoadDocFromXMLFile(const QString& fileName, bool denyDuplicates, TDocStatus importStatus,
                           const QString& orderTypeId) override;
    QStringList loaded; // the files' texts
};

class TRecordingListFields final : public IOrderListFields
{
public:
    void FillFields(int docId) override { filled << docId; }
    QList<int> filled;
};

// A channel that keeps what it was handed: each list of files (as given) and
// a copy of every file in its own folder; it fails when asked to.
class TRecordingSender final : public TOrderSender
{
public:
    TRecordingSender(TZeltTransportType type, QString keepFolder)
        : TOrderSender(type), m_keepFolder(std::move(keepFolder))
    {
    }
    void Sending(const QStringList& Files) override;
    void PermanentSaveParams() override {}

    QList<QStringList> handed;
    QStringList kept; // the copies, in the order handed
    std::function<void(const QStringList&)> fail;

private:
    QString m_keepFolder;
};

class ScopedSender;

class ExchangeRunTest : public CryptoFacadeTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An order made through the document model: its documents and orders rows,
    // and its XML (the text given) signed with the participant's key and stored
    // under the name as its ORDER_XML file. Answers its id.
    int MakeOrder(const QString& status, int orderDescId, const QString& storedName, const QString& xml = QString());
    // Stores a file of the text under the name, linked to the document by the
    // relation; with sign its detached signature too. Answers its file id.
    int StoreDocFile(int docId, const QString& relation, const QString& fileType, const QString& name,
                     const QByteArray& body, bool sign);
    // A document of the kind in the status made through the document model.
    int MakeDocument(TDocType kind, const QString& status);
    // A transit document with its current version row; answers the document id.
    int MakeTranzit(const QString& status, int orderDescId, const QString& originator);

    QString Status(int docId);
    // The session's user may finish editing and checking, as a document's walk to SEND needs.
    void GrantEditingAndChecking();
    // What an automatic import turn needs around it: the walk's rights, the
    // transit subsystem giving a document's file "doc.txt" back signed, the
    // folder channel recording what it is handed (channel), and the engine's
    // SENT, ERRORS and import semaphore under the root. Answers the channel's
    // registration, which the test keeps until its end.
    std::unique_ptr<ScopedSender> PrepareAutoImport(const TempDir& root, TRecordingSender*& channel);
    // Writes the file with its detached signature (as restored files come); answers its path.
    QString SignedFile(const QString& path, const QByteArray& body);
    // Runs the sender's run the way the send dialog does.
    void Send(TDocumentCollection& docs, TRecordingSender& sender);
    // The files left in the program's temporary folder (recursively).
    QStringList TempFiles() const;
    // openssl cms: decrypts a package with the depository's key; answers the plain file.
    QString DecryptWithDepositoryKey(const QString& package, const QString& plain);
    // openssl cms: verifies an attached signature of the test PKI's key
    // against its root and answers the content; throws when it does not verify.
    QByteArray VerifyAttached(const QString& signedFile, const QString& signer = QStringLiteral("p2001"));
    // The entries of a zip archive.
    static QStringList ZipEntries(const QString& archive);
    // Unzips the archive into a folder of the work folder; answers the folder.
    QString Unzip(const QString& archive, const QString& name);

    TRecordingActionLog actionLog;
    TRecordingSystemMessages systemMessages;
    TFakeDocLoader loader;
    TRecordingListFields listFields;
    FakeTranzitProcessor tranzit;
    FakeRepozitProcessor repozit;
    TDocumentCryptoPort cryptoPort;
    // The orders' files pass their schema check unless a refusal is set.
    FakeDocToXMLFile writer;
    TempDir kept;
    std::unique_ptr<TRecordingSender> dirSender;
    std::unique_ptr<TRecordingSender> webSender;

private:
    std::unique_ptr<TConnectionCollection> m_connections;
    IActionLog* m_previousLog = nullptr;
    ISystemMessages* m_previousMessages = nullptr;
    IDocLoader* m_previousLoader = nullptr;
    IOrderListFields* m_previousFields = nullptr;
    ICryptoManager* m_previousCrypto = nullptr;
};

// The folder channel whose package finds its name taken by a folder the moment
// it is handed over, so that it cannot take that name after the commit.
class TObstructedFolderSender final : public TDirOrderSender
{
public:
    void Sending(const QStringList& Files) override
    {
        TDirOrderSender::Sending(Files);
        for (const QString& file : CryFiles(Files))
            QDir().mkpath(ExportDir() + QFileInfo(file).fileName() + QStringLiteral("/taken"));
    }
};

// Registers the sender in the registry while it lives.
class ScopedSender
{
public:
    explicit ScopedSender(std::unique_ptr<TOrderSender> sender);
    ~ScopedSender();
    TOrderSender* get() const { return m_sender; }

private:
    TOrderSender* m_sender;
    TZeltTransportType m_type;
};
