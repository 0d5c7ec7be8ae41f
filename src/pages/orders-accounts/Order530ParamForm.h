#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLineEdit;
class TDBCodeEdit;

// The editor of one changed parameter of an order change ("Изменяемый
// параметр поручения"): the parameter's code with its name, and its new
// value. Both are looked up in the parameter directory, the codes among the
// parameters of the changed order's operation (OrderType) in use, the values
// among those of the chosen parameter in use; the codes are bound to the
// statements, never written into them.
class TfrmOrder530Param : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmOrder530Param(QWidget* parent = nullptr);
    ~TfrmOrder530Param() override;

    TDBCodeEdit* edParamCode = nullptr;
    QLineEdit* edParamName = nullptr;
    TDBCodeEdit* edParamValue = nullptr;

    // The changed order's operation code; empty: not known.
    QString OrderType;

    // Code and value required.
    void SetChecks(TDataSet* DataSet) override;
    // The base's text, then a line for each of code and value missing.
    QString ValidCheck() override;
    // The declared checks and the parameter test; True when both pass.
    bool SyntaxCheck() override;

    // The code's lookup among the operation's parameters, the value's among
    // the code's values.
    void SetCodeLookup();
    void SetValueLookup();
    // The name of the parameter of the code; empty when the directory has none.
    static QString ParameterName(const QString& code);

protected:
    void FormShow() override;

private:
    // The parameter is the operation's and the value the parameter's, both in use.
    bool ParameterTest();
    QString FieldText(const QString& field) const;
    void ShowName();
};
