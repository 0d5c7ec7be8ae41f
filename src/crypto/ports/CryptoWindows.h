#pragma once

#include <QString>

class TLDAPDictionary;
class TVcertWrapper;

// The windows the crypto facade opens: the shared open-file dialog, the save
// dialog, the password of a protected key, the certificate choices, the LDAP
// status window and the program's settings. The crypto library holds no widget; the program installs the
// windows at start, tests a recording fake. Until one is installed every call
// fails naming what is missing.

// The shared open-file dialog as the facade keeps it between two uses: what
// it shows, and what the user chose. Its state (folder, ticked box) lasts
// for the whole run.
struct TOpenDialogState
{
    QString FileName;
    QString Filter;     // "Caption (*.a)|*.a|All (*.*)|*.*"
    QString InitialDir;
    bool FileMustExist = false;
    // The additional check box under the file list.
    bool ShowAdditionalCheck = false;
    QString AdditionalCheckCaption;
    bool AdditionalCheckValue = false;
    // The code-page choice (never shown by the facade).
    bool ShowCodePage = false;
};

// The save dialog of a decryption.
struct TSaveDialogState
{
    QString FileName;
    QString Filter;
    QString InitialDir;
};

class ICryptoWindows
{
public:
    virtual ~ICryptoWindows() = default;
    // Shows the open dialog; true when a file was chosen (FileName and
    // AdditionalCheckValue then hold the user's choice).
    virtual bool ExecuteOpenDialog(TOpenDialogState& dialog) = 0;
    // Shows the save dialog; true when a name was chosen (in FileName).
    virtual bool ExecuteSaveDialog(TSaveDialogState& dialog) = 0;
    // Asks for the password of the own private key, which the personal store
    // keeps under one; the prompt names the key (and, asked again, says why).
    // True with the password typed, false when the user cancelled.
    virtual bool AskKeyPassword(const QString& Prompt, QString& Password) = 0;
    // The certificate list window: recipients of an encryption (several), the
    // depository's keys (several), or keys under a caption. Each empties Keys
    // first and answers whether a choice was made, the subjects in Keys
    // joined by CR LF.
    virtual bool SelectRecipientCerts(TVcertWrapper& wrapper, QString& Keys) = 0;
    virtual bool SelectKVBCerts(TVcertWrapper& wrapper, QString& Keys) = 0;
    virtual bool SelectCerts(TVcertWrapper& wrapper, const QString& Caption, QString& Keys, bool AllowMultiSelect,
                             bool UseLdapDicts) = 0;
    // The window telling that the LDAP directory does not answer; the modal
    // result (IDOK for "Да").
    virtual int ShowLdapPingStatus(TLDAPDictionary& dictionary) = 0;
    // The program's settings with the pages of the mask enabled, opened on the
    // page; true when confirmed.
    virtual bool ShowGlobalProps(int PageMask, int PageIndex, bool AllowPageSwitching) = 0;
    // True when the program has its own certificate directory: the
    // certificate list window opened to look through the certificates.
    virtual bool HasCertificateDirectory() = 0;
    // Shows that window until the user closes it; nothing is chosen.
    virtual void ShowCertificateDirectory(TVcertWrapper& wrapper) = 0;
};

// The installed windows, or the stand-in that fails naming the missing window.
ICryptoWindows& CryptoWindows();
// Installs the windows (null: none) and answers the ones installed before;
// the caller keeps ownership and keeps them alive while installed.
ICryptoWindows* SetCryptoWindows(ICryptoWindows* windows);

// Installs windows for the lifetime of a scope, then restores the previous ones.
class ScopedCryptoWindows
{
public:
    explicit ScopedCryptoWindows(ICryptoWindows& windows) : m_previous(SetCryptoWindows(&windows)) {}
    ~ScopedCryptoWindows() { SetCryptoWindows(m_previous); }
    ScopedCryptoWindows(const ScopedCryptoWindows&) = delete;
    ScopedCryptoWindows& operator=(const ScopedCryptoWindows&) = delete;

private:
    ICryptoWindows* m_previous;
};

// The stand-in: each call raises Exception naming the missing window. The
// program's windows hand it the calls of the windows not built yet.
ICryptoWindows& MissingCryptoWindows();
