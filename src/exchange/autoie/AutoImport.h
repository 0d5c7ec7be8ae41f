#pragma once

#include "exchange/background/Exchangers.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TDocList;
class TDocItem;

// The sending exchanger of the automatic export/import: each turn it sends what
// is ready for sending, then, holding the import semaphore, lets the folder
// plug-in prepare OUTBOX, reads a limited number of its sub-folders into
// document items, makes, signs and sends one document per item, each in its
// own transaction, and moves every handled sub-folder to SENT or ERRORS.
//
// A sub-folder whose document is committed carries a hidden marker naming its
// SENT folder until it is gone from OUTBOX: a turn cut short after the commit
// is finished by the next turn instead of making and sending the document again.
class TAutoImport : public TOnlineSender
{
public:
    TAutoImport();
    ~TAutoImport() override;

    QString ImportPath() const { return FImportPath; }
    // A different folder deactivates the exchanger first; kept with a trailing separator.
    void SetImportPath(const QString& value);

    // Reads OUTBOX into the turn's items (public for the tests of the scan).
    void GetFileList();
    TDocList& DocList() { return *FDocList; }
    bool ErrorOccured() const { return FErrorOccured; }

protected:
    void ExecuteEx() override;
    void Activate() override;

private:
    void ImportDocs();
    bool ImportItem(TDocItem& item);
    bool SendTakenOver(int docId, const QString& folder);
    void MoveDocToErrorFolder(const QString& folder, const QString& errorText);
    void MoveProcessedDocsToSentFolder();
    void FinishTakenOverFolders();
    bool ReadSubFolder(const QString& folder);
    void Log(const QString& text);

    QString FImportPath;
    QStringList FDummyList;
    std::unique_ptr<TDocList> FDocList;
    bool FErrorOccured = false;
    // The items whose documents were committed this turn, with their reserved SENT folders.
    std::vector<std::pair<TDocItem*, QString>> FTakenOver;
};

// The name of the hidden marker of a committed document in its OUTBOX sub-folder.
QString TakenOverMarkerName(int docId);
