#pragma once

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class QTextEdit;

// The look of one line of the action protocol: error lines ("[ошибка]",
// "[error]" at the start, any case) bold red, warning lines
// ("[предупреждение]", "[warning]") bold blue, others plain.
struct TLogLineStyle {
    bool bold = false;
    QColor color; // invalid: the text's own colour
};
TLogLineStyle LogLineStyle(const QString& line);

// The action protocol window "Протокол действий": long operations report into
// it line by line; closing it only hides it. One window per process, created
// on first use, owned by the application; it belongs to the main thread.
class TLogViewerForm : public QDialog
{
public:
    explicit TLogViewerForm(QWidget* parent = nullptr);

    // Appends the line in its style; btnEnabled enables the Close button. A
    // hidden window comes up when ActionLogShowWindow is set.
    void LogStr(const QString& S, bool btnEnabled);
    void Clear();
    QStringList Lines() const;

    QTextEdit* reLog = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Scrolls to the newest line, the view at the start of the lines.
    void ShowNewestLine();

    QStringList m_lines;
};

// Set while the background exchange mode runs: AddToActionLog then writes
// the program log only and neither creates nor shows the window.
bool OnlineModeActive();
void SetOnlineModeActive(bool active);
// Whether adding a line may bring the window up; True at start.
bool ActionLogShowWindow();
void SetActionLogShowWindow(bool show);

// Writes the line to the program log and, unless the online mode is active,
// appends it to the window, creating the window on first use. The window
// belongs to the main thread: a line from another thread is handed to the main
// thread and appended when that thread next runs its events.
void AddToActionLog(const QString& Line);

namespace ActionLogDetail {
// A printf argument that lives to the end of the call it is made for: texts
// go as UTF-8 for %s, other values as they are.
template <class T>
struct PrintfArg
{
    const T& value;
    const T& get() const { return value; }
};
template <>
struct PrintfArg<QString>
{
    explicit PrintfArg(const QString& text) : utf8(text.toUtf8()) {}
    QByteArray utf8;
    const char* get() const { return utf8.constData(); }
};
} // namespace ActionLogDetail

// The line formatted printf-style (texts for %s), then AddToActionLog.
template <class... Args>
void AddToActionLogFmt(const char* Format, const Args&... args)
{
    AddToActionLog(QString::asprintf(Format, ActionLogDetail::PrintfArg<Args>{args}.get()...));
}

// Empties the window when it exists.
void ClearActionLog();
// Hides the window when it exists.
void CloseActionLog();
// When the window holds text: lets the user read it to the end (modally when
// hidden, else waiting until the user hides it), then empties it.
void FinishActionLog();
// The window's lines; empty when there is no window (and for other threads).
QStringList GetActionLogLines();
// The window, or null before the first line.
TLogViewerForm* ActionLogWindow();
