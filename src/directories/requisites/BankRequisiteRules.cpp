/*
 * Gives the rules of the bank requisites as functions of plain text, with no state beyond constant
 * field lists. Ruble810Error and PaymentCodeLengthError test the value themselves and answer an
 * empty text when it passes. The other error functions only word a message, and the caller decides
 * when it applies. The field lists serve AllFieldsEmpty, which tells an unused block from a filled
 * one.
 */
#include "directories/requisites/BankRequisiteRules.h"

// Stops at the first filled field. An empty list answers true. The row function must be callable,
// as it is not tested.
bool AllFieldsEmpty(const TRowText& row, const QStringList& fields)
{
    for (const QString& field : fields)
        if (!row(field).isEmpty())
            return false;
    return true;
}

const QStringList& RubleBlockFields()
{
    // Built on the first call and kept to the program's end, so the returned reference stays
    // valid.
    static const QStringList fields{QStringLiteral("bank_name"), QStringLiteral("bank_city"), QStringLiteral("INN"),
                                    QStringLiteral("pay_name"),  QStringLiteral("bank_bic"),  QStringLiteral("bank_corr"),
                                    QStringLiteral("pay_accoun"), QStringLiteral("addition")};
    return fields;
}

QString Ruble810Error(const QString& account)
{
    constexpr int kLength = 20;
    // An account of another length, an empty one included, and one of twenty zeros are not judged
    // by this rule and give no error.
    if (account.size() != kLength || account == QString(kLength, QLatin1Char('0')))
        return QString();
    // Positions count from 0, so mid(5, 3) is the 6th to 8th characters: an account starting with
    // 40702810 gives "810" and passes, one starting with 40702840 gives "840" and fails.
    if (account.mid(5, 3) == QLatin1String("810"))
        return QString();
    return QStringLiteral("В 6,7,8 разрядах счета ") + account + QStringLiteral(" для рублевых счетов должен быть код 810");
}

bool IsInnLengthValid(const QString& inn)
{
    // Only the length is judged, not whether the characters are digits.
    return inn.isEmpty() || inn.size() == 10 || inn.size() == 12;
}

QString InnLengthError()
{
    return QStringLiteral("ИНН должен быть строкой длиной 10 или 12 символов");
}

QString PaymentCodeRequiredText(const QString& account)
{
    return QStringLiteral("Для счета <%1> поле «Код» обязательно для заполнения").arg(account);
}

QString PaymentCodeLengthError(const QString& paymentCode)
{
    // An empty code passes, while one of 24 characters fails. The message spells out 25, so it has
    // to change together with kPaymentCodeLength.
    if (paymentCode.isEmpty() || paymentCode.size() == kPaymentCodeLength)
        return QString();
    return QStringLiteral("Поле «Код» должно содержать строго 25 символов");
}

const QStringList& CurrencyBlockFields()
{
    // The order does not matter to AllFieldsEmpty; a field left out would let a block with only
    // that field filled pass as empty.
    static const QStringList fields{
        QStringLiteral("Currency_c"), QStringLiteral("Bank_acc_c"), QStringLiteral("Ow_b_swift"),
        QStringLiteral("Ow_bn_n1"),   QStringLiteral("Ow_bn_n2"),   QStringLiteral("Ow_bn_a1"),
        QStringLiteral("Ow_bn_a2"),   QStringLiteral("Md_b_swift"), QStringLiteral("Md_bn_n1"),
        QStringLiteral("Md_bn_n2"),   QStringLiteral("Md_bn_a1"),   QStringLiteral("Md_bn_a2"),
        QStringLiteral("Ow_acc"),     QStringLiteral("Ow_swift"),   QStringLiteral("Ow_acc_n1"),
        QStringLiteral("Ow_acc_n2"),  QStringLiteral("Ow_addr1"),   QStringLiteral("Ow_addr2")};
    return fields;
}

bool IsKvbDestination(const QString& destination)
{
    // An exact comparison: the caller has to hand over the code trimmed, as TRowText does.
    return destination == QLatin1String("10");
}

bool IsNameOnlyDestination(const QString& destination)
{
    return destination == QLatin1String("06") || destination == QLatin1String("07");
}

QString KvbBankSwift()
{
    // The error text below spells the code out separately, so a change here needs one there.
    return QStringLiteral("QZVARUMMXXX");
}

QString KvbBankSwiftError()
{
    // The text ends in three Cyrillic letters; it is shown as it always was.
    return QStringLiteral(u"Допустим только BIC КВБ \u2013 QZVARUMM\u0425\u0425\u0425");
}

QString OneOfFilledError(const QString& swiftCaption)
{
    // This text marks its place with "%s", which QString::arg does not fill, hence WithCaption.
    return WithCaption(QStringLiteral("Необходимо чтобы одно из полей \"%s\" или \"Наименование/Name\" было заполнено"),
                       swiftCaption);
}

QString DependentFilledError(const QString& filledCaption, const QString& dependentCaption)
{
    // Both captions go in with one arg() call, so a "%2" inside the first would not be taken for a
    // place to fill.
    return QStringLiteral("При заполнении поля \"%1\" должно быть заполнено поле \"%2\"")
        .arg(filledCaption, dependentCaption);
}

QString KvbAccountError()
{
    return QStringLiteral("Для 10-го назначения поле \"Номер счета\" не заполняется");
}

QString KvbIntermediaryError()
{
    return QStringLiteral("Для 10-го назначения поля секции 56а не заполняются");
}

QString AccountNeedsIntermediaryError()
{
    return QStringLiteral("При заполнении поля \"Номер счета/Account\" необходимо заполнения одного из полей \"Код "
                          "SWIFT/BIC\" или \"Наименование/Name\"");
}

// Fills only the first "%s" and returns a text without one unchanged. The caption goes in as it
// is, so a "%s" within it is not expanded.
QString WithCaption(const QString& text, const QString& caption)
{
    QString result = text;
    const int at = result.indexOf(QLatin1String("%s"));
    if (at >= 0)
        result.replace(at, 2, caption);
    return result;
}
