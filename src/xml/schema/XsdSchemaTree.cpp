/*
 * Turns parsed XSD schemas into trees of TDataNode. LoadSchema registers a schema and its imports,
 * and stores a ready tree for substitution group members under the name of their head.
 * CreateDataTree then expands a type: AddAttributes first, then AddContent, which works down
 * through compositors, groups and elements and comes back to CreateDataTree for an element's type.
 * Where an element has substitutes, AddElement makes a choice node and fills it with copies from
 * CloneNode. Details held in the tree (terminators, occurrence limits, default values) can cut or
 * override what the schema says, so they have to be in place before a tree is built.
 */
#include "xml/schema/XsdSchemaTree.h"

#include "core/Exceptions.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"
#include "xml/schema/XsdModel.h"

#include <algorithm>

namespace {

// The bounds of one tree as it is made (a document root's, a copy's): a tree
// deeper or larger raises EXsdSchemaError naming the schema. Counted on the
// thread that makes it; the count begins anew with each tree.
constexpr int kMaxTreeDepth = 256;
constexpr int kMaxTreeNodes = 200000;

// The running count behind TTreeLevel. The schema name is taken at the outermost level only, so an
// error deep inside an imported type still names the schema of the tree's starting type.
struct TTreeCount {
    int depth = 0;
    int nodes = 0;
    QString schema;
};
thread_local TTreeCount treeCount;

// One node of the tree being made, one level down while it lives.
class TTreeLevel
{
public:
    explicit TTreeLevel(const QString& schema)
    {
        TTreeCount& count = treeCount;
        // Depth zero means that no tree is in progress on this thread, so this is the root of a
        // new one. A CloneNode called while AddElement is building goes on with the outer count
        // instead of starting its own.
        if (count.depth == 0) {
            count.nodes = 0;
            count.schema = schema;
        }
        // The check comes before the increment: with 256 levels alive the 257th throws.
        if (count.depth >= kMaxTreeDepth)
            throw EXsdSchemaError(
                QStringLiteral("Дерево XSD-схемы %1 вложено глубже %2 уровней").arg(count.schema).arg(kMaxTreeDepth));
        if (++count.nodes > kMaxTreeNodes)
            throw EXsdSchemaError(
                QStringLiteral("Дерево XSD-схемы %1 превышает %2 узлов").arg(count.schema).arg(kMaxTreeNodes));
        // Raised last on purpose. When a constructor throws, the destructor does not run, so a
        // level refused above must not have been counted or the depth would never return to zero.
        ++count.depth;
    }
    ~TTreeLevel() { --treeCount.depth; }
    // A copied level would lower the depth twice for one increment.
    TTreeLevel(const TTreeLevel&) = delete;
    TTreeLevel& operator=(const TTreeLevel&) = delete;
};

// Indexed directly by TDataType, so the order here must follow the enum. DataTypeOfClass walks the
// same array from dtChoice to dtAny; a new data type needs its name at the matching position.
const char* const TypeClassNames[] = {
    "complex",  "choice",   "group",           "sequence",           "union",
    "list",     "boolean",  "decimal",         "integer",            "positiveInteger",
    "negativeInteger",      "nonNegativeInteger", "nonPositiveInteger", "dateTime",
    "date",     "time",     "string",          "normalizedString",   "token",
    "anyURI",   "ID",       "IDREF",           "IDREFS",             "any"};

void assertThat(bool condition, const QString& message)
{
    if (!condition)
        throw EAssertionFailed(message);
}

// Matches by namespace address and local name, so the prefix the schema author chose does not
// matter. An element without a namespace never matches.
bool isXsdElement(const xmlNode* node, const char* local)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns
        && FromXmlChars(node->ns->href) == XsdNamespace
        && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(local));
}

// The annotation element of a schema item; nullptr when none.
xmlNodePtr annotationOf(const xmlNode* node)
{
    for (xmlNodePtr c = node ? FirstChildElement(node) : nullptr; c; c = NextElement(c))
        if (isXsdElement(c, "annotation"))
            return c;
    return nullptr;
}

QString attrText(const xmlNode* node, const char* name)
{
    return node ? TakeXmlString(xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name))) : QString();
}

// The type class: the last of the base types; a list or a union by its content.
QString typeClassOf(const TXsdType* type)
{
    // Follows BaseType to the root of the derivation. The guard ends the walk after 1000 steps, so
    // a chain of bases that loops cannot hang it.
    const TXsdType* last = type;
    for (int guard = 0; last->BaseType && guard < 1000; ++guard)
        last = last->BaseType;
    if (!last->IsComplex && last->Derivation == TXsdDerivation::List)
        return QStringLiteral("list");
    if (!last->IsComplex && last->Derivation == TXsdDerivation::Union)
        return QStringLiteral("union");
    // Only XML Schema's own types stand for the data types; a type of the
    // schema's own that bears such a name (an anonymous type named after an
    // element "group" or "date") is complex, not structural or a value.
    if (!last->IsBuiltIn && DataTypeOfClass(last->Name) != dtComplex)
        return QStringLiteral("complex");
    return last->Name;
}

