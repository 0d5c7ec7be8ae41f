#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;
class TAutoIEMonitor;
class TAutoIEWindowLogic;
class TExchangeReporter;
enum class TAutoIESide;

// The window of the automatic export/import mode: chooses the sides, starts
// and stops the mode and shows per side its state, its counter and the
// run's errors. What it shows is decided by TAutoIEWindowLogic; the window
// owns the mode's monitor while it is open and refuses to close while the
// mode runs.
class TAutoExportImportForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAutoExportImportForm(QWidget* owner = nullptr);
    ~TAutoExportImportForm() override;

    TAutoIEMonitor& Monitor() { return *FAutoIEMonitor; }
    // The start: checks, settings, then the mode; a failure is shown as a
    // warning and leaves the mode stopped.
    void Start();
    void Stop();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartChecked();
    void ApplyButtonStates();
    bool CanClose() const;
    void Closing();
    TAutoIESide SideOf(TExchangeReporter* sender) const;
    QLabel* StateLabel(TAutoIESide side) const;
    QLabel* CountLabel(TAutoIESide side) const;
    bool ExporterActive(TExchangeReporter* sender) const;

    void HandleStart(TExchangeReporter* sender);
    void HandleStop(TExchangeReporter* sender);
    void HandleError(TExchangeReporter* sender, const QString& text);
    void HandleProcessed(TExchangeReporter* sender, int count);
    void HandleLog(TExchangeReporter* sender, const QString& text);

    std::unique_ptr<TAutoIEMonitor> FAutoIEMonitor;
    std::unique_ptr<TAutoIEWindowLogic> FLogic;
    bool FClosed = false;

    QWidget* FTopPanel = nullptr;
    QLabel* lbStartDate = nullptr;
    QCheckBox* cbAutoImport = nullptr;
    QLabel* lbAutoImportState = nullptr;
    QLabel* lbAutoImportCount = nullptr;
    QCheckBox* cbAutoExport = nullptr;
    QLabel* lbAutoExportState = nullptr;
    QLabel* lbAutoExportCount = nullptr;
    QTextEdit* reErrorLog = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnClose = nullptr;
};

// Opens the window modally over the owner, the process's flag of the window
// set while it is shown (cleared also after a failure).
void ShowAutoExportImportForm(QWidget* owner);
