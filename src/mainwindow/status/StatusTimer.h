#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class TKVBQuery;

// What the status timer asks of the main window.
class IStatusView
{
public:
    virtual ~IStatusView() = default;
    // True while the window is not minimised and the document list window is the active form.
    virtual bool WorkAllowed() = 0;
    // Panels: 0 the ticking dots, 1 the exchange mode, 2 the new-messages mark.
    virtual void SetPanelText(int panel, const QString& text) = 0;
    // Shows or hides the picture and the menu item that say a directory update waits.
    virtual void SetNeedUpdate(bool waiting) = 0;
    virtual void SetTimerEnabled(bool enabled) = 0;
};

// The status-bar timer of the main window (every 3000 ms). Every tick adds a
// dot; every fourth tick (the first already, the counter starting at 2) it
// reads on its own connection the exchange mode and whether a lock of that
// mode is held, and while that lock is active whether error messages came
// since the last the user saw; at most every 120 seconds it looks for
// directory updates received and not applied. While it works, the timer is
// stopped and the program log drops what this thread writes (its own SQL
// trace); lines of other threads are kept. A failing step raises an error
// whose text is the step's name followed by the failure's text.
class TStatusTimer
{
public:
    static constexpr int IntervalMs = 3000;
    static constexpr int DictUpdateLookSeconds = 120;

    TStatusTimer(IStatusView& view, const QSqlDatabase& connection);
    ~TStatusTimer();

    // The tick counter (the status bar's Tag).
    int Tag = 2;
    // The earliest moment of the next look for directory updates.
    QDateTime NextDictUpdateLook;

    void Tick();

private:
    void Work(QString& step);
    // The first value of the statement's one row.
    QVariant Value(const QString& sql);
    bool DictUpdateHintState();

    IStatusView& m_view;
    std::unique_ptr<TKVBQuery> SB_Qry;
};
