/*
 * Checks how schema files are read: which locations an import may reach, what the error messages
 * say, and how includes and annotations end up in the tree. The tests write small schemas into a
 * temporary folder and load them with a fresh tree. For failing schemas loadError() turns the
 * exception into its message, and the tests look for the expected words, the file name and the
 * line in it. The messages are in Russian, so the expected fragments are too.
 */
#include "xml/schema/XsdModel.h"
#include "xml/schema/XsdSchemaTree.h"

#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const SchemaHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:t=\"urn:t\" targetNamespace=\"urn:t\">\n";

void writeFile(const QString& fileName, const QString& text)
{
    // The folder is made first because some tests write into subfolders that do not exist yet, and
    // opening a file for writing does not create them.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A schema of the head, the body and the closing tag.
QString schemaText(const QString& body)
{
    return QString::fromUtf8(SchemaHead) + body + QStringLiteral("\n</xs:schema>\n");
}

// The text of the error loading raises; empty when it loads.
QString loadError(const QString& fileName)
{
    // Catches the schema error class alone; an exception of another kind passes through and fails
    // the test instead of being taken for a refusal.
    try {
        TXsdSchemaTree tree;
        tree.LoadSchema(fileName);
    } catch (const EXsdSchemaError& e) {
        return e.message();
    }
    return QString();
}

TEST(XsdModelTest, AnImportLeavingTheSchemaFolderIsRefused)
{
    const QString escape = QStringLiteral(ZELT_FIXTURES_DIR "/xsd/outside/escape.xsd");
    const QString error = loadError(escape);
    EXPECT_TRUE(error.contains(QStringLiteral("escape.xsd, строка 3"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("вне папки схемы"))) << error.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The schema folder is one level below the temporary folder, so files beside it are real files
    // outside its bounds.
    const QString folder = dir.filePath(QStringLiteral("cache"));
    writeFile(dir.filePath(QStringLiteral("outer.xsd")),
              QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:o\"/>"));
    writeFile(folder + QStringLiteral("/sub/inner.xsd"),
              QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:i\"/>"));
    // A sibling folder whose name begins with the schema folder's is outside it.
    writeFile(folder + QStringLiteral("-evil/inner.xsd"),
              QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:i\"/>"));
    QDir(folder).mkpath(QStringLiteral("."));
    // The link lies inside the schema folder but its target is outside, so a check on the path
    // text alone would let it through.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outer.xsd")), folder + QStringLiteral("/link.xsd")));

    // Locations are judged after they are resolved against the folder of root.xsd.
    // "./sub/../sub/inner.xsd" comes back to sub/inner.xsd and is accepted, while
    // "sub/../../outer.xsd" enters sub, climbs two levels and ends beside the folder. Absolute
    // paths and URLs are refused as well when they lead out of the folder.
    const struct
    {
        QString location;
        bool refused;
    } cases[] = {
        {QStringLiteral("sub/inner.xsd"), false},
        {QStringLiteral("./sub/../sub/inner.xsd"), false},
        {QStringLiteral("../outer.xsd"), true},
        {QStringLiteral("sub/../../outer.xsd"), true},
        {QStringLiteral("../cache-evil/inner.xsd"), true},
        {folder + QStringLiteral("-evil/inner.xsd"), true},
        {dir.filePath(QStringLiteral("outer.xsd")), true},
        {QStringLiteral("link.xsd"), true},
        {QStringLiteral("http://127.0.0.1:9/inner.xsd"), true},
        {QStringLiteral("file:///etc/hostname"), true},
    };
    for (const auto& c : cases) {
        const QString root = folder + QStringLiteral("/root.xsd");
        // The import names urn:x although the files declare other namespaces; the two accepted
        // cases still have to load without an error.
        writeFile(root, schemaText(QStringLiteral("<xs:import namespace=\"urn:x\" schemaLocation=\"%1\"/>")
                                       .arg(c.location)));
        const QString text = loadError(root);
        // The target files exist for the relative and local cases, so an error there comes from
        // the bounds and not from an absent file.
        EXPECT_EQ(!text.isEmpty(), c.refused) << c.location.toStdString() << ": " << text.toStdString();
        if (c.refused) {
            // The error is placed at the import in root.xsd, not in the file it points to.
            EXPECT_TRUE(text.contains(QStringLiteral("root.xsd, строка 3"))) << text.toStdString();
        }
    }
}

