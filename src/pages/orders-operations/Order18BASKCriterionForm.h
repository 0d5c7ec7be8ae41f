#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBRadioGroup;
class TkvbDBEdit;

// The editor of one requirement of a creditor's basket: its priority, whether
// it includes or excludes, the security or its kind, issuer and country, the
// ISIN, the nominal currency, the discount (none for an excluding one) and
// the priority of the price types. Its check weighs the row against the
// directory and against the other rows of the basket.
class TOrder18BASKCriterionForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder18BASKCriterionForm(QWidget* parent = nullptr);
    ~TOrder18BASKCriterionForm() override;

    TDBBCDStringEdit* PriorityEdit = nullptr;
    TDBRadioGroup* RuleRadioGroup = nullptr;
    TDBCodeEdit* SecurityCodeCodeEdit = nullptr;
    TDBCodeEdit* SecurityTypeCodeEdit = nullptr;
    TDBCodeEdit* IssuerCodeCodeEdit = nullptr;
    TDBCodeEdit* IssuerCountryCodeEdit = nullptr;
    TkvbDBEdit* IsinEdit = nullptr;
    TDBCodeEdit* NominalCurrencyCodeEdit = nullptr;
    TDBBCDStringEdit* DiscountEdit = nullptr;
    TkvbDBEdit* PriceTypesPriorityEdit = nullptr;

    // The base binding, then the discount's state by the rule.
    void SetDataSet(TDataSet* DataSet) override;
    // Priority and rule required; the security's code must be found.
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks, then the row's own rules in their order; True
    // when no error was listed.
    bool SyntaxCheck() override;

    // An excluding rule clears and locks the discount; another unlocks it.
    void UpdateDiscountState();
    // A security found on an edited row brings its ISIN.
    void SecurityCodeCodeEditChange();
    // A currency its dictionary lacks is told of; the value stays.
    void NominalCurrencyCodeEditExit();

private:
    // Whether a row before this one holds the same priority.
    bool PriorityHeldBefore() const;
    QString Value(const char* field) const;
};
