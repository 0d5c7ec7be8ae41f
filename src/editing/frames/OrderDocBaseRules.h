#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TDataSet;

// What the bases list and the bases, contract-basis and pledgee-account
// editors decide without a window.

// The most characters of a basis document's own name.
constexpr int kDocBaseNameMaxLength = 128;

// The line of a basis kind: "<kvbCode>=<mark><name>", the mark "~" when the
// kind's name is free (fixedName "N"); line breaks of the name become blanks.
QString DocBaseLine(const QString& kvbCode, const QString& fixedName, const QString& displayValue);
// The lines of every kind of the dictionary "BASE".
QStringList LoadDocBaseLines();
// The name the bases list shows for a row: the kind's name; the row's own
// name where the kind's name is free or the kind is unknown and the row has
// one (a free kind without it shows the kind's name, an unknown one nothing).
QString DocBaseDisplayName(const QStringList& lines, const QString& kvbCode, const QString& docName);

// Whether a PARTAD code and a depository code are an entry of the
// dictionaries; the codes are bound as given.
bool IsDocBasePairKnown(const QString& partadCode, const QString& kvbCode);
// The error of a wrong pair of codes; empty when either code is empty (the
// required checks report that) or the pair is known.
QString DocBasePairError(const QString& partadCode, const QString& kvbCode);
// The error of an own name longer than kDocBaseNameMaxLength; empty otherwise.
QString DocBaseNameLengthError(const QString& docName);

// A lookup statement and the values bound to its parameters :p0, :p1 ...
struct TBoundSql
{
    QString sql;
    std::vector<QVariant> values;
};
// The kinds of the dictionary "BASE" a depository code is chosen from: all
// of them, or those of the PARTAD code when one is given.
TBoundSql KvbCodeLookup(const QString& partadCode);

// The contract kind whose name is written by hand.
bool IsFreeContractKind(const QString& contractCode);

// The accounts of a pledgee offered for a pledgee account: those of the
// counterparty with the pledgee code in the exchange schemas "FORALL" and
// schemaType (when given), of accountType when given. No pledgee code gives
// an empty statement: nothing is offered.
TBoundSql PledgeeAccountsLookup(const QString& personCode, const QString& accountType, const QString& schemaType);
// Copies a chosen pledgee account's account type, identifier type,
// organisation and scheme into the row being edited (a NULL gives an empty value).
void FillFromPledgeeAccount(const TDataSet& account, TDataSet& row);
