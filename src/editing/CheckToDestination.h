#pragma once

#include <QString>

class QComboBox;
class QWidget;
class TDataSet;

// The rules of the payment requisites of order 07 for their destination (the
// purpose of the requisites: "06" income on securities, "07" one payment,
// "10" settlement against payment, ...): which fields may, must or must not
// be filled, who may register them, whether they must be unique and which
// kinds of requisites may be added. The pages of the order, its requisite
// dialogs and its additional-information frame share one checker for the
// current destination and securities type; the checks report into the
// program's error list (checks/SyntaxChecker.h) as errors.
//
// The checks read the caller's datasets: the order row (fixing_date,
// corporate_code), the requisite rows PayReq (pay_req_id, currency_c,
// bank_bic, pay_accoun, ow_acc, ow_b_swift) and their security rows PayReqSec
// (pay_req_id, sec_type_07, issuer_code, security_c, depo_acc_c, section_co).
// A check that filters or walks a dataset gives it back as it found it (its
// filter, its current row, its controls enabled), also when it fails.

// A field may, must, must not be filled.
enum TCheckUsual { cuCan, cuMust, cuNo };
// The issuer field's rule.
enum TCheckAllowIssuer { caiCan, caiMust, caiNo, caiCanWithSecType };
// Who may register requisites.
enum TCheckAllowOnlyDepon { cadOwnerOrKVB, cadAnyOne, cadDeponent, cadKVB };
// Whether requisites must be unique, and by which values.
enum TCheckUniqueProperty { cupUniqueAcc, cupUniquePersonal, cupUniqueORCB, cupNotUnique };
// Which kind of requisites may be added.
enum TCheckAllowCurrency { cacBoth, cacRUR, cacOtherCur, caClr, caDeregistration };

class TCheckerToDest
{
public:
    TCheckerToDest();

    const QString& Destination() const { return FDestination; }
    // Loads the rules of the destination from o_dest_types when it differs
    // from the current one (a destination without a used row may be
    // registered by the owner or the depository, needs no uniqueness and takes
    // every kind of requisites). A stored rule code outside the known ones
    // raises EInfoException and leaves the checker as it was. The securities
    // type stays.
    void SetDestination(const QString& destination);

    TCheckAllowOnlyDepon AllowOnlyDepon() const { return FAllowOnlyDepon; }
    TCheckUniqueProperty UniqueProperty() const { return FUniqueProperty; }
    TCheckAllowCurrency AllowCurrency() const { return FAllowCurrency; }
    // Set by a check that found a field filled that must stay empty.
    bool InaccessibleFieldsAreFilled() const { return FInaccessibleFieldsAreFilled; }
    void SetInaccessibleFieldsAreFilled(bool value) { FInaccessibleFieldsAreFilled = value; }

    // The securities type (income-payment group) of the requisite row under
    // test, and its name, looked up when the type is one of the destination's.
    const QString& SecType07() const { return FSecType07; }
    void SetSecType07(const QString& secType);
    const QString& SecType07Name() const { return FSecType07Name; }

    // Whether the field (named as in the datasets, in any case) may, must or
    // must not be filled for the destination and securities type.
    TCheckUsual GetFieldCheckState(const QString& fieldName) const;
    void GetFieldCheckStateOut(const QString& fieldName, TCheckUsual& state) const;

    // Marks the control by its field's state: required (editable, aqua),
    // not allowed (read-only, button colour) or free (editable, window colour).
    void MarkControl(QWidget* control, const QString& fieldName) const;
    // The same for an edit or a combo box bound to a dataset field (their
    // field is the one they show), or for one given with its field name.
    void MarkEdit(QWidget* edit) const;
    void MarkEdit(QWidget* edit, const QString& fieldName) const;
    void MarkCombo(QComboBox* combo) const;
    void MarkCombo(QComboBox* combo, const QString& fieldName) const;
    // For destination "07" or "09", and "06" with an issuer given, the
    // securities-type edit is enabled and shown as required; otherwise it
    // stays as it is.
    void MarkSecType07Edit(QWidget* edit, const QString& issuerCode) const;

