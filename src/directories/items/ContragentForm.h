#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QButtonGroup;
class QRadioButton;
class TDBCodeEdit;
class TDbReestrContragents;
class TfrmCustomList;
class TfrmPersonRegDocs;
class TkvbDBEdit;

// The editor of one counterparty with its registration documents, accounts
// and party identifiers.
class TfrmDirectoryItemContragentForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemContragentForm(QWidget* parent = nullptr);
    ~TfrmDirectoryItemContragentForm() override;

    // Binds the three lists to the directory's detail tables and index list;
    // the accounts list shows the names of the account types.
    void SetData(TDbReestrContragents& data);
    // The base binding; an empty type becomes a legal entity; then the type rule.
    void SetDataSet(TDataSet* DataSet) override;
    bool SyntaxCheck() override;
    QString ValidCheck() override;

    // The type chosen: the documents list is asked first and may refuse.
    void ChangeType(const QString& fOrP);
    // The rule of the counterparty type over the documents and the OGRN.
    void ApplyTypeRule();

    TkvbDBEdit* edPersonCode = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TkvbDBEdit* edName = nullptr;
    TDBCodeEdit* edCountry = nullptr;
    TkvbDBEdit* edPostalIndex = nullptr;
    TkvbDBEdit* edAddress = nullptr;
    TkvbDBEdit* edOgrn = nullptr;
    TkvbDBEdit* edBic = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edOkpo = nullptr;
    QRadioButton* rbLegal = nullptr;
    QRadioButton* rbNatural = nullptr;
    TfrmPersonRegDocs* frameRegDocs = nullptr;
    TfrmCustomList* frameAccounts = nullptr;
    TfrmCustomList* frameIds = nullptr;

protected:
    bool IsDataChanged() override;

private:
    QString FieldText(const char* name) const;
    void ShowType();

    QButtonGroup* rgType = nullptr;
    // The accounts whose type shows its name while the editor lives.
    TDataSet* FAccounts = nullptr;
};
