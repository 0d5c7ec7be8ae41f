/*
 * Checks an order's bank requisites against the rules of its destination, and shows, locks or
 * clears fields by the same rules. SetDestination loads the rules from o_dest_types and
 * SetSecType07 sets the securities type; GetFieldCheckState combines both with the table
 * kFieldStates, and the marking, checking and clearing methods act on its answer. The checks add
 * texts to the shared error list and return whether they passed. Walks over requisites filter the
 * security rows by pay_req_id and put the datasets back afterwards. One checker is shared through
 * CheckerForDestination, so its state is whatever was set last, and the destination must be set
 * before the securities type.
 */
#include "editing/CheckToDestination.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "coreui/ControlUtils.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/ports/OpenDocParams.h"

#include <QColor>
#include <QComboBox>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace {

// A key of the uniqueness check met twice; it never leaves the check.
ZELT_DECLARE_EXCEPTION(EReqNotUniqueException, Exception);

const QColor kRequiredColor(Qt::cyan);
const QString kDepository = QStringLiteral("KVB000000000");

// --- rule codes of o_dest_types ---

constexpr int kRejected = -1;
// The value of each stored code "0" .. "4".
constexpr int kOnlyDeponCodes[] = {kRejected, cadOwnerOrKVB, cadAnyOne, cadDeponent, cadKVB};
// The position in the array is the stored code, so the order of the values must not change: "2"
// means cupUniquePersonal here and cadAnyOne in the array above.
constexpr int kUniqueCodes[] = {kRejected, cupUniqueAcc, cupUniquePersonal, cupUniqueORCB, cupNotUnique};
// Code "0" is a real rule here, so unlike the two arrays above this one rejects none of its five
// codes.
constexpr int kCurrencyCodes[] = {cacBoth, cacRUR, cacOtherCur, caClr, caDeregistration};

// Only a single digit from 0 to 4 is accepted. With kOnlyDeponCodes "3" gives cadDeponent, while
// "0" hits kRejected and raises; an empty text or "12" gets index -1 and raises too.
int DecodeRule(const QString& code, const int (&values)[5])
{
    const int index = code.size() == 1 ? code.at(0).digitValue() : -1;
    if (index < 0 || index > 4 || values[index] == kRejected)
        throw EInfoException(
            QStringLiteral("Неизвестное значение настройки проверки. Необходимо обновить справочники."));
    return values[index];
}

// --- field states ---

// The first row that names the field and fits the destination and the
// securities type (null: any) gives the field's state; a field of no row may
// be filled.
struct TFieldStateRule
{
    // Compared without regard to letter case, while the destination and the securities type must
    // match exactly.
    const char* field;
    const char* destination;
    const char* secType;
    TCheckUsual state;
};

// Order matters: the narrow rows of a field stand before its rows with null, which would otherwise
// hide them. For issuer_code, destination 07 with type 5 stops at the first row and gives cuNo; 07
// with type 2 falls through to cuMust, 06 with type 2 to cuCan, and destination 10 reaches the
// last row, cuNo.
constexpr TFieldStateRule kFieldStates[] = {
    {"fixing_date", "07", nullptr, cuMust},
    {"fixing_date", nullptr, nullptr, cuNo},
    {"corporate_code", "07", nullptr, cuMust},
    {"corporate_code", nullptr, nullptr, cuNo},
    {"issuer_code", "07", "5", cuNo},
    {"issuer_code", "06", "5", cuNo},
    {"issuer_code", "07", nullptr, cuMust},
    {"issuer_code", "06", nullptr, cuCan},
    {"issuer_code", nullptr, nullptr, cuNo},
    {"security_c", "07", "2", cuMust},
    {"security_c", "07", "5", cuMust},
    {"security_c", nullptr, nullptr, cuNo},
    {"depo_acc_c", nullptr, nullptr, cuMust},
    {"sec_type_07", "07", nullptr, cuMust},
    {"sec_type_07", "06", nullptr, cuCan},
    {"sec_type_07", "10", nullptr, cuNo},
    {"sec_type_07", "11", nullptr, cuNo},
    {"sec_type_07", nullptr, nullptr, cuCan},
    {"section_co", "11", nullptr, cuNo},
    {"section_co", nullptr, nullptr, cuCan},
    {"destin_del", "13", nullptr, cuMust},
    {"destin_del", nullptr, nullptr, cuNo},
};

