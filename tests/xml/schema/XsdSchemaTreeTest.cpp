/*
 * Checks the tree of data nodes built from a loaded schema: its shape, names, occurrences, limits,
 * substitutions and copies. The usual path is to set prefixes, ignored nodes and details on the
 * tree, load a fixture, and then let build() expand one global element, whose nodes the tests
 * compare by name. Details are looked up while a tree is built or copied, so they must be
 * registered before that step. CloneNode() applies such rules again, which is why several tests
 * check both a built tree and its copy. The last tests use nodes made by hand, without a schema.
 */
#include "xml/schema/XsdSchemaTree.h"
#include "xml/schema/XsdModel.h"

#include "QStringPrinter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(ZELT_FIXTURES_DIR "/xsd/") + QString::fromUtf8(name);
}

// The names of the node's children in order; a structural child by its class.
QStringList childNames(const TDataNode* node)
{
    QStringList names;
    // The "#" cannot occur in an XML name, so "choice#" for a structural node cannot be confused
    // with an element called choice.
    for (const TDataNode* child : node->ItemsList())
        names << (child->IsStructural() ? child->TypeClass() + QLatin1Char('#') : child->NodeName);
    return names;
}

// The child of that name; fails the test when there is none.
TDataNode* child(const TDataNode* node, const char* name)
{
    // Returns the first match, so of several children with one name the later ones are not
    // reachable through this helper.
    for (TDataNode* c : node->ItemsList())
        if (c->NodeName == QLatin1String(name))
            return c;
    ADD_FAILURE() << "no child " << name << " in " << childNames(node).join(QLatin1Char(',')).toStdString();
    return nullptr;
}

class XsdSchemaTreeTest : public ::testing::Test
{
protected:
    // The tree of a global element of a loaded schema, owned by the test.
    TDataNode* build(const QString& ns, const char* elementName)
    {
        TXsdSchema* schema = tree.FindSchema(ns);
        EXPECT_NE(schema, nullptr);
        // An assertion that returns from the function cannot be used where a value is returned, so
        // the check records the failure and null goes back to the test.
        if (!schema)
            return nullptr;
        const TXsdElement* element = schema->FindElement(QString::fromUtf8(elementName));
        EXPECT_NE(element, nullptr) << elementName;
        if (!element)
            return nullptr;
        // The node has no parent, so nothing else frees it; the list keeps it alive until the test
        // ends, and callers must not delete it.
        roots.emplace_back(tree.CreateDataTree(nullptr, element->Namespace, element->Name, element->Type, false, false));
        return roots.back().get();
    }

    TXsdSchemaTree tree;
    // Declared after the tree so that the nodes are destroyed before the tree that made them.
    std::vector<std::unique_ptr<TDataNode>> roots;
};

