#pragma once

#include "ownerlists/editor/BaseClientDialog.h"

#include <QString>

#include <memory>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TAccountTypeCollection;
class TChangeDataSwitch;
class TCodeEdit;
class TDataSource;
class TDirectoryChoiceBlock;
class TframeOlAllSecBalancesF;
class TkvbDBEdit;

enum TChangeDataType {
    cdtChangeAllData,  // a new owner, or one whose data are all chosen anew
    cdtChangePartData, // a listed owner: the switches choose what changes
};

// The dialog that puts an owner of the directory of owners into the current
// shareholder row of the open owner list, or changes a listed owner part by
// part; its quantities, encumbrances and deliveries are edited on the first
// page. In check-only mode it is never shown and checks each shareholder.
class TfrmO62SelectFromDirectory : public TfrmO62BaseClientDialog
{
    Q_OBJECT

public:
    TfrmO62SelectFromDirectory(TChangeDataType changeDataType, bool forExternalSyntaxCheckOnly,
                               QWidget* parent = nullptr);
    ~TfrmO62SelectFromDirectory() override;

    TChangeDataType ChangeDataType() const { return FChangeDataType; }
    void SetChangeDataType(TChangeDataType value);
    bool CorpActionViewOnly() const { return FCorpActionViewOnly; }
    void SetCorpActionViewOnly(bool value);
    bool FormReadOnly() const { return FFormReadOnly; }
    void SetFormReadOnly(bool value);
    QString AccountCode() const;
    // Ignored while the account edit is read-only.
    void SetAccountCode(const QString& code);

    void ApplyFormatChecks() override;

    // The steps of the closing protocol, public for the editor's document
    // check and for those who drive the dialog without showing it.
    void FixChanges() override;
    QString ValidCheck() override;
    bool SyntaxCheck() override;
    bool IsDataChanged() override;

    // Another client chosen or typed: his data and accounts taken over.
    void ClientCodeChanged();
    // Another account type: its only account proposed.
    void AccountTypeChanged();
    // The owner's accounts into the lookups.
    void PrepareAccountTypeLookup();
    void PrepareAccountCodeLookup();
    // The client, type and account written into the row and the owner
    // copied from the directory (only when adding or replacing).
    void ApplyDirectoryChoice();
    // OK: the three required edits, then the closing protocol.
    void btOkClick();
    void btChangeOwnerClick();
    void btToDirectoryClick();
    void btFromDirectoryClick();

    TChangeDataSwitch* SwitchAnket() const { return FSwitchAnket.get(); }
    TChangeDataSwitch* SwitchBankProp() const { return FSwitchBankProp.get(); }
    TChangeDataSwitch* SwitchQuantity() const { return FSwitchQuantity.get(); }

    QWidget* tsFirst = nullptr;
    QGroupBox* pnDict = nullptr;
    TCodeEdit* edClientCode = nullptr;
    QPlainTextEdit* mmClientName = nullptr;
    TCodeEdit* edAccountType = nullptr;
    QLineEdit* edAccountTypeName = nullptr;
    TCodeEdit* edAccountCode = nullptr;
    QPushButton* btChangeOwner = nullptr;
    QPushButton* btFromDirectory = nullptr;
    QPushButton* btToDirectory = nullptr;
    QGroupBox* gbChange = nullptr;
    QToolButton* btAnketChange = nullptr;
    QToolButton* btAnketNotChange = nullptr;
    QToolButton* btBankChange = nullptr;
    QToolButton* btBankNotChange = nullptr;
    QToolButton* btQuantityChange = nullptr;
    QToolButton* btQuantityNotChange = nullptr;
    TkvbDBEdit* edAdditional = nullptr;
    TframeOlAllSecBalancesF* pnQuantity = nullptr;
    TfrmOlSpbSecuritiesView* frmSpbSecurities = nullptr;

protected:
    void FormShow() override;

private:
    void BuildFirstPage();
    void PrepareClientLookup();
    QString HolderText(const char* field) const;
    // Each only when it differs; a row that cannot be edited raises.
    void ChangeValueIfDifferent(const char* field, const QString& value);

    TChangeDataType FChangeDataType = cdtChangeAllData;
    std::unique_ptr<TChangeDataSwitch> FSwitchAnket;
    std::unique_ptr<TChangeDataSwitch> FSwitchBankProp;
    std::unique_ptr<TChangeDataSwitch> FSwitchQuantity;
    std::unique_ptr<TDirectoryChoiceBlock> FDirectoryChoiceBlock;
    std::unique_ptr<TAccountTypeCollection> FAccountTypeCollection;
    bool FCorpActionViewOnly = false;
    QString OldPersonCode;
    QString OldAccountType;
    bool FFormReadOnly = false;
    bool FCheckOnly = false;
    std::unique_ptr<TDataSource> dsShareHolder;
};

// Shows the dialog for the current shareholder of the open owner list with
// that caption; True for OK.
bool SelectClientFromDirectory(TChangeDataType changeDataType, bool corpActionViewOnly, bool formReadOnly,
                               const QString& caption);
