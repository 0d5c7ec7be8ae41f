#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The stages of moving a register list from one order to another, each
// reported as it begins.
enum class TRegisterListMove {
    OpenSource,   // the source order's owner-list model is opened
    LoadSource,   // its register list is read into memory
    Transfer,     // the list is put into the target order's model
    SaveTarget,   // the target's changes are written
};
using TRegisterListMoveStage = std::function<void(TRegisterListMove)>;

// The owner-list models (order 62 and its register lists) as the document
// model uses them when it copies, erases or derives a document. The
// owner-list subsystem installs them at start; until then every call fails
// naming what is missing.
class IOwnerLists
{
public:
    virtual ~IOwnerLists() = default;
    // Deletes the register lists, rests and header of the order's owner-list
    // model and saves the model.
    virtual void DeleteFullOrder(int docId) = 0;
    // Deletes every register list of the document with its dependent rows.
    virtual void DeleteRegisterLists(int docId) = 0;
    // Copies the register list of one order, read for the account and section
    // (empty: all), into another, whose restored shareholders get new codes.
    // onStage, when given, hears of each stage as it begins.
    virtual void MoveRegisterList(int sourceId, int targetId, const QString& accountCode, const QString& sectionCode,
                                  const TRegisterListMoveStage& onStage) = 0;
    // Gives the target order a register list of the added shareholders and,
    // code by code in the given order, copies into it the source order's
    // shareholder of that code (keeping the old code as its
    // old_shareholder_code) when the source's list has one, writing the
    // target after each code, found or not.
    virtual void AddShareholdersFromOrder(int sourceId, int targetId, const QStringList& shareholderCodes) = 0;
    // Copies the current data of the directory of owners of the clients of
    // those codes into the document's shareholders taken from the directory,
    // updates their accounts and saves the document.
    virtual void CopyOwnerListDirectoryIntoDocument(int docId, const QStringList& clientCodes) = 0;
};

// The installed models, or the stand-in that fails.
IOwnerLists& OwnerLists();
// Installs the models (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IOwnerLists* SetOwnerLists(IOwnerLists* lists);

// The owner-list order the order 62 pages and unloaders work on: the last
// order 62 the document manager made; -1 for none. The owner-list model is
// made from it when one is needed. Main thread only.
int CurrentOrder62();
void SetCurrentOrder62(int docId);
