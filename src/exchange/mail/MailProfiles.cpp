/*
 * Keeps mail account profiles in the registry, one key of named values each, and reads them back.
 * A read first looks the name up among the existing keys, and the default profile's name is
 * answered only if such a read succeeds. The password is scrambled on writing and unscrambled on
 * reading, so both sides must change together, as must the value names they share.
 */
#include "exchange/mail/MailProfiles.h"

#include "core/Exceptions.h"
#include "core/settings/Registry.h"
#include "core/startup/Login.h"

const QString kMailProfilesKey = QStringLiteral("Software\\KVB\\Zelt\\Mail\\Profiles");

namespace {

const QString kDefault = QStringLiteral("Default");

QString ServerOf(const QString& host, int port)
{
    // "mail" with port 993 gives "mail:993"; with port 0 it stays "mail", which leaves the choice
    // of port to the protocol.
    if (port <= 0)
        return host;
    return host + QLatin1Char(':') + QString::number(port);
}

int ReadInt(const TRegistry& registry, const QString& name)
{
    // A value not stored as an integer reads as 0: the protocol's own port, or no TLS for a mode.
    return registry.GetDataType(name) == TRegDataType::rdInteger ? registry.ReadInteger(name) : 0;
}

QString ProfileKey(const QString& name) { return kMailProfilesKey + QLatin1Char('\\') + name; }

} // namespace

QString TMailProfile::ImapServer() const { return ServerOf(ImapHost, ImapPort); }

QString TMailProfile::SmtpServer() const { return ServerOf(SmtpHost, SmtpPort); }

QStringList MailProfileNames()
{
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(kMailProfilesKey))
        return {};
    return registry.GetKeyNames();
}

QString DefaultMailProfileName()
{
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(kMailProfilesKey))
        return QString();
    const QString name = registry.ReadString(kDefault);
    // A default that names a profile which cannot be read counts as no default.
    return name.isEmpty() || !ReadMailProfile(name) ? QString() : name;
}

std::optional<TMailProfile> ReadMailProfile(const QString& name)
{
    // A backslash would turn the name into a path to a deeper key.
    if (name.isEmpty() || name.contains(QLatin1Char('\\')))
        return std::nullopt;
    QString stored;
    // Takes the stored spelling, so asking for "work" when the key is "Work" yields a profile
    // named "Work".
    for (const QString& each : MailProfileNames())
        if (each.compare(name, Qt::CaseInsensitive) == 0)
            stored = each;
    TRegistry registry;
    if (stored.isEmpty() || !registry.OpenKeyReadOnly(ProfileKey(stored)))
        return std::nullopt;
    TMailProfile profile;
    profile.Name = stored;
    profile.ImapHost = registry.ReadString(QStringLiteral("ImapHost"));
    profile.ImapPort = ReadInt(registry, QStringLiteral("ImapPort"));
    profile.ImapTLS = UseTLSFromOrdinal(ReadInt(registry, QStringLiteral("ImapTLS")));
    profile.SmtpHost = registry.ReadString(QStringLiteral("SmtpHost"));
    profile.SmtpPort = ReadInt(registry, QStringLiteral("SmtpPort"));
    profile.SmtpTLS = UseTLSFromOrdinal(ReadInt(registry, QStringLiteral("SmtpTLS")));
    profile.UserName = registry.ReadString(QStringLiteral("UserName"));
    profile.Password = UnscrambleStr(registry.ReadString(QStringLiteral("Password")));
    profile.Address = registry.ReadString(QStringLiteral("Address"));
    return profile;
}

void WriteMailProfile(const TMailProfile& profile, bool makeDefault)
{
    // A name made only of blanks is refused as well.
    if (profile.Name.trimmed().isEmpty() || profile.Name.contains(QLatin1Char('\\')))
        throw EConvertError(QStringLiteral("Недопустимое имя профиля почты \"%1\"").arg(profile.Name));
    TRegistry registry;
    registry.OpenKey(ProfileKey(profile.Name), true);
    registry.WriteString(QStringLiteral("ImapHost"), profile.ImapHost);
    registry.WriteInteger(QStringLiteral("ImapPort"), profile.ImapPort);
    registry.WriteInteger(QStringLiteral("ImapTLS"), int(profile.ImapTLS));
    registry.WriteString(QStringLiteral("SmtpHost"), profile.SmtpHost);
    registry.WriteInteger(QStringLiteral("SmtpPort"), profile.SmtpPort);
    registry.WriteInteger(QStringLiteral("SmtpTLS"), int(profile.SmtpTLS));
    registry.WriteString(QStringLiteral("UserName"), profile.UserName);
    registry.WriteString(QStringLiteral("Password"), ScrambleStr(profile.Password));
    registry.WriteString(QStringLiteral("Address"), profile.Address);
    // The default is set last, so an error raised while the profile is written leaves the former
    // default in place.
    if (makeDefault) {
        registry.OpenKey(kMailProfilesKey, true);
        registry.WriteString(kDefault, profile.Name);
    }
}
