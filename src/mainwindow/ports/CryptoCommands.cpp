#include "mainwindow/ports/CryptoCommands.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingCryptoCommands final : public ICryptoCommands
{
public:
    bool MCSFound() override { Missing(); }
    void FireMCS() override { Missing(); }
    bool EditParams() override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Криптографическая подсистема (TCryptoManager) не подключена к программе"));
    }
};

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
