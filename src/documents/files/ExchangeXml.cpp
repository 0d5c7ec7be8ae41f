/*
 * Produces exchange files and has each checked by DocumentWriter: the two writing functions end in
 * CheckExchangeXml, while ExchangeXmlFault makes a trial file and returns the refusal as text.
 */
#include "documents/files/ExchangeXml.h"

#include "core/Exceptions.h"
#include "documents/files/FileRelations.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/DocumentWriter.h"

#include <QFile>
#include <QTemporaryDir>

void WriteExchangeXml(int docId, const QString& fileName)
{
    DocumentWriter().DocToXMLFile(docId, fileName, false, QStringLiteral("XML"));
    CheckExchangeXml(docId, fileName);
}

void SaveStoredExchangeXml(int docId, const QString& fileName)
{
    SaveDocFile(docId, FileRelationTypeToCode(frtOrderXml), fileName, QStringLiteral("XML"), true, true);
    CheckExchangeXml(docId, fileName);
}

void CheckExchangeXml(int docId, const QString& fileName)
{
    // Any exception removes both files before it goes on to the caller; for "order.xml" the second
    // is "order.sgn".
    try {
        DocumentWriter().CheckExchangeFile(docId, fileName);
    } catch (...) {
        QFile::remove(fileName);
        QFile::remove(SignFileName(fileName));
        throw;
    }
}

QString ExchangeXmlFault(int docId)
{
    // The folder and the trial file vanish with this object. If it cannot be made, the result is
    // empty, so an empty result does not prove that a check took place.
    QTemporaryDir folder(StoreTempDir() + QStringLiteral("check-XXXXXX"));
    if (!folder.isValid())
        return {};
    const QString fileName = folder.filePath(QStringLiteral("check.xml"));
    try {
        DocumentWriter().DocToXMLFile(docId, fileName, false, QStringLiteral("XML"));
    } catch (const Exception&) {
        return {};
    }
    try {
        DocumentWriter().CheckExchangeFile(docId, fileName);
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}
