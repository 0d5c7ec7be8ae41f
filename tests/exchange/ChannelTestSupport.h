#pragma once

// What the channel senders' and receivers' tests share.

#include "MailPeer.h"

#include "exchange/mail/MailProfiles.h"

#include <QString>
#include <QStringList>

#include <ostream>

// Texts and lists of texts in the failures' messages.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline std::ostream& operator<<(std::ostream& os, const QStringList& l)
{
    return os << l.join(QStringLiteral(" | ")).toStdString();
}

// Records a mail store profile of the user on the peer (IMAP and SMTP without
// TLS, SMTP on the port given, the peer's own by default), the peer's CA
// trusted, and makes it the channel's account ("MAILER_ACCOUNT").
TMailProfile UsePeerProfile(const MailPeer& peer, const QString& name, const QString& user, int smtpPort = 0);
