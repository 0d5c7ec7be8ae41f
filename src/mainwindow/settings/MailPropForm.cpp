/*
 * Edits the mail parameters of the channel objects in a modal dialog with two panels, of which the
 * mail type shows one. The constructor builds both panels, connects the signals and lets
 * LoadValues fill the fields; WriteChannels puts them back on OK or before a connection check. A
 * mail profile goes another way: ShowProfile reads it by name, Profile gathers it from the fields
 * and Execute hands it to the caller, as nothing here stores it. Combo box positions stand for
 * protocols and TLS modes, so item orders and conversion functions must change together.
 */
#include "mainwindow/settings/MailPropForm.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/POP3OrderReceiver.h"
#include "exchange/senders/ChannelSenders.h"
#include "exchange/senders/MapiOrderSender.h"
#include "exchange/senders/SMTPOrderSender.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The position of a text is the ordinal of TUseTLS: the form selects an item by int(value) and
// converts back with UseTLSFromOrdinal. Reordering the texts alone would show and save another
// mode than the one chosen.
const char* const kTLSItems[] = {"Не использовать", "SSL", "TLS - Если доступно", "TLS"};

QComboBox* TLSBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const char* item : kTLSItems)
        box->addItem(QString::fromUtf8(item));
    return box;
}

QSpinBox* PortBox(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // A new QSpinBox stops at 99, so without this range a port such as 993 would be cut to 99 on
    // loading and returned so by Profile.
    box->setRange(0, 65535);
    return box;
}

