#include "pages/orders-accounts/payments/Order07Rules.h"

#include <algorithm>

namespace {

// The depository's own code as an initiator.
const QString kOrder07Depository = QStringLiteral("KVB000000000");

int HighestOr1(const std::vector<int>& numbers)
{
    return numbers.empty() ? 1 : std::max(1, *std::max_element(numbers.begin(), numbers.end()));
}

} // namespace

TOrder07Numbers Order07Numbers(const std::vector<int>& setIds, const std::vector<int>& lineIds)
{
    return {HighestOr1(setIds), HighestOr1(lineIds)};
}

QString Order07LinesFilter(int payReqId)
{
    return QStringLiteral("pay_req_id = %1").arg(payReqId);
}

QString Order07KindCaption(const QString& propCurr)
{
    if (propCurr == kOrder07Ruble)
        return QStringLiteral("Реквизиты в рублях");
    if (propCurr == kOrder07Currency)
        return QStringLiteral("Реквизиты в валюте");
    if (propCurr == kOrder07Deregistration)
        return QStringLiteral("Дерегистрация реквизитов");
    return propCurr;
}

QString Order07DeleteQuestion(const QString& propCurr)
{
    if (propCurr == kOrder07Deregistration)
        return QStringLiteral("Удалить запись о дерегистрации банковских реквизитов?");
    return QStringLiteral("Удалить набор %1 реквизитов?")
        .arg(propCurr == kOrder07Ruble ? QStringLiteral("рублевых") : QStringLiteral("валютных"));
}

TOrder07Buttons Order07Buttons(const QString& action, const QStringList& kinds)
{
    if (action == kOrder07Change) {
        if (kinds.isEmpty())
            return {true, true, true, true};
        if (kinds.contains(kOrder07Deregistration))
            return {false, false, false, false};
        return {true, true, true, false};
    }
    return {true, true, true, false};
}

QString Order07DeregistrationActionWarning()
{
    return QStringLiteral("Запись о дерегистрации банковских реквизитов\rдопускается включать в поручение, только "
                          "если\rпроизводится «Внесение изменений»");
}

std::vector<TOrder07Finding> Order07Findings(const QString& initiator, const QString& anketCode,
                                             const QStringList& kinds, const QString& action)
{
    std::vector<TOrder07Finding> findings;
    if (initiator != kOrder07Depository && anketCode != initiator)
        findings.push_back({QStringLiteral("Код анкеты должен совпадать с кодом инициатора поручения"),
                            TOrder07Target::AnketCode});
    if (kinds.isEmpty())
        findings.push_back({QStringLiteral("Должна быть хотя бы одна строка с реквизитами"), TOrder07Target::List});
    if (kinds.contains(kOrder07Deregistration)) {
        if (action != kOrder07Change)
            findings.push_back({QStringLiteral("Запись о дерегистрации банковских реквизитов допускается включать в "
                                               "поручение, только если производится «Внесение изменений»"),
                                TOrder07Target::Action});
        if (kinds.count(kOrder07Deregistration) != kinds.size())
            findings.push_back({QStringLiteral("Не допускается одновременная Регистрация и Дерегистрация "
                                               "банковских реквизитов"),
                                TOrder07Target::List});
    }
    return findings;
}
