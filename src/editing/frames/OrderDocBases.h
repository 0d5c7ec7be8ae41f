#pragma once

#include "directories/requisites/CustomList.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QStyledItemDelegate;

// The bases of an entry on a personal or depo account: each row names a
// basis kind of the depository's dictionary "BASE" by its PARTAD code and by
// the depository's code, a free name where the kind allows one, and the
// document's number and date. Rows are edited in TfrmOrderDocBase.
//
// The rows are read under the names the editor edits: order_doc_base_id,
// doc_id, kvb_code, partad_code, doc_name, ddoc_num, ddoc_date. An owner over
// another table (the bases of an encumbrance) aliases its columns to those
// names and, after SetDataSet, gives its own key field (SetIDFieldName) and
// limits (SetMaxEntries); ShowColumns changes the columns shown.
class TfrmOrderDocBases : public TfrmCustomList
{
    Q_OBJECT

public:
    // Loads the basis kinds of the dictionary.
    explicit TfrmOrderDocBases(QWidget* parent = nullptr);
    ~TfrmOrderDocBases() override;

    // The name column (over doc_name) shows the kind's name, or the row's
    // own name where the kind has none fixed.
    QStyledItemDelegate* clmnDocBaseName = nullptr;

    // The basis kinds, "<kvb_code>=[~]<name>" each, "~" marking a kind whose
    // name is free.
    const QStringList& DocBases() const { return FDocBases; }

    // The text of the name column for a row's depository code and own name.
    QString clmnDocBaseNameGetText(const QString& kvbCode, const QString& docName) const;

    // The list's binding with the item editor TfrmOrderDocBase and the key
    // field order_doc_base_id.
    void SetDataSet(TDataSet* DataSet) override;
    // A read-only list opens its editor read-only.
    bool IsEditDisabled() override { return false; }
    // The editor is view-only in a read-only list.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;

    // Shows exactly these fields, in this order, with these captions; every
    // other column is hidden. Kept when the grid takes its columns anew.
    void ShowColumns(const std::vector<std::pair<QString, QString>>& fieldCaptions);

private:
    // The name delegate on the name column, once the grid has its columns.
    void ApplyLayout();

    QStringList FDocBases;
};
