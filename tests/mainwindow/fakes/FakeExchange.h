/*
 * Puts one object in place of three program-wide services at once for as long as it lives. The
 * constructor installs it and keeps what was there before, and the destructor puts that back, so
 * code that looks the services up reaches the fake without being handed it. Commands and opened
 * directories are recorded as lines in calls, while the mode, the monitor state and the
 * participant editor are fields that a test sets.
 */
#pragma once

#include "mainwindow/ports/Directories.h"
#include "mainwindow/ports/ExchangeCommands.h"
#include "mainwindow/ports/ExchangeModes.h"

#include "core/data/DataSet.h"

#include <QStringList>

#include <functional>

// The exchange subsystem and the directories for the commands' tests:
// a configured mode, recorded runs and directory windows, the directory
// types named "Dir<type>".
class FakeExchange final : public IExchangeModes, public IExchangeCommands, public IDirectories
{
public:
    // Each setter hands back the service it replaces, kept for the destructor. When fakes are
    // nested, the inner one must be destroyed first, or an older pointer would be put back over a
    // newer one.
    FakeExchange()
        : m_modes(SetExchangeModes(this))
        , m_commands(SetExchangeCommands(this))
        , m_directories(SetDirectories(this))
    {
    }
    ~FakeExchange() override
    {
        SetExchangeModes(m_modes);
        SetExchangeCommands(m_commands);
        SetDirectories(m_directories);
    }

    TExchangeOperMode GetOperMode() override { return mode; }
    bool CheckOperMode(TExchangeOperMode required) override
    {
        // The required mode is recorded as the integer of its enum value, whether or not it
        // matches the configured one.
        calls << QStringLiteral("CheckOperMode %1").arg(int(required));
        return required == mode;
    }

    void ReceiveDocs() override { calls << QStringLiteral("ReceiveDocs"); }
    void ShowAutoExportImportForm() override { calls << QStringLiteral("AutoExportImport"); }
    void SendOrderStateRequest() override { calls << QStringLiteral("SendOrderStateRequest"); }
    void StartStopOnlineMode() override { calls << QStringLiteral("StartStopOnlineMode"); }
    void ShowDeliveryConfirmations() override { calls << QStringLiteral("DeliveryConfirmations"); }
    bool OnlineMonitorActive() override { return monitorActive; }
    void StopOnlineExchange() override { calls << QStringLiteral("StopOnlineExchange"); }
    void AutoStartOnlineModeAtLogin() override { calls << QStringLiteral("AutoStart"); }

    QString DirectoryTypeToStr(int type) override { return QStringLiteral("Dir%1").arg(type); }
    void ShowDirectory(int type) override { calls << QStringLiteral("ShowDirectory %1").arg(type); }
    // Records the participant's code and edit state; the test's editor (none:
    // cancelled) changes the row and answers.
    bool EditParticipantItem(TDataSet& row) override
    {
        // Written before the editor runs, so the line shows the row as the command passed it:
        // "edit" proves that the row was already in edit state.
        calls << QStringLiteral("EditParticipantItem %1 %2")
                     .arg(row.FieldByName(QStringLiteral("person_code")).AsString())
                     .arg(row.State() == dsEdit ? QStringLiteral("edit") : QStringLiteral("not edit"));
        // Calling an empty std::function would throw, hence the test first; without an editor the
        // result is false, the same as a cancelled dialog.
        return editParticipant ? editParticipant(row) : false;
    }
    std::function<bool(TDataSet& row)> editParticipant;

    TExchangeOperMode mode = TExchangeOperMode::omUser;
    bool monitorActive = false;
    QStringList calls;

private:
    IExchangeModes* m_modes;
    IExchangeCommands* m_commands;
    IDirectories* m_directories;
};