bool Fits(const char* rule, const QString& value)
{
    return !rule || value == QLatin1String(rule);
}

// --- datasets ---

QString Text_CheckToDestination(const TDataSet& dataSet, const char* fieldName)
{
    return dataSet.FieldByName(QLatin1String(fieldName)).AsString();
}

bool IsBlank(const QString& value)
{
    return value.trimmed().isEmpty();
}

void PutInEditState(TDataSet& dataSet)
{
    // A row already being edited or inserted is left in its state; Edit is called only to open
    // one.
    if (dataSet.State() != dsEdit && dataSet.State() != dsInsert)
        dataSet.Edit();
}

// The filter of the security rows of the requisite row.
QString RequisiteFilter(const TDataSet& payReq)
{
    // A null id is written as NULL, a numeric one bare, and a text one in quotes with inner quotes
    // doubled, so A'B becomes 'A''B'.
    const TField& id = payReq.FieldByName(QStringLiteral("pay_req_id"));
    QString value;
    if (id.IsNull())
        value = QStringLiteral("NULL");
    else if (IsNumericFieldType(id.DataType()))
        value = id.AsString();
    else
        value = QLatin1Char('\'') + id.AsString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return QStringLiteral("pay_req_id = ") + value;
}

// Replaces whatever filter the security rows had, so a caller must create a TDataSetKeeper for
// them first.
void ShowSecurityRowsOf(const TDataSet& payReq, TDataSet& payReqSec)
{
    payReqSec.SetFilter(RequisiteFilter(payReq));
    payReqSec.SetFiltered(true);
}

// Keeps a dataset's filter, filtered state and current row while a check
// walks or filters it, with its controls disabled meanwhile. Restore gives
// them back and passes a failure on; when the check fails first, the
// destructor gives back what it can without hiding the check's failure.
class TDataSetKeeper
{
public:
    // Must be created before the check moves or filters the dataset, since it records the state it
    // finds. A closed dataset has no row to remember and gets bookmark 0, which PutBack skips.
    explicit TDataSetKeeper(TDataSet& dataSet)
        : m_dataSet(dataSet), m_filter(dataSet.Filter()), m_filtered(dataSet.Filtered()),
          m_bookmark(dataSet.Active() ? dataSet.GetBookmark() : 0)
    {
        m_dataSet.DisableControls();
    }
    ~TDataSetKeeper()
    {
        // After Restore the controls are enabled again already; doing it here too would unbalance
        // the single DisableControls of the constructor.
        if (m_restored)
            return;
        try {
            PutBack();
        } catch (...) {
            // The check's own failure is under way; this one would only hide it.
        }
        m_dataSet.EnableControls();
    }
    // A copy would put the state back and enable the controls a second time.
    TDataSetKeeper(const TDataSetKeeper&) = delete;
    TDataSetKeeper& operator=(const TDataSetKeeper&) = delete;

    void Restore()
    {
        // Set before the work, so that if PutBack throws, the destructor neither tries again nor
        // enables the controls twice.
        m_restored = true;
        // Its destructor enables the controls on leaving Restore, whether PutBack succeeds or
        // throws.
        struct Enable
        {
            TDataSet& dataSet;
            ~Enable() { dataSet.EnableControls(); }
        } enable{m_dataSet};
        PutBack();
    }

private:
    void PutBack()
    {
        // The filter goes back before the bookmark, because the remembered row may be outside the
        // filter the check was using. Unchanged settings are not assigned again.
        if (m_dataSet.Filter() != m_filter)
            m_dataSet.SetFilter(m_filter);
        if (m_dataSet.Filtered() != m_filtered)
            m_dataSet.SetFiltered(m_filtered);
        if (m_bookmark && m_dataSet.Active() && m_dataSet.BookmarkValid(m_bookmark))
            m_dataSet.GotoBookmark(m_bookmark);
    }

