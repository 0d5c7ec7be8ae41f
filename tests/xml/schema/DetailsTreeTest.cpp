/*
 * Checks how details attached to paths in a TDetailsTree are found again for a TDataNode. A path
 * is split into levels by "|", and a level can give a type before "#" and a node name after it. A
 * search fits the last level to the node and the earlier ones to its ancestors, then ranks the
 * matches by a score. The tests build small node trees by hand, add details and compare what a
 * search returns; translation of prefixes and linking of trees are covered as well.
 */
#include "xml/schema/DetailsTree.h"
#include "xml/schema/XsdModel.h"
#include "xml/schema/XsdSchemaTree.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString P = QStringLiteral("urn:p");

// A named node of a type, in the namespace urn:p.
TDataNode* named(TDataNode* parent, const QString& name, const QString& type = QString())
{
    // The type namespace stays empty when no type is given, so an untyped node does not carry half
    // of a type name.
    auto* node = new TDataNode(parent);
    node->NodeNameNS = P;
    node->NodeName = name;
    node->TypeNameNS = type.isEmpty() ? QString() : P;
    node->TypeName = type;
    return node;
}

// Such a node gets a type class and no names, so a path reaches it through its type part, as in
// "sequence#".
TDataNode* structural(TDataNode* parent, const QString& typeClass)
{
    auto* node = new TDataNode(parent);
    node->SetTypeClass(typeClass);
    return node;
}

class DetailsTreeTest : public ::testing::Test
{
protected:
    // Entries have the form prefix=namespace, so the paths below can write p:party for a node in
    // urn:p.
    void SetUp() override { details.Prefixes << QStringLiteral("p=") + P; }

    // The caption of the highest-scored caption detail for the node; "-" when none.
    QString captionFor(const TDataNode* node) const
    {
        auto* found = static_cast<TCaptionDetails*>(details.SearchDetails(node, DetailsClass<TCaptionDetails>()));
        return found ? found->Caption : QStringLiteral("-");
    }

    TDetailsTree details;
};

TEST_F(DetailsTreeTest, ScoreGrowsWithTheLevelsAndNamesAPathGives)
{
    // trade (type Trade) > party (type Party)
    std::unique_ptr<TDataNode> trade(named(nullptr, QStringLiteral("trade"), QStringLiteral("Trade")));
    TDataNode* party = named(trade.get(), QStringLiteral("party"), QStringLiteral("Party"));
    // The expected scores equal the product over the levels of one plus the number of names given
    // there: p:Party#p:party is 1 + 2 = 3, p:trade|p:party is 2 * 2 = 4, and both names on both
    // levels give 3 * 3 = 9. The namespace adds nothing: p:party, {urn:p}party and a bare party
    // score 2 alike.
    const struct
    {
        const char* path;
        double score;
    } cases[] = {
        {"p:party", 2},
        {"p:Party#p:party", 3},
        {"p:Party#", 2},
        {"{urn:p}party", 2},
        {"party", 2},
        {"p:trade|p:party", 4},
        {"p:Trade#p:trade|p:Party#p:party", 9},
        {"p:Trade#|p:party", 4},
    };
    for (const auto& c : cases) {
        // A fresh tree per row keeps the details of earlier rows out of the result; they match
        // party too and would raise the count above 1.
        TDetailsTree tree;
        tree.Prefixes = details.Prefixes;
        tree.AddDetails(QString::fromUtf8(c.path), new TCaptionDetails(QStringLiteral("x")));
        TDetailsList found;
        ASSERT_TRUE(tree.SearchDetails(party, &found, DetailsClass<TCaptionDetails>())) << c.path;
        ASSERT_EQ(found.Count(), 1) << c.path;
        EXPECT_DOUBLE_EQ(found.At(0).Score, c.score) << c.path;
    }
}

