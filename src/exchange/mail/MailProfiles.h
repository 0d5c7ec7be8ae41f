#pragma once

#include "exchange/mail/MailConnection.h"

#include <QString>
#include <QStringList>

#include <optional>

// The mail accounts the mail store logs on to, one profile each, kept in the
// settings store (HKEY_CURRENT_USER) under kMailProfilesKey: a key per profile
// named by the profile, with the values ImapHost, ImapPort, ImapTLS, SmtpHost,
// SmtpPort, SmtpTLS (ports and TLS ordinals as integers, a port of 0 being the
// protocol's own), UserName, Password (scrambled) and Address; the value
// "Default" of kMailProfilesKey names the default profile.

extern const QString kMailProfilesKey;

struct TMailProfile
{
    QString Name;
    QString ImapHost;
    int ImapPort = 0;
    TUseTLS ImapTLS = TUseTLS::utNoTLSSupport;
    QString SmtpHost;
    int SmtpPort = 0;
    TUseTLS SmtpTLS = TUseTLS::utNoTLSSupport;
    QString UserName;
    // In clear here; scrambled in the settings store.
    QString Password;
    // The account's mail address: the sender of what it sends.
    QString Address;

    // "host" or "host:port" as a connection names it.
    QString ImapServer() const;
    QString SmtpServer() const;
};

// The profiles' names, in the order of the settings store.
QStringList MailProfileNames();
// The default profile's name; empty when none is named or it does not exist.
QString DefaultMailProfileName();
// The profile of that name (found without regard to case); nothing when absent.
std::optional<TMailProfile> ReadMailProfile(const QString& name);
// Writes the profile (replacing one of that name), the default named when asked.
// ERegistryException when the settings store cannot be written; EConvertError
// for a name that cannot be a key ("\" in it, or empty).
void WriteMailProfile(const TMailProfile& profile, bool makeDefault = false);
