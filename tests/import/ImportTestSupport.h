#pragma once

// What the importer tests share: files stored and journaled as a received
// package's files are, a receiver whose log and journal the importers write
// to, and an importer that accepts or refuses as a test says.

#include "../exchange/ReceiveTestSupport.h"

#include "import/DocumentImporters.h"

#include <QSqlDatabase>

class ImporterTest : public ReceiveRunTest
{
protected:
    // The files as a package's list: each stored as IMP_DOC (with its ".SGN"
    // twin when there is one) and journaled under one package of a run.
    TFileList Journaled(const QStringList& paths);
    // Writes the file into the folder of received files; answers its path.
    QString Received(const QString& name, const QByteArray& body);
    // The importer's base step and its own, with the receiver set, and the
    // file moves it queued carried out as the committed message's are.
    void Import(TDocImporter& importer, TFileList& files);
    // A FATCA/CRS questionnaire of the document date whose transit file
    // travelled in the package of the name, with its stored result, assigned
    // status and registration number when given; its transit id.
    int FatcaQuestionnaire(const QString& package, const char* docDate, const char* responseName = nullptr,
                           const char* statusAssigned = nullptr, const char* regNo = nullptr);

    // The key id the workstation reads from a signature by the test PKI's key
    // (the crypto library up first).
    QString SignerKeyId(const QString& signer);
    // The participant's certificate list, as the directory of transit
    // participants registers it, names the keys' certificates.
    void RegisterCertificates(const QString& personCode, const QStringList& signers);

    // The tester, the session's user, may see every category, as an administrator does.
    void SeeEveryCategory();

    TTestChannel receiver;
    TempDir received;
};

// True when one of the categories the user sees lists the document, as the
// document list builds its statements; why names what was looked at.
bool ListedInACategory(const QSqlDatabase& db, int docId, QString& why);

// Accepts (or refuses) every package, and remembers the row it was made for.
class TFakeDocImporter final : public TDocImporter
{
public:
    TFakeDocImporter(int row, std::function<bool(TFileList&)> accepts) : Row(row), m_accepts(std::move(accepts)) {}
    bool ItsMyDocs(TFileList& files) override { return m_accepts(files); }
    QString GetDocTypeName() override { return QStringLiteral("Проба"); }
    const int Row;

private:
    std::function<bool(TFileList&)> m_accepts;
};

// The registration table with a fake importer at each row given (1-based).
std::vector<TImporterRow> TableWithFakes(const QList<int>& rows, std::function<bool(TFileList&)> accepts);
