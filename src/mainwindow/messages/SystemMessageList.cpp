/*
 * Holds the query behind the system-message list and reloads it without losing the reader's place.
 * Refresh remembers the current id, reopens the query with new SQL, sets up the columns and looks
 * the id up again, all with the controls disabled. The column table decides both which fields are
 * visible and the order handed to the window.
 */
#include "mainwindow/messages/SystemMessageList.h"

#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"
#include "mainwindow/messages/SystemMessageUtils.h"

#include <utility>

namespace {

// The columns the list shows, with their captions; every other field is hidden.
const std::pair<const char*, const char*> kColumns[] = {
    {"create_date", "Дата/Время"},
    {"sm_type_desc", "Тип сообщения"},
    {"user_name", "Пользователь"},
    {"computer_name", "Имя компьютера"},
};

void ShowListColumns(TKVBQuery& query)
{
    for (int i = 0; i < query.FieldCount(); ++i)
        query.Fields(i).SetVisible(false);
    for (const auto& [name, caption] : kColumns) {
        if (TField* field = query.FindField(QString::fromLatin1(name))) {
            field->SetVisible(true);
            field->SetDisplayLabel(QString::fromUtf8(caption));
        }
    }
}

} // namespace

QStringList SystemMessageListColumns()
{
    QStringList names;
    for (const auto& column : kColumns)
        names << QString::fromLatin1(column.first);
    return names;
}

QString SystemMessagesSQL(const QDate& beginDate, const QDate& endDate, bool onlyErrors)
{
    // With both dates on 5 March the range runs to 6 March 00:00, which covers the whole day. The
    // outer join keeps messages whose user is not in s_users, while the inner join drops those
    // whose type is not in system_message_types.
    QString sql = QStringLiteral(
                      "SELECT sm.*, u.user_name AS user_name, smt.description AS sm_type_desc FROM (system_messages sm "
                      "LEFT OUTER JOIN s_users u ON sm.user_id = u.user_id)   INNER JOIN system_message_types smt ON "
                      "smt.sm_type = sm.sm_type WHERE sm.create_date between %1 AND %2 ")
                      .arg(DateToSQL(beginDate), DateToSQL(endDate.addDays(1)));
    if (onlyErrors)
        sql += QStringLiteral("AND sm.sm_type = '%1' ").arg(SystemMessageTypeCode(smtError));
    return sql + QStringLiteral("ORDER BY sm.sm_id desc");
}

TSystemMessageList::TSystemMessageList(const QSqlDatabase& connection)
    : m_query(std::make_unique<TKVBQuery>(connection))
{
    m_query->SetName(QStringLiteral("qrySystemMessages"));
    // The dates and the type are written into the SQL text itself, so there are no parameters to
    // look for.
    m_query->SetParamCheck(false);
}

TSystemMessageList::~TSystemMessageList() = default;

void TSystemMessageList::Refresh(const QDate& beginDate, const QDate& endDate, bool onlyErrors)
{
    // Taken before Close, which gives up the position; it stays invalid when there is no row to
    // return to.
    const QVariant current =
        m_query->Active() && !m_query->IsEmpty() ? m_query->FieldByName(QStringLiteral("sm_id")).Value() : QVariant();
    m_query->DisableControls();
    try {
        m_query->Close();
        m_query->SetSQLText(SystemMessagesSQL(beginDate, endDate, onlyErrors));
        m_query->Open();
        ShowListColumns(*m_query);
        if (current.isValid())
            m_query->Locate(QStringLiteral("sm_id"), current);
    } catch (...) {
        // The matching call for DisableControls is needed on failure too.
        m_query->EnableControls();
        throw;
    }
    m_query->EnableControls();
    // Reached only after a successful read. The id is the highest of all errors, whatever period
    // is listed.
    SetLastShowedSystemMessageId(LastSystemMessageId());
}
