#pragma once

// What the tests of the receive run and of the importers share: packages
// built with the test PKI, a channel held in memory that records what the run
// marks, and an importer registry whose importer does what a test asks.

#include "ExchangeRunTestSupport.h"

#include "exchange/ports/Importers.h"
#include "exchange/receivers/DocReceivers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The entries of a received package, each file with its ".SGN" twin signed by
// the test PKI's keys, zipped in the order given and, when asked, encrypted
// for the participant's key.
class TPackageBuilder
{
public:
    TPackageBuilder(const TestPki& pki, QString workFolder);

    // A file with a detached signature by each key (none: no twin).
    TPackageBuilder& Signed(const QString& name, const QByteArray& body,
                            const QStringList& signers = {QStringLiteral("dep1")});
    // The same, the body changed after signing, so that every signature is wrong.
    TPackageBuilder& Tampered(const QString& name, const QByteArray& body,
                             const QStringList& signers = {QStringLiteral("dep1")});
    // An entry under any name, as it stands.
    TPackageBuilder& Entry(const QString& name, const QByteArray& body);

    // The archive of the entries in order.
    QByteArray Zip() const;
    // The archive encrypted for the participant's key.
    QByteArray Encrypted() const { return Encrypt(Zip()); }
    // Any bytes encrypted for the participant's key (anew each time).
    QByteArray Encrypt(const QByteArray& plain) const;
    // The detached signature of the body by each key, each signer's certificate in it.
    QByteArray DetachedSignature(const QByteArray& body, const QStringList& signers) const;

private:

    const TestPki& m_pki;
    QString m_folder;
    QList<QPair<QString, QByteArray>> m_entries;
};

// A channel held in memory: its messages with their attachments, the marks
// the run set (also appended to a file when one is named) and the failures
// asked for.
class TTestChannel : public TOrderReceiver
{
public:
    struct Attachment {
        QString name;
        QByteArray body;
    };
    explicit TTestChannel(TZeltTransportType type = TZeltTransportType::ttDir) : TOrderReceiver(type) {}

    void AddMessage(const QList<Attachment>& attachments) { messages << attachments; }

    int GetMessageCount() override { return int(messages.size()); }
    int GetAttachmentCount(int message) override { return int(messages[message].size()); }
    QString GetAttachmentName(int message, int attachment) override { return messages[message][attachment].name; }
    void MarkMessageProcessed(int message) override;
    void CloseMessages() override { ++closes; }
    void OpenMessages() override;
    void SaveAttachment(int message, int attachment, const QString& target) override;
    QString MessageIdentity(int message) override { return identities.value(message); }
    // Carries out the file moves an import queued, as the run does once the message commits.
    QStringList PerformQueuedFiles() { return FPendingFiles.Perform(); }

    QList<QList<Attachment>> messages;
    QStringList identities; // by message; none where missing
    bool losesMarks = false; // the marks are lost, as a crash after the commit loses them
    QList<int> marks;
    QString marksFile;
    int opens = 0;
    int closes = 0;
    int openFailures = 0; // transport failures before the channel opens
    int saveFailures = 0; // transport failures before an attachment is saved
    QStringList saved;    // the paths the attachments were saved to
};

// The importer of the fake registry: hands every package to the registry's behaviour.
class TFakeImporterRegistry final : public IImporterRegistry
{
public:
    struct Package {
        QString importer; // the class name asked for, "" when chosen by GetImporter
        QStringList files;
        QList<int> fileIds;
        QList<int> impFileIds;
    };
    std::unique_ptr<IPackageImporter> GetImporter(TFileList& files) override;
    std::unique_ptr<IPackageImporter> ImporterByClassName(const QString& className) override;
    std::vector<TImportPostProcessor> PostProcessors() override { return postProcessors; }

    // What importing a package does after it is recorded (nothing when unset).
    std::function<void(TOrderReceiver&, TFileList&)> import;
    // The class names ImporterByClassName knows.
    QStringList classNames;
    std::vector<TImportPostProcessor> postProcessors;
    QList<Package> packages;
};

class ReceiveRunTest : public ExchangeRunTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the channel's receive run.
    void Receive(TTestChannel& channel);
    // A message of one attachment.
    static QList<TTestChannel::Attachment> One(const QString& name, const QByteArray& body) { return {{name, body}}; }
    TPackageBuilder Builder() const { return TPackageBuilder(pki, work.path()); }
    // A package of one file signed by the depository, encrypted.
    QByteArray SimplePackage(const QString& name = QStringLiteral("doc.xml"),
                             const QByteArray& body = QByteArray("<doc/>")) const;
    // The names of the files in the folder (not recursive), sorted.
    static QStringList FilesIn(const QString& folder);
    // The arrival names of the journaled packages, in journal order.
    QString JournaledPackages() const;
    // The names of the journaled files, in journal order.
    QString JournaledFiles() const;
    // The lines of the run log.
    static QString LogText(const TOrderReceiver& receiver) { return receiver.Log().join(QLatin1Char('\n')); }

    TFakeImporterRegistry registry;
    TempDir bad;
    TempDir unknown;

private:
    IImporterRegistry* m_previousRegistry = nullptr;
};
