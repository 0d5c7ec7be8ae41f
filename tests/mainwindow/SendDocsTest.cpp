/*
 * Tests sending queued documents, both through the run object and through the window on top of it,
 * with a fake in place of the order senders. A test puts documents into the database and
 * separately tells the fake which of them are ready; opening the run lists that batch, and sending
 * hands the same ids to the channel found. The fake records each run, and its onSend hook lets a
 * test look at the state during sending or throw from inside it. What happens to the window
 * afterwards depends on the outcome: it closes after success or a delivery error, and stays open
 * after other failures.
 */
#include "ErrorOf.h"
#include "core/data/KvbTable.h"
#include "mainwindow/send/SendDocsDlg.h"
#include "mainwindow/send/SendDocsRun.h"

#include "../documents/fakes/FakeOrderSenders.h"
#include "MainWindowTestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTableView>

#include <stdexcept>

namespace {

class SendDocsTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        // The base may have skipped or failed without ending this method, so this is checked
        // before the parameters are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sender found and the configured exchange method agree by default. A test that clears
        // the sender leaves the parameter in place, which is how the warning can still name
        // CommFolders.
        senders.sender = {QStringLiteral("CommFolders"), QStringLiteral("через папки")};
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    }

    // An order of a descriptor the database knows, in the status and keep status given; its id.
    int AddQueuedOrder(const QString& status = QStringLiteral("SEND"), const QString& keep = QStringLiteral("WORK"))
    {
        // The counter gives each order of a test its own number: N-1, N-2 and so on.
        const int id = AddDocument(QStringLiteral("ORDER"), status, keep, QStringLiteral("N-%1").arg(++m_number));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)")
                 .arg(id)
                 .arg(Descriptor()));
        return id;
    }

    // What the database says the first order's list row shows.
    QString DescriptorLabel()
    {
        return Scalar(QStringLiteral("select oc.order_type_id || ' ' || oc.order_name from order_descriptors ods "
                                     "join order_codes oc on oc.order_type_id = ods.order_type_id "
                                     "where ods.order_desc_id = %1")
                          .arg(Descriptor()))
            .toString();
    }

    // The documents in SEND kept in WORK are what the fake collects, as the real collection does.
    void QueueForSender(const QList<std::pair<int, TDocType>>& docs) { senders.readyDocs = docs; }

    // Leaves the list at its end, so a caller that wants to read rows afterwards has to call First
    // again.
    static QList<int> ListedIds(TKVBQuery& list)
    {
        QList<int> ids;
        for (list.First(); !list.Eof(); list.Next())
            ids << list.FBNI(QStringLiteral("doc_id"));
        return ids;
    }

    FakeOrderSenders senders;

private:
    int Descriptor()
    {
        // Taking the smallest id gives the same descriptor on every call, so the orders added and
        // the expected label agree. The join leaves out descriptors without an order code, for
        // which there would be no label.
        return Scalar(QStringLiteral("select min(ods.order_desc_id) from order_descriptors ods "
                                     "join order_codes oc on oc.order_type_id = ods.order_type_id"))
            .toInt();
    }
    int m_number = 0;
};

