#pragma once

// The requests this workstation sends the depository on its own: the state of
// its accepted orders, the certificates of its transit counterparties with the
// revocation lists, a sign of life, and a repeat of packages that never
// arrived. Each is a small XML file (declared Windows-1251) that leaves as an
// ordinary outgoing file document, signed and moved to SEND for the next send
// run. Over the web channel the order states are asked order by order from the
// service and the missing packages are noted for the web receive run instead.
//
// Everything runs on the calling thread with that thread's data module,
// transaction and web-service client. Each request writes its file into a
// folder of its own inside the program's temporary folder, removed with the
// request, so that requests of the main and the worker thread never meet.

#include "documents/ports/DepositoryRequests.h"
#include "xml/XMLDocHelper.h"

#include <QString>

#include <memory>

class QTemporaryDir;

// The request's XML document. GetFile fills it, saves it and answers the
// file's path, or answers False when there is nothing to request or the user
// declined.
class TRequestFile : public TXMLDocHelper
{
public:
    // An empty document of the root element, read without validation.
    explicit TRequestFile(const QString& rootName);
    virtual ~TRequestFile();

    // The file class of the kind with its root element; the repeat list takes
    // the missing packages. Any other kind raises "TRequestFile.CreateRequestFile:
    // ambiguous RequestType"; a repeat list without its packages raises before
    // anything is written.
    static std::unique_ptr<TRequestFile> CreateRequestFile(TZeltRequestType kind, const TMissedHashes* info);
    // The root element and the fixed file name of a kind; empty for an unknown kind.
    static QString RootName(TZeltRequestType kind);
    static QString FileName(TZeltRequestType kind);

    virtual bool GetFile(QString& fileName) = 0;

protected:
    // Saves the document under the name in this request's own folder inside
    // TempDir (made on the first save) and answers the path.
    QString SaveRequest(const QString& name);

private:
    std::unique_ptr<QTemporaryDir> FFolder;
};

// "request": the accepted orders of the last seven days (Moscow time).
class TOrderStateRequestFile : public TRequestFile
{
public:
    using TRequestFile::TRequestFile;
    bool GetFile(QString& fileName) override;
    // The web path: each order's state asked from the service, answers stored
    // as the order's current "COE" information.
    void SendWebRequestOrderState();
};

// "cert_request": the codes of table tranzit_contragents.
class TCertificateRequestFile : public TRequestFile
{
public:
    using TRequestFile::TRequestFile;
    bool GetFile(QString& fileName) override;
};

// "ping": the current local date and time.
class TPingRequestFile : public TRequestFile
{
public:
    using TRequestFile::TRequestFile;
    bool GetFile(QString& fileName) override;
};

// "REPEAT_LST_QUERY": the workstation's hashes of the missing packages.
class TRepeatListRequestFile : public TRequestFile
{
public:
    // Raises "Не передан объект дополнительной информации формирования файла
    // запроса." without the packages; the caller keeps them.
    TRepeatListRequestFile(const QString& rootName, const TMissedHashes* documents);
    bool GetFile(QString& fileName) override;
    // The web path: one ed_missed_package row per package and date, under the
    // depository's hash when known.
    void PrepareForWebRequest();

private:
    const TMissedHashes* FDocuments;
};

// One request: the kind and its file.
class TZeltRequest
{
public:
    TZeltRequest(TZeltRequestType kind, const TMissedHashes* info);
    ~TZeltRequest();
    TZeltRequest(const TZeltRequest&) = delete;
    TZeltRequest& operator=(const TZeltRequest&) = delete;

    // Over the configured channel: the web paths for the order states and the
    // repeat list over the web service; otherwise the file becomes an outgoing
    // file document in one transaction of the calling thread, and a failure
    // there is rolled back, reported (a warning in the user's exchange mode, an
    // error system message in the others) and raised again. Raises when no
    // sender is registered for the channel.
    void SendRequest();

    TZeltRequestType FRequestType;
    std::unique_ptr<TRequestFile> FRequestFile;
};

// Makes the request of the kind (the repeat list with its packages), sends it
// and frees it, also on failure.
void SendDepositoryRequest(TZeltRequestType kind, const TMissedHashes* info = nullptr);

// The text shown or recorded when the request document cannot be made.
extern const QString RequestDocumentFailedText;
