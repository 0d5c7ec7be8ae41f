#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBRadioGroup;
class TkvbDBEdit;

// "Список налогового раскрытия": one beneficial owner of a tax disclosure
// order, with the kind of person, the tax jurisdiction (its Russian name kept
// beside the code), the quantity, the rate and the article of the treaty.
class TTaxDisclosureForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TTaxDisclosureForm(QWidget* parent = nullptr);
    ~TTaxDisclosureForm() override;

    TDBBCDStringEdit* IdentEdit = nullptr;
    TDBRadioGroup* IndividualGroup = nullptr;
    TDBCodeEdit* CountryCodeEdit = nullptr;
    QLineEdit* CountryNameEdit = nullptr;
    TDBBCDStringEdit* UnitEdit = nullptr;
    TDBBCDStringEdit* RateEdit = nullptr;
    TkvbDBEdit* OwnerEdit = nullptr;
    TkvbDBEdit* ArticleEdit = nullptr;
    TkvbDBEdit* TopicEdit = nullptr;
    TkvbDBEdit* SubtopicEdit = nullptr;

    // The row's jurisdiction name shown beside its code.
    void SetDataSet(TDataSet* DataSet) override;
    // The number, kind, jurisdiction, quantity and rate required.
    void SetChecks(TDataSet* DataSet) override;
    // A jurisdiction typed or chosen on an edited row brings its name into the row.
    void CountryCodeEditCodeChange();
};