TEST_F(DetailsTreeTest, TheMoreSpecificOfTwoMatchingDetailsComesFirst)
{
    std::unique_ptr<TDataNode> party(named(nullptr, QStringLiteral("party"), QStringLiteral("Party")));
    // The less specific detail goes in first, so insertion order cannot explain the result: a
    // score of 3 beats one of 2.
    details.AddDetails(QStringLiteral("p:party"), new TCaptionDetails(QStringLiteral("by name")));
    details.AddDetails(QStringLiteral("p:Party#p:party"), new TCaptionDetails(QStringLiteral("by type and name")));

    TDetailsList found;
    ASSERT_TRUE(details.SearchDetails(party.get(), &found, DetailsClass<TCaptionDetails>()));
    ASSERT_EQ(found.Count(), 2);
    EXPECT_EQ(static_cast<TCaptionDetails*>(found.DetailsAt(0))->Caption, QStringLiteral("by type and name"));
    EXPECT_EQ(static_cast<TCaptionDetails*>(found.DetailsAt(1))->Caption, QStringLiteral("by name"));
    EXPECT_EQ(captionFor(party.get()), QStringLiteral("by type and name"));
}

TEST_F(DetailsTreeTest, AnAncestorInThePathLimitsTheDetailToNodesUnderIt)
{
    details.AddDetails(QStringLiteral("p:trade|p:repo"), new TCaptionDetails(QStringLiteral("repo of a trade")));
    std::unique_ptr<TDataNode> trade(named(nullptr, QStringLiteral("trade")));
    TDataNode* underTrade = named(trade.get(), QStringLiteral("repo"));
    std::unique_ptr<TDataNode> other(named(nullptr, QStringLiteral("other")));
    TDataNode* underOther = named(other.get(), QStringLiteral("repo"));
    std::unique_ptr<TDataNode> alone(named(nullptr, QStringLiteral("repo")));

    EXPECT_EQ(captionFor(underTrade), QStringLiteral("repo of a trade"));
    EXPECT_EQ(captionFor(underOther), QStringLiteral("-"));
    EXPECT_EQ(captionFor(alone.get()), QStringLiteral("-"));
    // A node not built yet is matched by its names under the parent it will have.
    TNames names;
    names.NodeNameNS = P;
    names.NodeName = QStringLiteral("repo");
    EXPECT_TRUE(details.SearchDetails(trade.get(), names, nullptr, DetailsClass<TCaptionDetails>()));
    EXPECT_FALSE(details.SearchDetails(other.get(), names, nullptr, DetailsClass<TCaptionDetails>()));
}

TEST_F(DetailsTreeTest, StructuralLevelsAreNamedOrPassedOverBySimpleSearch)
{
    // a > sequence (first child) > choice (third child) > b
    std::unique_ptr<TDataNode> a(named(nullptr, QStringLiteral("a")));
    TDataNode* sequence = structural(a.get(), QStringLiteral("sequence"));
    named(sequence, QStringLiteral("x"));
    named(sequence, QStringLiteral("y"));
    TDataNode* choice = structural(sequence, QStringLiteral("choice"));
    TDataNode* b = named(choice, QStringLiteral("b"));

    // Without simple search a path has to name the structural levels between its named ones. A
    // number after "#" is the zero-based place among the siblings: choice follows x and y, so
    // choice#2 fits and choice#1 does not. A path may start below the root, as choice#|p:b does,
    // but sequence#|p:b fails because the direct parent of b is choice. Simple search passes over
    // structural levels yet still wants an ancestor, and x is not above b.
    const struct
    {
        bool simple;
        const char* path;
        bool found;
    } cases[] = {
        {false, "p:a|p:b", false},
        {true, "p:a|p:b", true},
        {false, "p:a|sequence#|choice#|p:b", true},
        {false, "p:a|sequence#0|choice#2|p:b", true},
        {false, "p:a|sequence#0|choice#1|p:b", false},
        {false, "p:a|sequence#|p:b", false},
        {false, "choice#|p:b", true},
        {false, "sequence#|p:b", false},
        {true, "p:x|p:b", false},
    };
    for (const auto& c : cases) {
        TDetailsTree tree;
        tree.Prefixes = details.Prefixes;
        tree.SimpleSearch = c.simple;
        tree.AddDetails(QString::fromUtf8(c.path), new TReadOnlyDetails());
        EXPECT_EQ(tree.SearchDetails(b, nullptr, DetailsClass<TReadOnlyDetails>()), c.found)
            << c.path << (c.simple ? " (simple search)" : "");
    }
}

