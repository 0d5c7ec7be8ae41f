/*
 * Works out the default values, field checks and messages of the crediting and debiting order
 * pages, and the rules for their additional parameters. The functions take plain values and hand
 * back a value, a fault or a list of faults; they touch no control and keep nothing between calls
 * except constant patterns. CreditingFaults judges a whole order, choosing its checks by order and
 * format version through the small predicates above it. AddParamRowFault judges one additional
 * parameter row on its own, while AddInfoListFaults judges the rows against each other, so neither
 * replaces the other.
 */
#include "pages/orders-operations/crediting/CreditingRules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Text made only of spaces counts as not filled in, here and in every check below that relies on
// this.
bool Blank_CreditingRules(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The faults about the registrar code and the settlement BIC, whether both are given or neither,
// all point at this one control.
const QString kRegistrar_CreditingRules = QStringLiteral("edREESTR_COD");

} // namespace

bool IsCreditingFamily(TCreditingOrder order)
{
    return order == TCreditingOrder::Order35 || order == TCreditingOrder::Order351 || order == TCreditingOrder::Order37;
}

// For the crediting family the page's order decides and orderType is ignored. Otherwise the
// trimmed orderType text decides and registrarBic plays no part: "38" gets both the deponent and
// the registrar, "38/1" the registrar only, and other types the deponent only.
TCreditingDefaults CreditingDefaults(TCreditingVersion page, const QString& orderType, const QString& initiator,
                                     const QString& registrarBic)
{
    TCreditingDefaults defaults;
    const QString type = orderType.trimmed();
    if (IsCreditingFamily(page.order)) {
        defaults.deponent = initiator;
        // Once a settlement place is named by its BIC, no registrar is put beside it.
        if (page.order == TCreditingOrder::Order37 && Blank_CreditingRules(registrarBic))
            defaults.registrar = kCreditingBridgeRegistrar;
        return defaults;
    }
    if (type != QLatin1String("38/1"))
        defaults.deponent = initiator;
    if (type == QLatin1String("38") || type == QLatin1String("38/1"))
        defaults.registrar = kCreditingBridgeRegistrar;
    return defaults;
}

// Offers an account only when there is no choice to make: the field is still blank and the list
// holds exactly one non-blank account. An empty optional means the field is to stay as it is, so a
// typed account is never overwritten.
std::optional<QString> SenderAccountFill(const QStringList& accounts, const QString& currentAccount)
{
    if (!Blank_CreditingRules(currentAccount) || accounts.size() != 1 || Blank_CreditingRules(accounts.front()))
        return std::nullopt;
    return accounts.front();
}

// Everything except a capital "Y" is stored as "N", including empty text and a lower-case "y".
QString PromiseStored(const QString& shown)
{
    return shown.trimmed() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
}

bool PriceTextFits(const QString& text)
{
    // Built once, on the first call. Both digit counts start at zero and the fraction is optional,
    // so empty text fits and a blank price has to be caught elsewhere. Dot and comma both serve as
    // the separator; a sign, or a space between digits, does not fit.
    static const QRegularExpression digits(QStringLiteral("^\\d{0,%1}([.,]\\d{0,%2})?$")
                                               .arg(kCreditingPriceIntDigits)
                                               .arg(kCreditingPriceFracDigits));
    return digits.match(text.trimmed()).hasMatch();
}

QString ValueSetRightMessage(const QString& caption)
{
    return QStringLiteral("Значение поля \"%1\" было приведено\nв соответствие с действующим порядком").arg(caption);
}

// Tells whether price and currency must be given together. The starting version differs by order:
// a version 2 page pairs them for 35/1, 36 and 38, but 35 and 37 do so only from version 3, and
// 38/1 never does.
bool PairsPriceAndCurrency(TCreditingVersion page)
{
    if (page.version < 2)
        return false;
    switch (page.order) {
    case TCreditingOrder::Order35:
    case TCreditingOrder::Order37:
        return page.version >= 3;
    case TCreditingOrder::Order351:
    case TCreditingOrder::Order36:
    case TCreditingOrder::Order38:
        return true;
    case TCreditingOrder::Order381:
        return false;
    }
    // Reached only by an order value that matches no case above; such an order is not paired.
    return false;
}

bool IdentityRequired(const QString& registrarCode, const QString& registrarBic)
{
    return Blank_CreditingRules(registrarCode) && Blank_CreditingRules(registrarBic);
}

