#pragma once

// What the transit importer's tests share: covering letters written as the
// depository writes them, packages of a letter and its files journaled as a
// receive run journals them, and reading back what an import left.

#include "ImportTestSupport.h"

#include "import/TranzitImporter.h"

#include <QString>
#include <QStringList>

// One DOC of a covering letter.
struct TLetterDoc {
    explicit TLetterDoc(QString fileName, QString docType = QStringLiteral("TRZT_FILE"), QString attributes = QString(),
                        QString elements = QString(), QString original = QStringLiteral("orig.txt"))
        : FileName(std::move(fileName)), DocType(std::move(docType)), Attributes(std::move(attributes)),
          Elements(std::move(elements)), Original(std::move(original))
    {
    }
    QString FileName;
    QString DocType;
    QString Attributes; // e.g. ENCRYPTED="YES" CONTR_DOC_ID="7"
    QString Elements;   // further children, e.g. <IDENT_CODE>1200</IDENT_CODE>
    QString Original;
};

// A covering letter; every part may be changed by a test.
struct TLetter {
    QString Root = QStringLiteral("COVERING_LETTER");
    QString Transit = QStringLiteral("YES");
    QString State = QStringLiteral("KVB_TO_RECIP");
    QString Type = QStringLiteral("KVB0STND");
    QString Sender = QStringLiteral("MC0001200000"); // null: no code element
    QString Recipient = QStringLiteral("OWN000000001");
    QString Mail = QStringLiteral("<MAIL Mail_type=\"EMAIL\">own@example.org</MAIL>");
    QString LetterId = QStringLiteral("{A1}");
    QString Conversation = QStringLiteral("CONV-1");
    QString ContrLetterId = QStringLiteral("OUT-17");
    QString KvbChecking;   // the depository's findings (empty: none)
    QString Marks;         // further SERVICE_MARKS children
    QString Tail;          // further root children
    bool WithKvbChecking = true;
    QList<TLetterDoc> Docs = {TLetterDoc{QStringLiteral("data.txt")}};

    QByteArray Xml() const;
};

// The DATETIME pair of a date-time as letters carry it.
QString LetterDateTime(const QString& date, const QString& time = QStringLiteral("10:11:12"));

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
