/*
 * Switches XML schemas on or off and sets which derivative products the repository forms CM032,
 * CM051, CM052 and CM053 offer. Products are held as pairs of code and Russian name; products()
 * and pairs() flatten them into one list of alternating codes and names, which goes to
 * SetRepozitProductTypes with the form's code and number. List B contains every product of list A
 * and adds more, while the V36 function sets CM052 alone.
 */
#include "updatelib/steps/RepositorySchemaSwitch.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"

namespace {

// The names are Cyrillic in plain char literals, so the compiler has to emit them as UTF-8; any
// other execution character set would garble them here.
QString u_RepositorySchemaSwitch(const char* text)
{
    return QString::fromUtf8(text);
}

// Each array holds exactly two texts, the code at 0 and the name at 1; products() reads both
// without checking a length. Lists A and B share these constants, so a changed name shows up in
// both.
const char* const kIrSwapFixedFloat[] = {"InterestRate:IRSwap:FixedFloat",
                                         "Процентный своп с фиксированной и плавающей ставками"};
const char* const kIrSwapFixedFixed[] = {"InterestRate:IRSwap:FixedFixed", "Процентный своп с фиксированными ставками"};
const char* const kIrSwapBasis[] = {"InterestRate:IRSwap:Basis", "Базисный процентный своп"};
const char* const kIrSwapInflation[] = {"InterestRate:IRSwap:Inflation", "Инфляционный процентный своп"};
const char* const kIrSwapOis[] = {"InterestRate:IRSwap:OIS", "Своп на индекс ставок овернайт"};
const char* const kCcBasis[] = {"InterestRate:CrossCurrency:Basis", "Базисный процентно-валютный своп"};
const char* const kCcFixedFloat[] = {"InterestRate:CrossCurrency:FixedFloat",
                                     "Процентно-валютный своп с фиксированной и плавающей ставками"};
const char* const kCcFixedFixed[] = {"InterestRate:CrossCurrency:FixedFixed",
                                     "Процентно-валютный своп с фиксированными ставками"};

const char* const kFwdPhysical[] = {"Commodity:Forward:Physical", "Поставочный форвард на товарный актив"};
const char* const kFwdCash[] = {"Commodity:Forward:Cash", "Расчетный форвард на товарный актив"};

// This name and the next two begin with the Russian word for cash-settled, which
// SetRepozitCommodityOptionsV36 leaves out for the same codes.
const char* const kOptAmerican[] = {"Commodity:Option:American", "Расчетный товарный опцион американский"};
const char* const kOptEuropean[] = {"Commodity:Option:European", "Расчетный товарный опцион европейский"};
const char* const kOptAsian[] = {"Commodity:Option:Asian", "Расчетный товарный опцион азиатский"};
const char* const kOptWeatherAmerican[] = {"Commodity:Option:Weather:American", "Американский погодный опцион"};
const char* const kOptWeatherEuropean[] = {"Commodity:Option:Weather:European", "Европейский погодный опцион"};

const char* const kSwapCash[] = {"Commodity:Swap:Cash", "Расчетный товарный своп"};
const char* const kSwapCashWeather[] = {"Commodity:Swap:Cash:Weather", "Расчетный погодный своп"};
const char* const kSwapPhysical[] = {"Commodity:Swap:Physical", "Поставочный товарный своп"};

using Product = const char* const*;

// Two products give four strings: {kFwdPhysical, kFwdCash} becomes physical code, physical name,
// cash code, cash name. The order of the arguments is the order of the list.
QStringList products(std::initializer_list<Product> items)
{
    QStringList list;
    for (Product item : items)
        list << u_RepositorySchemaSwitch(item[0]) << u_RepositorySchemaSwitch(item[1]);
    return list;
}

// Gives the same flat shape as products(), so the two results can be joined with +. The number of
// texts must be even: one name left out would make the next code its name and shift everything
// after it, including lists appended later.
QStringList pairs(std::initializer_list<const char*> codeAndName)
{
    QStringList list;
    for (const char* text : codeAndName)
        list << u_RepositorySchemaSwitch(text);
    return list;
}

} // namespace

