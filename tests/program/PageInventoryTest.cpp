// The page inventory against the update chain's database: every page
// identifier a descriptor lists is registered at start or named in the
// inventory with who writes it, the inventory's "built" agrees with the page
// registry, the registry holds nothing no descriptor lists, and the README's
// list of unbuilt pages is the inventory's.
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/PageNotFoundView.h"
#include "program/InstallProgram.h"
#include "program/PageInventory.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <iostream>

#include "ChainTemplates.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

const QString kSource = QStringLiteral(ZELT_SOURCE_DIR);

QString Key(const QString& uid)
{
    return uid.toLower();
}

// The rows of the inventory by their identifier (letter case does not count,
// as in the registry).
QMap<QString, const TPageEntry*> InventoryRows()
{
    QMap<QString, const TPageEntry*> rows;
    for (const TPageEntry& entry : PageInventory())
        rows.insert(Key(QString::fromLatin1(entry.uid)), &entry);
    return rows;
}

// The README's block of unbuilt pages: one line per area, its identifiers in
// the inventory's order.
QStringList ReadmeLines()
{
    QStringList areas;
    QMap<QString, QStringList> uids;
    for (const TPageEntry& entry : PageInventory()) {
        if (entry.built)
            continue;
        const QString owner = QString::fromUtf8(entry.owner);
        const QString area = owner.section(QStringLiteral(", "), -1);
        if (!areas.contains(area))
            areas << area;
        uids[area] << QStringLiteral("`%1`").arg(QLatin1String(entry.uid));
    }
    QStringList lines;
    for (const QString& area : areas)
        lines << QStringLiteral("- %1 (%2): %3").arg(area).arg(uids[area].size()).arg(uids[area].join(QStringLiteral(", ")));
    return lines;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(PageInventoryTable, NamesEachIdentifierOnceWithItsOwner)
{
    QSet<QString> seen;
    for (const TPageEntry& entry : PageInventory()) {
        const QString uid = QString::fromLatin1(entry.uid);
        EXPECT_FALSE(seen.contains(Key(uid))) << "listed twice: " << entry.uid;
        seen.insert(Key(uid));
        // "<page class>, <area>"
        EXPECT_EQ(QString::fromUtf8(entry.owner).split(QStringLiteral(", ")).size(), 2) << entry.uid << ": " << entry.owner;
    }
}

// A page the program lacks still has its tab captioned in words, never by its
// identifier.
TEST(PageInventoryTable, EveryUnbuiltPageHasARussianTabCaption)
{
    static const QRegularExpression russianOnly(QStringLiteral("^[А-яЁё][А-яЁё0-9 .,]*$"));
    for (const TPageEntry& entry : PageInventory())
        if (!entry.built)
            EXPECT_TRUE(russianOnly.match(StandInPageCaption(QString::fromLatin1(entry.uid))).hasMatch())
                << entry.uid << ": " << StandInPageCaption(QString::fromLatin1(entry.uid)).toStdString();
    const struct {
        const char* uid;
        const char* caption;
    } cases[] = {
        {"26_1", "Поручение"},       {"62_01", "Поручение"},  {"18bask_2", "Поручение, лист 2"},
        {"GF652_1", "Поручение"},    {"file_doc", "Документ"}, {"filefiles", "Файлы"},
        {"trzfiles", "Файлы"},       {"trz_stnd", "Транзитный документ"},
        {"trz_agr_text", "Текст договора"}, {"trz_agr1_2", "Договор"}, {"rpz_Anket_RF002", "Анкета"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandInPageCaption(QString::fromLatin1(c.uid)), QString::fromUtf8(c.caption)) << c.uid;
}

TEST(PageInventoryTable, TheReadmeListsTheUnbuiltPagesFromTheInventory)
{
    const QString readme = ReadText(kSource + QStringLiteral("/README.md"));
    const QString start = QStringLiteral("<!-- page inventory -->\n");
    const QString end = QStringLiteral("<!-- end of page inventory -->");
    const qsizetype from = readme.indexOf(start);
    const qsizetype to = readme.indexOf(end);
    ASSERT_TRUE(from >= 0 && to > from) << "the README has no list between the page inventory's marks";
    const QStringList listed =
        readme.mid(from + start.size(), to - from - start.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(listed, ReadmeLines()) << "the README's list should read:\n"
                                     << ReadmeLines().join(QLatin1Char('\n')).toStdString();
}

class PageInventoryOnChain : public ChainDatabaseTest
{
protected:
    // The identifiers the descriptors list, one spelling each, by key.
    QMap<QString, QString> ChainIdentifiers()
    {
        QMap<QString, QString> uids;
        QSqlQuery query(db());
        EXPECT_TRUE(query.exec(QStringLiteral("select min(ov.editor_uid::text) from order_views ov "
                                              "join order_descriptors od on od.order_desc_id = ov.order_desc_id "
                                              "group by lower(ov.editor_uid::text)")));
        while (query.next())
            uids.insert(Key(query.value(0).toString()), query.value(0).toString());
        return uids;
    }
};

TEST_F(PageInventoryOnChain, EveryPageOfTheChainIsRegisteredOrOwned)
{
    ASSERT_EQ(CurrentChainVersion(), QStringLiteral("181.1"));
    InstallProgram();
    const TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    const QMap<QString, QString> chain = ChainIdentifiers();
    ASSERT_GT(chain.size(), 100);
    const QMap<QString, const TPageEntry*> rows = InventoryRows();

    QStringList unowned;
    int registered = 0;
    int notBuilt = 0;
    for (auto it = chain.cbegin(); it != chain.cend(); ++it) {
        const bool isRegistered = registry.FindEditor(it.value()) != nullptr;
        const TPageEntry* row = rows.value(it.key());
        registered += isRegistered ? 1 : 0;
        if (!isRegistered && !row) {
            unowned << it.value();
            continue;
        }
        if (!row)
            continue;
        if (!row->built)
            ++notBuilt;
        EXPECT_EQ(row->built, isRegistered)
            << it.value().toStdString()
            << (isRegistered ? " is registered, but the inventory calls it unbuilt"
                             : " is called built, but no page class is registered under it");
    }
    EXPECT_TRUE(unowned.isEmpty()) << unowned.size() << " identifiers are neither registered nor in the inventory: "
                                   << unowned.join(QStringLiteral(", ")).toStdString();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        EXPECT_TRUE(chain.contains(it.key())) << it.value()->uid << " is in the inventory, but no descriptor lists it";
    // Pages registered for descriptors whose rows of order_views the chain does
    // not make at this version: named here, so that the list shrinks as the
    // chain gains them and never hides a new one.
    const QStringList registeredUnlisted{QStringLiteral("10_1"), QStringLiteral("10_2"),
                                         QStringLiteral("10_3"),
                                         // The questionnaire orders' earlier versions.
                                         QStringLiteral("01_1"), QStringLiteral("01_2"), QStringLiteral("03_1"),
                                         QStringLiteral("03_2"), QStringLiteral("05_1"), QStringLiteral("05_2"),
                                         QStringLiteral("05_3"), QStringLiteral("05_4"), QStringLiteral("05_5"),
                                         QStringLiteral("06_1"), QStringLiteral("06_2"), QStringLiteral("06_3"),
                                         QStringLiteral("90_1"), QStringLiteral("90_2"), QStringLiteral("90_3"),
                                         // The receiving side's second deal page; its descriptor shows "194_2".
                                         QStringLiteral("195_2"),
                                         // The first formats of the counterparty transfers, and 17/4 and 17/5,
                                         // which no descriptor has.
                                         QStringLiteral("162_1"), QStringLiteral("163_1"), QStringLiteral("170_1"),
                                         QStringLiteral("171_1"), QStringLiteral("172_1"), QStringLiteral("173_1"),
                                         QStringLiteral("173_2"), QStringLiteral("176_1"), QStringLiteral("177_1"),
                                         QStringLiteral("1720_1"), QStringLiteral("1730_1"), QStringLiteral("174_1"),
                                         QStringLiteral("175_1"),
                                         // The transfer orders 16 and 16/1 before their latest versions.
                                         QStringLiteral("16_1"), QStringLiteral("16_2"), QStringLiteral("16_3"),
                                         QStringLiteral("16_4"), QStringLiteral("161_1"), QStringLiteral("161_2"),
                                         QStringLiteral("161_3"),
                                         // The transfers between sections of one account before their latest versions.
                                         QStringLiteral("20_1"), QStringLiteral("20_2"), QStringLiteral("201_1"),
                                         QStringLiteral("202_1"),
                                         // The one-version transfer pages whose descriptors the chain lacks.
                                         QStringLiteral("102_1"), QStringLiteral("11_1"), QStringLiteral("12_1"),
                                         QStringLiteral("13_1"), QStringLiteral("85_1"),
                                         // The plain account orders that no descriptor of the chain has.
                                         QStringLiteral("02_1"), QStringLiteral("04_1"),
                                         QStringLiteral("84_1"), QStringLiteral("84_2"), QStringLiteral("90_1_1"),
                                         // The payment requisites' earlier versions.
                                         QStringLiteral("07_1"), QStringLiteral("07_2"), QStringLiteral("07_3"),
                                         QStringLiteral("07_4"), QStringLiteral("07_5"),
                                         // The report requests' earlier versions of order 40.
                                         QStringLiteral("40_1"), QStringLiteral("40_2"), QStringLiteral("40_3"),
                                         QStringLiteral("40_4"), QStringLiteral("40_5"),
                                         // And of order 41.
                                         QStringLiteral("41_1"), QStringLiteral("41_2"), QStringLiteral("41_3"),
                                         QStringLiteral("41_4"), QStringLiteral("41_5"),
                                         // Order 48's page, which no descriptor of the chain names.
                                         QStringLiteral("48_1"),
                                         // And order 42's.
                                         QStringLiteral("42_1"), QStringLiteral("42_2"), QStringLiteral("42_3"),
                                         QStringLiteral("42_4"), QStringLiteral("42_5"),
                                         // And orders 43 and 44's.
                                         QStringLiteral("43_1"), QStringLiteral("43_3"), QStringLiteral("44_1"),
                                         QStringLiteral("44_3"),
                                         // The copies request's pages.
                                         QStringLiteral("4C_1"), QStringLiteral("4C_2"), QStringLiteral("4C_3"),
                                         // The crediting and debiting orders' first three formats.
                                         QStringLiteral("35_1"), QStringLiteral("35_2"), QStringLiteral("35_3"),
                                         QStringLiteral("351_1"), QStringLiteral("351_3"), QStringLiteral("37_1"),
                                         QStringLiteral("37_2"), QStringLiteral("37_3"), QStringLiteral("36_1"),
                                         QStringLiteral("36_2"), QStringLiteral("38_1"), QStringLiteral("38_2"),
                                         QStringLiteral("381_1"),
                                         // The notification's registered-list heading, the base of the
                                         // corporate action's registered-list page.
                                         QStringLiteral("ol_advice_list")};
    for (const QString& uid : registeredUnlisted)
        EXPECT_FALSE(chain.contains(Key(uid))) << uid.toStdString() << " is listed by a descriptor now: take it off";
    for (const QString& uid : registry.RegisteredEditors())
        EXPECT_TRUE(chain.contains(Key(uid)) || registeredUnlisted.contains(uid))
            << uid.toStdString() << " is registered, but no descriptor lists it";

    std::cout << "[ pages    ] " << chain.size() << " page identifiers at " << CurrentChainVersion().toStdString()
              << ": " << registered << " registered, " << notBuilt << " owned by a later page (not built)"
              << std::endl;
}

} // namespace
