/*
 * Keeps the trade-repository questionnaires in one fixed table and turns a row into a call of
 * RegisterRepozit2MessageWithProducts. A caller takes the codes from Repozit2QuestionnaireCodes
 * and hands them one at a time to RegisterRepozit2Questionnaire, which finds the row by its code
 * and passes it to registerOne. Both public functions read the same table, so a code that the
 * first returns is known to the second. A code outside the table ends in an exception, and nothing
 * is kept between calls.
 */
#include "updatelib/steps/Repozit2Questionnaires.h"

#include "core/Exceptions.h"
#include "updatelib/steps/Repozit2Messages.h"

namespace {

// A row holds plain pointers to string literals, so the table is constant data and no QString is
// built until registerOne converts the row. Rows are filled by position: the two ids stand side by
// side with the same type, and swapping them in a row would still compile.
struct Questionnaire
{
    // The search key. It is plain ASCII, read as Latin-1, and must be unique, because the search
    // stops at the first row that matches.
    const char* code;
    // The table in RepozitSchemaDocVersions.cpp pairs the same codes with the same descriptor ids
    // (CM022 with 819, CM021 with 801), so a change of an id here has to be made there too.
    int orderDescId;
    // Written out for each row and not computed. In the present rows it is the descriptor id plus
    // 200, for example 819 and 1019, which helps to spot a slip when a row is added.
    int docVersionId;
    // Cyrillic text that must go through fromUtf8; the Latin-1 conversion used for the code would
    // garble it.
    const char* name;
    // ASCII name of the output form, in some rows with the prefix "kvbext:". It is empty for the
    // cancellation CM003, which has no form of its own.
    const char* outForm;
    // Product types: code and name in turn, separated by "\n".
    const char* products;
};

// The row order is the order in which Repozit2QuestionnaireCodes reports the codes; it isn't
// sorted, as CM003 and CM021 stand last. Adjacent literals join into one string, so each line of
// products except the last in its row needs the closing "\n". Without it a product name would run
// into the next code, and one after the last name would add an empty element to the split list and
// break the pairing of code and name.
const Questionnaire kQuestionnaires[] = {
    {"CM022", 819, 1019, "Анкета договора конверсионной сделки", "fxSingleLeg",
     "ForeignExchange:Forward\nФорвард валютный поставочный (ПФИ)\n"
     "ForeignExchange:NDF\nФорвард валютный расчетный (ПФИ)\n"
     "ForeignExchange:Term\nКонверсионная сделка с отсрочкой исполнения (не ПФИ)\n"
     "ForeignExchange:Spot\nКонверсионная сделка спот"},
    {"CM023", 820, 1020, "Анкета договора валютного опциона", "fxOption",
     "ForeignExchange:VanillaOption:American\nОпцион валютный поставочный американский\n"
     "ForeignExchange:CashSettledOption:American\nОпцион валютный расчетный американский\n"
     "ForeignExchange:VanillaOption:European\nОпцион валютный поставочный европейский\n"
     "ForeignExchange:NDO\nОпцион валютный расчетный европейский\n"
     "ForeignExchange:VanillaOption:Bermuda\nОпцион валютный поставочный бермудский\n"
     "ForeignExchange:CashSettledOption:Bermuda\nОпцион валютный расчетный бермудский\n"
     "ForeignExchange:SimpleExotic:Asian\nОпцион валютный азиатский\n"
     "ForeignExchange:SimpleExotic:Barrier\nОпцион валютный барьерный\n"
     "ForeignExchange:SimpleExotic:BarrierAsian\nОпцион валютный азиатский барьерный"},
    {"CM024", 821, 1021, "Анкета договора валютного бинарного опциона", "fxDigitalOption",
     "ForeignExchange:SimpleExotic:Digital:American\nОпцион валютный бинарный американский\n"
     "ForeignExchange:SimpleExotic:Digital:European\nОпцион валютный бинарный европейский\n"
     "ForeignExchange:SimpleExotic:Digital:Bermuda\nОпцион валютный бинарный бермудский"},
    {"CM031", 822, 1022, "Анкета соглашения о будущей процентной ставке", "fra",
     "InterestRate:FRA\nСоглашение о будущей процентной ставке"},
    {"CM032", 823, 1023, "Анкета договора процентного свопа", "swap",
     "InterestRate:IRSwap:FixedFloat\nПроцентный своп с фиксированной и плавающей ставками\n"
     "InterestRate:IRSwap:FixedFixed\nПроцентный своп с фиксированными ставками\n"
     "InterestRate:IRSwap:Basis\nБазисный процентный своп\n"
     "InterestRate:IRSwap:Inflation\nИнфляционный процентный своп\n"
     "InterestRate:IRSwap:OIS\nСвоп на индекс ставок овернайт\n"
     "InterestRate:CrossCurrency:Basis\nБазисный процентно-валютный своп\n"
     "InterestRate:CrossCurrency:FixedFloat\nПроцентно-валютный своп с фиксированной и плавающей ставками\n"
     "InterestRate:CrossCurrency:FixedFixed\nПроцентно-валютный своп с фиксированными ставками"},
    {"CM033", 824, 1024, "Анкета договора фиксации максимальной/минимальной процентной ставки", "capFloor",
     "InterestRate:CapFloor:Cap\nСделка фиксации максимальной процентной ставки (сделка кэп)\n"
     "InterestRate:CapFloor:Floor\nСделка фиксации минимальной процентной ставки (сделка флор)\n"
     "InterestRate:CapFloor:Collar\nСделка фиксации максимальной и минимальной процентной ставки (сделка коллар)\n"
     "InterestRate:CapFloor:Straddle\nСделка стрэддл максимальной и минимальной процентных ставок"},
    {"CM034", 825, 1025, "Анкета договора свопциона", "swaption",
     "InterestRate:Option:Swaption:American\nАмериканский свопцион\n"
     "InterestRate:Option:Swaption:European\nЕвропейский свопцион\n"
     "InterestRate:Option:Swaption:Bermuda\nБермудский свопцион"},
    {"CM042", 826, 1026, "Анкета договора купли-продажи облигации", "kvbext:bondSimpleTransaction",
     "InterestRate:Other:DebtSpot\nСпот-сделка с облигацией\n"
     "InterestRate:Other:DebtTerm\nСрочная сделка с облигацией"},
    {"CM043", 827, 1027, "Анкета договора форварда на облигации", "kvbext:bondForward",
     "InterestRate:Forward:DebtForward:SingleName\nФорвард на облигацию\n"
     "InterestRate:Forward:DebtForward:SingleIndex\nФорвард на индекс облигаций\n"
     "InterestRate:Forward:DebtForward:Basket\nФорвард на корзину облигаций"},
    {"CM044", 828, 1028, "Анкета договора опциона на облигации", "bondOption",
     "InterestRate:Option:DebtOption:SingleName\nОпцион на облигацию"},
    {"CM045", 829, 1029, "Анкета договора опциона на корзину облигации", "kvbext:bondBasketOption",
     "InterestRate:Option:DebtOption:SingleIndex\nОпцион на индекс облигаций\n"
     "InterestRate:Option:DebtOption:Basket\nОпцион на корзину облигаций"},
    {"CM046", 830, 1030, "Анкета договора купли-продажи акции", "kvbext:equitySimpleTransaction",
     "Equity:Other:EquitySpot\nСпот-сделка с акцией\n"
     "Equity:Other:EquityTerm\nСрочная сделка с акцией"},
    {"CM047", 831, 1031, "Анкета договора форварда на акции", "equityForward",
     "Equity:Forward:PriceReturnBasicPerformance:SingleName\nФорвард на акцию\n"
     "Equity:Forward:PriceReturnBasicPerformance:SingleIndex\nФорвард на индекс акций\n"
     "Equity:Forward:PriceReturnBasicPerformance:Basket\nФорвард на корзину акций"},
    {"CM048", 832, 1032, "Анкета договора опциона на акции", "equityOption",
     "Equity:Option:PriceReturnBasicPerformance:SingleName\nОпцион на акцию\n"
     "Equity:Option:PriceReturnBasicPerformance:SingleIndex\nОпцион на индекс акций\n"
     "Equity:Option:PriceReturnBasicPerformance:Basket\nОпцион на корзину акций"},
    {"CM051", 833, 1033, "Анкета договора товарного форварда", "commodityForward",
     "Commodity:SpotFwd:Physical:Bullion\nПоставочный форвард на драгоценные металлы\n"
     "Commodity:SpotFwd:Physical:Bullion:AvgPrice\nПоставочный форвард со средней ценой на драгоценные металлы\n"
     "Commodity:SpotFwd:Physical:Metal\nПоставочный форвард на недрагоценные металлы\n"
     "Commodity:SpotFwd:Physical:Metal:AvgPrice\nПоставочный форвард со средней ценой на недрагоценные металлы\n"
     "Commodity:SpotFwd:Physical:Other\nПоставочный форвард на товарный актив\n"
     "Commodity:Forward:Cash\nРасчетный форвард на товарный актив"},
    {"CM052", 834, 1034, "Анкета договора товарного опциона", "commodityOption",
     "Commodity:Option:Cash:American\nРасчетный товарный опцион американский\n"
     "Commodity:Option:Cash:European\nРасчетный товарный опцион европейский\n"
     "Commodity:Option:Cash:Asian\nРасчетный товарный опцион азиатский\n"
     "Commodity:Option:Physical:American\nПоставочный товарный опцион американский\n"
     "Commodity:Option:Physical:European\nПоставочный товарный опцион европейский\n"
     "Commodity:Option:Weather:American\nАмериканский погодный опцион\n"
     "Commodity:Option:Weather:European\nЕвропейский погодный опцион"},
    {"CM053", 835, 1035, "Анкета договора товарного свопа", "commoditySwap",
     "Commodity:Swap:Cash\nРасчетный товарный своп\n"
     "Commodity:Swap:Physical:Coal\nПоставочный своп на уголь\n"
     "Commodity:Swap:Physical:Electricity\nПоставочный своп на электричество\n"
     "Commodity:Swap:Physical:Environmental\nПоставочный своп на выбросы\n"
     "Commodity:Swap:Physical:Gas\nПоставочный своп на газ\n"
     "Commodity:Swap:Physical:Oil\nПоставочный своп на нефть\n"
     "Commodity:Swap:Cash:Weather\nРасчетный погодный своп"},
    {"CM054", 836, 1036, "Анкета договора товарного свопциона", "commoditySwaption",
     "Commodity:Swaption:American\nАмериканский товарный свопцион\n"
     "Commodity:Swaption:European\nЕвропейский товарный свопцион"},
    {"CM061", 837, 1037, "Анкета договора свопа дохода на облигации", "kvbext:bondSwap",
     "InterestRate:Swap:BondSwap:SingleName\nСвоп на облигацию\n"
     "InterestRate:Swap:BondSwap:SingleIndex\nСвоп на индекс облигаций\n"
     "InterestRate:Swap:BondSwap:Basket\nСвоп на корзину облигаций"},
    {"CM062", 838, 1038, "Анкета договора свопа дохода на акции", "equitySwapTransactionSupplement",
     "Equity:Swap:PriceReturnBasicPerformance:SingleName\nСвоп на акцию\n"
     "Equity:Swap:PriceReturnBasicPerformance:SingleIndex\nСвоп на индекс акций\n"
     "Equity:Swap:PriceReturnBasicPerformance:Basket\nСвоп на корзину акций"},
    {"CM071", 839, 1039, "Анкета договора кредитного дефолтного свопа", "creditDefaultSwap",
     "Credit:Swap:Index:Cash\nИндексный кредитный дефолтный своп\n"
     "Credit:Swap:SingleName:Cash\nРасчетный кредитный дефолтный своп на одно обязательство\n"
     "Credit:Swap:SingleName:Physical\nПоставочный кредитный дефолтный своп на одно обязательство\n"
     "Credit:Swap:MultipleName:Cash\nРасчетный кредитный дефолтный своп на корзину обязательств\n"
     "Credit:Swap:MultipleName:Physical\nПоставочный кредитный дефолтный своп на корзину обязательств"},
    {"CM072", 840, 1040, "Анкета договора кредитного свопциона", "creditDefaultSwapOption",
     "Credit:SwapOption:American\nАмериканский кредитный свопцион\n"
     "Credit:SwapOption:European\nЕвропейский кредитный свопцион\n"
     "Credit:SwapOption:Bermuda\nБермудский кредитный свопцион"},
    {"CM081", 841, 1041, "Анкета договора иного инструмента", "kvbext:generalProduct", "Other\nИной инструмент"},
    {"CM003", 842, 1042, "Распоряжение на отмену ранее поданного сообщения", "", ""},
    {"CM021", 801, 1001, "Анкета договора валютного свопа", "fxSwap",
     "ForeignExchange:FXSwap\nСделка валютный своп поставочный\n"
     "ForeignExchange:FXSwap:Cash\nСвоп валютный расчетный\n"
     "ForeignExchange:FXSwap:NonDerivative\nСвоп валютный поставочный (не ПФИ)"},
};

// Converts one row to Qt strings and registers it. The row supplies the texts and ids, while the
// event type and the event models are chosen here from the code alone, so a new row gets those of
// an ordinary questionnaire unless this function is changed.
void registerOne(const Questionnaire& q)
{
    const QString code = QString::fromLatin1(q.code);
    // CM003 withdraws an earlier message instead of reporting a contract. That is why it takes the
    // "Retracted" event and three event models more than the others, five instead of two.
    const bool cancellation = code == QLatin1String("CM003");
    // Decoded before the split because the product names are Cyrillic; the separator is ASCII and
    // can't occur inside a multi-byte UTF-8 character.
    const QString products = QString::fromUtf8(q.products);
    // The product list stays flat, with codes at even and names at odd positions: CM022 gives
    // eight strings for its four products, starting with "ForeignExchange:Forward" and its name.
    // The empty case is tested apart because splitting an empty QString gives a list with one
    // empty string, not an empty list, and CM003 would then be registered with a product that has
    // no code.
    RegisterRepozit2MessageWithProducts(
        code, QString::fromUtf8(q.name),
        cancellation ? QStringLiteral("nonpublicExecutionReportRetracted") : QStringLiteral("nonpublicExecutionReport"),
        q.orderDescId, q.docVersionId, QString::fromLatin1(q.outForm),
        cancellation ? QStringList{QStringLiteral("trade"), QStringLiteral("amendment"),
                                   QStringLiteral("kvbext:masterAgreementTermination"),
                                   QStringLiteral("kvbext:transfersAndExecution"), QStringLiteral("kvbext:executionStatus")}
                     : QStringList{QStringLiteral("trade"), QStringLiteral("amendment")},
        products.isEmpty() ? QStringList() : products.split(QLatin1Char('\n')));
}

} // namespace

// Builds a new list on each call, in table order: CM022 comes first and CM021 last. Changing the
// order of the rows therefore changes the order in which a caller that walks this list registers
// them.
QStringList Repozit2QuestionnaireCodes()
{
    QStringList codes;
    for (const Questionnaire& q : kQuestionnaires)
        codes << QString::fromLatin1(q.code);
    return codes;
}

// Looks the code up with a linear search, which is enough for a table of 25 rows. The comparison
// is exact and case-sensitive, so "cm022" or a code with a space is treated as unknown.
void RegisterRepozit2Questionnaire(const QString& code)
{
    for (const Questionnaire& q : kQuestionnaires)
        if (code == QLatin1String(q.code)) {
            // Returning right after the registration keeps the throw below for the case where no
            // row matched.
            registerOne(q);
            return;
        }
    // Reached before anything has been registered, so an unknown code leaves no partial
    // registration from this call. The message carries the code as it was passed in.
    throw Exception(QStringLiteral("Неизвестная анкета репозитария: %1").arg(code));
}