// The first node from the start upward of that type; a type without a name repeats nothing.
TDataNode* findAncestorOfType(TDataNode* start, const QString& typeNameNS, const QString& typeName)
{
    if (typeName.isEmpty())
        return nullptr;
    for (TDataNode* n = start; n; n = n->Parent())
        if (n->TypeName == typeName && n->TypeNameNS == typeNameNS)
            return n;
    return nullptr;
}

TNames nodeNames(const QString& ns, const QString& name)
{
    TNames names;
    names.NodeNameNS = ns;
    names.NodeName = name;
    return names;
}

// Leaves the limit undefined when neither facet is given; when both are, the inclusive one is
// taken. For example, minExclusive "0" gives Defined = true, Value = 0 and Inclusive = false.
void readLimit(TNumericLimit& limit, const std::optional<QString>& inclusive, const std::optional<QString>& exclusive)
{
    const std::optional<QString>& facet = inclusive ? inclusive : exclusive;
    if (!facet)
        return;
    limit.Defined = true;
    limit.Value = facet->trimmed().toDouble();
    limit.Inclusive = bool(inclusive);
}

} // namespace

QString TypeClassName(TDataType type)
{
    return QString::fromLatin1(TypeClassNames[type]);
}

// The search starts at dtChoice because dtComplex is the answer for whatever is not found,
// including an empty name or a type name of the schema's own.
TDataType DataTypeOfClass(const QString& typeClass)
{
    for (int i = dtChoice; i <= dtAny; ++i)
        if (typeClass == QLatin1String(TypeClassNames[i]))
            return TDataType(i);
    return dtComplex;
}

// --- TAnnotatedNode ---

QString TAnnotatedNode::ValueOf(const QStringList& lines, const QString& name)
{
    const QString key = name + QLatin1Char('=');
    for (const QString& line : lines)
        if (line.startsWith(key))
            return line.mid(key.size());
    return QString();
}

// Replaces the first line of that name in place, or appends one, so a list filled only through
// here holds one line per name.
void TAnnotatedNode::SetValue(QStringList& lines, const QString& name, const QString& value)
{
    const QString key = name + QLatin1Char('=');
    for (QString& line : lines)
        if (line.startsWith(key)) {
            line = key + value;
            return;
        }
    lines.append(key + value);
}

// An explicit caption wins, then the documentation with source "kvbr" in Russian, then the one
// with no language given. The keys are those ReadAnnotation builds as source, plus sign, language.
QString TAnnotatedNode::GetCaption() const
{
    if (!ExplicitCaption.isEmpty())
        return ExplicitCaption;
    const QString russian = ValueOf(Docs, QStringLiteral("kvbr+ru"));
    if (!russian.isEmpty())
        return russian;
    return ValueOf(Docs, QStringLiteral("kvbr+"));
}

bool TAnnotatedNode::ForcedMandatory() const
{
    // Both forms count because ReadAnnotation writes an appinfo without text as its bare source,
    // "mre", and one with text as "mre=text". A longer name such as "mrex" does not match.
    const QString key = QStringLiteral("mre");
    return std::any_of(AppInfo.begin(), AppInfo.end(), [&](const QString& line) {
        return line == key || line.startsWith(key + QLatin1Char('='));
    });
}

// Missing or non-numeric text gives 0, so callers cannot tell "not stated" from a stated zero.
int TAnnotatedNode::Frdig() const
{
    bool ok = false;
    const int value = ValueOf(AppInfo, QStringLiteral("frdig")).trimmed().toInt(&ok);
    return ok ? value : 0;
}

void TAnnotatedNode::ReadAnnotation(const TXsdItem* item)
{
    ReadAnnotation(item ? item->Node : nullptr);
}

// Can be called several times on one node, and the order of the calls matters. AppInfo lines are
// appended, so ValueOf finds the earliest one; a Docs line with the same source and language is
// replaced, so the latest stays. Callers therefore go from the general to the particular: type,
// global declaration, then the use.
void TAnnotatedNode::ReadAnnotation(_xmlNode* node)
{
    if (xmlNodePtr annotation = annotationOf(node)) {
        for (xmlNodePtr c = FirstChildElement(annotation); c; c = NextElement(c)) {
            const QString text = NodeText(c).trimmed();
            const QString source = attrText(c, "source");
            if (isXsdElement(c, "appinfo"))
                AppInfo.append(text.isEmpty() ? source : source + QLatin1Char('=') + text);
            else if (isXsdElement(c, "documentation")) {
                const QString lang =
                    TakeXmlString(xmlGetNsProp(c, reinterpret_cast<const xmlChar*>("lang"), XML_XML_NAMESPACE));
                // With source "kvbr", lang "ru" and text "Name" the line becomes "kvbr+ru=Name";
                // without a lang attribute it is "kvbr+=Name".
                SetValue(Docs, source + QLatin1Char('+') + lang, text);
            }
        }
    }
    // Overwritten on each call, even with an empty string when the item has no such attribute.
    // Callers that need the value of an earlier item have to set it again afterwards.
    FixedValue = attrText(node, "fixed");
}

