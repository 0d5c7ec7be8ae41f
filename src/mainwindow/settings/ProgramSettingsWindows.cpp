/*
 * Connects the main window's settings commands and the crypto facade's windows to the program's
 * dialogs through two adapter objects. One opens the settings and maintenance windows; the other
 * passes the crypto calls on to the windows installed earlier, except for the settings window.
 * InstallProgramSettings registers both and must run after the crypto facade's own windows are
 * installed, or there is nothing for the second to pass calls to.
 */
#include "mainwindow/settings/ProgramSettingsWindows.h"

#include "crypto/ports/CryptoWindows.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ports/ProgramSettings.h"
#include "mainwindow/settings/AboutForm.h"
#include "mainwindow/settings/CryptoSessions.h"
#include "mainwindow/settings/DatabaseDialog.h"
#include "mainwindow/settings/GlobalPropsForm.h"
#include "mainwindow/settings/SupportSummaryForm.h"

namespace {

class TProgramSettingsWindows final : public IProgramSettings
{
public:
    // The leading :: matters: without it the name would find this method and call itself without
    // end.
    bool EditProgramSettings() override { return ::EditProgramSettings(); }
    bool ShowGlobalProps(int pageMask, int pageIndex, bool allowPageSwitching) override
    {
        return ::EditProgramSettingsPages(pageMask, pageIndex, allowPageSwitching);
    }
    // frmMain is read when the command runs, not at installation, so each window gets the main
    // form of that moment as its parent.
    void ShowCryptoSessions() override { TfrmCryptoSessions::Execute(frmMain); }
    void ShowDatabaseDialog() override { TfrmPropertyDBDialog::Execute(frmMain); }
    void ShowSupportSummary() override { TTalvJointInfoForm::Execute(frmMain); }
    void ShowAbout() override { TZeltAboutForm::Execute(frmMain); }
};

// The crypto facade's windows as installed, but its settings window is the
// program's settings dialog.
class TSettingsCryptoWindows final : public ICryptoWindows
{
public:
    // While no inner object is set the calls go to MissingCryptoWindows, so the forwarding methods
    // need no null test of their own.
    ICryptoWindows& Inner() const { return FInner ? *FInner : MissingCryptoWindows(); }
    void SetInner(ICryptoWindows* inner) { FInner = inner; }

    bool ExecuteOpenDialog(TOpenDialogState& dialog) override { return Inner().ExecuteOpenDialog(dialog); }
    bool ExecuteSaveDialog(TSaveDialogState& dialog) override { return Inner().ExecuteSaveDialog(dialog); }
    bool AskKeyPassword(const QString& Prompt, QString& Password) override
    {
        return Inner().AskKeyPassword(Prompt, Password);
    }
    bool SelectRecipientCerts(TVcertWrapper& wrapper, QString& Keys) override
    {
        return Inner().SelectRecipientCerts(wrapper, Keys);
    }
    bool SelectKVBCerts(TVcertWrapper& wrapper, QString& Keys) override { return Inner().SelectKVBCerts(wrapper, Keys); }
    bool SelectCerts(TVcertWrapper& wrapper, const QString& Caption, QString& Keys, bool AllowMultiSelect,
                     bool UseLdapDicts) override
    {
        return Inner().SelectCerts(wrapper, Caption, Keys, AllowMultiSelect, UseLdapDicts);
    }
    int ShowLdapPingStatus(TLDAPDictionary& dictionary) override { return Inner().ShowLdapPingStatus(dictionary); }
    bool HasCertificateDirectory() override { return Inner().HasCertificateDirectory(); }
    void ShowCertificateDirectory(TVcertWrapper& wrapper) override { Inner().ShowCertificateDirectory(wrapper); }
    // The crypto menu's "Параметры" changes the settings as the settings command does.
    bool ShowGlobalProps(int PageMask, int PageIndex, bool AllowPageSwitching) override
    {
        // The only method here that bypasses Inner(): the page mask, index and switching flag go
        // unchanged to the function that TProgramSettingsWindows calls too.
        return ::EditProgramSettingsPages(PageMask, PageIndex, AllowPageSwitching);
    }

private:
    // Not owned; the object must outlive this one, which lasts until the program ends.
    ICryptoWindows* FInner = nullptr;
};

} // namespace

void InstallProgramSettings()
{
    // Static because the port is given only a pointer: a local object would be gone after this
    // function returns.
    static TProgramSettingsWindows windows;
    SetProgramSettings(&windows);
    // The crypto facade's windows are installed before: they stay behind this one.
    static TSettingsCryptoWindows crypto;
    ICryptoWindows* previous = SetCryptoWindows(&crypto);
    // On a second call the previous windows are this very object. Taking it as its own inner one
    // would make every forwarded call recurse, so the inner windows set first are kept.
    if (previous != &crypto)
        crypto.SetInner(previous);
}
