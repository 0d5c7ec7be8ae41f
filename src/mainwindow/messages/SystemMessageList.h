#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;
class TKVBQuery;

// The statement of the system-message list: the messages created from 00:00
// of the first day to 00:00 of the day after the last day (both ends
// included), with their user's name and type's name, only errors ("E") when
// asked, newest first.
QString SystemMessagesSQL(const QDate& beginDate, const QDate& endDate, bool onlyErrors);

// The fields the list shows, in the order of its columns.
QStringList SystemMessageListColumns();

// The rows the system-message list shows, apart from its window.
class TSystemMessageList
{
public:
    explicit TSystemMessageList(const QSqlDatabase& connection);
    ~TSystemMessageList();

    TKVBQuery& Query() { return *m_query; }
    // Reads the period anew, staying on the message that was current when it
    // is still listed; then the newest error message counts as seen.
    void Refresh(const QDate& beginDate, const QDate& endDate, bool onlyErrors);

private:
    std::unique_ptr<TKVBQuery> m_query;
};
