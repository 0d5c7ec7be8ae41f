/*
 * Holds the decisions of the questionnaire, operator and section orders as functions over plain
 * values, without widgets or database access. A page picks its version from the table, then passes
 * that version and the stored choice on to learn the choices, the editor's role, the questionnaire
 * kind and the code lookup. Checks answer yes or no, and separate functions give the text to show.
 * Statements are only returned as text, to be run by the caller. Apart from the version table,
 * built once, no state is kept.
 */
#include "pages/orders-accounts/QuestionnaireOrderRules.h"

#include "editing/checks/FieldChecks.h"
#include "editing/window/AnketRules.h"
#include "pages/orders-accounts/OrderRegRules.h"

#include <QSet>

namespace {

// Versions 05_1 to 05_4 carry this wording; 05_5, 05_6 and 06_3 to 06_5 carry the next one.
const QString kEmptyCodeOld = QStringLiteral("Поле \"Код акеты\" должно быть заполнено");
const QString kEmptyCode = QStringLiteral("Поле \"Код анкеты\" должно быть заполнено");

// The values are matched to the members of TQuestionnairePageVersion by position. Five of them are
// neighbouring bools, so a swapped pair or a member inserted in the struct would still compile and
// quietly change the rules.
std::vector<TQuestionnairePageVersion> MakeVersions()
{
    // id, order, anket version, clearing, coding rule, own initiator, first choice check,
    // code characters on save, empty code warning
    return {
        {QStringLiteral("05_1"), 5, 1, false, false, false, false, false, kEmptyCodeOld},
        {QStringLiteral("05_2"), 5, 1, false, false, false, false, true, kEmptyCodeOld},
        {QStringLiteral("05_3"), 5, 2, false, false, false, false, true, kEmptyCodeOld},
        {QStringLiteral("05_4"), 5, 3, false, false, false, true, true, kEmptyCodeOld},
        {QStringLiteral("05_5"), 5, 3, true, false, false, true, true, kEmptyCode},
        {QStringLiteral("05_6"), 5, 4, true, true, true, true, true, kEmptyCode},
        {QStringLiteral("06_1"), 6, 1, false, false, false, false, false, QString()},
        {QStringLiteral("06_2"), 6, 1, false, false, false, true, true, QString()},
        {QStringLiteral("06_3"), 6, 1, true, false, false, true, true, kEmptyCode},
        {QStringLiteral("06_4"), 6, 4, true, false, false, true, true, kEmptyCode},
        {QStringLiteral("06_5"), 6, 5, true, true, false, true, true, kEmptyCode},
    };
}

// True for 05_1 and 06_1, which have a two-item choice list and no code lookup of their own.
bool IsFirstVersion(const TQuestionnairePageVersion& page)
{
    return page.id.endsWith(QLatin1String("_1"));
}

bool IsClearingChoice(const QString& choice)
{
    return choice == QLatin1String("6") || choice == QLatin1String("7");
}

TAnketCodeLookup ViewLookup(const QString& view, const QString& caption)
{
    return {QStringLiteral("select person_code, short_name from %1").arg(view), caption, false};
}

} // namespace

const std::vector<TQuestionnairePageVersion>& QuestionnairePageVersions()
{
    // Built at the first call and kept until the program ends, so the pointers given out by
    // QuestionnairePageVersion stay valid.
    static const std::vector<TQuestionnairePageVersion> versions = MakeVersions();
    return versions;
}

const TQuestionnairePageVersion* QuestionnairePageVersion(const QString& id)
{
    for (const TQuestionnairePageVersion& page : QuestionnairePageVersions())
        if (page.id == id)
            return &page;
    return nullptr;
}

