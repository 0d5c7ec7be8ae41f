#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;
class TDBCheckBox;
class TDBCodeEdit;
class TDBMemo;
class TfrmCustomList;
class TfrmBankPropList;
class TkvbDBEdit;
class QLineEdit;

// The kinds of client, in the order of the kind box, and their captions.
const QStringList& OwnerKinds();
const QStringList& OwnerKindCaptions();
// A client's kind: its person type, except that a natural person's non-empty
// individual type is the kind.
QString OwnerKindOf(const QString& personType, const QString& individualType);
// The person type a kind is written as ("LEGL" or "INDV").
QString OwnerPersonTypeOfKind(const QString& kind);
// The short name made from the full name: its first 254 characters, the
// legal forms abbreviated first for a legal entity.
QString OwnerShortNameOf(const QString& name, bool legal);
// Whether the bank requisites must check the INN: a legal entity of tax
// category "2".
bool OwnerMustCheckINN(const QString& personType, const QString& taxCategory);
// The references of the corporate actions in whose registered lists the
// client takes part; the code is bound.
QStringList OwnerCorpActionReferences(const QString& personCode);

extern const QString sOwnerKindChangeQuestion;
extern const QString sOwnerCodeMissing;
extern const QString sOwnerCodeNotUnique;
extern const QString sOwnerNoAccount;
extern const QString sOwnerKindMissing;

// The client of the directory of owners with its depo accounts and bank
// requisites. It works on the current data of the directory
// (CurrentDBOwnerList).
class TfrmOwnerListItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmOwnerListItem(QWidget* parent = nullptr);
    ~TfrmOwnerListItem() override;

    // Binds the client row and the two lists.
    void SetDataSet(TDataSet* owners, TDataSet* accounts, TDataSet* bankProps);
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    bool SyntaxCheck() override;
    QString ValidCheck() override;
    QString GetKeyErrorText() override;
    // Changed: the flag, the client row or a list; sets the data's flag too.
    bool Modified();
    bool MustCheckINN() const;

    // The kind chosen in the box: asks when documents or accounts would be
    // lost; refused, the box shows the client's kind again.
    void ChangeKind(const QString& kind);
    // Empties what belongs to the other kind of client.
    virtual void ClearFieldsOfOtherKind(TDataSet* DataSet);
    // The full name entered and left: the short name follows it while it was
    // empty or made from it.
    void NameEntered();
    void NameLeft();
    // Shows the questionnaire of the client's kind.
    void btAnketClick();
    // Lists the corporate actions of the client.
    void btSearchClick();

    QComboBox* PersonTypeComboBox = nullptr;
    TDBCheckBox* cbState = nullptr;
    QPushButton* btSearch = nullptr;
    TDBMemo* edName = nullptr;
    TkvbDBEdit* edPersonCode = nullptr;
    TDBCodeEdit* edHolderCode = nullptr;
    QLineEdit* edHolderName = nullptr;
    TDBMemo* edShortName = nullptr;
    QPushButton* btAnket = nullptr;
    TfrmCustomList* frameAccountList = nullptr;
    TfrmBankPropList* frameBankPropList = nullptr;

    bool AutoChangeShortName = false;

protected:
    void InitializeForm() override;
    bool IsDataChanged() override;
    void UpdateEdit() override;
    void CancelEdit() override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString Field(const char* name) const;
    void SetField(const char* name, const QVariant& value);
    QString Kind() const;
    void ShowKind();
    void SetUpListTexts(bool on);
};
