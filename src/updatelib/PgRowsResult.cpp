/*
 * Serves the rows of an already received libpq result to QSqlQuery by position, with no further
 * exchange with the server. Callers ask Readable first, because data applies no such check and
 * would hand out a numeric as plain text. The constructor takes over the PGresult and marks the
 * result active; fetch then moves the position, and data and isNull read the row standing there.
 */
#include "updatelib/PgRowsResult.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QVariant>

#include <cstdlib>

namespace {

// Type oids of the server's catalog.
enum : Oid {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kRegproc = 24,
    kOid = 26,
    kXid = 28,
    kCid = 29,
    kFloat4 = 700,
    kFloat8 = 701,
    kAbstime = 702,
    kReltime = 703,
    kBytea = 17,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kTimetz = 1266,
    kNumeric = 1700,
    // The driver reads void as an integer (it takes the type for oid).
    kVoid = 2278,
};

// The type a value of the column has, as Qt's driver gives it.
QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case kBool:
        return QMetaType(QMetaType::Bool);
    case kInt8:
        return QMetaType(QMetaType::LongLong);
    case kInt2:
    case kInt4:
        return QMetaType(QMetaType::Int);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// Types not listed pass, and metaTypeOf then makes them strings; a type that must not be read as
// text has to be added here.
bool readHere(Oid type)
{
    switch (type) {
    case kRegproc:
    case kXid:
    case kCid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
    case kAbstime:
    case kReltime:
    case kDate:
    case kTime:
    case kTimetz:
    case kTimestamp:
    case kTimestamptz:
    case kBytea:
    case kVoid:
        return false;
    default:
        return true;
    }
}

} // namespace

TPgRowsResult::TPgRowsResult(const QSqlDriver* driver, PGresult* rows)
    : QSqlResult(driver)
    , m_rows(rows)
{
    setForwardOnly(false);
    setSelect(true);
    setActive(true);
    // QSqlQuery's first next() goes to fetchFirst only from this position.
    setAt(QSql::BeforeFirstRow);
}

TPgRowsResult::~TPgRowsResult()
{
    PQclear(m_rows);
}

bool TPgRowsResult::Readable(const PGresult* rows)
{
    for (int i = 0, n = PQnfields(rows); i < n; ++i)
        if (!readHere(PQftype(rows, i)))
            return false;
    return true;
}

QVariant TPgRowsResult::data(int i)
{
    if (i < 0 || i >= PQnfields(m_rows))
        return QVariant();
    const QMetaType type = metaTypeOf(PQftype(m_rows, i));
    // Checked before the value, since libpq gives an empty string for a null, which would read as
    // false or 0.
    if (PQgetisnull(m_rows, at(), i))
        return QVariant(type, nullptr);
    const char* value = PQgetvalue(m_rows, at(), i);
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(bool(value[0] == 't'));
    case QMetaType::LongLong:
        if (value[0] == '-')
            return QByteArray::fromRawData(value, qstrlen(value)).toLongLong();
        // A bigint 42 thus comes out as ULongLong, while a null one and record() say LongLong.
        return QByteArray::fromRawData(value, qstrlen(value)).toULongLong();
    case QMetaType::Int:
        return std::atoi(value);
    default:
        return QString::fromUtf8(value);
    }
}

bool TPgRowsResult::isNull(int i)
{
    return PQgetisnull(m_rows, at(), i);
}

bool TPgRowsResult::reset(const QString&)
{
    return false;
}

bool TPgRowsResult::fetch(int i)
{
    if (!isActive() || i < 0 || i >= PQntuples(m_rows))
        return false;
    setAt(i);
    return true;
}

bool TPgRowsResult::fetchFirst()
{
    return fetch(0);
}

bool TPgRowsResult::fetchLast()
{
    // With no rows this asks for row -1, which fetch refuses.
    return fetch(PQntuples(m_rows) - 1);
}

int TPgRowsResult::size()
{
    return PQntuples(m_rows);
}

int TPgRowsResult::numRowsAffected()
{
    const char* tuples = PQcmdTuples(m_rows);
    // A command that reports no count gives an empty text, hence 0.
    return QByteArray::fromRawData(tuples, qstrlen(tuples)).toInt();
}

QSqlRecord TPgRowsResult::record() const
{
    QSqlRecord record;
    if (!isActive())
        return record;
    for (int i = 0, n = PQnfields(m_rows); i < n; ++i) {
        // Fields carry name and type only, no values.
        QSqlField field(QString::fromUtf8(PQfname(m_rows, i)), metaTypeOf(PQftype(m_rows, i)));
        record.append(field);
    }
    return record;
}
