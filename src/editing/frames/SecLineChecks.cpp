/*
 * Checks one securities line of an order and holds the small rules for the line's parameter,
 * discount, cost and key input. CheckSecLine works on a set of values taken from the editor and
 * returns the first failure as a control and a text, or nothing when the line passes. Whatever
 * needs the outside (uniqueness, the securities directory, questions to the user, storing the
 * parameter's value) goes through the hooks. A failure with an empty text means the user answered
 * no to a question, so there is nothing more to report. CheckUniqueKey does the duplicate search
 * over a dataset's rows.
 */
#include "editing/frames/SecLineChecks.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/text/Bcd.h"
#include "editing/controls/BcdText.h"

#include <QLocale>

namespace {

// Line breaks are not in this set; the obligation reference, which may have several lines, adds
// them in its own check.
const QString kSwiftChars_SecLineChecks =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?");
// Capital letters only: a lower-case letter in an account or section is reported as an invalid
// character.
const QString kCodeChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kAccountLabel = QStringLiteral("Счет депо");
const QString kSectionLabel = QStringLiteral("Раздел");
const QString kSectionIdentLabel = QStringLiteral("Идентификатор раздела");
const QString kObligationRefLabel = QStringLiteral("Референс обязательства");
// The account and section lengths are exact, not upper limits; an empty value is exempt from them.
constexpr int kAccountLength_SecLineChecks = 12;
constexpr int kSectionLength = 17;
constexpr int kDefaultParamLength = 120;
constexpr int kMaxPriorityCodes = 3;
constexpr int kMaxPriorityCodeLength = 20;

const QString kInvalidChars = QStringLiteral("В поле \"%1\" указаны недопустимые символы");
const QString kWrongLength = QStringLiteral("В поле \"%1\" должно быть значение длиной %2 символов");
const QString kUnknownSecurity = QStringLiteral("Код ценной бумаги '%1' не найден в справочнике ценных бумаг");
const QString kDuplicateObligation = QStringLiteral(
    "Для одного и того же референса обязательства или регистрационного номера сделки запрещено повторно указывать "
    "одну и ту же ценную бумагу с одинаковым счетом и разделом");

// An empty text passes, here and in OnlyDigits, so a caller that needs a value must test for
// emptiness itself.
bool OnlyOf(const QString& text, const QString& allowed)
{
    for (const QChar ch : text)
        if (!allowed.contains(ch))
            return false;
    return true;
}

bool OnlyDigits(const QString& text)
{
    // Compared with '0' to '9' directly because QChar::isDigit also accepts the digits of other
    // scripts.
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// The quantity as typed (the program's separator) or as stored (a full stop).
bool QuantityValue(const QString& text, TBcd& value)
{
    if (BcdTextToValue(text, value))
        return true;
    bool ok = false;
    value = TBcd::fromString(text, &ok);
    return ok;
}

// Returns the optional itself so that a check can end in one statement. An empty text still makes
// a failure: callers test whether the optional is filled, not its text.
std::optional<TSecLineCheckFailure> Fail(TSecLineControl control, const QString& text)
{
    return TSecLineCheckFailure{control, text};
}

// The rule of the quantity; the failure's text, empty when it passes.
QString QuantityRuleText(TQuantityRestriction restriction, int sign)
{
    switch (restriction) {
    case qrPositive:
        return sign > 0 ? QString() : QStringLiteral("Количество ценных бумаг должно быть больше нуля");
    // Both restrictions let zero pass here; the warning that sets the second apart is the question
    // asked at the end of CheckQuantity.
    case qrNotNegative:
    case qrNotNegativeWarn:
        return sign >= 0 ? QString() : QStringLiteral("Количество ценных бумаг должно быть больше или равно нулю");
    case qrNotPositive:
        return sign <= 0 ? QString() : QStringLiteral("Количество ценных бумаг должно быть меньше или равно нулю");
    case qrNegative:
        return sign < 0 ? QString() : QStringLiteral("Количество ценных бумаг должно быть меньше нуля");
    case qrOnlyZero:
        return sign == 0 ? QString() : QStringLiteral("Количество ценных бумаг должно быть равно нулю");
    case qrAll:
        break;
    }
    return QString();
}

bool IsOrder18Discounted(const QString& orderType)
{
    return orderType == QLatin1String("18/4") || orderType == QLatin1String("18/5");
}

std::optional<TSecLineCheckFailure> CheckQuantity(const TSecLineValues& v, const TSecLineCheckHooks& hooks)
{
    const QString text = v.Quantity.trimmed();
    if (text.isEmpty())
        return Fail(slcQuantity, QStringLiteral("Заполните поле количество!"));
    TBcd quantity;
    if (!QuantityValue(text, quantity))
        return Fail(slcQuantity, QStringLiteral("Неверно заполнено поле «Количество»"));
    const QString ruleText = QuantityRuleText(v.Restriction, quantity.sign());
    if (!ruleText.isEmpty())
        return Fail(slcQuantity, ruleText);
    // The order of the conditions matters: the security is looked up only for a zero COLI
    // quantity, and the user is asked only when that lookup finds no active security. For example,
    // quantity 0 with an inactive code brings up the question, and quantity 5 does not.
    if (v.Restriction == qrNotNegativeWarn && v.Direction == QLatin1String("COLI") && quantity.isZero()
        && !hooks.IsActiveSecurity(v.SecCode.trimmed())
        && !hooks.Ask(QStringLiteral("Код ценной бумаги не соответствует справочнику!\r\nЕсли это код корзины, то "
                                     "количество должно быть 0.\r\nПродолжить?")))
        return Fail(slcQuantity, QString());
    return std::nullopt;
}

std::optional<TSecLineCheckFailure> CheckPriceTypesPriority(const QString& priority)
{
    // Empty parts are dropped before counting, so "A;;B;C" has three codes and passes, while
    // "A;B;C;D" fails at index 3. A part made of blanks is not empty and does count.
    const QStringList codes = priority.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < codes.size(); ++i) {
        if (i >= kMaxPriorityCodes)
            return Fail(slcPriceTypesPriority,
                        QStringLiteral("Должно быть указано не более трех кодов для приоритета типа цен"));
        // Measured without surrounding blanks, so spaces after a semicolon do not use up the
        // limit.
        if (codes.at(i).trimmed().size() > kMaxPriorityCodeLength)
            return Fail(slcPriceTypesPriority,
                        QStringLiteral("Длина параметра приоритета типа цен не может быть более 20 символов"));
    }
    return std::nullopt;
}

std::optional<TSecLineCheckFailure> CheckDeponentCodes(const TSecLineValues& v)
{
    const struct
    {
        bool shown;
        QString value;
        const QString& label;
        int length;
        TSecLineControl control;
    } codes[] = {
        {v.Panels.Depo, v.Account.trimmed(), kAccountLabel, kAccountLength_SecLineChecks, slcAccount},
        {v.Panels.Section, v.Section.trimmed(), kSectionLabel, kSectionLength, slcSection},
    };
    for (const auto& code : codes) {
        // A field whose panel is hidden is not checked, whatever it still holds.
        if (!code.shown)
            continue;
        if (!OnlyOf(code.value, kCodeChars))
            return Fail(code.control, kInvalidChars.arg(code.label));
        // An empty value passes at this point; whether it may be empty is decided elsewhere.
        if (!code.value.isEmpty() && code.value.size() != code.length)
            return Fail(code.control, kWrongLength.arg(code.label).arg(code.length));
    }
    if (!v.Panels.SectionIdent)
        return std::nullopt;
    const QString account = v.Account.trimmed();
    const QString section = v.Section.trimmed();
    const QString ident = v.SectionIdent.trimmed();
    // One filled half of the account and section pair is enough to clash with the identifier. Past
    // this test either the identifier or both halves are empty.
    if ((!account.isEmpty() || !section.isEmpty()) && !ident.isEmpty())
        return Fail(slcSectionIdent,
                    QStringLiteral("Возможно указать либо счёт депо и раздел, либо идентификатор раздела"));
    // With no identifier both halves are needed, and the failure points at the missing one: an
    // account without a section leads to the section, a section without an account to the account.
    if ((account.isEmpty() || section.isEmpty()) && ident.isEmpty())
        return Fail(account.isEmpty() ? slcAccount : slcSection,
                    QStringLiteral("Необходимо указать либо счёт депо и раздел, либо идентификатор раздела"));
    if (!OnlyDigits(ident))
        return Fail(slcSectionIdent, kInvalidChars.arg(kSectionIdentLabel));
    return std::nullopt;
}

std::optional<TSecLineCheckFailure> CheckObligation(const TSecLineValues& v, const TSecLineCheckHooks& hooks)
{
    const QString ref = v.ObligationRef.trimmed();
    const QString group = v.ObligationType.trimmed();
    const QString regNo = v.RegNo.trimmed();
    // The key is tested only when the reference is filled, since CheckUniqueKey treats blank
    // fields as equal and would report two lines without a reference as duplicates. The
    // registration number below follows the same rule.
    if (!ref.isEmpty() && !hooks.UniqueKey(QStringLiteral("sec_exposure_num;sec_code;depo_acc_c;section_code")))
        return Fail(slcObligationRef, kDuplicateObligation);
    if (!regNo.isEmpty() && !hooks.UniqueKey(QStringLiteral("sec_reg_no;sec_code;depo_acc_c;section_code")))
        return Fail(slcRegNo, kDuplicateObligation);
    // A registration number is enough by itself; without one both the group and the reference are
    // needed.
    if (regNo.isEmpty() && (ref.isEmpty() || group.isEmpty()))
        return Fail(group.isEmpty() ? slcObligationType : slcObligationRef,
                    QStringLiteral("Для осуществления замены обеспечения обязательства без подбора необходимо указать "
                                   "группу сделок и референс обязательства или регистрационный номер сделки"));
    // This test and the next can fail only when a registration number is given, as the one above
    // has caught the rest. They keep the pair whole: number 123 with a reference but no group
    // fails on the group.
    if (!ref.isEmpty() && group.isEmpty())
        return Fail(slcObligationType, QStringLiteral("Заполните поле Группа сделок СУО!"));
    if (!group.isEmpty() && ref.isEmpty())
        return Fail(slcObligationRef, QStringLiteral("Заполните поле Референс обязательства!"));
    // The text is checked untrimmed, so a tab at its end is reported as well.
    if (!OnlyOf(v.ObligationRef, kSwiftChars_SecLineChecks + QStringLiteral("\r\n")))
        return Fail(slcObligationRef, kInvalidChars.arg(kObligationRefLabel));
    if (!OnlyDigits(regNo))
        return Fail(slcRegNo, QStringLiteral("Поле Регистрационный номер сделки может содержать только цифры!"));
    return std::nullopt;
}

std::optional<TSecLineCheckFailure> CheckParam(const TSecLineValues& v, const TSecLineCheckHooks& hooks)
{
    const QString code = v.ParamCode.trimmed();
    // Stands before the RowEditing test, so a repeated parameter in an order of type 93 is found
    // even when the row is not being edited.
    if (v.OrderType == QLatin1String("93") && !code.isEmpty() && !hooks.UniqueKey(QStringLiteral("field_code")))
        return Fail(slcParamCode, QStringLiteral("В поручении уже существует указанный параметр"));
    // Everything below, including the storing of the value, is meant for a row in editing.
    if (!v.RowEditing)
        return std::nullopt;
    if (code.isEmpty())
        return Fail(slcParamCode, QStringLiteral("Не задан код параметра"));
    if (v.ParamEditor != pveNone) {
        // A value not found in the directory only brings up a message; it is still stored and does
        // not fail the line.
        if (v.ParamEditor == pveCode && !v.ParamValueFound && !v.ParamValue.isEmpty())
            hooks.Inform(QStringLiteral(
                "В поле «Новое значение параметра» указано значение, не соответствующее справочнику"));
        // The value is stored before the test for a required one, so an empty value reaches the
        // row even though the line then fails.
        hooks.StoreParamValue(v.ParamValue);
    }
    if (v.ParamValueRequired && v.ParamValue.trimmed().isEmpty())
        return Fail(slcParamValue,
                    QStringLiteral("Для параметра «%1» поле «Новое значение параметра» должно быть заполнено")
                        .arg(v.ParamName));
    return std::nullopt;
}

} // namespace

