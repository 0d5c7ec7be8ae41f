/*
 * Gives the mapping tests a fixture that holds the schema tree, a temporary folder and one current
 * document. SetUp loads the schema into the tree first, because load() passes the tree's address
 * to the document it makes. load() wraps a test's XML body in a root element, writes it to a file
 * and reads it back into a fresh document. find(), written() and registry() then work on that
 * document, so they need a load() before them.
 */
#pragma once

#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/XsdModel.h"
#include "xml/schema/XsdSchemaTree.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A host of its own: the default namespace urn:m, the schema instance prefix,
// and the element "raw" held as raw XML.
class TTestDocMapping : public TDocMapping
{
public:
    using TDocMapping::TDocMapping;
    QString GetNamespaceDecls() const override
    {
        // The default namespace is the one load() writes on the root and passes to the document,
        // so loaded and written names agree.
        return QStringLiteral(" xmlns=\"urn:m\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    }
    bool IsRawXmlNode(const TDataNode* node) const override
    {
        return node->NodeName == QLatin1String("raw");
    }
};

class MappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.Prefixes << QStringLiteral("m=urn:m");
        tree.LoadSchema(QStringLiteral(ZELT_FIXTURES_DIR "/xsd/mapping/mapping.xsd"));
        // A fatal failure in SetUp keeps the test body from running without a usable folder.
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The assertion returns from this helper alone: a failed open fails the test, but the caller
    // goes on.
    static void writeFile(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray readFile(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A fresh document loaded from the body, wrapped in the root element of that name.
    TTestDocMapping& load(const QByteArray& body, const char* root = "doc", const QByteArray& rootAttributes = QByteArray())
    {
        const QString fileName = path("in.xml");
        writeFile(fileName, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + QByteArray(root) + " xmlns=\"urn:m\"" + rootAttributes
                                + ">" + body + "</" + QByteArray(root) + ">");
        // Replacing the pointer destroys the previous document, so a reference from an earlier
        // load() must not be used after this.
        doc = std::make_unique<TTestDocMapping>(QStringLiteral("urn:m"), &tree);
        doc->LoadData(fileName);
        return *doc;
    }

    TDataMapping* find(const char* mappingPath) const
    {
        TDataMapping* m = doc->Find(QString::fromUtf8(mappingPath));
        // This check does not stop the test, so the caller can still receive null.
        EXPECT_NE(m, nullptr) << mappingPath;
        return m;
    }

    // The document as written, without its declaration line.
    QString written()
    {
        QString text;
        doc->SaveToXml(text);
        // Searching from the end of the declaration passes over the declaration's own opening
        // bracket and lands on the root's.
        const int start = text.indexOf(QLatin1Char('<'), text.indexOf(QStringLiteral("?>")));
        return text.mid(start).trimmed();
    }

    // The registry's IDs in row order, "id:active".
    QStringList registry() const
    {
        QStringList rows;
        TMemDataSet* ids = doc->IDDS();
        // The walk moves the registry's cursor and leaves it past the last row.
        for (ids->First(); !ids->Eof(); ids->Next())
            rows << doc->IDField->AsString() + (doc->ActiveField->Value().toBool() ? QString() : QStringLiteral(":off"));
        return rows;
    }

    TXsdSchemaTree tree;
    QTemporaryDir dir;
    // Declared after the tree so that it is destroyed first, while the tree it points to still
    // exists.
    std::unique_ptr<TTestDocMapping> doc;
};
