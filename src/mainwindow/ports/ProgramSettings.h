#pragma once

// The program's settings and maintenance windows as the main window's
// commands open them: the settings dialog, the crypto sessions, the database
// dialog, the support summary and the About window. They lie above the main
// window, the exchange and the crypto facade; the program installs them at
// start (InstallProgramSettings). Until then every call fails naming what is
// missing.
class IProgramSettings
{
public:
    virtual ~IProgramSettings() = default;
    // The settings command: refuses without the right SETSETTINGS or while the
    // background mode runs, holds the settings lock while the dialog is open;
    // True when the dialog was confirmed.
    virtual bool EditProgramSettings() = 0;
    // The settings dialog with the pages of the mask enabled, opened on the
    // page, refused as the settings command refuses (right, background mode,
    // lock); True when confirmed.
    virtual bool ShowGlobalProps(int pageMask, int pageIndex, bool allowPageSwitching) = 0;
    // The list of running crypto sessions.
    virtual void ShowCryptoSessions() = 0;
    // "Оптимизация базы данных": the database page alone.
    virtual void ShowDatabaseDialog() = 0;
    // The summary of the workstation for the depository's support.
    virtual void ShowSupportSummary() = 0;
    virtual void ShowAbout() = 0;
};

// The page mask bit and the index of the settings page "Ввод - вывод".
constexpr int kSettingsPageMaskInputOutput = 4;
constexpr int kSettingsPageInputOutput = 3;

// The installed windows, or the stand-in.
IProgramSettings& ProgramSettings();
// Installs the windows (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
IProgramSettings* SetProgramSettings(IProgramSettings* settings);
