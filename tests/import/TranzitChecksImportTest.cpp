// The recipient's checks as a received transit package goes through the
// importer: what they find decides the document's status, is stored for the
// version and travels back in the receipt.

#include "TranzitTestSupport.h"

#include "core/data/DBLib.h"
#include "documents/files/StoredFiles.h"
#include "xml/XMLDocHelper.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Reads the outcome of an import back from the receipt stored for the document. The receipt is
// found through its relation in doc_file, saved into the temporary folder and parsed, and the
// check's result is reduced to one string that a table of cases can compare.
class TranzitChecksImport : public TranzitImporterTest
{
protected:
    // RESULT of the receipt's RECIPIENT_CHECKING/CHECKING, then its CAPTION when there is one.
    QString ReceiptChecking(int docId)
    {
        const int fileId = Scalar(QStringLiteral("select file_id from doc_file where doc_id = %1 and "
                                                 "relation_type = 'CVR_LET'")
                                      .arg(docId))
                               .toInt();
        const QString target = dir.file(QStringLiteral("receipt%1.xml").arg(docId));
        SaveStoredFile(fileId, target, true, false);
        TXMLDocHelper receipt;
        // Validation has to be switched off before the load, because it takes effect while the
        // file is parsed.
        receipt.SetValidateOnParse(false);
        receipt.LoadFromFile(target, true);
        xmlNodePtr checking = receipt.NodeByName(receipt.Root(), QStringLiteral("RECIPIENT_CHECKING/CHECKING"));
        // A missing element gives its own word, so it can't be mistaken for an empty RESULT.
        if (!checking)
            return QStringLiteral("none");
        const QString caption = receipt.GetText(checking, QStringLiteral("CAPTION"));
        // The caption is joined on only when present: a passed check reads SUCCESS, a failed one
        // ERROR, a bar and the text.
        return receipt.AttrText(checking, QStringLiteral("RESULT")) + (caption.isEmpty() ? QString() : QStringLiteral("|") + caption);
    }

    TempDir dir;
};

} // namespace

TEST_F(TranzitChecksImport, TheSendersSignatureCheckDecidesTheStatusAndIsToldInTheReceipt)
{
    const QString mismatch = QStringLiteral("Сертификаты «» не соответствует коду отправителя «MC0001200000»");
    struct Case
    {
        const char* name;
        const char* checkSign;
        const char* certs; // of the sender; nullptr: not registered
        const char* status;
        QString stored; // tranzit_doc_checkings of the version
        QString receipt;
    };
    // The first row has certificates registered, so only the switched-off setting can explain that
    // nothing is stored. In the second the warning is stored, but the status stays RECEIVED and
    // the receipt says SUCCESS without a caption. Only the third, an error, changes the status and
    // reaches the receipt with its text.
    const Case cases[] = {
        {"the check off", "NO", "<certs><cert><name>Ключ А</name></cert></certs>", "RECEIVED", QString(), "SUCCESS"},
        {"no certificates registered: a warning only", "YES", nullptr, "RECEIVED",
         QStringLiteral("RCP|WRN|Для «MC0001200000» не заполнены поля справочника «Участники транзита», участвующие в проверке "
         "«Проверять подпись отправителя». Проверка правильности предоставленной информации о «MC0001200000» не "
         "производилась."),
         "SUCCESS"},
        {"an unsigned file from a sender with certificates", "YES", "<certs><cert><name>Ключ А</name></cert></certs>",
         "RECEIVEDERR", QStringLiteral("RCP|ERR|") + mismatch, QStringLiteral("ERROR|") + mismatch},
    };
    int conversation = 0;
    for (const Case& c : cases) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CHECK_SENDER_SIGN"), QString::fromLatin1(c.checkSign));
        // The sender's row from the previous pass is removed first. Without this, the case with
        // nullptr would still find the certificates of the case before it.
        Exec(QStringLiteral("delete from tranzit_contragents where person_code = 'MC0001200000'"));
        if (c.certs)
            Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, certificates) "
                                "values ('MC0001200000', 9601, '%1')")
                     .arg(QString::fromUtf8(c.certs)));
        TLetter letter;
        // Every pass gets a conversation of its own, CONV-CHECK-1 to CONV-CHECK-3, so a package
        // isn't taken as part of an earlier exchange.
        letter.Conversation = QStringLiteral("CONV-CHECK-%1").arg(++conversation);
        TFileList files = Package(letter, {{QStringLiteral("data.txt"), "body"}});
        ImportPackage(files);

        // The highest id is taken as the document just imported, so this has to be read straight
        // after the import.
        const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
        EXPECT_EQ(Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId)).toString(),
                  QLatin1String(c.status))
            << c.name;
        // Type, severity and text are joined with bars, as in RCP|WRN| and the message. With the
        // check off no row is expected, which compares as an empty string.
        EXPECT_EQ(Column(QStringLiteral("select c.checking_type || '|' || c.severity || '|' || c.description "
                                        "from tranzit_doc_checkings c join tranzit_docs td on "
                                        "td.tranzit_doc_id = c.tranzit_doc_id where td.doc_id = %1 "
                                        "order by c.tranzit_checking_id")
                             .arg(docId)),
                  c.stored)
            << c.name;
        EXPECT_EQ(ReceiptChecking(docId), c.receipt) << c.name;
    }
}
