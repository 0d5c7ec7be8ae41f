#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The decisions of the fixed-format questionnaire frames and their page that
// are taken from plain values: the message's action and the order type, the
// numbers of the contract and of its master agreement, the dates. The frames
// only bind their answers to controls.

// The number a field holds for a reference the repository has not registered.
inline const QString kNonRef = QStringLiteral("NONREF");

// "REGI" in any letter case: the message registers a contract.
bool IsRegistrationAction(const QString& msgAction);
// "DERI" in any letter case: the message ends a contract, every frame is read-only.
bool IsTerminationAction(const QString& msgAction);
// "RERE" in any letter case: the message changes a registered contract.
bool IsChangeAction(const QString& msgAction);
// Empty or "NONREF": the number names no registered questionnaire.
bool IsNoReference(const QString& number);

// The component name of the page's frame at the position (0-based): "Frame000", "Frame001" ...
QString DocumentFrameName(int index);

// The navigator's width kept in the settings: the integer it holds, nothing
// for a text that is no integer (the page then keeps its default width) or
// for a width below zero.
std::optional<int> StoredSplitterPosition(const QString& text);

// A new contract row of a questionnaire that has none.
struct TNewContractRow
{
    QString dealUTI; // empty: left NULL
    QString maId;
};
// A registration starts with "NONREF" as the contract's code and, for the
// REPO contracts under a master agreement (RF003, RF004), as its number.
TNewContractRow NewContractRow(const QString& msgAction, const QString& orderType);

// What may be edited of the contract's numbers.
struct TContractNumberRules
{
    bool dealUTIReadOnly = false; // else required
    bool maIdReadOnly = false;    // else required
};
// The contract's code cannot be edited in a registration, nor once it holds
// text in a change of the contract (RF008, RF009); the master agreement's
// number neither once it holds text in such a change.
TContractNumberRules ContractNumberRules(const QString& msgAction, const QString& orderType, const QString& dealUTI,
                                         const QString& maId);
// The date the information holds for is required only when a registered contract is changed.
bool RealDateRequired(const QString& msgAction);
// An effective date before the contract's date; False while either is unset.
bool EffectiveDateBeforeDealDate(const QDate& dealDate, const QDate& effectiveDate);
// "Дата начала срока договора не может быть меньше даты заключения."
QString EffectiveDateError();

// What the document parameters frame declares of the referenced document.
enum class TReferenceRule {
    Nothing,           // a registration that needs no reference
    NumberRequired,    // a registration of a contract without master agreement
    FilledReadOnly,    // a reference is given: its number required, number and date read-only
    Hidden,            // no reference: the block hidden, the frame shorter
};
// hasDealContents: the page holds a deal contents frame, whose contract's
// master agreement number is maId.
TReferenceRule ReferenceRule(const QString& msgAction, const QString& orderType, bool hasDealContents,
                             const QString& maId, const QString& refNumber, const QString& refDate);

// What becomes of a basket row's ISIN when its security code was chosen or left.
enum class TIsinAction {
    Keep,          // nothing to do
    TakeFound,     // the row had none: the security's ISIN is taken
    Ask,           // the row's differs: the user is asked whether to take the security's
};
// found: the look-up found the code; rowCode the row's code now, previousCode
// the code it held when the editor got it or after the last change.
TIsinAction IsinOnCodeChange(bool found, const QString& rowCode, const QString& previousCode, const QString& rowIsin,
                             const QString& foundIsin);
// "Обновить ISIN ценной бумаги из справочника?"
QString IsinQuestion();

// "Таблица \"<caption>\" должна содержать хотя бы одну запись."
QString EmptyTableError(const QString& caption);
// "Репозитарный документ с номером \"<number>\" уже существует."
QString DuplicateNumberError(const QString& number);
