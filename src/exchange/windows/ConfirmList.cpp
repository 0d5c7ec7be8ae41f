/*
 * Reads the delivery confirmations of a period into one query and keeps the period and the
 * selected message in the settings from one opening to the next. Refresh stores the dates, closes
 * the old list through Close, which first remembers the row it stands on, then opens the query
 * again and looks that row up. The free functions supply the statement, the columns and the
 * wording shown to the user, so that a window need not know the tables.
 */
#include "exchange/windows/ConfirmList.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/DateText.h"

#include <QDateTime>
#include <QTime>

#include <optional>

#include <utility>

namespace {

const char* const kBeginDateParam = "CONFIRM_LIST_BEGIN_DATE";
const char* const kEndDateParam = "CONFIRM_LIST_END_DATE";
const char* const kPositionParam = "CONFIRM_LIST_POSITION";

// Drives both ConfirmListColumns and the visible fields in Refresh. A column added here must also
// be selected by ConfirmListSQL, otherwise Refresh finds no such field and skips it.
const std::pair<const char*, const char*> kConfirmColumns[] = {
    {"recept_time", "Дата/Время"},
    {"msg_type", "Тип сообщения"},
    {"user_name", "Пользователь"},
    {"computer_name", "Имя компьютера"},
};

QString ParamName(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

QString ConfirmListSQL()
{
    // The left join keeps messages whose user has no row in s_users. A msg_type other than ERRH or
    // CONFH gives a null msg_text, and msg_id settles the order of messages received at the same
    // moment.
    return QStringLiteral(
        "select m.msg_id, m.msg_type, m.RECEPT_TIME, m.computer_name, m.CONTRAGENT, m.MAIL, m.SUBJ, m.user_id, "
        "u.user_name, case m.msg_type when 'ERRH' then 'Уведомление об ошибке при обработке \"Пакета "
        "Электронных Документов\"' when 'CONFH' then 'Уведомление о получении \"Пакета Электронных Документов\"' "
        "end as msg_text\r\n"
        "from confirm_messages m left join s_users u on u.user_id = m.user_id\r\n"
        "where m.RECEPT_TIME >= :p0 and m.RECEPT_TIME < :p1\r\n"
        "order by m.RECEPT_TIME, m.msg_id");
}

QStringList ConfirmListColumns()
{
    QStringList columns;
    for (const auto& [name, caption] : kConfirmColumns)
        columns << QString::fromLatin1(name) << QString::fromUtf8(caption);
    return columns;
}

QString ConfirmResultText(const QString& stored)
{
    // Replaces the words inside the text and keeps the rest: "ERROR 5" becomes "Ошибка 5". The
    // match is case-sensitive.
    QString text = stored;
    text.replace(QLatin1String("SUCCESS"), QStringLiteral("Успешно"));
    text.replace(QLatin1String("ERROR"), QStringLiteral("Ошибка"));
    return text;
}

QDate ConfirmPeriodDate(const QString& text)
{
    const std::optional<QDate> date =
        DateTextIsEmpty(text) ? std::nullopt : ParseDateText(text, Clock::now().date());
    if (!date || !date->isValid())
        throw Exception(QStringLiteral("Дата %1 указана неверно").arg(text));
    return *date;
}

TConfirmList::TConfirmList(const QSqlDatabase& connection)
    : m_query(std::make_unique<TKVBQuery>(connection))
{
    m_query->SetName(QStringLiteral("qryConfirms"));
}

TConfirmList::~TConfirmList() = default;

QDate TConfirmList::StoredBeginDate()
{
    return ParamStore()->GetPBNDD(ParamName(kBeginDateParam), Clock::now().date().addDays(-1));
}

QDate TConfirmList::StoredEndDate()
{
    return ParamStore()->GetPBNDD(ParamName(kEndDateParam), Clock::now().date());
}

int TConfirmList::CurrentMessageId() const
{
    if (!m_query->Active() || m_query->IsEmpty())
        return -1;
    return m_query->FieldByName(QStringLiteral("msg_id")).AsInteger();
}

void TConfirmList::RememberPosition()
{
    if (!m_query->Active())
        return;
    // An open but empty list gives -1 here, which replaces the remembered message; a closed list
    // has returned above and leaves the setting alone.
    const int current = CurrentMessageId();
    if (current != ParamStore()->GetPBNID(ParamName(kPositionParam), -1))
        ParamStore()->SetPBNI(ParamName(kPositionParam), current);
}

void TConfirmList::Close()
{
    RememberPosition();
    m_query->Close();
}

void TConfirmList::Refresh(const QDate& beginDate, const QDate& endDate)
{
    if (StoredBeginDate() != beginDate)
        ParamStore()->SetPBND(ParamName(kBeginDateParam), beginDate);
    if (StoredEndDate() != endDate)
        ParamStore()->SetPBND(ParamName(kEndDateParam), endDate);
    // Must come before the new statement and before the position is read below: it stores the row
    // of the list being left, which the new list then looks for.
    Close();
    m_query->DisableControls();
    try {
        m_query->SetSQLText(ConfirmListSQL());
        // The period's days whole: from the first day's start up to the start
        // of the day after the last, that moment itself outside.
        TParam& from = m_query->ParamByName(QStringLiteral("p0"));
        from.DataType = ftDateTime;
        from.Value = QDateTime(beginDate, QTime(0, 0));
        // For an end date of 3 March the bound is 4 March 00:00, so a message of 3 March 23:59:59
        // is still listed.
        TParam& to = m_query->ParamByName(QStringLiteral("p1"));
        to.DataType = ftDateTime;
        to.Value = QDateTime(endDate.addDays(1), QTime(0, 0));
        m_query->Open();
        // Hidden fields stay in the data: msg_id gets no column but is still needed by Locate and
        // CurrentMessageId.
        for (int i = 0; i < m_query->FieldCount(); ++i)
            m_query->Fields(i).SetVisible(false);
        for (const auto& [name, caption] : kConfirmColumns)
            if (TField* field = m_query->FindField(QString::fromLatin1(name))) {
                field->SetVisible(true);
                field->SetDisplayLabel(QString::fromUtf8(caption));
            }
        const int remembered = ParamStore()->GetPBNID(ParamName(kPositionParam), -1);
        // The result is not checked, since a remembered message outside the new period is no
        // error.
        if (remembered >= 0)
            m_query->Locate(QStringLiteral("msg_id"), remembered);
    } catch (...) {
        m_query->EnableControls();
        throw;
    }
    m_query->EnableControls();
}
