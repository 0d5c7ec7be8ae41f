#pragma once

// The owner-list models (order 62 and its register lists) as the document
// model uses them when it copies or erases a document. The owner-list
// subsystem installs them at start; until then every call fails naming what
// is missing.
class IOwnerLists
{
public:
    virtual ~IOwnerLists() = default;
    // Deletes the register lists, rests and header of the order's owner-list
    // model and saves the model.
    virtual void DeleteFullOrder(int docId) = 0;
    // Deletes every register list of the document with its dependent rows.
    virtual void DeleteRegisterLists(int docId) = 0;
    // Copies the owner lists of one order to another (no account, no section).
    virtual void MoveRegisterList(int sourceId, int targetId) = 0;
};

// The installed models, or the stand-in that fails.
IOwnerLists& OwnerLists();
// Installs the models (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IOwnerLists* SetOwnerLists(IOwnerLists* lists);
