// Crypto-server settings read from the settings store, and the source they came from.
#include "WrapperTestSupport.h"

#include "core/text/MiscUtil.h"
#include "crypto/CryptoServerParams.h"

#include <gtest/gtest.h>

namespace {

// The cases write their values here because ReadDefaultParam takes no key and reads the default
// one.
const QString kKey = DefaultCryptoServerParamsKey;

// The values of a settings key: each a string, or an int for an integer value.
using Values = QList<QPair<QString, QVariant>>;

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits and underscores only, as GoogleTest requires.
    const char* name;
    Values values;
    QString error; // empty: read without failure
};

// Builds the message expected when a value is missing or has the wrong type; the argument is the
// caption shown to the user, not the name of the stored value.
QString Cannot(const char* what) { return QStringLiteral("Не удалось получить значение \"%1\"").arg(QString::fromUtf8(what)); }

class CryptoServerParamsRead : public ::testing::TestWithParam<ReadCase>
{
protected:
    SettingsSandbox sandbox;
};

TEST_P(CryptoServerParamsRead, FailsWithTheMessageOfTheFirstValueThatCannotBeRead)
{
    const ReadCase& c = GetParam();
    // Makes sure the key exists even for the case that writes no values, so that case tests a key
    // without known values and not an absent key.
    SetRegistryValue(kKey, QStringLiteral("unrelated"), QStringLiteral("x"));
    for (const auto& v : c.values)
        SetRegistryValue(kKey, v.first, v.second);
    TCryptoServerParams params;
    // Stays empty when nothing is thrown, which is what a case with an empty expected error
    // compares with.
    QString error;
    try {
        params.ReadDefaultParam();
    } catch (const Exception& e) {
        error = e.message();
    }
    EXPECT_EQ(error, c.error);
    // The source is set to the registry only by a read that succeeds; after a failure a new object
    // still says unknown.
    if (c.error.isEmpty())
        EXPECT_EQ(params.CSParamSource().Kind, cspskRegistry);
    else
        EXPECT_EQ(params.CSParamSource().Kind, cspskUnknown);
}