// The order is part of the contract: CreditingFaults uses the same index for the control, its
// message and the identity value, so a change here must be made in all three.
QStringList IdentityControls()
{
    return {QStringLiteral("edRECV_NAME"), QStringLiteral("edRECV_NUM"), QStringLiteral("edRECV_PART"),
            QStringLiteral("edRECV_DATE"), QStringLiteral("edRECV_ORGAN")};
}

// Collects all faults instead of stopping at the first, in the order of the checks. Pages below
// version 2 are not checked at all.
std::vector<TCreditingFault> CreditingFaults(TCreditingVersion page, const TCreditingValues& values)
{
    std::vector<TCreditingFault> faults;
    if (page.version < 2)
        return faults;
    const bool codeGiven = !Blank_CreditingRules(values.registrarCode);
    const bool bicGiven = !Blank_CreditingRules(values.registrarBic);
    const bool crediting = IsCreditingFamily(page.order);
    if (crediting && codeGiven && bicGiven)
        faults.push_back({QStringLiteral("Поля \"Реестродержатель/Депозитарий\" и \"BIC места расчетов\" не могут быть "
                                         "заполнены одновременно"),
                          kRegistrar_CreditingRules});
    if (PairsPriceAndCurrency(page)) {
        const bool price = !Blank_CreditingRules(values.price);
        const bool currency = !Blank_CreditingRules(values.currency);
        const QString text =
            QStringLiteral("\"Сумма (цена) сделки\" и \"Валюта сделки\" должны заполняться одновременно");
        // The fault points at the empty one of the two fields: a currency without a price leads to
        // edSEC_PRICE. When both are blank or both are filled there is no fault.
        if (currency && !price)
            faults.push_back({text, QStringLiteral("edSEC_PRICE")});
        else if (price && !currency)
            faults.push_back({text, QStringLiteral("edCURR_CODE")});
    }
    switch (page.order) {
    case TCreditingOrder::Order37:
        // Together with the check for both being filled, this makes order 37 require exactly one
        // of the registrar code and the BIC.
        if (!codeGiven && !bicGiven)
            faults.push_back({QStringLiteral("Поля \"Реестродержатель/Депозитарий\" и \"BIC места расчетов\" не могут "
                                             "быть пустыми одновременно"),
                              kRegistrar_CreditingRules});
        // A blank value is a fault too, because only an explicit "N" passes. The fault names no
        // control.
        if (page.version >= 3 && values.recivPayment.trimmed() != QLatin1String("N"))
            faults.push_back({QStringLiteral("Параметр [Оплата перевода получателем] не должен быть установлен"), {}});
        break;
    case TCreditingOrder::Order351:
        if (values.recivPayment.trimmed() != QLatin1String("Y"))
            faults.push_back({QStringLiteral("Параметр [Оплата перевода получателем] должен быть установлен"), {}});
        break;
    case TCreditingOrder::Order36: {
        static const char* const kTexts[] = {
            "Поле «Удостоверяющий документ» должно быть заполнено",
            "Поле «Номер удостоверяющего документа» должно быть заполнено",
            "Поле «Серия удостоверяющего документа» должно быть заполнено",
            "Поле «Дата выдачи удостоверяющего документа» должно быть заполнено",
            "Поле «Орган, выдавший удост. документ» должно быть заполнено",
        };
        if (IdentityRequired(values.registrarCode, values.registrarBic)) {
            const QStringList controls = IdentityControls();
            // A list shorter than five yields empty strings from value(i), so absent entries are
            // reported as blank fields, one fault for each.
            for (int i = 0; i < controls.size(); ++i)
                if (Blank_CreditingRules(values.identity.value(i)))
                    faults.push_back({QString::fromUtf8(kTexts[i]), controls[i]});
        }
        if (codeGiven && bicGiven)
            faults.push_back({QStringLiteral("Поля «Реестродержатель/Депозитарий» и «BIC места расчетов» не могут быть "
                                             "заполнены одновременно"),
                              kRegistrar_CreditingRules});
        break;
    }
    default:
        break;
    }
    return faults;
}

// --- the additional parameters ---

int AddParamType(const QString& stored)
{
    bool ok = false;
    const int type = stored.trimmed().toInt(&ok);
    return ok ? type : 2;
}

bool AddParamFlag(const QString& stored)
{
    return stored.trimmed() == QLatin1String("1");
}

// Splits on semicolons, trims each code and drops blank pieces: " A ;; B" gives "A" and "B".
QStringList AddParamLinkCodes(const QString& stored)
{
    QStringList codes;
    for (const QString& code : stored.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!code.trimmed().isEmpty())
            codes << code.trimmed();
    return codes;
}

