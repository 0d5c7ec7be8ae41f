#pragma once

#include "editing/window/DescribedPage.h"

class TDBCodeEdit;
class TfrmSecList;

// The rules object of the 17/4 and 17/5 description.
const IPageRules& Order174PageRules();

// The counterparty order with a pledge section (order174): a debit side and a
// credit side, each with its own securities list ("C" and "D"), opened,
// written (both before the body), cancelled and checked with the body. The
// depositors' dictionary follows the order's receiver; each side's account
// and section dictionaries are narrowed to its depositor as they are entered.
// 17/4 takes the third depositor from the initiator, 17/5 from the counterparty.
class TfrmOrder174BaseView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder174BaseView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder174BaseView() override;

    TDBCodeEdit* CEKontrAgent = nullptr;
    TDBCodeEdit* ceDeponent3 = nullptr;
    TDBCodeEdit* CESchetNum = nullptr;
    TDBCodeEdit* CEZalogRazdel = nullptr;
    TDBCodeEdit* ceDEPONENT1 = nullptr;
    TDBCodeEdit* CEDepoOut = nullptr;
    TDBCodeEdit* CESchetOut = nullptr;
    TDBCodeEdit* ceDEPONENT2 = nullptr;
    TDBCodeEdit* CEDepoIn = nullptr;
    TDBCodeEdit* CESchetIn = nullptr;
    TfrmSecList* frmSecList1 = nullptr;
    TfrmSecList* frmSecList2 = nullptr;

    // "17/5": the third depositor follows the counterparty.
    bool FromCounterparty() const;
    // The depositors' dictionary by the order's receiver.
    void SetDepositorLookups();
    // The accounts of the depositor edit's code into the account edit, and its sections on that account.
    static void SetAccountLookup(TDBCodeEdit* depositor, TDBCodeEdit* account);
    static void SetSectionLookup(TDBCodeEdit* depositor, TDBCodeEdit* account, TDBCodeEdit* section);
    void WriteCountRecDTL();

    // --- overridden ---
    bool CheckTabular(TListError& ErrorList) override;
    void CancelEdit() override;
    void UpdateEdit() override;
    bool IsModified() override;
    void CloseData() override;
    void OnPageExit() override;

protected:
    void OpenFrames(int ADocID) override;
};
