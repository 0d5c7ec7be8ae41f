/*
 * Holds the rules for beneficiary disclosure instructions apart from their pages: code lists,
 * checks on accounts, intermediaries and quantities, message texts, and the reading of a
 * disclosure request. The checks take plain values and return flags or lists, leaving it to the
 * caller to show the matching message. Two readers query a request by its document id, one for
 * values to fill an instruction with and one for the head that CompareWithRequest sets against the
 * page. Both trim texts and turn null or zero dates into an empty optional, so the values can be
 * compared directly.
 */
#include "pages/corporate-actions/beneficiary/BeneficiaryOrderRules.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/text/StrUtils.h"

#include <QHash>

#include <algorithm>

namespace {

// Rows follow no code order, since CodeNameListSql sorts its result. A new code must fit 4
// characters and its name 254, the widths of the casts there, or it would be cut. A code entered
// twice would be listed twice, because "union all" keeps duplicates.
const TCodeNameRow kEventTypes[] = {
    {"ACTV", "Статус ценной бумаги: торги ведутся / ActiveTradingStatus"},
    {"ATTI", "Присоединение / Attachment"},
    {"BRUP", "Банкротство / Bankruptcy"},
    {"DFLT", "Дефолт по облигациям / BondDefault"},
    {"BONU", "Бонусная эмиссия / BonusIssue"},
    {"EXRI", "Исполнение промежуточных ценных бумаг / CallOnIntermediateSecurities"},
    {"CAPD", "Распределение капитала / CapitalDistribution"},
    {"CAPG", "Распределение прироста капитала / CapitalGainsDistribution"},
    {"CAPI", "Капитализация / Capitalisation"},
    {"DRCA", "Выплата от продажи непригодных ценных бумаг / CashDistributionFromNonEligibleSecuritiesSales"},
    {"DVCA", "Дивиденды в денежной форме / CashDividend"},
    {"CHAN", "Изменение / Change"},
    {"CLSA", "Урегулирование коллективного иска / ClassActionProposedSettlement"},
    {"COOP", "Опцион эмитента / CompanyOption"},
    {"CONS", "Согласие / Consent"},
    {"CONV", "Конвертация / Conversion"},
    {"CREV", "Кредитное событие / CreditEvent"},
    {"DECR", "Уменьшение стоимости / DecreaseInValue"},
    {"DETI", "Отделение / Detachment"},
    {"DSCL", "Раскрытие информации / Disclosure"},
    {"DVOP", "Дивиденды по выбору / DividendOption"},
    {"DRIP", "Реинвестирование дивидендов / DividendReinvestment"},
    {"DRAW", "Погашение по жребию / Drawing"},
    {"DTCH", "Голландский аукцион / DutchAuction"},
    {"EXOF", "Обмен / Exchange"},
    {"REDM", "Погашение / FinalMaturity"},
    {"MCAL", "Полный отзыв / FullCall"},
    {"INCR", "Увеличение стоимости / IncreaseInValue"},
    {"PPMT", "Оплата частями / InstalmentCall"},
    {"INTR", "Выплата процентов / InterestPayment"},
    {"PRII", "Выплата процентов и основной суммы / InterestPaymentWithPrincipal"},
    {"RHDI", "Распределение промежуточных ценных бумаг / IntermediateSecuritiesDistribution"},
    {"EXTM", "Продление срока погашения / MaturityExtension"},
    {"MRGR", "Слияние / Merger"},
    {"LIQU", "Ликвидационные выплаты / LiquidationDividend"},
    {"CERT", "Сертификация не-US TEFRA D / NonUSTEFRADCertification"},
    {"ODLT", "Продажа или покупка неполного лота / OddLotSalePurchase"},
    {"OTHR", "Другое событие / OtherEvent"},
    {"PARI", "Уравнивание в правах / PariPassu"},
    {"PCAL", "Частичное погашение с уменьшением номинала / PartialRedemptionWithNominalValueReduction"},
    {"PRED", "Частичное погашение без уменьшения номинала / PartialRedemptionWithoutNominalValueReduction"},
    {"PINK", "Выплата в натуральной форме / PayInKind"},
    {"PRIO", "Приоритетное размещение / PriorityIssue"},
    {"BPUT", "Погашение по требованию владельца / PutRedemption"},
    {"REDO", "Редоминация / Redenomination"},
    {"PDEF", "Предварительное финансирование / Prefunding"},
    {"PLAC", "Смена места регистрации / PlaceOfIncorporation"},
    {"REMK", "Повторное размещение / RemarketingAgreement"},
    {"BIDS", "Предложение о выкупе / RepurchaseOffer"},
    {"SPLR", "Консолидация акций / ReverseStockSplit"},
    {"RHTS", "Выпуск прав / RightsIssue"},
    {"DVSC", "Дивиденды ценными бумагами по выбору / ScripDividend"},
    {"SHPR", "Выплата из эмиссионного дохода / SharesPremiumDividend"},
    {"SMAL", "Изменение минимального лота / SmallestNegotiableUnit"},
    {"SOFF", "Выделение / SpinOff"},
    {"DVSE", "Дивиденды акциями / StockDividend"},
    {"SPLF", "Дробление акций / StockSplit"},
    {"TREC", "Возврат налогов / TaxReclaim"},
    {"TEND", "Тендерное предложение / Tender"},
    {"DLST", "Статус ценной бумаги: исключена из листинга / TradingStatusDelisted"},
    {"SUSP", "Статус ценной бумаги: торги приостановлены / TradingStatusSuspended"},
    {"EXWA", "Исполнение варрантов / WarrantExercise"},
    {"WTRC", "Подтверждение освобождения от налога на нерезидента / WithholdingTaxReliefCertification"},
    {"WRTH", "Обесценение / Worthless"},
    {"NOOF", "Неофициальное предложение / NonOfficialOffer"},
};

// A list separate from the event types: "OTHR" stands in both with a different name, so the two
// must not be merged into one lookup by code.
const TCodeNameRow kOptionTypes[] = {
    {"ABST", "Воздержаться / Abstain"},
    {"AMGT", "Против руководства / VoteAgainstManagement"},
    {"BSPL", "План распределения бонусных акций / BonusSharePlan"},
    {"BUYA", "Докупить / BuyUp"},
    {"CASE", "Деньги и ценные бумаги / CashAndSecurity"},
    {"CASH", "Деньги / Cash"},
    {"CEXC", "Согласие и обмен / ConsentAndExchange"},
    {"CONN", "Несогласие / ConsentDenied"},
    {"CONY", "Согласие / ConsentGranted"},
    {"CTEN", "Согласие и тендер / ConsentAndTender"},
    {"EXER", "Использовать / Exercise"},
    {"LAPS", "Не использовать / Lapse"},
    {"MNGT", "Проголосовать с руководством / VoteWithManagement"},
    {"MPUT", "Отказаться от погашения / Retain"},
    {"NOAC", "Не участвовать / NoAction"},
    {"NOQU", "Неквалифицированный инвестор / NonQualifiedInvestor"},
    {"OFFR", "Предлагаемая ставка / ProposedRate"},
    {"OTHR", "Прочее / Other"},
    {"OVER", "Подписка с превышением / Oversubscribe"},
    {"PROX", "Доверенность / ProxyCard"},
    {"QINV", "Квалифицированный инвестор / QualifiedInvestor"},
    {"SECU", "Ценные бумаги / Security"},
    {"SLLE", "Продажа прав / SellEntitlement"},
    {"SPLI", "Раздельные инструкции / SplitInstruction"},
    {"PRUN", "Неизвестные доходы / UnknownProceeds"},
};

// The constant's text as an SQL literal (the tables hold no quotes; the rule holds all the same).
QString Literal(const char* text)
{
    // The table texts are UTF-8, hence fromUtf8 for the Russian names. A quote is doubled, so
    // "a'b" becomes 'a''b' and does not end the literal early.
    return QLatin1Char('\'') + QString::fromUtf8(text).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QLatin1Char('\'');
}

QString Trimmed(const TDataSet& row, const char* column)
{
    // Column names here are plain ASCII, so fromLatin1 is enough. Trimming drops the padding of
    // stored values, which would otherwise count as a difference in CompareWithRequest.
    return row.FieldByName(QString::fromLatin1(column)).AsString().trimmed();
}

std::optional<QDate> DateOf(const TDataSet& row, const char* column)
{
    const TField& field = row.FieldByName(QString::fromLatin1(column));
    // A null field and a stored zero date both give an empty optional, so they compare as equal.
    return field.IsNull() ? std::nullopt : MeaningfulDate(field.AsDateTime());
}

} // namespace