TEST_F(XsdSchemaTreeTest, ARecursiveTypeRefersToTheNearestAncestorOfItsType)
{
    tree.LoadSchema(fixture("tree.xsd"));
    TDataNode* root = build(QStringLiteral("urn:t"), "tree");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(childNames(root), QStringList({"label", "child", "wrap"}));
    TDataNode* direct = child(root, "child");
    TDataNode* inner = child(child(root, "wrap"), "inner");
    // A repeated type is not expanded again: the node points back to the ancestor that has its
    // content and stays without children, which keeps a recursive schema finite.
    EXPECT_EQ(direct->SelfRef, root);
    EXPECT_EQ(direct->Count(), 0);
    // The ancestor need not be the direct parent: inner lies under wrap and still points to the
    // root.
    EXPECT_EQ(inner->SelfRef, root);
    EXPECT_EQ(inner->Count(), 0);
    EXPECT_EQ(child(root, "wrap")->SelfRef, nullptr);

    // A copy refers to the copy's own ancestors.
    TDataNode holder(nullptr);
    // The holder has a type name different from the root's, so the copy is made in full instead of
    // becoming a reference to the holder.
    holder.TypeName = QStringLiteral("Holder");
    TDataNode* copy = tree.CloneNode(&holder, root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(childNames(copy), childNames(root));
    // The references lead into the copy and not back to the original, so the copy does not depend
    // on the original's nodes.
    EXPECT_EQ(child(copy, "child")->SelfRef, copy);
    EXPECT_EQ(child(child(copy, "wrap"), "inner")->SelfRef, copy);

    // A copy placed under a node of the same type repeats that node at once.
    TDataNode* again = tree.CloneNode(child(copy, "wrap"), root);
    ASSERT_NE(again, nullptr);
    // The search for an ancestor of the same type goes up through wrap to copy and finds it there,
    // so the whole copy shrinks to one reference.
    EXPECT_EQ(again->SelfRef, copy);
    EXPECT_EQ(again->Count(), 0);
}

TEST_F(XsdSchemaTreeTest, CompositorsGroupsAndOccurrencesShapeTheTree)
{
    tree.Prefixes << QStringLiteral("t=urn:t");
    // The detail limits the element to one occurrence, which is the value checked for "capped" in
    // the table of occurrences below.
    tree.AddDetails(QStringLiteral("t:capped"), new TMaxOccursDetails(1));
    tree.LoadSchema(fixture("tree.xsd"));
    TDataNode* shapes = build(QStringLiteral("urn:t"), "shapes");
    ASSERT_NE(shapes, nullptr);

    // The inner sequence adds no node, the choice does, and so do the
    // sequence and the group inside it; an optional group gets a node, a plain one does not;
    // ignored items, items of ignored types and an "xs:any" are left out.
    EXPECT_EQ(childNames(shapes), QStringList({"a", "b", "choice#", "group#", "p1", "p2", "many", "three", "capped",
                                               "count"}));
    // Structural children have no element name to search by, so they are taken by place: 2 for the
    // choice after a and b, and 3 for the optional group.
    const TDataNode* choice = shapes->ChildAt(2);
    EXPECT_EQ(childNames(choice), QStringList({"c1", "sequence#", "group#"}));
    EXPECT_EQ(childNames(choice->ChildAt(1)), QStringList({"c2", "c3"}));
    EXPECT_EQ(childNames(choice->ChildAt(2)), QStringList({"p1", "p2"}));
    const TDataNode* group = shapes->ChildAt(3);
    EXPECT_EQ(group->DataType(), dtGroup);
    EXPECT_EQ(group->MinOccurs, 0);
    EXPECT_EQ(group->MaxOccurs, 1);
    EXPECT_EQ(childNames(group), QStringList({"p1", "p2"}));

    const struct
    {
        const char* name;
        int minOccurs;
        int maxOccurs;
    } occurrences[] = {{"a", 1, 1}, {"many", 1, -1}, {"three", 1, 3}, {"capped", 1, 1}};
    // XSD allows a non-negative number or "unbounded" for maxOccurs, so the -1 of "many" cannot be
    // a number from the schema: it is how a node records the absence of an upper limit.
    for (const auto& o : occurrences) {
        const TDataNode* node = child(shapes, o.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->MinOccurs, o.minOccurs) << o.name;
        EXPECT_EQ(node->MaxOccurs, o.maxOccurs) << o.name;
    }

    const TDataNode* count = child(shapes, "count");
    // The class keeps the schema's type name "int", but no data type of its own exists for it, so
    // the data type falls back to dtComplex. Code that needs to know about integers has to look at
    // the class.
    EXPECT_EQ(count->TypeClass(), QStringLiteral("int"));
    EXPECT_EQ(count->DataType(), dtComplex);
    EXPECT_EQ(child(shapes, "a")->DataType(), dtString);
    EXPECT_EQ(shapes->DataType(), dtComplex);

    // Paths print the structural steps only when asked.
    const TDataNode* c2 = choice->ChildAt(1)->ChildAt(0);
    // The short path leaves out the choice and the sequence, so it gives the path as the XML
    // document has it.
    EXPECT_EQ(c2->XPath(false, &tree), QStringLiteral("/t:shapes/t:c2"));
    // The number after "#" is the place among the parent's children, from zero: the choice is
    // third in shapes, the sequence second in the choice.
    EXPECT_EQ(c2->XPath(true, &tree), QStringLiteral("/t:shapes/choice#2/sequence#1/t:c2"));
    // The full name uses the bare places 2 and 1 for the same two steps and writes namespaces in
    // braces, so it does not depend on the prefixes that were set.
    EXPECT_EQ(c2->FullName(), QStringLiteral("{urn:t}shapes|2|1|{urn:t}c2"));
}

TEST_F(XsdSchemaTreeTest, AnElementNamedLikeAClassStaysAnElement)
{
    tree.Prefixes << QStringLiteral("t=urn:t");
    tree.LoadSchema(fixture("tree.xsd"));
    TDataNode* group = build(QStringLiteral("urn:t"), "group");
    ASSERT_NE(group, nullptr);
    const TDataNode* date = child(group, "date");
    ASSERT_NE(date, nullptr);
    // The cast gives both entries the same pointer type, without which the braced list has no
    // single element type. The two elements are named like the classes "group" and "date", and the
    // name must not turn them into a structural node or a date value.
    for (const TDataNode* node : {static_cast<const TDataNode*>(group), date}) {
        EXPECT_FALSE(node->IsStructural()) << node->NodeName.toStdString();
        EXPECT_EQ(node->DataType(), dtComplex) << node->NodeName.toStdString();
        EXPECT_EQ(node->Names().NodeName, node->NodeName);
    }
    EXPECT_EQ(date->TypeName, QStringLiteral("date"));
    // An element named "any" is checked in the same way: it has its own string type and its own
    // step in the path, unlike a wildcard.
    EXPECT_EQ(child(date, "any")->DataType(), dtString);
    EXPECT_EQ(child(date, "any")->XPath(false, &tree), QStringLiteral("/t:group/t:date/t:any"));
}

TEST_F(XsdSchemaTreeTest, AWildcardCountsOnlyWithTheXsdPrefix)
{
    tree.LoadSchema(fixture("any-xsd.xsd"));
    TDataNode* open = build(QStringLiteral("urn:w"), "open");
    ASSERT_NE(open, nullptr);
    // The wildcard appears here as a structural node, while the one written as "xs:any" in
    // tree.xsd is left out. The prefix in the file therefore decides, although XML treats both
    // spellings alike.
    EXPECT_EQ(childNames(open), QStringList({"head", "any#"}));
    EXPECT_EQ(open->ChildAt(1)->DataType(), dtAny);
    EXPECT_EQ(open->ChildAt(1)->TypeName, QStringLiteral("any"));
}

TEST_F(XsdSchemaTreeTest, EnumerationsFixedValuesLimitsAndAttributes)
{
    tree.Prefixes << QStringLiteral("t=urn:t");
    // The steps of the path are separated by a bar, and the last one names the attribute in the
    // same way as an element. The default value Y is checked on flag below.
    tree.AddDetails(QStringLiteral("t:values|t:flag"), new TAttrDefaultValue(QStringLiteral("Y")));
    tree.LoadSchema(fixture("tree.xsd"));
    TDataNode* values = build(QStringLiteral("urn:t"), "values");
    ASSERT_NE(values, nullptr);
    // Attributes and elements are children of one list, so code that walks the children must look
    // at IsAttribute to tell them apart.
    EXPECT_EQ(childNames(values), QStringList({"kind", "mode", "flag", "cool", "only", "version", "amount"}));

    // The restriction's own values in its own order; the base's captions and
    // app info stay unless it gives its own; a value the base lacks is new.
    const TDataNode* cool = child(values, "cool");
    ASSERT_EQ(cool->EnumCount(), 3);
    EXPECT_EQ(cool->EnumAt(0)->NodeName, QStringLiteral("B"));
    EXPECT_EQ(cool->EnumAt(0)->Caption(), QStringLiteral("Синий"));
    EXPECT_EQ(cool->EnumAt(0)->AppInfo, QStringList({"code=3"}));
    EXPECT_EQ(cool->EnumAt(1)->NodeName, QStringLiteral("G"));
    EXPECT_EQ(cool->EnumAt(1)->Caption(), QStringLiteral("Травяной"));
    EXPECT_EQ(cool->EnumAt(2)->NodeName, QStringLiteral("W"));
    // W has no caption to inherit from the base and gives none itself, so its caption is empty and
    // does not fall back to the value.
    EXPECT_EQ(cool->EnumAt(2)->Caption(), QString());

    // One enumerated value fixes an element, not an attribute.
    EXPECT_EQ(child(values, "only")->FixedValue, QStringLiteral("ONE"));
    const TDataNode* kind = child(values, "kind");
    EXPECT_TRUE(kind->IsAttribute);
    EXPECT_EQ(kind->EnumCount(), 1);
    // The attribute has one enumerated value like "only" has, but it stays a plain enumeration and
    // its fixed value is empty.
    EXPECT_EQ(kind->FixedValue, QString());
    // A reference keeps the value its global element fixes.
    EXPECT_EQ(child(values, "version")->FixedValue, QStringLiteral("1.0"));

    const TDataNode* mode = child(values, "mode");
    EXPECT_EQ(mode->DefaultValue, QStringLiteral("A"));
    EXPECT_TRUE(mode->Required);
    const TDataNode* flag = child(values, "flag");
    EXPECT_EQ(flag->DefaultValue, QStringLiteral("Y"));
    EXPECT_FALSE(flag->Required);
    // An attribute is joined to its element by "@" in the full name, where an element step would
    // have a bar.
    EXPECT_EQ(flag->FullName(), QStringLiteral("{urn:t}values@{urn:t}flag"));

    const TDataNode* amount = child(values, "amount");
    EXPECT_EQ(amount->DataType(), dtDecimal);
    EXPECT_EQ(amount->TypeName, QStringLiteral("amount"));
    EXPECT_EQ(amount->Caption(), QStringLiteral("Сумма"));
    // The limits allow amounts from 0 up to but not including 100.5. Defined must be checked
    // before Value, because a lower limit of 0 would otherwise look the same as no limit.
    EXPECT_TRUE(amount->MinLimit.Defined);
    EXPECT_TRUE(amount->MinLimit.Inclusive);
    EXPECT_DOUBLE_EQ(amount->MinLimit.Value, 0);
    EXPECT_TRUE(amount->MaxLimit.Defined);
    EXPECT_FALSE(amount->MaxLimit.Inclusive);
    EXPECT_DOUBLE_EQ(amount->MaxLimit.Value, 100.5);
    EXPECT_FALSE(child(values, "only")->MinLimit.Defined);
}

TEST_F(XsdSchemaTreeTest, TerminatorsStopElementsAndStructuralNodes)
{
    tree.Prefixes << QStringLiteral("t=urn:t");
    tree.AddDetails(QStringLiteral("t:shapes|t:many"), new TTerminatorDetails());
    // A structural node is addressed by its place, from zero, in the full list a, b, choice,
    // group. A new child before it in the schema would make this path point to another node.
    tree.AddDetails(QStringLiteral("t:shapes|3"), new TTerminatorDetails()); // the optional group, fourth child
    // A path of one step names no parent, so it stops p1 wherever it occurs.
    tree.AddDetails(QStringLiteral("t:p1"), new TTerminatorDetails());
    tree.LoadSchema(fixture("tree.xsd"));
    TDataNode* shapes = build(QStringLiteral("urn:t"), "shapes");
    ASSERT_NE(shapes, nullptr);
    // Three of the ten children are gone: the group at place 3, p1 and many. The child p2 stays,
    // because p1 alone was named.
    EXPECT_EQ(childNames(shapes), QStringList({"a", "b", "choice#", "p2", "three", "capped", "count"}));
    // The group inside the choice stays, since the path with place 3 belongs to the children of
    // shapes.
    EXPECT_EQ(childNames(shapes->ChildAt(2)), QStringList({"c1", "sequence#", "group#"}));

    // Copying obeys the same details.
    TDataNode holder(nullptr);
    // Added after shapes was built, so shapes keeps its a, and only the copy made next has to
    // leave it out.
    tree.AddDetails(QStringLiteral("t:shapes|t:a"), new TTerminatorDetails());
    TDataNode* copy = tree.CloneNode(&holder, shapes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(childNames(copy), QStringList({"b", "choice#", "p2", "three", "capped", "count"}));
}

TEST_F(XsdSchemaTreeTest, SubstitutionMembersMakeAChoiceAfterTheHead)
{
    tree.LoadSchema(fixture("subst.xsd"));
    TDataNode* deal = build(QStringLiteral("urn:s"), "deal");
    ASSERT_NE(deal, nullptr);
    ASSERT_EQ(deal->Count(), 1);
    const TDataNode* choice = deal->ChildAt(0);
    EXPECT_EQ(choice->DataType(), dtChoice);
    // The occurrences belong to the choice as a whole, so the limit of 2 counts the head and its
    // members together.
    EXPECT_EQ(choice->MaxOccurs, 2);
    ASSERT_EQ(choice->Count(), 4);
    EXPECT_EQ(choice->ChildAt(0)->NodeName, QStringLiteral("party"));
    // The head is first and is skipped here. The members are sorted because the test does not rely
    // on the order in which they were registered.
    QStringList members = childNames(choice).mid(1);
    members.sort();
    EXPECT_EQ(members, QStringList({"agent", "company", "person"}));
    EXPECT_EQ(childNames(child(choice, "agent")), QStringList({"id"}));
    // The mark is set on the head's own alternative as well, not just on the members that replace
    // it.
    for (const TDataNode* alternative : choice->ItemsList())
        EXPECT_TRUE(alternative->IsSubstitution) << alternative->NodeName.toStdString();
    const TDataNode* person = child(choice, "person");
    EXPECT_EQ(childNames(person), QStringList({"id", "name"}));
    // The member has the namespace of its own declaration.
    EXPECT_EQ(person->NodeNameNS, QStringLiteral("urn:s"));

    // The member's element annotation travels with its details.
    TNames head;
    head.NodeNameNS = QStringLiteral("urn:s");
    head.NodeName = QStringLiteral("party");
    TDetailsList found;
    // The last argument restricts the search to substitution details, and that makes the
    // static_cast in the loop valid.
    ASSERT_TRUE(tree.SearchDetails(nullptr, head, &found, DetailsClass<TSubstitutionDetails>()));
    ASSERT_EQ(found.Count(), 3);
    for (int i = 0; i < found.Count(); ++i) {
        auto* member = static_cast<TSubstitutionDetails*>(found.DetailsAt(i));
        if (member->NodeName == QLatin1String("person")) {
            // The key joins source and language with a plus sign, the form in which nodes keep
            // their documentation.
            EXPECT_EQ(TAnnotatedNode::ValueOf(member->Docs, QStringLiteral("kvbr+ru")),
                      QStringLiteral("Физическое лицо"));
        }
    }
}

TEST_F(XsdSchemaTreeTest, AnAbstractHeadLeavesOnlyItsMembers)
{
    tree.LoadSchema(fixture("subst.xsd"));
    TDataNode* book = build(QStringLiteral("urn:s"), "book");
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->Count(), 1);
    const TDataNode* choice = book->ChildAt(0);
    EXPECT_EQ(choice->DataType(), dtChoice);
    EXPECT_EQ(choice->MinOccurs, 0);
    // No head is skipped here: an abstract element cannot occur in a document, so the choice holds
    // the two members alone.
    QStringList members = childNames(choice);
    members.sort();
    EXPECT_EQ(members, QStringList({"bond", "share"}));
}

TEST_F(XsdSchemaTreeTest, CopyingTurnsAHeadWithMembersIntoAChoice)
{
    tree.LoadSchema(fixture("subst.xsd"));
    // A tree made before its members were known: a plain head and a wildcard.
    TDataNode source(nullptr);
    source.NodeNameNS = QStringLiteral("urn:s");
    source.NodeName = QStringLiteral("deal");
    // Passing the parent to the constructor adds the node to the source's children, so no separate
    // call is needed.
    auto* party = new TDataNode(&source);
    party->NodeNameNS = QStringLiteral("urn:s");
    party->NodeName = QStringLiteral("party");
    // The bounds 0 and 5 are given to the plain head so that the test can see them move to the
    // choice in the copy.
    party->MinOccurs = 0;
    party->MaxOccurs = 5;
    auto* any = new TDataNode(&source);
    any->SetTypeClass(QStringLiteral("any"));
    any->TypeName = QStringLiteral("any");
    auto* wildcardMember = new TDataNode(nullptr);
    wildcardMember->NodeName = QStringLiteral("extension");
    TNames anyNames;
    // A wildcard has no element name, so its type name is the one name left to register a member
    // under.
    anyNames.TypeName = QStringLiteral("any");
    tree.AddDetails(TNamesArray{anyNames}, new TSubstitutionDetails(wildcardMember, nullptr, QString(),
                                                                    QStringLiteral("extension")));

    TDataNode target(nullptr);
    TDataNode* copy = tree.CloneNode(&target, &source);
    ASSERT_NE(copy, nullptr);
    // The head becomes a choice, while the wildcard with its one registered member is replaced by
    // that member directly, without a choice around it.
    EXPECT_EQ(childNames(copy), QStringList({"choice#", "extension"}));
    const TDataNode* choice = copy->ChildAt(0);
    EXPECT_EQ(choice->MinOccurs, 0);
    EXPECT_EQ(choice->MaxOccurs, 5);
    // The head and the three members known from the schema make four, the same result as building
    // deal from the schema itself.
    ASSERT_EQ(choice->Count(), 4);
    EXPECT_EQ(choice->ChildAt(0)->NodeName, QStringLiteral("party"));
    for (const TDataNode* alternative : choice->ItemsList())
        EXPECT_TRUE(alternative->IsSubstitution) << alternative->NodeName.toStdString();
    // The hand-made source held no content for person, so these children were expanded from the
    // schema during the copy.
    EXPECT_EQ(childNames(child(choice, "person")), QStringList({"id", "name"}));
}

TEST_F(XsdSchemaTreeTest, AnExtensionAddsToItsBaseAndARestrictionRestatesIt)
{
    tree.LoadSchema(fixture("tree.xsd"));
    TDataNode* wide = build(QStringLiteral("urn:t"), "wide");
    TDataNode* narrow = build(QStringLiteral("urn:t"), "narrow");
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);
    // The extension's children follow those of its base, with the attributes before the elements.
    EXPECT_EQ(childNames(wide), QStringList({"r", "s", "w", "f1", "f2", "f3"}));
    EXPECT_EQ(wide->TypeClass(), QStringLiteral("Full"));
    EXPECT_FALSE(child(wide, "r")->Required);
    // A restriction states its content anew: an element that it does not repeat is gone, so f2 and
    // f3 are absent here.
    EXPECT_EQ(childNames(narrow), QStringList({"r", "f1"}));
    // The restriction also tightens the attribute r, which is optional in the wide type.
    EXPECT_TRUE(child(narrow, "r")->Required);
}

