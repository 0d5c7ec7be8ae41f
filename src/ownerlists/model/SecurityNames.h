#pragma once

#include <QHash>
#include <QString>

class TDataSet;

// The short names of the securities an owner list's rests name, by security
// code (letter case ignored), so that its frames need not ask the database
// for every row they show.
class TSecurityNamesCash
{
public:
    // Empties the cache, then takes code and short name of every row of the
    // rests; without rests, for a corporate action's own document (docId),
    // those of the corporate action's rests. The rests' cursor stays.
    void Initialize(int docId, const TDataSet& rests);
    // The short name of the code; empty when unknown.
    QString GetSecurityName(const QString& securityCode) const;
    int Count() const { return int(FNames.size()); }

private:
    void Put(const QString& code, const QString& name);

    QHash<QString, QString> FNames;
};
