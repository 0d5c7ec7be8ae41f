// The mapped reader: a document from outside read against a schema tree into
// its mapping tree, as the schema-driven editor opens a file. The input is the
// document; the schema is the tests' mapping schema (choices whose
// alternatives begin alike, a repeated choice, a recursive type, IDs and
// references, an element held as raw XML), loaded once, as the program keeps
// its schemas. A document that was read is written again.
//
// A file that cannot be read raises Exception (EMappingLoadError); anything
// else escaping, a crash, a hang or memory without bound is a finding.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/XsdSchemaTree.h"

namespace {

// The tests' host: the default namespace urn:m and the element "raw" held as raw XML.
class TFuzzDocMapping : public TDocMapping
{
public:
    using TDocMapping::TDocMapping;
    QString GetNamespaceDecls() const override
    {
        return QStringLiteral(" xmlns=\"urn:m\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    }
    bool IsRawXmlNode(const TDataNode* node) const override { return node->NodeName == QLatin1String("raw"); }
};

TXsdSchemaTree& Tree()
{
    // Kept for the life of the process, as the program's schema cache keeps it.
    static TXsdSchemaTree* const tree = [] {
        auto* made = new TXsdSchemaTree;
        made->Prefixes << QStringLiteral("m=urn:m");
        try {
            made->LoadSchema(QStringLiteral(MAPPING_SCHEMA));
        } catch (const Exception& e) {
            fuzz::Fail(QStringLiteral("the mapping schema does not load: ") + e.message());
        }
        return made;
    }();
    return *tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TXsdSchemaTree& tree = Tree();
    static const QString file = [] {
        const QString folder = fuzz::ProcessFolder() + QStringLiteral("/mapped");
        fuzz::EmptyFolder(folder);
        return folder + QStringLiteral("/in.xml");
    }();
    fuzz::WriteFile(file, fuzz::Bytes(data, size));
    TFuzzDocMapping doc(QStringLiteral("urn:m"), &tree);
    try {
        doc.LoadData(file);
    } catch (const Exception&) {
        return 0;
    }
    QString written;
    try {
        doc.SaveToXml(written);
    } catch (const Exception&) {
    }
    return 0;
}