TEST_F(XsdSchemaTreeTest, AnIgnoredHeadKeepsItsElement)
{
    tree.IgnoredNodes << QStringLiteral("party");
    tree.LoadSchema(fixture("subst.xsd"));
    TDataNode* deal = build(QStringLiteral("urn:s"), "deal");
    ASSERT_NE(deal, nullptr);
    // Ignoring the head switches off its replacement by a choice but does not remove the element,
    // although the same list is called ignored nodes.
    EXPECT_EQ(childNames(deal), QStringList({"party"}));
    // Without a choice to take it, the limit of 2 stays on the element itself.
    EXPECT_EQ(deal->ChildAt(0)->MaxOccurs, 2);
}

TEST_F(XsdSchemaTreeTest, ASchemaImportedTwiceIsLoadedOnce)
{
    tree.LoadSchema(fixture("imports/a.xsd"));
    EXPECT_EQ(tree.SchemaCount(), 3);
    // The file passed to LoadSchema() comes first, before the schemas it imports.
    EXPECT_EQ(tree.SchemaDoc(0)->TargetNamespace, QStringLiteral("urn:a"));
    EXPECT_NE(tree.FindSchema(QStringLiteral("urn:b")), nullptr);
    EXPECT_NE(tree.FindSchema(QStringLiteral("urn:c")), nullptr);
    EXPECT_EQ(tree.FindSchema(QStringLiteral("urn:none")), nullptr);
    // Its substitution member is registered once: the head and one member.
    TDataNode* root = build(QStringLiteral("urn:a"), "root");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Count(), 1);
    // A second load of the shared schema would register its member again and show as a repeated
    // "special" in this list.
    EXPECT_EQ(childNames(root->ChildAt(0)), QStringList({"item", "special"}));
    EXPECT_EQ(child(root->ChildAt(0), "item")->NodeNameNS, QStringLiteral("urn:b"));

    tree.Clear();
    EXPECT_EQ(tree.SchemaCount(), 0);
    // Clear() also drops the registered details, so settings made with AddDetails() have to be
    // made again before the next load.
    EXPECT_TRUE(tree.Entries().empty());
}

