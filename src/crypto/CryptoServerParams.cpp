/*
 * Holds the settings of a crypto session and remembers where they came from. Values arrive one at
 * a time through the setters, which mark the source as manual, or together through
 * ReadFromRegistry, which reads the strings, undoes the password shift, checks the two remaining
 * settings and only then records the key as the source. Two name tables turn the enums into text,
 * and the identification table also serves for parsing.
 */
#include "crypto/CryptoServerParams.h"

#include "core/Exceptions.h"
#include "core/settings/Registry.h"
#include "core/text/MiscUtil.h"

namespace {

// Indexed by TCSParamSourceKind, so the order must follow the enum: cspskDatabase is 2 and gives
// "База данных".
const char* const kSourceNames[] = {"Неизвестный", "Реестр", "База данных", "Вручную"};
// Indexed by TCSSessionIdentType, for parsing and for display alike.
const char* const kIdentTypeNames[] = {"SUBJECT", "ALIAS"};

QString cannotRead(const char* what)
{
    return QStringLiteral("Не удалось получить значение \"%1\"").arg(QString::fromUtf8(what));
}

// The string values in the order they are read, each with what its message names.
struct StringValue {
    const char* name;
    // A pointer to member lets one loop fill different fields. The table is built inside a member
    // function because the fields are private.
    QString TCryptoServerParams::*field;
    const char* what;
};

} // namespace

// The detail is emptied too, so a registry key from an earlier read doesn't linger beside
// "Вручную".
void TCryptoServerParams::MarkManual() { FCSParamSource = TCSParamSource{cspskManual, QString()}; }

void TCryptoServerParams::SetServerAddress(const QString& value) { FServerAddress = value; MarkManual(); }
void TCryptoServerParams::SetPassword(const QString& value) { FPassword = value; MarkManual(); }
void TCryptoServerParams::SetOwnSubject(const QString& value) { FOwnSubject = value; MarkManual(); }
void TCryptoServerParams::SetKeyUsageOID(const QString& value) { FKeyUsageOID = value; MarkManual(); }
void TCryptoServerParams::SetLDAPPath(const QString& value) { FLDAPPath = value; MarkManual(); }
void TCryptoServerParams::SetCryptoAPIType(qint32 value) { FCryptoAPIType = value; MarkManual(); }
void TCryptoServerParams::SetSessionIdentType(TCSSessionIdentType value) { FSessionIdentType = value; MarkManual(); }
void TCryptoServerParams::SetAlias(const QString& value) { FAlias = value; MarkManual(); }

void TCryptoServerParams::ReadFromRegistry(const QString& RegistryPath)
{
    const QString key = RegistryPath.isEmpty() ? DefaultCryptoServerParamsKey : RegistryPath;
    TRegistry reg(TRootKey::HKEY_CURRENT_USER);
    reg.OpenKey(key, true);

    // A missing string reads as empty; one stored as an integer cannot be read.
    auto readString = [&](const char* name, const char* what) {
        const QString valueName = QString::fromLatin1(name);
        if (reg.GetDataType(valueName) == TRegDataType::rdInteger)
            throw Exception(cannotRead(what));
        return reg.ReadString(valueName);
    };
    static const StringValue kStrings[] = {
        {"BRASK_CS_IP_AND_PORT", &TCryptoServerParams::FServerAddress, "IP адрес и порт криптосервера"},
        {"KVB_EXTKEYUSAGE", &TCryptoServerParams::FKeyUsageOID, "Расширенная область прим. ключей для КВБ"},
        {"OWN_SUBJECT", &TCryptoServerParams::FOwnSubject, "Subject \"основного\" сертификата"},
        {"CR_SRV_PASSWORD", &TCryptoServerParams::FPassword, "Пароль для основной криптосессии"},
        {"BRASK_LDAP_URL", &TCryptoServerParams::FLDAPPath, "Адрес сетевого справочника"},
        {" ALIAS", &TCryptoServerParams::FAlias, "Алиас"},
    };
    // A value that cannot be read ends the loop by exception, so the order of the table decides
    // which fields are already replaced.
    for (const StringValue& value : kStrings)
        this->*value.field = readString(value.name, value.what);
    // Stored text is shifted by 11, so shifting by -11 restores it. Negation promotes to int,
    // hence the cast back to qint8.
    FPassword = ShiftStr(FPassword, qint8(-CryptoServerPasswordShift));

    const QString apiType = QStringLiteral("CRYPTO_API_TYPE");
    // Unlike the strings, this setting has no fallback: unless it is stored as an integer, the
    // field becomes -1 and the read fails.
    if (reg.GetDataType(apiType) != TRegDataType::rdInteger) {
        FCryptoAPIType = -1;
        throw Exception(cannotRead("Тип криптографии"));
    }
    const int type = reg.ReadInteger(apiType);
    // A stored 3, for example, leaves -1 in the field rather than the previous type, and the
    // message quotes the 3.
    if (type < 0 || type > 2) {
        FCryptoAPIType = -1;
        throw Exception(QStringLiteral("Неверное значение \"Тип криптографии\": указано значение %1, допустимые значение 0, 1, 2")
                            .arg(type));
    }
    FCryptoAPIType = type;

    const char* identWhat = "Тип идентификации криптосессии";
    const QString ident = readString(" SESSION_IDENT_TYPE", identWhat);
    // An absent or empty setting means identification by subject.
    if (ident.isEmpty()) {
        FSessionIdentType = cssitSubject;
    } else {
        try {
            FSessionIdentType = StrToCSSessionIdentType(ident);
        } catch (const Exception&) {
            // The parser's own message is replaced so that this failure reads like those of the
            // other values.
            throw Exception(cannotRead(identWhat));
        }
    }
    // Set last, so a read that fails midway leaves the former source in place. The detail is the
    // key really used, also when the default was chosen.
    FCSParamSource = TCSParamSource{cspskRegistry, key};
}

TCSSessionIdentType TCryptoServerParams::StrToCSSessionIdentType(const QString& AValue)
{
    // The position of the match is the enum value: "alias" matches entry 1 and gives cssitAlias.
    // The bound must grow with the table and the enum.
    for (int i = 0; i < 2; ++i)
        if (AValue.compare(QLatin1String(kIdentTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TCSSessionIdentType(i);
    throw Exception(QStringLiteral("\"Тип идентификации криптосессии\" задан неверно"));
}

QString CSParamSourceText(const TCSParamSource& source)
{
    const QString name = QString::fromUtf8(kSourceNames[source.Kind]);
    return source.Detail.isEmpty() ? name : name + QStringLiteral(": ") + source.Detail;
}

QString CSSessionIdentTypeText(TCSSessionIdentType type) { return QString::fromLatin1(kIdentTypeNames[type]); }
