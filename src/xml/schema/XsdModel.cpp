/*
 * Builds a linked model of an XSD schema from libxml2 documents. Reading runs in stages: the first
 * file and, recursively, the files it includes or imports are parsed and their global declarations
 * recorded by name as XML nodes; those nodes are then turned into items, with references resolved
 * on demand; last, ref declarations receive their types and cycles are refused. FByNode ties the
 * stages together: an item is entered there before its content is read, so recursive definitions
 * end and a node yields one item. The model owns the documents, schemas and items, and the
 * pointers between them are plain, so none may outlive it. Errors leave the reader as
 * EXsdSchemaError.
 */
#include "xml/schema/XsdModel.h"

#include "xml/OutsideXml.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

#include <libxml/tree.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

const QString XsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

namespace {

// The names TypeByName accepts in the XML Schema namespace; a reference to any other name there
// fails the load. Adding a name here is enough to make it usable, because BuiltIn creates the type
// object on first use.
const char* const BuiltInNames[] = {
    "anyType", "anySimpleType", "string", "normalizedString", "token", "language", "Name", "NCName", "ID",
    "IDREF", "IDREFS", "ENTITY", "ENTITIES", "NMTOKEN", "NMTOKENS", "boolean", "decimal", "integer",
    "nonPositiveInteger", "negativeInteger", "long", "int", "short", "byte", "nonNegativeInteger",
    "unsignedLong", "unsignedInt", "unsignedShort", "unsignedByte", "positiveInteger", "float", "double",
    "duration", "dateTime", "dateTimeStamp", "time", "date", "gYearMonth", "gYear", "gMonthDay", "gDay",
    "gMonth", "hexBinary", "base64Binary", "anyURI", "QName", "NOTATION"};

QString localName(const xmlNode* node)
{
    return FromXmlChars(node->name);
}

// An element of XML Schema with that local name.
bool isXsd(const xmlNode* node, const char* local)
{
    // The namespace is compared by its URI, so the prefix chosen by the schema does not matter:
    // xs:element and xsd:element both match "element".
    return node && node->type == XML_ELEMENT_NODE && node->ns && FromXmlChars(node->ns->href) == XsdNamespace
        && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(local));
}

bool isXsdAny(const xmlNode* node)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns && FromXmlChars(node->ns->href) == XsdNamespace;
}

QString attrOf(const xmlNode* node, const char* name)
{
    if (!node)
        return QString();
    // xmlGetNoNsProp returns an allocated string that the caller has to free, which is why it goes
    // through TakeXmlString and not FromXmlChars.
    return TakeXmlString(xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name)));
}

bool hasAttr(const xmlNode* node, const char* name)
{
    // Tells an attribute written as empty from one that is absent, which the string from attrOf
    // cannot do. The null namespace limits the search to attributes without a prefix.
    return node && xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr);
}

QString whereOf(const xmlNode* node)
{
    // The file comes from the node's own document, so a message about an included file names that
    // file and not the one first read.
    const QString file = node && node->doc ? FromXmlChars(node->doc->URL) : QString();
    return QStringLiteral("%1, строка %2").arg(file).arg(node ? xmlGetLineNo(node) : 0);
}

} // namespace

// --- items ---

QString TXsdItem::Attr(const char* name) const
{
    return attrOf(Node, name);
}

bool TXsdItem::HasAttr(const char* name) const
{
    return hasAttr(Node, name);
}

QString TXsdItem::AttrOr(const char* name, const QString& fallback) const
{
    // The fallback depends on presence, not on content: an attribute written as "" gives an empty
    // string.
    return HasAttr(name) ? Attr(name) : fallback;
}

QString TXsdItem::RawName() const
{
    return NodeName(Node);
}

QString TXsdItem::Where() const
{
    return whereOf(Node);
}

QString TXsdItem::NamespaceOfPrefix(const QString& prefix) const
{
    if (!Node)
        return QString();
    const QByteArray p = prefix.toUtf8();
    // The search climbs from this node to its ancestors, so the nearest declaration of a prefix
    // wins. Null asks libxml2 for the default namespace, and the byte array is a named variable
    // because the pointer passed here must stay valid during the call.
    const xmlNs* ns = xmlSearchNs(Node->doc, Node, prefix.isEmpty() ? nullptr : XmlChars(p));
    return ns ? FromXmlChars(ns->href) : QString();
}

QString TXsdSchema::NamespaceOfPrefix(const QString& prefix) const
{
    if (!Root)
        return QString();
    const QByteArray p = prefix.toUtf8();
    // The search starts at the document element, so a prefix declared only further inside the
    // document is not found here; TXsdItem's method of the same name sees those.
    const xmlNs* ns = xmlSearchNs(Root->doc, Root, prefix.isEmpty() ? nullptr : XmlChars(p));
    return ns ? FromXmlChars(ns->href) : QString();
}

