/*
 * Hands out the installed main window, or a fallback whose methods throw while none is set. Both
 * functions go through one atomic slot, so a swap takes effect at the next call.
 */
#include "documents/ports/MainWindow.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingMainWindow final : public IMainWindow
{
public:
    void ShowSendDocsForm() override { Missing(); }
    void RefreshDocList() override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Главное окно программы (TfrmMain) не подключено к документам"));
    }
};

MissingMainWindow gMissing_MainWindow;
TPortSlot<IMainWindow> gSlot_MainWindow(gMissing_MainWindow);

} // namespace

IMainWindow& MainWindow()
{
    return gSlot_MainWindow.Get();
}

IMainWindow* SetMainWindow(IMainWindow* window)
{
    // Returns null, not the fallback, on first installation.
    return gSlot_MainWindow.Set(window);
}