    TDataSet& m_dataSet;
    QString m_filter;
    bool m_filtered;
    TBookmark m_bookmark;
    bool m_restored = false;
};

// Collects the error instead of throwing, so a check can go on and report further errors in the
// same pass.
void AddError(const QString& text, int pageIndex, QWidget* control)
{
    OrderSyntaxChecker().AddErrorInList(etError, text, pageIndex, control);
}

std::unique_ptr<TCheckerToDest> gChecker;

} // namespace

// The starting text is no destination code, so the first SetDestination differs from it and loads
// the rules, even for an empty code.
TCheckerToDest::TCheckerToDest() : FDestination(QStringLiteral("Не определен")) {}

// Setting the same destination again does nothing, so a change in o_dest_types is not seen until
// another destination is set or the checker is freed. A destination without a row in use gets the
// defaults: owner or KVB, no uniqueness, both currencies.
void TCheckerToDest::SetDestination(const QString& destination)
{
    if (destination == FDestination)
        return;
    TCheckAllowOnlyDepon onlyDepon = cadOwnerOrKVB;
    TCheckUniqueProperty unique = cupNotUnique;
    TCheckAllowCurrency currency = cacBoth;
    const std::unique_ptr<TKVBQuery> rules =
        OpenParamQuery(QStringLiteral("select allow_only_depon, unique_property, allow_currency from o_dest_types "
                                      "where use_dest = 'Y' and dest_type_id = :P0"),
                       {destination});
    if (!rules->IsEmpty()) {
        onlyDepon = TCheckAllowOnlyDepon(DecodeRule(Text_CheckToDestination(*rules, "allow_only_depon"), kOnlyDeponCodes));
        unique = TCheckUniqueProperty(DecodeRule(Text_CheckToDestination(*rules, "unique_property"), kUniqueCodes));
        currency = TCheckAllowCurrency(DecodeRule(Text_CheckToDestination(*rules, "allow_currency"), kCurrencyCodes));
    }
    // Assigned only after all three codes were decoded. If one raises, the former destination
    // keeps its own rules, and a repeated call reads the table again.
    FAllowOnlyDepon = onlyDepon;
    FUniqueProperty = unique;
    FAllowCurrency = currency;
    FDestination = destination;
}

// The lookup of the name depends on the current destination, so SetDestination comes first.
// CheckFieldState puts the name into its error texts; the field states depend on the code alone.
// An unchanged type returns at once, which spares the queries when neighbouring rows share a type.
void TCheckerToDest::SetSecType07(const QString& secType)
{
    if (secType == FSecType07)
        return;
    FSecType07 = secType;
    if (secType.isEmpty())
        return;
    const int kinds = GetParamValue(QStringLiteral("select count(*) from range_bank_kinds "
                                                   "where destination = :P0 and security_kind = :P1"),
                                    {FDestination, secType})
                          .toInt();
    if (kinds == 0)
        return;
    const std::unique_ptr<TKVBQuery> name =
        OpenParamQuery(QStringLiteral("select issue_name from security_type_07 where issue_type = :P0"), {secType});
    if (!name->IsEmpty())
        FSecType07Name = name->Fields(0).AsString();
}

// The answer holds for the destination and securities type set at this moment, so code that walks
// security rows has to call SetSecType07 for each row before asking.
TCheckUsual TCheckerToDest::GetFieldCheckState(const QString& fieldName) const
{
    for (const TFieldStateRule& rule : kFieldStates)
        if (fieldName.compare(QLatin1String(rule.field), Qt::CaseInsensitive) == 0 && Fits(rule.destination, FDestination)
            && Fits(rule.secType, FSecType07))
            return rule.state;
    return cuCan;
}