// --- TDataNode ---

TDataNode::TDataNode(TDataNode* aParent) : FParent(aParent)
{
    if (FParent)
        FParent->FItems.append(this);
}

TDataNode::~TDataNode()
{
    // The destructor of a child removes it from this list, which is what ends the loop. Iterating
    // over the list while deleting would walk a list that is changing.
    while (!FItems.isEmpty())
        delete FItems.last();
    qDeleteAll(FEnums);
    // Lets a single branch be deleted on its own, as CreateDataTree does on an error, without
    // leaving a dangling pointer in the parent.
    if (FParent)
        FParent->FItems.removeOne(this);
}

// The only place here that sets the data type: the class name and FDataType must change together,
// since IsStructural reads the latter.
void TDataNode::SetTypeClass(const QString& value)
{
    FTypeClass = value;
    FDataType = DataTypeOfClass(value);
}

bool TDataNode::IsStructural() const
{
    return FDataType == dtChoice || FDataType == dtGroup || FDataType == dtSequence || FDataType == dtAny;
}

TAnnotatedNode* TDataNode::AddEnum(const QString& value)
{
    auto* entry = new TAnnotatedNode();
    entry->NodeName = value;
    FEnums.append(entry);
    return entry;
}

// An empty field in the pattern matches any value, so a pattern with only NodeName set finds that
// name in every namespace, and a wholly empty one matches every node.
bool TDataNode::Matched(const TNames& names) const
{
    return (names.TypeNameNS.isEmpty() || names.TypeNameNS == TypeNameNS)
        && (names.TypeName.isEmpty() || names.TypeName == TypeName)
        && (names.NodeNameNS.isEmpty() || names.NodeNameNS == NodeNameNS)
        && (names.NodeName.isEmpty() || names.NodeName == NodeName);
}

TNames TDataNode::Names() const
{
    TNames names;
    // A structural node has no name of its own and is identified by its class and its position
    // under the parent. A choice at index 2 gives TypeName "choice" and NodeName "2".
    if (IsStructural()) {
        names.TypeName = FTypeClass;
        if (FParent)
            names.NodeName = QString::number(FParent->IndexOf(this));
        return names;
    }
    names.TypeNameNS = TypeNameNS;
    names.TypeName = TypeName;
    names.NodeNameNS = NodeNameNS;
    names.NodeName = NodeName;
    return names;
}

// Structural nodes appear only in the XSD style. An element Item inside the first choice of Doc is
// "/Doc/choice#0/Item" in that style and "/Doc/Item" otherwise. An unnamed node that is not
// structural, such as a root made from a type alone, adds no step.
QString TDataNode::XPath(bool xsdStyle, const TDetailsTree* detailsTree) const
{
    const QString path = FParent ? FParent->XPath(xsdStyle, detailsTree) : QString();
    QString step;
    if (IsStructural()) {
        if (xsdStyle)
            step = FParent ? FTypeClass + QLatin1Char('#') + QString::number(FParent->IndexOf(this)) : FTypeClass;
    } else if (!NodeName.isEmpty())
        step = (detailsTree ? detailsTree->NSToPrefix(NodeNameNS, QStringLiteral(":")) : QString()) + NodeName;
    return step.isEmpty() ? path : path + QLatin1Char('/') + step;
}

// Unlike XPath, this keeps unnamed nodes by their index and spells out namespaces, which tells
// siblings apart: "{ns}Doc|0|Item", with "@" before an attribute. An unnamed root adds nothing, so
// the path then starts at its child.
QString TDataNode::FullName() const
{
    const QString parentName = FParent ? FParent->FullName() : QString();
    QString own;
    if (NodeName.isEmpty())
        own = FParent ? QString::number(FParent->IndexOf(this)) : QString();
    else
        own = NodeNameNS.isEmpty() ? NodeName : QLatin1Char('{') + NodeNameNS + QLatin1Char('}') + NodeName;
    if (parentName.isEmpty())
        return own;
    return parentName + (IsAttribute ? QLatin1Char('@') : QLatin1Char('|')) + own;
}

// Falls back to the type name when the annotations give no caption, and drops one closing full
// stop.
QString TDataNode::GetCaption() const
{
    QString caption = TAnnotatedNode::GetCaption();
    if (caption.isEmpty())
        caption = TypeName;
    if (caption.endsWith(QLatin1Char('.')))
        caption.chop(1);
    return caption;
}

TDataNode* TDataNode::NewOfSameClass(TDataNode* parent) const
{
    return new TDataNode(parent);
}

// --- TXsdSchemaTree ---

TXsdSchemaTree::TXsdSchemaTree() = default;

// The explicit call is needed because members of this class, FModels among them, are destroyed
// before the base class part runs its own destructor.
TXsdSchemaTree::~TXsdSchemaTree()
{
    // The details (substitution members among them) go before the schemas they were read from.
    TDetailsTree::Clear();
}

// The models go last: FSchemas and the details hold plain pointers into them. IgnoredNodes is
// emptied as well, so it has to be filled after Clear and before LoadSchema, which reads it.
void TXsdSchemaTree::Clear()
{
    IgnoredNodes.clear();
    FSchemas.clear();
    TDetailsTree::Clear();
    FModels.clear();
}

