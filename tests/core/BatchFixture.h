#pragma once

#include "core/data/KVBBatchQuery.h"

#include "TestDatabase.h"

#include <memory>

// Masters with their details, the details' key referring to the master without
// cascading, so that a master deleted before its details fails in the database.
class BatchTables : public DatabaseTest
{
protected:
    QString Schema() const override
    {
        return QStringLiteral(
            "create table masters (id integer primary key, name varchar(40));"
            "create table details (id integer primary key, master_id integer not null references masters,"
            " qty integer, note varchar(40));"
            "insert into masters values (1, 'Первый'), (2, 'Второй');"
            "insert into details values (11, 1, 5, 'а'), (12, 1, 6, 'б'), (13, 1, 7, 'в'), (21, 2, 8, 'г');");
    }

    std::unique_ptr<TKVBBatchQuery> OpenBatch(const QString& sql)
    {
        auto q = std::make_unique<TKVBBatchQuery>(db());
        q->SetSQLText(sql);
        q->Open();
        return q;
    }
    std::unique_ptr<TKVBBatchQuery> Masters() { return OpenBatch(QStringLiteral("select * from masters order by id")); }
    std::unique_ptr<TKVBBatchQuery> Details() { return OpenBatch(QStringLiteral("select * from details order by id")); }

    // One change of each kind, pending in the details: row 12's qty becomes 60,
    // row 13 is deleted and row 14 of master 1 appended.
    static void ChangeEachKind(TKVBBatchQuery& details)
    {
        details.Locate("id", 12);
        details.Edit();
        details.FieldByName("qty").SetValue(60);
        details.Post();
        details.Locate("id", 13);
        details.Delete();
        details.Append();
        details.FieldByName("id").SetValue(14);
        details.FieldByName("master_id").SetValue(1);
        details.Post();
    }

    // The ids shown by a dataset, in order, joined by ",".
    static QString Ids(TDataSet& d, const char* field = "id")
    {
        QStringList ids;
        for (int r = 0; r < d.RecordCount(); ++r)
            ids << d.ValueAt(r, d.FieldByName(QString::fromUtf8(field)).Index()).toString();
        return ids.join(QLatin1Char(','));
    }
};
