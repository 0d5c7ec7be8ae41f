#pragma once

#include "editing/window/BaseOrderView.h"

#include <memory>

class TFiltereddxDBGrid;
class TKVBQuery;

// The page "Мэтчинг" (editor identifier "matching"): what the depository
// reported about matching the order with its counter-order, one row per
// report, read once when the window opens. The page has no body of its own
// and changes nothing; a double click on a row opens the report that row
// came from.
class TMatchingViewFrame : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TMatchingViewFrame(QWidget* parent = nullptr);
    ~TMatchingViewFrame() override;

    TFiltereddxDBGrid* MatchingListGrid() const { return FGrid; }
    TKVBQuery& qryMatching() const { return *FQuery; }

    // Reads the matching rows of the document.
    void OpenBodyOrder(int ADocID) override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    bool IsModified() override;
    void CloseData() override;

    // The current row's report is opened; a row that came without a report
    // document says on which tab its report is.
    void MatchingListGridDblClick();

protected:
    // Opens the report document; the document manager's view here.
    virtual void ViewReportDoc(int reportDocId);

private:
    std::unique_ptr<TKVBQuery> FQuery;
    TFiltereddxDBGrid* FGrid = nullptr;
};
