#pragma once

#include "exchange/mail/MailProfiles.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TMapiOrderSender;
class TPOP3OrderReceiver;
class TSMTPOrderSender;

enum TMailType { mtOutlook, mtPOP3SMTP };

// The channel objects whose mail parameters the window edits.
struct TMailChannels
{
    TMapiOrderSender* mapi = nullptr;
    TSMTPOrderSender* smtp = nullptr;
    TPOP3OrderReceiver* pop3 = nullptr;
};
// The program's registered channels.
TMailChannels ProgramMailChannels();

// The mail type's protocol code from the item of "Тип почты:", and the item of a code.
QString MailProtocolOfItem(int item);
int MailItemOfProtocol(const QString& protocol, bool exchangeItem);

// "Параметры почты": the mail store's profile and account (mtOutlook) or the
// POP3 and SMTP servers (mtPOP3SMTP). OK writes the values into the channel
// objects in memory; the profile is kept for the settings to write
// (PendingProfile), as they save the channels permanently.
class TGlobalMailPropForm : public QDialog
{
    Q_OBJECT

public:
    TGlobalMailPropForm(TMailType mailType, const TMailChannels& channels, QWidget* parent = nullptr);

    // Creates the window, loads the values, shows it modally and on OK writes
    // them into the channel objects; the profile edited, when OK.
    static std::optional<TMailProfile> Execute(TMailType mailType, const TMailChannels& channels,
                                               bool* makeDefault = nullptr, QWidget* parent = nullptr);

    TMailType MailType() const { return FMailType; }
    // The values into the channel objects.
    void WriteChannels();
    // The profile as the fields hold it.
    TMailProfile Profile() const;
    bool ProfileDefault() const;
    // Shows the profile of the name, or empty fields for a new name.
    void ShowProfile(const QString& name);
    // Writes the values, then the POP3 server and the SMTP server each connect
    // and disconnect once; tells the outcome.
    void btCheckClick();

    // Outlook panel.
    QGroupBox* pnOutlook = nullptr;
    QComboBox* cbProfile = nullptr;
    QComboBox* cbMailType = nullptr;
    QLineEdit* edImapHost = nullptr;
    QSpinBox* seImapPort = nullptr;
    QComboBox* cbImapTLS = nullptr;
    QLineEdit* edSmtpHost = nullptr;
    QSpinBox* seSmtpPort = nullptr;
    QComboBox* cbSmtpTLS = nullptr;
    QLineEdit* edProfileUser = nullptr;
    QLineEdit* edProfilePassword = nullptr;
    QLineEdit* edProfileAddress = nullptr;
    QCheckBox* chProfileDefault = nullptr;
    // Servers panel.
    QGroupBox* pnServers = nullptr;
    QLineEdit* edPop3Host = nullptr;
    QLineEdit* edPop3User = nullptr;
    QLineEdit* edPop3Password = nullptr;
    QLineEdit* edSmtpServer = nullptr;
    QCheckBox* chCheckAuthenticity = nullptr;
    QGroupBox* gbLogin = nullptr;
    QRadioButton* rbAsPop3 = nullptr;
    QRadioButton* rbOwnLogin = nullptr;
    QLineEdit* edSmtpUser = nullptr;
    QLineEdit* edSmtpPassword = nullptr;
    QLineEdit* edSenderName = nullptr;
    QLineEdit* edSenderAddress = nullptr;
    QComboBox* cbTLS = nullptr;
    QPushButton* btCheck = nullptr;

public slots:
    void accept() override;

private:
    void LoadValues();
    void UpdateLoginGroup();

    TMailType FMailType;
    TMailChannels FChannels;
    bool FExchangeItem = false;
};