QLineEdit* Edit(QWidget* parent, const char* name, bool masked = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Room for a host name or an address of some forty letters.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    // Only the display is masked; text() still returns what was typed, which is what the form
    // writes into the channels and the profile.
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// The values follow the member order of TMailChannels: mapi, smtp, pop3. The form does not own
// these objects and tests each pointer before using it, so a null channel just leaves its fields
// unloaded and unwritten.
TMailChannels ProgramMailChannels()
{
    return {MapiOrderSender(), SMTPOrderSender(), POP3OrderReceiver()};
}

// The cases are positions in cbMailType. Item 0 falls to the default, as does -1, the index of a
// combo box with nothing selected, so the result is never empty.
QString MailProtocolOfItem(int item)
{
    switch (item) {
    case 1:
        return QStringLiteral("OPENMAIL");
    case 2:
        return QStringLiteral("EX");
    default:
        return QStringLiteral("SMTP");
    }
}

// The inverse of MailProtocolOfItem, ignoring case. "EX" gives 2 only when the Exchange item is in
// the list: selecting a missing index would leave the box without a selection. That case and
// unknown or empty codes give 0, the Internet mail item.
int MailItemOfProtocol(const QString& protocol, bool exchangeItem)
{
    if (protocol.compare(QLatin1String("openmail"), Qt::CaseInsensitive) == 0)
        return 1;
    if (exchangeItem && protocol.compare(QLatin1String("ex"), Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

TGlobalMailPropForm::TGlobalMailPropForm(TMailType mailType, const TMailChannels& channels, QWidget* parent)
    : QDialog(parent)
    , FMailType(mailType)
    , FChannels(channels)
{
    setObjectName(QStringLiteral("GlobalMailPropForm"));
    setWindowTitle(QStringLiteral("Параметры почты"));
    // Read before cbMailType is filled, and kept because LoadValues needs the same answer to know
    // whether index 2 exists.
    FExchangeItem = ParamStore()->GetPBNS(QStringLiteral("ShowExchangeSendMethod")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    auto* layout = new QVBoxLayout(this);

    pnOutlook = new QGroupBox(this);
    pnOutlook->setObjectName(QStringLiteral("pnOutlook"));
    auto* outlook = new QFormLayout(pnOutlook);
    cbProfile = new QComboBox(pnOutlook);
    cbProfile->setObjectName(QStringLiteral("cbProfile"));
    // Editable so that the name of a new profile can be typed; each change of the text runs
    // ShowProfile through the connection made below.
    cbProfile->setEditable(true);
    outlook->addRow(QStringLiteral("Конфигурация (учетная запись):"), cbProfile);
    cbMailType = new QComboBox(pnOutlook);
    cbMailType->setObjectName(QStringLiteral("cbMailType"));
    // The order is fixed by MailProtocolOfItem: 0 is "SMTP", 1 is "OPENMAIL". The optional
    // Exchange item comes last, as 2, so its absence does not shift the others.
    cbMailType->addItems({QStringLiteral("Почта Internet"), QStringLiteral("HP OpenMail")});
    if (FExchangeItem)
        cbMailType->addItem(QStringLiteral("Сервер Exchange"));
    outlook->addRow(QStringLiteral("Тип почты:"), cbMailType);
    edImapHost = Edit(pnOutlook, "edImapHost");
    outlook->addRow(QStringLiteral("Сервер IMAP"), edImapHost);
    seImapPort = PortBox(pnOutlook, "seImapPort");
    outlook->addRow(QStringLiteral("Порт IMAP"), seImapPort);
    cbImapTLS = TLSBox(pnOutlook, "cbImapTLS");
    outlook->addRow(QStringLiteral("Защищенное соединение IMAP:"), cbImapTLS);
    edSmtpHost = Edit(pnOutlook, "edSmtpHost");
    outlook->addRow(QStringLiteral("Сервер SMTP"), edSmtpHost);
    seSmtpPort = PortBox(pnOutlook, "seSmtpPort");
    outlook->addRow(QStringLiteral("Порт SMTP"), seSmtpPort);
    cbSmtpTLS = TLSBox(pnOutlook, "cbSmtpTLS");
    outlook->addRow(QStringLiteral("Защищенное соединение SMTP:"), cbSmtpTLS);
    edProfileUser = Edit(pnOutlook, "edProfileUser");
    outlook->addRow(QStringLiteral("Учетная запись:"), edProfileUser);
    edProfilePassword = Edit(pnOutlook, "edProfilePassword", true);
    outlook->addRow(QStringLiteral("Пароль:"), edProfilePassword);
    edProfileAddress = Edit(pnOutlook, "edProfileAddress");
    outlook->addRow(QStringLiteral("Электронная почта:"), edProfileAddress);
    chProfileDefault = new QCheckBox(QStringLiteral("Учетная запись по умолчанию"), pnOutlook);
    chProfileDefault->setObjectName(QStringLiteral("chProfileDefault"));
    outlook->addRow(chProfileDefault);
    layout->addWidget(pnOutlook);

    pnServers = new QGroupBox(this);
    pnServers->setObjectName(QStringLiteral("pnServers"));
    auto* servers = new QVBoxLayout(pnServers);
    auto* incoming = new QGroupBox(QStringLiteral("Входящая почта (POP3):"), pnServers);
    auto* incomingForm = new QFormLayout(incoming);
    edPop3Host = Edit(incoming, "edPop3Host");
    incomingForm->addRow(QStringLiteral("Cервер входящей почты"), edPop3Host);
    edPop3User = Edit(incoming, "edPop3User");
    incomingForm->addRow(QStringLiteral("Учетная запись:"), edPop3User);
    edPop3Password = Edit(incoming, "edPop3Password", true);
    incomingForm->addRow(QStringLiteral("Пароль:"), edPop3Password);
    servers->addWidget(incoming);
    auto* outgoing = new QGroupBox(QStringLiteral("Исходящая почта (SMTP):"), pnServers);
    auto* outgoingForm = new QFormLayout(outgoing);
    edSmtpServer = Edit(outgoing, "edSmtpServer");
    outgoingForm->addRow(QStringLiteral("Cервер исходящий почты"), edSmtpServer);
    chCheckAuthenticity = new QCheckBox(QStringLiteral("Проверка подлинности пользователя"), outgoing);
    chCheckAuthenticity->setObjectName(QStringLiteral("chCheckAuthenticity"));
    outgoingForm->addRow(chCheckAuthenticity);
    gbLogin = new QGroupBox(QStringLiteral("Вход в систему"), outgoing);
    auto* login = new QFormLayout(gbLogin);
    rbAsPop3 = new QRadioButton(QStringLiteral("Как на сервер входящей почты"), gbLogin);
    rbAsPop3->setObjectName(QStringLiteral("rbAsPop3"));
    rbOwnLogin = new QRadioButton(QStringLiteral("Использовать для входа"), gbLogin);
    rbOwnLogin->setObjectName(QStringLiteral("rbOwnLogin"));
    login->addRow(rbAsPop3);
    login->addRow(rbOwnLogin);
    edSmtpUser = Edit(gbLogin, "edSmtpUser");
    login->addRow(QStringLiteral("Учетную запись:"), edSmtpUser);
    edSmtpPassword = Edit(gbLogin, "edSmtpPassword", true);
    login->addRow(QStringLiteral("Пароль:"), edSmtpPassword);
    outgoingForm->addRow(gbLogin);
    servers->addWidget(outgoing);
    auto* user = new QGroupBox(QStringLiteral("Сведения о пользователе"), pnServers);
    auto* userForm = new QFormLayout(user);
    edSenderName = Edit(user, "edSenderName");
    userForm->addRow(QStringLiteral("Имя:"), edSenderName);
    edSenderAddress = Edit(user, "edSenderAddress");
    userForm->addRow(QStringLiteral("Электронная почта:"), edSenderAddress);
    servers->addWidget(user);
    auto* tls = new QFormLayout;
    cbTLS = TLSBox(pnServers, "cbTLS");
    tls->addRow(QStringLiteral("Защищенное соединение:"), cbTLS);
    servers->addLayout(tls);
    // The note names the server product in Latin letters, as written; shown as
    // rich text so that its line break stays where the text puts it.
    auto* note = new QLabel(pnServers);
    note->setTextFormat(Qt::RichText);
    // Escaping comes before the replacement: the other way round the inserted <br> would itself be
    // escaped and appear as text.
    note->setText(QStringLiteral("Не допускается использование POP3/SMTP доступа \r\nдля Exchange-серверов Браск")
                      .toHtmlEscaped()
                      .replace(QStringLiteral("\r\n"), QStringLiteral("<br>")));
    servers->addWidget(note);
    layout->addWidget(pnServers);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button of the action role neither accepts nor rejects the dialog, so the window stays open
    // after a check.
    btCheck = buttons->addButton(QStringLiteral("Проверить соединение"), QDialogButtonBox::ActionRole);
    btCheck->setObjectName(QStringLiteral("btCheck"));
    layout->addWidget(buttons);
    // accept is virtual, so OK reaches the form's own accept, which writes the channels before the
    // dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btCheck, &QPushButton::clicked, this, [this] { btCheckClick(); });
    connect(chCheckAuthenticity, &QCheckBox::toggled, this, [this] { UpdateLoginGroup(); });
    // The two radio buttons share a parent and exclude each other, so choosing either one toggles
    // rbOwnLogin and one connection covers both.
    connect(rbOwnLogin, &QRadioButton::toggled, this, [this] { UpdateLoginGroup(); });
    connect(cbProfile, &QComboBox::currentTextChanged, this, [this](const QString& name) { ShowProfile(name); });

    // One panel shows, the window without the other's height.
    pnOutlook->setVisible(mailType == mtOutlook);
    pnServers->setVisible(mailType == mtPOP3SMTP);
    btCheck->setVisible(mailType == mtPOP3SMTP);
    // Comes after the connections, so that changes made while loading already run ShowProfile and
    // UpdateLoginGroup.
    LoadValues();
    adjustSize();
}

// Fills both panels whatever the mail type, because WriteChannels later writes from both: a hidden
// panel left empty would replace the values of its channel with blanks.
void TGlobalMailPropForm::LoadValues()
{
    if (FChannels.mapi) {
        cbProfile->addItems(MailProfileNames());
        cbProfile->setCurrentText(FChannels.mapi->MailAccount());
        // The signal of cbProfile comes only when its text changes. With no profiles and an empty
        // account nothing changes, so the fields are set here explicitly.
        ShowProfile(FChannels.mapi->MailAccount());
        cbMailType->setCurrentIndex(MailItemOfProtocol(FChannels.mapi->MailProtocol(), FExchangeItem));
    }
    if (FChannels.pop3) {
        edPop3Host->setText(FChannels.pop3->Host());
        edPop3User->setText(FChannels.pop3->UserName());
        edPop3Password->setText(FChannels.pop3->Password());
        cbTLS->setCurrentIndex(int(FChannels.pop3->TLS()));
    }
    if (FChannels.smtp) {
        edSmtpServer->setText(FChannels.smtp->Host());
        chCheckAuthenticity->setChecked(FChannels.smtp->CheckAuthenticity());
        (FChannels.smtp->AsPOP3Server() ? rbAsPop3 : rbOwnLogin)->setChecked(true);
        edSmtpUser->setText(FChannels.smtp->UserName());
        edSmtpPassword->setText(FChannels.smtp->Password());
        edSenderName->setText(FChannels.smtp->SenderName());
        edSenderAddress->setText(FChannels.smtp->SenderAddress());
    }
    // The toggled signals come only on a change. A check box that was clear and stays clear emits
    // nothing, and gbLogin would remain enabled without this call.
    UpdateLoginGroup();
}

void TGlobalMailPropForm::UpdateLoginGroup()
{
    // Disabling the group disables everything in it, so the two edits can be used only when
    // authentication is ticked and the own login is chosen; their own state is kept for when the
    // group is enabled again.
    gbLogin->setEnabled(chCheckAuthenticity->isChecked());
    edSmtpUser->setEnabled(rbOwnLogin->isChecked());
    edSmtpPassword->setEnabled(rbOwnLogin->isChecked());
}

// Replaces all profile fields at once, so whatever was typed into them is lost when the profile
// name changes. The name itself and cbMailType are left alone.
void TGlobalMailPropForm::ShowProfile(const QString& name)
{
    // An empty name is not looked up. It and a name without a stored profile both go on with a
    // default TMailProfile, which overwrites the values of the profile shown before.
    const std::optional<TMailProfile> stored = name.isEmpty() ? std::nullopt : ReadMailProfile(name);
    const TMailProfile profile = stored.value_or(TMailProfile{});
    edImapHost->setText(profile.ImapHost);
    seImapPort->setValue(profile.ImapPort);
    cbImapTLS->setCurrentIndex(int(profile.ImapTLS));
    edSmtpHost->setText(profile.SmtpHost);
    seSmtpPort->setValue(profile.SmtpPort);
    cbSmtpTLS->setCurrentIndex(int(profile.SmtpTLS));
    edProfileUser->setText(profile.UserName);
    edProfilePassword->setText(profile.Password);
    edProfileAddress->setText(profile.Address);
    // The box is ticked only for a stored profile whose name equals the default one, ignoring
    // case; testing stored first also keeps stored->Name from being read when there is none.
    chProfileDefault->setChecked(stored && DefaultMailProfileName().compare(stored->Name, Qt::CaseInsensitive) == 0);
}

TMailProfile TGlobalMailPropForm::Profile() const
{
    TMailProfile profile;
    // Trimmed, so a name of blanks alone becomes empty and Execute treats it as no profile.
    profile.Name = cbProfile->currentText().trimmed();
    profile.ImapHost = edImapHost->text().trimmed();
    profile.ImapPort = seImapPort->value();
    profile.ImapTLS = UseTLSFromOrdinal(cbImapTLS->currentIndex());
    profile.SmtpHost = edSmtpHost->text().trimmed();
    profile.SmtpPort = seSmtpPort->value();
    profile.SmtpTLS = UseTLSFromOrdinal(cbSmtpTLS->currentIndex());
    // The user name and password are taken exactly as typed, unlike the hosts and the address,
    // since a blank may be part of them.
    profile.UserName = edProfileUser->text();
    profile.Password = edProfilePassword->text();
    profile.Address = edProfileAddress->text().trimmed();
    return profile;
}

bool TGlobalMailPropForm::ProfileDefault() const
{
    return chProfileDefault->isChecked();
}

// Copies the fields into the channel objects in memory only. Both the connection check and accept
// use it, so a new field has to be added here and in LoadValues.
void TGlobalMailPropForm::WriteChannels()
{
    if (FChannels.mapi) {
        FChannels.mapi->SetMailAccount(cbProfile->currentText().trimmed());
        FChannels.mapi->SetMailProtocol(MailProtocolOfItem(cbMailType->currentIndex()));
    }
    // One box serves both servers: the POP3 and the SMTP channel receive the same mode.
    const TUseTLS tls = UseTLSFromOrdinal(cbTLS->currentIndex());
    if (FChannels.pop3) {
        FChannels.pop3->SetHost(edPop3Host->text().trimmed());
        FChannels.pop3->SetUserName(edPop3User->text());
        FChannels.pop3->SetPassword(edPop3Password->text());
        FChannels.pop3->SetTLS(tls);
    }
    if (FChannels.smtp) {
        FChannels.smtp->SetHost(edSmtpServer->text().trimmed());
        FChannels.smtp->SetCheckAuthenticity(chCheckAuthenticity->isChecked());
        FChannels.smtp->SetAsPOP3Server(rbAsPop3->isChecked());
        // Logging in as on the POP3 server takes its account.
        FChannels.smtp->SetUserName(rbAsPop3->isChecked() ? edPop3User->text() : edSmtpUser->text());
        // The choice must match that of the user name above, so that the account and its password
        // come from the same pair of fields. The text left in the other pair is not used.
        FChannels.smtp->SetPassword(rbAsPop3->isChecked() ? edPop3Password->text() : edSmtpPassword->text());
        FChannels.smtp->SetSenderName(edSenderName->text());
        FChannels.smtp->SetSenderAddress(edSenderAddress->text().trimmed());
        FChannels.smtp->SetTLS(tls);
    }
}

void TGlobalMailPropForm::btCheckClick()
{
    // CheckConnection takes no parameters and works on the channel object, so the fields have to
    // be written first for the check to concern what the window shows.
    WriteChannels();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // POP3 goes first; if it throws, SMTP is not tried and the message tells of the POP3 error
        // alone.
        if (FChannels.pop3)
            FChannels.pop3->CheckConnection();
        if (FChannels.smtp)
            FChannels.smtp->CheckConnection();
        // Override cursors stack, so each way out restores exactly once, and before the message
        // box, which would otherwise show the wait cursor.
        QApplication::restoreOverrideCursor();
        MsgInfo(QStringLiteral("Проверка подключения выполнена"));
    } catch (const Exception& e) {
        QApplication::restoreOverrideCursor();
        MsgWarning(QStringLiteral("Не выполнена проверка подключения из-за ошибки: \r\"%1\"").arg(e.message()));
    }
}

void TGlobalMailPropForm::accept()
{
    // Written before the base class closes the dialog, so the channels are up to date when exec
    // returns.
    WriteChannels();
    QDialog::accept();
}

// An empty result does not mean that the user cancelled: OK in the POP3 and SMTP mode, or with an
// empty profile name, also gives none, although the channels were written.
std::optional<TMailProfile> TGlobalMailPropForm::Execute(TMailType mailType, const TMailChannels& channels,
                                                         bool* makeDefault, QWidget* parent)
{
    TGlobalMailPropForm form(mailType, channels, parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // Set on every OK, even when no profile is returned, and left untouched on cancel, so the
    // caller should initialise it.
    if (makeDefault)
        *makeDefault = form.ProfileDefault();
    if (mailType != mtOutlook || form.Profile().Name.isEmpty())
        return std::nullopt;
    // The fields can still be read here: the form is a local object and its widgets live until
    // this function returns.
    return form.Profile();
}
