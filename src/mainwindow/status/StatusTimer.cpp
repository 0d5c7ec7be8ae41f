/*
 * Drives the status bar from a periodic tick: it shows the dots and, on every fourth tick, queries
 * the database and updates the other panels. Tick handles the counter, the timer stop and the
 * error report, while Work runs the queries in order and records the current step. The queries
 * share one SB_Qry, so a result must be copied out before the next statement.
 */
#include "mainwindow/status/StatusTimer.h"

#include "core/Clock.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/messages/SystemMessageUtils.h"

#include <array>

namespace {

// The stored codes of the exchange modes and the names the status bar shows.
const std::array<const char*, 3> kModeCodes = {"USER", "AUTOIE", "ONLINE"};
const std::array<const char*, 3> kModeNames = {"Пользовательский", "Авто экспорт-импорт", "Фоновый"};
// The lock type held while a mode runs, by mode (none for USER).
const std::array<const char*, 3> kModeLocks = {nullptr, "AUTO_IE", "ONLINE"};

// An empty or missing value is the default mode, USER.
int ModeIndex(const QString& code)
{
    if (code.isEmpty())
        return 0;
    for (std::size_t i = 0; i < kModeCodes.size(); ++i) {
        if (code == QLatin1String(kModeCodes[i]))
            return int(i);
    }
    // An unknown code gives 3, one past the arrays: Work then looks for no lock and shows the code
    // itself.
    return int(kModeCodes.size());
}

// Pauses the program log for the calling thread while it lives.
class TLogPause
{
public:
    TLogPause() { GetLogFile()->Pause(); }
    ~TLogPause() { GetLogFile()->Resume(); }
};

} // namespace

// Yesterday's time makes the first Work that gets that far look for directory updates at once.
TStatusTimer::TStatusTimer(IStatusView& view, const QSqlDatabase& connection)
    : NextDictUpdateLook(Clock::now().addDays(-1))
    , m_view(view)
    , SB_Qry(std::make_unique<TKVBQuery>(connection))
{
    SB_Qry->SetName(QStringLiteral("SB_Qry"));
    SB_Qry->SetParamCheck(false);
}

// Defined here, where TKVBQuery is a complete type, as the unique_ptr needs to delete it.
TStatusTimer::~TStatusTimer() = default;

QVariant TStatusTimer::Value(const QString& sql)
{
    SB_Qry->Close();
    SB_Qry->SetSQLText(sql);
    SB_Qry->Open();
    const QVariant value = SB_Qry->IsEmpty() ? QVariant() : SB_Qry->Fields(0).Value();
    SB_Qry->Close();
    return value;
}

bool TStatusTimer::DictUpdateHintState()
{
    try {
        SB_Qry->Close();
        SB_Qry->SetSQLText(QStringLiteral("select * from s_update_log where applied = 'N'"));
        SB_Qry->Open();
        const bool waiting = !SB_Qry->IsEmpty();
        SB_Qry->Close();
        return waiting;
    } catch (const std::exception&) {
        // A failed look counts as no update waiting, so it does not end the tick with an error.
        SB_Qry->Close();
        return false;
    }
}

void TStatusTimer::Tick()
{
    // From the initial 2 the first tick gives 3 and works; Tag then becomes -1, and the next ticks
    // give 0, 1, 2 and 3, so the fourth works again.
    ++Tag;
    m_view.SetPanelText(0, Tag > 0 ? QStringLiteral(". ").repeated(Tag) : QString());
    if (Tag <= 2)
        return;

    m_view.SetTimerEnabled(false);
    // Reset before the work, so a failure also waits a full round of ticks.
    Tag = -1;
    QString step;
    try {
        // Lives inside the try block, so unwinding resumes the log before a handler runs.
        TLogPause pause;
        Work(step);
    } catch (const Exception& e) {
        m_view.SetTimerEnabled(true);
        throw Exception(step + e.message());
    } catch (const std::exception& e) {
        m_view.SetTimerEnabled(true);
        throw Exception(step + QString::fromUtf8(e.what()));
    }
    m_view.SetTimerEnabled(true);
}

void TStatusTimer::Work(QString& step)
{
    step = QStringLiteral("1");
    if (!m_view.WorkAllowed())
        return;

    step = QStringLiteral("Beg OPERMODE");
    const QString code = Value(QStringLiteral("select VarValue from control where systemid = 'SYS' and varname ='OPERMODE'"))
                             .toString()
                             .trimmed();
    step = QStringLiteral("OPERMODE");
    const int mode = ModeIndex(code);
    // Leaving here or after the lock query keeps panels 1 and 2 as they were.
    if (!m_view.WorkAllowed())
        return;

    QString activity;
    bool active = false;
    if (mode < int(kModeLocks.size()) && kModeLocks[mode]) {
        step = QStringLiteral("Beg lock_type");
        const int locks = Value(QStringLiteral("select count(*) n from locks where lock_type = '%1'")
                                    .arg(QLatin1String(kModeLocks[mode])))
                              .toInt();
        step = QStringLiteral("lock_type");
        active = locks > 0;
        activity = active ? QStringLiteral("(Активен)") : QStringLiteral("(Неактивен)");
        if (!m_view.WorkAllowed())
            return;
    }

    QString mark;
    if (active) {
        step = QStringLiteral("beg system_messages");
        const int newest =
            Value(QStringLiteral("select max(sm_id) n from system_messages where sm_type = '%1'")
                      .arg(SystemMessageTypeCode(smtError)))
                .toInt();
        step = QStringLiteral("system_messages");
        // With no stored id the newest is recorded as seen, so errors already there set no mark.
        // Later a stored 40 against a newest 42 sets it.
        if (ParamStore()->IndexOfName(LastShowedSystemMessageIdParam()) < 0)
            SetLastShowedSystemMessageId(newest);
        if (ParamStore()->GetPBNID(LastShowedSystemMessageIdParam(), 0) != newest)
            mark = QStringLiteral("Обновлены cистемные сообщения");
    }
    m_view.SetPanelText(2, mark);
    const QString modeName = mode < int(kModeNames.size()) ? QString::fromUtf8(kModeNames[mode]) : code;
    m_view.SetPanelText(1, QStringLiteral("Режим обмена: %1 %2").arg(modeName, activity));
    if (!m_view.WorkAllowed())
        return;

    const QDateTime now = Clock::now();
    // After a look at 12:00:00, the next comes in the first Work that gets here from 12:02:00 on.
    if (now >= NextDictUpdateLook) {
        step = QStringLiteral("beg DictUpdateHintState");
        m_view.SetNeedUpdate(DictUpdateHintState());
        step = QStringLiteral("DictUpdateHintState");
        NextDictUpdateLook = now.addSecs(DictUpdateLookSeconds);
    }
}