// An item is left out of the tree when its annotation has an appinfo whose source is "ncf"; the
// text of that appinfo plays no part. A null item is not ignored.
bool TXsdSchemaTree::IsIgnored(const TXsdItem* item) const
{
    xmlNodePtr annotation = item ? annotationOf(item->Node) : nullptr;
    for (xmlNodePtr c = annotation ? FirstChildElement(annotation) : nullptr; c; c = NextElement(c))
        if (isXsdElement(c, "appinfo") && attrText(c, "source") == QLatin1String("ncf"))
            return true;
    return false;
}

void TXsdSchemaTree::LoadSchema(const QString& fileName)
{
    std::shared_ptr<TXsdModel> model = TXsdModel::Load(fileName);
    // The model is kept before its schemas are walked, since the trees and details made from here
    // on point into it.
    FModels.push_back(model);
    LoadSchema(model->Root());
}

void TXsdSchemaTree::LoadSchema(TXsdSchema* schemaDef)
{
    // One schema is kept per target namespace; a later one with the same namespace is skipped
    // whole.
    if (!schemaDef || FindSchema(schemaDef->TargetNamespace))
        return;
    // Registered before the imports are followed, so two schemas that import each other end at the
    // check above instead of recursing forever.
    FSchemas.push_back(schemaDef);
    for (TXsdSchema* imported : schemaDef->Imports)
        LoadSchema(imported);
    for (const TXsdElement* member : schemaDef->Elements) {
        if (IsIgnored(member) || !member->HasAttr("substitutionGroup"))
            continue;
        const QString head = member->Attr("substitutionGroup");
        // For "a:Head" the colon is at 1, the name is "Head" and the prefix "a". Without a prefix
        // indexOf gives -1, so mid(0) takes the whole text.
        const qsizetype colon = head.indexOf(QLatin1Char(':'));
        const QString headName = head.mid(colon + 1);
        if (IgnoredNodes.contains(headName))
            continue;
        const QString headNS =
            colon < 0 ? schemaDef->TargetNamespace : member->NamespaceOfPrefix(head.left(colon));
        // Terminators are switched off for the member's own node only, so this call never returns
        // null; nodes below it are still subject to them.
        TDataNode* tree =
            CreateDataTree(nullptr, schemaDef->TargetNamespace, member->Name, member->Type, false, true);
        auto* details = new TSubstitutionDetails(tree, member->Type, schemaDef->TargetNamespace, member->Name);
        // A temporary reader: only Docs and AppInfo are wanted from the member's declaration, not
        // its fixed value.
        TAnnotatedNode annotation;
        annotation.ReadAnnotation(member);
        details->Docs = annotation.Docs;
        details->AppInfo = annotation.AppInfo;
        AddDetails(TNamesArray{nodeNames(headNS, headName)}, details);
    }
}

TXsdSchema* TXsdSchemaTree::FindSchema(const QString& ns) const
{
    for (TXsdSchema* s : FSchemas)
        if (s->TargetNamespace == ns)
            return s;
    return nullptr;
}

bool TXsdSchemaTree::Terminated(const TDataNode* parent, const TNames& names) const
{
    return SearchDetails(parent, names, nullptr, DetailsClass<TTerminatorDetails>());
}

// Asks about the next child before it exists: the parent's current count is the index that child
// would get. It must be called before the node is created, because the constructor already raises
// the count.
bool TXsdSchemaTree::TerminatedIndex(const TDataNode* parent) const
{
    TNames names;
    names.NodeName = QString::number(parent ? parent->Count() : 0);
    return Terminated(parent, names);
}

void TXsdSchemaTree::SearchSubstitutions(const TDataNode* parent, const TNames& names, TDetailsList& found) const
{
    SearchDetails(parent, names, &found, DetailsClass<TSubstitutionDetails>());
}

TDataNode* TXsdSchemaTree::CreateDataTree(TDataNode* parent, const TXsdType* typeDef, bool isAttribute,
                                          bool ignoreTerminators)
{
    return CreateDataTree(parent, QString(), QString(), typeDef, isAttribute, ignoreTerminators);
}

