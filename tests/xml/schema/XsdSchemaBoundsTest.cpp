// What a schema cannot do to the schema reader: names that are no XML names
// are refused where they stand, a tree that would grow without bound or nest
// without end stops with an error naming the schema, a node copied into
// itself does not copy itself again; every schema the program ships still
// loads within the bounds.
#include "xml/schema/XsdModel.h"
#include "xml/schema/XsdSchemaTree.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray kHead = "<?xml version=\"1.0\"?><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                         "xmlns:t=\"urn:t\" targetNamespace=\"urn:t\">";

// Types T0 .. T<count-1>, each holding the elements the pattern makes of the
// index and the next type's name; the root element "root" of T0.
QByteArray Chain(int count, const char* pattern)
{
    QByteArray text = kHead + "<xs:element name=\"root\" type=\"t:T0\"/>";
    for (int i = 0; i < count; ++i) {
        const QByteArray next = i + 1 < count ? "t:T" + QByteArray::number(i + 1) : "xs:string";
        text += "<xs:complexType name=\"T" + QByteArray::number(i) + "\"><xs:sequence>" +
                QByteArray(pattern).replace("%T", next) + "</xs:sequence></xs:complexType>";
    }
    return text + "</xs:schema>";
}

// Loads the schema and makes the tree of each of its global elements.
void LoadAndExpand(const QString& file)
{
    TXsdSchemaTree tree;
    tree.LoadSchema(file);
    for (int s = 0; s < tree.SchemaCount(); ++s)
        for (const TXsdElement* element : tree.SchemaDoc(s)->Elements)
            std::unique_ptr<TDataNode>(
                tree.CreateDataTree(nullptr, element->Namespace, element->Name, element->Type, false, false));
}

TEST(XsdSchemaBounds, AHostileSchemaIsRefusedWithItsReason)
{
    TempDir dir;
    const struct {
        const char* what;
        QByteArray schema;
        const char* error;
    } cases[] = {
        {"an element name with a blank",
         kHead + "<xs:element name=\"a b\" type=\"xs:string\"/></xs:schema>", "имя элемента «a b» не является именем XML"},
        {"an element without a name, recursive",
         kHead + "<xs:element name=\"root\" type=\"t:N\"/><xs:complexType name=\"N\"><xs:sequence>"
                 "<xs:element type=\"t:N\" minOccurs=\"0\"/></xs:sequence></xs:complexType></xs:schema>",
         "имя элемента «» не является именем XML"},
        {"an attribute name with a prefix",
         kHead + "<xs:element name=\"root\"><xs:complexType><xs:attribute name=\"x:y\" type=\"xs:string\"/>"
                 "</xs:complexType></xs:element></xs:schema>",
         "имя атрибута «x:y» не является именем XML"},
        {"an element name beginning with a digit",
         kHead + "<xs:element name=\"1st\" type=\"xs:string\"/></xs:schema>", "имя элемента «1st» не является именем XML"},
        // Each type uses the next twice: 2^24 nodes from a few kilobytes.
        {"uses of types that multiply", Chain(24, "<xs:element name=\"a\" type=\"%T\"/><xs:element name=\"b\" type=\"%T\"/>"),
         "превышает 200000 узлов"},
        {"types nested deeper than a tree may go", Chain(300, "<xs:element name=\"a\" type=\"%T\"/>"),
         "вложено глубже 256 уровней"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.write(QStringLiteral("hostile%1.xsd").arg(++n), c.schema);
        try {
            LoadAndExpand(file);
            ADD_FAILURE() << "loaded";
        } catch (const EXsdSchemaError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QFileInfo(file).fileName())) << e.message().toStdString();
        }
    }
    // Within the bounds the same shapes load.
    LoadAndExpand(dir.write(QStringLiteral("fine1.xsd"), Chain(10, "<xs:element name=\"a\" type=\"%T\"/><xs:element name=\"b\" type=\"%T\"/>")));
    LoadAndExpand(dir.write(QStringLiteral("fine2.xsd"), Chain(200, "<xs:element name=\"a\" type=\"%T\"/>")));
}

TEST(XsdSchemaBounds, ANodeCopiedUnderItselfIsCopiedOnce)
{
    TempDir dir;
    TXsdSchemaTree tree;
    tree.LoadSchema(dir.write(QStringLiteral("choice.xsd"),
                              kHead + "<xs:element name=\"root\"><xs:complexType><xs:sequence><xs:choice>"
                                      "<xs:element name=\"a\" type=\"xs:string\"/><xs:element name=\"b\" type=\"xs:string\"/>"
                                      "</xs:choice></xs:sequence></xs:complexType></xs:element></xs:schema>"));
    const TXsdElement* root = tree.SchemaDoc(0)->FindElement(QStringLiteral("root"));
    ASSERT_NE(root, nullptr);
    std::unique_ptr<TDataNode> node(tree.CreateDataTree(nullptr, root->Namespace, root->Name, root->Type, false, false));
    ASSERT_EQ(node->Count(), 1);
    TDataNode* choice = node->ChildAt(0);
    ASSERT_TRUE(choice->IsStructural());
    ASSERT_EQ(choice->Count(), 2);

    TDataNode* copy = tree.CloneNode(choice, choice);

    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(choice->Count(), 3);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->ChildAt(0)->NodeName, QStringLiteral("a"));
    EXPECT_EQ(copy->ChildAt(1)->NodeName, QStringLiteral("b"));
}

TEST(XsdSchemaBounds, EverySchemaTheProgramShipsLoadsWithinTheBounds)
{
    const QDir forms(QStringLiteral(ZELT_FIXTURES_DIR "/../../src/updatelib/resources/printforms"));
    TempDir dir;
    int loaded = 0;
    for (const QString& name : forms.entryList(QDir::Files)) {
        QFile file(forms.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = file.readAll();
        // A schema's root element, after the declaration and the comments.
        static const QRegularExpression root(QStringLiteral("^<\\?xml[^>]*>\\s*(<!--.*?-->\\s*)*<(\\w+:)?schema[\\s>]"),
                                             QRegularExpression::DotMatchesEverythingOption);
        if (!text.contains("http://www.w3.org/2001/XMLSchema") || !root.match(QString::fromUtf8(text)).hasMatch())
            continue;
        SCOPED_TRACE(name.toStdString());
        EXPECT_NO_THROW(LoadAndExpand(dir.write(name + QStringLiteral(".xsd"), text)));
        ++loaded;
    }
    EXPECT_GE(loaded, 19);
}

} // namespace