TEST_F(SendDocsTest, TheCaptionNamesTheChannelOfTheSenderFound)
{
    // Without a sender the brackets disappear, but the blank before them remains at the end of the
    // caption.
    const struct
    {
        TFoundSender sender;
        QString caption;
    } cases[] = {
        {{QStringLiteral("MAPI"), QStringLiteral("по электронной почте")},
         QStringLiteral("Отправка документов в КВБ (по электронной почте)")},
        {{QStringLiteral("CommFolders"), QStringLiteral("через папки")},
         QStringLiteral("Отправка документов в КВБ (через папки)")},
        {{QStringLiteral("web"), QStringLiteral("через веб-канал")},
         QStringLiteral("Отправка документов в КВБ (через веб-канал)")},
        {{}, QStringLiteral("Отправка документов в КВБ ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendDocsCaption(c.sender), c.caption) << c.sender.channel.toStdString();
}

TEST_F(SendDocsTest, TheListShowsExactlyTheBatchHandedToTheSenderDocumentsWithoutDescriptorByKind)
{
    // The order has a descriptor and shows its type; the second document has no row in orders and
    // shows its kind instead. The two orders added after them are in the database but not in the
    // batch, so they must not appear in the list.
    const int order = AddQueuedOrder();
    const int bare = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("SEND"), QStringLiteral("WORK"));
    AddQueuedOrder(QStringLiteral("SEND"), QStringLiteral("ARCHIVE"));
    AddQueuedOrder(QStringLiteral("EDIT"));
    QueueForSender({{order, dtOrder}, {bare, dtTranzit}});

    TSendDocsRun run(db());
    run.Open();
    ASSERT_EQ(ListedIds(run.Orders()), (QList<int>{order, bare}));
    run.Orders().First();
    EXPECT_EQ(run.Orders().FBNS(QStringLiteral("Тип поручения")), DescriptorLabel());
    run.Orders().Next();
    EXPECT_EQ(run.Orders().FBNS(QStringLiteral("Тип поручения")), QStringLiteral("TRANZIT"));

    ASSERT_TRUE(run.Send(true, false));
    ASSERT_EQ(senders.runs.size(), 1);
    EXPECT_EQ(senders.runs[0].docIds, ListedIds(run.Orders()));
}

TEST_F(SendDocsTest, TheRunTakesTheSenderLockLeavesDocumentsUnlockedAndSetsTestMessagesForItselfOnly)
{
    const int order = AddQueuedOrder();
    QueueForSender({{order, dtOrder}});
    // The parameter is set only while the run lasts, so it has to be read from inside the sender's
    // call.
    QString seenByRun;
    senders.onSend = [&] { seenByRun = ParamStore()->GetPBNS(QStringLiteral("TestMessages")); };

    TSendDocsRun run(db());
    run.Open();
    ASSERT_TRUE(run.Send(true, true));

    ASSERT_EQ(senders.runs.size(), 1);
    const FakeOrderSenders::SendRun& sent = senders.runs[0];
    EXPECT_EQ(sent.channel, QStringLiteral("CommFolders"));
    EXPECT_EQ(sent.docIds, QList<int>{order});
    EXPECT_TRUE(sent.files.isEmpty());
    EXPECT_FALSE(sent.repeatedSending);
    EXPECT_TRUE(sent.createLock);
    EXPECT_FALSE(sent.lockDocuments);
    EXPECT_EQ(seenByRun, QStringLiteral("yes"));
    // Back to off once the run is over. The file is then written and read, to show that the
    // setting did not reach the stored parameters either.
    EXPECT_FALSE(ParamStore()->GetPBNB(QStringLiteral("TestMessages")));
    ASSERT_TRUE(ParamStore()->UpdateFile());
    QFile ini(ParamStore()->IniFileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("TestMessages")));
}

TEST_F(SendDocsTest, NothingIsSentWithoutABatchOrWithoutASenderAndTheWindowStaysOpen)
{
    // One order waits in the database for all the cases; what varies is whether the fake reports
    // it as ready, the switch, and the sender.
    const int order = AddQueuedOrder();
    const struct
    {
        const char* name;
        bool queued;
        bool sendOrders;
        bool senderFound;
        QString warning;
    } cases[] = {
        {"nothing queued", false, true, true, QStringLiteral("Нечего посылать")},
        {"the switch off", true, false, true, QStringLiteral("Нечего посылать")},
        {"no sender", true, true, false,
         QStringLiteral("Не найден канал отправки для способа обмена \"CommFolders\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up over the cases, so only those added after this point are compared.
        const QStringList before = MessageTexts();
        senders.readyDocs.clear();
        if (c.queued)
            QueueForSender({{order, dtOrder}});
        senders.sender = c.senderFound ? TFoundSender{QStringLiteral("CommFolders"), QStringLiteral("через папки")}
                                       : TFoundSender{};
        TSendDocsRun run(db());
        run.Open();
        EXPECT_FALSE(run.Send(c.sendOrders, false));
        EXPECT_TRUE(senders.runs.isEmpty());
        EXPECT_EQ(MessageTexts().mid(before.size()), QStringList{c.warning});
    }
}

// A package an earlier run could not place waits in the channel: with nothing
// new queued the window still offers sending, and the run goes to the sender
// with no document, which places it.
TEST_F(SendDocsTest, WithOnlyAPendingPackageTheWindowSendsToPlaceIt)
{
    // Set before the window is created, because the window has its buttons in the right state as
    // soon as it is built.
    senders.pendingHandOvers = true;
    TSendDocsForm form;
    // The switch is off since no document is queued, yet sending is offered. Without the pending
    // package the same situation would give a warning and no run.
    EXPECT_FALSE(form.cbxSendOrders->isChecked());
    EXPECT_TRUE(form.btnSend->isEnabled());
    form.btnSendClick();
    ASSERT_EQ(senders.runs.size(), 1);
    EXPECT_EQ(senders.runs.first().channel, QStringLiteral("CommFolders"));
    EXPECT_TRUE(senders.runs.first().docIds.isEmpty());
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
}

TEST_F(SendDocsTest, WithNothingQueuedTheWindowOffersNoSending)
{
    // Neither a document nor a pending package: the window still names its channel but disables
    // the list, the switch and the send button.
    TSendDocsForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Отправка документов в КВБ (через папки)"));
    EXPECT_FALSE(form.cbxSendOrders->isChecked());
    EXPECT_FALSE(form.cbxSendOrders->isEnabled());
    EXPECT_FALSE(form.btnSend->isEnabled());
    EXPECT_FALSE(form.grdOrders->isEnabled());
}

TEST_F(SendDocsTest, AFailedRunLeavesTheWindowOpenWithItsButtonsEnabled)
{
    const int order = AddQueuedOrder();
    QueueForSender({{order, dtOrder}});
    senders.onSend = [] { throw std::runtime_error("нет связи"); };

    TSendDocsForm form;
    // Shown first, since a window that was never shown is not visible and the checks on closing
    // would mean nothing.
    form.show();
    ASSERT_TRUE(form.cbxSendOrders->isChecked());
    ASSERT_TRUE(form.btnSend->isEnabled());
    EXPECT_EQ(form.grdOrders->model()->rowCount(), 1);
    // The failure is not swallowed by the window but reaches the caller, with the buttons enabled
    // again for another try.
    EXPECT_THROW(form.btnSendClick(), std::runtime_error);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.btnSend->isEnabled());
    EXPECT_TRUE(form.btnCancel->isEnabled());

    // The second attempt uses the same window, without reopening it or queueing the order again.
    senders.onSend = nullptr;
    form.btnSendClick();
    EXPECT_FALSE(form.isVisible()) << "a run that went through closes the window";
    // The fake counts the failed run too, hence two.
    EXPECT_EQ(senders.runs.size(), 2);
}

TEST_F(SendDocsTest, ARunWhosePackageWasNotDeliveredClosesTheWindowAndPassesTheFailureOn)
{
    const int order = AddQueuedOrder();
    QueueForSender({{order, dtOrder}});
    const QString text = QStringLiteral("Пакет MC1.CRY не помещён в папку /out/: имя занято папкой");
    // Unlike the general error in the test above, this type says that the documents were already
    // committed and only the package was not placed. The window therefore closes, but the error is
    // still passed on with its text unchanged.
    senders.onSend = [&] { throw EDeliveryError(text); };

    TSendDocsForm form;
    form.show();
    EXPECT_EQ(ErrorOf<EDeliveryError>([&] { form.btnSendClick(); }), text);
    EXPECT_FALSE(form.isVisible()) << "its documents went with the commit: nothing is left to send";
    EXPECT_TRUE(form.btnSend->isEnabled());
}

} // namespace
