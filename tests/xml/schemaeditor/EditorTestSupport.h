#pragma once

#include "core/text/MiscUtil.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/XsdSchemaTree.h"
#include "xml/schemaeditor/XsdViewFrame.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A host of its own over the namespace urn:f, known by the prefix "fpml".
class TEditorTestDoc : public TDocMapping
{
public:
    using TDocMapping::TDocMapping;
    QString GetNamespaceDecls() const override { return QStringLiteral(" xmlns=\"urn:f\" xmlns:fpml=\"urn:f\""); }
};

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A fresh document of the schema (under fixtures/xsd/editor) read from
    // the body, wrapped in the root element.
    TEditorTestDoc& load(const char* schema, const QByteArray& body, const char* root = "form")
    {
        if (loaded != schema) {
            doc.reset();
            tree.Clear();
            loaded = schema;
        }
        if (tree.SchemaCount() == 0) {
            if (tree.Prefixes.isEmpty())
                tree.Prefixes << QStringLiteral("fpml=urn:f");
            tree.LoadSchema(QStringLiteral(ZELT_FIXTURES_DIR "/xsd/editor/") + QString::fromUtf8(schema));
        }
        const QString fileName = dir.filePath(QStringLiteral("in.xml"));
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + QByteArray(root) + " xmlns=\"urn:f\">" + body + "</"
                   + QByteArray(root) + ">");
        file.close();
        doc.reset();
        doc = std::make_unique<TEditorTestDoc>(QStringLiteral("urn:other"), &tree);
        doc->LoadData(fileName);
        return *doc;
    }

    TDataMapping* find(const char* mappingPath) const
    {
        TDataMapping* m = doc->Find(QString::fromUtf8(mappingPath));
        EXPECT_NE(m, nullptr) << mappingPath;
        return m;
    }

    TXsdSchemaTree tree;
    QTemporaryDir dir;
    std::unique_ptr<TEditorTestDoc> doc;
    QByteArray loaded;
};

// Sets the workstation's decimal separator for the scope.
class TSeparatorScope
{
public:
    explicit TSeparatorScope(QChar separator) : FOld(SetDecimalSeparator(separator)) {}
    ~TSeparatorScope() { SetDecimalSeparator(FOld); }

private:
    QChar FOld;
};

// A frame over a document, opened in the host's order: mapping loaded,
// options and details (before), rows, required marks, view state, not modified.
class FrameTest : public EditorTest
{
protected:
    void open(const char* schema, const QByteArray& body, const char* root, const std::function<void()>& before = {})
    {
        frame.reset();
        load(schema, body, root);
        frame = std::make_unique<TXsdViewFrame>();
        frame->SetMapping(doc.get());
        if (before)
            before();
        frame->FillGrid();
        frame->UpdateRequiredStyle();
        frame->UpdateViewState();
        frame->SetModified(false);
    }

    // The editors leave their mappings before the document goes.
    void TearDown() override { frame.reset(); }

    std::unique_ptr<TXsdViewFrame> frame;
};
