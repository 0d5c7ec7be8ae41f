#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The summary of the workstation that the participant sends the depository's
// support, and the mail routine it is sent with.

// The contact data and the problem as the user typed them.
struct TSupportContacts
{
    QString fullName;
    QString phone;
    QString email;
    QString problem;
};

// The summary lines, read from the database, the settings and the crypto
// lines (given only while the crypto library is initialised).
QStringList BuildSupportSummary(const TSupportContacts& contacts, const QStringList& cryptoLines);
// The crypto lines of the facade's provider; empty while it is not initialised.
QStringList FacadeCryptoSummaryLines();

// The temporary folder of the summary and the logs: INI TempDir, else the process's own.
QString SupportTempDir();
// The support mailbox (INI SupportMailbox, empty until set).
QString SupportMailbox();

// The mail prepared for the user: a message to the recipient with the subject,
// plain body and attached files written as an .eml file in the temporary
// folder and handed to the desktop's mail program; the program never sends it.
// Answers the file's path; raises when it cannot be written.
QString SendMailByOutlook(const QStringList& attachments, const QString& recipient, const QString& subject,
                          const QString& body);
// The mail routine (tests give theirs).
using TSupportMailer = std::function<void(const QStringList& attachments, const QString& recipient,
                                          const QString& subject, const QString& body)>;

// The participants of the transit exchange, one line each ("send method code
// name"), written to "contragents.txt" in the folder; empty when there is none.
QString WriteContragentsFile(const QString& folder);

// "Отправить": the zipped program log (when it is written), the zipped
// screenshots (when any), the participants' file, sent with the mail routine;
// a failure of the mail is ignored; "ErrorScreenshots.zip" and
// "contragents.txt" are removed afterwards whatever happened.
void SendSupportSummary(const QString& summary, const QStringList& screenshots, const TSupportMailer& mailer);
