/*
 * Turns the stored settings into the configuration of the automatic exchange and works out what
 * its window shows and logs. ReadAutoIESettings collects the values and ApplyAutoIESettings hands
 * them to the monitor and the shared engine. During a run TAutoIEWindowLogic takes the events of
 * the import and export sides, writes them to the log files and returns a new counter text or an
 * error view for the caller to show. BeginRun clears the stop mark and the error bookkeeping of
 * the previous run, so it belongs before a run's first event.
 */
#include "exchange/autoie/AutoIEWindowLogic.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/files/FileUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/log/ZeltLogUtil.h"
#include "documents/reference/ParticipantLookups.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/background/OnlineMonitor.h"

#include <QTime>

namespace {

const QString kSys = QStringLiteral("SYS");
const QString kYes = QStringLiteral("YES");
// The leading space matters: the mark is appended directly after the closing bracket of the
// counter.
const QString kStop = QStringLiteral(" Стоп");

QString Setting(const QString& name, const QString& description, const QString& defaultValue)
{
    return GetControlVar(kSys, name, description, true, defaultValue);
}

} // namespace

// The running total is kept in the text itself: the number before the bracket is read back and
// count is added. "12 (10:15:00)" with count 3 gives "15 (...)" with the new time. A text without
// a bracket, or with something other than a number before it, starts again from 0. The stop mark
// stands after the bracket, so it does not disturb the next reading.
QString AutoIECounterText(const QString& current, int count, const QTime& now, bool stopped)
{
    int before = 0;
    const int bracket = current.indexOf(QLatin1Char('('));
    if (bracket >= 0) {
        bool ok = false;
        const int value = current.left(bracket).trimmed().toInt(&ok);
        if (ok)
            before = value;
    }
    QString text = QStringLiteral("%1 (%2)").arg(before + count).arg(now.toString(QStringLiteral("hh:mm:ss")));
    if (stopped)
        text += kStop;
    return text;
}

TAutoIESettings ReadAutoIESettings()
{
    TAutoIESettings s;
    const QString defaultRoot = DefaultAutoIERoot();
    // Read before the semaphore settings, whose defaults are built from it; the trailing delimiter
    // lets folder and file names be appended directly.
    s.Root = AddPathDelimiter(Setting(QStringLiteral("AUTOIEROOT"),
                                      QStringLiteral("Корневая папка для авто импорта/экспорта"), defaultRoot));
    const QString period = Setting(QStringLiteral("AUTOIEPERIOD"),
                                   QStringLiteral("Период опроса для авто импорта/экспорта"), QStringLiteral("60"));
    bool ok = false;
    const int seconds = period.trimmed().toInt(&ok);
    // A period that is not a whole number stops the reading here with an exception, so no
    // half-filled settings reach the monitor or the engine.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(period));
    // The setting is in seconds, the monitor's interval in milliseconds: the default "60" becomes
    // 60000.
    s.IntervalMs = seconds * 1000;
    // The comparison is exact, here and for the other flags: any text but "YES", even "yes",
    // counts as off.
    s.LockSemaphore = Setting(QStringLiteral("AUTOIELOCKSEMAPHORE"),
                              QStringLiteral("Блокировать файл-семафор при авто импорте/экспорте"), kYes)
                      == kYes;
    // The semaphores lie under the shared root every workstation uses, not in
    // the documents folder of whichever workstation happened to read them first.
    s.ExportSemaphoreFile = Setting(QStringLiteral("AUTOEXPORTSEMAPHOREFILE"), QStringLiteral("Файл - семафор авто экспорта"),
                                    s.Root + AutoIEFolders::ExportSemaphore);
    s.ImportSemaphoreFile = Setting(QStringLiteral("AUTOIMPORTSEMAPHOREFILE"), QStringLiteral("Файл - семафор авто импорта"),
                                    s.Root + AutoIEFolders::ImportSemaphore);
    s.StopImportOnError = Setting(QStringLiteral("AUTOIMPORTSTOPONERROR"),
                                  QStringLiteral("Прерывать автоимпорт при ошибках во входящих документах"), kYes)
                          == kYes;
    s.StopExportOnError =
        Setting(QStringLiteral("AUTOEXPORTSTOPONERROR"), QStringLiteral("Прерывать автоэкспорт при ошибках"), kYes) == kYes;
    s.SkipMessagesWithError = Setting(QStringLiteral("AUTOEXPORTSKIPMSGWITHERROR"),
                                      QStringLiteral("Запрет выгрузки ошибочных файлов в папку INBOX"),
                                      QStringLiteral("NO"))
                              == kYes;
    s.SeparateMode = Setting(QStringLiteral("AUTOIESEPARATEMODE"),
                             QStringLiteral("Раздельный режим работы авто экспорта/импорта"), QStringLiteral("NO"))
                     == kYes;
    return s;
}