std::vector<TAnketChoice> QuestionnaireChoices(const TQuestionnairePageVersion& page, bool kvb)
{
    // The first versions offer the same two choices with or without kvb, so "1" is offered here
    // even where the filter below would drop it.
    if (IsFirstVersion(page))
        return {{QStringLiteral("Новая"), QStringLiteral("1")}, {QStringLiteral("Существующая"), QStringLiteral("0")}};
    // The order of the list matters, since DefaultQuestionnaireChoice takes its second entry.
    // Version 05_5 with kvb gives 2, 0, 5, 3, 1, 4, 6, 7.
    std::vector<TAnketChoice> all;
    if (page.order == 5)
        all.push_back({QStringLiteral("Новая дополнительная анкета"), QStringLiteral("2")});
    all.push_back({QStringLiteral("Изменение анкеты инициатора"), QStringLiteral("0")});
    all.push_back({QStringLiteral("Новая анкета клиента"), QStringLiteral("5")});
    all.push_back({QStringLiteral("Изменение анкеты клиента"), QStringLiteral("3")});
    all.push_back({QStringLiteral("Новая анкета депонента"), QStringLiteral("1")});
    all.push_back({QStringLiteral("Изменение анкеты лица"), QStringLiteral("4")});
    if (page.clearing) {
        all.push_back({QStringLiteral("Регистрация анкеты клиента участника клиринга"), QStringLiteral("6")});
        all.push_back({QStringLiteral("Изменение анкеты клиента участника клиринга"), QStringLiteral("7")});
    }
    if (kvb)
        return all;
    // The depository's own choices: a depositor's and a person's questionnaire, an additional one.
    const QStringList depositoryOnly = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")};
    std::vector<TAnketChoice> offered;
    for (const TAnketChoice& choice : all)
        if (!depositoryOnly.contains(choice.value))
            offered.push_back(choice);
    return offered;
}

int QuestionnaireChoicesHeight(int choiceCount)
{
    // The full list of 05_5 has eight choices and takes 200 pixels.
    return 25 * choiceCount;
}

QString DefaultQuestionnaireChoice(const std::vector<TAnketChoice>& choices)
{
    // The result depends on what was offered: for 05_2 it is "0" with kvb, but "5" without, where
    // the list is 0, 5, 3. A single choice is taken as it is, and an empty list gives an empty
    // text.
    return choices.size() > 1 ? choices[1].value : (choices.empty() ? QString() : choices[0].value);
}

TAnketPersonType QuestionnairePersonType(const QString& choice)
{
    if (choice == QLatin1String("0"))
        return ptInitiator;
    // Choices "6" and "7" count as a client's on any version, since no page is passed in. What
    // remains, "1", "2", "4" or an unknown value, is ptNormal.
    if (choice == QLatin1String("3") || choice == QLatin1String("5") || IsClearingChoice(choice))
        return ptClient;
    return ptNormal;
}

TAnketType QuestionnaireAnketType(const TQuestionnairePageVersion& page, const QString& choice)
{
    // Both the version and the choice must speak for clearing: "6" gives atJuriClr on 05_5 but
    // plain atJuri on 05_4.
    const bool clearing = page.clearing && IsClearingChoice(choice);
    if (page.order == 5)
        return clearing ? atJuriClr : atJuri;
    return clearing ? atPhysClr : atPhys;
}

std::optional<TAnketCodeLookup> QuestionnaireCodeLookup(const TQuestionnairePageVersion& page, const QString& choice)
{
    // No value tells the caller to keep its present lookup, which is different from a lookup with
    // an empty statement.
    if (IsFirstVersion(page))
        return std::nullopt;
    // The only lookup with a parameter: its last member is true, and the caller has to bind :p0 to
    // the initiator's code before running it.
    if (choice == QLatin1String("0"))
        return TAnketCodeLookup{
            QStringLiteral("select person_code, short_name from persons where person_code = :p0"),
            QStringLiteral("Инициатор"), true};
    if (choice == QLatin1String("2"))
        return ViewLookup(QStringLiteral("q_entrustors"), QStringLiteral("Доверители"));
    if (choice == QLatin1String("5") || choice == QLatin1String("3"))
        return ViewLookup(QStringLiteral("q_clients"), QStringLiteral("Клиенты и инвесторы"));
    if (choice == QLatin1String("1") || choice == QLatin1String("4")) {
        // The individuals' second version leaves the lookup as it was.
        if (page.order == 6 && !page.clearing)
            return std::nullopt;
        return ViewLookup(QStringLiteral("q_deponents"), QStringLiteral("Депоненты"));
    }
    // This lookup also brings clr_client_member and client_law, which the other lookups do not
    // select. On a version without clearing, "6" and "7" fall through to no value.
    if (page.clearing && IsClearingChoice(choice))
        return TAnketCodeLookup{QStringLiteral("select person_code, short_name, clr_client_member, client_law "
                                               "from q_clients where client_law <> ''"),
                                QStringLiteral("Клиенты и инвесторы"), false};
    return std::nullopt;
}