std::span<const TCodeNameRow> CorporateActionEventTypes()
{
    // The span points at a constant array of static storage, so it stays valid for the whole run
    // and nobody has to free it.
    return kEventTypes;
}

std::span<const TCodeNameRow> CorporateActionOptionTypes()
{
    return kOptionTypes;
}

QString CodeNameListSql(std::span<const TCodeNameRow> rows)
{
    // Builds one select per row, so a constant table can be queried like a directory without a
    // table in the database. At least one row is needed: with none, the text would hold nothing
    // but the "order by".
    QStringList selects;
    // The casts give the columns the same types in every select, however long the single literals
    // are. Both literals go in by one arg call, so a "%2" inside a code would not be replaced by
    // the name.
    for (const TCodeNameRow& row : rows)
        selects << QStringLiteral("select cast(%1 as varchar(4)) as code, cast(%2 as varchar(254)) as name")
                       .arg(Literal(row.code), Literal(row.name));
    // Standing after the last select, the "order by" sorts the whole union and not just its last
    // part.
    return selects.join(QStringLiteral("\nunion all\n")) + QStringLiteral("\norder by code");
}

TBeneficiaryAccountRules BeneficiaryAccountRules(bool accountFilled, bool sectionIdFilled)
{
    // The four cases: both filled is a conflict; only the account disables the section id; only
    // the section id disables account and section; neither disables the section alone, so that
    // either the account or the section id can be entered first.
    TBeneficiaryAccountRules rules;
    if (accountFilled && sectionIdFilled) {
        // Returns with no field disabled, so the user can empty either of the two to solve the
        // conflict.
        rules.conflict = true;
        return rules;
    }
    if (accountFilled)
        rules.sectionIdDisabled = true;
    else
        rules.sectionDisabled = true;
    // Reached only without an account, so the branch above has already closed the section.
    if (sectionIdFilled) {
        rules.accountDisabled = true;
        rules.sectionDisabled = true;
    }
    return rules;
}

