#include "exchange/mail/MapiX.h"

#include "documents/ports/ChooseOneOf.h"
#include "exchange/mail/GuardedText.h"
#include "exchange/mail/MailErrors.h"


namespace {

TGuardedText& TrustedCAFile()
{
    static TGuardedText fileName;
    return fileName;
}

// The profile the name stands for; empty when there is none.
QString ResolveProfileName(const QString& ProfileName)
{
    if (ProfileName == QLatin1String("@"))
        return DefaultMailProfileName();
    if (!ProfileName.isEmpty())
        return ProfileName;
    const QStringList names = MailProfileNames();
    if (names.isEmpty())
        return QString();
    const int chosen = ChooseOneOf(names, QStringLiteral("Почта"), QStringLiteral("Профиль почты:"),
                                   int(names.indexOf(DefaultMailProfileName())), QStringList());
    return chosen >= 0 && chosen < names.size() ? names[chosen] : QString();
}

} // namespace

bool IsMapiAvailable() { return CurlHasImapAndSmtp(); }

void SetMAPITrustedCAFile(const QString& fileName) { TrustedCAFile().Set(fileName); }

QString MAPITrustedCAFile() { return TrustedCAFile().Get(); }

std::unique_ptr<TMAPISession> LogonMAPI(const QString& ProfileName)
{
    if (!IsMapiAvailable())
        return nullptr;
    const QString name = ResolveProfileName(ProfileName);
    const std::optional<TMailProfile> profile = name.isEmpty() ? std::nullopt : ReadMailProfile(name);
    if (!profile)
        return nullptr;
    TMailEndpoint endpoint;
    endpoint.Protocol = TMailProtocol::mpIMAP;
    endpoint.Host = profile->ImapServer();
    endpoint.TLS = profile->ImapTLS;
    endpoint.UserName = profile->UserName;
    endpoint.Password = profile->Password;
    endpoint.CAFile = MAPITrustedCAFile();
    std::unique_ptr<TImapSession> session;
    try {
        session = OpenImapSession(endpoint);
    } catch (const EMailError& e) {
        TMAPIErrorInfo info;
        info.lpszError = e.message();
        info.lpszComponent = QStringLiteral("IMAP");
        MAPILog(MAPIErrorText(MAPIResultOf(e), info, QStringLiteral("LogonMAPI(%1)").arg(profile->Name)));
        return nullptr;
    }
    return std::make_unique<TMAPISession>(std::move(session), *profile, endpoint.CAFile);
}

void GetMAPIProfileNames(QList<TMAPIProfileName>& Strings)
{
    if (!IsMapiAvailable())
        return;
    const QString defaultName = DefaultMailProfileName();
    for (const QString& name : MailProfileNames())
        Strings.append({name, name.compare(defaultName, Qt::CaseInsensitive) == 0 && !defaultName.isEmpty() ? 1 : 0});
}
