/*
 * Decides from plain values what the questionnaire may edit, require or show, and builds the
 * related messages. The functions keep no state and touch no control or database, so the same
 * arguments give the same answer. The action and order type tests share one comparison that
 * ignores letter case and surrounding spaces.
 */
#include "repository/pages/QuestionnaireRules.h"

namespace {

bool SameText(const QString& a, const char* b)
{
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool IsOneOf(const QString& orderType, std::initializer_list<const char*> types)
{
    for (const char* type : types)
        if (SameText(orderType, type))
            return true;
    return false;
}

bool IsContractChange(const QString& orderType)
{
    return IsOneOf(orderType, {"RF008", "RF009"});
}

} // namespace

bool IsRegistrationAction(const QString& msgAction)
{
    return SameText(msgAction, "REGI");
}

bool IsTerminationAction(const QString& msgAction)
{
    return SameText(msgAction, "DERI");
}

bool IsChangeAction(const QString& msgAction)
{
    return SameText(msgAction, "RERE");
}

bool IsNoReference(const QString& number)
{
    // Unlike the action tests this one respects letter case: " NONREF " is no reference, but
    // "nonref" counts as a real number.
    return number.trimmed().isEmpty() || number.trimmed() == kNonRef;
}

QString DocumentFrameName(int index)
{
    // The width of 3 is a minimum: 7 gives "Frame007" and 1000 gives "Frame1000".
    return QStringLiteral("Frame%1").arg(index, 3, 10, QLatin1Char('0'));
}

std::optional<int> StoredSplitterPosition(const QString& text)
{
    bool ok = false;
    // toInt clears ok for an empty text, for "12px" and for a number beyond the int range. " 240 "
    // gives 240, and 0 is accepted.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

TNewContractRow NewContractRow(const QString& msgAction, const QString& orderType)
{
    TNewContractRow row;
    if (IsRegistrationAction(msgAction)) {
        row.dealUTI = kNonRef;
        if (IsOneOf(orderType, {"RF003", "RF004"}))
            row.maId = kNonRef;
    }
    return row;
}

TContractNumberRules ContractNumberRules(const QString& msgAction, const QString& orderType, const QString& dealUTI,
                                         const QString& maId)
{
    TContractNumberRules rules;
    const bool change = IsContractChange(orderType);
    // A blank number stays editable in a contract change so that it can be filled in. For RF008
    // with the code "ABC" and no agreement number, outside a registration, the code is locked and
    // the agreement number is not.
    rules.dealUTIReadOnly = IsRegistrationAction(msgAction) || (change && !dealUTI.trimmed().isEmpty());
    rules.maIdReadOnly = change && !maId.trimmed().isEmpty();
    return rules;
}

bool RealDateRequired(const QString& msgAction)
{
    return IsChangeAction(msgAction);
}

bool EffectiveDateBeforeDealDate(const QDate& dealDate, const QDate& effectiveDate)
{
    // Equal dates are not an error.
    return dealDate.isValid() && effectiveDate.isValid() && dealDate > effectiveDate;
}

QString EffectiveDateError()
{
    return QStringLiteral("Дата %1 %2 не может быть меньше даты заключения.")
        .arg(QStringLiteral("начала срока"), QStringLiteral("договора"));
}

TReferenceRule ReferenceRule(const QString& msgAction, const QString& orderType, bool hasDealContents,
                             const QString& maId, const QString& refNumber, const QString& refDate)
{
    // Tested before the reference fields, so for these order types a filled reference does not
    // matter. A registration of another order type falls through to the tests below.
    if (IsRegistrationAction(msgAction) && IsOneOf(orderType, {"RF003", "RF004", "RF014"})) {
        // "NONREF" counts as a filled agreement number here, so a new RF003 row, which
        // NewContractRow starts with it, requires no reference.
        if (hasDealContents && maId.trimmed().isEmpty())
            return TReferenceRule::NumberRequired;
        return TReferenceRule::Nothing;
    }
    if (!refNumber.trimmed().isEmpty() || !refDate.trimmed().isEmpty())
        return TReferenceRule::FilledReadOnly;
    return TReferenceRule::Hidden;
}

TIsinAction IsinOnCodeChange(bool found, const QString& rowCode, const QString& previousCode, const QString& rowIsin,
                             const QString& foundIsin)
{
    // Comparing with the previous code keeps the user from being asked again when the editor is
    // left without a change. After a real change an empty ISIN is taken over silently, and only a
    // differing one leads to the question.
    if (!found || rowCode == previousCode)
        return TIsinAction::Keep;
    if (rowIsin.isEmpty())
        return TIsinAction::TakeFound;
    if (rowIsin != foundIsin)
        return TIsinAction::Ask;
    return TIsinAction::Keep;
}

QString IsinQuestion()
{
    return QStringLiteral("Обновить ISIN ценной бумаги из справочника?");
}

QString EmptyTableError(const QString& caption)
{
    return QStringLiteral("Таблица \"%1\" должна содержать хотя бы одну запись.").arg(caption);
}

QString DuplicateNumberError(const QString& number)
{
    return QStringLiteral("Репозитарный документ с номером \"%1\" уже существует.").arg(number);
}
