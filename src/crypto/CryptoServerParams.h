#pragma once

#include <QString>

// What a crypto session needs beyond the key store: the crypto-server
// addresses and password, how the session's own certificate is recognised,
// the LDAP directory and the provider kind, with where the values came from.

// Where the values came from.
enum TCSParamSourceKind { cspskUnknown, cspskRegistry, cspskDatabase, cspskManual };

struct TCSParamSource {
    TCSParamSourceKind Kind = cspskUnknown;
    QString Detail;
};

// How the session's own certificate is found: by subject or by alias.
enum TCSSessionIdentType { cssitSubject, cssitAlias };

// The settings-store key read when none is given (current user).
inline const QString DefaultCryptoServerParamsKey = QStringLiteral("\\Software\\KVB\\Pervolk\\Crpt\\");
// The shift (ShiftStr) under which the crypto-server password is stored.
inline constexpr qint8 CryptoServerPasswordShift = 11;

class TCryptoServerParams
{
public:
    const QString& ServerAddress() const { return FServerAddress; }
    const QString& Password() const { return FPassword; }
    const QString& OwnSubject() const { return FOwnSubject; }
    const QString& KeyUsageOID() const { return FKeyUsageOID; }
    const QString& LDAPPath() const { return FLDAPPath; }
    qint32 CryptoAPIType() const { return FCryptoAPIType; }
    TCSSessionIdentType SessionIdentType() const { return FSessionIdentType; }
    const QString& Alias() const { return FAlias; }
    const TCSParamSource& CSParamSource() const { return FCSParamSource; }

    // Each setter stores the value and makes the source "Вручную" (no detail).
    void SetServerAddress(const QString& value);
    void SetPassword(const QString& value);
    void SetOwnSubject(const QString& value);
    void SetKeyUsageOID(const QString& value);
    void SetLDAPPath(const QString& value);
    void SetCryptoAPIType(qint32 value);
    void SetSessionIdentType(TCSSessionIdentType value);
    void SetAlias(const QString& value);

    // Reads the eight values from the key (the default key when empty), in the
    // order of the settings table, stopping at the first that cannot be read
    // with that value's message; the values read before it stay. The source
    // becomes "Реестр" with the key as detail.
    void ReadFromRegistry(const QString& RegistryPath);
    // ReadFromRegistry of the default key.
    void ReadDefaultParam() { ReadFromRegistry(QString()); }
    // Forgets the password once it has served (the source stays as it is).
    void ClearPassword() { FPassword.clear(); }
    // Copies every field, the source included.
    void CopyFrom(const TCryptoServerParams& ASource) { *this = ASource; }

    // "SUBJECT" or "ALIAS" without regard to case; any other text raises
    // "\"Тип идентификации криптосессии\" задан неверно".
    static TCSSessionIdentType StrToCSSessionIdentType(const QString& AValue);

private:
    void MarkManual();

    QString FServerAddress;
    QString FPassword;
    QString FOwnSubject;
    QString FKeyUsageOID;
    QString FLDAPPath;
    qint32 FCryptoAPIType = 0;
    TCSParamSource FCSParamSource;
    TCSSessionIdentType FSessionIdentType = cssitSubject;
    QString FAlias;
};

// The source's display name ("Неизвестный", "Реестр", "База данных", "Вручную"),
// followed by ": " and the detail when there is one.
QString CSParamSourceText(const TCSParamSource& source);
// The text form of an identification type: "SUBJECT" or "ALIAS".
QString CSSessionIdentTypeText(TCSSessionIdentType type);
