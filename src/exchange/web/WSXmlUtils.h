#pragma once

// What turns the web service's answers into data: the balances of GetRests
// as an in-memory table, the "assets" answer inserted into the caller's
// temporary table, the package list's items, and the shift between the
// workstation's clock and the depository's (Moscow time).

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class TDataSet;
class TKVBClientDataSet;

// A package of the service's list.
class TPackageItem
{
public:
    QString SequenceId;
    QString PackageId;
    QString FileName;
    qint32 FileSize = 0;
    QString Hash;

    // Copies the five fields.
    void Assign(const TPackageItem& source) { *this = source; }
};

class TPackageCollection
{
public:
    TPackageItem& Add();
    int Count() const { return int(FItems.size()); }
    // The item at the index; raises EListError outside the list.
    TPackageItem& Items(int index);
    void Clear() { FItems.clear(); }

private:
    QList<TPackageItem> FItems;
};

// The balances of a GetRests answer: a new open table (the caller's) of ten
// text fields of 100 characters, one row per "rest" element of the "rests"
// list (the document element or the first "rests" below it). A document that
// does not fit raises "Докумет не соответствует стандарту  \r\n" followed by
// the cause.
std::unique_ptr<TKVBClientDataSet> ParseRestsXML(const QString& XML);

// Inserts one row per "set" element of the "assets" answer into the table
// TableName, whose columns are those of the open dataset Table on it. Every
// value is bound as a parameter of its column's type ("null": NULL in a text
// column, 0 in any other); a value that is not a number in a numeric column,
// a missing element and a failed insert are reported, shown once to the user
// as a warning when the answer was read. A text that is not XML raises.
void FillAssetsTableFromXML(TDataSet& Table, const QString& XML, const QString& TableName);

// The time on Moscow's clock (UTC+3, the tz database's Europe/Moscow) at the
// moment the workstation's clock shows the time, and back.
QDateTime LocalToMoscowTime(const QDateTime& ATime);
QDateTime MoscowToLocalTime(const QDateTime& ATime);
