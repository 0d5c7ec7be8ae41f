#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class QLineEdit;
class TCollapsePanel;
class TDBCheckBox;
class TDBCodeEdit;
class TEncumbrancesFlag;
class TEncumbrancesListFrame;
class TFrameOrderDealInfo;
class TFrameOrderPackInfo;
class TfrmSecList;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The securities transfer order page (body table order10), every format
// version of it made from its description (Order10Pages). What a table
// cannot say stays here: the securities lines, the package and deal blocks
// and the encumbrance list are opened, saved (lines first), cancelled and
// checked with the body; and the account and section dictionaries are
// narrowed to the chosen depositor, the typed codes bound to the lookups,
// never written into them. The controls of a version are reached by their
// names; a control the version lacks is null.
class TfrmOrder10Page : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder10Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder10Page() override;

    // --- the source block "Со счета депо" ---
    QWidget* pnSource1 = nullptr;
    TDBCodeEdit* edSource1 = nullptr;
    TDBCodeEdit* edSource1_code = nullptr;
    TDBCodeEdit* edAccount1_part1 = nullptr;
    QWidget* pnSectionIdent = nullptr;
    TDBCodeEdit* SectionIdentCodeEdit = nullptr;
    QLineEdit* SectionIdentEdit = nullptr;
    QWidget* pnDeponent1 = nullptr;
    TDBCodeEdit* edDeponent1 = nullptr;
    TDBCodeEdit* edDeponent1_code = nullptr;
    TDBCodeEdit* edAccount1_part2 = nullptr;
    // --- the target block "На счет депо" ---
    QWidget* pnTarget1 = nullptr;
    TDBCodeEdit* edTarget1 = nullptr;
    TDBCodeEdit* edTarget1_code = nullptr;
    QWidget* pnAccount2_part1 = nullptr;
    TDBCodeEdit* edAccount2_part1 = nullptr;
    QWidget* pnCorSectionIdent = nullptr;
    TDBCodeEdit* CorSectionIdentCodeEdit = nullptr;
    QLineEdit* CorSectionIdentEdit = nullptr;
    TDBCodeEdit* edDeponent2 = nullptr;
    TDBCodeEdit* edDeponent2_code = nullptr;
    TDBCodeEdit* edAccount2_part2 = nullptr;
    QWidget* pnLoroAcc = nullptr;
    // --- the final parties ---
    TCollapsePanel* pnSellDecu = nullptr;
    TCollapsePanel* pnBuyrRecu = nullptr;
    TkvbDBEdit *edDecuAcc = nullptr, *edDecuBic = nullptr, *edDecuName = nullptr;
    TkvbDBEdit *edSellAcc = nullptr, *edSellBic = nullptr, *edSellName = nullptr;
    TkvbDBEdit *edRecuAcc = nullptr, *edRecuBic = nullptr, *edRecuName = nullptr;
    TkvbDBEdit *edBuyrAcc = nullptr, *edBuyrBic = nullptr, *edBuyrName = nullptr;
    // --- the basis and the lines ---
    TDBCodeEdit* edBase = nullptr;
    TkvbDBEdit* DBEdit1 = nullptr;
    TkvbDBDateEdit* kvbDBDateEdit1 = nullptr;
    TfrmSecList* frmSecList1 = nullptr;
    // --- below the main panel ---
    TDBCheckBox* EncumbrancesFrameEnableCheckBox = nullptr;
    TEncumbrancesListFrame* EncumbrancesListFrame = nullptr;
    // The mark over the encumbrances list; null on a page without the list.
    std::unique_ptr<TEncumbrancesFlag> EncumbrancesFlag;
    QWidget* pnlOrderPackInfo = nullptr;
    TFrameOrderPackInfo* FrameOrderPackInfo = nullptr;
    QWidget* pnlOrderDealInfo = nullptr;
    TFrameOrderDealInfo* FrameOrderDealInfo = nullptr;
    TDBCheckBox* cbAutoBorr = nullptr;
    TkvbDBEdit* edAddInfo = nullptr;

    // The panel of both account blocks, the basis and the lines.
    QWidget* pnMain() const { return Control(QStringLiteral("pnMain")); }

    // --- the lookups, narrowed to the chosen depositor ---
    // The source depositor's accounts (and section identifiers, where the page has them).
    void SetDeponent1AccountLookup();
    // The target depositor's accounts (and section identifiers).
    void SetDeponent2AccountLookup();
    // The source depositor's sections on the source account.
    void SetAccount1SectionLookup();
    // The target depositor's sections on the target account.
    void SetAccount2SectionLookup();

    // The document parameter CountRecDTL.
    void WriteCountRecDTL();
    // The checks of the base page: the depo accounts (hidden ones too), then
    // the shown package and deal blocks, their errors the page's.
    void CheckBasePage();

    // --- overridden ---
    bool CheckTabular(TListError& ErrorList) override;
    // The lines' and the encumbrances' pending changes are dropped, then the body's.
    void CancelEdit() override;
    // The lines are written, then the body, then the encumbrances.
    void UpdateEdit() override;
    bool IsModified() override;
    void CloseData() override;
    // CountRecDTL follows the lines the user left.
    void OnPageExit() override;
    void Showing() override;

protected:
    // The lines, CountRecDTL, the shown package and deal blocks bound, the encumbrances.
    void OpenFrames(int ADocID) override;
};
