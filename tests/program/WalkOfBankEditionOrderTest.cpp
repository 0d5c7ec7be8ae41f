// A delivery order to the bank depository in the installed program: made
// with the edition's new document dialog, its rows filled as its pages fill
// them, written through the installed registry and valid against the
// format's schema; copied as "Создать по образцу" copies a transit document,
// every block of the copy a row of its own.

#include "ProgramWalkSupport.h"

#include "documents/manager/OrderCopies.h"
#include "editing/controls/CodeEdit.h"
#include "import/dialogs/NewFMQDocDialog.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QFile>
#include <QRegularExpression>
#include <QPushButton>

namespace {

// Supplies the database rows of a delivery order and the schema check for the test below, on top
// of the installed program's walk.
class FMQOrderInstalled : public ProgramWalk
{
protected:
    // For inserts ending in "returning pk": the statement adds the row and its new key comes back
    // as the scalar.
    int Key(const QString& insert) { return Scalar(insert).toInt(); }

    // The rows of a delivery order as its pages store them: the account and
    // its holder, the security and quantity, the counterparty with its account.
    void FillDelivery(int version)
    {
        // The order of the inserts follows the keys: the identifier row gives the account row its
        // account_id, and the account and party keys go into the order row at the end.
        const int holderAccountId = Key(QStringLiteral("insert into depo_id (id, scheme_name) values ('ACC-J1', 'RUIC') returning pk"));
        const int holderAccount =
            Key(QStringLiteral("insert into depo_account_dtls (account_id, account_type) values (%1, '01') returning pk")
                    .arg(holderAccountId));
        const int holder = Key(QStringLiteral("insert into depo_party_dtls (name, individual_or_entity) values "
                                              "('ООО «Отправитель»', 'LEGL') returning pk"));
        // Links the holder to the identifier ACC-J1. The subquery must find a single row, so that
        // identifier may exist just once in depo_id.
        Exec(QStringLiteral("insert into depo_party_dtls_id (party_dtls, id) values (%1, (select pk from depo_id where "
                            "id = 'ACC-J1'))")
                 .arg(holder));
        const int counterpartyAccountId = Key(QStringLiteral("insert into depo_id (id) values ('ACC-J2') returning pk"));
        const int counterpartyAccount =
            Key(QStringLiteral("insert into depo_account_dtls (account_id) values (%1) returning pk").arg(counterpartyAccountId));
        const int counterparty = Key(QStringLiteral("insert into depo_party_dtls (name, individual_or_entity) values "
                                                    "('Иванов Иван', 'INDV') returning pk"));
        // The order row hangs on the transit version, not on the document, and points to four
        // block rows: both accounts and both parties. Those four keys are what the copy must not
        // share.
        Exec(QStringLiteral("insert into depo_order_inv (tranzit_doc_id, dc, form_code, account_dtls, account_holder, "
                            "transaction_type, security_name, state_reg_num, quantity, contragent_account, "
                            "contragent_party) values (%1, 'D01', 'ПР-02', %2, %3, 'DELI', 'Газпром ао', '1-02-00028-A', "
                            "100, %4, %5)")
                 .arg(version)
                 .arg(holderAccount)
                 .arg(holder)
                 .arg(counterpartyAccount)
                 .arg(counterparty));
    }

    static QString SchemaVerdict(const QString& file)
    {
        try {
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(4, true));
            // A fixed text rather than an empty string, so that a verdict left unset by an early
            // end of the walk is not taken for a valid file. A validation error gives its reason
            // instead; other exceptions pass through.
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }
};

} // namespace

