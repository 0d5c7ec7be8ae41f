#pragma once

#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"

#include <memory>

class TDBBCDStringEdit;
class TIndexList;
class TOrder653IntermediariesFrame;
class TkvbDBEdit;

// The editor of one beneficiary registered with a W8TX form: its depository
// code among the clients and investors, its name (the directory's, editable)
// and its quantity of securities, with the list of its chain of
// intermediaries below them. The intermediaries live in the document's one
// dataset of intermediaries, shown filtered to the beneficiary; new ones take
// the document's and the beneficiary's keys.
class TOrder653BeneficiaryForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder653BeneficiaryForm(QWidget* parent = nullptr);
    ~TOrder653BeneficiaryForm() override;

    TDBCodeEdit* BeneficiaryCodeCodeEdit = nullptr;
    TkvbDBEdit* BeneficiaryNameEdit = nullptr;
    TDBBCDStringEdit* QuantityEdit = nullptr;
    TOrder653IntermediariesFrame* IntermediariesFrame = nullptr;

    // The document's intermediaries (not owned); given before SetDataSet.
    TDataSet* IntermediariesDataSet() const { return FIntermediariesDataSet; }
    void SetIntermediariesDataSet(TDataSet* dataSet) { FIntermediariesDataSet = dataSet; }

    // The base binding; the intermediaries narrowed to the row's beneficiary
    // and given to the list, read-only as the editor, with the row's keys.
    void SetDataSet(TDataSet* DataSet) override;
    // Code, name and quantity required.
    void SetChecks(TDataSet* DataSet) override;
    // The fields, then the chain of intermediaries.
    bool SyntaxCheck() override;

    // A code typed or chosen on an edited row brings the client's short name,
    // or clears the name when the directory has no such code.
    void BeneficiaryCodeCodeEditCodeChange(TChangeCircumstances circumstances);

protected:
    // The fields changed, or the intermediaries' list.
    bool IsDataChanged() override;

private:
    TDataSet* FIntermediariesDataSet = nullptr;
    std::unique_ptr<TIndexList> FIndexList;
};
