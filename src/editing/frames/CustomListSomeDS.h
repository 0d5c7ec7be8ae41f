#pragma once

#include "directories/requisites/CustomList.h"

#include <QString>

class TDataSetContainer;

// The editable list of the master rows of a dataset container, each edited
// with its detail rows in an item editor over the container
// (TfrmDirectoryItemBaseSomeDS). The limits and their texts are the frame's
// own: they shadow the list base's, whose Add button and check never see them.
//
// The owner sets the editor class and the key as for the list base, then
// calls SetDataSet with the container; later SyntaxCheck with the container.
class TfrmCustomListSomeDS : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmCustomListSomeDS(QWidget* parent = nullptr);
    ~TfrmCustomListSomeDS() override;

    using TfrmCustomList::SetDataSet;
    using TfrmCustomList::SyntaxCheck;
    // Keeps the container (not owned) and shows its master query.
    void SetDataSet(TDataSetContainer* DataSetContainer);
    TDataSetContainer* DataSetContainer() const { return FDataSetContainer; }

    // 0: no limit. Setting the maximum sets the Add button once: disabled
    // when the master already holds that many rows, else enabled unless the
    // list is read-only.
    int MaxEntries() const { return FMaxEntries; }
    void SetMaxEntries(int value);
    int MinEntries() const { return FMinEntries; }
    void SetMinEntries(int value) { FMinEntries = value; }
    const QString& MinEtriesConstraintViolatedMsg() const { return FMinEtriesConstraintViolatedMsg; }
    void SetMinEtriesConstraintViolatedMsg(const QString& text) { FMinEtriesConstraintViolatedMsg = text; }
    const QString& MaxEtriesConstraintViolatedMsg() const { return FMaxEtriesConstraintViolatedMsg; }
    void SetMaxEtriesConstraintViolatedMsg(const QString& text) { FMaxEtriesConstraintViolatedMsg = text; }

    // Edits the current master row with its details, the detail narrowed to
    // the row meanwhile; an editor that changed something and was not
    // confirmed leaves both as they were. True when confirmed with changes.
    bool EditItem() override;
    // The current master row goes with its detail rows.
    void DeleteRecord() override;

    // Every master row through the hidden editor, its errors tied to the grid
    // and the row's key, then the row count against the limits. False when a
    // row failed or a limit was broken.
    bool SyntaxCheck(TDataSetContainer* DataSetContainer);

private:
    TDataSetContainer* FDataSetContainer = nullptr;
    int FMaxEntries = 0;
    int FMinEntries = 0;
    QString FMinEtriesConstraintViolatedMsg;
    QString FMaxEtriesConstraintViolatedMsg;
};
