#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/orders-accounts/Order170Rules.h"

class QLineEdit;
class QPushButton;
class TDBBCDStringEdit;
class TDBCheckBox;
class TDBCodeEdit;
class TFrameOrderPackInfo;
class TfrmAddInfo170;
class TfrmAddInfo1706;
class TfrmSecList;
class TkvbDBEdit;

// The rules object of the order170 descriptions: the controls' events, the
// defaults, the declared and cross-field checks reach the page below.
const IPageRules& Order170PageRules();

// The counterparty transfer page (body table order170): every format version
// of orders 16/2, 16/3 and the 17 family made from its description
// (Order170Pages), what a version weighs beyond its fields told by its
// identifier (Order170KindOf). What a table cannot say stays here: the
// securities lines are opened, written (before the body), cancelled and
// checked with it; the package, prior blocking and settlement in money lock
// each other; the additional-information frames are read and written with
// the body; the account and section dictionaries are narrowed to the chosen
// depositor, the typed codes bound to the lookups; a new order that carries
// the deal questionnaire takes its credit columns from the questionnaire page.
class TfrmOrder170BaseView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder170BaseView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder170BaseView() override;

    TDBCodeEdit* CEKontrAgent = nullptr;
    TDBCodeEdit* ceDEPONENT1 = nullptr;
    TDBCodeEdit* CEDepoOut = nullptr;
    TDBCodeEdit* CESchetOut = nullptr;
    TDBCodeEdit* SectionIdentCodeEdit = nullptr;
    TDBCodeEdit* ceDEPONENT2 = nullptr;
    TDBCodeEdit* CEDepoIn = nullptr;
    TDBCodeEdit* CESchetIn = nullptr;
    TDBCodeEdit* CorSectionIdentCodeEdit = nullptr;
    TkvbDBEdit* DBSchetOut = nullptr;
    TkvbDBEdit* DBSchetIn = nullptr;
    TkvbDBEdit* DBEdit1 = nullptr;
    TkvbDBEdit* DBEdit2 = nullptr;
    TDBBCDStringEdit* DBSum = nullptr;
    TDBCodeEdit* CECurrency = nullptr;
    TDBCodeEdit* edBase = nullptr;
    TfrmSecList* frmSecList1 = nullptr;
    QWidget* pnBlockSecurities = nullptr;
    TDBCheckBox* cbBlockSecurities = nullptr;
    QWidget* pnlOrderPackInfo = nullptr;
    TFrameOrderPackInfo* FrameOrderPackInfo = nullptr;
    QWidget* pnAddInfo170 = nullptr;
    TfrmAddInfo170* frmAddInfo1701 = nullptr;
    TfrmAddInfo1706* frmAddInfo1706 = nullptr;
    TDBCheckBox* cbUnionDirection = nullptr;
    TDBCheckBox* cbAutoBorr = nullptr;
    // "Договор": shown only for an order linked to a transit sale agreement.
    QPushButton* OpenAgrement = nullptr;

    const TOrder170Kind& Kind() const { return FKind; }
    // The order type the window publishes ("16/2", "17/0" ...).
    QString OrderType() const;
    // The trimmed text of a control.
    static QString Text(QWidget* control);

    // --- the lookups, narrowed to the chosen depositor (codes bound, never written in) ---
    void SetDepoOutAccountLookup();
    void SetDepoInAccountLookup();
    void SetDepoOutSectionLookup();
    void SetDepoInSectionLookup();

    // --- the questionnaire ---
    // The order carries the deal questionnaire; an editable 17/0 or 17/1
    // brings REP_FORM into line, a 17/7 takes form "2" and its variant.
    bool AnketExists();
    // The questionnaire page enabled or disabled by AnketExists (17/0, 17/1 leaving the receiving section).
    void SyncQuestionnairePage();

    // The id of the transit sale agreement linked to the order; -1 without one.
    int GetAgrementDocID() const;
    // "Договор": the agreement read-only in its history window.
    void OpenAgrementClick();

    // --- the blocks locking each other ---
    void BlockSecuritiesClicked();
    void PackInfoChanged();
    void UnionDirectionClicked();
    // 17/0 to 17/3, version 4: the amount and the currency required together.
    void AmountWithCurrencyChanged();
    // The section identifiers' side checks declared again.
    void UpdateDebitSideChecks();
    void UpdateCreditSideChecks();

    // The document parameter CountRecDTL.
    void WriteCountRecDTL();

    // --- overridden ---
    bool CheckTabular(TListError& ErrorList) override;
    void CancelEdit() override;
    // The questionnaire page found first (a new order carrying it), then the
    // lines, the copied credit columns and the body.
    void UpdateEdit() override;
    bool IsModified() override;
    void CloseData() override;
    void OnPageExit() override;
    void Showing() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    void UpdateSideChecks(bool debit);
    // The credit columns of the questionnaire page's row into this body.
    void CopyDealQuestionnaire(TfrmBaseOrderView& questionnaire);

    TOrder170Kind FKind;
};
