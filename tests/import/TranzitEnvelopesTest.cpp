// Closed envelopes and signed agreements of received transit documents, made
// with the test PKI: the sender's files encrypted for this participant, the
// depository's acceptance signed with its key.
#include "TranzitTestSupport.h"

#include "core/data/ZeltTrans.h"
#include "documents/files/StoredFiles.h"

#include <QDate>
#include <QFile>

namespace {

// Each test builds a letter and its files with Package, runs ImportPackage on them and then reads
// the outcome from the database. Envelope supplies encrypted contents and Builder() detached
// signatures.
class TranzitEnvelopes : public TranzitImporterTest
{
protected:
    // Reads a stored file back by saving it under a name made from its id, so two files in one
    // test do not overwrite each other. If the saved file cannot be opened the result is empty and
    // the comparison in the test fails.
    QByteArray Stored(int fileId)
    {
        const QString target = work.file(QStringLiteral("stored-%1").arg(fileId));
        SaveStoredFile(fileId, target, true, false);
        QFile file(target);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    void Initialize()
    {
        receiver.Initialize();
    }
};

TEST_F(TranzitEnvelopes, AnOpenedEnvelopeIsStoredOpenAndKeepsOnlyTheDepositorysSignatures)
{
    Initialize();
    TLetter letter;
    letter.Docs = {TLetterDoc(QStringLiteral("data.txt"), QStringLiteral("TRZT_FILE"), QStringLiteral("ENCRYPTED=\"YES\""))};
    // The envelope goes under the name that the letter's DOC gives, which ties the contents to its
    // ENCRYPTED mark.
    TFileList files = Package(letter, {{QStringLiteral("data.txt"), Envelope(QStringLiteral("открытый текст").toUtf8())}});
    // Entry 1 of the list is the enveloped file; its id is needed before the import so that
    // signature rows can be attached to it.
    const int fileId = files.GetFileID(1);
    // The receive run journaled the envelope's signatures: two of the depository, one of another.
    Exec(QStringLiteral("insert into imp_files_signs (file_id, sign_no, key_id, sign_result, person_code) values "
                        "(%1, 0, 'K0', 0, 'KVB000000000'), (%1, 1, 'K1', 0, 'MC0001200000'), "
                        "(%1, 2, 'K2', 0, 'KVB000000000')")
             .arg(fileId));

    ImportPackage(files);

    EXPECT_EQ(Documents(), QStringLiteral("TRANZIT|OUT-17|RECEIVED")) << LogText(receiver).toStdString();
    EXPECT_EQ(Stored(fileId), QStringLiteral("открытый текст").toUtf8());
    // K0 and K2 move from 0 and 2 to -1 and -2, closing the gap left by K1, whose signer is not
    // the depository. Descending order lists them as they were numbered.
    EXPECT_EQ(Column(QStringLiteral("select sign_no || ':' || coalesce(key_id, '') from imp_files_signs where file_id = %1 "
                                    "and sign_no < 0 order by sign_no desc")
                         .arg(fileId)),
              QStringLiteral("-1:K0,-2:K2"))
        << "the depository's signatures, renumbered in their order";
    // Numbers from 0 up now belong to the opened document, so none of the envelope's three rows
    // may remain there.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imp_files_signs where file_id = %1 and sign_no >= 0").arg(fileId))
                  .toInt(),
              1)
        << "the opened document's own signature is journaled";
}

TEST_F(TranzitEnvelopes, AnEncryptedParametersFileGivesTheDocumentItsNumberOnceOpen)
{
    Initialize();
    // Taken once before the loop, as the last case expects the document to keep the date of its
    // making.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Made before the envelope is open, the document has "CE" and today; the
    // opened file's number replaces them only when it fits 35 characters.
    const struct {
        QString number;
        QString stored;
    } cases[] = {
        {QStringLiteral("Д-3"), QStringLiteral("Д-3 20.11.2026")},
        {QString(35, QLatin1Char('7')), QString(35, QLatin1Char('7')) + QStringLiteral(" 20.11.2026")},
        {QString(36, QLatin1Char('7')), QStringLiteral("CE ") + today},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.size());
        TLetter agreement;
        agreement.Type = QStringLiteral("2SELL_RU");
        // A conversation of its own for each case, so that each import makes a new document and
        // max(doc_id) below finds it.
        agreement.Conversation = QStringLiteral("CONV-ENC%1").arg(++n);
        agreement.Docs = {
            TLetterDoc(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM"), QStringLiteral("ENCRYPTED=\"YES\""))};
        TFileList files = Package(agreement, {{QStringLiteral("prm.xml"),
                                               Envelope(SaleAgreement(c.number, QStringLiteral("2026-11-20")))}});