TDataNode* TXsdSchemaTree::CreateDataTree(TDataNode* parent, const QString& nodeNameNS, const QString& nodeName,
                                          const TXsdType* typeDef, bool isAttribute, bool ignoreTerminators)
{
    // Returns null when the type is ignored or the place is terminated, and callers have to check
    // for it. Any failure past this point comes out as an exception.
    assertThat(typeDef != nullptr, QStringLiteral("Не задан тип узла %1").arg(nodeName));
    if (!ignoreTerminators) {
        if (IsIgnored(typeDef))
            return nullptr;
        if (!nodeName.isEmpty() && Terminated(parent, nodeNames(nodeNameNS, nodeName)))
            return nullptr;
    }
    const TTreeLevel level(typeDef->Schema ? typeDef->Schema->FileName : QString());
    auto* node = new TDataNode(parent);
    try {
        node->NodeName = nodeName;
        node->NodeNameNS = nodeNameNS;
        node->TypeName = typeDef->Name;
        node->TypeNameNS = typeDef->Namespace;
        node->SetTypeClass(typeClassOf(typeDef));
        node->ReadAnnotation(typeDef);
        if (typeDef->IsComplex) {
            assertThat(!isAttribute,
                       QStringLiteral("Атрибут %1 не может иметь комплексный тип %2").arg(nodeName, typeDef->Name));
            // Recursion in the schema ends here. If type Dept has an element sub of type Dept, sub
            // becomes a leaf whose SelfRef points to the outer Dept node. An anonymous type cannot
            // be recognised this way, and only the bounds in TTreeLevel stop it.
            node->SelfRef = findAncestorOfType(parent, node->TypeNameNS, node->TypeName);
            if (!node->SelfRef) {
                node->IsAbstract = typeDef->IsAbstract;
                switch (typeDef->Derivation) {
                case TXsdDerivation::None:
                case TXsdDerivation::ComplexExtension:
                case TXsdDerivation::ComplexRestriction:
                    AddAttributes(node, typeDef);
                    AddContent(node, typeDef);
                    break;
                case TXsdDerivation::SimpleExtension:
                case TXsdDerivation::SimpleRestriction:
                    AddAttributes(node, typeDef);
                    AddContent(node, typeDef);
                    // Complex type with simple content: the permitted values come from the simple
                    // type it is built on.
                    if (typeDef->BaseType && !typeDef->BaseType->IsComplex)
                        ReadEnumerations(node, typeDef->BaseType);
                    break;
                default:
                    break;
                }
            }
        } else {
            node->IsAttribute = isAttribute;
            // A union allows the values of all its members, whether named in memberTypes or
            // written inline, so their lists are joined.
            if (typeDef->Derivation == TXsdDerivation::Union) {
                for (const TXsdType* member : typeDef->MemberTypes)
                    ReadEnumerationList(node, member);
                for (const TXsdType* member : typeDef->InlineMemberTypes)
                    ReadEnumerationList(node, member);
            } else
                ReadEnumerations(node, typeDef);
        }
        readLimit(node->MinLimit, typeDef->MinInclusive, typeDef->MinExclusive);
        readLimit(node->MaxLimit, typeDef->MaxInclusive, typeDef->MaxExclusive);
    } catch (...) {
        // Takes the half-built branch, children included, out of the parent before the error goes
        // on.
        delete node;
        throw;
    }
    return node;
}

void TXsdSchemaTree::AddAttributes(TDataNode* node, const TXsdType* type)
{
    // The base's attributes first; a restriction restates the attributes it
    // changes (each in the base's place) and drops those it prohibits.
    std::vector<const TXsdAttribute*> attributes;
    std::vector<const TXsdType*> chain;
    // Inserting at the front puts the most distant base first. The walk stops at a built-in or
    // simple type.
    for (const TXsdType* t = type; t && t->IsComplex && !t->IsBuiltIn && chain.size() < 1000; t = t->BaseType)
        chain.insert(chain.begin(), t);
    for (const TXsdType* t : chain)
        for (const TXsdAttribute* attribute : t->Attributes) {
            const auto same = std::find_if(attributes.begin(), attributes.end(), [&](const TXsdAttribute* a) {
                return a->Name == attribute->Name && a->Namespace == attribute->Namespace;
            });
            // For a base with attributes a and b and a restriction that prohibits b, the list
            // becomes a and the new b; the loop below then drops b by its "use". Replacing in
            // place keeps the base's order.
            const bool restated = same != attributes.end() && t->Derivation == TXsdDerivation::ComplexRestriction;
            if (restated)
                *same = attribute;
            else
                attributes.push_back(attribute);
        }
    for (const TXsdAttribute* attribute : attributes) {
        if (IsIgnored(attribute) || (attribute->Ref && IsIgnored(attribute->Ref))
            || attribute->Attr("use") == QLatin1String("prohibited"))
            continue;
        TDataNode* a = CreateDataTree(node, attribute->Namespace, attribute->Name, attribute->Type, true, false);
        if (!a)
            continue;
        // What the declaration says counts where the use itself says nothing.
        const TXsdAttribute* decl = attribute->Ref;
        const auto own = [&](const char* name) {
            return attribute->HasAttr(name) || !decl ? attribute->Attr(name) : decl->Attr(name);
        };
        // A default value set in the details takes precedence over the one in the schema. The cast
        // relies on the search being limited to that class.
        if (auto* d = static_cast<TAttrDefaultValue*>(SearchDetails(a, DetailsClass<TAttrDefaultValue>())))
            a->DefaultValue = d->DefaultValue;
        else
            a->DefaultValue = own("default");
        a->Required = attribute->Attr("use") == QLatin1String("required");
        if (decl)
            a->ReadAnnotation(decl);
        a->ReadAnnotation(attribute);
        // Has to follow the ReadAnnotation calls, as each of them overwrites FixedValue.
        a->FixedValue = own("fixed");
    }
}