TEST_F(XsdSchemaTreeTest, InconsistenciesAreAssertionFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* const bodies[] = {
        // an attribute of a complex type
        "<xs:complexType name=\"C\"><xs:sequence/></xs:complexType>"
        "<xs:element name=\"e\"><xs:complexType><xs:attribute name=\"a\" type=\"t:C\"/></xs:complexType>"
        "</xs:element>",
        // a substitution head of a simple type
        "<xs:element name=\"h\" type=\"xs:string\"/>"
        "<xs:element name=\"m\" type=\"xs:string\" substitutionGroup=\"t:h\"/>"
        "<xs:element name=\"e\"><xs:complexType><xs:sequence><xs:element ref=\"t:h\"/></xs:sequence>"
        "</xs:complexType></xs:element>",
        // a restriction without a base type
        "<xs:simpleType name=\"S\"><xs:restriction/></xs:simpleType><xs:element name=\"e\" type=\"t:S\"/>",
    };
    for (const char* body : bodies) {
        const QString file = dir.filePath(QStringLiteral("bad.xsd"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:t=\"urn:t\" "
                             "targetNamespace=\"urn:t\">")
                  + body + "</xs:schema>");
        // Closing writes out the buffered text; without it LoadSchema() could read an incomplete
        // file.
        out.close();
        // The bodies share one namespace and one file name, so each needs a tree of its own to
        // keep the earlier definitions out.
        TXsdSchemaTree bad;
        // Loading is outside the expected exception: these schemas must be read without an error
        // and fail when the tree is built.
        bad.LoadSchema(file);
        const TXsdElement* e = bad.FindSchema(QStringLiteral("urn:t"))->FindElement(QStringLiteral("e"));
        ASSERT_NE(e, nullptr) << body;
        EXPECT_THROW(bad.CreateDataTree(nullptr, e->Namespace, e->Name, e->Type, false, false), EAssertionFailed)
            << body;
    }
    // This overload takes the element itself, and null for it has to end in the same assertion
    // failure.
    EXPECT_THROW(tree.CreateDataTree(nullptr, nullptr, false, false), EAssertionFailed);
}

