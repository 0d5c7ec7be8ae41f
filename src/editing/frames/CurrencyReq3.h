#pragma once

#include "directories/requisites/CurrencyReq2.h"

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

// Currency requisites of the money withdrawal order, first format: the
// currency is the payment's own (the page edits it, the frame keeps it
// hidden), the RUIG code, INN and IIN are not kept, the additional
// information is always shown, and the beneficiary bank's account is
// required.
class TFrmCurrencyReq3 : public TfrmCurrencyReq2
{
    Q_OBJECT

public:
    explicit TFrmCurrencyReq3(QWidget* parent = nullptr);
    ~TFrmCurrencyReq3() override;

    // The family's binding with the additional information always shown
    // (its field is the order's own, not the one the base looks for).
    void SetDataSet(TDataSet* DataSet) override;
    // The inherited checks and the 57a account required.
    void SetChecks(TDataSet* DataSet) override;

protected:
    // A captioned row of the additional-information panel; answers its label.
    QLabel* AddInfoRow(const QString& caption, QWidget* edit);
    // The label whose buddy the edit is; null when there is none.
    QLabel* LabelOf(const QWidget* edit) const;
    // A label's caption as the messages name it: as written, without "&".
    static QString CaptionOf(const QLabel* label);
    // The edit's text, trimmed.
    static QString TrimmedText(const QWidget* edit);

private:
    QGridLayout* m_addInfoGrid = nullptr;
};
