#pragma once

#include "directories/requisites/CustomList.h"
#include "directories/requisites/RequisiteEditRows.h"

#include <QString>

class TCodeEdit;

// A list's check holds the dialog's controls still while it walks the rows:
// the code edit takes the checked row's code, so that its lookup is that row's.
void ShowCheckedCode(TCodeEdit& edit);

// A list of a free-format message to a registrar over one of its side tables:
// rows keyed from the table's counter, each new row tied to the message's
// transit document, each edited in the list's item dialog, which opens
// read-only for a read-only list. The page hands it the transit id and the
// open table (SetDataSet).
class TFreeFormatMessageList : public TfrmCustomList
{
    Q_OBJECT

public:
    ~TFreeFormatMessageList() override;

    int TranzitDocID() const { return FTranzitDocID; }
    void SetTranzitDocID(int id) { FTranzitDocID = id; }
    // Told after every add, edit or delete, for the lists that tell it.
    TNotifyEvent OnChange;

    // The base binding, then the item dialog, the key and the counter of the table.
    void SetDataSet(TDataSet* DataSet) override;
    // A new row not yet tied to a document takes TranzitDocID.
    void FillOtherFields() override;
    // Never: a read-only list shows its rows in a read-only dialog.
    bool IsEditDisabled() override { return false; }
    // Tells OnChange when the list tells it.
    void AfterChange() override;

protected:
    TFreeFormatMessageList(QWidget* parent, const TDirectoryItemClass& dialogClass, const QString& keyField,
                           const QString& counterId, bool tellsChanges);

private:
    TDirectoryItemClass m_dialogClass;
    QString m_keyField;
    QString m_counterId;
    bool m_tellsChanges;
    int FTranzitDocID = 0;
};