TEST_F(DetailsTreeTest, AKindIsFoundByItsOwnClassAndTheBaseClassFindsEveryKind)
{
    std::unique_ptr<TDataNode> node(named(nullptr, QStringLiteral("n")));
    // Three details on one path show that a later AddDetails does not replace an earlier one.
    // TExtraDetails is the base kind, so searching by it returns them all.
    details.AddDetails(QStringLiteral("p:n"), new TExtraDetails());
    details.AddDetails(QStringLiteral("p:n"), new TTerminatorDetails());
    details.AddDetails(QStringLiteral("p:n"), new TMaxOccursDetails(4));

    TDetailsList all;
    EXPECT_TRUE(details.SearchDetails(node.get(), &all, DetailsClass<TExtraDetails>()));
    EXPECT_EQ(all.Count(), 3);

    TDetailsList terminators;
    EXPECT_TRUE(details.SearchDetails(node.get(), &terminators, DetailsClass<TTerminatorDetails>()));
    ASSERT_EQ(terminators.Count(), 1);
    EXPECT_NE(dynamic_cast<TTerminatorDetails*>(terminators.DetailsAt(0)), nullptr);

    EXPECT_EQ(details.SearchDetails(node.get(), DetailsClass<TIDDetails>()), nullptr);
    EXPECT_FALSE(details.SearchDetails(node.get(), nullptr, DetailsClass<TChoiceDefaultDetails>()));
}

TEST_F(DetailsTreeTest, ALinkedTreeJoinsTheOrderingUntilUnlinked)
{
    std::unique_ptr<TDataNode> party(named(nullptr, QStringLiteral("party"), QStringLiteral("Party")));
    details.AddDetails(QStringLiteral("p:party"), new TCaptionDetails(QStringLiteral("own")));
    TDetailsTree linked;
    linked.Prefixes = details.Prefixes;
    linked.AddDetails(QStringLiteral("p:Party#p:party"), new TCaptionDetails(QStringLiteral("linked")));

    details.Link(&linked);
    EXPECT_EQ(details.LinkCount(), 1);
    TDetailsList found;
    details.SearchDetails(party.get(), &found, DetailsClass<TCaptionDetails>());
    EXPECT_EQ(found.Count(), 2);
    EXPECT_EQ(captionFor(party.get()), QStringLiteral("linked"));

    // The linked detail led with a score of 3 against 2. The tree is unlinked while it still
    // exists, since this local is destroyed before the fixture's tree.
    details.Unlink(&linked);
    EXPECT_EQ(details.LinkCount(), 0);
    EXPECT_EQ(captionFor(party.get()), QStringLiteral("own"));
}

TEST_F(DetailsTreeTest, AnEmptyPathIsRefused)
{
    EXPECT_THROW(details.AddDetails(QString(), new TReadOnlyDetails()), EAssertionFailed);
    EXPECT_THROW(details.AddDetails(TNamesArray(), new TReadOnlyDetails()), EAssertionFailed);
    EXPECT_TRUE(details.Entries().empty());
}

