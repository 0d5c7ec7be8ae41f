/*
 * Judges the currency requisites from plain values, without touching a widget. Some functions
 * build and search the list of the depository's bank codes, others sort currencies, and
 * CurrencyReqLaterErrors combines the currency with the kind of payment to choose which texts to
 * test. In the sender's and the beneficiary bank's codes, length alone marks a BIK: exactly nine
 * characters. An empty currency is neither rouble nor foreign, so a condition "foreign" and a
 * condition "not rouble" differ for it.
 */
#include "editing/frames/CurrencyReqLaterRules.h"

#include "directories/requisites/BankRequisiteRules.h"
#include "editing/checks/FieldChecks.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kBikLength = 9;
constexpr int kBicLength = 8;

// A personal (settlement) account in the account rule.
constexpr int kPersonalAccount = 1;

} // namespace

QString KvbPersonCode()
{
    return QStringLiteral("KVB000000000");
}

QString SenderBicValue(const QString& value)
{
    // For example, "ABCDEFGHXXX" with 11 characters becomes "ABCDEFGH", while "012345678" stays
    // whole. Blanks count towards the length, as nothing is trimmed here.
    return value.size() == kBikLength ? value : value.left(kBicLength);
}

void AddKvbBankCode(TKvbBankCodes& codes, const QString& bankBic, const QString& swift)
{
    TKvbBankCode entry;
    const QString bik = bankBic.trimmed();
    if (!bik.isEmpty()) {
        entry = {bik, btBik};
    } else {
        const QString bic = swift.trimmed();
        if (bic.isEmpty())
            return;
        entry = {bic.left(kBicLength), btBic};
    }
    // The search gives both the place to insert at and the only place where an equal code can
    // stand. Its comparison must ignore case just as the equality test does, or duplicates would
    // slip in; of two equal codes the first keeps its type.
    const auto at = std::lower_bound(codes.begin(), codes.end(), entry.code, [](const TKvbBankCode& e, const QString& code) {
        return e.code.compare(code, Qt::CaseInsensitive) < 0;
    });
    if (at != codes.end() && at->code.compare(entry.code, Qt::CaseInsensitive) == 0)
        return;
    codes.insert(at, entry);
}

bool IsKvbBankCode(const TKvbBankCodes& codes, const QString& senderBic, TBicType type)
{
    for (const TKvbBankCode& entry : codes) {
        if (type != btUndefined && entry.type != type)
            continue;
        // The cut depends on the entry, not on the sender's code: a nine-character "ABCDEFGHX"
        // still matches the BIC entry "ABCDEFGH", while a BIK entry needs all nine characters
        // equal.
        const QString compared = entry.type == btBic ? senderBic.left(kBicLength) : senderBic;
        if (entry.code.compare(compared, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsRubleCurrency(const QString& currency)
{
    // Blanks around the code are ignored but letter case is not: " RUB " is the rouble, "rub" is
    // not and so counts as foreign.
    const QString code = currency.trimmed();
    return code == QLatin1String("RUR") || code == QLatin1String("RUB");
}

bool IsForeignCurrency(const QString& currency)
{
    return !currency.trimmed().isEmpty() && !IsRubleCurrency(currency);
}

bool FiltersNameKeys(const QString& currency)
{
    return IsForeignCurrency(currency);
}

bool FiltersOwnerBankSwiftKeys(const QString& currency, bool toKvbBic)
{
    return !IsRubleCurrency(currency) && !toKvbBic;
}

QString VoCodeError(const QString& voCode, const QString& caption)
{
    // The dot takes any character, not just digits: "{1234567}" and "{AB34567}" match, "{123456}"
    // does not.
    static const QRegularExpression pattern(QStringLiteral("\\{.{7}\\}"));
    if (voCode.trimmed().isEmpty() || pattern.match(voCode).hasMatch())
        return QString();
    return WithCaption(QStringLiteral("Значение поля \"%s\" должно состоять из 7 символов в фигурных скобках"),
                       caption);
}

bool NeedsPaymentCodeFor(const QString& ownerBankCode, const QString& currency, const QString& account,
                         const std::function<bool(const QString& accountType)>& isPaymentAccountType)
{
    // An account starting "40702810" gives the type "40702". A shorter account gives what it has,
    // and an empty one ends the test before the type is looked up.
    const QString accountType = account.trimmed().left(5);
    return ownerBankCode.trimmed().size() == kBikLength && IsRubleCurrency(currency) && !accountType.isEmpty() &&
           isPaymentAccountType(accountType);
}

QString TCurrencyReqValues::Text(TCurrencyReqEdit edit) const
{
    const auto found = text.find(edit);
    return found == text.end() ? QString() : found->second;
}

QString TCurrencyReqValues::Caption(TCurrencyReqEdit edit) const
{
    const auto found = caption.find(edit);
    return found == caption.end() ? QString() : found->second;
}

QList<TCurrencyReqError> CurrencyReqLaterErrors(const TCurrencyReqValues& values)
{
    using E = TCurrencyReqEdit;
    QList<TCurrencyReqError> errors;
    // The SWIFT characters of the edits, each named by the caption given for it.
    const auto swiftChars = [&](std::initializer_list<E> edits, E captionOf) {
        // Each line is tested on its own, so a name with bad characters in both lines gives two
        // errors, with the same caption but each against its own edit.
        for (const E edit : edits) {
            QString error;
            if (!CheckSwiftChars(values.Text(edit), error))
                errors.append({edit, WithCaption(error, values.Caption(captionOf))});
        }
    };
    const bool foreign = IsForeignCurrency(values.currency);
    const bool ruble = IsRubleCurrency(values.currency);

    const QString ownerBankCode = values.Text(E::OwBSwift).trimmed();
    if (ownerBankCode.size() == kBikLength) {
        QString error;
        if (!CheckAccountNumber(ownerBankCode, values.Text(E::OwAcc), kPersonalAccount, error, true))
            errors.append({E::OwAcc, error});
    }

    if (foreign) {
        swiftChars({E::OwAccN1, E::OwAccN2}, E::OwAccN1);
        swiftChars({E::OwAddr1, E::OwAddr2}, E::OwAddr1);
    }

    // Two of the four cases test nothing here: a payment to the depository in another currency,
    // and a rouble payment elsewhere. An empty bank code is no error in the rouble case, since
    // whether it is required is for SetChecks to say.
    if (values.kvbPayment && ruble) {
        if (!ownerBankCode.isEmpty() && ownerBankCode.size() != kBikLength)
            errors.append({E::OwBSwift, WithCaption(QStringLiteral("Значение поля \"%s\" должно быть БИК."),
                                                    values.Caption(E::OwBSwift))});
    } else if (!values.kvbPayment && !ruble) {
        swiftChars({E::OwBSwift}, E::OwBSwift);
    }

    if (foreign) {
        swiftChars({E::OwBnN1, E::OwBnN2}, E::OwBnN1);
        swiftChars({E::OwBnA1, E::OwBnA2}, E::OwBnA1);
    }

    // This stands outside the foreign branch because the intermediary's code is held to the SWIFT
    // characters in every currency.
    swiftChars({E::MdBSwift}, E::MdBSwift);
    if (foreign) {
        swiftChars({E::MdBnN1, E::MdBnN2}, E::MdBnN1);
        swiftChars({E::MdBnA1, E::MdBnA2}, E::MdBnA1);
    }

    const QString voError = VoCodeError(values.Text(E::VoCode), values.Caption(E::VoCode));
    if (!voError.isEmpty())
        errors.append({E::VoCode, voError});
    return errors;
}
