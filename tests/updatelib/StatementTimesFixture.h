#pragma once

#include "UpdateTestSupport.h"

#include "updatelib/UpdateContext.h"

#include <functional>

// A table whose rows carry the time of the statement that wrote them, in an
// open update transaction: rows of one time were written by one unit sent to
// the server, which tells statements sent together from statements sent apart.
class StatementTimesFixture : public UpdateContextFixture
{
protected:
    void SetUp() override
    {
        UpdateContextFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecuteStatement(QStringLiteral("create table t (id int primary key, s text not null, at timestamptz)"));
        BeginUpdateTransaction();
    }
    static QString insert(int id, const char* s)
    {
        return QStringLiteral("insert into t values (%1, '%2', statement_timestamp())").arg(id).arg(QLatin1String(s));
    }
    // "id=s" of every row, by id.
    QStringList rows() const { return columnDirect(db(), QStringLiteral("select id || '=' || s from t order by id")); }
    // How many units wrote the rows that carry a time.
    int units() const { return valueDirect(db(), QStringLiteral("select count(distinct at) from t")).toInt(); }
    // The message of the statement error the call raises, or nothing.
    static QString errorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const EUpdateSqlError& e) {
            return e.message();
        }
        return QString();
    }
};