TXsdType* TXsdSchema::FindType(const QString& name) const
{
    // The lookup has two steps: the name gives the XML node, and the node gives the item built
    // from it. During reading a name may be registered while its item does not exist yet, hence
    // the second test.
    const auto it = FTypeNodes.find(name);
    if (it == FTypeNodes.end())
        return nullptr;
    const auto built = Model->FByNode.find(it->second);
    // The cast is unchecked and relies on nodes in FTypeNodes being built by TypeOf and nothing
    // else.
    return built == Model->FByNode.end() ? nullptr : static_cast<TXsdType*>(built->second);
}

TXsdElement* TXsdSchema::FindElement(const QString& name) const
{
    const auto it = FElementNodes.find(name);
    if (it == FElementNodes.end())
        return nullptr;
    const auto built = Model->FByNode.find(it->second);
    return built == Model->FByNode.end() ? nullptr : static_cast<TXsdElement*>(built->second);
}

// --- the reader ---

// Reads the files of one model: first every document with its global
// declarations (following imports and includes), then every declaration.
class TXsdReader
{
public:
    explicit TXsdReader(TXsdModel& model) : m(model) {}

    void Read(const QString& fileName)
    {
        const QFileInfo info(fileName);
        if (!info.exists())
            throw EXsdSchemaError(QStringLiteral("XSD-схема %1 не найдена").arg(fileName));
        // The canonical path has symbolic links resolved, so that the comparisons in Locate are
        // made against the real folder.
        FRootFolder = QFileInfo(info.canonicalFilePath()).absolutePath();
        // The closing slash makes the prefix test in Locate stop at a folder boundary: without it
        // "/data/xsd-old/a.xsd" would count as lying inside "/data/xsd".
        if (!FRootFolder.endsWith(QLatin1Char('/')))
            FRootFolder += QLatin1Char('/');
        m.FRoot = ReadSchemaFile(info.canonicalFilePath());
        // Starts only when all files are read, because a declaration may refer to a schema that
        // comes later. Building adds items but no schemas, so the vector does not change under
        // this loop.
        for (const auto& schema : m.FSchemas)
            BuildGlobals(*schema);
        // A reference takes the type of what it refers to once that is read
        // (a global element may refer to itself through its own type).
        for (TXsdElement* e : FRefElements)
            e->Type = e->Ref->Type;
        for (TXsdAttribute* a : FRefAttributes)
            a->Type = a->Ref->Type;
        // Has to come last: it follows base types and group contents, which are complete only
        // after all globals are built.
        CheckCycles();
    }

private:
    TXsdModel& m;
    QString FRootFolder;
    // Canonical path to schema, for the first file and for imported ones; an included file is not
    // entered, since it has no schema object of its own.
    std::map<QString, TXsdSchema*> FByFile;
    // Each document read, included ones as well, with the schema it contributes to. This is how a
    // bare node finds its schema.
    std::map<xmlDocPtr, TXsdSchema*> FByDoc;
    // The files already merged into each schema, its own among them. It is kept per schema because
    // two schemas may include the same file, and each then parses its own copy with its own nodes.
    std::map<TXsdSchema*, std::set<QString>> FIncluded;
    // The global elements in the order they were read; FElementNodes is sorted by name and cannot
    // give that order.
    std::map<TXsdSchema*, std::vector<xmlNodePtr>> FElementOrder;
    // Reference items whose Type stays null until the end of Read, when their targets are
    // complete.
    std::vector<TXsdElement*> FRefElements;
    std::vector<TXsdAttribute*> FRefAttributes;

    [[noreturn]] static void Fail(const xmlNode* node, const QString& text)
    {
        throw EXsdSchemaError(QStringLiteral("Ошибка XSD-схемы (%1): %2").arg(whereOf(node), text));
    }

    // What an element or attribute declares as its name becomes the name of
    // the mapped document's nodes: it must be an XML name (without a prefix).
    static void RequireXmlName(const xmlNode* node, const QString& name, const QString& what)
    {
        const QByteArray utf8 = name.toUtf8();
        // xmlValidateNCName returns 0 for a valid name, and its second argument of 0 forbids
        // surrounding spaces. So "item" passes, while "a:item" and " item" are refused.
        if (name.isEmpty() || xmlValidateNCName(reinterpret_cast<const xmlChar*>(utf8.constData()), 0) != 0)
            Fail(node, QStringLiteral("имя %1 «%2» не является именем XML").arg(what, name));
    }

