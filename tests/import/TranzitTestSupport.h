#pragma once

// What the transit importer's tests share: covering letters written as the
// depository writes them, packages of a letter and its files journaled as a
// receive run journals them, and reading back what an import left.

#include "ImportTestSupport.h"

#include "import/TranzitImporter.h"

#include "CoveringLetter.h"

#include <QString>
#include <QStringList>

class TranzitImporterTest : public ImporterTest
{
protected:
    // The letter as "winf.xml" and the further files, journaled as one package.
    TFileList Package(const TLetter& letter, const QList<QPair<QString, QByteArray>>& files);
    // The body signed by the sender ("second"), the signature attached, and
    // encrypted for this participant's key: a closed envelope.
    QByteArray Envelope(const QByteArray& body);
    // The importer's run over the package.
    void ImportPackage(TFileList& files);

    // The documents rows written since the test began ("doc_type|doc_num|status").
    QString Documents() const;
    // The texts of the journal's failed package actions.
    QString FailedActions() const;
    // A sent transit document awaiting receipts: answers its id.
    int SentDocument(const QString& status, const QString& letterGuid, const QString& originator,
                     const QString& recipient, const QString& type = QStringLiteral("KVB0STND"));

    void SetUp() override;

    int firstDoc = 0;
};

// The parameters file of a sale agreement in roubles.
QByteArray SaleAgreement(const QString& number, const QString& date, const QString& price = QStringLiteral("12.5"),
                         const QString& quantity = QStringLiteral("100"));
