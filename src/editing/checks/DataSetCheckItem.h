#pragma once

#include "editing/checks/CheckItem.h"
#include "editing/checks/SyntaxChecker.h"

class TDataSet;

// The checks of the rows of a dataset by rules that are rows of another:
// every rule row (field_name, caption, length with 0 for none, Required,
// CHECK_TYPE with "R" for the allowed characters) is applied to every data
// row. Both datasets stay the caller's and are left on their last row.
class TDataSetCheckItem : public TAbstractCheckItem
{
public:
    TDataSetCheckItem(TDataSet* ARuleDS, TDataSet* ADataDS, int APageIndex, QWidget* AResponsibleControl);

    TDataSet* RuleDS = nullptr;
    TDataSet* DataDS = nullptr;
    int PageIndex = kNoPage;
    QPointer<QWidget> ResponsibleControl;

    // A required value that is empty (an empty date too) is an error, a
    // value of another length than the rule's a warning, a character beyond
    // the allowed ones of an "R" rule an error; all on the item's page and
    // control. Nothing happens when either dataset is empty.
    void DoCheck(QWidget* Form) override;

private:
    void CheckRow(const TDataSet& rule, const TDataSet& row);
    void Report(TErrorType type, const QString& text);
};
