#pragma once

#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"

#include <memory>

class TDBMemo;
class TIndexList;
class TISOAddressFrame;
class TkvbDBEdit;

// "Держатель прав": one rights holder, known by its BIC, its identifier with
// the organisation that assigned it, or its name with country, post code and
// address lines. The address lines live in the document's one dataset of
// lines, shown filtered to the holder.
class TISORightsHolderForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TISORightsHolderForm(QWidget* parent = nullptr);
    ~TISORightsHolderForm() override;

    TkvbDBEdit* HolderBicEdit = nullptr;
    TDBCodeEdit* HolderIdentCodeEdit = nullptr;
    TkvbDBEdit* OrgIssuerEdit = nullptr;
    TDBMemo* HolderNameMemo = nullptr;
    TDBCodeEdit* CountryCodeEdit = nullptr;
    TkvbDBEdit* PostCodeEdit = nullptr;
    TISOAddressFrame* ISOAddressFrame = nullptr;

    // The document's address lines (not owned); given before SetDataSet.
    TDataSet* AddressDataset = nullptr;

    // The base binding; the lines narrowed to the holder, given to the list
    // with the holder's keys, at most five; the issuer rule applied.
    void SetDataSet(TDataSet* DataSet) override;
    // The identifier found, the issuer and name rules.
    void SetChecks(TDataSet* DataSet) override;
    // The fields, the holder's rules, then the address lines.
    bool SyntaxCheck() override;

    // A holder chosen from the owners' directory brings its issuer, or its
    // name, country, post code and address when it has no identifier.
    void HolderIdentCodeEditCodeChange(TChangeCircumstances circumstances);

protected:
    bool IsDataChanged() override;

private:
    void ApplyIssuerRule();
    void ApplyNameRule();
    QString Text(const char* field) const;

    std::unique_ptr<TIndexList> FIndexList;
};