void TCheckerToDest::GetFieldCheckStateOut(const QString& fieldName, TCheckUsual& state) const
{
    state = GetFieldCheckState(fieldName);
}

// A field that must be empty becomes read-only; the other two states leave it open, with the
// colour setting a required one apart.
void TCheckerToDest::MarkControl(QWidget* control, const QString& fieldName) const
{
    if (!control)
        return;
    switch (GetFieldCheckState(fieldName)) {
    case cuMust:
        SetControlListReadOnly({control}, false, true, false, kRequiredColor);
        break;
    case cuNo:
        SetControlListReadOnly({control}, true);
        break;
    case cuCan:
        SetControlListReadOnly({control}, false);
        break;
    }
}

void TCheckerToDest::MarkEdit(QWidget* edit) const
{
    // A widget that is not a data control gets an empty field name, which matches no rule and so
    // counts as cuCan. For such widgets use the overload that takes the name.
    const auto* bound = dynamic_cast<const IDataControl*>(edit);
    MarkControl(edit, bound ? bound->DataField() : QString());
}

void TCheckerToDest::MarkEdit(QWidget* edit, const QString& fieldName) const
{
    MarkControl(edit, fieldName);
}

void TCheckerToDest::MarkCombo(QComboBox* combo) const
{
    MarkEdit(combo);
}

void TCheckerToDest::MarkCombo(QComboBox* combo, const QString& fieldName) const
{
    MarkControl(combo, fieldName);
}

void TCheckerToDest::MarkSecType07Edit(QWidget* edit, const QString& issuerCode) const
{
    if (!edit)
        return;
    // Stricter than the table, which gives sec_type_07 only cuCan for 06 and 09. When the
    // condition fails the widget is left untouched, so its earlier marking stands.
    if (FDestination == QLatin1String("07") || FDestination == QLatin1String("09")
        || (FDestination == QLatin1String("06") && !IsBlank(issuerCode))) {
        edit->setEnabled(true);
        SetControlListReadOnly({edit}, false, true, false, kRequiredColor);
    }
}

// Returns true when the field fits its state; a value of spaces alone counts as not filled. For
// destination 10 a filled issuer_code is cuNo, so it adds an error and sets
// FInaccessibleFieldsAreFilled; a missing required value adds an error but leaves that flag alone.
bool TCheckerToDest::CheckFieldState(const QString& fieldName, const QString& value, const QString& caption,
                                     int pageIndex, bool withSecType, QWidget* control)
{
    const TCheckUsual state = GetFieldCheckState(fieldName);
    const bool filled = !IsBlank(value);
    QString rule;
    if (state == cuMust && !filled) {
        rule = QStringLiteral("является обязательным");
    } else if (state == cuNo && filled) {
        FInaccessibleFieldsAreFilled = true;
        rule = QStringLiteral("не допустимо к заполнению");
    } else {
        return true;
    }
    // The values are passed in a single arg call, so a percent sign inside a name or caption is
    // not taken for a placeholder.
    if (withSecType && !FSecType07.isEmpty())
        AddError(QStringLiteral("Для назначения \"%1\" при указании группы ценных бумаг \"%2 - %3\" поле \"%4\" %5")
                     .arg(FDestination, FSecType07, FSecType07Name, caption, rule),
                 pageIndex, control);
    else
        AddError(QStringLiteral("Для назначения \"%1\" поле \"%2\" %3").arg(FDestination, caption, rule), pageIndex,
                 control);
    return false;
}

bool TCheckerToDest::CheckAllowFixDate(const QString& value, QWidget* control)
{
    // Without this exit an empty destination would reach the table's last row for the field, cuNo,
    // and a filled date would be refused before a destination was chosen.
    if (FDestination.isEmpty())
        return true;
    return CheckFieldState(QStringLiteral("fixing_date"), value, QStringLiteral("Дата фиксации"), 1, false, control);
}