QString NotToBeFilledMessage(const QString& caption)
{
    return QStringLiteral("Поле \"%1\" не должно быть заполнено").arg(caption);
}

QString IdentifierOrAccountMessage()
{
    return QStringLiteral("Необходимо указать \"Идентификатор раздела\" или \"Номер счета депо\"");
}

QString SectionIdNotOwnMessage(const QString& sectionId)
{
    return QStringLiteral("Указанный идентификатор раздела \"%1\" не принадлежит указанному депоненту").arg(sectionId);
}

QString AccountNotOwnMessage(const QString& account)
{
    return QStringLiteral("Указанный счет депо \"%1\" не принадлежит указанному депоненту").arg(account);
}

QString ClearingAccountMessage(const QString& account)
{
    return QStringLiteral("Номер счета депо \"%1\" является клиринговым счетом.").arg(account);
}

TChainFaults IntermediaryChainFaults(const QStringList& numbers, const QStringList& codes)
{
    // Both faults start as false and are looked for independently, so one call can report both.
    // Empty lists give neither.
    TChainFaults faults;
    QStringList sorted = numbers;
    sorted.sort();
    // Starting from 0 makes the first number have to be 1.
    int previous = 0;
    for (const QString& number : sorted) {
        bool ok = false;
        const int value = number.trimmed().toInt(&ok);
        // Text that is not a whole number, a gap and a repeat all fail here: in 1, 2, 4 the 4 is
        // not 2 + 1, and in 1, 2, 2 the second 2 is not 3 either.
        if (!ok || value != previous + 1) {
            faults.numbering = true;
            // One break is enough to report the fault, and going on would compare against a number
            // that is already wrong.
            break;
        }
        previous = value;
    }
    QHash<QString, int> counts;
    // Codes are compared without outer blanks and without regard to case, so " ab" and "AB" are
    // duplicates. Blank codes count as well: two of them are reported as a repeat.
    for (const QString& code : codes)
        if (++counts[code.trimmed().toUpper()] > 1)
            faults.duplicateCodes = true;
    return faults;
}