TEST(DataNodeTest, TypeClassesGiveDataTypes)
{
    // Names are compared with regard to case, so "String" is not the string type. Names without a
    // data type of their own, such as "int" and "gYear", give dtComplex.
    const struct
    {
        const char* typeClass;
        TDataType type;
    } cases[] = {{"complex", dtComplex}, {"choice", dtChoice},   {"group", dtGroup},    {"sequence", dtSequence},
                 {"union", dtUnion},     {"list", dtList},       {"string", dtString},  {"IDREFS", dtIDREFS},
                 {"any", dtAny},         {"int", dtComplex},     {"gYear", dtComplex},  {"String", dtComplex},
                 {"dateTime", dtDateTime}, {"nonPositiveInteger", dtNonPositiveInteger}};
    for (const auto& c : cases) {
        TDataNode node(nullptr);
        node.SetTypeClass(QString::fromUtf8(c.typeClass));
        EXPECT_EQ(node.DataType(), c.type) << c.typeClass;
        // Goes from the data type to its name and back. For "int" this passes through the name of
        // dtComplex and not through "int", so the round trip holds for data types and not for
        // class names.
        EXPECT_EQ(DataTypeOfClass(TypeClassName(c.type)), c.type) << c.typeClass;
    }
}

TEST(DataNodeTest, CaptionsAndAppInfoKeys)
{
    // The caption is taken from the first source that has one: the explicit caption, the Russian
    // text of kvbr, the kvbr text without a language, then the type name. A text from another
    // source is passed over even if it is Russian. A full stop at the end is dropped, so
    // "PartyType." gives "PartyType".
    const struct
    {
        const char* explicitCaption;
        QStringList docs;
        const char* typeName;
        const char* caption;
    } cases[] = {
        {"Явная.", {"kvbr+ru=Русская"}, "T", "Явная"},
        {"", {"kvbr+=Без языка", "kvbr+ru=Русская."}, "T", "Русская"},
        {"", {"kvbr+=Без языка", "other+ru=Чужая"}, "T", "Без языка"},
        {"", {}, "PartyType.", "PartyType"},
        {"", {}, "", ""},
    };
    for (const auto& c : cases) {
        TDataNode node(nullptr);
        node.ExplicitCaption = QString::fromUtf8(c.explicitCaption);
        node.Docs = c.docs;
        node.TypeName = QString::fromUtf8(c.typeName);
        EXPECT_EQ(node.Caption(), QString::fromUtf8(c.caption)) << c.caption;
    }

    // The key "mre" counts with or without a value, but "mrex" is a different key, so the
    // comparison covers the whole key. A "frdig" with no value or with one that is no number gives
    // 0, the same as no key.
    const struct
    {
        QStringList appInfo;
        bool mandatory;
        int frdig;
    } keys[] = {{{"mre"}, true, 0},       {{"mre=1", "frdig=4"}, true, 4}, {{"frdig=x"}, false, 0},
                {{"mrex", "frdig"}, false, 0}, {{}, false, 0}};
    for (const auto& k : keys) {
        TDataNode node(nullptr);
        node.AppInfo = k.appInfo;
        EXPECT_EQ(node.ForcedMandatory(), k.mandatory) << k.appInfo.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(node.Frdig(), k.frdig) << k.appInfo.join(QLatin1Char(',')).toStdString();
    }
}

