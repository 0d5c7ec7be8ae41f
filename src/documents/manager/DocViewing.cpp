// Viewing, printing and opening reports: the manager's steps that show a
// stored document to the user.
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltTypesExt.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/lookups/PrintForms.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocEditLock.h"
#include "documents/manager/DocManagerSupport.h"
#include "documents/manager/ReportArchive.h"
#include "documents/manager/ReportViewerChoice.h"
#include "documents/manager/SelectionRun.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/DocViewHost.h"
#include "documents/ports/EditOrderRuler.h"
#include "documents/ports/ListMismatchQuestion.h"
#include "documents/ports/ReportViews.h"
#include "documents/ports/XmlPreviews.h"
#include "documents/rows/DocumentRows.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// Both texts are narrow literals with Cyrillic letters and are read through QString::fromUtf8, so
// their bytes must be UTF-8.
const char kPageFooter[] = "&d&b&bСтр. &p из &P";
const char kReportTitle[] = "Отчет об исполнении/неисполнении поручения депо";

// The hourglass while the object lives.
class TWaitCursor
{
public:
    // The destructor also runs while an exception unwinds, so a report that fails to open does not
    // leave the hourglass on.
    TWaitCursor() { DocViewHost().SetWaitCursor(true); }
    ~TWaitCursor() { DocViewHost().SetWaitCursor(false); }
};

// Turns the exception GetDescriptorTableName raises for a kind without a table into a plain false.
// Exceptions of other types still pass through to the caller.
bool HasDescriptorTable(TDocType kind)
{
    try {
        GetDescriptorTableName(kind);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Erases the new document that could not be opened; when the erasure fails
// too, its reason is added to the failure's.
void EraseUnopened(TDocManager& manager, int DocID, Exception& failure)
{
    // Nothing derived from std::exception leaves this function, so the caller can still rethrow
    // its first failure. The caller holds that failure by reference, which is why the text added
    // here reaches whoever catches it next.
    try {
        manager.EraseAbandonedDocument(DocID);
    } catch (const std::exception& e) {
        failure.SetMessage(failure.message() + QStringLiteral("\r") + QString::fromUtf8(e.what()));
    }
}

// The creation event's value of the column; raises without one.
QVariant CreationValue(int DocID, const QString& column)
{
    // The column name goes into the SQL text itself, since a column cannot be a bound parameter,
    // so callers must pass fixed names such as l.event_time. With several creation events the one
    // with the lowest log_id is used.
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select %1 as value from s_change_log l join s_users u on u.user_id = l.user_id "
                                      "where l.doc_id = :P0 and l.event_id = 'CREATEDOC' order by l.log_id")
                           .arg(column),
                       {DocID});
    // The inner join with s_users means that a creation event whose user has no row there also
    // counts as no record.
    if (query->IsEmpty())
        throw Exception(QStringLiteral("Нет записи о создании документа (DocID=%1)").arg(DocID));
    return query->FBNV(QStringLiteral("value"));
}

} // namespace

// --- ViewDoc ---

bool TDocManager::ViewByKind(int DocID, const TDocState& state, bool DefaultModified)
{
    // The result tells ViewDoc whether the document was kept: false can come only from
    // ViewOrderForm, and together with WithClear it makes ViewDoc erase the document. The other
    // branches return true, even the one for an unsupported kind, so a warning alone never leads
    // to an erasure.
    switch (state.doc_type) {
    case dtOrder:
    case dtTranzit: {
        const QString type = GetOrderTypeId(DocID);
        // Types without an XML form go to the edit window; the others are shown as a print form,
        // except the two types below, which get just a warning.
        if (!IsXMLFormOrderType(type))
            return EditOrderRuler().ViewOrderForm(DocID, DefaultModified);
        if (type == QLatin1String("5RESTR45") || type == QLatin1String("4RESTR46"))
            LogMsgWarning(QStringLiteral("Приносим извинения, но функция временно не доступна"));
        else
            ShowXMLPrintForm(DocID, true);
        return true;
    }
    case dtReport:
    case dtOLAdvice:
        OpenReportDoc(DocID, true, true, nullptr);
        return true;
    case dtPattern:
    case dtOLCorpActions:
    case dtFiles:
    case dtCrdDead:
    case dtSpvbRepo:
    case dtRepozitAnketa:
    case dtRepozit2Anketa:
        return EditOrderRuler().ViewOrderForm(DocID, DefaultModified);
    case dtNotice:
        ViewGraphicDoc(DocID);
        return true;
    case dtReestrReport:
        ViewReestrReport(DocID);
        return true;
    case dtRepozit:
    case dtRepozit2:
    case dtRepozit2Pattern:
        ShowXMLPrintForm(DocID, true);
        // Runs after the form was shown, so a failure to show it leaves the status as it was. All
        // three conditions must hold: the dtRepozit kind, the status dsReceivedSimple, and an
        // order type that maps to the report subtype.
        if (state.doc_type == dtRepozit && state.doc_status == TDocStatus::dsReceivedSimple
            && GetDocTypeExtByCode(QStringLiteral("REPOZIT"), GetOrderTypeId(DocID)) == dteRepozitReport)
            SetDocStatus(DocID, TDocStatus::dsPRCSD);
        return true;
    case dtBulletinInfo:
        ReportViews().OpenCA014Report(DocID);
        return true;
    case dtTaxDisclosureNotification:
        ReportViews().OpenGS642Report(DocID);
        return true;
    default:
        // Information letters are recognised by a predicate and not by case labels, so they have
        // to be tested here, before the kind is declared unsupported.
        if (IsInfoLetterKind(state.doc_type)) {
            ShowBinaryDoc(DocID, true, nullptr);
            return true;
        }
        LogMsgWarning(QStringLiteral("Этот тип документов пока не поддерживает просмотр ;("));
        return true;
    }
}