// An extension is flattened: the base's content is added to the same node first and its own after
// it, which is the order XML Schema prescribes for instances.
void TXsdSchemaTree::AddContent(TDataNode* node, const TXsdType* type)
{
    // A restriction states its whole content: the base's is not added again.
    const TXsdType* base = type->BaseType;
    if (base && base->IsComplex && !base->IsBuiltIn && type->Derivation != TXsdDerivation::ComplexRestriction)
        AddContent(node, base);
    if (type->Compositor)
        AddCompositor(node, type->Compositor, false);
    else if (type->ContentGroup)
        AddGroup(node, type->ContentGroup, false);
}

// Needs the annotations to be read already, since "MinOcc" and "MaxOcc" in AppInfo override the
// attributes. For the maximum, a TMaxOccursDetails entry comes before both. Unbounded is stored as
// -1, so maxOccurs "unbounded" with "MaxOcc=10" gives 10, and without it -1. A null string leaves
// the node's value as it was.
void TXsdSchemaTree::SetOccurs(TDataNode* node, const QString& minOccurs, const QString& maxOccurs)
{
    bool ok = false;
    if (!minOccurs.isNull()) {
        node->MinOccurs = minOccurs.trimmed().toInt();
        const int appMin = TAnnotatedNode::ValueOf(node->AppInfo, QStringLiteral("MinOcc")).trimmed().toInt(&ok);
        if (ok)
            node->MinOccurs = appMin;
    }
    if (auto* d = static_cast<TMaxOccursDetails*>(SearchDetails(node, DetailsClass<TMaxOccursDetails>()))) {
        node->MaxOccurs = d->MaxOccurs;
        return;
    }
    if (maxOccurs.isNull())
        return;
    node->MaxOccurs = maxOccurs.trimmed() == QLatin1String("unbounded") ? -1 : maxOccurs.trimmed().toInt();
    const int appMax = TAnnotatedNode::ValueOf(node->AppInfo, QStringLiteral("MaxOcc")).trimmed().toInt(&ok);
    if (ok)
        node->MaxOccurs = appMax;
}

// A compositor gets a node of its own when it is a choice or when it is forced, that is, when it
// stands directly inside a choice. Otherwise its particles go straight into the parent. A choice
// of A and a sequence of B and C thus keeps B and C together under one sequence node, as a single
// alternative.
void TXsdSchemaTree::AddCompositor(TDataNode* parent, const TXsdCompositor* compositor, bool forced)
{
    if (IsIgnored(compositor))
        return;
    const bool choice = compositor->Kind == QLatin1String("choice");
    TDataNode* target = parent;
    if (choice || forced) {
        if (TerminatedIndex(parent))
            return;
        target = new TDataNode(parent);
        target->ReadAnnotation(compositor);
        target->SetTypeClass(compositor->Kind);
        SetOccurs(target, compositor->AttrOr("minOccurs", QStringLiteral("1")),
                  compositor->AttrOr("maxOccurs", QStringLiteral("1")));
    }
    AddCompositorContent(target, compositor, choice);
}

void TXsdSchemaTree::AddCompositorContent(TDataNode* parent, const TXsdCompositor* compositor, bool forced)
{
    for (const TXsdParticle& particle : compositor->Particles) {
        assertThat(particle.Node && particle.Node->parent == compositor->Node,
                   QStringLiteral("Частица не принадлежит своему компоновщику (%1)").arg(compositor->Where()));
        switch (particle.Kind) {
        case TXsdParticleKind::Element:
            AddElement(parent, particle.Element);
            break;
        case TXsdParticleKind::Group:
            AddGroup(parent, particle.Group, forced);
            break;
        case TXsdParticleKind::Compositor:
            AddCompositor(parent, particle.Compositor, forced);
            break;
        case TXsdParticleKind::Other:
            // The wildcard is recognised as the schemas of the formats write it.
            if (NodeName(particle.Node) == QLatin1String("xsd:any")) {
                // Has no NodeName; CloneNode looks for substitutes of such a child by this
                // TypeName instead.
                auto* any = new TDataNode(parent);
                any->SetTypeClass(QStringLiteral("any"));
                any->TypeName = QStringLiteral("any");
            }
            break;
        }
    }
}

void TXsdSchemaTree::AddGroup(TDataNode* parent, const TXsdGroupRef* group, bool forced)
{
    if (IsIgnored(group))
        return;
    const QString minOccurs = group->AttrOr("minOccurs", QStringLiteral("1"));
    const QString maxOccurs = group->AttrOr("maxOccurs", QStringLiteral("1"));
    TDataNode* target = parent;
    // A group reference that occurs exactly once dissolves into the parent. It needs a node when
    // it is one alternative of a choice or has occurrence limits that must be kept somewhere.
    if (forced || minOccurs != QLatin1String("1") || maxOccurs != QLatin1String("1")) {
        if (TerminatedIndex(parent))
            return;
        target = new TDataNode(parent);
        // Read from the general to the particular, so for the same source and language the
        // reference's documentation replaces that of the group and its compositor.
        if (group->Group->Compositor)
            target->ReadAnnotation(group->Group->Compositor);
        target->ReadAnnotation(group->Group);
        target->ReadAnnotation(group);
        target->SetTypeClass(QStringLiteral("group"));
        SetOccurs(target, minOccurs, maxOccurs);
    }
    if (group->Group->Compositor)
        AddCompositor(target, group->Group->Compositor, false);
}