    xmlNodePtr ParseFile(const QString& file)
    {
        TXMLParseError error;
        xmlDocPtr doc = ParseXmlFile(file, error, OutsideParseOptions);
        if (!doc)
            throw EXsdSchemaError(QStringLiteral("XSD-схема %1 не прочитана (строка %2): %3")
                                      .arg(file)
                                      .arg(error.Line)
                                      .arg(error.Reason.trimmed()));
        // The model takes the document before its root is checked, so that the exception below
        // still leaves it to be freed by the model's destructor.
        m.FDocs.push_back(doc);
        xmlNodePtr root = xmlDocGetRootElement(doc);
        if (!isXsd(root, "schema"))
            throw EXsdSchemaError(QStringLiteral("Файл %1 не является XSD-схемой").arg(file));
        return root;
    }

    // The file a schemaLocation names, relative to the document that names it;
    // it must lie inside the folder of the schema first read.
    QString Locate(const xmlNode* node, const QString& location)
    {
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
        if (scheme.match(location).hasMatch())
            Fail(node, QStringLiteral("схема не загружается по адресу %1: допускаются только файлы папки схемы")
                           .arg(location));
        const QString base = QFileInfo(FromXmlChars(node->doc->URL)).absolutePath();
        // Folds ".." before the folder test. With the root folder "/s/" and a document
        // "/s/common/a.xsd", the location "../b.xsd" becomes "/s/b.xsd" and is accepted, while
        // "../../x.xsd" becomes "/x.xsd" and is refused.
        const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(location));
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Both forms are tested: the path as written, and the canonical one, which catches a link
        // inside the folder that points out of it. The canonical path is empty for a file that
        // does not exist; that case is left to the next check.
        if (!path.startsWith(FRootFolder) || (!canonical.isEmpty() && !canonical.startsWith(FRootFolder)))
            Fail(node, QStringLiteral("файл %1 лежит вне папки схемы %2").arg(location, FRootFolder));
        if (canonical.isEmpty())
            Fail(node, QStringLiteral("не найден файл схемы %1").arg(location));
        // The canonical form is returned because FByFile and FIncluded compare files by this
        // string; two spellings of one file must give the same key.
        return canonical;
    }

    TXsdSchema* ReadSchemaFile(const QString& file)
    {
        xmlNodePtr root = ParseFile(file);
        auto schema = std::make_unique<TXsdSchema>();
        schema->TargetNamespace = attrOf(root, "targetNamespace");
        schema->FileName = file;
        schema->Root = root;
        schema->Model = &m;
        // The plain pointer is taken before ownership moves into the vector. It stays valid when
        // the vector grows, since only the owning pointers move.
        TXsdSchema* s = schema.get();
        m.FSchemas.push_back(std::move(schema));
        // Registered before the document is read, so that schemas importing each other end: when A
        // imports B and B imports A, the second import finds A here instead of reading it again.
        FByFile[file] = s;
        FIncluded[s].insert(file);
        ReadDocument(s, root);
        return s;
    }

    // Registers the document's global declarations in the schema, then reads
    // what it includes and imports, in document order.
    void ReadDocument(TXsdSchema* s, xmlNodePtr root)
    {
        // Must precede any building of items from this document, because SchemaOf throws when a
        // document has no entry.
        FByDoc[root->doc] = s;
        for (xmlNodePtr c = FirstChildElement(root); c; c = NextElement(c)) {
            if (!isXsdAny(c))
                continue;
            const QString kind = localName(c);
            const QString name = attrOf(c, "name");
            // Complex and simple types share one map, as XML Schema gives them one set of names.
            // When a name repeats, the later node replaces the earlier one in the map.
            if (kind == QLatin1String("complexType") || kind == QLatin1String("simpleType"))
                s->FTypeNodes[name] = c;
            else if (kind == QLatin1String("element")) {
                s->FElementNodes[name] = c;
                FElementOrder[s].push_back(c);
            } else if (kind == QLatin1String("attribute"))
                s->FAttributeNodes[name] = c;
            else if (kind == QLatin1String("group"))
                s->FGroupNodes[name] = c;
            else if (kind == QLatin1String("attributeGroup"))
                s->FAttributeGroupNodes[name] = c;
        }
        // A second pass, so that this document's own elements come before those of its includes in
        // FElementOrder, wherever the include is written.
        for (xmlNodePtr c = FirstChildElement(root); c; c = NextElement(c)) {
            if (isXsd(c, "include")) {
                const QString file = Locate(c, attrOf(c, "schemaLocation"));
                // The insertion fails for a file already merged into this schema, which ends
                // circular includes. The included file's declarations go into the same schema s,
                // whatever target namespace the file states.
                if (FIncluded[s].insert(file).second)
                    ReadDocument(s, ParseFile(file));
            } else if (isXsd(c, "import")) {
                TXsdSchema* imported = nullptr;
                if (hasAttr(c, "schemaLocation")) {
                    const QString file = Locate(c, attrOf(c, "schemaLocation"));
                    const auto known = FByFile.find(file);
                    imported = known != FByFile.end() ? known->second : ReadSchemaFile(file);
                } else {
                    // An import without a location can only be linked to a schema already read, so
                    // the result depends on reading order. FindGlobal does not consult Imports, so
                    // references resolve even when no link is made here.
                    const QString ns = attrOf(c, "namespace");
                    for (const auto& other : m.FSchemas)
                        if (other->TargetNamespace == ns && other.get() != s) {
                            imported = other.get();
                            break;
                        }
                }
                // Several imports may lead to one schema; it is listed once, at the place of the
                // first.
                if (imported && std::find(s->Imports.begin(), s->Imports.end(), imported) == s->Imports.end())
                    s->Imports.push_back(imported);
            }
        }
    }

    TXsdSchema* SchemaOf(const xmlNode* node) const
    {
        return FByDoc.at(node->doc);
    }

    template <class T>
    T* Memo(xmlNodePtr node) const
    {
        // A hit may be an item that is still being filled further up the call stack. Callers may
        // keep its address, but must not count on its fields. The cast is unchecked, so T has to
        // be the class the node was built as.
        const auto it = m.FByNode.find(node);
        return it == m.FByNode.end() ? nullptr : static_cast<T*>(it->second);
    }

    template <class T>
    T* NewItem(xmlNodePtr node)
    {
        auto item = std::make_unique<T>();
        item->Node = node;
        item->Schema = node ? SchemaOf(node) : nullptr;
        T* result = item.get();
        m.FItems.push_back(std::move(item));
        // Entered before the caller fills the item. An element whose type contains a reference
        // back to that element would otherwise recurse without end.
        if (node)
            m.FByNode[node] = result;
        return result;
    }

    // The namespace and local name a QName written on the node stands for.
    static std::pair<QString, QString> Resolve(const xmlNode* node, const QString& qname)
    {
        // For "xs:string" the colon is at 2, giving the prefix "xs" and the name "string". For
        // "item" the index is -1, so the prefix is empty and mid(0) keeps the whole name.
        const qsizetype colon = qname.indexOf(QLatin1Char(':'));
        const QString prefix = colon < 0 ? QString() : qname.left(colon);
        const QByteArray p = prefix.toUtf8();
        const xmlNs* ns = xmlSearchNs(node->doc, const_cast<xmlNode*>(node), prefix.isEmpty() ? nullptr : XmlChars(p));
        // Only a written prefix has to be declared. An unprefixed name without a default namespace
        // resolves to the empty namespace, which FindGlobal handles separately.
        if (!ns && !prefix.isEmpty())
            Fail(node, QStringLiteral("не объявлен префикс %1").arg(prefix));
        return {ns ? FromXmlChars(ns->href) : QString(), qname.mid(colon + 1)};
    }

    // The global declaration of a kind in a namespace; an unqualified name is
    // also looked for in the referring schema (a schema included without a
    // target namespace of its own).
    xmlNodePtr FindGlobal(const xmlNode* at, std::map<QString, xmlNodePtr> TXsdSchema::*kind, const QString& ns,
                          const QString& name) const
    {
        // The member pointer selects which kind of declaration is searched. Several schemas may
        // share a namespace, so a miss in one moves on to the next, and the first in reading order
        // that has the name wins.
        for (const auto& s : m.FSchemas)
            if (s->TargetNamespace == ns) {
                const auto it = ((*s).*kind).find(name);
                if (it != ((*s).*kind).end())
                    return it->second;
            }
        if (ns.isEmpty()) {
            const TXsdSchema* own = SchemaOf(at);
            const auto it = ((*own).*kind).find(name);
            if (it != ((*own).*kind).end())
                return it->second;
        }
        return nullptr;
    }

    TXsdType* BuiltIn(const QString& name)
    {
        // Created on first reference and shared afterwards, so built-in types can be compared by
        // pointer. They are held apart from FItems and have neither a node nor a base type.
        auto& slot = m.FBuiltIns[name];
        if (!slot) {
            slot = std::make_unique<TXsdType>();
            slot->Name = name;
            slot->Namespace = XsdNamespace;
            slot->IsBuiltIn = true;
            slot->IsComplex = name == QLatin1String("anyType");
        }
        return slot.get();
    }

    static bool IsBuiltInName(const QString& name)
    {
        for (const char* b : BuiltInNames)
            if (name == QLatin1String(b))
                return true;
        return false;
    }

    TXsdType* TypeByName(const xmlNode* at, const QString& qname)
    {
        const auto [ns, name] = Resolve(at, qname);
        if (ns == XsdNamespace) {
            if (!IsBuiltInName(name))
                Fail(at, QStringLiteral("неизвестный встроенный тип %1").arg(qname));
            return BuiltIn(name);
        }
        xmlNodePtr node = FindGlobal(at, &TXsdSchema::FTypeNodes, ns, name);
        if (!node)
            Fail(at, QStringLiteral("не найден тип %1").arg(qname));
        // The type may be built here ahead of its turn in BuildGlobals, or may be one still being
        // read; the memo in TypeOf covers both cases. No substitute name is needed, as a global
        // type carries its own.
        return TypeOf(node, QString());
    }

    void BuildGlobals(TXsdSchema& s)
    {
        // The order of these loops does not affect the links, since whatever is referred to is
        // built on demand. Attribute groups have no loop because they are spelt out at each place
        // of use and get no item.
        for (const auto& [name, node] : s.FTypeNodes)
            TypeOf(node, QString());
        for (const auto& [name, node] : s.FAttributeNodes)
            AttributeOf(node);
        for (const auto& [name, node] : s.FGroupNodes)
            GroupOf(node);
        // An element may already have been built through a reference; it is still added to
        // Elements here, which keeps the reading order.
        for (xmlNodePtr node : FElementOrder[&s])
            s.Elements.push_back(ElementOf(node, true));
    }

    void ReadFacet(TXsdType* t, xmlNodePtr facet)
    {
        // Enumerations are kept as nodes so that their annotations stay reachable, and the bounds
        // as text. Other elements that end up here, such as xs:pattern or xs:annotation, are
        // ignored.
        const QString kind = localName(facet);
        if (kind == QLatin1String("enumeration"))
            t->Enumerations.push_back(facet);
        else if (kind == QLatin1String("minInclusive"))
            t->MinInclusive = attrOf(facet, "value");
        else if (kind == QLatin1String("minExclusive"))
            t->MinExclusive = attrOf(facet, "value");
        else if (kind == QLatin1String("maxInclusive"))
            t->MaxInclusive = attrOf(facet, "value");
        else if (kind == QLatin1String("maxExclusive"))
            t->MaxExclusive = attrOf(facet, "value");
    }

    // A restriction or extension: its base, facets, content and attributes.
    void ReadDerivation(TXsdType* t, xmlNodePtr d)
    {
        if (hasAttr(d, "base"))
            t->BaseType = TypeByName(d, attrOf(d, "base"));
        for (xmlNodePtr c = FirstChildElement(d); c; c = NextElement(c)) {
            if (!isXsdAny(c))
                continue;
            if (isXsd(c, "simpleType")) {
                // An inline simpleType serves as the base only when no base attribute gave one. A
                // restriction under simpleContent may have both, and then the named base is kept.
                if (!t->BaseType)
                    t->BaseType = TypeOf(c, QString());
            } else
                ReadTypeChild(t, c);
        }
    }

    // A child of a complex type (or of its derivation) that gives content,
    // attributes or facets.
    void ReadTypeChild(TXsdType* t, xmlNodePtr c)
    {
        const QString kind = localName(c);
        if (kind == QLatin1String("sequence") || kind == QLatin1String("choice") || kind == QLatin1String("all"))
            t->Compositor = CompositorOf(c);
        else if (kind == QLatin1String("group"))
            t->ContentGroup = GroupRefOf(c);
        else if (kind == QLatin1String("attribute") || kind == QLatin1String("attributeGroup"))
            ReadAttributes(t->Attributes, c, {});
        else
            ReadFacet(t, c);
    }

    // Attributes and attribute groups (spelt out, each group once on a path).
    void ReadAttributes(std::vector<TXsdAttribute*>& into, xmlNodePtr c, std::set<xmlNodePtr> groups)
    {
        if (isXsd(c, "attribute")) {
            into.push_back(AttributeOf(c));
            return;
        }
        if (!isXsd(c, "attributeGroup"))
            return;
        xmlNodePtr group = c;
        // A reference is replaced by the definition it names, and the children read below are
        // those of the definition.
        if (hasAttr(c, "ref")) {
            const auto [ns, name] = Resolve(c, attrOf(c, "ref"));
            group = FindGlobal(c, &TXsdSchema::FAttributeGroupNodes, ns, name);
            if (!group)
                Fail(c, QStringLiteral("не найдена группа атрибутов %1").arg(attrOf(c, "ref")));
        }
        // The set is passed by value, so it holds only the groups on the path to this one. If A
        // refers to B and C and both refer to D, the paths are A, B, D and A, C, D, and neither
        // repeats a group; A leading back to A does.
        if (!groups.insert(group).second)
            Fail(c, QStringLiteral("группа атрибутов включает саму себя"));
        for (xmlNodePtr a = FirstChildElement(group); a; a = NextElement(a))
            ReadAttributes(into, a, groups);
    }

    TXsdType* TypeOf(xmlNodePtr node, const QString& anonymousName)
    {
        if (TXsdType* known = Memo<TXsdType>(node))
            return known;
        TXsdType* t = NewItem<TXsdType>(node);
        // The passed name is used only for a type without one of its own, so an inline type of the
        // element "price" is called "price".
        t->Name = hasAttr(node, "name") ? attrOf(node, "name") : anonymousName;
        t->Namespace = t->Schema->TargetNamespace;
        t->IsComplex = isXsd(node, "complexType");
        t->IsAbstract = attrOf(node, "abstract") == QLatin1String("true");
        for (xmlNodePtr c = FirstChildElement(node); c; c = NextElement(c)) {
            if (!isXsdAny(c) || isXsd(c, "annotation"))
                continue;
            const QString kind = localName(c);
            // The wrapper element itself gets no item: its inner extension or restriction is read
            // straight into t, and the wrapper only decides between the simple and complex kinds
            // of derivation.
            if (kind == QLatin1String("simpleContent") || kind == QLatin1String("complexContent")) {
                const bool simple = kind == QLatin1String("simpleContent");
                for (xmlNodePtr d = FirstChildElement(c); d; d = NextElement(d)) {
                    if (isXsd(d, "extension"))
                        t->Derivation = simple ? TXsdDerivation::SimpleExtension : TXsdDerivation::ComplexExtension;
                    else if (isXsd(d, "restriction"))
                        t->Derivation = simple ? TXsdDerivation::SimpleRestriction : TXsdDerivation::ComplexRestriction;
                    else
                        continue;
                    ReadDerivation(t, d);
                }
            } else if (kind == QLatin1String("restriction")) {
                t->Derivation = TXsdDerivation::SimpleRestriction;
                ReadDerivation(t, c);
            } else if (kind == QLatin1String("list")) {
                t->Derivation = TXsdDerivation::List;
                if (hasAttr(c, "itemType"))
                    t->ItemType = TypeByName(c, attrOf(c, "itemType"));
                for (xmlNodePtr i = FirstChildElement(c); i; i = NextElement(i))
                    if (isXsd(i, "simpleType"))
                        t->ItemType = TypeOf(i, QString());
            } else if (kind == QLatin1String("union")) {
                t->Derivation = TXsdDerivation::Union;
                // The XML parser turns tabs and line breaks in an attribute value into spaces, so
                // splitting on a space is enough, and runs of spaces give no empty names: "xs:int
                // my:code" yields two members.
                for (const QString& member : attrOf(c, "memberTypes").split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    t->MemberTypes.push_back(TypeByName(c, member));
                for (xmlNodePtr i = FirstChildElement(c); i; i = NextElement(i))
                    if (isXsd(i, "simpleType"))
                        t->InlineMemberTypes.push_back(TypeOf(i, QString()));
            } else
                ReadTypeChild(t, c);
        }
        return t;
    }

    // The inline type of a declaration, named after it; nullptr when none.
    TXsdType* InlineType(xmlNodePtr decl, const QString& name)
    {
        for (xmlNodePtr c = FirstChildElement(decl); c; c = NextElement(c))
            if (isXsd(c, "complexType") || isXsd(c, "simpleType"))
                return TypeOf(c, name);
        return nullptr;
    }

    TXsdElement* ElementOf(xmlNodePtr node, bool global)
    {
        if (TXsdElement* known = Memo<TXsdElement>(node))
            return known;
        TXsdElement* e = NewItem<TXsdElement>(node);
        e->IsGlobal = global;
        if (hasAttr(node, "ref")) {
            const auto [ns, name] = Resolve(node, attrOf(node, "ref"));
            xmlNodePtr target = FindGlobal(node, &TXsdSchema::FElementNodes, ns, name);
            if (!target)
                Fail(node, QStringLiteral("не найден элемент %1").arg(attrOf(node, "ref")));
            // The target may still be in the middle of being read, for instance when this
            // reference lies inside its type. A declaration sets its name and namespace before
            // descending into its type, so these can be copied now, while Type has to wait for the
            // end of Read.
            e->Ref = ElementOf(target, true);
            e->Name = e->Ref->Name;
            e->Namespace = e->Ref->Namespace;
            FRefElements.push_back(e);
            return e;
        }
        e->Name = attrOf(node, "name");
        RequireXmlName(node, e->Name, QStringLiteral("элемента"));
        e->Namespace = e->Schema->TargetNamespace;
        // A type attribute comes first, then an inline type, then the substitution group, so Type
        // is never left null for a declaration once this method returns.
        if (hasAttr(node, "type"))
            e->Type = TypeByName(node, attrOf(node, "type"));
        else if (TXsdType* inlineType = InlineType(node, e->Name))
            e->Type = inlineType;
        else
            e->Type = HeadType(node);
        return e;
    }

    // An element declared without a type takes its substitution-group head's;
    // anyType without a head (or while the head itself is being read).
    TXsdType* HeadType(xmlNodePtr node)
    {
        if (hasAttr(node, "substitutionGroup")) {
            const auto [ns, name] = Resolve(node, attrOf(node, "substitutionGroup"));
            // The head's type is null while the head is still being read. If a and b name each
            // other as heads, reading a starts b, b finds a without a type and takes anyType, and
            // a then takes anyType from b.
            if (xmlNodePtr head = FindGlobal(node, &TXsdSchema::FElementNodes, ns, name))
                if (head != node)
                    if (TXsdType* type = ElementOf(head, true)->Type)
                        return type;
        }
        return BuiltIn(QStringLiteral("anyType"));
    }

    // A type derived from itself, or a group that contains itself without an
    // element in between, would never end; such a schema is refused.
    void CheckCycles()
    {
        // The memo lets cyclic definitions be built without any error, so they have to be looked
        // for afterwards.
        for (const auto& item : m.FItems) {
            if (auto* type = dynamic_cast<TXsdType*>(item.get())) {
                // With A based on B and B on A, the walk from A sees A, then B, then A again and
                // fails. A sound chain ends at a null base. The type named in the message is the
                // one the walk started from, which may only lead into the cycle.
                std::set<const TXsdType*> seen;
                for (const TXsdType* t = type; t; t = t->BaseType)
                    if (!seen.insert(t).second)
                        Fail(type->Node, QStringLiteral("тип %1 выведен из самого себя").arg(type->Name));
            } else if (auto* group = dynamic_cast<TXsdGroup*>(item.get())) {
                std::set<const TXsdGroup*> path{group};
                if (group->Compositor && ReachesGroup(group->Compositor, path))
                    Fail(group->Node, QStringLiteral("группа %1 включает саму себя").arg(group->Name));
            }
        }
    }

    static bool ReachesGroup(const TXsdCompositor* compositor, std::set<const TXsdGroup*>& path)
    {
        // Looks for a group that occurs twice on one branch of nesting. Element particles are not
        // followed, because a group may contain itself through an element's content.
        for (const TXsdParticle& p : compositor->Particles) {
            if (p.Kind == TXsdParticleKind::Compositor && ReachesGroup(p.Compositor, path))
                return true;
            if (p.Kind == TXsdParticleKind::Group) {
                const TXsdGroup* g = p.Group->Group;
                if (!path.insert(g).second)
                    return true;
                const bool reaches = g->Compositor && ReachesGroup(g->Compositor, path);
                // Leaving the branch removes the group again, so one group used twice side by side
                // in a sequence is not taken for a cycle.
                path.erase(g);
                if (reaches)
                    return true;
            }
        }
        return false;
    }

    TXsdAttribute* AttributeOf(xmlNodePtr node)
    {
        if (TXsdAttribute* known = Memo<TXsdAttribute>(node))
            return known;
        TXsdAttribute* a = NewItem<TXsdAttribute>(node);
        if (hasAttr(node, "ref")) {
            const auto [ns, name] = Resolve(node, attrOf(node, "ref"));
            xmlNodePtr target = FindGlobal(node, &TXsdSchema::FAttributeNodes, ns, name);
            if (!target)
                Fail(node, QStringLiteral("не найден атрибут %1").arg(attrOf(node, "ref")));
            // Handled as in ElementOf: the name and namespace are copied at once, and the type
            // follows at the end of Read.
            a->Ref = AttributeOf(target);
            a->Name = a->Ref->Name;
            a->Namespace = a->Ref->Namespace;
            FRefAttributes.push_back(a);
            return a;
        }
        a->Name = attrOf(node, "name");
        RequireXmlName(node, a->Name, QStringLiteral("атрибута"));
        a->Namespace = a->Schema->TargetNamespace;
        if (hasAttr(node, "type"))
            a->Type = TypeByName(node, attrOf(node, "type"));
        else if (TXsdType* inlineType = InlineType(node, a->Name))
            a->Type = inlineType;
        else
            a->Type = BuiltIn(QStringLiteral("anySimpleType"));
        return a;
    }

    TXsdCompositor* CompositorOf(xmlNodePtr node)
    {
        if (TXsdCompositor* known = Memo<TXsdCompositor>(node))
            return known;
        TXsdCompositor* c = NewItem<TXsdCompositor>(node);
        c->Kind = localName(node);
        // Each child element gives a particle, even one that none of the tests below recognises.
        // Such a particle keeps the kind Other and its node, so the order of the particles matches
        // the document.
        for (xmlNodePtr p = FirstChildElement(node); p; p = NextElement(p)) {
            TXsdParticle particle;
            particle.Node = p;
            if (isXsd(p, "element")) {
                particle.Kind = TXsdParticleKind::Element;
                // The element is local here even when it is a reference; the global one is reached
                // through its Ref.
                particle.Element = ElementOf(p, false);
            } else if (isXsd(p, "group")) {
                particle.Kind = TXsdParticleKind::Group;
                particle.Group = GroupRefOf(p);
            } else if (isXsd(p, "sequence") || isXsd(p, "choice") || isXsd(p, "all")) {
                particle.Kind = TXsdParticleKind::Compositor;
                particle.Compositor = CompositorOf(p);
            }
            c->Particles.push_back(particle);
        }
        return c;
    }

    TXsdGroup* GroupOf(xmlNodePtr node)
    {
        if (TXsdGroup* known = Memo<TXsdGroup>(node))
            return known;
        TXsdGroup* g = NewItem<TXsdGroup>(node);
        g->Name = attrOf(node, "name");
        for (xmlNodePtr c = FirstChildElement(node); c; c = NextElement(c))
            if (isXsd(c, "sequence") || isXsd(c, "choice") || isXsd(c, "all"))
                g->Compositor = CompositorOf(c);
        return g;
    }

    TXsdGroupRef* GroupRefOf(xmlNodePtr node)
    {
        if (TXsdGroupRef* known = Memo<TXsdGroupRef>(node))
            return known;
        // Each place of use has its own item, because attributes such as minOccurs are written on
        // the reference, while the group it points to is shared.
        TXsdGroupRef* r = NewItem<TXsdGroupRef>(node);
        const auto [ns, name] = Resolve(node, attrOf(node, "ref"));
        xmlNodePtr target = FindGlobal(node, &TXsdSchema::FGroupNodes, ns, name);
        if (!target)
            Fail(node, QStringLiteral("не найдена группа %1").arg(attrOf(node, "ref")));
        // A group that contains itself gets back its own unfinished item here; CheckCycles refuses
        // such a schema later.
        r->Group = GroupOf(target);
        return r;
    }
};

