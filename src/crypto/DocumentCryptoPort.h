#pragma once

#include "documents/ports/CryptoManager.h"

// The crypto facade behind the document model's crypto port: document
// signing, the inner-signature check, hashing and the crypto menu's commands
// reach TCryptoManager::Instance() through it.
class TDocumentCryptoPort final : public ICryptoManager
{
public:
    void Initialize(bool showWarnings, bool forceReload) override;
    bool Initialized() override;
    // Signs detached; the signature ends up under the file's name with ".sgn",
    // where the document model looks for it.
    void SignFile(const QString& fileName, bool showDialog) override;
    QString CurrentSignID() override;
    bool CheckMemSign(const QByteArray& text, const QByteArray& signature, bool showDialog) override;
    QString GetFileHashStr(const QString& fileName) override;
    void CheckFileSign() override;
    void EncryptFile() override;
    void DecryptFile() override;
    void AttachSignDialog() override;
    void DetachSignDialog() override;
    QString KeyListDelimeter() override;
    bool SelectKVBKeys(QString& keyList) override;
    bool SelectPersonKeys(const QString& title, QString& keyList) override;
};

// Installs the facade behind the document model's crypto port for the life
// of the program (the port is left with the facade; the facade itself lives
// until the singletons are released).
void InstallDocumentCryptoPort();
