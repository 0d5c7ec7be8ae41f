/*
 * Answers the questions of the order page from plain values: numbering, captions, which list and
 * buttons to show, what to ask and what to report. Results depend on the arguments alone, so calls
 * may come in any order and can be tested without a window or a database. The same inputs recur:
 * the version number, the destination, the action and the list of set kinds. Version thresholds at
 * 2, 3, 4 and 5 switch rules on. Checks collect texts with a target and leave showing them to the
 * caller.
 */
#include "pages/orders-accounts/payments/Order07Rules.h"

#include <algorithm>

namespace {

// The depository's own code as an initiator.
const QString kOrder07Depository = QStringLiteral("KVB000000000");

// The empty case is tested first because max_element would return the end iterator, which must not
// be dereferenced. Numbers below 1 are raised to 1: {3, 7, 5} gives 7, {0} gives 1.
int HighestOr1(const std::vector<int>& numbers)
{
    return numbers.empty() ? 1 : std::max(1, *std::max_element(numbers.begin(), numbers.end()));
}

} // namespace

// Sets and lines are numbered independently: sets {2, 4} without lines give {4, 1}.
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
    // Clearing sets have no caption of their own and come out as "CL".
    return propCurr;
}

QString Order07DeleteQuestion(const QString& propCurr)
{
    if (propCurr == kOrder07Deregistration)
        return QStringLiteral("Удалить запись о дерегистрации банковских реквизитов?");
    return QStringLiteral("Удалить набор %1 реквизитов?")
        .arg(propCurr == kOrder07Ruble ? QStringLiteral("рублевых") : QStringLiteral("валютных"));
}

// The braces fill add, edit, addCurrency and deregister in that order. Under "C" an empty list
// opens all four, a deregistration set closes all four, and other sets close only deregister,
// which keeps the two sorts from being mixed through the buttons. Any other action, an empty one
// included, rules out deregister.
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

// States the same rule as the Action finding of Order07Findings, so both texts change together.
QString Order07DeregistrationActionWarning()
{
    return QStringLiteral("Запись о дерегистрации банковских реквизитов\rдопускается включать в поручение, только "
                          "если\rпроизводится «Внесение изменений»");
}

// Tests do not stop at the first failure. Kinds {"D", "R"} under action "I" yield two findings,
// first for the action, then for the mixture.
std::vector<TOrder07Finding> Order07Findings(const QString& initiator, const QString& anketCode,
                                             const QStringList& kinds, const QString& action)
{
    std::vector<TOrder07Finding> findings;
    // The comparison is exact, so a difference in case or a trailing space already counts as a
    // mismatch.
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
        // Deregistration sets have to make up the whole list: {"D", "D"} counts 2 of 2 and passes,
        // {"D", "R"} counts 1 of 2 and is reported.
        if (kinds.count(kOrder07Deregistration) != kinds.size())
            findings.push_back({QStringLiteral("Не допускается одновременная Регистрация и Дерегистрация "
                                               "банковских реквизитов"),
                                TOrder07Target::List});
    }
    return findings;
}

int Order07Version(const QString& pageId)
{
    if (!pageId.startsWith(QLatin1String("07_")))
        return 1;
    bool ok = false;
    // The conversion fails on an empty or non-numeric rest, as in "07_" or "07_x", and the version
    // is then 1, as it is for zero or a negative number.
    const int version = pageId.mid(3).toInt(&ok);
    return ok && version > 0 ? version : 1;
}

// A kind the version does not know yet falls through to the later tests: "CL" in version 2 and "D"
// in version 4 are both Currency.
TOrder07Kind Order07KindOf(int version, const QString& propCurr)
{
    if (version >= 3 && propCurr == kOrder07Clearing)
        return TOrder07Kind::Clearing;
    if (version >= 5 && propCurr == kOrder07Deregistration)
        return TOrder07Kind::Deregistration;
    if (version == 1 || propCurr == kOrder07Ruble)
        return TOrder07Kind::Ruble;
    return TOrder07Kind::Currency;
}