    // The single-field checks: each reports its errors against the control
    // and answers False exactly when it reported one.
    bool CheckAllowFixDate(const QString& value, QWidget* control);
    bool CheckAllowKorpCode(const QString& value, QWidget* control);
    bool CheckAllowDepoAcc(const QString& value, QWidget* control);
    bool CheckAllowIss(const QString& value, QWidget* control);
    bool CheckAllowIssuer(const QString& value, QWidget* control);
    // For destinations "06" and "07" and a section given: the section's type
    // must provide for requisites, the code must be valid and the depo
    // account given; every failing rule is reported.
    bool CheckAllowSection(const QString& depoAccount, const QString& sectionCode, QWidget* control);
    // Whether the initiator of the open document may register requisites of
    // the account owner (value); errorMsg replaces the text of the owner rule,
    // errorMsg2 that of the deponent rule, when given.
    bool CheckAllowOnlyDepon(const QString& value, QWidget* control, const QString& errorMsg = QString(),
                             const QString& errorMsg2 = QString());
    // Whether the requisite button (by its object name: "bt_Add" rouble
    // requisites, "bt_AddCurr" currency requisites, "btnDeregister") may be
    // used; reports nothing.
    bool CheckAllowCurrency(const QWidget* button) const;

    // Every row of PayReqSec as it is filtered, each with its securities type.
    bool CheckPayment(TDataSet& payReqSec, QWidget* control);
    // CheckPayment of the security rows of each requisite.
    bool CheckPaymentsPart(TDataSet& payReq, TDataSet& payReqSec, QWidget* control);
    // Destination "10": no requisite may have more than one security row.
    bool CheckSingleSec(TDataSet& payReq, TDataSet& payReqSec, QWidget* control);
    // No two security rows of all requisites may have the same key by the
    // destination's uniqueness rule.
    bool CheckUniqueProperty(TDataSet& payReq, TDataSet& payReqSec, QWidget* control);
    // The order's fields, every requisite and the uniqueness, all run;
    // InaccessibleFieldsAreFilled says afterwards whether a field must be
    // cleared.
    bool CheckAllFields(TDataSet& order, TDataSet& payReq, TDataSet& payReqSec);

    // Empties the fields that must stay empty: the order's (left in its edit
    // state) and those of every security row, each by its own securities type
    // (the type then stays that of the last row); the Small one those of the
    // current security row only (left in its edit state).
    void ClearFieldsShouldBeEmpty(TDataSet& order, TDataSet& payReqSec);
    void ClearFieldsShouldBeEmptySmall(TDataSet& payReqSec);

private:
    // The field check of a caption by the field's state.
    bool CheckFieldState(const QString& fieldName, const QString& value, const QString& caption, int pageIndex,
                         bool withSecType, QWidget* control);
    // Empties the current security row's fields that must stay empty for its
    // securities type; True when it put the row into its edit state.
    bool ClearSecurityRow(TDataSet& payReqSec);

    QString FDestination;
    TCheckAllowOnlyDepon FAllowOnlyDepon = cadOwnerOrKVB;
    TCheckUniqueProperty FUniqueProperty = cupNotUnique;
    TCheckAllowCurrency FAllowCurrency = cacBoth;
    bool FInaccessibleFieldsAreFilled = false;
    QString FSecType07;
    QString FSecType07Name;
};

// The program's one checker, made when missing, with the destination set.
TCheckerToDest& CheckerForDestination(const QString& destination);
// The program's checker; made with an empty destination when there is none.
TCheckerToDest& CurrentCheckerToDest();
// Frees the program's checker.
void FreeCheckerToDest();

// The securities kind of the destination when exactly one kind is in use for
// it, else empty.
QString SecurityKindOfDestination(const QString& destination);
// Whether requisites in the currency may be added for the destination: for
// "06" any currency but the rouble; otherwise by range_bank_cur, rouble
// requisites (rouble) or others, of the currency when one is given.
bool IsCurrencyAllowedForDestination(const QString& destination, bool rouble, const QString& currency);
// Whether the number is one of the balance accounts in use.
bool IsBalanceAccount(const QString& value);
