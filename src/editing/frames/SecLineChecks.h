#pragma once

#include "editing/frames/SecListTypes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QChar;
class TDataSet;

// The rules of the securities line editor, apart from its widgets: what the
// editor allows to be typed, how a changed parameter picks its value editor,
// and the checks of the OK button. The editor only binds them.

// The parameter takes an intermediary as its value: its code holds "_US_INTERMED".
bool IsIntmParam(const QString& paramCode);
// What a changed parameter applies to: 0 without an account, 1 for an account
// without a section, 2 for an account and a section.
int CalcParamObjectType(const QString& accountCode, const QString& sectionCode);

// The value editor a parameter is entered with.
enum TParamValueEditor {
    pveNone, // no parameter type: nothing to enter
    pveText, // a free text
    pveDate, // a date
    pveCode  // a code of the parameter's list of values (or of the intermediaries)
};
// The editor of a parameter of the type; an intermediary parameter always takes
// the code editor. Another type than 0 to 5 raises Exception "Не поддерживаемый
// тип параметра: <type>".
TParamValueEditor ParamValueEditorOf(const QString& paramCode, int paramType);
// The longest value a parameter's format allows: a format that does not begin
// with a digit loses its first character ("C120" is 120), an empty one is 120.
// A format that is no number then raises Exception "В справочнике \"Изменяемые
// параметры пассивного счета депо\" неверно описан параметр".
int ParamValueLength(const QString& format);
// The date a stored parameter value holds: "yyyy-mm-dd" as the editor writes
// it, or a date in the local format; invalid for anything else.
QDate ParamDateFromStored(const QString& value);
// The stored form of a date parameter value.
QString ParamDateToStored(const QDate& date);

// A discount percent as typed: empty, or a number from 0 to 100.
bool DiscountPercentAccepted(const QString& text);
// A maximum cost as typed: empty, "-" (the start of a negative number) or an integer.
bool MaxCostAccepted(const QString& text);
// The keys the registration number takes: digits and backspace (and the
// other control characters, which edit rather than type).
bool RegNoKeyAllowed(QChar key);
// The keys the price priority takes: the SWIFT characters without the line
// breaks, and ";" between the codes; control characters pass.
bool PriceTypesPriorityKeyAllowed(QChar key);

// Whether the securities lookup is restricted to the income-payment groups
// empty, "8" and "N9": for the order types that occur in "11|12|13|13/0|13/1",
// for the others when the document goes to another receiver than the depository.
bool RestrictsSecurities(const QString& orderType, const QString& receiver);
// Whether leaving the security code with a code not in the lookup warns: not
// for the order types that carry basket codes or free codes.
bool WarnsUnknownSecurity(const QString& orderType);

// The controls the checks of the OK button point at.
enum TSecLineControl {
    slcNone,
    slcAccount,
    slcSecCode,
    slcDirection,
    slcQuantity,
    slcDiscount,
    slcPriceTypesPriority,
    slcSection,
    slcSectionIdent,
    slcObligationRef,
    slcObligationType,
    slcRegNo,
    slcParamCode,
    slcParamValue
};

// What the checks read: the panels shown and the values the editor holds.
struct TSecLineValues
{
    TSecLinePanels Panels;
    TQuantityRestriction Restriction = qrPositive;
    QString OrderType;
    QString DeponentCode;
    // The row is being inserted or edited (not only shown).
    bool RowEditing = true;
    // The account edit carries the required colour.
    bool AccountRequired = false;
    QString Account;
    QString Section;
    QString SecCode;
    // The security lookup found the code.
    bool SecCodeFound = false;
    // "COLI", "COLO" or empty.
    QString Direction;
    QString Quantity;
    QString Discount;
    QString PriceTypesPriority;
    QString SectionIdent;
    QString ObligationRef;
    QString ObligationType;
    QString RegNo;
    QString ParamCode;
    QString ParamName;
    bool ParamValueRequired = false;
    // The value editor shown and the value to store from it ("yyyy-mm-dd" for
    // a date); a code not in its lookup is stored too, with a notice.
    TParamValueEditor ParamEditor = pveNone;
    QString ParamValue;
    bool ParamValueFound = true;
};

// What the checks ask beyond the values.
struct TSecLineCheckHooks
{
    // True when the code is an active security of the directory.
    std::function<bool(const QString& code)> IsActiveSecurity;
    // True when no other line has the current line's values in the fields ("a;b").
    std::function<bool(const QString& keyFields)> UniqueKey;
    // A Yes/No question with No preselected; true on Yes.
    std::function<bool(const QString& question)> Ask;
    // An information that does not stop the checks.
    std::function<void(const QString& text)> Inform;
    // Stores the parameter's value in the line.
    std::function<void(const QString& value)> StoreParamValue;
};

// The first check that fails: its control and the warning (empty when a
// question answered No stops the OK without one).
struct TSecLineCheckFailure
{
    TSecLineControl Control = slcNone;
    QString Text;
};

// The checks of the OK button in their order; none when all pass.
std::optional<TSecLineCheckFailure> CheckSecLine(const TSecLineValues& values, const TSecLineCheckHooks& hooks);

// True when no other row of the lines (read through a second cursor, the
// pending edit of the current row included) has the current row's values in
// the key fields ("a;b"), texts compared ignoring case, NULL as empty.
bool CheckUniqueKey(TDataSet& lines, const QString& keyFields);