// Expects s.Root to end with a delimiter, as ReadAutoIESettings leaves it, because the folder
// names are appended as they are.
void ApplyAutoIESettings(const TAutoIESettings& s, TAutoIEMonitor& monitor)
{
    monitor.ImportPath = s.Root + QStringLiteral("OUTBOX");
    monitor.ExportPath = s.Root + QStringLiteral("INBOX");
    monitor.SetInterval(s.IntervalMs);
    TAutoIEEngine& engine = GetAutoIEEngine();
    engine.SetProcessedPath(s.Root + QStringLiteral("SENT"));
    engine.SetErrorPath(s.Root + QStringLiteral("ERRORS"));
    // The engine starts with empty semaphore names, and an empty name makes LockSemaphoreFile
    // succeed without a file; a process that has not set the names therefore works without
    // locking.
    if (s.LockSemaphore) {
        engine.SetSemaphoreFileName(aetExport, s.ExportSemaphoreFile);
        engine.SetSemaphoreFileName(aetImport, s.ImportSemaphoreFile);
    }
    monitor.StopImportOnError = s.StopImportOnError;
    monitor.StopExportOnError = s.StopExportOnError;
    monitor.SkipMessagesWithError = s.SkipMessagesWithError;
    monitor.SeparateMode = s.SeparateMode;
}

void LoadSettings(TAutoIEMonitor& monitor)
{
    ApplyAutoIESettings(ReadAutoIESettings(), monitor);
}

void CheckAutoIETasks(bool importChosen, bool exportChosen)
{
    if (!importChosen && !exportChosen)
        throw Exception(QStringLiteral("Должна быть выбрана хотя бы одна задача !"));
}

bool AutoIETransferAgentChecksIncomplete()
{
    // The own code is bound, not formatted into the statement.
    const int agents = GetParamValue(QStringLiteral("select count(*) from q_registrators where person_code = :P0 "
                                                    "and ta_agreement = 'Y' and Agr_of_sign = 'Y'"),
                                     {GetOwnCode()})
                           .toInt();
    // Without a registrator that has both flags set to 'Y' the checks are not required, and their
    // settings are not even read.
    if (agents <= 0)
        return false;
    struct Check
    {
        const char* name;
        const char* description;
        const char* defaultValue;
    };
    // Four of the five defaults are "NO", so where these settings have not been stored yet the
    // answer is true until someone switches them on.
    static const Check checks[] = {
        {"VALIDATE_AT_LOADING", "Проверять формат загружаемых документов", "YES"},
        {"CHECK_SENDER_SIGN", "Проверять подпись отправителя", "NO"},
        {"CHECK_DOVER_DATE", "Проверять срок действия доверенности участника транзита", "NO"},
        {"CHECK_REQV", "Проверять соответствие лицевого счета и информации об участнике транзита сертификату", "NO"},
        {"CHECK_OWN_DOC", "Проверять, что получен документ, относящийся к Вашей организации", "NO"},
    };
    bool incomplete = false;
    // Every row is read, so that the missing ones are all created.
    for (const Check& c : checks)
        if (Setting(QString::fromUtf8(c.name), QString::fromUtf8(c.description), QString::fromUtf8(c.defaultValue)) != kYes)
            incomplete = true;
    return incomplete;
}

QString AutoIETransferAgentQuestion()
{
    return QStringLiteral("Должны быть установлены все флажки в области \"Проверки\" на закладке \"Документы\" формы "
                          "\"Параметры ПО \"Талв\"\" для выполнения полного контроля ЭД по договору об оказании "
                          "трансфер-агентских услуг.\n\rОтложить старт режима \"Авто экспорт-импорт\"?");
}

QString AutoIELogRoot()
{
    const QString stored = GetControlVar(kSys, QStringLiteral("AUTOIEROOT"));
    // An empty value would put the logs at the file-system root.
    return AddPathDelimiter(stored.trimmed().isEmpty() ? DefaultAutoIERoot() : stored);
}

// While running, just Stop is available; when idle, everything except Stop.
TAutoIEButtonStates AutoIEButtonStates(bool running)
{
    TAutoIEButtonStates s;
    s.Start = !running;
    s.Stop = running;
    s.Close = !running;
    s.CheckBoxes = !running;
    return s;
}

// The order of the tests sets the priority. With the states from AutoIEButtonStates an idle window
// gives Close, although Start is set too, and a running one gives Stop.
TAutoIEEscTarget AutoIEEscTarget(const TAutoIEButtonStates& states)
{
    if (states.Close)
        return TAutoIEEscTarget::Close;
    if (states.Start)
        return TAutoIEEscTarget::Start;
    if (states.Stop)
        return TAutoIEEscTarget::Stop;
    return TAutoIEEscTarget::None;
}

// Each side has its own log, while errors.log collects the errors of both.
TAutoIEWindowLogic::TAutoIEWindowLogic(const QString& logRoot)
    : FExceptionLog(std::make_unique<TLogFile>()),
      FImportLog(std::make_unique<TLogFile>()),
      FExportLog(std::make_unique<TLogFile>())
{
    const QString root = AddPathDelimiter(logRoot);
    FExceptionLog->SetFileName(root + QStringLiteral("errors.log"));
    FImportLog->SetFileName(root + QStringLiteral("auto_import.log"));
    FExportLog->SetFileName(root + QStringLiteral("auto_export.log"));
}