bool TDocManager::ViewDoc(int DocID, bool DefaultModified, bool WithClear)
{
    // Cleared before the window opens, because CloseCurrentAndOpenDoc may fill it while the window
    // is up. The value is read again further down, and an id left from an earlier view would open
    // the wrong document.
    AtClosingOpenDoc = -1;
    bool result = true;
    const TDocState state = GetDocState(DocID);
    {
        // The block ends the lock's life before any follow-up document is opened below. When the
        // lock is not taken, the document is neither shown nor marked read, yet the result stays
        // true and the follow-up documents are still opened.
        const TDocEditLock lock(DocID, state.doc_status == TDocStatus::dsEdit);
        if (lock.Taken()) {
            try {
                result = ViewByKind(DocID, state, DefaultModified);
            } catch (Exception& e) {
                // A new document whose window cannot be opened goes as one whose editing was cancelled.
                if (WithClear)
                    EraseUnopened(*this, DocID, e);
                // Rethrows the same exception object, so the message extended by EraseUnopened is
                // the one the caller sees.
                throw;
            }
            // A cancelled new document is erased and must not be touched again, hence no read mark
            // for it. A false result without WithClear still marks the document read.
            if (WithClear && !result)
                EraseAbandonedDocument(DocID);
            else
                SetDocRead(DocID, true);
        }
    }
    // The finding is just logged; nothing is committed or rolled back here, and the view goes on.
    if (!ThreadTransaction().CheckOpenTransaction())
        LogMsg(QStringLiteral("Обнаружена назавершенная транзакция!"));
    // The id is passed by value and the nested call resets the field first, so the request is
    // served once. If document 10 asked for 25, ViewDoc(25) starts by setting the field to -1, and
    // 25 is not opened again when control returns here.
    if (AtClosingOpenDoc > 0)
        ViewDoc(AtClosingOpenDoc, false, false);
    OpenQueuedDocs(DocID);
    return result;
}

void TDocManager::OpenQueuedDocs(int DocID)
{
    // ViewDoc calls this method at its end, so a document opened from the queue serves the entries
    // still waiting before control comes back to this loop. The loop relies on GetNextDocId taking
    // the entry off the queue.
    TAfterItOpenDoc& queue = GetAfterItOpenDoc();
    while (queue.NecessaryOpenDoc()) {
        int next = 0;
        bool deleteIfCancel = false;
        queue.GetNextDocId(next, deleteIfCancel);
        if (deleteIfCancel) {
            // A new document becomes the current one while its window is up, and DocID is put back
            // afterwards. An exception from ViewDoc skips the restoring call.
            SetCurrentDocID(next);
            const bool kept = ViewDoc(next, true, true);
            SetCurrentDocID(DocID);
            // ViewDoc has erased the cancelled document by now, so the read mark below must be
            // skipped for it.
            if (!kept)
                continue;
        } else {
            ViewDoc(next, false, false);
        }
        // Needed although ViewDoc marks documents itself: it leaves the mark out when the edit
        // lock was not taken.
        SetDocRead(next, true);
    }
}

