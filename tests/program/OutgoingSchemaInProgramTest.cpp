// No order leaves the workstation in a file its format's schema refuses,
// through the program as InstallProgram() installs it on the chain's database:
// a transfer order without its body (what a page standing in for a missing one
// leaves behind) is refused when it is written to a file, signed or sent, each
// time with the schema's first fault and the order's number, and the file
// written for it is taken back; the same order with its body goes all three
// ways, and the check of "Проверка заполнения" reports the fault.
#include "ErrorOf.h"
#include "OrderSendWalk.h"

#include "coreui/DialogRunner.h"
#include "documents/files/StoredFiles.h"
#include "mainwindow/send/SendDocsDlg.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kRefused = QStringLiteral("Документ №B-10-1 не соответствует XSD-схеме своего формата");

class OutgoingSchemaInProgram : public OrderSendWalk
{
protected:
    void SetUp() override
    {
        OrderSendWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only the order's header: its body table holds no row for it.
        m_bad = Order(QStringLiteral("B-10-1"));
    }

    int m_bad = 0;
};

TEST_F(OutgoingSchemaInProgram, AnOrderItsSchemaRefusesIsNeitherExportedNorSignedNorSent)
{
    QString exported;
    bool exportedFileLeft = true;
    QString signing;
    QString checkShown;
    Walk([&](TfrmMain&) {
        dialogs.saveName = m_exchange.file(QStringLiteral("bad.xml"));
        exported = ErrorOf([&] { DocManager().DownloadDoc(m_bad); });
        exportedFileLeft = QFile::exists(dialogs.saveName);

        // "Проверка заполнения": the user goes on past the errors.
        const size_t first = messages.Messages().size();
        DocManager().SyntaxCheck(m_bad, true);
        for (size_t i = first; i < messages.Messages().size(); ++i)
            checkShown += messages.Messages()[i].text + QLatin1Char('|') + messages.Messages()[i].details + QLatin1Char('/');

        ScopedDialogRunner runner([](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        signing = ErrorOf([&] { DocManager().Signing(m_bad); });
    });
    EXPECT_FALSE(Column(QStringLiteral("select coalesce(xml_schema_id::text, '') from order_descriptors "
                                       "where order_desc_id = %1")
                            .arg(kDescriptor))
                     .isEmpty())
        << "the format of the order names its schema";
    for (const QString& text : {exported, signing}) {
        EXPECT_TRUE(text.contains(kRefused)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Строка: "))) << text.toStdString();
    }
    EXPECT_FALSE(exportedFileLeft) << "the refused file is taken back";
    EXPECT_EQ(Status(m_bad), QStringLiteral("SIGN"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from doc_file where doc_id = %1").arg(m_bad)), QStringLiteral("0"));
    EXPECT_TRUE(checkShown.contains(kRefused)) << checkShown.toStdString();
    EXPECT_FALSE(checkShown.contains(QStringLiteral("Ошибок не обнаружено"))) << checkShown.toStdString();
}

// An order signed before its file was checked, with the header alone stored as
// its signed file, is refused by the send run, which sends nothing; the order
// with its body is exported, signed and sent.
TEST_F(OutgoingSchemaInProgram, TheSendRunRefusesAStoredFileItsSchemaRefusesAndSendsAValidOrder)
{
    const QString stored = m_exchange.write(
        QStringLiteral("k0101001.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Batch><Documents_amount>1</Documents_amount>"
                       "<Document DOC_ID=\"1\" version=\"1\"><ORDER_HEADER><deposit_c>KVB000000000</deposit_c>"
                       "<contrag_c>%1</contrag_c><contr_d_id>B-63-1</contr_d_id></ORDER_HEADER></Document></Batch>")
            .arg(kOwnCode)
            .toUtf8());
    const int good = WholeOrder(QStringLiteral("V-10-1"));
    QStringList refusedShown;
    QStringList sentAfterRefusal;
    bool exported = false;
    QString signing;
    QStringList goodShown;
    QStringList sent;
    Walk([&](TfrmMain& window) {
        const int fileId = AddToFiles(stored, QStringLiteral("XML"), false, true);
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'ORDER_XML');"
                            "update documents set doc_status = 'SEND' where doc_id = %1")
                 .arg(m_bad)
                 .arg(fileId));
        UseExchangeFolders();
        refusedShown = Send(window);
        sentAfterRefusal = Sent();

        Exec(QStringLiteral("update documents set doc_status = 'EDIT' where doc_id = %1").arg(m_bad));
        dialogs.saveName = m_exchange.file(QStringLiteral("good.xml"));
        exported = DocManager().DownloadDoc(good) && QFile::exists(dialogs.saveName);
        ScopedDialogRunner runner([](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        signing = ErrorOf([&] { DocManager().Signing(good); });
        goodShown = Send(window);
        sent = Sent();
    });
    const QString refused = refusedShown.join(QLatin1Char('/'));
    EXPECT_TRUE(refused.contains(kRefused) && refused.contains(QStringLiteral("Строка: "))) << refused.toStdString();
    EXPECT_TRUE(sentAfterRefusal.isEmpty()) << sentAfterRefusal.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(exported);
    EXPECT_EQ(signing, QStringLiteral("(no error)"));
    EXPECT_EQ(sent.size(), 1) << goodShown.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Status(good), QStringLiteral("WCONF")) << goodShown.join(QLatin1Char('/')).toStdString();
}

} // namespace
