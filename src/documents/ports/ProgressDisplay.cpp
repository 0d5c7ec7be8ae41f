/*
 * Passes progress reports from long document work to the installed window, or to a fallback that
 * throws when there is none.
 */
#include "documents/ports/ProgressDisplay.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingProgressDisplay final : public IProgressDisplay
{
public:
    void ShowProgress(int, const QString&, bool) override { Missing(); }
    // Hiding throws too, even if nothing was shown, so cleanup code that calls it without a window
    // must expect an exception.
    void HideProgress() override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Окно хода выполнения (ShowProgress) не подключено к программе"));
    }
};

MissingProgressDisplay gMissing_ProgressDisplay;
TPortSlot<IProgressDisplay> gSlot_ProgressDisplay(gMissing_ProgressDisplay);

} // namespace

IProgressDisplay& ProgressDisplay()
{
    return gSlot_ProgressDisplay.Get();
}

IProgressDisplay* SetProgressDisplay(IProgressDisplay* display)
{
    return gSlot_ProgressDisplay.Set(display);
}