// The first choice of a code keeps the value already entered; moving from "A" to "B", or clearing
// "A", empties it.
bool AddParamValueEmptied(const QString& lastCode, const QString& newCode)
{
    return !lastCode.isEmpty() && lastCode != newCode;
}

bool AddParamInCapitals(int type)
{
    return type == 3 || type == 4;
}

// Empty text and text starting with a hyphen fail, though a hyphen may stand further on. Line
// breaks are allowed.
bool AddParamSwiftText(const QString& value)
{
    static const QRegularExpression allowed(QStringLiteral("^[0-9A-Za-z .,\\-()/'+:?\\r\\n]+$"));
    return !value.isEmpty() && !value.startsWith(QLatin1Char('-')) && allowed.match(value).hasMatch();
}

// Returns the first fault found, so the order matters: the parameter must be known and active
// before its type or length is read. An empty value of a listed type passes here, whereas an empty
// free value fails if checkSwift is set.
std::optional<TCreditingFault> AddParamRowFault(const std::optional<TAddParam>& param, const QString& code,
                                                const QString& value, const QStringList& allowed)
{
    if (!param || !param->active)
        return TCreditingFault{QStringLiteral("Указан недопустимый дополнительный параметр"),
                               QStringLiteral("ceParamCode")};
    const bool listed = param->type == 1 || param->type == 3 || param->type == 4;
    const QString valueEditor = listed ? QStringLiteral("dbcbParamDictValue") : QStringLiteral("dbedParamFreeValue");
    // Compared as written: letter case and accents count.
    if (listed && !value.isEmpty() && !allowed.contains(value, Qt::CaseSensitive))
        return TCreditingFault{QStringLiteral("Указано недопустимое значение параметра %1").arg(code), valueEditor};
    if (param->type == 2 && param->checkSwift && !AddParamSwiftText(value))
        return TCreditingFault{QStringLiteral("Недопустимый формат значения параметра %1").arg(code), valueEditor};
    // A length of zero or less means no limit. With a limit of 10, ten characters pass and eleven
    // fail.
    if (param->valueLength > 0 && value.size() > param->valueLength)
        return TCreditingFault{QStringLiteral("Превышена максимальная длина значения параметра %1").arg(code),
                               valueEditor};
    return std::nullopt;
}

QStringList AddInfoListFaults(const std::vector<TAddInfoRow>& rows, const std::vector<TAddParam>& params)
{
    // Returns a pointer into params, or null for an unknown code.
    const auto find = [&](const QString& code) -> const TAddParam* {
        for (const TAddParam& param : params)
            if (param.code == code)
                return &param;
        return nullptr;
    };
    // Gathered before any row is judged, so a required parameter counts even if its row comes
    // later in the list.
    QSet<QString> present;
    for (const TAddInfoRow& row : rows)
        present.insert(row.code);
    QStringList faults;
    // Each code is judged once, at its first row, so a code repeated three times gives one message
    // rather than three.
    QSet<QString> judged;
    for (const TAddInfoRow& row : rows) {
        if (judged.contains(row.code))
            continue;
        judged.insert(row.code);
        const TAddParam* param = find(row.code);
        const auto sameCode = std::count_if(rows.begin(), rows.end(), [&](const TAddInfoRow& r) { return r.code == row.code; });
        // An unknown code is treated like a parameter that does not allow repetition.
        if (!(param && param->multi)) {
            if (sameCode > 1)
                faults << QStringLiteral("Недопустимо многократное указание в поручении дополнительного параметра %1")
                              .arg(row.code);
        } else if (param->type == 1 || param->type == 3) {
            const auto sameValue = std::count_if(rows.begin(), rows.end(), [&](const TAddInfoRow& r) {
                return r.code == row.code && r.value == row.value;
            });
            if (sameValue > 1)
                faults << QStringLiteral(
                              "Недопустимо многократное указание в поручении одного значения дополнительного параметра %1")
                              .arg(row.code);
        }
        if (!param)
            continue;
        QStringList missing;
        for (const QString& link : param->linkCodes) {
            const TAddParam* linked = find(link);
            // Links to unknown or inactive parameters are not demanded, since AddParamRowFault
            // would reject a row carrying them. If A links to B and C, C is inactive and B has no
            // row, only B is reported.
            if (linked && linked->active && !present.contains(link))
                missing << link;
        }
        if (!missing.isEmpty())
            faults << QStringLiteral("При указании в поручении параметра %1 обязательно должен быть указан параметр %2")
                          .arg(row.code, missing.join(QStringLiteral(", ")));
    }
    return faults;
}
