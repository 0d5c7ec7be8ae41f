/*
 * Replaces cryptography with a plain text rule: a signature is a fixed prefix followed by the
 * signed bytes, so signing and checking agree without keys. The constructor installs the object
 * and keeps the manager it displaced, which the destructor puts back. The two fail flags are read
 * at each call, so a test can switch a failure on midway.
 */
#pragma once

#include "core/Exceptions.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/CryptoManager.h"

#include <QFile>
#include <QStringList>

// Signs a file by writing "signature of <its content>" into its ".sgn" file;
// the subject is settable. Records the files signed; can be told to fail.
class FakeCryptoManager final : public ICryptoManager
{
public:
    FakeCryptoManager() : m_previous(SetCryptoManager(this)) {}
    ~FakeCryptoManager() override { SetCryptoManager(m_previous); }

    void Initialize(bool, bool) override { m_initialized = true; }
    bool Initialized() override { return m_initialized; }
    void SignFile(const QString& fileName, bool) override
    {
        // Refuses before any file is touched, so neither a sign file nor an entry in signedFiles
        // results.
        if (failSigning)
            throw Exception(QStringLiteral("Ошибка подписания файла «%1»\rключ недоступен").arg(fileName));
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Ошибка подписания файла «%1»\rфайла нет").arg(fileName));
        // Opening for writing truncates, so signing the same file again replaces its earlier
        // signature.
        QFile sign(SignFileName(fileName));
        if (!sign.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Ошибка подписания файла «%1»\rподпись не записана").arg(fileName));
        // A file holding "abc" gets "signature of abc", which CheckMemSign accepts for the text
        // "abc" and rejects for other text.
        sign.write("signature of " + file.readAll());
        // Reached only after both files opened, so failed attempts are not listed.
        signedFiles << fileName;
    }
    QString CurrentSignID() override
    {
        if (failCurrentSignID)
            throw Exception(QStringLiteral("Сеанс криптопровайдера закрыт"));
        return subject;
    }
    bool CheckMemSign(const QByteArray& text, const QByteArray& signature, bool) override
    {
        return signature == "signature of " + text;
    }
    QString GetFileHashStr(const QString& fileName) override { return QStringLiteral("HASH:") + fileName; }
    void CheckFileSign() override {}
    void EncryptFile() override {}
    void DecryptFile() override {}
    void AttachSignDialog() override {}
    void DetachSignDialog() override {}
    QString KeyListDelimeter() override { return QStringLiteral("\r\n"); }
    bool SelectKVBKeys(QString&) override { return false; }
    bool SelectPersonKeys(const QString&, QString&) override { return false; }

    QString subject = QStringLiteral("CN=Иванов Иван, O=Депонент");
    bool failSigning = false;
    bool failCurrentSignID = false;
    QStringList signedFiles;

private:
    ICryptoManager* m_previous;
    bool m_initialized = false;
};