TEST(XsdModelTest, ReadingErrorsNameTheFileAndLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        QString text;
        const char* expected;
    } cases[] = {
        {schemaText(QStringLiteral("<xs:element name=\"a\" type=\"t:Missing\"/>")), "не найден тип t:Missing"},
        {schemaText(QStringLiteral("<xs:element name=\"a\" type=\"q:Missing\"/>")), "не объявлен префикс q"},
        {schemaText(QStringLiteral("<xs:element name=\"a\" type=\"xs:nonsense\"/>")),
         "неизвестный встроенный тип xs:nonsense"},
        {schemaText(QStringLiteral("<xs:element ref=\"t:nowhere\"/>")), "не найден элемент t:nowhere"},
        {schemaText(QStringLiteral("<xs:complexType name=\"C\"><xs:group ref=\"t:G\"/></xs:complexType>")),
         "не найдена группа t:G"},
        {schemaText(QStringLiteral("<xs:include schemaLocation=\"absent.xsd\"/>")), "не найден файл схемы absent.xsd"},
        {schemaText(QStringLiteral(
             "<xs:complexType name=\"A\"><xs:complexContent><xs:extension base=\"t:B\"/></xs:complexContent>"
             "</xs:complexType><xs:complexType name=\"B\"><xs:complexContent><xs:extension base=\"t:A\"/>"
             "</xs:complexContent></xs:complexType>")),
         "выведен из самого себя"},
        {schemaText(QStringLiteral("<xs:group name=\"G\"><xs:sequence><xs:choice><xs:group ref=\"t:G\"/>"
                                   "</xs:choice></xs:sequence></xs:group>")),
         "группа G включает саму себя"},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QStringLiteral("s.xsd"));
        writeFile(file, c.text);
        const QString text = loadError(file);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << c.expected << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("s.xsd, строка 3"))) << text.toStdString();
    }

    const QString broken = dir.filePath(QStringLiteral("broken.xsd"));
    // The element is not closed, so the XML itself is malformed; here the test asks for the file
    // name and not for a line.
    writeFile(broken, QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n<oops>\n"));
    const QString text = loadError(broken);
    EXPECT_TRUE(text.contains(QStringLiteral("broken.xsd"))) << text.toStdString();
    // A root file that does not exist must raise the same error class, otherwise loadError() would
    // not return its text.
    EXPECT_FALSE(loadError(dir.filePath(QStringLiteral("none.xsd"))).isEmpty());
}

TEST(XsdModelTest, IncludesJoinTheSchemaAndAnnotationsAreReadInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("part.xsd")),
              schemaText(QStringLiteral("<xs:complexType name=\"Part\"><xs:sequence>"
                                        "<xs:element name=\"x\" type=\"xs:string\"/>"
                                        "</xs:sequence></xs:complexType>")));
    const QString main = dir.filePath(QStringLiteral("main.xsd"));
    writeFile(main, schemaText(QStringLiteral(
                        "<xs:include schemaLocation=\"part.xsd\"/>"
                        "<xs:element name=\"whole\" type=\"t:Part\">"
                        "<xs:annotation>"
                        "<xs:appinfo source=\"mre\"/>"
                        "<xs:appinfo source=\"MinOcc\">0</xs:appinfo>"
                        "<xs:documentation source=\"kvbr\" xml:lang=\"ru\">Первое</xs:documentation>"
                        "<xs:documentation source=\"kvbr\" xml:lang=\"ru\">Второе</xs:documentation>"
                        "<xs:documentation source=\"kvbr\">Без языка</xs:documentation>"
                        "</xs:annotation></xs:element>"
                        "<xs:complexType name=\"Holder\"><xs:sequence><xs:element ref=\"t:whole\"/>"
                        "</xs:sequence></xs:complexType>"
                        "<xs:element name=\"holder\" type=\"t:Holder\"/>")));
    TXsdSchemaTree tree;
    tree.LoadSchema(main);
    // The included file shares the target namespace, so it is merged into the same schema and does
    // not count as a second one.
    ASSERT_EQ(tree.SchemaCount(), 1);
    const TXsdElement* holder = tree.FindSchema(QStringLiteral("urn:t"))->FindElement(QStringLiteral("holder"));
    ASSERT_NE(holder, nullptr);
    // The tree is made without a parent, so the test owns it and frees it through this pointer.
    std::unique_ptr<TDataNode> root(
        tree.CreateDataTree(nullptr, holder->Namespace, holder->Name, holder->Type, false, false));
    ASSERT_EQ(root->Count(), 1);
    const TDataNode* whole = root->ChildAt(0);
    // The element is used through a reference, yet the node has the type from the included file
    // and the annotations of the global element.
    EXPECT_EQ(whole->TypeName, QStringLiteral("Part"));
    ASSERT_EQ(whole->Count(), 1);
    EXPECT_EQ(whole->ChildAt(0)->NodeName, QStringLiteral("x"));
    // An entry without text keeps its source alone, and one with text becomes source=text.
    EXPECT_EQ(whole->AppInfo, QStringList({"mre", "MinOcc=0"}));
    // Documentation is keyed by source and language. The second Russian text replaces the first,
    // and the one without a language has its own key with nothing after the plus sign.
    EXPECT_EQ(whole->Docs, QStringList({"kvbr+ru=Второе", "kvbr+=Без языка"}));
    EXPECT_TRUE(whole->ForcedMandatory());
    // The reference gives no minOccurs, which XSD reads as 1, so the 0 comes from the MinOcc entry
    // in the app info.
    EXPECT_EQ(whole->MinOccurs, 0);
    EXPECT_EQ(whole->Caption(), QStringLiteral("Второе"));
}

} // namespace