// Touches the one schema given, so replacing an active schema by another takes two calls, one with
// false and one with true.
void SetXmlSchemaActive(int xmlSchemaId, bool active)
{
    ExecuteStatementFmt(QStringLiteral("update xml_schemas set isactive = '%s' where xml_schema_id = %d"),
                        {active ? QStringLiteral("Y") : QStringLiteral("N"), xmlSchemaId});
}

void SetRepozitProductListA()
{
    // Seven interest-rate products; the inflation swap is the one constant of that group left out
    // here.
    SetRepozitProductTypes(QStringLiteral("CM032"), 823,
                           products({kIrSwapFixedFloat, kIrSwapFixedFixed, kIrSwapBasis, kIrSwapOis, kCcBasis,
                                     kCcFixedFloat, kCcFixedFixed}));
    SetRepozitProductTypes(QStringLiteral("CM051"), 833, products({kFwdPhysical, kFwdCash}));
    SetRepozitProductTypes(QStringLiteral("CM052"), 834,
                           products({kOptAmerican, kOptEuropean, kOptAsian, kOptWeatherAmerican, kOptWeatherEuropean}));
    SetRepozitProductTypes(QStringLiteral("CM053"), 835, products({kSwapCash, kSwapCashWeather, kSwapPhysical}));
}

void SetRepozitProductListB()
{
    // The seven products of list A plus kIrSwapInflation, placed before the overnight index swap.
    SetRepozitProductTypes(QStringLiteral("CM032"), 823,
                           products({kIrSwapFixedFloat, kIrSwapFixedFixed, kIrSwapBasis, kIrSwapInflation, kIrSwapOis,
                                     kCcBasis, kCcFixedFloat, kCcFixedFixed}));
    // Four bullion and metal forwards come ahead of the two general ones, six products in all.
    SetRepozitProductTypes(
        QStringLiteral("CM051"), 833,
        pairs({"Commodity:SpotFwd:Physical:Bullion", "Поставочный форвард на драгоценные металлы",
               "Commodity:SpotFwd:Physical:Bullion:AvgPrice", "Поставочный форвард со средней ценой на драгоценные металлы",
               "Commodity:SpotFwd:Physical:Metal", "Поставочный форвард на недрагоценные металлы",
               "Commodity:SpotFwd:Physical:Metal:AvgPrice",
               "Поставочный форвард со средней ценой на недрагоценные металлы"}) +
            products({kFwdPhysical, kFwdCash}));
    // Joined from three pieces only to keep the order: the two physically settled options stand
    // between the Asian and the weather options, seven products in all.
    SetRepozitProductTypes(
        QStringLiteral("CM052"), 834,
        products({kOptAmerican, kOptEuropean, kOptAsian}) +
            pairs({"Commodity:Option:Physical:American", "Поставочный товарный опцион американский",
                   "Commodity:Option:Physical:European", "Поставочный товарный опцион европейский"}) +
            products({kOptWeatherAmerican, kOptWeatherEuropean}));
    // The five physical swaps by commodity go between the cash swap and the weather swap; the
    // general physical swap closes the list of eight.
    SetRepozitProductTypes(
        QStringLiteral("CM053"), 835,
        products({kSwapCash}) +
            pairs({"Commodity:Swap:Physical:Coal", "Поставочный своп на уголь", "Commodity:Swap:Physical:Electricity",
                   "Поставочный своп на электричество", "Commodity:Swap:Physical:Environmental",
                   "Поставочный своп на выбросы", "Commodity:Swap:Physical:Gas", "Поставочный своп на газ",
                   "Commodity:Swap:Physical:Oil", "Поставочный своп на нефть"}) +
            products({kSwapCashWeather, kSwapPhysical}));
}

void SetRepozitCommodityOptionsV36()
{
    // The codes and their order match CM052 in list A, but the first three names differ, so the
    // texts are written out instead of using the kOpt constants. Changing those constants would
    // alter lists A and B as well.
    SetRepozitProductTypes(
        QStringLiteral("CM052"), 834,
        pairs({"Commodity:Option:American", "Товарный опцион американский", "Commodity:Option:European",
               "Товарный опцион европейский", "Commodity:Option:Asian", "Товарный опцион азиатский",
               "Commodity:Option:Weather:American", "Американский погодный опцион", "Commodity:Option:Weather:European",
               "Европейский погодный опцион"}));
}
