// The mail parameters window: the mail store's profile on its panel, the
// servers on theirs, and the connection check's texts.
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/settings/Registry.h"
#include "exchange/receivers/POP3OrderReceiver.h"
#include "exchange/senders/MapiOrderSender.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MAPISession.h"
#include "exchange/mail/MapiX.h"
#include "exchange/senders/SMTPOrderSender.h"
#include "mainwindow/settings/MailPropForm.h"

#include "MailPeer.h"
#include "TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Gives each test its own log files and settings file in a temporary folder, three unconfigured
// mail channels and a recorder for messages. The dialog writes into the channels, and the tests
// read the result from them.
class MailPropFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mail profiles live in the registry's file, outside the temporary folder. It is removed
        // before and after each test, so no profile passes from one test to another.
        QFile::remove(TRegistry().RootFileName());
        GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
        SetMAPILogFileName(dir.file(QStringLiteral("MAPIlog.txt")));
        SetParamStore(std::make_unique<TZELTParamStore>(dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
    }
    void TearDown() override
    {
        QFile::remove(TRegistry().RootFileName());
        SetMAPILogFileName(QString());
        // The store and the log are let go here, before the members are destroyed, so nothing uses
        // the files when the temporary folder goes.
        SetParamStore(nullptr);
        FreeLogFile();
    }
    // Hands out pointers to the fixture's own channels, which therefore outlive any dialog made
    // within a test.
    TMailChannels Channels() { return {&mapi, &smtp, &pop3}; }

    TempDir dir;
    RecordingMessageService messages;
    // Declared after the recorder it refers to: members are destroyed in reverse order, so it goes
    // first.
    ScopedMessageService installed{messages};
    TMapiOrderSender mapi;
    TSMTPOrderSender smtp;
    TPOP3OrderReceiver pop3;
};

