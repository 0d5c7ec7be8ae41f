#include "mainwindow/ports/CryptoCommands.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingCryptoCommands final : public ICryptoCommands
{
public:
    // Without the crypto subsystem its certificate-directory program is not found.
    bool MCSFound() override { return false; }
    void FireMCS() override { Missing(); }
    bool EditParams() override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Криптографическая подсистема (TCryptoManager) не подключена к программе"));
    }
};

// Must stay above the slot, which is constructed from it.
MissingCryptoCommands gMissing;
TPortSlot<ICryptoCommands> gSlot(gMissing);

} // namespace

ICryptoCommands& CryptoCommands()
{
    return gSlot.Get();
}

ICryptoCommands* SetCryptoCommands(ICryptoCommands* commands)
{
    return gSlot.Set(commands);
}