bool IsIntmParam(const QString& paramCode)
{
    // The fragment may stand anywhere in the code, and its case matters.
    return paramCode.contains(QLatin1String("_US_INTERMED"));
}

int CalcParamObjectType(const QString& accountCode, const QString& sectionCode)
{
    // The account decides first: a section without an account still gives 0. An account alone
    // gives 1, both together give 2.
    if (accountCode.trimmed().isEmpty())
        return 0;
    return sectionCode.trimmed().isEmpty() ? 1 : 2;
}

TParamValueEditor ParamValueEditorOf(const QString& paramCode, int paramType)
{
    // Tested before the type, so such a parameter gets the code editor even with a type the switch
    // would reject.
    if (IsIntmParam(paramCode))
        return pveCode;
    switch (paramType) {
    case 0:
        return pveNone;
    case 1:
    case 3:
        return pveText;
    case 2:
        return pveDate;
    case 4:
    case 5:
        return pveCode;
    default:
        throw Exception(QStringLiteral("Не поддерживаемый тип параметра: %1").arg(paramType));
    }
}

int ParamValueLength(const QString& format)
{
    // One leading character that is not a digit is dropped: "C20" and "20" both give 20, while "C"
    // and an empty format give the default 120.
    QString length = format.trimmed();
    if (!length.isEmpty() && !length.at(0).isDigit())
        length.remove(0, 1);
    if (length.isEmpty())
        return kDefaultParamLength;
    bool ok = false;
    const int value = length.toInt(&ok);
    // toInt alone would accept a sign, so "C-5" would become -5; the digit test rejects it. A
    // number too large for int fails in toInt. Both cases raise the exception.
    if (!ok || !OnlyDigits(length))
        throw Exception(
            QStringLiteral("В справочнике \"Изменяемые параметры пассивного счета депо\" неверно описан параметр"));
    return value;
}