TEST_F(DetailsTreeTest, AnUnknownPrefixStandsForItsOwnText)
{
    // q is not in Prefixes, so the text "q" itself becomes the namespace. The node in urn:p does
    // not fit, while one whose namespace is literally "q" does.
    details.AddDetails(QStringLiteral("q:party"), new TCaptionDetails(QStringLiteral("q")));
    std::unique_ptr<TDataNode> inP(named(nullptr, QStringLiteral("party")));
    TDataNode inQ(nullptr);
    inQ.NodeNameNS = QStringLiteral("q");
    inQ.NodeName = QStringLiteral("party");

    EXPECT_EQ(captionFor(inP.get()), QStringLiteral("-"));
    EXPECT_EQ(captionFor(&inQ), QStringLiteral("q"));
}

TEST_F(DetailsTreeTest, PathItemsSplitIntoTypeAndNodeParts)
{
    // A "#" inside braces belongs to the namespace, so the first item splits at its second "#".
    // Text after "#" is kept as the node name even when it is an index, hence "2" for sequence. An
    // item without "#" is a node name, and its spaces stay.
    const TNamesArray names = details.PathToNames(QStringLiteral("{urn:x#1}T#p:a|choice#|sequence#2| b |p:T#"));
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names[0].TypeNameNS, QStringLiteral("urn:x#1"));
    EXPECT_EQ(names[0].TypeName, QStringLiteral("T"));
    EXPECT_EQ(names[0].NodeNameNS, P);
    EXPECT_EQ(names[0].NodeName, QStringLiteral("a"));
    EXPECT_EQ(names[1].TypeName, QStringLiteral("choice"));
    EXPECT_TRUE(names[1].NodeName.isEmpty());
    EXPECT_EQ(names[2].TypeName, QStringLiteral("sequence"));
    EXPECT_EQ(names[2].NodeName, QStringLiteral("2"));
    EXPECT_EQ(names[3].NodeName, QStringLiteral(" b "));
    EXPECT_TRUE(names[3].NodeNameNS.isEmpty());
    EXPECT_EQ(names[4].TypeNameNS, P);
    EXPECT_EQ(names[4].TypeName, QStringLiteral("T"));
    EXPECT_TRUE(names[4].NodeName.isEmpty());
}

TEST_F(DetailsTreeTest, PrefixesTranslateBothWays)
{
    // urn:p now has two prefixes; the way back from namespace to prefix picks p, the one entered
    // first.
    details.Prefixes << QStringLiteral("p2=") + P << QStringLiteral("x=urn:x");
    EXPECT_EQ(details.NSOf(QStringLiteral("x")), QStringLiteral("urn:x"));
    // For an unknown prefix NSOf returns the text it was given, whereas PrefixToNS returns an
    // empty string.
    EXPECT_EQ(details.NSOf(QStringLiteral("urn:y")), QStringLiteral("urn:y"));
    EXPECT_EQ(details.PrefixToNS(QStringLiteral("x")), QStringLiteral("urn:x"));
    EXPECT_EQ(details.PrefixToNS(QStringLiteral("y")), QString());
    EXPECT_EQ(details.NSToPrefix(P, QStringLiteral(":")), QStringLiteral("p:"));
    EXPECT_EQ(details.NSToPrefix(QStringLiteral("urn:y"), QStringLiteral(":")), QString());
    EXPECT_EQ(details.PrefixedName(P, QStringLiteral("a"), QStringLiteral("urn:x")), QStringLiteral("p:a"));
    // The third argument acts as the default namespace: a name in that namespace is written
    // without a prefix.
    EXPECT_EQ(details.PrefixedName(P, QStringLiteral("a"), P), QStringLiteral("a"));
}

TEST(SubstitutionDetailsTest, AMemberWithoutATreeNamesItsType)
{
    TXsdType type;
    type.Name = QStringLiteral("PersonType");
    // The tree argument is null, so Node() has to raise. A try block is used because the message
    // is checked too.
    TSubstitutionDetails details(nullptr, &type, QStringLiteral("urn:s"), QStringLiteral("person"));
    try {
        details.Node();
        FAIL() << "a member without a tree must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не смог создать дерево для типа PersonType"));
    }
}

} // namespace
