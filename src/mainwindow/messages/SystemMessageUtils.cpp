/*
 * Writes system messages to the database and keeps track of which errors were seen.
 * AddSystemMessage encodes the text, fills in the session's user and computer where none are
 * given, and calls the stored procedure on a connection borrowed for that one write. Whatever
 * fails on that path is thrown up to AddSystemMessage, which logs it and does not pass it on.
 */
#include "mainwindow/messages/SystemMessageUtils.h"

#include "core/data/ConnectionCollection.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/AdditionalConnections.h"
#include "mainwindow/messages/SystemMessagesForm.h"

namespace {

TConnectionCollection& Connections()
{
    // Without a collection this throws, and AddSystemMessage turns that into a log entry holding
    // the lost text.
    if (TConnectionCollection* connections = AdditionalConnections())
        return *connections;
    throw Exception(QStringLiteral("Нет соединения с базой данных для записи системного сообщения"));
}

QString StoredDescription(QString description, int format)
{
    if (format == smfText) {
        // The pair has to go first: replacing single CRs first would leave the LF of each pair
        // behind. "a\r\nb\rc" becomes "a:&b:&c".
        description.replace(QLatin1String("\r\n"), QLatin1String(":&"));
        description.replace(QLatin1Char('\r'), QLatin1String(":&"));
    }
    return description;
}

QString SessionParam(const char* name)
{
    // Without a parameter store the result is empty, which makes the session's user id 0 in
    // AddSystemMessage.
    return ParamStore() ? ParamStore()->GetPBNS(QString::fromLatin1(name)) : QString();
}

void WriteMessage(const QString& description, TSystemMessageType type, int userId, const QString& computerName,
                  int format)
{
    TConnectionCollection& connections = Connections();
    QSqlDatabase connection = connections.GetConnection(true);
    try {
        // The query is local to the try block, so it is destroyed before the connection is given
        // back on either path.
        TKVBQuery query(connection);
        query.SetSQLText(QStringLiteral(
            "select p_add_system_message(cast(:p_sm_type as char(1)), cast(:p_user_id as integer), "
            "coalesce(cast(:p_computer_name as varchar(30)), ''), cast(:p_description as text), cast(:p_format as varchar(4)))"));
        query.ParamByName(QStringLiteral("p_sm_type")).Value = SystemMessageTypeCode(type);
        query.ParamByName(QStringLiteral("p_user_id")).Value = userId;
        query.ParamByName(QStringLiteral("p_computer_name")).Value = computerName;
        query.ParamByName(QStringLiteral("p_description")).Value = description;
        query.ParamByName(QStringLiteral("p_format")).Value = SystemMessageFormatCode(format);
        query.ExecSQL();
    } catch (...) {
        connections.FreeConnection(connection);
        throw;
    }
    connections.FreeConnection(connection);
}

} // namespace

QString SystemMessageTypeCode(TSystemMessageType type)
{
    // Indexed by the enum value, so the order here must follow the values of TSystemMessageType.
    static const char* const codes[] = {"E", "W", "M", "L"};
    return QString::fromLatin1(codes[type]);
}

QString SystemMessageFormatCode(int format)
{
    return format == smfHtml ? QStringLiteral("HTML") : QStringLiteral("TEXT");
}

void AddSystemMessage(const QString& description, TSystemMessageType type, int userId, const QString& computerName,
                      int format)
{
    // Encoded before the try block, so that the handler can log the same text that was meant for
    // the table.
    const QString stored = StoredDescription(description, format);
    try {
        const int user = userId == -1 ? SessionParam("UserID").toInt() : userId;
        const QString computer = computerName.isEmpty() ? SessionParam("ComputerName") : computerName;
        WriteMessage(stored, type, user, computer, format);
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("Системное сообщение не записано (%1): %2\nТекст сообщения (%3): %4")
                   .arg(ExceptionClassName(e), QString::fromUtf8(e.what()), SystemMessageTypeCode(type), stored));
    }
}

int LastSystemMessageId()
{
    // max over no rows is NULL, which toInt turns into 0.
    return GetValueFmt(QStringLiteral("select max(sm_id) from system_messages where sm_type = '%s'"),
                       {QStringLiteral("E")})
        .toInt();
}

QString LastShowedSystemMessageIdParam()
{
    return QStringLiteral("LAST_SHOWED_SYSTEM_MESSAGE_ID");
}

void SetLastShowedSystemMessageId(int id)
{
    ParamStore()->SetPBNI(LastShowedSystemMessageIdParam(), id);
    ParamStore()->SetPersistent(LastShowedSystemMessageIdParam(), false);
}

void ShowSystemMessages()
{
    TfrmSystemMessages form;
    form.exec();
}
