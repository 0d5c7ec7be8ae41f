/*
 * Answers the transfer order pages' questions over plain values: default depositors, the
 * questionnaire and its form variant, the money instruction, permitted characters, and which
 * fields of a side are open. The functions keep no state between calls beyond constant texts and
 * lists, so they can be called in any order. Order170KindOf turns a page identifier into flags,
 * while Order163InstructionFaults collects fault codes that Order163FaultMessage puts into words.
 * Order types come in two spellings that do not match each other: "17/0" for the depositor and
 * questionnaire functions, "170" inside page identifiers.
 */
#include "pages/orders-accounts/Order170Rules.h"

namespace {

// Compares whole texts, so "17/2" in a list does not also admit "17/20"; each type has to be
// listed by itself.
bool OneOf(const QString& orderType, std::initializer_list<const char*> types)
{
    for (const char* type : types)
        if (orderType == QLatin1String(type))
            return true;
    return false;
}

const QString kNzp = QStringLiteral("NZP");

} // namespace

bool Order170CarriesQuestionnaire(const QString& orderType)
{
    // The lookup is a substring search in one text, and an empty string is found in every text, so
    // the empty type has to be turned away first.
    return !orderType.isEmpty() && kOrder170QuestionnaireTypes.contains(orderType);
}

TOrder170Depositors Order170InitiatorDefaults(const QString& orderType)
{
    // The values follow the field order of the struct, sender first. 17/30 is split between the
    // participants: the receiver comes from the initiator here, the sender from
    // Order170CounterpartyDefaults.
    return {OneOf(orderType, {"17/0", "17/2", "17/20"}), OneOf(orderType, {"17/0", "17/2", "17/6", "17/20", "17/30"})};
}

TOrder170Depositors Order170CounterpartyDefaults(const QString& orderType)
{
    return {OneOf(orderType, {"17/1", "17/3", "17/30"}), OneOf(orderType, {"17/1", "17/3", "17/7"})};
}

bool Order170MoneyAccountsChecked(const QString& currency)
{
    return currency.trimmed() == QLatin1String("RUB");
}

bool Order170SectionCarriesQuestionnaire(const QString& receivingSection)
{
    return receivingSection.startsWith(QLatin1String("37"));
}

QString Order170RepForm(bool questionnaire, const QString& current)
{
    const QString value = current.trimmed();
    // Replaces just an empty variant or the opposite one: with the questionnaire " 1 " becomes
    // "2", while "3" comes back as it was given, spaces included.
    if (questionnaire && (value.isEmpty() || value == QLatin1String("1")))
        return QStringLiteral("2");
    if (!questionnaire && (value.isEmpty() || value == QLatin1String("2")))
        return QStringLiteral("1");
    return current;
}

const QStringList& DealQuestionnaireColumns()
{
    static const QStringList columns{QStringLiteral("CR_DATE_IN"), QStringLiteral("CR_DATE_OU"),
                                     QStringLiteral("ADD_PERCEN"), QStringLiteral("CURR_CREDI"),
                                     QStringLiteral("SUM_CREDIT"), QStringLiteral("RATE_CREDI"),
                                     QStringLiteral("STATE_DEAL")};
    return columns;
}

const QStringList& DealQuestionnaireSiblings()
{
    static const QStringList ids = [] {
        QStringList list;
        // The version is the outer loop, so the search order is 170_1, 171_1, 176_1, 177_1, then
        // 170_2 and so on up to 177_4, sixteen identifiers in total.
        for (int version = 1; version <= 4; ++version)
            for (const char* type : {"170", "171", "176", "177"})
                list << QStringLiteral("%1_%2").arg(QLatin1String(type)).arg(version);
        return list;
    }();
    return ids;
}

QString Order163NzpAddInfo(const QString& addInfo)
{
    // Text that already has the mark is returned untrimmed, so a second call adds no second
    // prefix. Otherwise " rent " becomes "/NZPrent", and blank text becomes "/NZP" alone.
    const QString trimmed = addInfo.trimmed();
    if (!trimmed.isEmpty() && trimmed.contains(kNzp))
        return addInfo;
    return QStringLiteral("/NZP") + trimmed;
}

