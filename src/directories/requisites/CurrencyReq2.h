#pragma once

#include "directories/requisites/CustomBankRequisition.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class TDBCodeEdit;
class TkvbDBEdit;

// Currency bank requisites in SWIFT terms: the beneficiary (59a), the
// beneficiary's bank (57a) and the intermediary bank (56a), with the currency
// and, when the row has it, an additional information line. The payment
// destination of the embedding page decides what the banks may hold.
class TfrmCurrencyReq2 : public TframeCustomBankRequisition
{
    Q_OBJECT

public:
    explicit TfrmCurrencyReq2(QWidget* parent = nullptr);
    ~TfrmCurrencyReq2() override;

    // The payment destination code. Setting it makes the intermediary's
    // SWIFT, first name and first address lines read-only exactly for "10",
    // and NeedDisableSwiftRequisites True exactly for "06" and "07"; a bound
    // frame declares and marks its checks again, so leaving those codes gives
    // the frame back as it was.
    const QString& Order07Destination() const { return FDestination; }
    void SetOrder07Destination(const QString& destination);
    // The banks are given by name and address: a bank's SWIFT code must then
    // stay empty once its name or address is filled.
    bool NeedDisableSwiftRequisites() const { return FNeedDisableSwiftRequisites; }
    void SetNeedDisableSwiftRequisites(bool need) { FNeedDisableSwiftRequisites = need; }
    // A bank's address asks for its name; True also with NeedDisableSwiftRequisites.
    bool NeedCheckNameOnAddress() const { return FNeedCheckNameOnAddress || FNeedDisableSwiftRequisites; }
    void SetNeedCheckNameOnAddress(bool need) { FNeedCheckNameOnAddress = need; }

    // The SWIFT BIC rule; the error text holds "%s" for the caption.
    virtual bool CheckSwiftCode(const QString& text, QString& errorText);
    // The beneficiary bank's SWIFT is filled or the destination is not "10".
    virtual bool NeedOwnerBankChecks();
    // The intermediary's SWIFT is filled.
    virtual bool NeedMediatorBankChecks();
    // A filled 57a account asks for an intermediary; True here.
    virtual bool NeedCheckMediatorForAccount();
    // The beneficiary's bank is given by SWIFT or name; True here.
    virtual bool NeedCheckOwnerBankSwiftOrName();
    // Both empty: an error naming the SWIFT caption on both edits, and Result False.
    virtual void CheckOneOfFilled(QWidget* swiftEdit, QWidget* nameEdit, const QString& caption, bool& Result);
    // The first filled and the second empty: an error with the two labels'
    // captions on the second, and Result False.
    virtual void CheckDependentFilled(QWidget* filledEdit, QWidget* dependentEdit, const QLabel* filledLabel,
                                      const QLabel* dependentLabel, bool& Result);

    // Empty when the currency and every SWIFT-form field of the three
    // sections are empty in the row (bank codes, INN, IIN and the additional
    // information do not count).
    bool IsBlockEmpty() override;
    // The SWIFT characters and codes, the block and declared checks, and the
    // rules between the sections; all run, True when all pass.
    bool SyntaxCheck() override;
    // Shows and binds the additional information when the row has its field.
    void SetDataSet(TDataSet* DataSet) override;
    // The currency and the beneficiary's account required, what the filled
    // SWIFT codes and the destination forbid or ask for.
    void SetChecks(TDataSet* DataSet) override;

    TDBCodeEdit* ceCurrencyCode = nullptr;
    QLineEdit* edCurrencyName = nullptr;
    QGroupBox* gb57a = nullptr;
    TkvbDBEdit* edBankAccC = nullptr;
    TkvbDBEdit* edOwBSwift = nullptr;
    TkvbDBEdit* edOwBnN1 = nullptr;
    TkvbDBEdit* edOwBnN2 = nullptr;
    TkvbDBEdit* edOwBnA1 = nullptr;
    TkvbDBEdit* edOwBnA2 = nullptr;
    TkvbDBEdit* edOwBBic = nullptr;
    QGroupBox* gb56a = nullptr;
    TkvbDBEdit* edMdBSwift = nullptr;
    TkvbDBEdit* edMdBnN1 = nullptr;
    TkvbDBEdit* edMdBnN2 = nullptr;
    TkvbDBEdit* edMdBnA1 = nullptr;
    TkvbDBEdit* edMdBnA2 = nullptr;
    TkvbDBEdit* edMdBBic = nullptr;
    QGroupBox* gb59a = nullptr;
    TkvbDBEdit* edOwAcc = nullptr;
    TkvbDBEdit* edOwSwift = nullptr;
    TkvbDBEdit* edOwAccN1 = nullptr;
    TkvbDBEdit* edOwAccN2 = nullptr;
    TkvbDBEdit* edOwAddr1 = nullptr;
    TkvbDBEdit* edOwAddr2 = nullptr;
    TkvbDBEdit* edOwnerINN = nullptr;
    TkvbDBEdit* edOwnerIIN = nullptr;
    QWidget* pnAddInfo = nullptr;
    TkvbDBEdit* edAddInfo = nullptr;

    // The labels whose captions the messages name.
    QLabel* Label21 = nullptr;  // 57a SWIFT
    QLabel* Label22 = nullptr;  // 57a account
    QLabel* Label24 = nullptr;  // 56a SWIFT
    QLabel* lbOwAcc = nullptr;
    QLabel* lbOwSwift = nullptr;
    QLabel* lbOwAccN = nullptr;
    QLabel* lbOwAddr = nullptr;
    QLabel* lbOwBnN = nullptr;
    QLabel* lbOwBnA = nullptr;
    QLabel* lbMdBnN = nullptr;
    QLabel* lbMdBnA = nullptr;

protected:
    QString FDestination;
    bool FNeedDisableSwiftRequisites = false;
    bool FNeedCheckNameOnAddress = false;

    // The typed text of the edit into its field, for a bound, editable frame;
    // False when the frame is not to follow a change now.
    bool PostTyped(TkvbDBEdit* edit);
    // The SWIFT character rule on the edit; True when it passes.
    virtual bool CheckChars(QWidget* edit, const QString& caption);

private:
    // Set while a typed text goes into its field.
    bool m_posting = false;
    // A 57a account or a SWIFT code changed: the checks follow it.
    void SwiftChanged(TkvbDBEdit* edit);
    // A bank's first name or address line changed: rule of the names-only destinations again.
    void BankNameChanged(TkvbDBEdit* swiftEdit, TkvbDBEdit* nameEdit, TkvbDBEdit* addressEdit, TkvbDBEdit* changed);
    void DeclareNamesOnlySwiftCheck(TkvbDBEdit* swiftEdit, TkvbDBEdit* nameEdit, TkvbDBEdit* addressEdit);
    // The SWIFT code rule on the edit; True when it passes.
    bool CheckCode(QWidget* edit, const QString& caption);
};