void TDocManager::CloseCurrentAndOpenDoc(int DocID, int CategoryID)
{
    // Nothing is opened here. The id is left for the running ViewDoc or OpenReportDoc, which opens
    // the document once its own window call has returned.
    AtClosingOpenDoc = DocID;
    DocViewHost().ShowDocInMainView(DocID, CategoryID);
    // Kinds without an order type close the edit window.
    QString type;
    // The kind is tested first so that GetOrderTypeId is asked only where a descriptor table
    // exists. Otherwise type stays empty, matches neither code below and falls to CloseEditOrder.
    if (HasDescriptorTable(GetDocType(DocID)))
        type = GetOrderTypeId(DocID);
    if (type == QLatin1String("4DLOTCH"))
        DocViewHost().CloseToolBarForm(QStringLiteral("tb5cbrotch"));
    else if (type == QLatin1String("65/3"))
        DocViewHost().CloseToolBarForm(QStringLiteral("tbOrder653"));
    else
        EditOrderRuler().CloseEditOrder();
}

// --- PrintDoc ---

void TDocManager::PrintDoc(int DocID, bool Preview, bool Alone)
{
    const TDocType kind = GetDocType(DocID);
    // Set only by reports, advices and information letters; the other kinds are never archived by
    // printing.
    bool archivable = false;
    switch (kind) {
    case dtOrder:
    case dtPattern:
    case dtTranzit:
        if (HasXMLPrintTemplate(DocID))
            ShowXMLPrintForm(DocID, Preview);
        else
            PrintOrderByCrystal(DocID, Preview);
        break;
    case dtReport:
    case dtOLAdvice:
        OpenReportDoc(DocID, Preview, false, nullptr);
        archivable = true;
        break;
    case dtNotice:
        // A notice prints nothing and gives no warning.
        break;
    case dtFiles:
        // The file is handed to OpenFileDoc whatever Preview says.
        OpenFileDoc(DocID);
        break;
    case dtRepozit:
    case dtRepozit2:
        ShowXMLPrintForm(DocID, Preview);
        break;
    case dtBulletinInfo:
        OpenLinkedReport(DocID, QStringLiteral("CA014"), Preview);
        break;
    case dtTaxDisclosureNotification:
        OpenLinkedReport(DocID, QStringLiteral("GS642"), Preview);
        break;
    default:
        if (!IsInfoLetterKind(kind)) {
            LogMsgWarning(QStringLiteral("Этот тип документов пока не поддерживает печать ;("));
            return;
        }
        ShowBinaryDoc(DocID, Preview, nullptr);
        archivable = true;
    }
    // Alone is false when the call comes from the overload for a selection, which does its
    // archiving once, after the whole run.
    if (archivable && Alone && SettingIsYes("AutoMoveProcessedToArchive"))
        ArchiveDoc(DocID, true);
}

void TDocManager::PrintDoc(const TIntArray& Docs)
{
    static const TSelectionTexts kTexts = {"Распечатать", "Печать документа %d из %d", "Ошибка при печати документа\r",
                                           "Продолжить печать остальных документов?"};
    bool printed = false;
    RunSelection(Docs, kTexts, false, [&](int docId, bool) {
        // Set before the printing, so a document whose print fails counts as well.
        printed = true;
        PrintDoc(docId, false, false);
        return TSelectionStep::Done;
    });
    // The order of the tests matters: printed comes before Docs.first(), which needs a non-empty
    // list. The kind of the first document decides for the whole selection.
    if (printed && SettingIsYes("AutoMoveProcessedToArchive") && GetDocType(Docs.first()) == dtReport)
        ArchiveDoc(Docs);
}

void TDocManager::PrintOrderByCrystal(int DocID, bool Preview)
{
    // A false answer ends the printing quietly, before any folder or file has been made.
    if (!SaveAndCloseEditForm(false))
        return;
    // A folder of its own inside the configured one: the configured folder
    // may hold the user's files, and only what was written here is deleted.
    const QString folder = AddPathDelimiter(MakeTempFileName(ReportTemplatesFolder(false)));
    // The data tables and the template are written into the same folder before the viewer starts.
    // The folder is deleted on both ways out, and on failure the exception goes on to the caller.
    try {
        const QString version = GetCrystalVersion(DocID);
        WriteReportDBFs(DocID, folder);
        const QString report = folder + QStringLiteral("report.rpt");
        SaveReportTemplates(DocID, report, QString());
        const QString title = GetDocTypeExtByCode(QStringLiteral("ORDER"), GetOrderTypeId(DocID)) == dteDirection
                                  ? QStringLiteral("Распоряжение по сбору списка")
                                  : QStringLiteral("Поручение депо");
        // False only when the setting is off and the version is exactly "6"; an empty version or
        // "11" gives true even with the setting off.
        const bool cr11 = SettingIsYes("OPEN_REPORTS_IN_CR11") || version != QLatin1String("6");
        // Lives inside the try block so that it is destroyed before the folder is deleted, both on
        // success and on failure. Moving it out of the block would reverse that order.
        const TCurrentFolder current(folder);
        ReportViews().ShowReportFile(report, title, ReportExportWarning(), Preview, nullptr, cr11, false);
    } catch (...) {
        DeleteFileQuiet(folder);
        throw;
    }
    DeleteFileQuiet(folder);
}

