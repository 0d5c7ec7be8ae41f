#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "documents/transit/TranzitUtils.h"

#include <memory>

// One new-document dialog as the document manager drives it: shown modally,
// it creates the new document's rows on OK and can give its number back.
class INewDocDialog
{
public:
    virtual ~INewDocDialog() = default;
    // Shows the dialog modally; True when it was closed with OK (the rows exist).
    virtual bool Execute() = 0;
    // The new document's id after OK.
    virtual int DocId() const = 0;
    // Gives the number the dialog took back to its counter.
    virtual void RollBackCount() = 0;
    // Undoes the document made on OK: its rows in every document table and
    // its number. A dialog that writes rows of its own removes them first.
    virtual void Rollback();
};

// The dialogs that open new documents: the new-order and new file document
// dialogs of the main window and the two new-transit dialogs. The program installs them at start;
// until then every call fails naming what is missing.
class INewDocDialogs
{
public:
    virtual ~INewDocDialogs() = default;
    // The new-order dialog for the extended kind (order, template, direction ...).
    virtual std::unique_ptr<INewDocDialog> NewOrder(TDocTypeExt subtype) = 0;
    // The new transit document dialog for the transit type and extended kind.
    virtual std::unique_ptr<INewDocDialog> NewTranzit(TTranzitDocType tranzitType, TDocTypeExt extType) = 0;
    // The new-document dialog of the bank edition's transit orders (ttFMQ).
    virtual std::unique_ptr<INewDocDialog> NewFMQDoc(TTranzitDocType tranzitType, TDocTypeExt extType) = 0;
    // The new file document dialog (kind FILES).
    virtual std::unique_ptr<INewDocDialog> NewFileDoc() = 0;
};

// The installed dialogs, or the stand-in that fails.
INewDocDialogs& NewDocDialogs();
// Installs the dialogs (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
INewDocDialogs* SetNewDocDialogs(INewDocDialogs* dialogs);
