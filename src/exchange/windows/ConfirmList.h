#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;
class TKVBQuery;

// The statement of the delivery confirmations list: the messages received
// from the start of :p0 up to, not including, :p1, with their user's name
// and the text of their kind, oldest first.
QString ConfirmListSQL();

// The fields the list shows with their captions, in the order of its columns
// (name, caption, name, caption ...).
QStringList ConfirmListColumns();

// A processing result as the user reads it: every SUCCESS "Успешно", every ERROR "Ошибка".
QString ConfirmResultText(const QString& stored);

// The date typed into a date edit of the period; an empty or unreadable text
// raises "Дата <text> указана неверно".
QDate ConfirmPeriodDate(const QString& text);

// The delivery confirmations of a period, apart from their window. The
// message last selected is remembered in the settings (CONFIRM_LIST_POSITION)
// and selected again whenever the list is read; the period's dates are
// remembered as CONFIRM_LIST_BEGIN_DATE and CONFIRM_LIST_END_DATE.
class TConfirmList
{
public:
    explicit TConfirmList(const QSqlDatabase& connection);
    ~TConfirmList();

    TKVBQuery& Query() { return *m_query; }
    // The remembered period: yesterday and today unless set.
    static QDate StoredBeginDate();
    static QDate StoredEndDate();
    // Remembers the period (each date written only when it changed) and reads
    // the messages received from the start of the first day to the end of the
    // last, staying on the remembered message when it is listed.
    void Refresh(const QDate& beginDate, const QDate& endDate);
    // Remembers the current message and closes the list.
    void Close();
    // The current message; -1 for none.
    int CurrentMessageId() const;

private:
    void RememberPosition();

    std::unique_ptr<TKVBQuery> m_query;
};
