// Importing documents from files the user chooses: order files, report and
// notice archives, and FATCA/CRS questionnaires.
#include "documents/manager/DocManager.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/lookups/Rpz2Messages.h"
#include "documents/lookups/TranzitLookups.h"
#include "documents/manager/DocManagerSupport.h"
#include "documents/manager/DocStepRules.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/DocImportServices.h"
#include "documents/ports/DocViewHost.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/FileReceiver.h"
#include "documents/ports/ProgressDisplay.h"
#include "documents/ports/DocLoader.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"

#include <QFileInfo>
#include <QUuid>

namespace {

// The string pairs each label with its patterns, split by "|", and ";" separates patterns inside a
// pair. The chosen entry does not decide how a file is loaded: GetImportFileKind judges each name
// again.
const char kImportFilter[] =
    "Документы (Поручения)|*.xml;*.dbf;|Уведомления/Отчеты|*.zip|Анкета FATCA/CRS|*_FATCA_*.zip|Все файлы|*.*";

// The questionnaire's descriptor and the depository as its recipient.
constexpr int kFatcaDescriptor = 611;
const char kDepositoryCode[] = "KVB000000000";

// Puts the file name before the cause, so that in a batch the user can tell which file failed.
[[noreturn]] void RaiseLoadFailure(const QString& fileName, const QString& message)
{
    throw EInfoException(QStringLiteral("Не удалось загрузить документ [%1] \r%2").arg(fileName, message));
}

// Rounds up in whole numbers by adding count - 1 before the division: 1 of 3 gives 102 / 3 = 34,
// and 2 of 3 gives 202 / 3 = 67. The count must not be zero; ImportDoc has left before that.
int CeilPercent(int done, int count)
{
    return (done * 100 + count - 1) / count;
}

} // namespace

// Returns true on each normal exit, even after a refused right or a cancelled dialog. What
// happened is read from the last error, from FLastImport or from the exception of the last file.
bool TDocManager::ImportDoc(int)
{
    if (!HasPermission(QLatin1String(PermissionKey::Import))) {
        SetLastError(QString::fromUtf8(kNoRightText));
        return true;
    }
    const QStringList files = FileDialogs().OpenFiles(QString::fromUtf8(kImportFilter), SettingText("LastDir"), true);
    const int count = files.size();
    // Reset before the test for an empty choice, so a cancelled dialog leaves zero files and no
    // ids from an earlier run.
    FLastImport = TImportOutcome{};
    FLastImport.files = count;
    if (count == 0)
        return true;
    // The loaders write documents by many paths (orders, reports, letters,
    // packages); what they wrote is what the table gained meanwhile. Another
    // workstation's document of the same seconds would count too, which only
    // the message about it could show.
    const int lastBefore = GetParamValue(QStringLiteral("select coalesce(max(doc_id), 0) from documents"), {}).toInt();
    // The destructor does the collecting, so the ids are also gathered when the last file's
    // failure is rethrown. With a mark of 120 and new rows 121 and 123, the query gives "121,123"
    // and docIds receives both numbers.
    struct TCollect
    {
        TImportOutcome& outcome;
        int lastBefore;
        ~TCollect()
        {
            // An exception leaving a destructor would end the program, so a failed query has to
            // stop here.
            try {
                const QString ids = GetParamValue(QStringLiteral("select coalesce(string_agg(doc_id::text, ',' order by "
                                                                 "doc_id), '') from documents where doc_id > :P0"),
                                                  {lastBefore})
                                        .toString();
                // With no new rows the query returns an empty string. Skipping empty parts keeps
                // it from becoming an id of 0.
                for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    outcome.docIds.push_back(id.toInt());
            } catch (const std::exception&) {
                // The loads' own outcome stands; only the summary lacks them.
            }
        }
    } collect{FLastImport, lastBefore};
    // Hides the progress on every way out, but only if it was shown. Being declared after collect,
    // it is destroyed first, so the display is gone before the ids are queried.
    struct TProgressClose
    {
        bool shown = false;
        ~TProgressClose()
        {
            if (shown)
                ProgressDisplay().HideProgress();
        }
    } progress;
    for (int i = 0; i < count; ++i) {
        const QString& file = files.at(i);
        // A single file shows no progress. The percentage counts finished files while the text
        // names the one starting: of four files, the second shows 25 and "2 из 4".
        if (i > 0) {
            progress.shown = true;
            ProgressDisplay().ShowProgress(CeilPercent(i, count),
                                           QStringLiteral("Загрузка документа %1 из %2").arg(i + 1).arg(count), false);
        }
        try {
            switch (GetImportFileKind(file)) {
            case 2:
                LoadOneFATCA(file);
                break;
            case 1:
                LoadOneReport(file);
                break;
            default:
                LoadOrderFile(file);
            }
        } catch (const Exception& e) {
            // A later failure overwrites this text, so after several failures the last one
            // remains.
            FLastImport.refusal = e.message();
            AppFlasher().StartAppFlasher(false);
            // After the last file there is nothing left to continue with, so its failure goes to
            // the caller instead of into a question. The same holds for a single file.
            if (i == count - 1)
                throw;
            const bool goOn =
                LogMsgBox(e.message() + QStringLiteral("\rПродолжить загрузку остальных документов?"), nullptr,
                          MB_YESNO | MB_ICONWARNING)
                == IDYES;
            AppFlasher().StopAppFlasher();
            if (!goOn)
                break;
        }
    }
    return true;
}

