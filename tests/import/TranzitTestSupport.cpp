/*
 * Builds the input of the transit importer's tests and reads back what an import did. A test
 * usually plants a sent document, writes a letter and its files as one journaled package, runs the
 * importer over it, and then queries the documents or the failed actions. Database state is shared
 * with whatever was there before, so the highest document id is noted at set-up and later listings
 * start above it. Closed envelopes are made with the openssl tool and the test key store.
 */
#include "TranzitTestSupport.h"

#include "core/data/ZeltTrans.h"
#include "TestPki.h"

#include <QFile>

QByteArray SaleAgreement(const QString& number, const QString& date, const QString& price, const QString& quantity)
{
    // The number fills both DOC_NUM and AGREEMENT_NUM. One arg call with all four values replaces
    // them together, so a percent sign inside a value is not taken for a placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><SELL_AGREEMENT><DOC_NUM>%1</DOC_NUM>"
                          "<DOC_DATE>%2</DOC_DATE><AGREEMENT_NUM>%1</AGREEMENT_NUM><PROP_CURR>R</PROP_CURR>"
                          "<SECURITY_CODE>SEC1</SECURITY_CODE><PRICE>%3</PRICE><QUANTITY>%4</QUANTITY>"
                          "<TRANZIT_AGR_R_PROP><SELLER_OR_BUYER>S</SELLER_OR_BUYER><BANK_NAME>Банк продавца</BANK_NAME>"
                          "</TRANZIT_AGR_R_PROP><TRANZIT_AGR_R_PROP><SELLER_OR_BUYER>B</SELLER_OR_BUYER>"
                          "<BANK_NAME>Банк покупателя</BANK_NAME></TRANZIT_AGR_R_PROP></SELL_AGREEMENT>")
        .arg(number, date, price, quantity)
        .toUtf8();
}

void TranzitImporterTest::SetUp()
{
    ImporterTest::SetUp();
    // A skip or fatal failure in the base set-up ends only the base function, so it is checked
    // here before the database is queried.
    if (IsSkipped() || HasFatalFailure())
        return;
    firstDoc = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
}

TFileList TranzitImporterTest::Package(const TLetter& letter, const QList<QPair<QString, QByteArray>>& files)
{
    // The letter must stay first: callers take file 0 of the package as the letter.
    QStringList paths = {Received(QStringLiteral("winf.xml"), letter.Xml())};
    for (const auto& file : files)
        paths << Received(file.first, file.second);
    return Journaled(paths);
}

QByteArray TranzitImporterTest::Envelope(const QByteArray& body)
{
    const QString data = work.write(QStringLiteral("envelope-data"), body);
    const QString signedFile = work.file(QStringLiteral("envelope-signed"));
    // -nodetach keeps the body inside the signature and -binary stops openssl from changing line
    // ends, so decrypting and verifying give back the body byte for byte.
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-nodetach"),
                      QStringLiteral("-binary"), QStringLiteral("-in"), data, QStringLiteral("-signer"),
                      pki.cert(QStringLiteral("second")), QStringLiteral("-inkey"), pki.key(QStringLiteral("second")),
                      QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), signedFile});
    QFile file(signedFile);
    file.open(QIODevice::ReadOnly);
    return Builder().Encrypt(file.readAll());
}

void TranzitImporterTest::ImportPackage(TFileList& files)
{
    TTranzitImporter importer;
    // The same importer object recognises the package and then imports it. A failed ASSERT here
    // leaves this helper, not the calling test.
    ASSERT_TRUE(importer.ItsMyDocs(files));
    // In the message's transaction, as the receive run imports.
    InThreadTransaction([&] { Import(importer, files); });
}

QString TranzitImporterTest::Documents() const
{
    return Column(QStringLiteral("select doc_type || '|' || doc_num || '|' || doc_status from documents "
                                 "where doc_id > %1 order by doc_id")
                      .arg(firstDoc));
}

QString TranzitImporterTest::FailedActions() const
{
    // Without the coalesce, a failed action that has no message would turn the whole concatenation
    // into null.
    return Column(QStringLiteral("select action_name || ':' || coalesce(error_message, '') from imp_actions "
                                 "where success = 'N' order by 1"));
}

int TranzitImporterTest::SentDocument(const QString& status, const QString& letterGuid, const QString& originator,
                                      const QString& recipient, const QString& type)
{
    const int docId =
        Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read, "
                              "user_created) values (current_date, 'TRANZIT', 'S-1', '%1', 'WORK', 'Y', 'Y') "
                              "returning doc_id")
                   .arg(status))
            .toInt();
    // The recipient is written twice, as recipient_code and as contragent_code. The first arg call
    // fills %1, and the four-value call then fills %2 to %5 in order. If no descriptor has the
    // given type, min gives null for order_desc_id.
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, letter_guid, originator_code, recipient_code, "
                        "contragent_code, store_in_kvb, encrypted, delivery_timed_out, order_desc_id) select %1, 'Y', "
                        "'%2', '%3', '%4', '%4', 'Y', 'N', 'N', (select min(order_desc_id) from order_descriptors "
                        "where order_type_id = '%5')")
             .arg(docId)
             .arg(letterGuid, originator, recipient, type));
    return docId;
}
