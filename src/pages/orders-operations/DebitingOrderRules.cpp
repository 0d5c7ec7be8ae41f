/*
 * Judges the receiver's documents, the security and the deal amount of a debiting order, and words
 * the messages for the faults. ReceiverDocFaults takes its view of the place from the crediting
 * rules' SettlementNeedsSenderAccount, so an edit there also changes which documents are demanded
 * here. Rules with several outcomes return a small struct of flags that start false, and an early
 * return therefore means no further fault. BasePriceFaults makes no query of its own: the caller
 * passes in whether a base document demands a price, the question BaseDemandsPrice answers for one
 * code.
 */
#include "pages/orders-operations/DebitingOrderRules.h"

#include "documents/reference/ReferenceQuery.h"
#include "pages/orders-operations/CreditingOrderRules.h"

#include <QLocale>

namespace {

// The amount read as a number, either decimal separator; empty or unreadable: zero.
double AmountOf(const QString& text)
{
    // Unlike the optional number of the crediting rules, a text that does not read counts as zero
    // here: "100,50" gives 100.5, while "abc", "1 000" and an empty text give 0.
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(normalized, &ok);
    return ok ? value : 0;
}

} // namespace

TReceiverDocFaults ReceiverDocFaults(const QString& registrarCode, const QString& registrarBic, int receiverDocuments,
                                     const QString& receiverBic)
{
    TReceiverDocFaults faults;
    // The two branches exclude each other, so documents are never both forbidden and missing. For
    // a settlement through a depository the receiver's BIC is not weighed here.
    if (SettlementNeedsSenderAccount(registrarCode, registrarBic)) {
        faults.documentsForbidden = receiverDocuments > 0;
        return faults;
    }
    // Both faults can be set at once: the place "RDK" without a BIC, no documents and a filled
    // receiver's BIC give documentsMissing and bicForbidden.
    faults.documentsMissing = receiverDocuments == 0;
    faults.bicForbidden = !receiverBic.trimmed().isEmpty();
    return faults;
}

QString ReceiverDocumentsForbiddenMessage()
{
    return QStringLiteral("Для расчетов, проводимых через депозитарий, недопустимо наличие удостоверяющих документов "
                          "получателя");
}

QString ReceiverDocumentsMissingMessage()
{
    return QStringLiteral("Необходимо наличие удостоверяющих документов получателя для расчетов, проводимых через "
                          "реестродержателей / некоторых депозитариев");
}

bool IndividualBicForbidden(const QString& personType, const QString& receiverBic)
{
    return personType == QLatin1String("I") && !receiverBic.trimmed().isEmpty();
}

QString IndividualBicMessage()
{
    return QStringLiteral("Не допускается заполнения поля BIC/BEI для физического лица");
}

QString ReceiverRdrRegAccountMessage()
{
    return QStringLiteral("Поле \"ПОЛУЧАТЕЛЬ: Номер счета\" должно быть заполнено значением 1, т.к. в поле "
                          "\"Дополнительная информация\" есть подстрока \"RDR REG\"");
}

bool CertificationPhraseWrong(const QString& registrarCode, const QString& registrarBic, const QString& addInfo)
{
    const bool certifiedPlace = registrarCode == QLatin1String("BONY") || registrarBic == QLatin1String("IRVTUS3N")
        || registrarBic == QLatin1String("IRVTUS3NXXX");
    // The whole text must equal the phrase: a trailing space, another letter case or an added word
    // is a fault at this place. Elsewhere the text is free.
    return certifiedPlace && addInfo != kCertifiedPhrase;
}

QString CertificationPhraseMessage()
{
    return QStringLiteral("В поле «Дополнительная информация» должна быть указана фраза \"ELECTRONICALLY CERTIFIED\"");
}

bool IsFundUnitSecurity(const QString& securityCode)
{
    // The parentheses around the two issue types keep the security code binding for both; without
    // them the row of some other "MPPC" security would satisfy the query.
    return HasRow(QStringLiteral("select 1\r\nfrom\r\n  securities\r\nwhere\r\n  SECURITY_C = :P0\r\n  and "
                                 "(issue_type = 'MFUN'\r\n  or issue_type = 'MPPC')"),
                  {securityCode});
}

QString FundUnitSecurityMessage(const QString& securityCode)
{
    return QStringLiteral("Для указанной ценной бумаги <%1> операция 36/2 недопустима").arg(securityCode);
}

QString RedemptionBasisCodeMessage(const QString& code)
{
    return QStringLiteral("Не допустимое значение кода основания операции <%1> для погашения паев 36/2").arg(code);
}

bool ExchangeCodesSame(const QString& securityCode, const QString& exchangeCode)
{
    // Two empty codes are not reported as the same security.
    return !securityCode.isEmpty() && securityCode == exchangeCode;
}

QString ExchangeCodesSameMessage(const QString& code)
{
    return QStringLiteral("Коды обмениваемых ценных бумаг совпадают <%1>").arg(code);
}

bool BaseDemandsPrice(const QString& baseCode)
{
    // An empty code answers false before the query is run.
    return !baseCode.isEmpty()
        && HasRow(QStringLiteral("select 1 id from v_partad_dicts where partad_dict_id = 'BASE'   and kvb_code = :P0   "
                                 "and base_price = 'Y' "),
                  {baseCode});
}

TBasePriceFaults BasePriceFaults(const QString& registrarCode, const QString& registrarBic, const QString& amount,
                                 bool priceBaseGiven)
{
    TBasePriceFaults faults;
    // A place given by code or by BIC lifts the whole rule, so both flags stay false.
    if (!registrarCode.isEmpty() || !registrarBic.isEmpty())
        return faults;
    // At most one flag is set. The amount "100,50" without a demanding base gives baseMissing; the
    // amount "0" or an unreadable one with such a base gives amountMissing; both given or both
    // absent pass.
    const bool amountGiven = AmountOf(amount) > 0;
    faults.baseMissing = amountGiven && !priceBaseGiven;
    faults.amountMissing = priceBaseGiven && !amountGiven;
    return faults;
}

QString PriceBaseMissingMessage()
{
    return QStringLiteral("Должен быть указан документ-основание с опцией \"Требуется указание суммы сделки\"");
}

QString PriceAmountMissingMessage()
{
    return QStringLiteral("\"Сумма (цена) сделки\" должна быть больше 0, если указаны документы с опцией "
                          "\"Требуется указание суммы сделки\"");
}