bool TCheckerToDest::CheckAllowKorpCode(const QString& value, QWidget* control)
{
    if (FDestination.isEmpty())
        return true;
    return CheckFieldState(QStringLiteral("corporate_code"), value, QStringLiteral("Код корпоративного действия"), 1,
                           false, control);
}

bool TCheckerToDest::CheckAllowDepoAcc(const QString& value, QWidget* control)
{
    // Independent of the table and of the destination, as the account is required throughout.
    if (!IsBlank(value))
        return true;
    AddError(QStringLiteral("Поле \"%1\" обязательно для всех назначений").arg(QStringLiteral("Номер счета депо")),
             kNoPage, control);
    return false;
}

bool TCheckerToDest::CheckAllowIss(const QString& value, QWidget* control)
{
    return CheckFieldState(QStringLiteral("security_c"), value, QStringLiteral("Код ценной бумаги"), kNoPage, true,
                           control);
}

bool TCheckerToDest::CheckAllowIssuer(const QString& value, QWidget* control)
{
    return CheckFieldState(QStringLiteral("issuer_code"), value, QStringLiteral("Эмитент"), kNoPage, true, control);
}

// Applies only to destinations 06 and 07 with a section given. The three tests are independent and
// each adds its own error, so one call can report up to three.
bool TCheckerToDest::CheckAllowSection(const QString& depoAccount, const QString& sectionCode, QWidget* control)
{
    if ((FDestination != QLatin1String("06") && FDestination != QLatin1String("07")) || IsBlank(sectionCode))
        return true;
    bool passed = true;
    const QVariant incomeType = GetParamValue(
        QStringLiteral("select income_type from section_types where section_type = :P0"), {sectionCode.left(2)});
    // The first two characters of the section name its type. Only a stored 0 forbids the section;
    // a type that is not found gives null and passes this test.
    if (!incomeType.isNull() && incomeType.toInt() == 0) {
        AddError(QStringLiteral("По разделу (субсчету) <") + sectionCode
                     + QStringLiteral("> не предусмотрена регистрация банковских реквизитов."),
                 kNoPage, control);
        passed = false;
    }
    if (!IsValidSectionCode(sectionCode)) {
        AddError(QStringLiteral("Неверно указан раздел \"%1\"").arg(sectionCode), 1, control);
        passed = false;
    }
    if (IsBlank(depoAccount)) {
        AddError(QStringLiteral("Заполение раздела/субсчета депо допускается только при заполнении номера счета"),
                 kNoPage, control);
        passed = false;
    }
    return passed;
}

// The initiator comes from the parameters of the open document and is empty without one. Under
// cadOwnerOrKVB the depository, the owner itself or an owner listed in q_contrag passes, the query
// running only when the two comparisons fail. Under cadDeponent only equality passes. The first
// message replaces the default text of the former rule, the second that of the latter.
bool TCheckerToDest::CheckAllowOnlyDepon(const QString& value, QWidget* control, const QString& errorMsg,
                                         const QString& errorMsg2)
{
    const TParamStore* document = GetOpenDocParamStore();
    const QString initiator = document ? document->GetPBNS(QStringLiteral("Initiator")) : QString();
    switch (FAllowOnlyDepon) {
    case cadOwnerOrKVB:
        if (initiator == kDepository || initiator == value
            || GetParamValue(QStringLiteral("select count(*) from q_contrag where person_code = :P0"), {value}).toInt()
                   >= 1)
            return true;
        AddError(errorMsg.isEmpty() ? QStringLiteral("Регистрация банковских реквизитов должна осуществляться "
                                                     "Депонентом или Оператором счета депо")
                                    : errorMsg,
                 1, control);
        return false;
    case cadDeponent:
        if (initiator == value)
            return true;
        AddError(errorMsg2.isEmpty() ? QStringLiteral("Инициатор поручения должен совпадать с владельцем счета, т.е. "
                                                      "со значением поля \"Код анкеты\" ")
                                     : errorMsg2,
                 1, control);
        return false;
    case cadAnyOne:
    case cadKVB:
        break;
    }
    return true;
}

