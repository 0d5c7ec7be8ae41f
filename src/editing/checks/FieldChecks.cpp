/*
 * Checks single field values and groups of related fields in payment and securities forms. Rules
 * with an errorText parameter clear it first and fill it on a fault; rules given a widget report
 * faults into the shared list of OrderSyntaxChecker. The bank rules build on each other: CheckBik
 * and CheckAccountNumber serve both the check of an account pair and the check of three edits. An
 * empty BIK, account or BIC passes, so whether such a field must be filled is left to the caller.
 */
#include "editing/checks/FieldChecks.h"

#include "core/data/DBLib.h"
#include "editing/checks/ControlText.h"
#include "editing/checks/SyntaxChecker.h"

#include <QVariant>

#include <algorithm>

namespace {

const QString kZeroAccount = QStringLiteral("00000000000000000000");
constexpr int kAccountLength = 20;

// QChar::isDigit also accepts digits of other scripts; CheckLei subtracts '0' from what passes
// here, so the range stays ASCII.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsCapitalLatin(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// True for an empty text, so callers settle emptiness or length themselves.
bool AllDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

void ReportError(const QString& text, int pageIndex, QWidget* control)
{
    OrderSyntaxChecker().AddErrorInList(etError, text, pageIndex, control);
}

// The column's name in the securities directory; never a caller's text.
QLatin1String ColumnName(TSecuritiesColumn column)
{
    switch (column) {
    case scSecurityCode: return QLatin1String("security_c");
    case scSecType07: return QLatin1String("sec_type_07");
    case scIssuerCode: return QLatin1String("issuer_code");
    }
    throw EAssertionFailed(QStringLiteral("Неизвестный столбец справочника ценных бумаг"));
}

// Characters 7-9 of the BIK are the last three digits of a correspondent account.
void CheckAccount(const QString& bik, const QString& account, int kind, bool lastDigits)
{
    if (account.size() != kAccountLength)
        throw EValidateAccount(
            QStringLiteral("При заполнении номера счета \"%1\" необходимо указать 20 цифр").arg(account));
    if (!AllDigits(account))
        throw EValidateAccount(QStringLiteral("Номер счета \"%1\" должен состоять из цифр").arg(account));
    switch (kind) {
    case 0:
        // For BIK "123456789" mid(6, 3) is "789", and the account must end in the same three
        // digits. A BIK shorter than nine characters gives fewer than three and cannot match.
        if (lastDigits && bik.mid(6, 3) != account.mid(17, 3))
            throw EValidateAccount(QStringLiteral("Последние 3 цифры в поле БИК \"%1\" должны совпадать с последними "
                                                  "3 цифрами в счете \"%2\"")
                                       .arg(bik.mid(6, 3), account.mid(17, 3)));
        break;
    case 1:
        break;
    default:
        // A plain Exception, not EValidateAccount, so CheckAccountNumber lets it through to its
        // caller instead of turning it into an error text.
        throw Exception(QStringLiteral("неизвестный тип счета"));
    }
}

// The personal account is checked as a correspondent one (length and digits
// only) when the correspondent account is all zeros and it begins with "4".
bool CheckPersonalAccount(const QString& bik, const QString& corrAccount, const QString& personalAccount,
                          QString& errorText)
{
    if (corrAccount == kZeroAccount && personalAccount.startsWith(QLatin1Char('4')))
        return CheckAccountNumber(bik, personalAccount, 0, errorText, false);
    return CheckAccountNumber(bik, personalAccount, 1, errorText, true);
}

const QString kSwiftChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");

const char* const kSettlementOrgCodes[] = {"QZVARUMM", "TESKRUMM", "040000777"};

// A filled edit the rule refuses: the error with its text goes to page 1.
bool CheckFilledEdit(QWidget* edit, bool (*valid)(const QString&), const QString& errorFormat)
{
    const QString text = CheckedControlText(edit);
    // An empty edit passes without asking the rule, which would refuse an empty code.
    if (text.isEmpty() || valid(text))
        return true;
    ReportError(errorFormat.arg(text), 1, edit);
    return false;
}

} // namespace

bool CheckBik(const QString& value, QString& errorText)
{
    errorText.clear();
    if (value.isEmpty())
        return true;
    if (!AllDigits(value))
        errorText = QStringLiteral("БИК должен состоять из цифр");
    else if (value.size() != 9)
        errorText = QStringLiteral("При заполнении БИК необходимо указать 9 цифр");
    return errorText.isEmpty();
}

