// The registered lists of a corporate action brought in from the newest
// register report of every account that waits for its list.
#include "ownerlists/unloader/ShareholdersXml.h"

#include "ownerlists/services/CorpActionQueries.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/reference/CorpActionOrders.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The folder the reports are unpacked under: "Unzip" in the temporary folder.
QString ReportUnzipFolder()
{
    const QString tempDir = ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("TempDir")) : QString();
    const QString folder = QDir(tempDir.isEmpty() ? QDir::tempPath() : tempDir).filePath(QStringLiteral("Unzip"));
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Не удалось создать папку %1.").arg(folder));
    return folder;
}

// Unpacks the report's file into a folder of its own and imports its list:
// no file of another report can be taken for this one's, and the folder goes
// with everything in it however the import ends.
void ImportReportFile(int fileId, const QString& reference, const QString& accountCode)
{
    QTemporaryDir folder(QDir(ReportUnzipFolder()).filePath(QStringLiteral("~~rep")));
    if (!folder.isValid())
        throw Exception(QStringLiteral("Не удалось создать временную папку: %1.").arg(folder.errorString()));
    const QString archive = folder.filePath(QStringLiteral("~~rep%1.zip").arg(fileId));
    SaveStoredFile(fileId, archive, true, false);
    if (UnzipToFolder(archive, folder.path()) != 0)
        throw Exception(QStringLiteral("Архив отчета (файл %1) поврежден или распакован не полностью.").arg(fileId));
    ImportShareholdersXml(folder.path(), reference, true, accountCode);
}

} // namespace

void LoadRegisterListsFromReports(int corpActionId)
{
    const QString reference = GetCorpActionReference(corpActionId);
    const QString reportDocIds = GetCorpActionReportDocIds(GetOwnerListOrderDocIds(reference, QString()), reference,
                                                           QString());
    std::vector<std::pair<QString, qint64>> newest; // account, report
    {
        const std::unique_ptr<TKVBQuery> reports = OpenParamQuery(
            QStringLiteral("select rep.account_code, rep.max_report_id from ( "
                           "select account_code, max(report_id) as max_report_id from reports "
                           "where doc_id = any(string_to_array(:P0, ',')::bigint[]) "
                           "and out_form = any(string_to_array(:P1, ',')) and account_code is not null "
                           "group by account_code) rep "
                           "join (select distinct di.info_text as account_code from ol_corp_actions ca "
                           "join docs_info di on di.info_type = 'CALC_ACC' and di.doc_id = ca.doc_id "
                           "where ca.corp_action_id = :P2) acc on acc.account_code = rep.account_code "
                           "order by rep.account_code"),
            {reportDocIds, TReportWithXmlRegister::Forms().join(QLatin1Char(',')), corpActionId},
            {ftString, ftString, ftInteger});
        for (; !reports->Eof(); reports->Next())
            newest.emplace_back(reports->Fields(0).AsString(), reports->Fields(1).AsLargeInt());
    }
    struct TFreeZip
    {
        ~TFreeZip() { FreeZipUtil(); }
    } freeZip;
    for (const auto& [account, reportId] : newest) {
        const QVariant fileId = GetParamValue(
            QStringLiteral("select max(f.file_id) from reports rp join doc_file df on rp.doc_id = df.doc_id "
                           "join files f on df.file_id = f.file_id where rp.report_id = :P0"),
            {reportId}, {ftLargeint});
        if (fileId.isNull())
            continue;
        ImportReportFile(fileId.toInt(), reference, account);
    }
}