// Recognises the button by its object name, so renaming one in a form changes the answer. A null
// button passes only under cacBoth, and caClr refuses them all.
bool TCheckerToDest::CheckAllowCurrency(const QWidget* button) const
{
    const QString name = button ? button->objectName() : QString();
    switch (FAllowCurrency) {
    case cacBoth:
        return true;
    case cacRUR:
        return name == QLatin1String("bt_Add");
    case cacOtherCur:
        return name == QLatin1String("bt_AddCurr");
    case caDeregistration:
        return name == QLatin1String("btnDeregister");
    case caClr:
        break;
    }
    return false;
}

// Checks the security rows visible under the filter in force, which is how CheckPaymentsPart
// limits it to one requisite. Afterwards FSecType07 still holds the type of the last row.
bool TCheckerToDest::CheckPayment(TDataSet& payReqSec, QWidget* control)
{
    TDataSetKeeper keep(payReqSec);
    bool passed = true;
    for (payReqSec.First(); !payReqSec.Eof(); payReqSec.Next()) {
        const QString secType = Text_CheckToDestination(payReqSec, "sec_type_07");
        const QString issuer = Text_CheckToDestination(payReqSec, "issuer_code");
        const QString security = Text_CheckToDestination(payReqSec, "security_c");
        const QString depoAccount = Text_CheckToDestination(payReqSec, "depo_acc_c");
        const QString section = Text_CheckToDestination(payReqSec, "section_co");
        SetSecType07(secType);
        // The check stands before passed in each of these lines because && stops at the first
        // false: the other way round, one error would keep the later checks from running and
        // reporting.
        passed = CheckAllowIssuer(issuer, control) && passed;
        passed = CheckAllowIss(security, control) && passed;
        passed = CheckAllowDepoAcc(depoAccount, control) && passed;
        passed = CheckSecurityCodes(security, secType, issuer, control, control, control) && passed;
        passed = CheckAllowSection(depoAccount, section, control) && passed;
    }
    // Called explicitly on success so that a failure to restore reaches the caller; the destructor
    // would swallow it.
    keep.Restore();
    return passed;
}

bool TCheckerToDest::CheckPaymentsPart(TDataSet& payReq, TDataSet& payReqSec, QWidget* control)
{
    TDataSetKeeper keepRequisites(payReq);
    TDataSetKeeper keepSecurities(payReqSec);
    bool passed = true;
    for (payReq.First(); !payReq.Eof(); payReq.Next()) {
        // The keeper inside CheckPayment saves and restores this filter, while keepSecurities
        // holds the one the caller had.
        ShowSecurityRowsOf(payReq, payReqSec);
        passed = CheckPayment(payReqSec, control) && passed;
    }
    keepSecurities.Restore();
    keepRequisites.Restore();
    return passed;
}

// Concerns destination 10 only, where a requisite may have one security row at most. Each
// requisite with more adds its own error.
bool TCheckerToDest::CheckSingleSec(TDataSet& payReq, TDataSet& payReqSec, QWidget* control)
{
    if (FDestination != QLatin1String("10"))
        return true;
    TDataSetKeeper keepRequisites(payReq);
    TDataSetKeeper keepSecurities(payReqSec);
    bool passed = true;
    for (payReq.First(); !payReq.Eof(); payReq.Next()) {
        ShowSecurityRowsOf(payReq, payReqSec);
        if (payReqSec.RecordCount() > 1) {
            AddError(QStringLiteral("Недопустимо к одному счету депо регистрировать более одного банковского счета "
                                    "в одной валюте"),
                     kNoPage, control);
            passed = false;
        }
    }
    keepSecurities.Restore();
    keepRequisites.Restore();
    return passed;
}

