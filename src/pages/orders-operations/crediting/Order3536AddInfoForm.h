#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "pages/orders-operations/crediting/CreditingRules.h"

#include <optional>

class QLineEdit;
class TDBCodeEdit;
class TDBComboBox;
class TkvbDBEdit;

// "Дополнительная информация": one additional parameter of a crediting or
// debiting order, chosen from the depository's parameter directory, with
// its value typed as free text or chosen among the parameter's own values,
// the country codes or the currency codes, as the parameter's type says.
class TOrder3536AddInfoForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder3536AddInfoForm(QWidget* parent = nullptr);
    ~TOrder3536AddInfoForm() override;

    TDBCodeEdit* ceParamCode = nullptr;
    TkvbDBEdit* edParamName = nullptr;
    TkvbDBEdit* dbedParamFreeValue = nullptr;
    TDBComboBox* dbcbParamDictValue = nullptr;

    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks, then the parameter and its value (CreditingRules).
    bool SyntaxCheck() override;
    // The shown value editor left empty keeps the editor open.
    QString ValidCheck() override;

    // The code's text changed: the name, the value and the value editor follow the parameter.
    void ParamCodeChanged();
    // The value editor shown: the combo (true) or the free text.
    bool ListShown() const { return FListShown; }

private:
    // The value editor of the parameter's type, bound to param_value.
    void ShowValueEditor(int type, const QString& code);
    QString Value() const;

    QString FLastCode;
    bool FListShown = false;
};

// The directory's parameter of the code (inactive ones too); nullopt when none.
std::optional<TAddParam> ReadAddParam(const QString& code);
// The values the parameter's type allows: its own values (in use only, or
// all), the country codes or the currency codes in capitals; none for free text.
QStringList AddParamAllowedValues(const TAddParam& param, bool inUseOnly);