// Whether the page's version has this rule at all (clearingCodeRule) is for the caller to ask.
bool BreaksClearingCodeRule(TAnketType type, const QString& initiator, const QString& code)
{
    if (!IsClearingAnketType(type))
        return false;
    // left(7) returns a shorter text whole, so "AB1" against "AB12345" counts as different, while
    // "AB12345X" and "AB12345Y" agree. If either side is empty, the rule is not broken.
    const QString initiatorHead = initiator.left(7);
    const QString codeHead = code.left(7);
    return !initiatorHead.isEmpty() && !codeHead.isEmpty() && initiatorHead != codeHead;
}

QString ClearingCodeRuleMessage()
{
    return QStringLiteral("Код клиента участника клиринга не соответствует правилу кодирования анкет");
}

bool IsClientCodeOwnInitiator(const QString& choice, const QString& code, const QString& initiator)
{
    const bool clientChoice = choice == QLatin1String("3") || choice == QLatin1String("5") || IsClearingChoice(choice);
    // The whole codes are compared here, not just their first seven characters, and an empty code
    // never matches. The version's ownInitiatorRule is not looked at.
    return clientChoice && !code.isEmpty() && code == initiator;
}

QString OwnInitiatorCodeMessage()
{
    return QStringLiteral("Не допускается совпадение кода анкеты клиента с кодом собственной анкеты инициатора");
}

QString NotClearingClientMessage()
{
    return QStringLiteral("Указанная анкета не является анкетой клиента участника клиринга. \r"
                          "Внесите необходимую информацию в справочник «Клиенты и инвесторы»");
}

QString AnketHasErrorsMessage()
{
    return QStringLiteral("В анкете есть ошибки");
}

QString AnketHasErrorsMessageFirstChoice()
{
    return AnketHasErrorsMessage() + QLatin1Char('.');
}

TAnketType OrderAnketKind(const QString& fOrP)
{
    // Any value but "J" counts as an individual, an empty one included; SectionAnketKindText, in
    // contrast, shows unknown values as an error.
    return fOrP == QLatin1String("J") ? atJuri : atPhys;
}

QString Order01PersonView(const QString& receiver, const QString& ownCode)
{
    // The comparison is exact, so both codes must come in the same form, without stray blanks.
    return receiver == ownCode ? QStringLiteral("q_clients") : QStringLiteral("q_deponents");
}

bool Order01PersonIsOwnCode(const QString& receiver)
{
    return receiver == QLatin1String(kDepositoryCode);
}

TOperatorLookup Order03OperatorLookup(const QString& receiver)
{
    if (receiver == QLatin1String(kDepositoryCode))
        return {QStringLiteral("q_deponents"), QStringLiteral("Возможные операторы/Депоненты")};
    return {QStringLiteral("q_clients"), QStringLiteral("Возможные операторы/Инвесторы и Клиенты")};
}

bool BreaksInvestorCodeRule(const QString& code, const QString& initiator, const QString& receiver,
                            const QDate& today)
{
    // The date is passed in, so the outcome does not hang on the clock: with 31.05.2009 every code
    // passes, with 01.06.2009 the test applies.
    if (today < QDate(2009, 6, 1) || code.isEmpty())
        return false;
    const QString head = code.left(7);
    // One match is enough: "AB12345X" passes if either the initiator or the receiver begins with
    // "AB12345". Unlike the clearing rule, an empty initiator does not excuse the code; the
    // receiver must then match.
    return head != initiator.left(7) && head != receiver.left(7);
}

QString InvestorCodeRuleMessage(const QString& code)
{
    return QStringLiteral("Депозитарный код %1 инвестора не соответствует правилу кодирования анкет участников.")
        .arg(code);
}

int NextSectionId(std::optional<int> highestStored)
{
    // No stored section gives 1 and a highest of 4 gives 5; numbers missing in between are not
    // filled.
    return highestStored ? *highestStored + 1 : 1;
}

bool SectionCodeCharsValid(const QString& code)
{
    return code.isEmpty() || IsUpperAlphaNumText(code);
}

