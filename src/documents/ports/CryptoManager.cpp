#include "documents/ports/CryptoManager.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "documents/ports/PortSlot.h"

namespace {

const char kMissing[] = "Криптографическая подсистема (TCryptoManager) не подключена к программе";

class MissingCryptoManager final : public ICryptoManager
{
public:
    // Throws EAbort rather than the Exception of Missing(), so callers can tell a failed start
    // from a failed operation.
    void Initialize(bool, bool) override { throw EAbort(QString::fromUtf8(kMissing)); }
    bool Initialized() override { return false; }
    void SignFile(const QString&, bool) override { Missing(); }
    // No session runs, so there is no signer.
    QString CurrentSignID() override { return QString(); }
    bool CheckMemSign(const QByteArray&, const QByteArray&, bool) override { Missing(); }
    QString GetFileHashStr(const QString&) override { Missing(); }
    void CheckFileSign() override { Missing(); }
    void EncryptFile() override { Missing(); }
    void DecryptFile() override { Missing(); }
    void AttachSignDialog() override { Missing(); }
    void DetachSignDialog() override { Missing(); }
    QString KeyListDelimeter() override { return QStringLiteral("\r\n"); }
    bool SelectKVBKeys(QString&) override { Missing(); }
    bool SelectPersonKeys(const QString&, QString&) override { Missing(); }

private:
    // Being [[noreturn]], it lets value-returning methods such as CheckMemSign end here without a
    // return.
    [[noreturn]] static void Missing() { throw Exception(QString::fromUtf8(kMissing)); }
};

MissingCryptoManager gMissing_CryptoManager;
TPortSlot<ICryptoManager> gSlot_CryptoManager(gMissing_CryptoManager);

} // namespace

ICryptoManager& CryptoManager()
{
    return gSlot_CryptoManager.Get();
}

ICryptoManager* SetCryptoManager(ICryptoManager* manager)
{
    return gSlot_CryptoManager.Set(manager);
}
