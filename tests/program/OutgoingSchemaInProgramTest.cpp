// No order leaves the workstation in a file its format's schema refuses,
// through the program as InstallProgram() installs it on the chain's database:
// a transfer order without its body (what a page standing in for a missing one
// leaves behind) is refused when it is written to a file, signed or sent, each
// time with the schema's first fault and the order's number, and the file
// written for it is taken back; the same order with its body goes all three
// ways, and the check of "Проверка заполнения" reports the fault.
#include "ErrorOf.h"
#include "KeyedProgramWalk.h"

#include "coreui/DialogRunner.h"
#include "documents/files/StoredFiles.h"
#include "mainwindow/send/SendDocsDlg.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kOwnCode_OutgoingSchemaInProgramTest = QStringLiteral("MC0001200000");
const QString kPassword_OutgoingSchemaInProgramTest = QStringLiteral("ключ-1");
const QString kDepositoryKey_OutgoingSchemaInProgramTest = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");
const QString kRefused = QStringLiteral("Документ №B-10-1 не соответствует XSD-схеме своего формата");
// The transfer order's format that names the orders' schema.
constexpr int kDescriptor = 179;

class OutgoingSchemaInProgram : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeKeyProfile(m_keys, kPassword_OutgoingSchemaInProgramTest,
                       {QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("p2001"),
                        QStringLiteral("dep1")},
                       {QStringLiteral("ca2012"), QStringLiteral("root2001")});
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname in ('OWN_CODE', 'CRL_UPDATE_MODE');"
                            "insert into control (systemid, varname, varvalue) values ('SYS', 'OWN_CODE', '%1'), "
                            "('SYS', 'CRL_UPDATE_MODE', '0');"
                            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
                            "('KVB000000000', 'Депозитарий', 'N', 'N', 'N') on conflict do nothing;"
                            "insert into sig_keys (key_id, person_code) values ('%2', 'KVB000000000');"
                            // The operation with the users' right to it, as an installation's directories hold it.
                            "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
                            "('10', 'Поручение на перевод ценных бумаг', 0, 'ORDER', 'Y') on conflict do nothing;"
                            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '10', "
                            "null) on conflict do nothing;"
                            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "and r.doc_type = 'ORDER' and r.order_type_id = '10'")
                 .arg(kOwnCode_OutgoingSchemaInProgramTest, kDepositoryKey_OutgoingSchemaInProgramTest));
        // The transfer order's format names the orders' schema; it is the
        // format new transfer orders take.
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = %1 then 'Y' else 'N' end "
                            "where order_type_id = '10'")
                 .arg(kDescriptor));
        // Only the order's header: its body table holds no row for it.
        m_bad = Order(QStringLiteral("B-10-1"));
    }

    // A transfer order in SIGN; its id.
    int Order(const QString& number)
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                              "doc_read, user_created) values (current_date, 'ORDER', '%1', 'SIGN', "
                                              "'WORK', 'N', 'Y') returning doc_id")
                                   .arg(number))
                            .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "execute_dt, expirat_dt) values (%1, %2, 'KVB000000000', '%3', '%4', current_date, "
                            "current_date, current_date + 89)")
                 .arg(doc)
                 .arg(kDescriptor)
                 .arg(kOwnCode_OutgoingSchemaInProgramTest, number));
        // The history page names who created it.
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' "
                            "from s_users where user_code = lower('%2')")
                 .arg(doc)
                 .arg(GetWindowsUserName()));
        return doc;
    }

    // The same order with its body: both sides, the basis and two securities lines.
    int WholeOrder(const QString& number)
    {
        const int doc = Order(number);
        Exec(QStringLiteral("insert into order10 (doc_id, deponent_c, dep_acc_c, sec_c, corr_code, cor_acc_c, cor_sec_c, "
                            "base_on) values (%1, 'T10DEP1', 'MS0000000011', '00000000000000001', 'T10DEP2', "
                            "'MS0000000033', '00000000000000003', 'Договор об отступном');"
                            "insert into order_sec (doc_id, sec_code, quantity) values (%1, 'SEC1', 10), (%1, 'SEC2', 10)")
                 .arg(doc));
        return doc;
    }

    QString Status(int doc)
    {
        return Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(doc));
    }

    void UseExchangeFolders()
    {
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        QDir().mkpath(m_exchange.file(QStringLiteral("in")));
    }

    // "Отправить" of the send window; the texts shown on the way.
    QStringList Send(TfrmMain& window)
    {
        const size_t first = messages.Messages().size();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TSendDocsForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            poll.stop();
            form->btnSend->click();
            QApplication::processEvents();
            if (form->isVisible())
                form->reject();
        });
        poll.start();
        Trigger(window, "acSendDoc");
        poll.stop();
        QStringList shown;
        for (size_t i = first; i < messages.Messages().size(); ++i)
            shown << messages.Messages()[i].text + QLatin1Char('|') + messages.Messages()[i].details;
        return shown;
    }

    QStringList Sent() { return QDir(m_exchange.file(QStringLiteral("out"))).entryList(QDir::Files); }

    int m_bad = 0;
    TempDir m_exchange;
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
                password->setText(kPassword_OutgoingSchemaInProgramTest);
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
            .arg(kOwnCode_OutgoingSchemaInProgramTest)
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
                password->setText(kPassword_OutgoingSchemaInProgramTest);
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