TEST(MailTypeItems, TheProtocolsAndTheirItems)
{
    EXPECT_EQ(MailProtocolOfItem(0), QStringLiteral("SMTP"));
    EXPECT_EQ(MailProtocolOfItem(1), QStringLiteral("OPENMAIL"));
    EXPECT_EQ(MailProtocolOfItem(2), QStringLiteral("EX"));
    const struct
    {
        const char* protocol;
        // Tells whether the list has the third item. With it "ex" gives 2, without it "EX" falls
        // back to item 0, as the empty name does. Letter case does not matter.
        bool exchangeItem;
        int item;
    } cases[] = {{"openmail", false, 1}, {"OpenMail", true, 1}, {"ex", true, 2}, {"EX", false, 0}, {"SMTP", true, 0},
                 {"", false, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MailItemOfProtocol(QString::fromLatin1(c.protocol), c.exchangeItem), c.item) << c.protocol;
}

TEST_F(MailPropFormTest, ANewProfileOnTheMailPanelIsStoredAndReadBack)
{
    TGlobalMailPropForm form(mtOutlook, Channels());
    // The mail store's window has neither the servers' panel nor the connection check; the dialog
    // is not shown, so isHidden() is the state to ask.
    EXPECT_TRUE(form.pnServers->isHidden());
    EXPECT_TRUE(form.btCheck->isHidden());
    // The name is typed, not chosen, and is in no list yet, which makes this a new profile.
    form.cbProfile->setCurrentText(QStringLiteral("Отдел"));
    form.edImapHost->setText(QStringLiteral("imap.example.ru"));
    form.seImapPort->setValue(1143);
    // The index stands for a TLS mode: 3 is read back below as the explicit one and 2 as the
    // required one. The two differ, so swapped IMAP and SMTP fields would be noticed.
    form.cbImapTLS->setCurrentIndex(3);
    form.edSmtpHost->setText(QStringLiteral("smtp.example.ru"));
    form.seSmtpPort->setValue(1587);
    form.cbSmtpTLS->setCurrentIndex(2);
    form.edProfileUser->setText(QStringLiteral("otdel"));
    form.edProfilePassword->setText(QStringLiteral("пароль-1"));
    form.edProfileAddress->setText(QStringLiteral("otdel@example.ru"));
    form.chProfileDefault->setChecked(true);
    form.cbMailType->setCurrentIndex(1);
    form.accept();
    // OK hands the name and the protocol to the channel, while the profile's fields are taken from
    // the dialog by the write below.
    EXPECT_EQ(mapi.MailAccount(), QStringLiteral("Отдел"));
    EXPECT_EQ(mapi.MailProtocol(), QStringLiteral("OPENMAIL"));

    // The settings write it when they are saved.
    WriteMailProfile(form.Profile(), form.ProfileDefault());
    const std::optional<TMailProfile> stored = ReadMailProfile(QStringLiteral("Отдел"));
    ASSERT_TRUE(stored.has_value());
    // Host and port are entered in separate fields and come back joined by a colon.
    EXPECT_EQ(stored->ImapServer(), QStringLiteral("imap.example.ru:1143"));
    EXPECT_EQ(stored->ImapTLS, TUseTLS::utUseExplicitTLS);
    EXPECT_EQ(stored->SmtpServer(), QStringLiteral("smtp.example.ru:1587"));
    EXPECT_EQ(stored->SmtpTLS, TUseTLS::utUseRequireTLS);
    EXPECT_EQ(stored->UserName, QStringLiteral("otdel"));
    EXPECT_EQ(stored->Password, QStringLiteral("пароль-1"));
    EXPECT_EQ(stored->Address, QStringLiteral("otdel@example.ru"));
    EXPECT_EQ(DefaultMailProfileName(), QStringLiteral("Отдел"));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(kMailProfilesKey + QStringLiteral("\\Отдел")));
    // ReadMailProfile returns the password in plain form, so the raw registry value is read here
    // to see that it is stored in another form.
    EXPECT_NE(registry.ReadString(QStringLiteral("Password")), QStringLiteral("пароль-1")) << "kept scrambled";

    // Opened again, the window lists it and shows its fields; a new name shows empty ones.
    TGlobalMailPropForm again(mtOutlook, Channels());
    EXPECT_NE(again.cbProfile->findText(QStringLiteral("Отдел")), -1);
    EXPECT_EQ(again.cbProfile->currentText(), QStringLiteral("Отдел"));
    EXPECT_EQ(again.edProfileUser->text(), QStringLiteral("otdel"));
    EXPECT_EQ(again.cbMailType->currentIndex(), 1);
    EXPECT_TRUE(again.chProfileDefault->isChecked());
    // Typing a name that is not stored must empty the fields, or the previous profile's servers
    // would slip into the new one.
    again.cbProfile->setCurrentText(QStringLiteral("Новая"));
    EXPECT_EQ(again.edImapHost->text(), QString());
    EXPECT_FALSE(again.chProfileDefault->isChecked());
}