void TDocManager::OpenLinkedReport(int DocID, const QString& OutForm, bool Preview)
{
    // Looks through doc_doc for a report with the given form linked to the document; the sort puts
    // the lowest report id first.
    const QVariant report = GetParamValue(QStringLiteral("select r.doc_id from reports r join doc_doc d on d.doc1_id = r.doc_id "
                                                         "where r.out_form = :P0 and d.doc2_id = :P1 order by r.doc_id"),
                                          {OutForm, DocID});
    // Without a linked report nothing is printed and no message appears.
    if (!report.isNull() && report.toInt() > 0)
        OpenReportDoc(report.toInt(), Preview, false, nullptr);
}

// --- the report opener ---

void TDocManager::OpenReportDoc(int DocID, bool Preview, bool UseReportViews, QObject* HostControl)
{
    const TWaitCursor wait;
    const std::unique_ptr<TKVBQuery> row = OpenReportFileRow(DocID);
    const QString outForm = row->FBNS(QStringLiteral("out_form")).trimmed();
    // The archive object must outlive the viewers, since folder below is a reference into it and
    // they read their files from there.
    TReportArchive archive(row->FBNI(QStringLiteral("file_id")), ReportTemplatesFolder(true));
    const QString& folder = archive.Folder();
    // The choice rests on the form code, the caller's wish for the special views and the presence
    // of repxml.xml. PrintDoc passes false for UseReportViews, while viewing a document passes
    // true.
    switch (ChooseReportViewer(outForm, UseReportViews, archive.Has(QStringLiteral("repxml.xml")))) {
    case TReportViewer::TradeSession0:
    case TReportViewer::TradeSession1:
    case TReportViewer::TradeSession2: {
        // The mode is the distance from TradeSession0, so the three enumerators must stay adjacent
        // and in order: TradeSession2 then gives 2.
        const int mode = int(ChooseReportViewer(outForm, true, false)) - int(TReportViewer::TradeSession0);
        ReportViews().ShowTradeSessionReport(DocID, folder, mode);
        break;
    }
    case TReportViewer::IS4A1:
        ReportViews().OpenIS4A1Report(DocID, folder);
        break;
    case TReportViewer::HtmlPreview: {
        // The stylesheet is looked for as formxml.xsl, then as formxml.xslt; with neither, an
        // empty path goes to the preview.
        QString xsl = folder + QStringLiteral("formxml.xsl");
        if (!QFileInfo::exists(xsl))
            xsl = archive.Has(QStringLiteral("formxml.xslt")) ? folder + QStringLiteral("formxml.xslt") : QString();
        QObject* toolBar = outForm.compare(QLatin1String("CA313"), Qt::CaseInsensitive) == 0
                               ? DocViewHost().LentToolBar(QStringLiteral("tbOrder653"))
                               : nullptr;
        XmlPreviews().ShowHTMLPreview(folder + QStringLiteral("repxml.xml"), xsl, Preview,
                                      QString::fromUtf8(kPageFooter), QString(), toolBar);
        break;
    }
    case TReportViewer::FileWalk:
        // Each PDF met is opened and the walk goes on, but the first .rpt ends it, as the break
        // there leaves the loop. For a.pdf, b.rpt, c.pdf the first two are shown and c.pdf is not
        // reached. Files with other extensions are passed over.
        for (const QString& entry : archive.Entries()) {
            const QString path = folder + entry;
            if (entry.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
                // The desktop's program reads the file after this step has ended.
                archive.Keep();
                GetDesktopOpener().Open(path);
            } else if (entry.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive)) {
                // Taken from the file's own path, because an entry may lie in a subfolder of the
                // archive.
                const QString reportFolder = QFileInfo(path).absolutePath();
                const TCurrentFolder current(reportFolder);
                ReportViews().ShowReportFile(path, QString::fromUtf8(kReportTitle), ReportExportWarning(), Preview,
                                             HostControl, SettingIsYes("OPEN_REPORTS_IN_CR11"), IsReportOf2006(reportFolder));
                break;
            }
        }
        break;
    }
    // Reached only when no viewer raised, so a report that failed to open keeps its status and its
    // read mark.
    if (SettingIsYes("AutoMarkReportsAsProcessed"))
        SetDocStatus(DocID, TDocStatus::dsPRCSD);
    SetDocRead(DocID, true);
    // Serves callers that do not come through ViewDoc, such as PrintDoc. When ViewDoc is the
    // caller, the nested call here resets the field, so ViewDoc does not open the same document a
    // second time.
    if (AtClosingOpenDoc > 0)
        ViewDoc(AtClosingOpenDoc, false, false);
}

