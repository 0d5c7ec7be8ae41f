// Version 106.1: two repository dates keep the day only.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

// Cuts the time of day from two columns, one update per table and column pair: 14 May 16:30
// becomes 14 May 00:00. Nulls stay null, and a repeated run changes no value.
ZELT_VERSION_STEP(106, 1)
{
    SetSchemaVersion(QStringLiteral("106.1"), true);
    const std::pair<const char*, const char*> dates[] = {
        {"rpz_clt_ma_trade_status_advice", "status_datetime"},
        {"rpz_declaration_dtls", "maRealDate"},
    };
    for (const auto& [table, column] : dates)
        ExecuteStatement(QStringLiteral("update\r\n  %1\r\nset\r\n  %2 = date_trunc('day', %2)")
                             .arg(QLatin1String(table), QLatin1String(column)));
}
