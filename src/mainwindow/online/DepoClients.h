#pragma once

// The deponent's clients as the depository's web service lists them: fetched
// page by page into the connection's temporary table, kept in
// deponent_clients for the rest of the program, and filtered for the window.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class IOnlineInformation;

// Fetches every page of the clients (the client code narrows the list) into
// the temporary table, then rewrites deponent_clients from it in one
// transaction with the fetch time (exchange/web/DepoClientsFetch), the person
// kind stored LEGL, INDV or nothing. Answers the number of clients.
int FetchDepoClients(IOnlineInformation& service, const QString& clientCode);

// The statement that shows the fetched clients with their country names.
extern const QString kDepoClientsSelect;

// A date range of the filter: the column and its bounds (a null date: open).
struct TClientDateBounds
{
    QString Column;
    QDate From;
    QDate To;
};

// The window's filter; empty fields do not restrict.
struct TDepoClientsFilter
{
    QString Code;
    QString Name;
    QString Ogrn;
    QString Inn;
    QString Country;
    QString PersonType; // "0", "1", "2" or empty
    QList<TClientDateBounds> Dates;
};

// The conditions after " where 1 = 1 ", each value a parameter (:f0, :f1 ...)
// whose value is in values.
QString DepoClientsConditions(const TDepoClientsFilter& filter, QVariantList& values);
