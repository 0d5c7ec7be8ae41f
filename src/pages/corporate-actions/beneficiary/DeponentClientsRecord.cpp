/*
 * Answers questions about the stored client list with single-value queries on deponent_clients,
 * keeping no state between calls.
 */
#include "pages/corporate-actions/beneficiary/DeponentClientsRecord.h"

#include "core/data/DBLib.h"

// Both sides are compared as dates on the server, so the time of day and the workstation's clock
// play no part.
bool DeponentClientsRequestedToday()
{
    return GetParamValue(QStringLiteral("select count(*) from deponent_clients "
                                        "where cast(request_date as date) = current_date"),
                         {})
               .toInt()
           > 0;
}

std::optional<QDateTime> LastDeponentClientsRequestDate()
{
    // Every row of one request has the same time; the newest is read all the same.
    const QVariant value = GetParamValue(QStringLiteral("select max(request_date) from deponent_clients"), {});
    // On an empty table max() yields null, which becomes no value here.
    if (value.isNull() || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

bool DeponentClientHasW8TX(const QString& code)
{
    return GetParamValue(QStringLiteral("select count(*) from deponent_clients where code = :P0 "
                                        "and w8tx_reg_date is not null"),
                         {code})
               .toInt()
           > 0;
}
