#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/orders-accounts/payments/Order07Rules.h"

#include <functional>
#include <memory>

class QHelpEvent;
class QComboBox;
class TKVBBatchQuery;
class TOrder07SetsFrame;

// The rules object of the payment requisites descriptions.
const IPageRules& Order07PageRules();

// The page of the payment requisites order 07 (body order07), every format
// version made from its description (Order07Pages). What a table cannot say
// stays here: the requisite sets (o07_payment_req) and their securities
// lines (o07_pay_req_sec) read with the body, numbered, edited in the set
// dialog of the version (TPaymentReqForm for 07_1, TPaymentReqForm2 after),
// written with the body in the window's one save and cancelled with it; the
// list's buttons and views by the action and the payment destination; the
// questions when the destination changes; and the page's own check.
class TfrmOrder07Page : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder07Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder07Page() override;

    TOrder07SetsFrame* frmSets = nullptr;
    TDBCodeEdit* ceAnketCode = nullptr;
    TDBCodeEdit* ceRekvizitAssignment = nullptr;
    TDBCodeEdit* ceDestinationDel = nullptr;
    QComboBox* rgChange = nullptr;
    QComboBox* cbCorporateCode = nullptr;
    QWidget* edFixingDate = nullptr;

    int Version() const { return FVersion; }
    TKVBBatchQuery& qrPayReq() const { return *FPayReq; }
    TKVBBatchQuery& qrPayReqSec() const { return *FPayReqSec; }
    int ReqID() const { return FReqID; }
    int ReqSecID() const { return FReqSecID; }
    bool ReqModified() const { return FReqModified; }
    bool ReadOnly() const { return FReadOnlyMode; }
    QString Destination() const;

    // The list's commands, as its buttons give them.
    void AddSet(const QString& propCurr);
    void EditSet();
    void DeleteSet();
    void CopySet();
    // Opens the dialog of the version on the current set.
    void EditRequisites();
    // The tree of sets and lines built again.
    void FillRequisitionList();
    void UpdateButtons();
    // Which list shows for the destination.
    void ShowGrid();
    // The destination's rules on its change, entry and exit.
    void DestinationChanged();
    void DestinationEntered();
    void DestinationExit();
    void ActionChanged();
    void CorporateCodeExit();
    // The set under the tree's focused node made current; False when it is not found.
    bool LocateFocusedSet();
    // The kinds of the sets (prop_curr), in order.
    QStringList Kinds() const;

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;
    void OnPageEnter() override;

protected:
    void OpenFrames(int ADocID) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A cut cell's or a set line's whole text under the pointer, with the
    // setting "ShowGridHints" on; gone after three seconds or off the cell.
    void ShowTreeHint(const QHelpEvent& help);

private:
    // Runs a command of the user, its failure reported to the user.
    static void Reporting(const std::function<void()>& action);
    QString BodyText(const QString& column) const;
    void FilterLines();
    void AppendSet(const QString& propCurr);
    void DeleteCurrentSet();
    void DeleteAllSets();
    bool ClearFieldsQuestion();

    const int FVersion;
    std::unique_ptr<TKVBBatchQuery> FPayReq;
    std::unique_ptr<TKVBBatchQuery> FPayReqSec;
    int FReqID = 1;
    int FReqSecID = 1;
    bool FReqModified = false;
    bool FReadOnlyMode = false;
    bool FFlag = false;
    QString FPrevDestination;
};
