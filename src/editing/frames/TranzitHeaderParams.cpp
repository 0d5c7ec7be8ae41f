/*
 * Passes the header page's values to other pages through the parameter store, with a mark that
 * tells published from absent.
 */
#include "editing/frames/TranzitHeaderParams.h"

#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"

void PublishTranzitHeader(TParamStore& params, const TTranzitHeaderValues& values)
{
    params.SetPBNB(TranzitHeaderParam::TransferAgentContract, values.transferAgentContract);
    params.SetPBND(TranzitHeaderParam::CreateDate, values.createDate);
    params.SetPBNS(TranzitHeaderParam::Recipient, values.recipient);
    // Set last, so a first publication that fails halfway leaves no mark.
    params.SetPBNB(TranzitHeaderParam::Published, true);
}

TTranzitHeaderValues PublishedTranzitHeader(const TParamStore& params)
{
    if (!params.GetPBNB(TranzitHeaderParam::Published))
        throw Exception(QStringLiteral("Страница заголовка транзитного документа не передала свои параметры"));
    TTranzitHeaderValues values;
    values.transferAgentContract = params.GetPBNB(TranzitHeaderParam::TransferAgentContract);
    // The date is first read as text: an empty entry leaves createDate invalid instead of being
    // converted.
    if (!params.GetPBNS(TranzitHeaderParam::CreateDate).isEmpty())
        values.createDate = params.GetPBND(TranzitHeaderParam::CreateDate);
    values.recipient = params.GetPBNS(TranzitHeaderParam::Recipient);
    return values;
}
