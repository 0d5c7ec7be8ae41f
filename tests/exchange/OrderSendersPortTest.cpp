/*
 * Puts the exchange's implementation behind the global OrderSenders() and drives it from the
 * documents' side: finding the sender of the configured channel, sending through a named channel
 * and collecting the documents to send. The fixture swaps the global before each test and puts the
 * previous one back afterwards. The channel comes from the ExchangeMethod setting, the sender from
 * those registered at the time of the call.
 */
#include "documents/ports/OrderSenders.h"
#include "exchange/senders/OrderSendersPort.h"

#include "ExchangeRunTestSupport.h"

namespace {

class OrderSendersPort : public ExchangeRunTest
{
protected:
    void SetUp() override
    {
        ExchangeRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Saved before the port is installed, because installing it replaces the global and the
        // earlier pointer could not be had afterwards.
        m_previous = SetOrderSenders(nullptr);
        InstallOrderSendersPort();
    }
    void TearDown() override
    {
        SetOrderSenders(m_previous);
        ExchangeRunTest::TearDown();
    }

private:
    IOrderSenders* m_previous = nullptr;
};

TEST_F(OrderSendersPort, TheSendWindowReachesTheRegisteredSenderOfTheConfiguredChannel)
{
    auto owned = std::make_unique<TRecordingSender>(TZeltTransportType::ttDir, kept.path());
    // Taken before the move, which leaves owned empty; the sender itself lives on inside
    // registered.
    TRecordingSender& dir = *owned;
    const ScopedSender registered(std::move(owned));
    // "commfolders" finds the sender and yields the canonical "CommFolders". MAPI is a known
    // channel but has no sender registered here, so it gives empty strings, just as an empty
    // setting does.
    const struct
    {
        const char* method;
        QString channel;
        QString displayName;
    } cases[] = {
        {"commfolders", QStringLiteral("CommFolders"), QStringLiteral("через папки")},
        {"MAPI", QString(), QString()},
        {"", QString(), QString()},
    };
    for (const auto& c : cases) {
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QString::fromLatin1(c.method));
        const TFoundSender found = OrderSenders().FindSenderForExchangeMethod();
        EXPECT_EQ(found.channel, c.channel) << c.method;
        EXPECT_EQ(found.displayName, c.displayName) << c.method;
    }

    TDocumentCollection docs;
    // An empty collection is still handed to the sender.
    OrderSenders().PrepareSenderAndSend(QStringLiteral("CommFolders"), docs, {}, false, true, false);
    EXPECT_EQ(dir.handed.size(), 1);
    EXPECT_EQ(dir.Log().last(), QStringLiteral("Документы не были отправлены"));
    try {
        OrderSenders().PrepareSenderAndSend(QStringLiteral("web"), docs, {}, false, true, false);
        ADD_FAILURE() << "a channel without a sender must be refused";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найден отправитель для канала \"web\""));
    }
}

TEST_F(OrderSendersPort, TheBatchIsEveryWorkingDocumentInSendWithItsKind)
{
    const int queued = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("q.xml"));
    MakeOrder(QStringLiteral("EDIT"), 57, QStringLiteral("e.xml"));
    TDocumentCollection docs;
    // Already in the collection before collecting starts: the count of 1 below shows that it is
    // not listed twice and that the EDIT order stays out.
    docs.Add(queued);
    OrderSenders().CollectDocsReadyToSend(docs);
    ASSERT_EQ(docs.Count(), 1);
    EXPECT_EQ(docs[0].DocId(), queued);
    EXPECT_EQ(docs[0].DocType(), dtOrder);
}

} // namespace