bool CheckAccountNumber(const QString& bik, const QString& account, int kind, QString& errorText, bool lastDigits)
{
    errorText.clear();
    const QString trimmedBik = bik.trimmed();
    const QString trimmedAccount = account.trimmed();
    if (trimmedAccount.isEmpty() || trimmedAccount == kZeroAccount)
        return true;
    try {
        CheckAccount(trimmedBik, trimmedAccount, kind, lastDigits);
    } catch (const EValidateAccount& e) {
        errorText = e.message();
        return false;
    }
    return true;
}

bool CheckPersonalAndCorrAccounts(const QString& bik, const QString& corrAccount, const QString& personalAccount,
                                  QString& errorText, int& errorKind)
{
    errorText.clear();
    errorKind = 0;
    if (!corrAccount.isEmpty() && corrAccount == personalAccount) {
        errorText = QStringLiteral("Значение лицевого и корреспондентского счета не должны совпадать");
        errorKind = 1;
        return false;
    }
    if (!CheckBik(bik, errorText)) {
        errorKind = 2;
        return false;
    }
    // Without a BIK the accounts are not checked beyond the comparison above.
    if (bik.isEmpty())
        return true;
    // A separate text, because each account check clears the one it is given and would wipe the
    // first message.
    QString text;
    if (!CheckAccountNumber(bik, corrAccount, 0, text, true)) {
        errorText = text;
        errorKind = 1;
    }
    if (!CheckPersonalAccount(bik, corrAccount, personalAccount, text)) {
        // When both accounts fail, the messages are joined by a carriage return and errorKind ends
        // as 3, replacing the 1 set above.
        errorText += (errorText.isEmpty() ? QString() : QStringLiteral("\r")) + text;
        errorKind = 3;
    }
    return errorText.isEmpty();
}

bool CheckBankRequisites(QWidget* bikEdit, QWidget* corrAccountEdit, QWidget* accountEdit)
{
    // All three checks run so that each faulty edit gets its own entry; the count taken here shows
    // at the end whether one was added. Unlike in CheckPersonalAndCorrAccounts, an empty BIK does
    // not stop the account checks: a filled correspondent account then fails, since there are no
    // BIK digits to match its end.
    const int before = OrderSyntaxChecker().ListError().Count();
    const QString bik = CheckedControlText(bikEdit).trimmed();
    const QString corrAccount = CheckedControlText(corrAccountEdit).trimmed();
    const QString account = CheckedControlText(accountEdit).trimmed();
    QString text;
    if (!CheckBik(bik, text))
        ReportError(text, kNoPage, bikEdit);
    if (!CheckAccountNumber(bik, corrAccount, 0, text, true))
        ReportError(text, kNoPage, corrAccountEdit);
    if (!CheckPersonalAccount(bik, corrAccount, account, text))
        ReportError(text, kNoPage, accountEdit);
    return OrderSyntaxChecker().ListError().Count() == before;
}

bool CheckAccountLengthForBik(const QString& account, const QString& bicOrBik, const QString& caption,
                              QString& errorText)
{
    errorText.clear();
    if (bicOrBik.size() == 9 && account.size() != kAccountLength)
        errorText = QStringLiteral("Поле \"%1\" должно содержать строго %2 символов").arg(caption).arg(kAccountLength);
    return errorText.isEmpty();
}

bool CheckSwiftBic(const QString& value, QString& errorText)
{
    errorText.clear();
    if (value.isEmpty())
        return true;
    // Must come before the scans below: begin() + 6 needs at least six characters.
    if (value.size() != 8 && value.size() != 11) {
        errorText = QStringLiteral("Поле \"%s\" должно содержать 8 или 11 символов");
        return false;
    }
    // "ABCDEF12" passes; "ABCDE112" fails, because its sixth character is a digit.
    const bool lettersFirst = std::all_of(value.begin(), value.begin() + 6, IsCapitalLatin);
    const bool restAlphaNum =
        std::all_of(value.begin() + 6, value.end(), [](QChar c) { return IsCapitalLatin(c) || IsAsciiDigit(c); });
    if (!lettersFirst || !restAlphaNum)
        errorText = QStringLiteral("В поле \"%s\" первые 6 символов должны быть заглавными латинскими буквами, "
                                   "остальные заглавными латинскими буквами или цифрами.");
    return errorText.isEmpty();
}

