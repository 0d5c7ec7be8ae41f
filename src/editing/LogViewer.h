#pragma once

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

// While set, AddToActionLog writes the program log only and neither creates
// nor shows the window (the unattended modes set it while they run).
bool ActionLogQuiet();
void SetActionLogQuiet(bool quiet);
// Whether adding a line may bring the window up; True at start.
bool ActionLogShowWindow();
void SetActionLogShowWindow(bool show);

// Writes the line to the program log and, unless quiet, appends it to the
// window, creating the window on first use.
void AddToActionLog(const QString& Line);
// Empties the window when it exists.
void ClearActionLog();
// Hides the window when it exists.
void CloseActionLog();
// When the window holds text: lets the user read it modally, then empties it.
void FinishActionLog();
// The window's lines; empty when there is no window.
QStringList GetActionLogLines();
// The window, or null before the first line.
TLogViewerForm* ActionLogWindow();
