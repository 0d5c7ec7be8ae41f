/*
 * Opens mail sessions by profile name and tells the user why a logon gave none. LogonMAPI turns
 * the name into a profile, fills an IMAP endpoint from it and passes the open connection to a new
 * TMAPISession. MailLogonFailureHint goes through the same checks afterwards, without the dialog,
 * to find a text for the step that failed. The CA file is shared by the whole process, so it has
 * to be set before the logon that should use it.
 */
#include "exchange/mail/MapiX.h"

#include "documents/ports/ChooseOneOf.h"
#include "exchange/mail/GuardedText.h"
#include "exchange/mail/MailErrors.h"


namespace {

// Built on the first call, so it can be used even while other files' statics are being
// initialised.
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
    // The preselected row is -1 when the default profile is not among the names.
    const int chosen = ChooseOneOf(names, QStringLiteral("Почта"), QStringLiteral("Профиль почты:"),
                                   int(names.indexOf(DefaultMailProfileName())), QStringList());
    // An index outside the list, as after a cancelled choice, becomes an empty name, which
    // LogonMAPI answers with nullptr.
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
    // The session gets the CA file this connection was opened with, not a second reading of the
    // option.
    return std::make_unique<TMAPISession>(std::move(session), *profile, endpoint.CAFile);
}

QString MailLogonFailureHint(const QString& ProfileName)
{
    if (!IsMapiAvailable())
        return QStringLiteral("Библиотека libcurl не поддерживает протоколы IMAP и SMTP.");
    const QString where = QStringLiteral("профили почты хранятся в файле настроек "
                                         "~/.config/zelt/registry/HKEY_CURRENT_USER.ini, раздел %1")
                              .arg(kMailProfilesKey);
    // An empty name stays empty here, where ResolveProfileName would open the dialog.
    const QString name = ProfileName == QLatin1String("@") ? DefaultMailProfileName() : ProfileName;
    if (name.isEmpty() && MailProfileNames().isEmpty())
        return QStringLiteral("Не задан ни один профиль почты: %1.").arg(where);
    if (name.isEmpty())
        return QStringLiteral("Профиль почты не выбран: укажите его имя в параметре MAILER_ACCOUNT или значение Default "
                              "раздела %1.")
            .arg(kMailProfilesKey);
    if (!ReadMailProfile(name))
        return QStringLiteral("Нет профиля почты «%1» (параметр MAILER_ACCOUNT): %2.").arg(name, where);
    return QStringLiteral("Не удалось войти в почтовый ящик профиля «%1» (причина записана в MAPIlog.txt): проверьте "
                          "значения ImapHost, ImapPort, UserName и Password (пароль хранится зашифрованным) в разделе "
                          "%2\\%1.")
        .arg(name, kMailProfilesKey);
}

void GetMAPIProfileNames(QList<TMAPIProfileName>& Strings)
{
    if (!IsMapiAvailable())
        return;
    const QString defaultName = DefaultMailProfileName();
    // An empty default marks no profile, and entries already in the list are kept.
    for (const QString& name : MailProfileNames())
        Strings.append({name, name.compare(defaultName, Qt::CaseInsensitive) == 0 && !defaultName.isEmpty() ? 1 : 0});
}
