#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <set>

class QTime;
class TAutoIEMonitor;
class TLogFile;

// What the automatic export/import window decides, apart from its widgets:
// the settings of a start, the start checks, the counters, the error list and
// the three logs in the root folder. The window only shows what this says.

// The sides of the mode: import sends OUTBOX to the depository, export
// receives into INBOX.
enum class TAutoIESide { Import, Export };

// The counter: the number before the first "(" of the current text (0 when
// there is none) plus the count, then " (hh:mm:ss)", then " Стоп" when stopped.
QString AutoIECounterText(const QString& current, int count, const QTime& now, bool stopped);

// The mode's SYS settings as one start reads them.
struct TAutoIESettings
{
    QString Root; // with a trailing separator
    int IntervalMs = 0;
    bool LockSemaphore = true;
    QString ExportSemaphoreFile;
    QString ImportSemaphoreFile;
    bool StopImportOnError = true;
    bool StopExportOnError = true;
    bool SkipMessagesWithError = false;
    bool SeparateMode = false;
};

// Reads the nine settings, creating a missing row with its description and
// default; a period that is not an integer raises the conversion error.
TAutoIESettings ReadAutoIESettings();
// Puts the settings into the monitor and the process's engine.
void ApplyAutoIESettings(const TAutoIESettings& settings, TAutoIEMonitor& monitor);
// Both of the above.
void LoadSettings(TAutoIEMonitor& monitor);

// Raises "Должна быть выбрана хотя бы одна задача !" when neither side is chosen.
void CheckAutoIETasks(bool importChosen, bool exportChosen);
// True when the participant serves as a transfer agent and one of the
// document checks is off: the start then asks AutoIETransferAgentQuestion().
bool AutoIETransferAgentChecksIncomplete();
QString AutoIETransferAgentQuestion();

// The folder of the three logs: the stored root, or the default root (where
// the folders go) when the stored value is empty.
QString AutoIELogRoot();

// Which controls are enabled.
struct TAutoIEButtonStates
{
    bool Start = true;
    bool Stop = false;
    bool Close = true;
    bool CheckBoxes = true;
};
TAutoIEButtonStates AutoIEButtonStates(bool running);

// What the Esc key presses: the first enabled of Close, Start, Stop.
enum class TAutoIEEscTarget { None, Close, Start, Stop };
TAutoIEEscTarget AutoIEEscTarget(const TAutoIEButtonStates& states);

// One report of an error as the window must show it.
struct TAutoIEErrorView
{
    bool ShowList = false;        // the list was hidden: grow the window once and show it
    bool Flash = false;           // start the window flashing (no beep)
    bool DeactivateImport = false; // the import side stops for the rest of the run
    bool CounterChanged = false;
    QString Counter;              // the side's new counter text when changed
    bool AddEntry = false;        // an entry goes to the list
    bool Separator = false;       // an empty line before it
    QString Heading;              // "ERROR: " + heading (bold)
    QString Text;                 // the text (indented)
};

// The run's state behind the window: the logs, the import stop, the keys of
// the listed errors.
class TAutoIEWindowLogic
{
public:
    // logRoot: the folder of "errors.log", "auto_import.log", "auto_export.log".
    explicit TAutoIEWindowLogic(const QString& logRoot);
    ~TAutoIEWindowLogic();
    TAutoIEWindowLogic(const TAutoIEWindowLogic&) = delete;
    TAutoIEWindowLogic& operator=(const TAutoIEWindowLogic&) = delete;

    // A new run: no import stop, empty list and keys.
    void BeginRun();
    bool ImportStopped() const { return FImportStop; }
    bool ListShown() const { return FListShown; }

    void Started(TAutoIESide side);
    void Stopped(TAutoIESide side);
    // sideLabel: the text of the side's state label; exporterActive: whether
    // the export exchanger still runs; package/hash: the package the export
    // error belongs to.
    TAutoIEErrorView Error(TAutoIESide side, const QString& text, const QString& sideLabel,
                           const QString& counter, bool stopOnError, bool exporterActive,
                           const QString& packageName = QString(), const QString& packageHash = QString());
    // The side's new counter text; the log line when the count is above 0.
    QString Processed(TAutoIESide side, int count, const QString& counter, bool exporterActive);
    void Log(TAutoIESide side, const QString& text);

    QString LogFileName(TAutoIESide side) const;
    QString ExceptionLogFileName() const;
    // Closes the logs (the lines are on disk).
    void Flush();

private:
    TLogFile& SideLog(TAutoIESide side);

    std::unique_ptr<TLogFile> FExceptionLog;
    std::unique_ptr<TLogFile> FImportLog;
    std::unique_ptr<TLogFile> FExportLog;
    bool FImportStop = false;
    bool FListShown = false;
    int FEntries = 0;
    std::set<QString> FErrorPackageList;
};