bool TCheckerToDest::CheckUniqueProperty(TDataSet& payReq, TDataSet& payReqSec, QWidget* control)
{
    if (FUniqueProperty == cupNotUnique)
        return true;
    TDataSetKeeper keepRequisites(payReq);
    TDataSetKeeper keepSecurities(payReqSec);
    bool passed = true;
    try {
        // Declared outside both loops, so security rows are compared across requisites and not
        // just within one.
        QSet<QString> keys;
        for (payReq.First(); !payReq.Eof(); payReq.Next()) {
            ShowSecurityRowsOf(payReq, payReqSec);
            for (payReqSec.First(); !payReqSec.Eof(); payReqSec.Next()) {
                const QString depoAccount = Text_CheckToDestination(payReqSec, "depo_acc_c");
                QStringList key{Text_CheckToDestination(payReqSec, "issuer_code"), Text_CheckToDestination(payReqSec, "sec_type_07"),
                                Text_CheckToDestination(payReqSec, "security_c"),  depoAccount,
                                Text_CheckToDestination(payReqSec, "section_co"),  Text_CheckToDestination(payReq, "currency_c")};
                // The rule decides how much goes into the key. Two rows that differ only in
                // bank_bic clash under cupUniqueAcc but not under cupUniquePersonal; under
                // cupUniqueORCB they pass only when the account has at least three characters and
                // the second is L.
                if (FUniqueProperty == cupUniquePersonal)
                    key << Text_CheckToDestination(payReq, "bank_bic") << Text_CheckToDestination(payReq, "pay_accoun") << Text_CheckToDestination(payReq, "ow_acc")
                        << Text_CheckToDestination(payReq, "ow_b_swift");
                else if (FUniqueProperty == cupUniqueORCB && depoAccount.size() > 2
                         && depoAccount.at(1) == QLatin1Char('L'))
                    key << Text_CheckToDestination(payReq, "bank_bic");
                // Empty fields keep their place between the colons: A, nothing, B gives "A::B",
                // while A, B, nothing gives "A:B:".
                const QString joined = key.join(QLatin1Char(':'));
                // Throwing leaves both loops at once, so one error is added however many
                // duplicates there are. It is caught below, before the datasets are restored.
                if (keys.contains(joined))
                    throw EReqNotUniqueException(joined);
                keys.insert(joined);
            }
        }
    } catch (const EReqNotUniqueException&) {
        AddError(QStringLiteral("Для назначения \"%1\" реквизиты должны быть уникальны").arg(FDestination), kNoPage,
                 control);
        passed = false;
    }
    keepSecurities.Restore();
    keepRequisites.Restore();
    return passed;
}

// Expects the destination to be set already. CheckSingleSec, CheckAllowOnlyDepon and
// CheckAllowCurrency are not part of it and have to be called separately. No controls are passed,
// so the errors point to no widget.
bool TCheckerToDest::CheckAllFields(TDataSet& order, TDataSet& payReq, TDataSet& payReqSec)
{
    // Reset here, so after the call the flag tells whether this pass met a filled field that must
    // be empty.
    FInaccessibleFieldsAreFilled = false;
    bool passed = CheckAllowFixDate(Text_CheckToDestination(order, "fixing_date"), nullptr);
    passed = CheckAllowKorpCode(Text_CheckToDestination(order, "corporate_code"), nullptr) && passed;
    passed = CheckPaymentsPart(payReq, payReqSec, nullptr) && passed;
    passed = CheckUniqueProperty(payReq, payReqSec, nullptr) && passed;
    return passed;
}

// Clears the fields that must be empty for the row's own securities type. With destination 07 and
// type 5 only issuer_code is cleared; with 06 and type 5 security_c goes too. True means the row
// was opened for editing here and still has to be posted; a row already in edit or insert gives
// false and stays with whoever opened it.
bool TCheckerToDest::ClearSecurityRow(TDataSet& payReqSec)
{
    SetSecType07(Text_CheckToDestination(payReqSec, "sec_type_07"));
    bool editing = false;
    for (const char* name : {"issuer_code", "security_c"}) {
        TField& field = payReqSec.FieldByName(QLatin1String(name));
        if (GetFieldCheckState(QLatin1String(name)) != cuNo || field.IsNull())
            continue;
        if (payReqSec.State() == dsBrowse) {
            payReqSec.Edit();
            editing = true;
        }
        field.Clear();
    }
    return editing;
}

