#pragma once

#include "editing/forms/FrameBaseTypeF.h"

class QLineEdit;
class TDBCodeEdit;

// The issuer's additional information of an owner row (a shareholder of an
// owner list or an owner of the directory of owners): the taxpayer category,
// the form of income payment, the status of the personal account and the
// status of the registered person, codes of the depository's PARTAD
// dictionaries. The taxpayer category must suit the owner's tax status.
class TFrameDornelAddInfoF : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TFrameDornelAddInfoF(QWidget* parent = nullptr);

    QWidget* pnlTax = nullptr;
    QWidget* pnlPay = nullptr;
    QWidget* pnlStat = nullptr;
    QWidget* pnlOwnStatusPrtd = nullptr;
    TDBCodeEdit* edTaxType = nullptr;
    TDBCodeEdit* edPayType = nullptr;
    TDBCodeEdit* edAccType = nullptr;
    TDBCodeEdit* edOwnStatus = nullptr;

    void SetChecks(TDataSet* DataSet) override;
    bool SyntaxCheck() override;
    // The data source is off during a check run and on again after it.
    void PrepareToSyntaxCheck();
    void FinishSyntaxCheck();
    // The edits write their fields as they are left.
    void FixChanges() override {}

private:
    void dsDataChange();
    QString RowText(const char* field) const;

    QLineEdit* m_names[4] = {};
};
