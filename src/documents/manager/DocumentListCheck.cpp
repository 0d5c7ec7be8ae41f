// The check of a received list of the documents the depository sent against
// the packages this workstation received, with what follows a mismatch.
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/manager/DocumentListReading.h"
#include "documents/manager/ReceivedListArchive.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/DepositoryRequests.h"
#include "documents/ports/EditOrderRuler.h"
#include "documents/ports/SystemMessageJournal.h"
#include "documents/rows/DocumentRows.h"
#include "xml/XMLDocHelper.h"

#include <memory>

namespace {

const char kUnusableListText[] = "Опись не содержит необходимых для проверки данных.";
const char kSwitchOnCheckText[] =
    "Для проведения автоматической проверки описи необходимо выставить флаг «Сверять описи входящих».";
// The places take the list's number, the start and end of its period, and the count of missed
// messages, in that order.
const char kMismatchFormat[] = "При проверке описи %1 за период с %2 по %3 обнаружены расхождения, пропущенных "
                               "сообщений: %4.";
const char kMismatchNote[] = "\r\n\r\nПримечание:\r\nВозможны расхождения в случае переключения настройки ПО ТАЛВ "
                             "с одного канала на другой в течение дня или разной настройки каналов в день повторной "
                             "сверки описи и день ее получения\r\n";
const char kTemplateDescription[] = "Печатная форма системного сообщения о расхождениях в описи ЭД в формате HTML";

// The channel whose rows the list is checked by: the web channel's or the others'.
QString ListSide()
{
    // The comparison is exact: "web" gives WEB, and any other value, an empty one included, gives
    // INT.
    return ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")) == QLatin1String("web") ? QStringLiteral("WEB")
                                                                                            : QStringLiteral("INT");
}

// The whole days of the list's period (the list document's date where the list names none).
void ListPeriod(int docId, QDate& start, QDate& end)
{
    // Each bound falls back on its own: a list that names just its end gets the document's date as
    // the start.
    const std::unique_ptr<TKVBQuery> period = OpenParamQuery(
        QStringLiteral("select coalesce(edl.period_start, d.doc_date) as period_start, "
                       "coalesce(edl.period_end, d.doc_date) as period_end "
                       "from documents d join ed_lists edl on edl.doc_id = d.doc_id where d.doc_id = :P0"),
        {docId}, {ftInteger});
    // Dropping the time makes the bounds whole days, so a period from 09:30 to 18:00 of one day
    // has equal start and end.
    start = period->FieldByName(QStringLiteral("period_start")).AsDateTime().date();
    end = period->FieldByName(QStringLiteral("period_end")).AsDateTime().date();
}

int ListFileId(int docId)
{
    // With several files attached, the one with the lowest file_id is taken as the list.
    const QVariant fileId = GetParamValue(
        QStringLiteral("select file_id from doc_file where doc_id = :P0 order by file_id limit 1"), {docId}, {ftInteger});
    if (fileId.isNull())
        throw Exception(QStringLiteral("Не найден файл описи документов (DocID=%1)").arg(docId));
    return fileId.toInt();
}

// Keeps the main window flashing while it lives.
class TFlashing
{
public:
    TFlashing() { AppFlasher().StartAppFlasher(false); }
    ~TFlashing() { Stop(); }
    // A copy would have its own m_on and would stop the flasher a second time.
    TFlashing(const TFlashing&) = delete;
    TFlashing& operator=(const TFlashing&) = delete;
    void Stop()
    {
        // The flag makes a repeated Stop harmless, so calling it early does not clash with the
        // destructor.
        if (m_on)
            AppFlasher().StopAppFlasher();
        m_on = false;
    }

private:
    bool m_on = true;
};

} // namespace

bool TDocManager::CheckReportDocumentList(int DocID, bool IsManual)
{
    // A refusal of an earlier step must not be shown for this check.
    SetLastError(QString());
    const QString side = ListSide();
    QDate start;
    QDate end;
    ListPeriod(DocID, start, end);
    TDocumentListReading reading;
    {
        // The archive lives only as long as the reading, which fetches its tables by name through
        // the lambda. The result is used after the archive is gone, so it must not point into it.
        const TReceivedListArchive archive(ListFileId(DocID), ParamStore()->GetPBNS(QStringLiteral("TempDir")));
        reading = ReadDocumentList([&](const QString& name) { return archive.Table(name); }, side, start, end);
    }
    // An unusable list keeps its status, and the caller gets the same false as for a mismatch. The
    // reason is told only in a manual check.
    if (!reading.usable) {
        if (IsManual)
            LogMsgWarning(QString::fromUtf8(kUnusableListText));
        return false;
    }
    const bool ok = reading.missed.empty();
    // Set before the mismatch is reported, so the status is already in place when the journal, the
    // question or the request runs.
    SetDocStatus(DocID, ok ? TDocStatus::dsListMatch : TDocStatus::dsListMismatch);
    if (ok) {
        // A hint for a user who checks by hand while automatic checking is off; the list has
        // matched all the same.
        if (IsManual && !ParamStore()->GetPBNB(QStringLiteral("CheckInputDocumentLists")))
            LogMsgWarning(QString::fromUtf8(kSwitchOnCheckText));
        return true;
    }
    ReportListMismatch(DocID, IsManual, reading);
    return false;
}

void TDocManager::ReportListMismatch(int DocID, bool IsManual, TDocumentListReading& reading)
{
    QString html;
    {
        // The block limits the flashing to preparing and recording the message; it has stopped
        // before the question below is asked.
        TFlashing flashing;
        const std::unique_ptr<TKVBQuery> list = OpenParamQuery(
            QStringLiteral("select d.doc_num, l.period_start, l.period_end from documents d, ed_lists l "
                           "where l.doc_id = d.doc_id and d.doc_id = :P0"),
            {DocID}, {ftInteger});
        // The same HTML goes into the system journal and into the question, so it is kept outside
        // the block.
        html = reading.xml->TransformWithXSL(
            GetControlVarData(QStringLiteral("SYS"), QStringLiteral("DOCLISTERRORTEMPLATE"),
                              QString::fromUtf8(kTemplateDescription)));
        SystemMessageJournal().AddSystemMessage(html, smtMessage, true);
        const QString text = QString::fromUtf8(kMismatchFormat)
                                 .arg(list->FBNS(QStringLiteral("doc_num")), list->FBNS(QStringLiteral("period_start")),
                                      list->FBNS(QStringLiteral("period_end")),
                                      QString::number(reading.missed.size()))
                             + QString::fromUtf8(kMismatchNote);
        // An automatic check just logs the text, while a manual one raises it as a warning.
        if (IsManual)
            LogMsgWarning(text);
        else
            LogMsg(text);
    }
    // An automatic check requests the missed documents at once, since the first test
    // short-circuits and no question is asked. In a manual check the request goes out only after a
    // yes.
    if (!IsManual || AskListMismatchQuestion(html))
        DepositoryRequests().SendDepositoryRequest(TZeltRequestType::zrtRepeatList, reading.missed);
}

bool TDocManager::AssignedEditOrder()
{
    // The answer belongs to the edit-order port; the manager keeps no state of its own for it.
    return EditOrderRuler().AssignedEditOrder();
}
