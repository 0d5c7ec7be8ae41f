#pragma once

#include <QByteArray>
#include <QString>

// The crypto facade as the document model uses it: signing files for
// exchange, checking signatures, hashing received packages and the crypto
// menu's file and key commands. The crypto subsystem installs its facade at
// start; until then Initialize raises EAbort (so signing says the crypto
// library is not initialised), no session runs (no signer), key lists keep
// their delimiter, and every other call fails naming what is missing.
class ICryptoManager
{
public:
    virtual ~ICryptoManager() = default;
    // Starts the provider's sessions; raises EAbort when the provider cannot
    // be initialised.
    virtual void Initialize(bool showWarnings, bool forceReload) = 0;
    // True while the sessions run.
    virtual bool Initialized() = 0;
    // Writes a detached signature beside the file, same name with the
    // extension ".sgn"; a provider error is raised as "Ошибка подписания
    // файла «<name>»\r<text>".
    virtual void SignFile(const QString& fileName, bool showDialog) = 0;
    // The subject of the certificate of the active session: the signer the
    // change log records.
    virtual QString CurrentSignID() = 0;
    // True when the signature over the text is valid; with the dialog the user
    // is told each signer and date.
    virtual bool CheckMemSign(const QByteArray& text, const QByteArray& signature, bool showDialog) = 0;
    // The provider's hash of the file as upper-case hexadecimal text.
    virtual QString GetFileHashStr(const QString& fileName) = 0;

    // The crypto menu's file commands, each asking the user for its files.
    virtual void CheckFileSign() = 0;
    virtual void EncryptFile() = 0;
    virtual void DecryptFile() = 0;
    virtual void AttachSignDialog() = 0;
    virtual void DetachSignDialog() = 0;

    // What separates key ids when a key list is written as one text (CR LF).
    virtual QString KeyListDelimeter() = 0;
    // Let the user choose the depository's or the participant's keys; True on OK.
    virtual bool SelectKVBKeys(QString& keyList) = 0;
    virtual bool SelectPersonKeys(const QString& title, QString& keyList) = 0;
};

// The installed facade, or the stand-in that fails.
ICryptoManager& CryptoManager();
// Installs the facade (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
ICryptoManager* SetCryptoManager(ICryptoManager* manager);