QString ChainNumberingMessage()
{
    return QStringLiteral("Нарушена нумерация цепочки посредников");
}

QString ChainUniquenessMessage()
{
    return QStringLiteral("Нарушена уникальность кодов посредников");
}

TBcd SumOfQuantities(const QStringList& quantities)
{
    // Adds in TBcd, the type of the total it is compared with in TotalQuantityDiffers, so no
    // rounding of binary fractions can make equal sums differ.
    TBcd sum;
    for (const QString& quantity : quantities)
        sum += TextToBcd(quantity);
    return sum;
}

TBcd MaxTotalQuantity()
{
    // The largest whole number of that many digits: with three digits it would be 999. It is built
    // as text, so the digit count is not bound by the range of an integer type.
    return TBcd::parse(QString(kTotalQuantityDigits, QLatin1Char('9')));
}

bool TotalQuantityTooLarge(const QString& total)
{
    // The bound itself is still allowed; only a total above it is too large.
    return TextToBcd(total) > MaxTotalQuantity();
}

bool TotalQuantityDiffers(const QString& total, const TBcd& sum)
{
    // Both sides are compared as numbers, not as text, so the way the total was typed does not
    // decide the result.
    return TextToBcd(total) != sum;
}

QString TotalQuantityMismatchMessage()
{
    return QStringLiteral("Суммарное количество раскрытых ц/б в поручении не сходится");
}

QString TotalQuantityTooLargeMessage()
{
    return QStringLiteral("Суммарное количество раскрытых ц/б превышает максимально допустимое значение");
}

QString NoBeneficiariesMessage()
{
    return QStringLiteral("Нет данных о зарегистрированном с W8TX Бенефициаре");
}

std::optional<QDate> MeaningfulDate(const QDateTime& value)
{
    // Day zero of the stored dates, 30 December 1899, means that no date was entered. Only this
    // very day is sorted out; earlier dates pass, unlike in XmlDateElement, which drops them too.
    // The time of day is lost in the result.
    if (!value.isValid() || value.date() == QDate(1899, 12, 30))
        return std::nullopt;
    return value.date();
}

QStringList DisclosureFillColumns()
{
    // The columns stand in the same order as the values that ReadDisclosureRequestFill sets,
    // twelve of each. Keep the two in step when a value is added; note that "deponent" and
    // "account" are named differently in the query there.
    return {QStringLiteral("deponent"),     QStringLiteral("section_id"),   QStringLiteral("account"),
            QStringLiteral("section"),      QStringLiteral("account_euroclear"), QStringLiteral("action_type"),
            QStringLiteral("reference"),    QStringLiteral("fixation_date"), QStringLiteral("security_code"),
            QStringLiteral("isin"),         QStringLiteral("option_number"), QStringLiteral("option_type")};
}

std::optional<TDisclosureRequestFill> ReadDisclosureRequestFill(int requestDocId)
{
    // The request has no deponent of its own in this query, so it is derived: first the person of
    // the request's account, and if that gives nothing, the person of its section id. "order by
    // ... limit 1" keeps each subquery to a single value, the lowest person code, where several
    // rows match; more than one row would make the statement fail. The section id is compared as
    // text, so a request's id that is not a number finds nothing instead of raising a conversion
    // error.
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select coalesce((select a.person_code from accounts a where a.account_code = r.account_code "
                       "order by a.person_code limit 1), (select s.person_code from sections s "
                       "where cast(s.section_id as text) = r.section_id order by s.person_code limit 1)) as deponent_code, "
                       "r.section_id, r.account_code, r.section, r.account_euroclear, r.action_type, r.reference, "
                       "r.fixation_date, r.security_code, r.isin, r.option_number, r.option_type "
                       "from tax_disclosure_reports r where r.doc_id = :P0"),
        {requestDocId});
    // No request with this id is an ordinary outcome, reported as an empty optional and not as an
    // error.
    if (q->Eof())
        return std::nullopt;
    TDisclosureRequestFill fill;
    fill.deponent = Trimmed(*q, "deponent_code");
    fill.sectionId = Trimmed(*q, "section_id");
    fill.account = Trimmed(*q, "account_code");
    fill.section = Trimmed(*q, "section");
    fill.accountEuroclear = Trimmed(*q, "account_euroclear");
    fill.actionType = Trimmed(*q, "action_type");
    fill.reference = Trimmed(*q, "reference");
    // Read through DateOf rather than Trimmed, so a missing date stays apart from a real one.
    fill.fixationDate = DateOf(*q, "fixation_date");
    fill.securityCode = Trimmed(*q, "security_code");
    fill.isin = Trimmed(*q, "isin");
    fill.optionNumber = Trimmed(*q, "option_number");
    fill.optionType = Trimmed(*q, "option_type");
    return fill;
}

