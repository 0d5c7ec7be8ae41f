/*
 * Holds the calculator's decisions as functions without database or window access: text goes in,
 * and balances, a refusal message, groups, a date or XML come out. The page's side uses the
 * parsing and the quantity check, while order making chains GroupBasketLines into BasketOrderXml,
 * which in turn calls BasketOrderExpiry. Numbers pass through Plain on the way in and out, so both
 * the comparison and the exchange batch see one decimal format. Nothing is kept between calls.
 */
#include "pages/transit/basket/BasketRules.h"

#include "core/Exceptions.h"
#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"
#include "xml/XMLDocHelper.h"

#include <libxml/tree.h>

namespace {

// The number typed with "." as decimal point, blanks and group separators gone.
QString Plain(const QString& text)
{
    return NormalizeNumberText(text, QLatin1Char('.'));
}

// The line's text of the answer's element; a value or price normalised to ".".
QString Child(TXMLDocHelper& xml, xmlNodePtr rest, const char* name)
{
    return xml.GetText(rest, QString::fromLatin1(name)).trimmed();
}

// The deals document's number and date are not part of the key, nor is the security code.
bool SameOrder(const TBasketLine& a, const TBasketLine& b)
{
    return a.depoAccCode.compare(b.depoAccCode, Qt::CaseInsensitive) == 0
           && a.sectionCode.compare(b.sectionCode, Qt::CaseInsensitive) == 0
           && a.corSectionCode.compare(b.corSectionCode, Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<TRepoRest> ParseRepoRests(const QString& answer)
{
    TXMLDocHelper xml;
    xml.SetValidateOnParse(true);
    try {
        xml.LoadFromString(answer);
    } catch (const std::exception&) {
        // Parser exceptions are replaced by the one message the user sees; errors that the parser
        // only records are caught by the LoadWithoutErrors check after it.
        throw Exception(QStringLiteral("Формат остатков неверен!"));
    }
    if (!xml.LoadWithoutErrors())
        throw Exception(QStringLiteral("Формат остатков неверен!"));
    std::vector<TRepoRest> rests;
    for (xmlNodePtr node = xml.Root()->children; node; node = node->next) {
        // Children also include text nodes such as line breaks between elements, so the type is
        // tested before the name. The name match is case-sensitive.
        if (node->type != XML_ELEMENT_NODE || QString::fromUtf8(reinterpret_cast<const char*>(node->name)) != QLatin1String("rest"))
            continue;
        TRepoRest rest;
        rest.securityCode = Child(xml, node, "security_code");
        rest.securityRegNum = Child(xml, node, "security_reg_num");
        rest.depoAccCode = Child(xml, node, "depo_acc_num");
        rest.sectionCode = Child(xml, node, "section_num");
        // Only the two numeric fields are normalised; codes keep their text apart from trimmed
        // ends.
        rest.value = Plain(Child(xml, node, "value"));
        rest.price = Plain(Child(xml, node, "price"));
        rests.push_back(rest);
    }
    return rests;
}

QString QuantityRefusal(const QString& entered, const QString& maxQuantity)
{
    bool ok = false;
    // Text that does not parse as a number gets the same refusal as zero.
    const TBcd quantity = TBcd::fromString(Plain(entered), &ok);
    if (!ok || quantity.isZero())
        return QStringLiteral("Количество не может быть пустым!");
    if (!maxQuantity.trimmed().isEmpty()) {
        bool boundOk = false;
        const TBcd bound = TBcd::fromString(Plain(maxQuantity), &boundOk);
        // Decimal comparison avoids the rounding of binary fractions, and equality is allowed:
        // with a bound of 100,5 the entry 100.5 is taken and 100.51 is refused.
        if (boundOk && quantity.compare(bound) > 0)
            return QStringLiteral("Количество не может превышать допустимого остатка!");
    }
    return QString();
}

std::vector<std::vector<TBasketLine>> GroupBasketLines(const std::vector<TBasketLine>& lines)
{
    std::vector<std::vector<TBasketLine>> groups;
    for (const TBasketLine& line : lines) {
        // Each line is compared with the first line of the last group, so equal keys must already
        // stand together. Lines keyed A/1/X, a/1/x, A/2/X give two groups of two and one; A/1/X,
        // A/2/X, A/1/X would give three.
        if (groups.empty() || !SameOrder(groups.back().front(), line))
            groups.emplace_back();
        groups.back().push_back(line);
    }
    return groups;
}

QDateTime BasketOrderExpiry(const QDate& today, int period)
{
    // Today counts as day one, hence the minus one: 10 March with period 3 ends on 12 March at
    // 23:59:59, and period 0 is raised to 1 and ends on 10 March.
    return QDateTime(today.addDays(std::max(period, 1) - 1), QTime(23, 59, 59));
}

QString BasketOrderXml(const TBasketOrderCommon& common, const QString& contrDId, const std::vector<TBasketLine>& group)
{
    // The header values below come from the first line, so an empty group has to be stopped before
    // front() is called.
    if (group.empty())
        throw Exception(QStringLiteral("Нет строк корзины для поручения"));
    const TBasketLine& first = group.front();
    const QString dateTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");

    TXMLDocHelper xml;
    xml.PrepareBlank(QStringLiteral("Batch"));
    const xmlNodePtr batch = xml.Root();
    xml.AppendChild(batch, QStringLiteral("Documents_amount"), QStringLiteral("1"));
    const xmlNodePtr document = xml.AppendChild(batch, QStringLiteral("Document"));
    xml.AddAttribute(document, QStringLiteral("DOC_ID"), QStringLiteral("1"));
    xml.AddAttribute(document, QStringLiteral("version"), common.xmlVersion);

    const xmlNodePtr header = xml.AppendChild(document, QStringLiteral("ORDER_HEADER"));
    xml.AppendChild(header, QStringLiteral("deposit_c"), QStringLiteral("KVB000000000"));
    xml.AppendChild(header, QStringLiteral("contrag_c"), common.ownCode);
    xml.AppendChild(header, QStringLiteral("contr_d_id"), contrDId);
    xml.AppendChild(header, QStringLiteral("createdate"), common.today.toString(QStringLiteral("yyyy-MM-dd")));
    xml.AppendChild(header, QStringLiteral("order_t_id"), QStringLiteral("20"));
    // Execution starts at midnight of the order's day, while the expiry is the last second of its
    // final day, so even a one-day order has a valid span.
    xml.AppendChild(header, QStringLiteral("execute_dt"), QDateTime(common.today, QTime(0, 0)).toString(dateTime));
    xml.AppendChild(header, QStringLiteral("expirat_dt"), BasketOrderExpiry(common.today, common.period).toString(dateTime));

    const xmlNodePtr body = xml.AppendChild(document, QStringLiteral("MF020"));
    // Account and sections are written once for the whole order; GroupBasketLines guarantees that
    // they agree, apart from case, for every line of the group.
    xml.AppendChild(body, QStringLiteral("dep_acc_c"), first.depoAccCode);
    xml.AppendChild(body, QStringLiteral("deponent_c"), common.ownCode);
    xml.AppendChild(body, QStringLiteral("sec_c"), first.sectionCode);
    xml.AppendChild(body, QStringLiteral("corr_sec_c"), first.corSectionCode);
    const xmlNodePtr securities = xml.AppendChild(body, QStringLiteral("securities"));
    for (const TBasketLine& line : group) {
        const xmlNodePtr security = xml.AppendChild(securities, QStringLiteral("security"));
        xml.AppendChild(security, QStringLiteral("security_c"), line.securityCode);
        xml.AppendChild(security, QStringLiteral("security_q"), Plain(line.quantity));
    }
    xml.AppendChild(body, QStringLiteral("based_on"), QStringLiteral("Сведения от СПВБ"));
    // The basis number and date are also read from the first line only, although the grouping does
    // not compare them.
    xml.AppendChild(body, QStringLiteral("based_numb"), first.basedNumb);
    xml.AppendChild(body, QStringLiteral("based_date"), first.basedDate.toString(QStringLiteral("yyyy-MM-dd")));
    return xml.AsString();
}
