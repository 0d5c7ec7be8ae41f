#pragma once

#include "updatelib/XmlCatalogBinding.h"

#include <QString>

#include <cstdint>

// The typed binding of the template catalog (resource "XML_TEMPLATES"):
//
//   <xml-templates>
//     <xml-template template-name="AA001" template-version="5" xml-version="5" sql-id="">
//       <template><![CDATA[...]]></template>
//     </xml-template> ...
//   </xml-templates>

// One `xml-template`.
class TXMLIXmlTemplate : public TXmlBoundNode
{
public:
    TXMLIXmlTemplate() = default;
    TXMLIXmlTemplate(const TXmlBoundNode& node) : TXmlBoundNode(node) {}

    QString Template_name() const { return AttributeText("template-name"); }
    // Read as a 32-bit integer and cut to 16 bits unsigned; 0 when absent.
    std::uint16_t Template_version() const { return static_cast<std::uint16_t>(AttributeInt("template-version")); }
    QString Xml_version() const { return AttributeText("xml-version"); }
    // Empty when absent.
    QString Sql_id() const { return AttributeText("sql-id"); }
    // The text of the `template` child as it stands.
    QString RawTemplate() const { return Child("template").Text(); }
    // The normalised template text (NormalizeXmlTemplateText of RawTemplate).
    QString Template() const;
};

// The root `xml-templates`: its `xml-template` items.
class TXMLIXmlTemplates : public TXmlBoundCollection
{
public:
    TXMLIXmlTemplates() = default;
    explicit TXMLIXmlTemplates(const TXmlBoundNode& root) : TXmlBoundCollection(root, "xml-template") {}

    TXMLIXmlTemplate Item(int index) const { return NodeAt(index); }
    TXMLIXmlTemplate Add() { return AddNode(); }
    TXMLIXmlTemplate Insert(int index) { return InsertNode(index); }
};

// Parses the catalog text and binds its root element `xml-templates`; raises
// like ParseXmlCatalog and XmlCatalogRoot.
TXMLIXmlTemplates GetXmlTemplates(const QString& xmlText);

// A template as it is stored: every line loses its leading and trailing white
// space (white-space-only lines vanish), then the white space between a ">" and
// the next "<" goes, line breaks included. White space is ASCII white space.
QString NormalizeXmlTemplateText(const QString& text);
