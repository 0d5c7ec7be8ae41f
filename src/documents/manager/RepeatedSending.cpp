/*
 * Collects stored packages whose documents still lack confirmation and sends them again as files.
 * Each distinct package is written to the working folder, the user confirms the number, and the
 * sender for the exchange method receives the paths. A local guard object owns the written files,
 * so every way out after its creation removes them.
 */
#include "documents/manager/RepeatedSending.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/OrderSenders.h"
#include "documents/rows/DocumentCollection.h"
#include "documents/signer/FileNameProviders.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

namespace {

// The package files written for the run, removed (last first) when it ends.
class TWrittenPackages
{
public:
    TWrittenPackages() = default;
    TWrittenPackages(const TWrittenPackages&) = delete;
    TWrittenPackages& operator=(const TWrittenPackages&) = delete;
    ~TWrittenPackages()
    {
        // The signature file lies beside its package under a derived name, so both are removed for
        // each path.
        for (auto it = m_paths.crbegin(); it != m_paths.crend(); ++it) {
            QFile::remove(SignFileName(*it));
            QFile::remove(*it);
        }
    }
    void Add(const QString& path) { m_paths << path; }
    const QStringList& Paths() const { return m_paths; }

private:
    QStringList m_paths;
};

} // namespace

QString UnconfirmedPackagesSQL()
{
    // The joins lead from the document to its file and through file_file to the package that
    // carried it. A package comes back once per matching file, so callers have to drop repeats by
    // file_id.
    return QStringLiteral(
        "select fp.* from documents as d "
        "inner join doc_file as df on d.doc_id = df.doc_id "
        "inner join files as fx on fx.file_id = df.file_id "
        "inner join file_file as ff on df.file_id = ff.file2_id "
        "inner join files as fp on ff.file1_id = fp.file_id "
        "where d.keep_status = 'WORK' and ("
        "(d.doc_status in ('WCONF', 'DELIVEREDKVB') and (df.relation_type = 'ORDER_DBF' or df.relation_type = "
        "'ORDER_XML')) or (d.doc_type = 'REPOZIT2' and d.doc_status = 'SENT' and fx.file_type = 'RPZT_PRM')) "
        "order by fp.file_id");
}

void RepeatedSendingPackages()
{
    const std::unique_ptr<TKVBQuery> packages = OpenParamQuery(UnconfirmedPackagesSQL(), {});
    if (packages->IsEmpty()) {
        LogMsgWarning(
            QStringLiteral("Повторно отправлять нечего. Нет документов, получение которых не подтверждено КВБ."));
        return;
    }
    TWrittenPackages written;
    const QString folder = TTypedFileNameProvider::GetTempDir();
    QDir().mkpath(folder);
    // Several documents travel in one package: it is written and counted once.
    QSet<int> seen;
    for (packages->First(); !packages->Eof(); packages->Next()) {
        const int fileId = packages->FBNI(QStringLiteral("file_id"));
        if (seen.contains(fileId))
            continue;
        seen.insert(fileId);
        const QString target = StoredFileTarget(folder, packages->FBNS(QStringLiteral("file_name")));
        // The path is recorded before the file is written, so that a write failing halfway still
        // leaves it to the guard for removal.
        written.Add(target);
        SaveStoredFile(fileId, target, true, true);
    }
    // The count is of packages, not rows: ids 7, 7, 9 give 2. A No returns here, and the files go
    // with the guard.
    if (!LogMsgYesNoFmt(QStringLiteral("Может быть повторно отправлено %d пакетов(а). Отправить ?"),
                        {int(written.Paths().size())}))
        return;
    const TFoundSender sender = OrderSenders().FindSenderForExchangeMethod();
    if (!sender.Found()) {
        LogMsgWarning(NoSenderForExchangeMethodText());
        return;
    }
    // The packages travel as paths alone, so the document collection stays empty.
    TDocumentCollection noDocuments;
    OrderSenders().PrepareSenderAndSend(sender.channel, noDocuments, written.Paths(), true, true, false);
}
