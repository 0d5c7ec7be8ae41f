/*
 * Builds a profile from the peer's details and the user, writes it, and after that names it in the
 * channel's setting.
 */
#include "ChannelTestSupport.h"

#include "core/settings/ParamStores.h"
#include "exchange/mail/MapiX.h"

TMailProfile UsePeerProfile(const MailPeer& peer, const QString& name, const QString& user, int smtpPort)
{
    SetMAPITrustedCAFile(peer.ca);
    TMailProfile profile;
    profile.Name = name;
    profile.ImapHost = peer.host;
    profile.ImapPort = peer.imap;
    profile.SmtpHost = peer.host;
    // Zero stands for no port given: 0 takes peer.smtp, 2525 stays 2525.
    profile.SmtpPort = smtpPort ? smtpPort : peer.smtp;
    profile.UserName = user;
    profile.Password = peer.password;
    profile.Address = peer.address(user);
    WriteMailProfile(profile);
    ParamStore()->SetPBNS(QStringLiteral("MAILER_ACCOUNT"), profile.Name);
    return profile;
}