TEST(DataNodeTest, MatchedComparesOnlyTheNamesGiven)
{
    TDataNode node(nullptr);
    node.TypeNameNS = QStringLiteral("urn:p");
    node.TypeName = QStringLiteral("Party");
    node.NodeNameNS = QStringLiteral("urn:p");
    node.NodeName = QStringLiteral("party");
    // The names stand in the order type namespace, type name, node namespace, node name. An empty
    // one matches anything, so four empty names match every node, while a single different one is
    // enough to fail: "urn:q" against "urn:p" in the fourth case.
    const struct
    {
        TNames names;
        bool matched;
    } cases[] = {
        {{}, true},
        {{"", "", "", "party"}, true},
        {{"urn:p", "Party", "urn:p", "party"}, true},
        {{"", "Party", "urn:q", ""}, false},
        {{"", "Other", "", "party"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(node.Matched(c.names), c.matched) << c.names.TypeName.toStdString() << "#" << c.names.NodeName.toStdString();
}

TEST(DataNodeTest, NodesLeaveTheirParentWhenFreed)
{
    TDataNode root(nullptr);
    auto* first = new TDataNode(&root);
    auto* second = new TDataNode(&root);
    // A grandchild of the root, which the count below must not include.
    new TDataNode(second);
    EXPECT_EQ(root.Count(), 2);
    // The destructor takes the node out of the root's list, so the root does not keep a pointer to
    // a freed child.
    delete first;
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.ChildAt(0), second);
    EXPECT_EQ(second->Parent(), &root);
    // A structural node is known by its place, which moves with its siblings.
    second->SetTypeClass(QStringLiteral("choice"));
    EXPECT_EQ(second->Names().TypeName, QStringLiteral("choice"));
    // The deleted sibling stood at place 0, so second has moved there from place 1. Names of
    // structural nodes must therefore not be kept across changes to the list of children.
    EXPECT_EQ(second->Names().NodeName, QStringLiteral("0"));
}

} // namespace
