/*
 * Runs the paged fetch of the client list and turns its exceptions into logged warnings, so
 * callers carry on with whatever rows deponent_clients then holds.
 */
#include "pages/corporate-actions/beneficiary/DeponentClientsRequest.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "exchange/web/DepoClientsFetch.h"
#include "exchange/web/WSUtils.h"

void RequestDeponentClients()
{
    try {
        FetchDepoClients([](int page, bool& lastPage) { return GetWebService().GetDepoClients(QString(), page, lastPage); },
                         TPersonKindRule::LeglElseIndv);
    } catch (const Exception& e) {
        LogMsgWarning(e.message());
    } catch (const std::exception& e) {
        LogMsgWarning(QString::fromUtf8(e.what()));
    }
}
