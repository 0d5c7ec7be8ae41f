#pragma once

#include <QSqlResult>

#include <libpq-fe.h>

// The rows of a query that libpq has already received, read through a
// QSqlQuery as the PostgreSQL driver of Qt reads its own: the same values, of
// the same types, for the column types it converts here (see Readable). It
// owns the result; it runs nothing (exec on it fails).
class TPgRowsResult : public QSqlResult
{
public:
    TPgRowsResult(const QSqlDriver* driver, PGresult* rows);
    ~TPgRowsResult() override;
    TPgRowsResult(const TPgRowsResult&) = delete;
    TPgRowsResult& operator=(const TPgRowsResult&) = delete;

    // True when every column is of a type read here: boolean, the integers
    // and the types read as text, oid among them (none that Qt reads as a
    // fraction, a date or bytes, nor one whose reading may differ between
    // its versions).
    static bool Readable(const PGresult* rows);

protected:
    QVariant data(int i) override;
    bool isNull(int i) override;
    bool reset(const QString& query) override;
    bool fetch(int i) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;

private:
    PGresult* m_rows;
};