bool CheckBicOrBik(const QString& value, QString& errorText)
{
    errorText.clear();
    // The length picks the rule: 0, 8 and 11 go to the BIC rule, which accepts an empty value, and
    // 9 means a BIK.
    switch (value.size()) {
    case 0:
    case 8:
    case 11:
        return CheckSwiftBic(value, errorText);
    case 9:
        if (!AllDigits(value))
            errorText = QStringLiteral("В поле \"%s\" должны быть только цифры");
        return errorText.isEmpty();
    default:
        errorText = QStringLiteral("Поле \"%s\" должно содержать 8 или 9 или 11 символов");
        return false;
    }
}

bool CheckSwiftChars(const QString& value, QString& errorText)
{
    errorText.clear();
    // Line breaks are in kSwiftChars, so multi-line text passes here, unlike in
    // IsSwiftXCharsetText. An empty text passes as well.
    if (std::all_of(value.begin(), value.end(), [](QChar c) { return kSwiftChars.contains(c); }))
        return true;
    errorText = QStringLiteral("В поле \"%s\" должны быть только допустимые SWIFT символы.");
    return false;
}

QString CountSecurities(TSecuritiesColumn column, const QString& value)
{
    if (value.isEmpty())
        return QString();
    // Only the column name is put into the SQL text; the value is bound as :P0. The answer is the
    // value itself rather than a flag, so CheckSecurityCodes can keep it for its second query.
    const QVariant count = GetParamValue(
        QStringLiteral("select count(security_c) as cnt from securities where %1 = :P0").arg(ColumnName(column)),
        {value});
    return count.toLongLong() != 0 ? value : QString();
}

bool CheckSecurityCodes(const QString& securityCode, const QString& groupCode, const QString& issuerCode,
                        QWidget* securityCodeControl, QWidget* groupControl, QWidget*)
{
    struct TGiven
    {
        TSecuritiesColumn column;
        QString value;
    };
    // Each code is looked up alone first, and an unknown one becomes empty here, which removes it
    // from both the conditions and the choice of message below.
    const TGiven given[] = {{scSecurityCode, CountSecurities(scSecurityCode, securityCode)},
                            {scSecType07, CountSecurities(scSecType07, groupCode)},
                            {scIssuerCode, CountSecurities(scIssuerCode, issuerCode)}};
    const bool code = !given[0].value.isEmpty();
    const bool group = !given[1].value.isEmpty();
    const bool issuer = !given[2].value.isEmpty();
    // Code with issuer is compared, as is group with either; a code or an issuer alone has nothing
    // to agree with and passes.
    if (!(code || group) || !(group || issuer))
        return true;

    QString sql = QStringLiteral("select count(*) from securities where 1 = 1");
    QVariantList values;
    for (const TGiven& g : given) {
        if (g.value.isEmpty())
            continue;
        // values.size() before the append is the next parameter's number: with group and issuer
        // given, the conditions are sec_type_07 = :P0 and issuer_code = :P1.
        sql += QStringLiteral(" and (%1 = :P%2)").arg(ColumnName(g.column)).arg(values.size());
        values << g.value;
    }
    if (GetParamValue(sql, values).toLongLong() > 0)
        return true;

    if (code && group && issuer) {
        ReportError(QStringLiteral("В полях \"Код ценной бумаги\", \"Группа ц/б для выплаты доходов\", \"Эмитент\" "
                                   "введены несоответствующие друг другу значения"),
                    kNoPage, securityCodeControl);
    } else {
        // With two values given the message names the pair: group against issuer, group against
        // code, or code against issuer. The group, when given, is named as the field at fault.
        ReportError(QStringLiteral("\"%1\" не соответствует указанному \"%2\"")
                        .arg(group ? QStringLiteral("Группа ц/б для выплаты доходов") : QStringLiteral("Код ценной бумаги"),
                             issuer ? QStringLiteral("Эмитенту") : QStringLiteral("Коду ценной бумаги")),
                    kNoPage, group ? groupControl : securityCodeControl);
    }
    return false;
}

bool IsValidDepoAccount(const QString& code)
{
    if (code.size() != 12 || !IsCapitalLatin(code[0]) || !IsCapitalLatin(code[1]))
        return false;
    const QString number = code.mid(2, 9);
    if (!AllDigits(number))
        return false;
    static const QString checkDigits = QStringLiteral("0123456789ABC");
    // For "AB000000012C" the number is 12, 12 % 13 is 12, and checkDigits[12] is "C", so the code
    // is valid. The remainder runs from 0 to 12 and so stays within the 13 characters.
    return code[11] == checkDigits[int(number.toLongLong() % 13)];
}

