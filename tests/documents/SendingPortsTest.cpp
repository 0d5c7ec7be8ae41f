#include "core/Exceptions.h"
#include "documents/ports/AttorneyOrders.h"
#include "documents/ports/DepositoryRequests.h"
#include "documents/ports/ImportFromRTS.h"
#include "documents/ports/OrderSenders.h"
#include "documents/rows/DocumentCollection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Until the exchange and the importers install them, the ports of sending
// answer their questions as a program without them truthfully would (no
// sender, no attorney) and fail every action naming the part that is missing,
// so that a program assembled without one says what it lacks instead of doing
// nothing.
TEST(SendingPorts, EachStandInAnswersItsQuestionsAndFailsItsActionsNamingTheMissingPart)
{
    EXPECT_FALSE(OrderSenders().FindSenderForExchangeMethod().Found());
    EXPECT_FALSE(AttorneyOrders().Active());
    EXPECT_EQ(AttorneyOrders().PostmanCode(), QString());

    TDocumentCollection docs;
    const struct
    {
        const char* name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"send run", [&] { OrderSenders().PrepareSenderAndSend(QStringLiteral("web"), docs, {}, false, true, false); },
         QStringLiteral("Отправка документов (PrepareSenderAndSend) не подключена к программе")},
        {"collect", [&] { OrderSenders().CollectDocsReadyToSend(docs); },
         QStringLiteral("Отправка документов (CollectDocsReadyToSend) не подключена к программе")},
        {"request", [] { DepositoryRequests().SendDepositoryRequest(TZeltRequestType::zrtRepeatList, {}); },
         QStringLiteral("Запросы в КВБ (SendDepositoryRequest) не подключены к программе")},
        {"attorney package", [] { AttorneyOrders().ProcessTrztDoc(7); },
         QStringLiteral("Обработка поручений через Поверенного (ProcessTrztDoc) не подключена к программе")},
        {"RTS import", [] { ImportFromRTS().ShowImportFromRTSDialog(); },
         QStringLiteral("Импорт поручения из ЦЭД РТС (ShowImportFromRTSDialog) не подключен к программе")},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": the stand-in answered";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
}

} // namespace