bool Order163OutgoingNumberTailValid(const QString& number)
{
    // Whatever stands before the last three characters is not looked at: "A-015" passes on "015",
    // "1000" fails on "000".
    const QString tail = number.right(3);
    if (tail == QLatin1String("000"))
        return false;
    // The range comparison admits just the ASCII digits; QChar::isDigit would also let through
    // digits of other scripts.
    for (const QChar c : tail)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::vector<TOrder163Fault> Order163InstructionFaults(const TOrder163Instruction& instruction)
{
    // Faults are gathered rather than stopping at the first, so one pass can report several.
    std::vector<TOrder163Fault> faults;
    if (instruction.currency.trimmed() != QLatin1String("RUB"))
        faults.push_back(TOrder163Fault::Currency);
    // The distance counts in either direction: 10 days pass, 11 are a fault. An invalid date skips
    // this test, because there is no period to measure.
    if (instruction.hasRegistration && instruction.created.isValid() && instruction.expires.isValid()
        && std::abs(instruction.created.daysTo(instruction.expires)) > 10)
        faults.push_back(TOrder163Fault::Period);
    if (instruction.hasRegistration && !Order163OutgoingNumberTailValid(instruction.outgoingNumber))
        faults.push_back(TOrder163Fault::OutgoingNumber);
    if (instruction.addInfo.trimmed().isEmpty())
        faults.push_back(TOrder163Fault::AddInfoEmpty);
    // Independent of the test before it, so blank information yields both faults, AddInfoEmpty
    // first.
    if (!instruction.addInfo.contains(kNzp))
        faults.push_back(TOrder163Fault::AddInfoWithoutNzp);
    return faults;
}

QString Order163FaultMessage(TOrder163Fault fault, const TOrder163Instruction& instruction)
{
    const QString shortDate = QStringLiteral("dd.MM.yyyy");
    switch (fault) {
    case TOrder163Fault::Currency:
        return QStringLiteral("Для исполнения поручения на основании единой инструкции валюта платежа должна быть "
                              "рубли");
    case TOrder163Fault::Period:
        return QStringLiteral("Для исполнения поручения на основании единой инструкции разница между датой окончания "
                              "исполнения поручения %1 и датой формирования поручения %2 не должна превышать 10 дней")
            .arg(instruction.expires.toString(shortDate), instruction.created.toString(shortDate));
    case TOrder163Fault::OutgoingNumber:
        return QStringLiteral("Исходящий номер поручения или три его последних символа должны содержать только цифры, "
                              "но не одни нули");
    case TOrder163Fault::AddInfoEmpty:
        return QStringLiteral("Для исполнения поручения на основании единой инструкции поле \"Дополнительная "
                              "информация\" должно быть заполнено");
    case TOrder163Fault::AddInfoWithoutNzp:
        return QStringLiteral("Если выставлен флажок \"С расчетами по денежным средствам\", то в поле "
                              "\"Дополнительная информация\" должны содержаться символы \"/NZP\" и назначение "
                              "платежа");
    }
    // Reached just by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new fault lacks its text.
    return QString();
}

bool Order170TextAllowed(const QString& text)
{
    // The comparison is case-sensitive and the list has no space, so "AB 1" is refused. Empty text
    // passes.
    for (const QChar c : text)
        if (!kOrder170AllowedChars.contains(c))
            return false;
    return true;
}

QString Order170InvalidCharsMessage(const QString& caption)
{
    return QStringLiteral("В поле \"%1\" могут содержаться только следующие символы:%2").arg(caption, kOrder170AllowedChars);
}

TOrder170SideChecks Order170SideChecks(bool accountFilled, bool identifierFilled, bool sectionRequired,
                                       bool accountLength)
{
    // Account alone: the identifier is closed and the section open. Identifier alone: account and
    // section are closed. Both filled: nothing is closed. Neither: just the section is closed,
    // leaving the user to start with account or identifier.
    TOrder170SideChecks checks;
    if (accountFilled) {
        checks.accountLength = accountLength;
        checks.sectionLength = true;
        checks.sectionRequired = sectionRequired;
        // A stored row holding both keeps both: disabling would empty them
        // unseen, so the user is left to clear the one not wanted.
        checks.identifierDisabled = !identifierFilled;
    } else {
        checks.sectionDisabled = true;
    }
    if (identifierFilled && !accountFilled)
        checks.accountDisabled = true;
    return checks;
}

QString Order170OneIssueMessage()
{
    return QStringLiteral("В поручении может быть указано не более одного выпуска ц/б");
}

QString Order170EmptySecuritiesMessage()
{
    return QStringLiteral("Список бумаг не должен быть пустым");
}

TOrder170Kind Order170KindOf(const QString& pageId)
{
    TOrder170Kind kind;
    // "1730_2" gives type "1730" and version 2. Without an underscore the version part is empty
    // and toInt gives 0, which meets none of the version conditions below.
    kind.type = pageId.section(QLatin1Char('_'), 0, 0);
    kind.version = pageId.section(QLatin1Char('_'), 1, 1).toInt();
    if (kind.type == QLatin1String("162"))
        kind.family = TOrder170Kind::Family162;
    else if (kind.type == QLatin1String("163"))
        kind.family = TOrder170Kind::Family163;
    else
        kind.family = TOrder170Kind::Family17;
    const int v = kind.version;
    switch (kind.family) {
    case TOrder170Kind::Family162:
        // For example, 162_5 has the one-issue limit alone, 162_7 the settlement BICs alone, and
        // 162_8 adds the identifiers with the two flags copied from them, which is why those are
        // assigned after it.
        kind.oneIssue = v == 4 || v == 5;
        kind.settlementBics = v >= 7;
        kind.identifiers = v >= 8;
        kind.debitSideRequired = kind.identifiers;
        kind.depositorLengths = kind.identifiers;
        break;
    case TOrder170Kind::Family163:
        // The BICs and identifiers each start one version earlier than for 162, and the debit side
        // and length flags keep their false defaults.
        kind.oneIssue = v == 4 || v == 5;
        kind.settlementBics = v >= 6;
        kind.identifiers = v >= 7;
        break;
    case TOrder170Kind::Family17:
        if (kind.type == QLatin1String("170") || kind.type == QLatin1String("171"))
            kind.questionnaire = TOrder170Kind::BySection;
        if (kind.type == QLatin1String("176"))
            kind.questionnaire = TOrder170Kind::Always;
        if (kind.type == QLatin1String("177"))
            kind.questionnaire = TOrder170Kind::AlwaysOnAsking;
        // Derived from the questionnaire mode, so it has to follow the three tests above: 176 and
        // 177 give false, 170 gives true.
        kind.securities = kind.questionnaire != TOrder170Kind::Always
            && kind.questionnaire != TOrder170Kind::AlwaysOnAsking;
        kind.amountWithCurrency =
            v == 4 && QStringList{QStringLiteral("170"), QStringLiteral("171"), QStringLiteral("172"),
                                  QStringLiteral("173")}.contains(kind.type);
        break;
    }
    return kind;
}