TXsdModel::~TXsdModel()
{
    // The items and schemas are destroyed after this body and still hold pointers into the freed
    // documents. That works because their destructors do not touch the nodes, and it has to stay
    // so.
    for (xmlDocPtr doc : FDocs)
        xmlFreeDoc(doc);
}

std::shared_ptr<TXsdModel> TXsdModel::Load(const QString& fileName)
{
    InitXmlLibraries();
    // The constructor is private, which rules out std::make_shared. If reading throws, this
    // pointer releases the model with the documents parsed so far.
    std::shared_ptr<TXsdModel> model(new TXsdModel());
    // The reader is a temporary: its lookup tables and lists of pending references are needed only
    // while reading and go when Read returns.
    TXsdReader(*model).Read(fileName);
    return model;
}

std::vector<TXsdSchema*> TXsdModel::Schemas() const
{
    // The first entry is the schema of the file passed to Load, since a schema is added to the
    // list before its imports are read.
    std::vector<TXsdSchema*> result;
    for (const auto& s : FSchemas)
        result.push_back(s.get());
    return result;
}

TXsdType* TXsdModel::FindType(const QString& ns, const QString& name) const
{
    if (ns == XsdNamespace) {
        // Only built-in types that the schema refers to, or that were taken as a default type,
        // exist here. A valid name such as "gDay" gives nullptr when nothing used it.
        const auto it = FBuiltIns.find(name);
        return it == FBuiltIns.end() ? nullptr : it->second.get();
    }
    // Schemas of one namespace can come from separate imported files, so the search goes on after
    // a match of the namespace without the name.
    for (const auto& s : FSchemas)
        if (s->TargetNamespace == ns)
            if (TXsdType* t = s->FindType(name))
                return t;
    return nullptr;
}

TXsdElement* TXsdModel::FindElement(const QString& ns, const QString& name) const
{
    for (const auto& s : FSchemas)
        if (s->TargetNamespace == ns)
            if (TXsdElement* e = s->FindElement(name))
                return e;
    return nullptr;
}