namespace {

bool IsOrder07ClearingDest(const QString& destination)
{
    return destination == kOrder07ClearingDest || destination == kOrder07DepositoryClearingDest;
}

} // namespace

// Destinations newer than the version get the tree: "17" in version 2, "13" in version 4.
TOrder07ListView Order07ListView(int version, const QString& destination)
{
    if (version == 1)
        return TOrder07ListView::Grid;
    if (version >= 5 && destination == kOrder07DeregistrationDest)
        return TOrder07ListView::Deregistration;
    if (version >= 3 && IsOrder07ClearingDest(destination))
        return TOrder07ListView::Clearing;
    return TOrder07ListView::Tree;
}

// Starts from what the action allows and lets the destination overwrite it in stages, each version
// group returning once its own rules are applied. The order matters, since later assignments win.
// In version 5, destination "14" with a current set ends with clearing, copy, edit, delete and
// help on, and add, addCurrency and deregister off.
TOrder07DestButtons Order07DestinationButtons(int version, const QString& destination, const QString& action,
                                              const QStringList& kinds, bool hasCurrent)
{
    const TOrder07Buttons byAction = Order07Buttons(action, kinds);
    TOrder07DestButtons buttons;
    buttons.add = byAction.add;
    buttons.edit = byAction.edit;
    buttons.addCurrency = byAction.addCurrency;
    buttons.deregister = byAction.deregister;
    buttons.deregisterShown = version == 1 || version >= 5;
    buttons.clearingShown = version >= 3;
    buttons.copyShown = version >= 3;
    buttons.helpShown = version >= 4 && IsOrder07ClearingDest(destination);
    buttons.help = buttons.helpShown;
    // Version 2 stops here, keeping the action's answers and the struct's defaults, with delete on
    // and copy off.
    if (version < 3)
        return buttons;
    const bool clearing = IsOrder07ClearingDest(destination);
    buttons.clearing = clearing;
    buttons.copy = clearing && hasCurrent;
    // From version 3 editing depends only on a current set, replacing the action's answer. Add and
    // addCurrency, in contrast, can only be switched off below, so a refusal by the action stands.
    buttons.edit = hasCurrent;
    if (clearing || destination == kOrder07NoRubleDest)
        buttons.add = false;
    if (clearing)
        buttons.addCurrency = false;
    if (version < 5)
        return buttons;
    const bool deregistration = destination == kOrder07DeregistrationDest;
    buttons.deregister = deregistration;
    // From version 5 copying is open for every destination except "13", where versions 3 and 4
    // allow it for clearing destinations only.
    buttons.copy = !deregistration && hasCurrent;
    buttons.edit = hasCurrent;
    buttons.del = hasCurrent;
    if (deregistration)
        buttons.add = buttons.addCurrency = buttons.clearing = false;
    return buttons;
}

// With a column 100 wide, a text of 95 shows the hint and one of 94 does not.
bool Order07TreeHintShown(bool setLine, int textWidth, int columnWidth)
{
    return setLine || textWidth + 5 >= columnWidth;
}

// Fills each line greedily and collapses runs of spaces. With a limit of 7 and width counting
// characters, "aa bbb cccc" becomes "aa bbb" and "cccc". Empty text gives an empty string.
QString Order07HintLines(const QString& text, int maxWidth, const std::function<int(const QString&)>& width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The test for an empty line lets an overlong first word through; without it an empty line
        // would be put out before that word.
        if (!line.isEmpty() && width(longer) > maxWidth) {
            lines << line;
            line = word;
        } else
            line = longer;
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(QLatin1Char('\n'));
}