QString SectionCodeCharsMessage()
{
    return QStringLiteral("Поле \"Код раздела\" должно содержать только латинские буквы и цифры");
}

QString NoSectionMessage()
{
    return QStringLiteral("Должен быть указан хотя бы один раздел.");
}

QString DeleteSectionQuestion(const QString& sectionCode)
{
    return QStringLiteral("Удалить раздел «%1»?").arg(sectionCode);
}

QString SectionAnketModeText(const QString& change)
{
    if (change == QLatin1String("0"))
        return QStringLiteral("Без анкеты");
    if (change == QLatin1String("1"))
        return QStringLiteral("Новая");
    if (change == QLatin1String("2"))
        return QStringLiteral("Существующая");
    // An unknown mode shows as an empty cell.
    return QString();
}

QString SectionAnketKindText(const QString& change, const QString& fOrP)
{
    // A kind is shown only for a new questionnaire ("1"); the other modes leave the column empty
    // whatever fOrP holds.
    if (change != QLatin1String("1"))
        return QString();
    if (fOrP == QLatin1String("I"))
        return QStringLiteral("Физ. лицо");
    if (fOrP == QLatin1String("J"))
        return QStringLiteral("Юр. лицо");
    // An unexpected value is shown with the error mark, so "X" becomes "ОШИБКА! X" and can be seen
    // in the grid.
    return QStringLiteral("ОШИБКА! ") + fOrP;
}

QString EcsSectionType(const QString& sectionCode)
{
    // " CAB1" gives "CA"; a code of one character is returned as it is. The case is kept, since
    // the statement of EcsSectionTypeSql raises it.
    return sectionCode.trimmed().left(2);
}

QString EcsSectionTypeMessage(const QString& sectionType)
{
    return QStringLiteral("Тип раздела \"%1\" не допустим для операции 90/ECS").arg(sectionType);
}

QString EcsSectionTypeSql()
{
    // The result is a count, so zero means that the type does not belong to the group. Only the
    // parameter is put in upper case, not the stored type_code.
    return QStringLiteral("select count(*) from   rmm_sec_type_group rmm where   rmm.type_group_code = 'CAAR' and   "
                          "rmm.type_code = upper(:p0)");
}

bool EcsBankAccountsEditable(const QString& action, bool readOnly)
{
    return !readOnly && action == kEcsOpening;
}

QString EcsClosingQuestion()
{
    return QStringLiteral("Все записи из списка номеров\r\nбанковских счетов будут удалены.\r\nПродолжить?");
}

QString DeleteBankAccountQuestion(const QString& account)
{
    return QStringLiteral("Удалить банковский счёт «%1»?").arg(account);
}

bool BankAccountLengthValid(const QString& account)
{
    // Only the length is tested: letters and blanks count like digits, and nothing is trimmed.
    return account.length() == kBankAccountLength;
}

QString BankAccountLengthMessage(const QString& account)
{
    // The 20 is written into the text, so a change of kBankAccountLength has to be made here too.
    return QStringLiteral("Длина номера банковского счёта КВБ \"%1\" должна быть 20 символов").arg(account);
}

QStringList RepeatedBankAccounts(const QStringList& accounts)
{
    // The set remembers each number met, and the list those met again. A, B, B, A gives B, A,
    // because B is the first to repeat. Numbers are compared as exact texts.
    QSet<QString> seen;
    QStringList repeated;
    for (const QString& account : accounts) {
        if (seen.contains(account)) {
            // Keeps a third occurrence from listing the number twice: A, A, A gives a single A.
            if (!repeated.contains(account))
                repeated.append(account);
        } else {
            seen.insert(account);
        }
    }
    return repeated;
}

QString RepeatedBankAccountMessage(const QString& account)
{
    return QStringLiteral("Номер банковского счета \"%1\" повторяется").arg(account);
}

QString NoBankAccountMessage()
{
    return QStringLiteral("Должен быть задан хотя бы один банковский счёт");
}

QString EcsSectionRequiredMessage()
{
    return QStringLiteral("Поле «Раздел счета депо» должно быть заполнено");
}

QString EcsSectionLengthQuestion()
{
    // The 17 in the text has to stay equal to kSectionCodeLength.
    return QStringLiteral("Длина поля «Раздел счета депо» должна быть равна 17.\rИсправить введенное значение?");
}