std::optional<TDisclosureRequestHead> ReadDisclosureRequestHead(int requestDocId)
{
    // The receiver is kept in the general reports table and the rest in the request's own table.
    // The inner join finds a request only when both hold a row for the document id; otherwise the
    // result is empty.
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select r.reciv_code, t.reference, t.action_type, t.account_code, t.account_euroclear, "
                       "t.fixation_date from reports r join tax_disclosure_reports t on t.doc_id = r.doc_id "
                       "where r.doc_id = :P0"),
        {requestDocId});
    if (q->Eof())
        return std::nullopt;
    TDisclosureRequestHead head;
    // This is the party the request was sent to; CompareWithRequest expects the instruction to
    // come from the same one.
    head.receiver = Trimmed(*q, "reciv_code");
    head.reference = Trimmed(*q, "reference");
    head.actionType = Trimmed(*q, "action_type");
    head.account = Trimmed(*q, "account_code");
    head.accountEuroclear = Trimmed(*q, "account_euroclear");
    head.fixationDate = DateOf(*q, "fixation_date");
    return head;
}

std::vector<TRequestMismatch> CompareWithRequest(const TDisclosureRequestHead& page,
                                                 const TDisclosureRequestHead& request)
{
    // Each field is tested by itself, so all differences come back together, in the order of the
    // tests below; an empty list means that the instruction agrees with the request. Texts are
    // compared exactly, case included, and the request's side is trimmed when read by
    // ReadDisclosureRequestHead, so the page's values must be trimmed too.
    std::vector<TRequestMismatch> mismatches;
    if (page.receiver != request.receiver)
        mismatches.push_back({TRequestField::Deponent,
                              QStringLiteral("Инициатор поручения на раскрытие не совпадает с получателем запроса на "
                                             "раскрытие")});
    if (page.account != request.account)
        mismatches.push_back({TRequestField::Account,
                              QStringLiteral("Указанный номер счета депо отличен от номера счета депо в запросе на "
                                             "раскрытие")});
    if (page.accountEuroclear != request.accountEuroclear)
        mismatches.push_back({TRequestField::AccountEuroclear,
                              QStringLiteral("Указанный номер счета депо КВБ отличен от номера счета депо КВБ , "
                                             "указанного в запросе на раскрытие")});
    if (page.actionType != request.actionType)
        mismatches.push_back(
            {TRequestField::ActionType,
             QStringLiteral("Указанный тип КД \"%1\" не соответствует типу КД в запросе на раскрытие").arg(page.actionType)});
    if (page.reference != request.reference)
        mismatches.push_back({TRequestField::Reference,
                              QStringLiteral("Указанный Референс КД \"%1\" отличается от Референса КД в запросе на "
                                             "раскрытие")
                                  .arg(page.reference)});
    // Two missing dates are equal; a date on one side only is a mismatch.
    if (page.fixationDate != request.fixationDate)
        mismatches.push_back({TRequestField::FixationDate,
                              QStringLiteral("Указанная дата фиксации отличается от даты фиксации в запросе на "
                                             "раскрытие")});
    return mismatches;
}

QString RequestNotFoundMessage(const QString& number)
{
    return QStringLiteral("Указанный запрос на раскрытие под номером \"%1\" не найден").arg(number);
}