TAutoIEWindowLogic::~TAutoIEWindowLogic() = default;

// FListShown is not reset here, so a later run does not ask for the error list to be shown again.
void TAutoIEWindowLogic::BeginRun()
{
    FImportStop = false;
    FErrorPackageList.clear();
    FEntries = 0;
}

TLogFile& TAutoIEWindowLogic::SideLog(TAutoIESide side)
{
    return side == TAutoIESide::Import ? *FImportLog : *FExportLog;
}

QString TAutoIEWindowLogic::LogFileName(TAutoIESide side) const
{
    return side == TAutoIESide::Import ? FImportLog->FileName() : FExportLog->FileName();
}

QString TAutoIEWindowLogic::ExceptionLogFileName() const
{
    return FExceptionLog->FileName();
}

void TAutoIEWindowLogic::Started(TAutoIESide side)
{
    SideLog(side).LogStr(side == TAutoIESide::Import ? QStringLiteral("Start: AutoImport")
                                                     : QStringLiteral("Start: AutoExport"));
}

// Closes this side's log alone; the other side may still be writing, and the shared error log is
// left to Flush.
void TAutoIEWindowLogic::Stopped(TAutoIESide side)
{
    TLogFile& log = SideLog(side);
    log.LogStr(side == TAutoIESide::Import ? QStringLiteral("Stop: AutoImport") : QStringLiteral("Stop: AutoExport"));
    log.Close();
}

// Builds the window's reaction to one error: whether to open the list, flash, change the counter,
// stop the import or add an entry. The caller has to carry it out; DeactivateImport, for one, is
// just a request in the returned view.
TAutoIEErrorView TAutoIEWindowLogic::Error(TAutoIESide side, const QString& text, const QString& sideLabel,
                                           const QString& counter, bool stopOnError, bool exporterActive,
                                           const QString& packageName, const QString& packageHash)
{
    TAutoIEErrorView view;
    // Asked for once, at the first error this object sees.
    if (!FListShown) {
        FListShown = true;
        view.ShowList = true;
    }
    QString heading;
    QString key;
    if (side == TAutoIESide::Import) {
        if (stopOnError) {
            view.CounterChanged = true;
            // A count of 0 keeps the total and renews the time: "7 (10:00:00)" becomes "7
            // (10:05:00)" plus the stop mark. An import error that does not stop the import leaves
            // the counter alone.
            view.Counter = AutoIECounterText(counter, 0, QTime::currentTime(), false) + kStop;
            // Remembered until the next BeginRun, so that Processed keeps showing the stop mark on
            // the import counter.
            FImportStop = true;
            view.Flash = true;
            view.DeactivateImport = true;
        }
        heading = sideLabel;
    } else {
        view.Flash = stopOnError;
        view.CounterChanged = true;
        // The mark follows the exporter's actual state, not stopOnError, which on this side just
        // controls the flashing.
        view.Counter = AutoIECounterText(counter, 0, QTime::currentTime(), !exporterActive);
        heading = sideLabel + QStringLiteral(" [%1]").arg(packageName);
        key = packageHash;
    }
    // Logged before the duplicate check, so the files also record the repeats that the list leaves
    // out.
    SideLog(side).LogStr(QStringLiteral("ERROR: ") + text);
    FExceptionLog->LogStr(text);

    // An export package that fails turn after turn gets one list entry per run, recognised by its
    // hash. Import errors have no key, and neither does an export error with an empty hash, so
    // each of those is added. A repeat still returns the flash and counter changes set above.
    if (!key.isEmpty() && FErrorPackageList.count(key))
        return view;
    if (!key.isEmpty())
        FErrorPackageList.insert(key);
    view.AddEntry = true;
    // Separates an entry from the one before it; the first entry after BeginRun gets none.
    view.Separator = FEntries > 0;
    view.Heading = QStringLiteral("ERROR: ") + heading;
    view.Text = text;
    ++FEntries;
    return view;
}

// A turn that handled nothing writes no log line but still renews the time in the counter, which
// shows that polling goes on.
QString TAutoIEWindowLogic::Processed(TAutoIESide side, int count, const QString& counter, bool exporterActive)
{
    const bool stopped = side == TAutoIESide::Import ? FImportStop : !exporterActive;
    if (count > 0)
        SideLog(side).LogStr(QStringLiteral("  Processed %1 package").arg(count));
    return AutoIECounterText(counter, count, QTime::currentTime(), stopped);
}

// The text goes both to the side's own file, indented, and to LogMsg, unindented.
void TAutoIEWindowLogic::Log(TAutoIESide side, const QString& text)
{
    SideLog(side).LogStr2(QStringLiteral("  ") + text);
    LogMsg(text);
}

void TAutoIEWindowLogic::Flush()
{
    FExceptionLog->Close();
    FImportLog->Close();
    FExportLog->Close();
}
