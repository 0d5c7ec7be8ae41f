/*
 * Rebuilds an instruction's source XML from its tables and stores it, either over the body of the
 * file already linked or as a new linked file.
 */
#include "documents/files/MeetingInstructionSourceFile.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/files/StoredFiles.h"
#include "documents/iso/MeetingInstructionSource.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kSourceRelationCode = QStringLiteral("SRC_XML");

QList<TSourceRow> SourceRows(const QString& sql)
{
    QList<TSourceRow> rows;
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, {});
    for (; !query->Eof(); query->Next()) {
        TSourceRow row;
        // Column names become lower-case keys, so the XML builder can look fields up without
        // regard to the case the database reports.
        for (int i = 0; i < query->FieldCount(); ++i)
            row.insert(query->Fields(i).FieldName().toLower(), query->Fields(i).Value());
        rows << row;
    }
    return rows;
}

// Replaces the stored file's body from the bytes, packed as the row was.
void ReplaceSourceBody(int fileId, const QByteArray& xml)
{
    QTemporaryDir folder(StoreTempDir() + QStringLiteral("source-XXXXXX"));
    if (!folder.isValid())
        throw Exception(QStringLiteral("Не удалось создать временную папку в %1").arg(StoreTempDir()));
    const QString fileName = folder.filePath(QStringLiteral("DOC.XML"));
    QFile file(fileName);
    // A short write counts as a failure too, or a truncated XML would replace the stored body.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString()));
    file.close();
    // UpdateStoredFile does not touch the compressed column, so the new body must be packed
    // exactly as that column says.
    const bool packed =
        GetParamValue(QStringLiteral("select compressed from files where file_id = :P0"), {fileId}).toString().toUpper()
        == QLatin1String("Y");
    UpdateStoredFile(fileId, fileName, false, packed, false);
}

} // namespace

void StoreMeetingInstructionSource(int docId)
{
    const QByteArray xml = MeetingInstructionSourceXml(docId, SourceRows);
    if (xml.isEmpty())
        return;
    // min gives one row even when nothing is linked, with NULL in it, hence the isNull test. Of
    // several linked files the one with the smallest id is updated.
    const QVariant existing = GetParamValue(QStringLiteral("select min(file_id) from doc_file where doc_id = :P0 and "
                                                           "relation_type = :P1"),
                                            {docId, kSourceRelationCode});
    if (!existing.isNull()) {
        ReplaceSourceBody(existing.toInt(), xml);
        return;
    }
    QBuffer stream;
    stream.setData(xml);
    stream.open(QIODevice::ReadOnly);
    const int fileId = AddToFiles(stream, QStringLiteral("DOC.XML"), QStringLiteral("RPZT_PRM"), true);
    // The link needs the id of the new row, so the file is stored first.
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                 {docId, fileId, kSourceRelationCode});
}