void TXsdSchemaTree::AddElement(TDataNode* parent, const TXsdElement* element)
{
    if (IsIgnored(element) || (element->Ref && IsIgnored(element->Ref)))
        return;
    const TNames names = nodeNames(element->Namespace, element->Name);
    if (Terminated(parent, names))
        return;
    const QString minOccurs = element->AttrOr("minOccurs", QStringLiteral("1"));
    const QString maxOccurs = element->AttrOr("maxOccurs", QStringLiteral("1"));
    TDetailsList members;
    // Searched without a parent, by name alone, which is how LoadSchema files the members under
    // their head.
    SearchSubstitutions(nullptr, names, members);
    if (members.Count() == 0) {
        TDataNode* node =
            CreateDataTree(parent, element->Namespace, element->Name, element->Type, false, false);
        if (!node)
            return;
        if (element->Ref)
            node->ReadAnnotation(element->Ref);
        node->ReadAnnotation(element);
        // A reference cannot restate the value its global element fixes.
        if (element->Ref && !element->HasAttr("fixed"))
            node->FixedValue = element->Ref->Attr("fixed");
        SetOccurs(node, minOccurs, maxOccurs);
        // A single permitted value is as good as a fixed one: an enumeration with only "1.0" sets
        // FixedValue to "1.0".
        if (node->FixedValue.isEmpty() && node->EnumCount() == 1)
            node->FixedValue = node->EnumAt(0)->NodeName;
        return;
    }
    assertThat(element->Type && element->Type->IsComplex,
               QStringLiteral("Голова группы замены %1 имеет простой тип").arg(element->Name));
    // The element's place is taken by a choice that carries its occurrence limits and annotations;
    // the alternatives are the head itself, unless it or its type is abstract, and then the
    // registered members.
    auto* choice = new TDataNode(parent);
    choice->SetTypeClass(QStringLiteral("choice"));
    if (element->Ref)
        choice->ReadAnnotation(element->Ref);
    choice->ReadAnnotation(element);
    SetOccurs(choice, minOccurs, maxOccurs);
    const TXsdElement* head = element->Ref ? element->Ref : element;
    if (!head->Type->IsAbstract && head->Attr("abstract") != QLatin1String("true")) {
        if (TDataNode* own = CreateDataTree(choice, head->Namespace, head->Name, head->Type, false, false)) {
            own->IsSubstitution = true;
            own->ReadAnnotation(head);
        }
    }
    for (int i = 0; i < members.Count(); ++i) {
        auto* member = static_cast<TSubstitutionDetails*>(members.DetailsAt(i));
        // A copy is needed because the stored tree serves every use of the head, while a node has
        // one parent. Null means that a terminator cuts this member off here.
        if (TDataNode* copy = CloneNode(choice, member->Node()))
            copy->IsSubstitution = true;
    }
}

void TXsdSchemaTree::ReadEnumerationList(TDataNode* node, const TXsdType* type)
{
    for (xmlNodePtr facet : type->Enumerations)
        node->AddEnum(attrText(facet, "value"))->ReadAnnotation(facet);
}

// Works from the most basic type outwards: the base's values are read first, then each restriction
// narrows them in MergeEnumerations.
void TXsdSchemaTree::ReadEnumerations(TDataNode* node, const TXsdType* type)
{
    if (type->Derivation != TXsdDerivation::SimpleRestriction) {
        ReadEnumerationList(node, type);
        return;
    }
    assertThat(type->BaseType != nullptr, QStringLiteral("Ограничение без базового типа: %1").arg(type->Name));
    ReadEnumerations(node, type->BaseType);
    MergeEnumerations(node, type);
}

void TXsdSchemaTree::MergeEnumerations(TDataNode* node, const TXsdType* type)
{
    // A restriction by other facets only, such as a length, keeps the base's values.
    if (type->Enumerations.empty())
        return;
    QList<TAnnotatedNode*>& entries = node->Enums();
    QList<TAnnotatedNode*> rebuilt;
    // The result has the values and order of the restriction. With A, B, C in the base and C, A
    // here, the list becomes C, A and B is deleted. Entries found in the base are reused, so their
    // annotations stay and the new ones are added to them.
    for (xmlNodePtr facet : type->Enumerations) {
        const QString value = attrText(facet, "value");
        const auto base = std::find_if(entries.begin(), entries.end(),
                                       [&](const TAnnotatedNode* e) { return e->NodeName == value; });
        TAnnotatedNode* entry = nullptr;
        if (base != entries.end()) {
            entry = *base;
            entries.erase(base);
        } else {
            entry = new TAnnotatedNode();
            entry->NodeName = value;
        }
        entry->ReadAnnotation(facet);
        rebuilt.append(entry);
    }
    // Reused entries were taken out of this list above, so only the values that the restriction
    // dropped are deleted.
    qDeleteAll(entries);
    entries = rebuilt;
}

