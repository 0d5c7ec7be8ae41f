#pragma once

#include "core/Exceptions.h"
#include "documents/codes/ZeltUtils.h"

#include <QString>

// The loader of XML files as documents, as the subsystems below the XML
// documents use it (the send and receive runs, the automatic import, the
// automation server). The XML subsystem installs its loader at start; until
// then every call fails naming what is missing.
class IDocLoader
{
public:
    virtual ~IDocLoader() = default;
    // Loads the file as a new document in one transaction of the calling
    // thread and answers its doc_id. DenyDuplicates refuses an order whose
    // number and date are taken; ImportStatus dsUnknown gives the status of
    // imported documents; OrderTypeId names the type of an ISO transit file
    // (empty for every other file). Load and validation errors raise.
    virtual int LoadDocFromXMLFile(const QString& FileName, bool DenyDuplicates, TDocStatus ImportStatus,
                                   const QString& OrderTypeId) = 0;
    // Loads an order the workstation wrote itself (duplicates refused, the
    // status of imported documents) as a new document and answers its doc_id.
    // Unlike a received file it loads whatever the exchange mode: the types
    // the loader takes only from the automatic exchange are taken too.
    virtual int LoadOwnOrderFromXMLFile(const QString& FileName)
    {
        throw Exception(QStringLiteral("Загрузка своего поручения из XML-файла (%1) не подключена к программе: %2")
                            .arg(QStringLiteral("LoadOwnOrderFromXMLFile"), FileName));
    }
};

// The installed loader, or the stand-in that fails.
IDocLoader& DocLoader();
// Installs the loader (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IDocLoader* SetDocLoader(IDocLoader* loader);
