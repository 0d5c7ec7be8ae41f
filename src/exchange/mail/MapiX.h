#pragma once

#include "exchange/mail/MAPISession.h"

#include <QList>
#include <QString>

#include <memory>

// Logging on to the mail store and listing its profiles (MailProfiles.h).

// True when the linked libcurl speaks IMAP and SMTP.
bool IsMapiAvailable();

// A new session of the profile (the caller owns it), or nullptr: "@" is the
// default profile, "" lets the user pick one of the profiles (the choose-one-of
// dialog), any other text names a profile. A profile that does not exist, a
// choice cancelled and an account that cannot log on answer nullptr (the cause
// of the last written to the mail store's log). The store's own failures raise.
std::unique_ptr<TMAPISession> LogonMAPI(const QString& ProfileName);

// Why LogonMAPI(ProfileName) gave no session, naming the setting to mend: the
// parameter MAILER_ACCOUNT, the profiles' key in the settings store or the
// values of the profile (its scrambled password among them). Asks nobody.
QString MailLogonFailureHint(const QString& ProfileName);

// A profile's name with its default flag (1 for the default profile, 0 otherwise).
struct TMAPIProfileName
{
    QString Name;
    int Object = 0;
};
// Adds the profiles' names to the list.
void GetMAPIProfileNames(QList<TMAPIProfileName>& Strings);

// The CAs (PEM file) trusted for the profiles' servers in place of the system's
// trust store (empty: the system's); a program option, not a user setting.
void SetMAPITrustedCAFile(const QString& fileName);
QString MAPITrustedCAFile();
