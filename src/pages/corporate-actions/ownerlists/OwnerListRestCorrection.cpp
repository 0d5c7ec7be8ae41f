/*
 * Replaces the type 1 rests of a corporate action with those of a notification and then adjusts
 * the document's status. The data comes from a stored archive that is unpacked into a temporary
 * folder, or directly from a folder of tables. Both tables are first read into memory, so a
 * missing file stops the work before the database is touched. The delete, the inserts and the
 * status change then run together in one transaction.
 */
#include "pages/corporate-actions/ownerlists/OwnerListRestCorrection.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/ZipUtils.h"
#include "core/locks/CounterList.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/manager/DocManagerSupport.h"
#include "documents/rows/DocumentRows.h"
#include "pages/corporate-actions/ownerlists/OwnerListAdviceRules.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// The rests table's columns by lower-case name.
QHash<QString, QString> CorrectionRestColumns()
{
    // The key is the lower-case name for matching the file's fields, and the value is the name as
    // the database spells it, for use in the insert statement.
    QHash<QString, QString> columns;
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema() "
                       "and table_name = 'ol_corp_action_rests'"),
        {});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString name = rows->Fields(0).AsString();
        columns.insert(name.toLower(), name);
    }
    return columns;
}

// Checks for the file first, so that the user reads which table the notification lacks. The names
// are passed in lower case, which matters on a file system that tells case apart.
std::unique_ptr<TDbfTable> OpenCorrectionTable(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    if (!QFile::exists(path))
        throw Exception(QStringLiteral("В уведомлении нет файла \"%1\"").arg(name));
    return OpenDbfFile(path);
}

} // namespace

void ReplaceMainRestsFromFolder(int corpActionId, int corpActionDocId, const QString& folder)
{
    // Read the notification's tables whole before anything is changed.
    const QHash<QString, QString> columns = CorrectionRestColumns();
    // One column of a row to be inserted, with the name already in the database's spelling.
    struct TValue
    {
        QString column;
        QVariant value;
    };
    std::vector<std::vector<TValue>> rests;
    {
        // The block releases the table once it is read, so it no longer holds the file when the
        // caller removes its temporary folder.
        const std::unique_ptr<TDbfTable> table = OpenCorrectionTable(folder, QStringLiteral("crprests.dbf"));
        for (table->First(); !table->Eof(); table->Next()) {
            const TField* type = table->FindField(QStringLiteral("REST_TYPE"));
            // Only type 1 rows are taken, matching the rows that the delete below removes; rows of
            // another type would be added beside those still in the database.
            if (!type || type->AsString().trimmed() != QLatin1String("1"))
                continue;
            std::vector<TValue> row;
            for (int i = 0; i < table->FieldCount(); ++i) {
                const TField& field = table->Fields(i);
                const QString name = field.FieldName().toLower();
                // Fields unknown to the database table are dropped, so a file with additional
                // columns can still be loaded. The three named columns are filled by the insert
                // itself; copying them too would name a column twice in the statement.
                if (!columns.contains(name) || name == QLatin1String("ol_carest_id") ||
                    name == QLatin1String("corp_action_id") || name == QLatin1String("compared"))
                    continue;
                QVariant value = field.Value();
                // A plain date becomes a date and time at midnight, so the insert binds a
                // date-time value.
                if (value.typeId() == QMetaType::QDate)
                    value = value.toDate().startOfDay();
                row.push_back({columns.value(name), value});
            }
            rests.push_back(std::move(row));
        }
    }
    // Stays empty when the table has no row or no such field; the status rule is then asked with
    // an empty string.
    QString provision;
    {
        const std::unique_ptr<TDbfTable> load = OpenCorrectionTable(folder, QStringLiteral("loadreg.dbf"));
        load->First();
        if (!load->Eof())
            if (const TField* field = load->FindField(QStringLiteral("PROVISION")))
                provision = field->AsString().trimmed();
    }

    // An exception thrown by any step leaves the lambda, so the old rests are not lost when a
    // later insert fails.
    InThreadTransaction([&] {
        ExecParamSQL(QStringLiteral("delete from ol_corp_action_rests where corp_action_id = :P0 and rest_type in ('1')"),
                     {corpActionId}, {ftInteger});
        for (const std::vector<TValue>& row : rests) {
            QStringList names{QStringLiteral("ol_carest_id"), QStringLiteral("corp_action_id"),
                              QStringLiteral("compared")};
            // The first three values stand in the same order as the first three names. Both lists
            // must grow in step, because the parameters are matched by position.
            QVariantList values{GetCounterList()->GetNextID(QStringLiteral("ol_carest_id")), corpActionId,
                                QStringLiteral("N")};
            for (const TValue& value : row) {
                names << value.column;
                values << value.value;
            }
            // One parameter per value: with two columns from the file there are five values, and
            // the list runs from :P0 to :P4.
            QStringList params;
            for (int i = 0; i < values.size(); ++i)
                params << QStringLiteral(":P%1").arg(i);
            // The column names put into the text come from the database catalogue, not from the
            // file; the file's values are only bound.
            ExecParamSQL(QStringLiteral("insert into ol_corp_action_rests (%1) values (%2)")
                             .arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                         values);
        }
        const QString status = GetDocStatusCode(corpActionDocId);
        const QString next = StatusAfterRestCorrection(status, provision);
        // The rule may return the current status, and then the document is not written. The code
        // is trimmed for the comparison, so padding alone does not count as a change.
        if (next != status.trimmed())
            SetDocStatus(corpActionDocId, DocStatusFromCode(next));
    });
}

void CorrectRestsFromAdvice(int corpActionId, int corpActionDocId, int adviceDocId)
{
    const int fileId = OpenReportFileRow(adviceDocId)->FieldByName(QStringLiteral("file_id")).AsInteger();
    // Every file of the correction lives in a folder of its own, removed with
    // what it holds when the correction ends, whatever its outcome.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("~~rep%1-XXXXXX").arg(adviceDocId)));
    // QTemporaryDir does not throw when it cannot create the folder, so this has to be asked
    // before the path is used.
    if (!folder.isValid())
        throw Exception(QStringLiteral("Не удалось создать временную папку"));
    const QString archive = folder.filePath(QStringLiteral("~~rep%1.zip").arg(adviceDocId));
    SaveStoredFile(fileId, archive, false, true);
    // A subfolder keeps the unpacked tables apart from the archive, and both go with the temporary
    // folder.
    const QString unpacked = folder.filePath(QStringLiteral("report"));
    if (UnzipToFolder(archive, unpacked) != 0)
        throw Exception(QStringLiteral("Архив уведомления поврежден"));
    ReplaceMainRestsFromFolder(corpActionId, corpActionDocId, unpacked);
}