QStringList Order07ResetQuestions(int version, const QString& prev, const QString& next, bool hasSets)
{
    QStringList questions;
    // Without sets nothing can be lost, and an empty prev means the destination is being chosen
    // for the first time.
    if (!hasSets || prev.isEmpty())
        return questions;
    // Comparing the two tests with != is true when exactly one side is "13", so both entering and
    // leaving it ask, while staying does not.
    if (version >= 5 && (prev == kOrder07DeregistrationDest) != (next == kOrder07DeregistrationDest))
        questions << QStringLiteral("Информация о дерегистрируемых банковских реквизитах будет обнулена");
    // Between "14" and "17" the sets stay: both take clearing sets.
    const bool betweenClearing = (prev == kOrder07ClearingDest && next == kOrder07DepositoryClearingDest)
                                 || (prev == kOrder07DepositoryClearingDest && next == kOrder07ClearingDest);
    // Without betweenClearing a move from "14" to "17" would count as leaving "14". In version 5 a
    // move from "13" to "14" asks both questions.
    if (version >= 3 && !betweenClearing && (prev == kOrder07ClearingDest) != (next == kOrder07ClearingDest))
        questions << QStringLiteral("Информация о введенных банковских реквизитах будет обнулена");
    return questions;
}

QString Order07SetCaption(int version, const TOrder07SetTexts& set)
{
    // A ruble set shows RUB whatever its currency field holds.
    const QString currency = set.propCurr == kOrder07Ruble ? QStringLiteral("RUB") : set.currency;
    // The alternative fields are joined without a separator, so an empty one leaves no trace,
    // while two filled ones run together.
    QString account = set.payAccount + set.owAccount;
    QString bank = set.bankBic + set.owSwift;
    if (version >= 3) {
        account += set.bankAccount;
        bank += set.bicBik;
    }
    const QString owBank = (set.owBank1.trimmed() + QLatin1Char(' ') + set.owBank2.trimmed()).trimmed();
    // The four values go in through one arg call, which replaces all markers in a single pass.
    // With chained calls a "%3" inside a bank name would be taken for a marker.
    return QStringLiteral("Валюта:%1  Счет №: %2  Банк: %3  %4").arg(currency, account, bank, set.bankName + owBank);
}

QString Order07CorporateCode(const QString& typed)
{
    return typed.left(16);
}

std::vector<TOrder07DestFinding> Order07DestinationFindings(int version, const QString& destination,
                                                            const QStringList& kinds, const QString& destinationDel)
{
    std::vector<TOrder07DestFinding> findings;
    const bool deregistration = destination == kOrder07DeregistrationDest;
    // Destination "13" may go without sets, as it names what to remove in destinationDel.
    if (kinds.isEmpty() && !deregistration)
        findings.push_back({QStringLiteral("Должна быть хотя бы одна строка с реквизитами"), TOrder07DestTarget::Grid});
    if (kinds.contains(kOrder07Deregistration) && kinds.count(kOrder07Deregistration) != kinds.size())
        findings.push_back({QStringLiteral("Не допускается одновременная Регистрация и Дерегистрация "
                                           "банковских реквизитов"),
                            TOrder07DestTarget::Grid});
    if (destination == kOrder07OneSet && kinds.size() > 1)
        findings.push_back({QStringLiteral("Для 08 \"Назначения\" допустим только один блок с банковскими реквизитами"),
                            TOrder07DestTarget::List});
    // A value of spaces alone counts as empty. In version 5, destination "13" with no sets and no
    // destinationDel gives this finding only.
    if (version >= 5 && deregistration && destinationDel.trimmed().isEmpty())
        findings.push_back({QStringLiteral("Обязательное поле \"Назначение удаляемых реквизитов\" должно быть "
                                           "заполнено"),
                            TOrder07DestTarget::DestinationDel});
    return findings;
}

QString Order07ClearForbiddenQuestion()
{
    return QStringLiteral("В поручении есть не пустые реквизиты, которые по правилам заполнения \rтекущего "
                          "\"Назначения\" недопустимы для заполнения.\r Очистить их значения?");
}