void TCheckerToDest::ClearFieldsShouldBeEmpty(TDataSet& order, TDataSet& payReqSec)
{
    for (const char* name : {"fixing_date", "corporate_code"}) {
        TField& field = order.FieldByName(QLatin1String(name));
        if (GetFieldCheckState(QLatin1String(name)) == cuNo && !field.IsNull()) {
            // The order is put into edit state but not posted here; saving or cancelling it is
            // left to the caller.
            PutInEditState(order);
            field.Clear();
        }
    }
    TDataSetKeeper keep(payReqSec);
    // Lifts the filter so that the rows of every requisite are cleared, not only those of the
    // current one. The keeper puts it back.
    payReqSec.SetFiltered(false);
    for (payReqSec.First(); !payReqSec.Eof(); payReqSec.Next())
        if (ClearSecurityRow(payReqSec))
            payReqSec.Post();
    keep.Restore();
}

// Handles the current row alone and does not post, so a row opened for editing here stays open for
// the caller to finish.
void TCheckerToDest::ClearFieldsShouldBeEmptySmall(TDataSet& payReqSec)
{
    ClearSecurityRow(payReqSec);
}

// Returns the same object on each call, so asking for another destination also changes it for
// holders of an earlier reference. If loading the rules raises, the checker stays with its former
// destination.
TCheckerToDest& CheckerForDestination(const QString& destination)
{
    if (!gChecker)
        gChecker = std::make_unique<TCheckerToDest>();
    gChecker->SetDestination(destination);
    return *gChecker;
}

// Keeps the destination set last; only when no checker exists is one made, for an empty
// destination.
TCheckerToDest& CurrentCheckerToDest()
{
    return gChecker ? *gChecker : CheckerForDestination(QString());
}

// References handed out earlier dangle after this; the next request makes a new checker that reads
// its rules again.
void FreeCheckerToDest()
{
    gChecker.reset();
}

QString SecurityKindOfDestination(const QString& destination)
{
    const std::unique_ptr<TKVBQuery> kinds = OpenParamQuery(
        QStringLiteral("select security_kind from range_bank_kinds where destination = :P0 and in_use = 'Y'"),
        {destination});
    // A kind is returned only when it is the single choice; with no row or several the result is
    // empty.
    return kinds->RecordCount() == 1 ? kinds->Fields(0).AsString() : QString();
}

// Destination 06 is decided without the database, by the currency code alone. For the others at
// least one row of range_bank_cur must remain: 07 with rouble false and "USD" needs a USD row, and
// with an empty currency any row other than RUB will do. Destination 10 skips the rouble
// condition.
bool IsCurrencyAllowedForDestination(const QString& destination, bool rouble, const QString& currency)
{
    if (destination == QLatin1String("06"))
        return currency != QLatin1String("RUB") && currency != QLatin1String("RUR");
    QString sql = QStringLiteral("select currency_code from range_bank_cur where destination = :P0");
    QVariantList values{destination};
    if (destination != QLatin1String("10"))
        sql += rouble ? QStringLiteral(" and currency_code = 'RUB'") : QStringLiteral(" and currency_code <> 'RUB'");
    // The currency is looked at only for non-rouble requests. The condition and its value are
    // added together, so the placeholders always match the bound values.
    if (!rouble && !currency.isEmpty()) {
        sql += QStringLiteral(" and currency_code = :P1");
        values << currency;
    }
    return !OpenParamQuery(sql, values)->IsEmpty();
}

// The accepted accounts are rows of display_values, so one taken out of use there stops being
// recognised without a change here.
bool IsBalanceAccount(const QString& value)
{
    return !OpenParamQuery(QStringLiteral("select field_value from display_values where group_id = 'balance_accounts' "
                                          "and in_use = 'Y' and field_value = :P0"),
                           {value})
                ->IsEmpty();
}