TDataNode* TXsdSchemaTree::CloneNode(TDataNode* parent, const TDataNode* node)
{
    // Counted and bounded as the tree is made: a schema's uses of its types
    // may multiply, and a copy of a node under itself would never end.
    const TTreeLevel level(FSchemas.empty() ? QString() : FSchemas.front()->FileName);
    // Taken before the copy joins the parent, which may be the node itself.
    const QList<TDataNode*> children = node->ItemsList();
    TNames names;
    if (!node->NodeName.isEmpty())
        names = nodeNames(node->NodeNameNS, node->NodeName);
    else
        names.NodeName = QString::number(parent ? parent->Count() : 0);
    // Terminators are checked again because the copy stands in another place than the original; an
    // unnamed node is looked up by the index it is about to get.
    if (Terminated(parent, names))
        return nullptr;

    TDataNode* copy = node->NewOfSameClass(parent);
    copy->AppInfo = node->AppInfo;
    copy->Docs = node->Docs;
    for (int i = 0; i < node->EnumCount(); ++i) {
        const TAnnotatedNode* entry = node->EnumAt(i);
        TAnnotatedNode* e = copy->AddEnum(entry->NodeName);
        e->AppInfo = entry->AppInfo;
        e->Docs = entry->Docs;
    }
    copy->DefaultValue = node->DefaultValue;
    copy->FixedValue = node->FixedValue;
    copy->MaxOccurs = node->MaxOccurs;
    copy->MinOccurs = node->MinOccurs;
    copy->NodeName = node->NodeName;
    copy->NodeNameNS = node->NodeNameNS;
    copy->Required = node->Required;
    copy->SetTypeClass(node->TypeClass());
    copy->TypeName = node->TypeName;
    copy->TypeNameNS = node->TypeNameNS;
    copy->IsAbstract = node->IsAbstract;
    copy->IsAttribute = node->IsAttribute;
    copy->IsSubstitution = node->IsSubstitution;
    copy->MinLimit = node->MinLimit;
    copy->MaxLimit = node->MaxLimit;
    copy->ExplicitCaption = node->ExplicitCaption;

    if (node->SelfRef) {
        const TDataNode* from = node;
        TDataNode* to = copy;
        // Finds the counterpart of the recursion target by climbing both trees in step: a SelfRef
        // two parents above the original gives one two parents above the copy. If either chain
        // ends first, the copy is removed and the call fails.
        while (from != node->SelfRef) {
            from = from->Parent();
            to = to->Parent();
            if (!from || !to) {
                delete copy;
                throw EAssertionFailed(QStringLiteral("Нарушена цепочка рекурсии при копировании узла %1")
                                           .arg(node->NodeName));
            }
        }
        copy->SelfRef = to;
        return copy;
    }
    if (!copy->NodeName.isEmpty()) {
        // In its new place the copy may stand under a node of its own type even though the
        // original did not. It then becomes a recursive leaf and its children are not copied.
        copy->SelfRef = findAncestorOfType(parent, copy->TypeNameNS, copy->TypeName);
        if (copy->SelfRef)
            return copy;
    }
    for (const TDataNode* child : children) {
        // Already an alternative of a choice, so it is copied as it stands; searching again would
        // wrap it in another choice.
        if (child->IsSubstitution) {
            CloneNode(copy, child);
            continue;
        }
        TNames childNames;
        if (!child->NodeName.isEmpty())
            childNames = nodeNames(child->NodeNameNS, child->NodeName);
        else {
            childNames.TypeNameNS = child->TypeNameNS;
            childNames.TypeName = child->TypeName;
        }
        TDetailsList members;
        SearchSubstitutions(copy, childNames, members);
        if (members.Count() >= 2) {
            // Same arrangement as in AddElement: the choice takes over the child's limits and
            // annotations, with the child itself as the first alternative. Marking the
            // alternatives as substitutions keeps a later copy from expanding them again.
            auto* choice = new TDataNode(copy);
            choice->SetTypeClass(QStringLiteral("choice"));
            choice->MaxOccurs = child->MaxOccurs;
            choice->MinOccurs = child->MinOccurs;
            choice->AppInfo = child->AppInfo;
            choice->Docs = child->Docs;
            if (TDataNode* own = CloneNode(choice, child))
                own->IsSubstitution = true;
            for (int i = 0; i < members.Count(); ++i) {
                auto* member = static_cast<TSubstitutionDetails*>(members.DetailsAt(i));
                assertThat(member->NodeOrNull() != nullptr,
                           QStringLiteral("Не смог создать дерево для типа ")
                               + (member->TypeDef() ? member->TypeDef()->Name : QString()));
                if (TDataNode* m = CloneNode(choice, member->NodeOrNull()))
                    m->IsSubstitution = true;
            }
        } else if (members.Count() == 1 && child->DataType() == dtAny)
            CloneNode(copy, static_cast<TSubstitutionDetails*>(members.DetailsAt(0))->Node());
        else
            CloneNode(copy, child);
    }
    return copy;
}