QDate ParamDateFromStored(const QString& value)
{
    const QString text = value.trimmed();
    // The fixed formats are tried before the locale's short one, so a text with dots and a
    // four-digit year is read day first on any system. A text that fits none gives an invalid
    // date, which ParamDateToStored turns into an empty string.
    const QDate stored = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (stored.isValid())
        return stored;
    const QDate shown = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return shown.isValid() ? shown : QLocale().toDate(text, QLocale::ShortFormat);
}

QString ParamDateToStored(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool DiscountPercentAccepted(const QString& text)
{
    QString number = text.trimmed();
    if (number.isEmpty())
        return true;
    // A comma is taken as the decimal point: "12,5" is read as 12.5. Both limits are allowed, so 0
    // and 100 pass and "100,5" does not.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const TBcd value = TBcd::fromString(number, &ok);
    return ok && value.sign() >= 0 && value.compare(TBcd(100)) <= 0;
}

bool MaxCostAccepted(const QString& text)
{
    const QString number = text.trimmed();
    // A lone minus passes because it is the start of any negative number; the empty text passes
    // too.
    if (number.isEmpty() || number == QLatin1String("-"))
        return true;
    bool ok = false;
    // Only the success of the conversion matters: "1.5" fails, and so does 2147483648, which is
    // beyond int.
    number.toInt(&ok);
    return ok;
}

bool RegNoKeyAllowed(QChar key)
{
    // Control characters are let through so that keys such as Backspace, which arrive as
    // characters, keep working.
    return key.category() == QChar::Other_Control || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

bool PriceTypesPriorityKeyAllowed(QChar key)
{
    // The semicolon is added because it separates the codes in CheckPriceTypesPriority and is not
    // in the character set.
    return key.category() == QChar::Other_Control || key == QLatin1Char(';') || kSwiftChars_SecLineChecks.contains(key);
}

bool RestrictsSecurities(const QString& orderType, const QString& receiver)
{
    if (!orderType.isEmpty() && QStringLiteral("11|12|13|13/0|13/1").contains(orderType))
        return true;
    // For the remaining order types, and for an empty one, only this exact receiver code lifts the
    // restriction; an empty receiver does not.
    return receiver != QLatin1String("KVB000000000");
}

bool WarnsUnknownSecurity(const QString& orderType)
{
    static const QStringList quiet{QStringLiteral("18/Z"), QStringLiteral("18/Y"), QStringLiteral("19/4"),
                                   QStringLiteral("19/5")};
    // 18/Z is on the quiet list, yet CheckSecLine still has a question of its own for an unknown
    // code in that type.
    return !quiet.contains(orderType);
}

std::optional<TSecLineCheckFailure> CheckSecLine(const TSecLineValues& v, const TSecLineCheckHooks& hooks)
{
    const TSecLinePanels& p = v.Panels;
    if (p.Depo && v.AccountRequired && v.Account.trimmed().isEmpty())
        return Fail(slcAccount, QStringLiteral("Не заполнено обязательное поле «%1»").arg(kAccountLabel));
    if (p.SecurityCode && v.SecCode.trimmed().isEmpty())
        return Fail(slcSecCode, QStringLiteral("Заполните поле \"Код ценной бумаги\"!"));
    if (p.ColoColi && v.Direction.isEmpty())
        return Fail(slcDirection, QStringLiteral("Выберите направление движения!"));
    if (p.Quantity)
        if (auto failure = CheckQuantity(v, hooks))
            return failure;
    // This rule depends on the order type and direction and not on a panel being shown. With COLI,
    // both the discount and the priority may be filled.
    if (IsOrder18Discounted(v.OrderType) && v.Direction == QLatin1String("COLO")) {
        if (!v.Discount.trimmed().isEmpty())
            return Fail(slcDiscount,
                        QStringLiteral("Недопустимо указывать Дисконт с направлением движения \"COLO\""));
        if (!v.PriceTypesPriority.trimmed().isEmpty())
            return Fail(slcPriceTypesPriority,
                        QStringLiteral("Недопустимо указывать приоритет типа цены с направлением движения \"COLO\""));
    }
    if (p.PriceTypesPriority)
        if (auto failure = CheckPriceTypesPriority(v.PriceTypesPriority))
            return failure;
    // Applies only without a deponent code. With one, an empty section is judged by
    // CheckDeponentCodes, where a section identifier may take its place.
    if (p.Section && v.Section.trimmed().isEmpty() && v.DeponentCode.isEmpty())
        return Fail(slcSection, QStringLiteral("Заполните поле Раздел!"));
    if (!v.DeponentCode.isEmpty())
        if (auto failure = CheckDeponentCodes(v))
            return failure;
    if (p.Obligation)
        if (auto failure = CheckObligation(v, hooks))
            return failure;
    if (p.ChangeParams)
        if (auto failure = CheckParam(v, hooks))
            return failure;
    // As in CheckQuantity, the question comes last in the condition, so the user is disturbed only
    // when all the rest holds.
    if (v.OrderType == QLatin1String("18/Z") && !v.SecCodeFound && v.Quantity.trimmed() != QLatin1String("0")
        && v.Direction == QLatin1String("COLI")
        && !hooks.Ask(QStringLiteral("Код ц.б. не соответствует справочнику. Если это код корзины, то количество "
                                     "должно быть 0.\r\nПродолжить?")))
        return Fail(slcSecCode, QString());
    // Unlike 18/Z, where the user may choose to go on, an unknown code in 18/4 and 18/5 always
    // fails the line.
    if (IsOrder18Discounted(v.OrderType) && !v.SecCodeFound)
        return Fail(slcSecCode, kUnknownSecurity.arg(v.SecCode.trimmed()));
    return std::nullopt;
}

bool CheckUniqueKey(TDataSet& lines, const QString& keyFields)
{
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList key;
    // The key is read from the row lines stands on, so the caller must have it positioned on the
    // line being checked.
    for (const QString& name : names)
        key << lines.FieldByName(name.trimmed()).AsString().trimmed();
    const TBookmark self = lines.GetBookmark();
    // The search moves through a clone, so First and Next are not called on the dataset the user
    // is editing.
    TDataSetClone other(lines);
    for (other.First(); !other.Eof(); other.Next()) {
        // Without this skip the line would match itself and no key would be unique.
        if (other.GetBookmark() == self)
            continue;
        bool same = true;
        // Stops at the first field that differs. Blanks at the ends and letter case are ignored,
        // so "ab1 " equals "AB1". With no field names nothing can differ, and the presence of a
        // second row already gives false.
        for (int i = 0; i < names.size() && same; ++i)
            same = other.FieldByName(names.at(i).trimmed()).AsString().trimmed().compare(key.at(i),
                                                                                         Qt::CaseInsensitive) == 0;
        if (same)
            return false;
    }
    return true;
}