bool CheckDepoAccountEdit(QWidget* edit)
{
    return CheckFilledEdit(edit, IsValidDepoAccount, QStringLiteral("Неверно указан счет депо \"%1\""));
}

bool IsValidSectionCode(const QString& sectionCode)
{
    return sectionCode.size() == 17;
}

bool CheckSectionEdit(QWidget* edit)
{
    return CheckFilledEdit(edit, IsValidSectionCode, QStringLiteral("Неверно указан раздел \"%1\""));
}

bool CheckAllowedChars(QWidget* edit, const QString& allowedChars, const QString& caption,
                       const QString& customErrorText)
{
    const QString text = CheckedControlText(edit);
    // std::all_of is true for an empty range, so an empty edit passes.
    if (std::all_of(text.begin(), text.end(), [&](QChar c) { return allowedChars.contains(c); }))
        return true;
    ReportError(customErrorText.isEmpty()
                    ? QStringLiteral("В поле \"%1\" указаны недопустимые символы").arg(caption)
                    : customErrorText,
                kNoPage, edit);
    return false;
}

bool CheckSettlementOrgBic(const QString& caption, const QString& value, QWidget* control, int pageIndex)
{
    QString code = value.trimmed();
    if (code.isEmpty())
        return true;
    // The suffix is cut in any case, but the comparison below is case-sensitive: an 11-character
    // BIC ending in "xxx" is compared by its first eight characters, which must match exactly.
    if (code.endsWith(QLatin1String("XXX"), Qt::CaseInsensitive))
        code.chop(3);
    for (const char* known : kSettlementOrgCodes)
        if (code == QLatin1String(known))
            return true;
    ReportError(QStringLiteral("Поле «%1» не совпадает с БИК/BIC расчетной организации, через которую "
                               "осуществляется операция")
                    .arg(caption),
                pageIndex, control);
    return false;
}

QString CheckLei(const QString& lei)
{
    if (lei.size() < 3)
        return QStringLiteral("Длина кода LEI должна быть не менее трёх символов");
    QString digits;
    // The last two characters are held back; the rest is spelled out as decimal digits, a letter
    // giving two: "A" is 10 and "Z" is 35.
    for (QChar c : lei.left(lei.size() - 2)) {
        if (IsAsciiDigit(c))
            digits += c;
        else if (IsCapitalLatin(c))
            digits += QString::number(c.unicode() - 'A' + 10);
        else
            return QStringLiteral("Недопустимые символы в коде LEI");
    }
    // The check characters are digits in a valid code; anything else cannot give
    // the remainder 1.
    const QString check = lei.right(2);
    if (!AllDigits(check))
        return QStringLiteral("LEI указан неверно");
    digits += check;
    int remainder = 0;
    // Taking the remainder digit by digit keeps the value below 970, where the whole number could
    // overflow an int. For "A68" the digits are 1068 and the remainders run 1, 10, 9, 1, so it
    // passes.
    for (QChar c : digits)
        remainder = (remainder * 10 + (c.unicode() - '0')) % 97;
    return remainder == 1 ? QString() : QStringLiteral("LEI указан неверно");
}

TCharSet CharSetOf(const QString& characters)
{
    TCharSet set;
    for (QChar c : characters)
        if (c.unicode() < 256)
            set.set(c.unicode());
    return set;
}

bool IsTextInCharSet(const QString& text, const TCharSet& charSet)
{
    // The range test must stand before charSet[...], which does no bounds check of its own.
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [&](QChar c) { return c.unicode() < 256 && charSet[c.unicode()]; });
}

bool IsUpperAlphaNumText(const QString& text)
{
    static const TCharSet set = CharSetOf(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    return IsTextInCharSet(text, set);
}

bool IsSwiftXCharsetText(const QString& text)
{
    static const TCharSet set = CharSetOf(
        QStringLiteral(" '()+,-./0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // A single slash inside is accepted: "A/B" passes, "/A" and "A//B" do not.
    return IsTextInCharSet(text, set) && !text.startsWith(QLatin1Char('/')) && !text.contains(QLatin1String("//"));
}