TEST_F(FMQOrderInstalled, ADeliveryOrderIsWrittenThroughTheInstalledRegistryAndCopiedWithNewBlocks)
{
    // The two codes are deleted before they are inserted, so each has one row with the name given
    // here whatever the database held before.
    Exec(QStringLiteral("delete from tranzit_contragents where person_code in ('QX0006100000', 'MC0000100000');"
                        "insert into tranzit_contragents (person_code, name) values ('QX0006100000', 'Центр FMQ'), "
                        "('MC0000100000', 'Участник')"));
    // The results live outside the walk and start at zero or empty, so that a step not reached
    // fails the checks after it.
    int doc = 0;
    int version = 0;
    int copy = 0;
    QString verdict;
    QString written;
    QString copied;
    QString copyError;
    Walk([&](TfrmMain&) {
        {
            // The block ends the dialog's life before the order is filled; its two numbers are
            // copied out first.
            TfrmNewFMQDoc dialog(nullptr);
            dialog.SetTranzitType(ttFMQ);
            dialog.SetExtType(dteOrder);
            dialog.show();
            dialog.ed_ORDER_T_ID->SetText(QStringLiteral("3FMQ03"));
            dialog.btOk->click();
            // A dialog that did not close on OK is still visible, and is dismissed here so the
            // walk can go on.
            if (dialog.isVisible())
                dialog.reject();
            doc = dialog.DocId;
            version = dialog.TranzitDocId;
        }
        if (doc <= 0)
            return;
        // The rows must be in place before the export, which reads the order from the database.
        FillDelivery(version);
        const QString file = m_folder->dir().file(QStringLiteral("delivery.xml"));
        DocToXMLFile(doc, file, false, QStringLiteral("XML"));
        verdict = SchemaVerdict(file);
        QFile read(file);
        // Latin-1 turns each byte into one character, so nothing is lost in decoding and the two
        // files can be compared exactly. The tags searched for are plain ASCII.
        if (read.open(QIODevice::ReadOnly))
            written = QString::fromLatin1(read.readAll());

        // The copy needs a document to go into, so a bare transit document is inserted and its
        // number kept.
        const int target = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                 "keep_status, doc_read, user_created) values (timestamp '2024-03-01 "
                                                 "10:00:00', 'TRANZIT', 'COPY-1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                               .toInt();
        try {
            CopyTranzitDoc(doc, target, QStringLiteral("3FMQ03"), 303);
        } catch (const std::exception& e) {
            // The error is kept as text and compared with an empty string later, so the walk
            // finishes and the message appears in the test's output.
            copyError = QString::fromUtf8(e.what());
        }
        // Finds the version that belongs to the new document and is marked current; without one
        // the value is 0 and the later ASSERT_GT fails.
        copy = Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1 and is_current = 'Y'")
                          .arg(target))
                   .toInt();
        const QString again = m_folder->dir().file(QStringLiteral("copy.xml"));
        DocToXMLFile(target, again, false, QStringLiteral("XML"));
        QFile readAgain(again);
        if (readAgain.open(QIODevice::ReadOnly))
            copied = QString::fromLatin1(readAgain.readAll());
    });
    ASSERT_GT(doc, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(verdict, QStringLiteral("(valid)"));
    EXPECT_TRUE(written.contains(QStringLiteral("<INSTRUCTION_TO_DELIVER_DEPO>"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("<id>ACC-J1</id>"))) << written.toStdString();
    EXPECT_EQ(copyError, QString());
    ASSERT_GT(copy, 0);
    // the copy writes the same order but its header (number and date), from rows of its own
    static const QRegularExpression header(QStringLiteral("<header>.*</header>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // remove() changes the string it is called on, so it works on temporary copies. The pattern
    // lets the dot match line breaks, as a header may run over several lines.
    EXPECT_EQ(QString(copied).remove(header).toStdString(), QString(written).remove(header).toStdString());
    EXPECT_EQ(Scalar(QStringLiteral("select depositary_code from tranzit_docs where tranzit_doc_id = %1").arg(copy)).toString(),
              Scalar(QStringLiteral("select depositary_code from tranzit_docs where tranzit_doc_id = %1").arg(version)).toString());
    // Pairs the original's order rows with the copy's and counts pairs that share any of the four
    // block keys. For example, a copy that kept the old account_holder would give 1 instead of 0.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from depo_order_inv a, depo_order_inv b where a.tranzit_doc_id = %1 "
                                    "and b.tranzit_doc_id = %2 and (a.account_dtls = b.account_dtls or a.account_holder = "
                                    "b.account_holder or a.contragent_account = b.contragent_account or "
                                    "a.contragent_party = b.contragent_party)")
                         .arg(version)
                         .arg(copy))
                  .toInt(),
              0);
    // A copy without an order row would also give 0 above, so its single row is checked
    // separately.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from depo_order_inv where tranzit_doc_id = %1").arg(copy)).toInt(), 1);
}