// A missing string is accepted as empty, but one stored as an integer fails, and so does a missing
// provider kind. The cases for the address through the alias write no kind and still expect their
// own message, so those strings are read before the kind. The identification type is read after
// it, which is why its cases first store a valid kind. Kind 2 passes while 3 and -1 are refused.
// The blank at the start of " ALIAS" and " SESSION_IDENT_TYPE" belongs to the name: without it,
// "owner" isn't looked at and the read succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, CryptoServerParamsRead,
    ::testing::Values(
        ReadCase{"EmptyKeyStopsAtTheProviderKind", {}, Cannot("Тип криптографии")},
        ReadCase{"KindOutOfRange",
                 {{QStringLiteral("CRYPTO_API_TYPE"), 3}},
                 QStringLiteral("Неверное значение \"Тип криптографии\": указано значение 3, допустимые значение 0, 1, 2")},
        ReadCase{"NegativeKind",
                 {{QStringLiteral("CRYPTO_API_TYPE"), -1}},
                 QStringLiteral("Неверное значение \"Тип криптографии\": указано значение -1, допустимые значение 0, 1, 2")},
        ReadCase{"KindStoredAsString", {{QStringLiteral("CRYPTO_API_TYPE"), QStringLiteral("1")}}, Cannot("Тип криптографии")},
        ReadCase{"AddressStoredAsInteger", {{QStringLiteral("BRASK_CS_IP_AND_PORT"), 7}}, Cannot("IP адрес и порт криптосервера")},
        ReadCase{"ExtKeyUsageStoredAsInteger", {{QStringLiteral("KVB_EXTKEYUSAGE"), 7}},
                 Cannot("Расширенная область прим. ключей для КВБ")},
        ReadCase{"SubjectStoredAsInteger", {{QStringLiteral("OWN_SUBJECT"), 7}}, Cannot("Subject \"основного\" сертификата")},
        ReadCase{"PasswordStoredAsInteger", {{QStringLiteral("CR_SRV_PASSWORD"), 7}}, Cannot("Пароль для основной криптосессии")},
        ReadCase{"LdapStoredAsInteger", {{QStringLiteral("BRASK_LDAP_URL"), 7}}, Cannot("Адрес сетевого справочника")},
        ReadCase{"AliasStoredAsInteger", {{QStringLiteral(" ALIAS"), 7}}, Cannot("Алиас")},
        ReadCase{"IdentTypeStoredAsInteger",
                 {{QStringLiteral("CRYPTO_API_TYPE"), 1}, {QStringLiteral(" SESSION_IDENT_TYPE"), 1}},
                 Cannot("Тип идентификации криптосессии")},
        ReadCase{"UnknownIdentType",
                 {{QStringLiteral("CRYPTO_API_TYPE"), 1}, {QStringLiteral(" SESSION_IDENT_TYPE"), QStringLiteral("owner")}},
                 Cannot("Тип идентификации криптосессии")},
        ReadCase{"IdentTypeWithoutItsLeadingBlankIsNotTheValue",
                 {{QStringLiteral("CRYPTO_API_TYPE"), 1}, {QStringLiteral("SESSION_IDENT_TYPE"), QStringLiteral("owner")}},
                 QString()},
        ReadCase{"AllValues",
                 {{QStringLiteral("CRYPTO_API_TYPE"), 2}, {QStringLiteral(" SESSION_IDENT_TYPE"), QStringLiteral("alias")}},
                 QString()}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(CryptoServerParams, EmptyKeyReadsEmptyStringsUpToTheProviderKind)
{
    SettingsSandbox sandbox;
    TCryptoServerParams params;
    // Gives the address a value beforehand, to show that a missing string overwrites the old one
    // with an empty string instead of keeping it.
    params.SetServerAddress(QStringLiteral("old"));
    // The read throws at the missing provider kind, after the strings have been assigned. Nothing
    // is rolled back, so an object whose read failed may hold a mix of new and earlier values.
    EXPECT_ANY_THROW(params.ReadFromRegistry(QStringLiteral("\\Software\\Empty\\")));
    EXPECT_EQ(params.ServerAddress(), QString());
    EXPECT_EQ(params.Password(), QString());
    EXPECT_EQ(params.Alias(), QString());
    // -1 lies outside the valid kinds 0 to 2, so it can't be mistaken for a kind that was read.
    EXPECT_EQ(params.CryptoAPIType(), -1);
}

TEST(CryptoServerParams, ValuesComeBackWithTheClearPasswordAndTheKeyAsSource)
{
    SettingsSandbox sandbox;
    const QString key = QStringLiteral("\\Software\\Own\\Crpt\\");
    // A list of several servers is one string to this class and comes back unsplit.
    SetRegistryValue(key, QStringLiteral("BRASK_CS_IP_AND_PORT"), QStringLiteral("10.0.0.7[4400],10.0.0.8[4400]"));
    SetRegistryValue(key, QStringLiteral("KVB_EXTKEYUSAGE"), QStringLiteral("1.2.643.6.3.1.1"));
    SetRegistryValue(key, QStringLiteral("OWN_SUBJECT"), QStringLiteral("CN=Иванов"));
    // The password is stored shifted by CryptoServerPasswordShift, and reading undoes the shift.
    // Storing the clear text here would make the comparison below fail.
    SetRegistryValue(key, QStringLiteral("CR_SRV_PASSWORD"), ShiftStr(QStringLiteral("пароль 1"), CryptoServerPasswordShift));
    SetRegistryValue(key, QStringLiteral("BRASK_LDAP_URL"), QStringLiteral("ldap://dir/o=x"));
    SetRegistryValue(key, QStringLiteral(" ALIAS"), QStringLiteral("main"));
    SetRegistryValue(key, QStringLiteral("CRYPTO_API_TYPE"), 1);
    // Both the name and the value are written in a different case than elsewhere, and both are
    // still recognized. The leading blank has to stay.
    SetRegistryValue(key, QStringLiteral(" session_ident_type"), QStringLiteral("Alias"));

    TCryptoServerParams params;
    params.ReadFromRegistry(key);
    EXPECT_EQ(params.ServerAddress(), QStringLiteral("10.0.0.7[4400],10.0.0.8[4400]"));
    EXPECT_EQ(params.KeyUsageOID(), QStringLiteral("1.2.643.6.3.1.1"));
    EXPECT_EQ(params.OwnSubject(), QStringLiteral("CN=Иванов"));
    EXPECT_EQ(params.Password(), QStringLiteral("пароль 1"));
    EXPECT_EQ(params.LDAPPath(), QStringLiteral("ldap://dir/o=x"));
    EXPECT_EQ(params.Alias(), QStringLiteral("main"));
    EXPECT_EQ(params.CryptoAPIType(), 1);
    EXPECT_EQ(params.SessionIdentType(), cssitAlias);
    // The source keeps the key just as it was passed in, with its final backslash.
    EXPECT_EQ(CSParamSourceText(params.CSParamSource()), QStringLiteral("Реестр: ") + key);

    TCryptoServerParams copy;
    // CopyFrom takes over the source along with the values, so the copy doesn't count as set by
    // hand.
    copy.CopyFrom(params);
    EXPECT_EQ(copy.Password(), QStringLiteral("пароль 1"));
    EXPECT_EQ(CSParamSourceText(copy.CSParamSource()), CSParamSourceText(params.CSParamSource()));
}

TEST(CryptoServerParams, AnySetterMakesTheSourceManual)
{
    // One entry for each setter under test; a setter added to the class needs its own line here to
    // be covered.
    const std::function<void(TCryptoServerParams&)> setters[] = {
        [](TCryptoServerParams& p) { p.SetServerAddress(QStringLiteral("a")); },
        [](TCryptoServerParams& p) { p.SetPassword(QStringLiteral("a")); },
        [](TCryptoServerParams& p) { p.SetOwnSubject(QStringLiteral("a")); },
        [](TCryptoServerParams& p) { p.SetKeyUsageOID(QStringLiteral("a")); },
        [](TCryptoServerParams& p) { p.SetLDAPPath(QStringLiteral("a")); },
        [](TCryptoServerParams& p) { p.SetCryptoAPIType(2); },
        [](TCryptoServerParams& p) { p.SetSessionIdentType(cssitAlias); },
        [](TCryptoServerParams& p) { p.SetAlias(QStringLiteral("a")); },
    };
    SettingsSandbox sandbox;
    // The provider kind is the one value a read can't do without; with it missing,
    // ReadDefaultParam below would throw.
    SetRegistryValue(kKey, QStringLiteral("CRYPTO_API_TYPE"), 0);
    for (const auto& set : setters) {
        // Each setter gets a newly read object. With a shared one, the first setter would already
        // have made the source manual and the later checks would prove nothing.
        TCryptoServerParams params;
        params.ReadDefaultParam();
        ASSERT_EQ(params.CSParamSource().Kind, cspskRegistry);
        set(params);
        EXPECT_EQ(CSParamSourceText(params.CSParamSource()), QStringLiteral("Вручную"));
    }
}

TEST(CryptoServerParams, SourceTextsAndIdentificationTypes)
{
    // A value-initialized source counts as unknown, and its text has no name after it, unlike the
    // database source below.
    EXPECT_EQ(CSParamSourceText(TCSParamSource{}), QStringLiteral("Неизвестный"));
    EXPECT_EQ(CSParamSourceText(TCSParamSource{cspskDatabase, QStringLiteral("control")}), QStringLiteral("База данных: control"));
    EXPECT_EQ(TCryptoServerParams::StrToCSSessionIdentType(QStringLiteral("subject")), cssitSubject);
    // Parsing ignores case, while the text made from the type is in capitals.
    EXPECT_EQ(TCryptoServerParams::StrToCSSessionIdentType(QStringLiteral("ALIAS")), cssitAlias);
    EXPECT_EQ(CSSessionIdentTypeText(cssitAlias), QStringLiteral("ALIAS"));
    try {
        TCryptoServerParams::StrToCSSessionIdentType(QStringLiteral("owner"));
        FAIL();
    } catch (const Exception& e) {
        // The parser's own message differs from the one expected in the UnknownIdentType case,
        // where the same "owner" is read from the settings: there the general "cannot get the
        // value" text is reported instead.
        EXPECT_EQ(e.message(), QStringLiteral("\"Тип идентификации криптосессии\" задан неверно"));
    }
}

} // namespace