        ImportPackage(files);

        const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
        // Number and date are replaced together or not at all: with 36 characters the date from
        // the file is not taken over either.
        EXPECT_EQ(Scalar(QStringLiteral("select doc_num || to_char(doc_date, ' DD.MM.YYYY') from documents "
                                        "where doc_id = %1")
                             .arg(docId))
                      .toString(),
                  c.stored)
            << LogText(receiver).toStdString();
        // The limit concerns only the document's number; the agreement row holds all 36
        // characters.
        EXPECT_EQ(Column(QStringLiteral("select a.agreement_num from tranzit_doc_agr_sell a join tranzit_docs t on "
                                        "t.tranzit_doc_id = a.tranzit_doc_id where t.doc_id = %1")
                             .arg(docId)),
                  c.number)
            << "the body is loaded from the opened file";
    }
}

// Each case imports the same agreement twice in one conversation, first unsigned and then with a
// signature file, giving two versions of one document. The signer lists differ only in p2001, and
// without it the second version is not agreed and the document stays RECEIVED.
TEST_F(TranzitEnvelopes, AVersionCountersignedByTheDepositoryIsAgreed)
{
    Initialize();
    const struct {
        QStringList signers;
        const char* agreed;
        const char* status;
    } cases[] = {
        {{QStringLiteral("second"), QStringLiteral("p2001"), QStringLiteral("dep1")}, "Y", "AGREED"},
        {{QStringLiteral("second"), QStringLiteral("dep1")}, "N", "RECEIVED"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agreed);
        TLetter agreement;
        agreement.Type = QStringLiteral("2SELL_RU");
        agreement.Conversation = QStringLiteral("CONV-AGR%1").arg(++n);
        agreement.Docs = {TLetterDoc(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM"))};
        const QByteArray body = SaleAgreement(QStringLiteral("Д-%1").arg(n), QStringLiteral("2026-11-20"));
        TFileList first = Package(agreement, {{QStringLiteral("prm.xml"), body}});
        ImportPackage(first);
        // The detached signature covers the very bytes of body, so the second package must carry
        // the same body unchanged.
        Received(QStringLiteral("prm.sgn"), Builder().DetachedSignature(body, c.signers));
        TFileList accepted = Package(agreement, {{QStringLiteral("prm.xml"), body}});
        ImportPackage(accepted);
        // Removed so that the next case's first import finds no signature file left from this one.
        QFile::remove(received.file(QStringLiteral("prm.sgn")));

        const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
        EXPECT_EQ(Status(docId), QString::fromUtf8(c.status)) << LogText(receiver).toStdString();
        // One value per version, oldest first: the first version stays N even when the second is
        // agreed.
        EXPECT_EQ(Column(QStringLiteral("select a.agreed from tranzit_doc_agr_sell a join tranzit_docs t on "
                                        "t.tranzit_doc_id = a.tranzit_doc_id where t.doc_id = %1 order by t.tranzit_doc_id")
                             .arg(docId)),
                  QStringLiteral("N,%1").arg(QLatin1String(c.agreed)));
    }
}

} // namespace