// --- history and creator ---

QStringList TDocManager::GetDocHistory(int DocID)
{
    // The log's own order: rows of one moment keep the order they were written in.
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral(
            "select l.event_id, l.event_time, u.user_name, "
            "coalesce(s1.description, k1.description) as from_desc, "
            "case l.event_id when 'CHNGDOCREAD' then (case l.p1 when 'Y' then 'Прочтено' when 'N' then 'Не прочтено' "
            "else 'Неизвестно' end) else coalesce(s2.description, k2.description) end as to_desc "
            "from s_change_log l join s_users u on u.user_id = l.user_id "
            "left join doc_status s1 on l.event_id = 'CHANGESTATUS' and s1.doc_status = l.p1 "
            "left join doc_status s2 on l.event_id = 'CHANGESTATUS' and s2.doc_status = l.p2 "
            "left join doc_keep_status k1 on l.event_id = 'CHNGKEEPSTAT' and k1.keep_status = l.p1 "
            "left join doc_keep_status k2 on l.event_id = 'CHNGKEEPSTAT' and k2.keep_status = l.p2 "
            "where l.doc_id = :P0 and (l.event_id in ('AGREED', 'CHNGDOCREAD') "
            "or (l.event_id = 'CHANGESTATUS' and s1.doc_status is not null and s2.doc_status is not null) "
            "or (l.event_id = 'CHNGKEEPSTAT' and k1.keep_status is not null and k2.keep_status is not null)) "
            "order by l.event_time, l.log_id"),
        {DocID});
    // The query lets through four kinds of event, and drops status changes whose codes are absent
    // from the lookup tables. For a read mark, to_desc is worked out from p1, where Y becomes
    // «Прочтено».
    QStringList lines;
    for (query->First(); !query->Eof(); query->Next()) {
        const QString event = query->FBNS(QStringLiteral("event_id"));
        const QString time = query->FBND(QStringLiteral("event_time")).toString(QStringLiteral("dd.MM.yy hh:mm"));
        const QString user = query->FBNS(QStringLiteral("user_name"));
        const QString from = query->FBNS(QStringLiteral("from_desc"));
        const QString to = query->FBNS(QStringLiteral("to_desc"));
        // The several-argument form of arg fills all places in one pass, so a user name containing
        // something like %3 is not expanded. The last branch can only be CHNGDOCREAD, because the
        // query admits no fifth event.
        if (event == QLatin1String("CHANGESTATUS"))
            lines << QStringLiteral("%1    %2 изм. состояние с «%3» на «%4»").arg(time, user, from, to);
        else if (event == QLatin1String("AGREED"))
            lines << QStringLiteral("%1    %2 акцептовал(а) оферту").arg(time, user);
        else if (event == QLatin1String("CHNGKEEPSTAT"))
            lines << QStringLiteral("%1    %2 изм. сост. хранения с «%3» на «%4»").arg(time, user, from, to);
        else
            lines << QStringLiteral("%1    %2 установил(а) отметку «%3»").arg(time, user, to);
    }
    return lines;
}

QDateTime TDocManager::GetDocCreateDate(int DocID)
{
    return CreationValue(DocID, QStringLiteral("l.event_time")).toDateTime();
}

QString TDocManager::GetDocCreator(int DocID)
{
    // The name comes from the user's present row in s_users, so a later renaming shows here too.
    return CreationValue(DocID, QStringLiteral("u.user_name")).toString();
}

// --- the list mismatch question ---

bool TDocManager::AskListMismatchQuestion(const QString& ListMismatchHtmlMessage)
{
    const bool yes = ListMismatchQuestion().Ask(ListMismatchHtmlMessage);
    // The log gets the fixed question text with the answer, not the HTML message the user was
    // shown.
    LogMsg(QString::fromUtf8(kListMismatchQuestionText) + AnswerText(yes));
    return yes;
}
