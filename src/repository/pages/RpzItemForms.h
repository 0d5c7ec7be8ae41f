#pragma once

#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"
#include "repository/pages/RpzFrameBase.h"

#include <QString>

class QGridLayout;
class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBComboBox;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The modal editors of one repeated row of a questionnaire (a security of a
// REPO basket, a rate change, a reporting person, an off-market clearing
// agreement number and its clearing line). Each declares its checks in
// SetChecks.
class TrpzItemForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TrpzItemForm(const QString& caption, QWidget* parent = nullptr);
    ~TrpzItemForm() override;

protected:
    QGridLayout& Grid() const { return *m_grid; }
    // The required checks of the fields with their captions.
    void Require(const QList<QPair<QString, QString>>& fieldCaptions);
    // A code edit over the repository's clients with its name beside it.
    TDBCodeEdit* ClientEdit(const QString& name, const QString& field, const QString& caption);

private:
    QGridLayout* m_grid = nullptr;
};

// "ЦБ договора": a security of a REPO basket. Choosing another security
// offers its ISIN to the row.
class TrpzAssetForm : public TrpzItemForm
{
    Q_OBJECT

public:
    explicit TrpzAssetForm(QWidget* parent = nullptr);

    TDBCodeEdit* AssetCodeEdit = nullptr;
    QLineEdit* AssetNameEdit = nullptr;
    TkvbDBEdit* IsinEdit = nullptr;
    TDBBCDStringEdit* QuantityEdit = nullptr;
    TkvbDBEdit* UnitEdit = nullptr;

    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The code chosen in the dialog or left: the row's ISIN follows the
    // security's when the code really changed (asked when they differ).
    void AssetCodeEditCodeChange(TChangeCircumstances circumstances);
    // The security code the row held when the editor got it or after the last change.
    const QString& AssetCode() const { return FAssetCode; }

private:
    QString FAssetCode;
};

// "Изменение процентной ставки".
class TrpzChangeRateForm : public TrpzItemForm
{
    Q_OBJECT

public:
    explicit TrpzChangeRateForm(QWidget* parent = nullptr);
    void SetChecks(TDataSet* DataSet) override;
};

// "Информирующее лицо по договору".
class TrpzReporterForm : public TrpzItemForm
{
    Q_OBJECT

public:
    explicit TrpzReporterForm(QWidget* parent = nullptr);

    TDBCodeEdit* PersonCodeEdit = nullptr;
    TDBComboBox* PartyComboBox = nullptr;
    TDBComboBox* DfiTypeComboBox = nullptr;

    // The dictionaries are filled as the editor gets its row.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
};

// "Идентификационный номер договора": unique within its deal.
class TrpzClearOffMarketAgreeForm : public TrpzItemForm
{
    Q_OBJECT

public:
    explicit TrpzClearOffMarketAgreeForm(QWidget* parent = nullptr);
    void SetChecks(TDataSet* DataSet) override;
};

// "Сведения о внеклиринговом расчете".
class TrpzClearOffMarketInfoForm : public TrpzItemForm
{
    Q_OBJECT

public:
    explicit TrpzClearOffMarketInfoForm(QWidget* parent = nullptr);
    void SetChecks(TDataSet* DataSet) override;
};

// The reporting persons of an agreement: "REPORTER" and the document in every new row.
class TrpzFramePersonList : public TrpzFrameCustomList
{
    Q_OBJECT

public:
    explicit TrpzFramePersonList(QWidget* parent = nullptr);
    int DocID = 0;
    void SetDataSet(TDataSet* DataSet) override;
    void FillOtherFields() override;
};

// The agreement numbers of an off-market clearing deal.
class TrpzFrameClearOffMarketAgreeList : public TrpzFrameCustomList
{
    Q_OBJECT

public:
    explicit TrpzFrameClearOffMarketAgreeList(QWidget* parent = nullptr);
    int DocID = 0;
    void SetDataSet(TDataSet* DataSet) override;
    void FillOtherFields() override;
};

// The clearing lines of an off-market clearing deal.
class TrpzFrameClearOffMarketInfoList : public TrpzFrameCustomList
{
    Q_OBJECT

public:
    explicit TrpzFrameClearOffMarketInfoList(QWidget* parent = nullptr);
    int DocID = 0;
    void SetDataSet(TDataSet* DataSet) override;
    void FillOtherFields() override;
};
