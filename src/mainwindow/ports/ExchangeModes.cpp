#include "mainwindow/ports/ExchangeModes.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingExchangeModes final : public IExchangeModes
{
public:
    TExchangeOperMode GetOperMode() override { Missing(); }
    // A plain false would mean that the user has already been told the reason.
    bool CheckOperMode(TExchangeOperMode) override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Режимы обмена (подсистема обмена с депозитарием) не подключены к программе"));
    }
};

MissingExchangeModes gMissing_ExchangeModes;
TPortSlot<IExchangeModes> gSlot_ExchangeModes(gMissing_ExchangeModes);

} // namespace

IExchangeModes& ExchangeModes()
{
    return gSlot_ExchangeModes.Get();
}

IExchangeModes* SetExchangeModes(IExchangeModes* modes)
{
    return gSlot_ExchangeModes.Set(modes);
}
