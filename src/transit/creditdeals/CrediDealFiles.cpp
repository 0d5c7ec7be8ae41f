/*
 * Puts a document's exchange file or a letter's HTML on disk for one processing step and returns
 * the parsed tree or the path. The paths are registered in the garbage list under the caller's
 * key, and the destructor of TGarbageScope deletes what that key holds, so a returned path must
 * not be used after its scope ends.
 */
#include "transit/creditdeals/CrediDealFiles.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "documents/files/FileRelations.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/DocumentWriter.h"
#include "xml/GarbageFileList.h"

#include <QDir>

TGarbageScope::~TGarbageScope()
{
    DeleteGarbageFiles(FKey);
}

QString DealTempFile(const QString& name, const QString& key)
{
    const QString folder = StoreTempDir();
    QDir().mkpath(folder);
    const QString path = folder + name;
    ReplaceGarbageFile(path, key);
    return path;
}

std::unique_ptr<TXMLDocHelper> ParsedDealDoc(int docId, const QString& key, const QString& parseError)
{
    const QString file = DealTempFile(QStringLiteral("~cdfile%1.xml").arg(docId), key);
    DocumentWriter().DocToXMLFile(docId, file, false, QStringLiteral("XML"));
    auto xml = std::make_unique<TXMLDocHelper>();
    xml->SetValidateOnParse(false);
    xml->LoadFromFile(file, false);
    if (!xml->LoadWithoutErrors())
        throw Exception(parseError);
    return xml;
}

QString DealText(TXMLDocHelper& xml, const QString& path)
{
    return xml.GetText(xml.Root(), path);
}

QString LetterFile(int docId, const QString& key)
{
    // With several stored files of this relation the one with the lowest file_id is taken.
    const QVariant fileId =
        GetParamValue(QStringLiteral("select file_id from doc_file where doc_id = :P0 and relation_type = :P1 "
                                     "order by file_id limit 1"),
                      {docId, FileRelationTypeToCode(frtDocBinary)}, {ftInteger, ftString});
    if (fileId.isNull())
        return QString();
    const QString file = GetStoredFileTempName(fileId.toInt());
    // Registered before the content is written, so a failure while saving still leaves the file to
    // the scope's clean-up.
    AddGarbageFile(file, key);
    SaveStoredFile(fileId.toInt(), file, true, false);
    return file;
}
