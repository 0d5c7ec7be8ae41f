#include "mainwindow/ports/ProgramSettings.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingProgramSettings final : public IProgramSettings
{
public:
    // False would read as a dialog the user did not confirm, hence the exception.
    bool EditProgramSettings() override { Missing(); }
    bool ShowGlobalProps(int, int, bool) override { Missing(); }
    void ShowCryptoSessions() override { Missing(); }
    void ShowDatabaseDialog() override { Missing(); }
    void ShowSupportSummary() override { Missing(); }
    void ShowAbout() override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Окна параметров и обслуживания программы не подключены к программе"));
    }
};

MissingProgramSettings gMissing_ProgramSettings;
TPortSlot<IProgramSettings> gSlot_ProgramSettings(gMissing_ProgramSettings);

} // namespace

IProgramSettings& ProgramSettings()
{
    return gSlot_ProgramSettings.Get();
}

IProgramSettings* SetProgramSettings(IProgramSettings* settings)
{
    return gSlot_ProgramSettings.Set(settings);
}