// Gives 2 for a questionnaire, 1 for another zip archive and 0 for the rest. The questionnaire is
// tested first because its zip extension would otherwise make it a report.
int TDocManager::GetImportFileKind(const QString& FileName)
{
    const QFileInfo info(FileName);
    if (CheckFATCAFileName(info.fileName(), true))
        return 2;
    return info.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

// Chooses the loader by extension in any letter case; a file that is neither XML nor DBF loads
// nothing.
void TDocManager::LoadOrderFile(const QString& FileName)
{
    try {
        const QString extension = QFileInfo(FileName).suffix().toUpper();
        if (extension == QLatin1String("XML")) {
            if (IsRpz2DocFile(FileName)) {
                FileReceiver().ReceiveFile(FileName, false);
            } else {
                const int docId =
                    DocLoader().LoadDocFromXMLFile(FileName, true, GetImportState(), QString());
                // Only an order has list columns to fill; a transit document
                // (a registrar's file) has none, and is loaded all the same.
                if (GetDocType(docId) != dtTranzit)
                    DocViewHost().FillOrderListFields(docId);
            }
        } else if (extension == QLatin1String("DBF")) {
            DocImportServices().ImportOrdersFromDBF(FileName);
        }
    } catch (const Exception& e) {
        RaiseLoadFailure(FileName, e.message());
    }
}

// Failures pass to ImportDoc as they are, without the file name that the other two loaders add.
void TDocManager::LoadOneReport(const QString& FileName)
{
    FileReceiver().ReceiveFile(FileName, true);
}

// Builds the document here instead of handing the file to a loader. The document, its log entry,
// the transit and questionnaire rows and the stored file with its link share one transaction, so a
// failure leaves no half-made document.
void TDocManager::LoadOneFATCA(const QString& FileName)
{
    const QString counter = QStringLiteral("FATCA_NUM");
    // Declared outside the transaction so that the handler below can see whether a number was
    // taken.
    QString number;
    try {
        InThreadTransaction([&] {
            number = GetCounterList()->GetCounter(counter);
            const int docId = CreateDocument(Clock::now(), dtTranzit, number, GetImportState(), false, false);
            AddChangeLog(docId, LoggedInUserId(), QStringLiteral("CREATEDOC"));
            const QString conversation = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
            const int tranzitDocId =
                GetParamValue(QStringLiteral("insert into tranzit_docs (doc_id, order_desc_id, is_current, "
                                             "conversation_id, originator_code, recipient_code, store_in_kvb, "
                                             "encrypted, delivery_timed_out) values (:P0, :P1, 'Y', :P2, :P3, :P4, "
                                             "'Y', 'N', 'N') returning tranzit_doc_id"),
                              {docId, kFatcaDescriptor, conversation, GetOwnCode(), QLatin1String(kDepositoryCode)})
                    .toInt();
            ExecParamSQL(QStringLiteral("insert into tranzit_fatca_anketa (tranzit_doc_id) values (:P0)"), {tranzitDocId});
            const int fileId = AddToFiles(FileName, QStringLiteral("TRZT_PRM"), false, true);
            ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, "
                                        "'TRNZT_FILE')"),
                         {docId, fileId});
        });
    } catch (const Exception& e) {
        // An empty number means the counter itself failed and there is nothing to give back.
        // Otherwise the number is returned by an explicit call, not left to the transaction.
        if (!number.isEmpty())
            GetCounterList()->RollbackCounter(counter, number);
        RaiseLoadFailure(FileName, e.message());
    }
}
