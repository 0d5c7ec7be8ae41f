/*
 * Fetches depository clients page by page from the online service and builds the SQL that lists
 * and filters them. The conditions use the alias dc from kDepoClientsSelect and each begin with
 * "and", so the caller has to put a where clause with a first term before them.
 */
#include "mainwindow/online/DepoClients.h"

#include "exchange/web/DepoClientsFetch.h"
#include "mainwindow/ports/OnlineInformation.h"

// The outer join keeps clients whose country code is not in the directory; their cntry_desc is
// null.
const QString kDepoClientsSelect = QStringLiteral(
    "select dc.*, c.short_name as cntry_desc from \"#depo_clients\" dc left outer join countries c on c.country_code = dc.cntry");

int FetchDepoClients(IOnlineInformation& service, const QString& clientCode)
{
    return FetchDepoClients(
        [&service, &clientCode](int page, bool& lastPage) { return service.GetDepoClients(clientCode, page, lastPage); },
        TPersonKindRule::LeglIndvOrNone);
}

QString DepoClientsConditions(const TDepoClientsFilter& filter, QVariantList& values)
{
    QString sql;
    // Adds the value and returns its placeholder: with two values already in the list, the next
    // becomes :f2. Number and position thus agree whichever argument is evaluated first.
    const auto param = [&values](const QVariant& value) {
        values << value;
        return QStringLiteral(":f%1").arg(values.size() - 1);
    };
    const std::pair<const char*, const QString*> contains[] = {
        {"kvbcode", &filter.Code}, {"name", &filter.Name}, {"ogrn", &filter.Ogrn}, {"inn", &filter.Inn},
        {"cntry", &filter.Country}};
    for (const auto& [column, value] : contains)
        if (!value->trimmed().isEmpty())
            sql += QStringLiteral("and dc.%1 like '%' || %2 || '%' ").arg(QLatin1String(column), param(value->trimmed()));
    if (!filter.PersonType.isEmpty())
        sql += QStringLiteral("and dc.prsntp = %1 ").arg(param(filter.PersonType));
    for (const TClientDateBounds& range : filter.Dates) {
        // The column name goes into the text itself and is not bound, so it must name a real
        // column of dc.
        const QString column = QStringLiteral("dc.") + range.Column.toLower();
        if (range.From.isValid() && range.To.isValid())
            sql += QStringLiteral("and %1 between %2 and %3 ").arg(column, param(range.From), param(range.To));
        else if (range.From.isValid())
            sql += QStringLiteral("and %1 >= %2 ").arg(column, param(range.From));
        else if (range.To.isValid())
            sql += QStringLiteral("and %1 <= %2 ").arg(column, param(range.To));
    }
    return sql;
}
