#pragma once

#include "directories/items/Plugin.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <memory>

class TDBOwnerList;

// The directory type the directory window shows the directory of owners as.
constexpr int kOwnerListDirectoryType = 25;

extern const QString sOwnerListDirName;
extern const QString sOwnerMissingForEdit;
extern const QString sLockedDocumentsHeader;
extern const QString sEditableDocumentsHeader;
extern const QString sUpdateDocumentsQuestion;
// A client of a multiple delete that is gone ("%1": its code).
extern const QString sOwnerNotFoundForDelete;

// An owner-list document in work without a registration number that holds a
// changed client, as the save lists it.
struct TChangedClientDocument
{
    int docId = 0;
    QString status;
    QString number;
    QString date;
};
// "№ <number> от <date>".
QString ChangedClientDocumentLine(const TChangedClientDocument& doc);
// Whether the document may still be updated (status "EDIT"), and whether it
// must be listed as one that may not (a status after "sent").
bool ChangedClientDocumentEditable(const QString& status);
bool ChangedClientDocumentLocked(const QString& status);
// The documents in work without a registration number other than exceptDocId
// whose shareholders include a client of the codes; the codes are bound, never
// written into the statement.
QList<TChangedClientDocument> DocumentsOfChangedClients(const QStringList& codes, int exceptDocId);

// The directory of owners ("Реквизиты клиентов / владельцев ценных бумаг"):
// a plug-in directory over the current TDBOwnerList, which it makes and
// frees. Clients changed since the window was shown are carried, when the
// directory is saved, into the owner-list documents still being prepared.
class TOwnerListDir : public TDirectory
{
public:
    // Shows the client editor over the current client; True for OK, and
    // changed tells whether it changed something.
    using TEditor = std::function<bool(TDBOwnerList& data, QWidget* host, bool& changed)>;

    explicit TOwnerListDir(const QSqlDatabase& connection, TEditor editor = {});
    ~TOwnerListDir() override;

    bool Modified() const override;
    bool IsEmpty() const override;
    QString DirectoryName() const override;
    QString GetName() const override;
    bool AddItem() override;
    bool DeleteItem(const QVariant& key) override;
    bool EditItem(const QVariant& key) override;
    bool UpdateChange() override;
    bool CancelChange() override;
    TDataSet* GetDataSet() override;
    void AddColumnToGrid(TFiltereddxDBGrid* grid) override;
    // Starts a new list of changed clients; the request "EDIT" of the
    // owner-list editor edits the one client the window's filter leaves and
    // saves, without showing the window.
    bool OnShowEvent() override;

    TDBOwnerList& Data() const { return *FData; }
    TFiltereddxDBGrid* Grid() const { return FGrid; }
    // The codes of the clients changed since the window was shown and not yet
    // carried into the documents.
    const QStringList& ChangedClients() const { return FChangedPCList; }
    // The window's options as the routine that opens it gave them.
    QVariant Options;

    // Deletes the clients (owner_list_id and code) with the tables' views
    // suspended; a client gone meanwhile raises a message naming it, those
    // deleted before it stay deleted and the views follow again.
    void DeleteClients(const QList<std::pair<int, QString>>& clients);

private:
    // Copies the changed clients into the documents in work that hold them.
    void CarryIntoDocuments();

    bool FNewItem = false;
    TFiltereddxDBGrid* FGrid = nullptr;
    QStringList FChangedPCList;
    std::unique_ptr<TDBOwnerList> FData;
    TEditor FEditor;
};
