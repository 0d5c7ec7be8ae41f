// What the crediting and debiting pages reach on the chain's database: for
// every page of their registration table, the descriptors that open it, and
// for those and the descriptors of the earlier formats, every statement,
// template (with the templates it inserts and the statement it names), active
// print form and schema they reach holds a text, never the marker of a text
// not written or a placeholder.

#include "XmlDocsTestSupport.h"

#include "DescriptorReach.h"

#include <QSet>

namespace {

class CreditingFormatsReachTest : public CountersXmlDocsTest
{
protected:
    QStringList Values(const QString& sql, const QVariantList& values = {})
    {
        return TDescriptorReach(db()).Values(sql, values);
    }

    // What the descriptor reaches that is not there or not written.
    QStringList Lacks(int descriptor) { return TDescriptorReach(db()).TextLacks(descriptor); }
};

TEST_F(CreditingFormatsReachTest, EachPagesDescriptorsAndTheEarlierFormatsReachOnlyWrittenTexts)
{
    // The registration table's pages and the descriptors that open them; a
    // page of a format no descriptor of this version names opens none.
    const std::pair<const char*, const char*> pages[] = {
        {"35_1", ""},        {"35_2", ""},    {"35_3", ""},     {"35_11", "422"}, {"351_1", ""},
        {"351_3", ""},       {"37_1", ""},    {"37_2", ""},     {"37_3", ""},     {"37_11", "424"},
        {"36_1", ""},        {"36_2", ""},    {"36_12", "260"}, {"36_13", "423"}, {"38_1", ""},
        {"38_2", ""},        {"38_4", "137,138"}, {"38_5", "154,155"}, {"381_1", ""},
    };
    QSet<int> descriptors;
    for (const auto& [page, opening] : pages) {
        const QStringList found = Values(QStringLiteral("select order_desc_id from order_views where editor_uid = ? "
                                                        "order by 1"),
                                         {QString::fromLatin1(page)});
        EXPECT_EQ(found.join(QLatin1Char(',')), QLatin1String(opening)) << page;
        for (const QString& d : found)
            descriptors.insert(d.toInt());
    }
    // The earlier formats of orders 35, 35/1, 37, 36, 38 and 38/1: formats 1 and 2 and those of 38_4 and 38_5.
    for (int d : {77, 78, 79, 80, 81, 82, 114, 115, 116, 133, 134, 135, 136, 150, 151, 152, 153})
        descriptors.insert(d);
    QList<int> sorted(descriptors.begin(), descriptors.end());
    std::sort(sorted.begin(), sorted.end());
    for (int d : sorted)
        EXPECT_EQ(Lacks(d).join(QStringLiteral("; ")).toStdString(), std::string()) << "descriptor " << d;
}

} // namespace