TEST_F(MailPropFormTest, TheServersPanelWritesBothChannelsAndLogsInAsOnPop3WhenAsked)
{
    // The starting values differ from those chosen later, so the checks after OK prove that the
    // dialog wrote them.
    pop3.SetTLS(TUseTLS::utUseImplicitTLS);
    smtp.SetCheckAuthenticity(true);
    smtp.SetAsPOP3Server(false);
    TGlobalMailPropForm form(mtPOP3SMTP, Channels());
    EXPECT_TRUE(form.pnOutlook->isHidden());
    EXPECT_EQ(form.cbTLS->currentIndex(), 1) << "shown from the POP3 receiver";
    EXPECT_TRUE(form.edSmtpUser->isEnabled());
    form.edPop3Host->setText(QStringLiteral("pop.example.ru:1110"));
    form.edPop3User->setText(QStringLiteral("in"));
    form.edPop3Password->setText(QStringLiteral("p-in"));
    form.edSmtpServer->setText(QStringLiteral("smtp.example.ru"));
    form.edSmtpUser->setText(QStringLiteral("own"));
    // Logging in as on POP3 disables the own user name but does not have to erase it. On OK the
    // sender gets the receiver's "in" and "p-in" in place of the typed "own".
    form.rbAsPop3->setChecked(true);
    EXPECT_FALSE(form.edSmtpUser->isEnabled());
    // One TLS choice serves both channels, so both the receiver and the sender must show the
    // required mode afterwards.
    form.cbTLS->setCurrentIndex(2);
    form.edSenderAddress->setText(QStringLiteral("me@example.ru"));
    form.accept();
    EXPECT_EQ(pop3.Host(), QStringLiteral("pop.example.ru:1110"));
    EXPECT_EQ(pop3.TLS(), TUseTLS::utUseRequireTLS);
    EXPECT_EQ(smtp.TLS(), TUseTLS::utUseRequireTLS);
    EXPECT_TRUE(smtp.AsPOP3Server());
    EXPECT_EQ(smtp.UserName(), QStringLiteral("in"));
    EXPECT_EQ(smtp.Password(), QStringLiteral("p-in"));
    EXPECT_EQ(smtp.SenderAddress(), QStringLiteral("me@example.ru"));
    form.chCheckAuthenticity->setChecked(false);
    EXPECT_FALSE(form.gbLogin->isEnabled());
}

TEST_F(MailPropFormTest, AFailedCheckTellsTheErrorAndKeepsTheValues)
{
    // A port nobody listens on.
    const QString closed = QStringLiteral("127.0.0.1:1");
    TGlobalMailPropForm form(mtPOP3SMTP, Channels());
    form.edPop3Host->setText(closed);
    form.edPop3User->setText(QStringLiteral("in"));
    // The handler is called directly. It passes the entered values to the channels before it
    // connects, so the receiver has the address even though the check fails.
    form.btCheckClick();
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].startsWith(QStringLiteral("Не выполнена проверка подключения из-за ошибки: \r\"")))
        << messages.Texts()[0].toStdString();
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(pop3.Host(), closed);
}

// Against the tests' mail server: the check tells its success, and a profile
// entered on the mail panel and saved as the settings save it is the one the
// mail store logs on with.
TEST_F(MailPropFormTest, TheCheckSucceedsAndTheStoredProfileLogsOn)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("settings"));
    {
        TGlobalMailPropForm form(mtPOP3SMTP, Channels());
        form.edPop3Host->setText(peer->server(peer->pop3));
        form.edPop3User->setText(user);
        form.edPop3Password->setText(peer->password);
        form.edSmtpServer->setText(peer->server(peer->smtp));
        // No login is used for sending here, so the check needs only the receiver's user and
        // password.
        form.chCheckAuthenticity->setChecked(false);
        form.cbTLS->setCurrentIndex(0);
        form.btCheckClick();
        // The whole list is compared, so the success text must be the only message.
        EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Проверка подключения выполнена")});
    }
    TGlobalMailPropForm form(mtOutlook, Channels());
    form.cbProfile->setCurrentText(QStringLiteral("Отдел"));
    form.edImapHost->setText(peer->host);
    form.seImapPort->setValue(peer->imap);
    form.cbImapTLS->setCurrentIndex(0);
    form.edSmtpHost->setText(peer->host);
    form.seSmtpPort->setValue(peer->smtp);
    form.cbSmtpTLS->setCurrentIndex(0);
    form.edProfileUser->setText(user);
    form.edProfilePassword->setText(peer->password);
    form.edProfileAddress->setText(peer->address(user));
    form.accept();
    // The window alone does not store the profile, so the write that the settings make on saving
    // is done here, before the logon looks the profile up.
    WriteMailProfile(form.Profile(), form.ProfileDefault());
    // The logon gets nothing but the name kept in the channel. The profile was not marked as
    // default, so servers, user and password must be found through that name.
    const std::unique_ptr<TMAPISession> session = LogonMAPI(mapi.MailAccount());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->Profile().Name, QStringLiteral("Отдел"));
    EXPECT_EQ(session->MailUser()->MailAddress(), peer->address(user));
}

} // namespace
