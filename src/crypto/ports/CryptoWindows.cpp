#include "crypto/ports/CryptoWindows.h"

#include "core/Exceptions.h"

#include <atomic>

namespace {

class TMissingCryptoWindows final : public ICryptoWindows
{
public:
    bool ExecuteOpenDialog(TOpenDialogState&) override
    {
        Missing(QStringLiteral("Диалог открытия файла (TabOpenDialog) не подключен к программе"));
    }
    bool ExecuteSaveDialog(TSaveDialogState&) override
    {
        Missing(QStringLiteral("Диалог сохранения файла не подключен к программе"));
    }
    bool AskKeyPassword(const QString&, QString&) override
    {
        Missing(QStringLiteral("Окно ввода пароля закрытого ключа не подключено к программе"));
    }
    bool SelectRecipientCerts(TVcertWrapper&, QString&) override
    {
        Missing(QStringLiteral("Окно списка сертификатов (SelectRecipientCerts) не подключено к программе"));
    }
    bool SelectKVBCerts(TVcertWrapper&, QString&) override
    {
        Missing(QStringLiteral("Окно списка сертификатов (SelectKVBCerts) не подключено к программе"));
    }
    bool SelectCerts(TVcertWrapper&, const QString&, QString&, bool, bool) override
    {
        Missing(QStringLiteral("Окно списка сертификатов (SelectCerts) не подключено к программе"));
    }
    int ShowLdapPingStatus(TLDAPDictionary&) override
    {
        Missing(QStringLiteral("Окно состояния сетевого справочника (ShowLdapPingStatus) не подключено к программе"));
    }
    bool ShowGlobalProps(int, int, bool) override
    {
        Missing(QStringLiteral("Окно параметров программы (ShowGlobalProps) не подключено к программе"));
    }
    // Answers instead of throwing, so TVcertWrapper::MCSFound can go on to look for an external
    // program in the registry.
    bool HasCertificateDirectory() override { return false; }
    void ShowCertificateDirectory(TVcertWrapper&) override
    {
        Missing(QStringLiteral("Окно списка сертификатов (ShowCertificateDirectory) не подключено к программе"));
    }

private:
    // Because it is marked noreturn, the overrides above can end without a return statement.
    [[noreturn]] static void Missing(const QString& text) { throw Exception(text); }
};

TMissingCryptoWindows g_missing;
std::atomic<ICryptoWindows*> g_installed{nullptr};

} // namespace

ICryptoWindows& CryptoWindows()
{
    // Loaded once, so the null test and the dereference use the same pointer even if another
    // thread installs a different object in between.
    ICryptoWindows* installed = g_installed.load();
    return installed != nullptr ? *installed : g_missing;
}

ICryptoWindows* SetCryptoWindows(ICryptoWindows* windows) { return g_installed.exchange(windows); }

ICryptoWindows& MissingCryptoWindows() { return g_missing; }
