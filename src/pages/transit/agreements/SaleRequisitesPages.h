#pragma once

#include "documents/codes/BankPropUtil.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/window/DescribedPage.h"

class TTrzt_BankPropsF;
class TTrzt_RekvF;

// "Реквизиты" of a transit sale agreement ("trz_agr2"): the clearing
// organisation's bank requisites (the depository itself) and the seller's
// and buyer's requisites blocks, on the row of page "trz_agr_text"; the
// later form ("trz_agr2_2") adds the blocks of each party's guarantor, shown
// only when that guarantor is named.
class TTrzt_Agreement_Sell2F : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TTrzt_Agreement_Sell2F(TPageDescription description, QWidget* parent = nullptr);
    ~TTrzt_Agreement_Sell2F() override;

    TTrzt_BankPropsF* ClirBankPropsF = nullptr;
    TTrzt_RekvF* With_Trzt_RekvF = nullptr;
    TTrzt_RekvF* Dep_Trzt_RekvF = nullptr;
    TTrzt_RekvF* With_Rep_Trzt_RekvF = nullptr;
    TTrzt_RekvF* Dep_Rep_Trzt_RekvF = nullptr;

    bool LaterForm() const;
    // The section number of a block of the page's form.
    QString GetPrefix(TBankPropType CurType, TRoleType RoleType) const;
    TBankPropType CurType() const { return FCurType; }

    // --- overridden ---
    QString SetSqlOrder() override;
    void OnPageEnter() override;
    void UpdateEdit() override;
    bool IsModified() override;
    void CancelEdit() override;
    void CloseData() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QList<TTrzt_RekvF*> Blocks() const;

    int FTrztDocID = 0;
    TBankPropType FCurType = bptRuble;
};

TPageDescription SaleRequisitesDescription();
TPageDescription SaleRequisitesGuarantorsDescription();
