// The schema reader over a schema from outside: the input is the XSD file. It
// is read with what it includes (nothing outside its folder), and the data
// tree of each of its global elements is made, as the mapped reader makes it
// before it reads a document. What may be refused raises Exception (a schema
// error, a name that is no XML name, a tree beyond its bounds); anything else
// escaping, a crash, a hang or memory without bound is a finding.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "xml/schema/XsdModel.h"
#include "xml/schema/XsdSchemaTree.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = [] {
        const QString made = fuzz::ProcessFolder() + QStringLiteral("/schema");
        fuzz::EmptyFolder(made);
        return made;
    }();
    const QString file = folder + QStringLiteral("/input.xsd");
    fuzz::WriteFile(file, fuzz::Bytes(data, size));
    try {
        TXsdSchemaTree tree;
        tree.LoadSchema(file);
        for (int s = 0; s < tree.SchemaCount(); ++s)
            for (const TXsdElement* element : tree.SchemaDoc(s)->Elements) {
                const std::unique_ptr<TDataNode> root(
                    tree.CreateDataTree(nullptr, element->Namespace, element->Name, element->Type, false, false));
                // A copy of the whole tree keeps within the same bounds.
                if (root)
                    delete tree.CloneNode(nullptr, root.get());
            }
    } catch (const Exception&) {
    }
    return 0;
}
