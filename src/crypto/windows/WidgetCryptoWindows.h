#pragma once

#include "crypto/ports/CryptoWindows.h"

// The crypto facade's windows as the program shows them: the open dialog
// with its "Подпись в отдельном файле" box, the save dialog, the question
// for a key's password, the certificate list window of the certificate
// choices and the certificate directory, and the LDAP status window. A call from
// another thread is shown by the main thread while the caller waits. The
// settings window is not built yet: it fails naming itself.
class TWidgetCryptoWindows final : public ICryptoWindows
{
public:
    bool ExecuteOpenDialog(TOpenDialogState& dialog) override;
    bool ExecuteSaveDialog(TSaveDialogState& dialog) override;
    bool AskKeyPassword(const QString& Prompt, QString& Password) override;
    bool SelectRecipientCerts(TVcertWrapper& wrapper, QString& Keys) override;
    bool SelectKVBCerts(TVcertWrapper& wrapper, QString& Keys) override;
    bool SelectCerts(TVcertWrapper& wrapper, const QString& Caption, QString& Keys, bool AllowMultiSelect,
                     bool UseLdapDicts) override;
    int ShowLdapPingStatus(TLDAPDictionary& dictionary) override;
    bool ShowGlobalProps(int PageMask, int PageIndex, bool AllowPageSwitching) override;
    bool HasCertificateDirectory() override { return true; }
    void ShowCertificateDirectory(TVcertWrapper& wrapper) override;
};

// Installs the program's crypto windows and the crypto facade behind the
// document model's crypto port, for the life of the program.
void InstallCryptoFacade();
