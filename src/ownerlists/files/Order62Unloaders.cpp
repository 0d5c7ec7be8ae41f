/*
 * Moves a document's owner list between the database and an XML exchange file. Unloading stores
 * the target and temporary names in members and then calls SaveBody, which depends on them;
 * loading likewise needs BeginLoad before LoadBody, which reads the name back from FFileName. The
 * version 2 class adds no behaviour of its own, while version 3 branches to a printable XML when
 * asked.
 */
#include "ownerlists/files/Order62Unloaders.h"

#include "core/Exceptions.h"
#include "documents/codes/PartadUtilBase.h"
#include "ownerlists/files/Order62Structure.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/unloader/CopyRowSink.h"
#include "ownerlists/unloader/CurrencyHolder.h"
#include "ownerlists/unloader/Order62Versions.h"
#include "ownerlists/unloader/RegisterOfShareholders.h"

#include <QFile>
#include <QFileInfo>

TORDER62v1Unloader::TORDER62v1Unloader(const TUnloaderRegistration& registration)
    : TCustomReestrDocUnloader(registration)
{
    FTableName = QStringLiteral("ol_order62");
    FKeyByDocId = true;
    FVersionInRootAttr = false;
    FRegDocTypeTag = QStringLiteral("entity_reg_doc_type_code");
}

const TOrder62FileVersion& TORDER62v1Unloader::FileVersion() const
{
    const TOrder62FileVersion* version = Order62FileVersionOfText(FVersion);
    // When SaveBody asks for the version, this throws before any writing starts, and
    // UnloadToFile's handler passes the error on with the existing target file still in place.
    if (!version)
        throw EAssertionFailed(QStringLiteral("Неизвестная версия списка владельцев: \"%1\".").arg(FVersion));
    return *version;
}

QString TORDER62v1Unloader::GetPartadVersion() const
{
    return PartadVersionToFormat(FVersion);
}

void TORDER62v1Unloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
    FFileName = fileName;
    FTempFileName = fileName + QLatin1Char('~');
    // A failed unload leaves neither a half-written file nor the temporary
    // one: the next unload would otherwise find a stale "~" beside the file.
    try {
        SaveBody();
        // QFile::rename does not overwrite, so an existing target has to go first. It is touched
        // only after SaveBody has returned, so an error while writing keeps the previous file.
        if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
            throw Exception(QStringLiteral("Ошибка записи файла %1.").arg(fileName));
        if (!QFile::rename(FTempFileName, fileName))
            throw Exception(QStringLiteral("Ошибка записи файла %1.").arg(fileName));
    } catch (...) {
        QFile::remove(FTempFileName);
        throw;
    }
}

void TORDER62v1Unloader::SaveBody()
{
    // Page by page: the list may hold more owners than memory.
    WriteRegisterOfShareholdersFile(FDocId, FileVersion(), FTempFileName);
}

void TORDER62v1Unloader::BeginLoad(const QString& fileName)
{
    FFileName = fileName;
}

void TORDER62v1Unloader::LoadBody()
{
    // Emptied before reading, so that a currency held from an earlier load cannot carry over into
    // this document.
    GetCurrencyHolder().Clear();
    {
        // The inner scope destroys the sink before the rests are refreshed, so whatever its
        // destructor does is over when those statements run.
        TCopyRowSink sink;
        LoadRegisterOfShareholdersFile(FFileName, FDocId, sink);
    }
    // Over the stored rows: the list read may hold more owners than memory.
    TDBOrder62::RefreshStoredRestsFromOrder62(FDocId);
}

TORDER62v2Unloader::TORDER62v2Unloader(const TUnloaderRegistration& registration) : TORDER62v1Unloader(registration) {}

TORDER62v3Unloader::TORDER62v3Unloader(const TUnloaderRegistration& registration) : TORDER62v1Unloader(registration) {}

void TORDER62v3Unloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    if (!forPrint) {
        TORDER62v1Unloader::UnloadToFile(docId, fileName, forPrint);
        return;
    }
    // Calls the base class directly, past the version 1 override, so the print path produces no
    // exchange file and no "~" file.
    TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
    FFileName = fileName;
    WritePrintXml(docId, fileName);
}

void TORDER62v3Unloader::WritePrintXml(int docId, const QString& fileName)
{
    WriteOrder62PrintXml(docId, fileName);
}
