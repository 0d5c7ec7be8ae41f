#pragma once

#include "editing/forms/BaseDialog.h"

#include <QString>

class QLabel;
class TBCDStringEdit;

// The quantity put into a basket or taken out of it ("Внимание!"): one
// whole number, refused when empty or zero and, with a bound, above it.
class TFormQuantityEdit : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TFormQuantityEdit(QWidget* parent = nullptr);
    ~TFormQuantityEdit() override;

    QLabel* lbQuantity = nullptr;
    TBCDStringEdit* edQuantity = nullptr;

    // The upper bound (a decimal text, "," or "."); empty: none.
    void SetMaxQuantity(const QString& maxQuantity);
    const QString& MaxQuantity() const { return FMaxQuantity; }
    // The quantity typed, with "." as decimal point.
    QString Quantity() const;

protected:
    QString ValidCheck() override;

private:
    QString FMaxQuantity;
};
