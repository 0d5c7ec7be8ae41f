#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLabel;
class QLineEdit;
class TDBCodeEdit;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of one contract basis of a registrar's transit document: the
// contract kind from the dictionary "BASE" (the kind "OTHR" named by hand,
// any other by the dictionary), the contract's number and date.
class TfrmBasedInfoEdit : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmBasedInfoEdit(QWidget* parent = nullptr);
    ~TfrmBasedInfoEdit() override;

    QLabel* lbBaseType = nullptr;
    TDBCodeEdit* ceBaseType = nullptr;
    QLineEdit* lbBasedTypeStr = nullptr;
    TkvbDBEdit* edBasedTypeStr = nullptr;
    QLabel* lbDocNum = nullptr;
    TkvbDBEdit* edDocNum = nullptr;
    QLabel* lbDocDate = nullptr;
    TkvbDBDateEdit* edDocDate = nullptr;

    // The base binding, then the contract kind's edit over the dictionary.
    void SetDataSet(TDataSet* DataSet) override;
    // Kind, number and date filled; all three are checked.
    bool SyntaxCheck() override;

    // Shows the own name for "OTHR", the dictionary's name otherwise; a kind
    // without an own name loses the one the row held.
    void ceBaseTypeCodeChange();
};
