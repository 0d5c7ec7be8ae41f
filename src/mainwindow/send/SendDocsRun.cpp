/*
 * Reads the list of queued documents, the batch to send and the sender of the configured channel,
 * then makes one send from them. Open must come first, since HasOrders, the caption and Send all
 * work from what it stored. Send weighs the batch and the pending packages, then the sender, and
 * only then overrides the TestMessages setting for the length of the call.
 */
#include "mainwindow/send/SendDocsRun.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"

namespace {

const QString kTestMessages = QStringLiteral("TestMessages");

// TestMessages holds the window's choice for one run and is neither written
// to the settings file nor left behind.
class TTestMessagesForRun
{
public:
    // The old value and its persistence are read in the initialiser list, before the body
    // overwrites them. The members are initialised in their declaration order, so m_hadEntry must
    // stay declared ahead of m_wasPersistent, which uses it.
    explicit TTestMessagesForRun(bool testMessage)
        : m_store(*ParamStore())
        , m_hadEntry(m_store.IndexOfName(kTestMessages) >= 0)
        , m_previous(m_store.GetPBNS(kTestMessages))
        , m_wasPersistent(m_hadEntry && m_store.IsPersistent(kTestMessages))
    {
        m_store.SetPBNB(kTestMessages, testMessage);
        m_store.SetPersistent(kTestMessages, false);
    }
    ~TTestMessagesForRun()
    {
        // Without an earlier entry the one made here stays off and session-only.
        if (m_hadEntry)
            m_store.SetPBNS(kTestMessages, m_previous);
        else
            m_store.SetPBNB(kTestMessages, false);
        m_store.SetPersistent(kTestMessages, m_wasPersistent);
    }
    // A copy would put the old setting back a second time when it is destroyed.
    TTestMessagesForRun(const TTestMessagesForRun&) = delete;
    TTestMessagesForRun& operator=(const TTestMessagesForRun&) = delete;

private:
    TZELTParamStore& m_store;
    bool m_hadEntry;
    QString m_previous;
    bool m_wasPersistent;
};

} // namespace

QString SendDocsListSQL()
{
    // In SQL a null part makes the whole concatenation null, so coalesce falls back to doc_type
    // when no order code is joined. With order type 5 named Transfer the first column reads "5
    // Transfer".
    return QStringLiteral(
        "select coalesce(oc.order_type_id || ' ' || oc.order_name, d.doc_type) as \"Тип поручения\", "
        "d.doc_num as \"Рег номер\", d.doc_date as \"Дата регистрации\", d.doc_id "
        "from documents d "
        "left join doc_order_desc dd on dd.doc_id = d.doc_id "
        "left join order_descriptors ods on ods.order_desc_id = dd.order_desc_id "
        "left join order_codes oc on oc.order_type_id = ods.order_type_id "
        "where d.keep_status = 'WORK' and d.doc_status = 'SEND' order by d.doc_id");
}

QString SendDocsCaption(const TFoundSender& sender)
{
    QString caption = QStringLiteral("Отправка документов в КВБ ");
    if (sender.Found())
        caption += QStringLiteral("(%1)").arg(sender.displayName);
    return caption;
}

QString SendDocsHelpText()
{
    return QStringLiteral("Для отправки файла в КВБ необходимо создать и отправить «%1», добавив к нему нужное вложение.")
        .arg(QStringLiteral("Прочий документ"));
}

TSendDocsRun::TSendDocsRun(const QSqlDatabase& connection) : qOrders(std::make_unique<TKVBQuery>(connection))
{
    qOrders->SetName(QStringLiteral("qOrders"));
    qOrders->SetParamCheck(false);
}

TSendDocsRun::~TSendDocsRun() = default;

void TSendDocsRun::Open()
{
    // Read for its row only: the window itself makes no use of it.
    GetControlVar(QStringLiteral("SYS"), QStringLiteral("EXT_SIGN_SEND"),
                  QStringLiteral("При отправке требовать внешнюю подпись"), true, QStringLiteral("No"));
    // Closing first lets Open be called again on the same query.
    qOrders->Close();
    qOrders->SetSQLText(SendDocsListSQL());
    qOrders->Open();
    // doc_id is selected for the ordering and for the code, not for the user, so its column is
    // hidden.
    if (TField* id = qOrders->FindField(QStringLiteral("doc_id")))
        id->SetVisible(false);
    OrderSenders().CollectDocsReadyToSend(FDocToSend);
    FSender = OrderSenders().FindSenderForExchangeMethod();
    // Pending packages belong to a channel, so without a sender the answer is false and nothing is
    // asked.
    FPendingHandOvers = FSender.Found() && OrderSenders().HasPendingHandOvers(FSender.channel);
}

bool TSendDocsRun::HasOrders() const
{
    return qOrders->Active() && !qOrders->IsEmpty();
}

bool TSendDocsRun::Send(bool sendOrders, bool testMessage)
{
    FFileList.clear();
    if (!sendOrders)
        FDocToSend.Clear();
    // The test message does not count as something to send: with an empty batch and no pending
    // package the run stops here even when testMessage is set.
    if (FDocToSend.Count() == 0 && FFileList.isEmpty() && !FPendingHandOvers) {
        LogMsgWarning(QStringLiteral("Нечего посылать"));
        return false;
    }
    if (!FSender.Found()) {
        LogMsgWarning(NoSenderForExchangeMethodText());
        return false;
    }
    // Created after the early returns, so a refused send leaves the setting alone. It must be a
    // named object: it lives until the function ends and restores the setting also when the sender
    // throws.
    const TTestMessagesForRun testMessages(testMessage);
    OrderSenders().PrepareSenderAndSend(FSender.channel, FDocToSend, FFileList, false, true, false);
    return true;
}
