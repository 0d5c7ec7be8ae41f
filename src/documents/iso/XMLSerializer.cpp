#include "documents/iso/XMLSerializer.h"

#include "core/orm/CoreDB.h"
#include "core/orm/CoreSerializationAttributes.h"

#include <libxml/tree.h>

#include <limits>
#include <unordered_set>
#include <vector>

namespace {

using TNodes = std::vector<xmlNodePtr>;

const xmlChar* X(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

// The node name of a class and whether reading needs its element.
struct TNodeName
{
    QString name;
    bool required = false;
};

TNodeName NodeNameOf(const TRttiClass& type)
{
    if (const NodeNameAttribute* a = FindTypeAttribute<NodeNameAttribute>(type))
        return {a->Name(), a->Required()};
    return {type.Name, false};
}

// An attribute of the property: its own, else that of the nearest ancestor
// declaration of the same name, and no further.
template <class A>
const A* XmlAttribute(const TRttiProperty& property)
{
    if (const A* own = FindAttributeByClass<A>(property.Attributes))
        return own;
    if (!property.DeclaringClass)
        return nullptr;
    for (const TRttiClass* c = property.DeclaringClass().ParentClass(); c; c = c->ParentClass())
        if (const TRttiProperty* ancestor = c->FindDeclaredProperty(property.Name))
            return FindAttributeByClass<A>(ancestor->Attributes);
    return nullptr;
}

std::vector<const TRttiProperty*> XmlProperties(const TRttiClass& type)
{
    std::vector<const TRttiProperty*> result;
    for (const TRttiProperty* p : type.GetProperties())
        if (!XmlAttribute<XMLNotMappedAttribute>(*p))
            result.push_back(p);
    return result;
}

QString PathOf(const TRttiProperty& property)
{
    const XMLPathAttribute* a = XmlAttribute<XMLPathAttribute>(property);
    return a ? a->Path() : QString();
}

QStringList StepsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// An unprefixed step names an element in no namespace or in a default one.
bool Matches(xmlNodePtr node, const QByteArray& step)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(step)) == 0
           && (!node->ns || !node->ns->prefix);
}

// The nodes that the path selects below the node, in document order; the node
// itself for an empty path.
TNodes Select(xmlNodePtr from, const QString& path)
{
    TNodes current{from};
    for (const QString& step : StepsOf(path)) {
        const QByteArray name = step.toUtf8();
        TNodes next;
        for (xmlNodePtr node : current)
            for (xmlNodePtr child = node->children; child; child = child->next)
                if (Matches(child, name))
                    next.push_back(child);
        current.swap(next);
    }
    return current;
}

xmlNodePtr First(xmlNodePtr from, const QString& path)
{
    const TNodes nodes = Select(from, path);
    return nodes.empty() ? nullptr : nodes.front();
}

// The element of an object named `name` below the parent: the first one, the
// parent itself for an empty name; nullptr when there is none.
xmlNodePtr FindElement(xmlNodePtr parent, const QString& name)
{
    return name.isEmpty() ? parent : First(parent, name);
}

QString TextOf(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return text;
}

void SetText(xmlNodePtr node, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    xmlChar* escaped = xmlEncodeSpecialChars(node->doc, X(bytes));
    xmlNodeSetContent(node, escaped);
    xmlFree(escaped);
}

bool IsStringKind(TTypeKind kind)
{
    return kind == tkString || kind == tkLString || kind == tkWString || kind == tkUString;
}

// A signed 64-bit decimal number, or nothing.
bool ParseInt64(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

ERequiredNodeNotFoundException::ERequiredNodeNotFoundException(const QString& nodeName)
    : Exception(QStringLiteral("Узел %1 не найден в документе.").arg(nodeName)), FNodeName(nodeName)
{
}

struct TXMLSerializer::Impl
{
    TXmlDomDocument& document;
    // Elements this Serialize call created: a list replaces only the item
    // elements that were there before, not one that a property of the same
    // object has just written (an instruction's own vote under VoteDtls).
    std::unordered_set<xmlNodePtr> created;

    xmlDocPtr Doc() const { return static_cast<xmlDocPtr>(document.Handle()); }
    xmlNodePtr DocNode() const { return reinterpret_cast<xmlNodePtr>(Doc()); }

    // --- reading ---

    void Read(TOrmObject& object, xmlNodePtr parent)
    {
        if (auto* list = dynamic_cast<ISerializableCollection*>(&object)) {
            ReadList(*list, parent);
            return;
        }
        const TNodeName node = NodeNameOf(object.ClassType());
        xmlNodePtr element = FindElement(parent, node.name);
        if (!element) {
            if (node.required)
                throw ERequiredNodeNotFoundException(node.name);
            return;
        }
        ReadElement(object, element);
    }

    // The object's properties from its own element.
    void ReadElement(TOrmObject& object, xmlNodePtr element)
    {
        for (const TRttiProperty* p : XmlProperties(object.ClassType())) {
            const QString path = PathOf(*p);
            xmlNodePtr at = path.isEmpty() ? element : First(element, path);
            if (at)
                ReadProperty(object, *p, at);
        }
    }

    void ReadProperty(TOrmObject& object, const TRttiProperty& p, xmlNodePtr at)
    {
        if (p.Kind == tkClass) {
            if (TOrmObject* nested = p.ObjectGetter ? p.ObjectGetter(object) : nullptr)
                Read(*nested, at);
            return;
        }
        if (!p.Setter)
            return;
        const QString text = TextOf(at);
        switch (p.Kind) {
        case tkInteger: case tkInt64: {
            // A number the property cannot hold is no value for it, as a text
            // that is no number is not: it is not cut to fit.
            qint64 value = 0;
            if (ParseInt64(text, value)
                && (p.Kind == tkInt64 || (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())))
                p.Setter(object, value);
            break;
        }
        case tkChar: case tkWChar:
            if (text.size() == 1)
                p.Setter(object, text);
            break;
        case tkVariant:
            p.Setter(object, text);
            break;
        default:
            if (IsStringKind(p.Kind))
                p.Setter(object, text);
            break;
        }
    }

    void ReadList(ISerializableCollection& list, xmlNodePtr parent)
    {
        list.Clear();
        const TRttiClass& itemClass = list.GetItemClass();
        // One pass over the parent's children: a list of thousands of items
        // must not search them again for each item.
        for (xmlNodePtr element : Select(parent, NodeNameOf(itemClass).name)) {
            std::unique_ptr<TOrmObject> item = itemClass.CreateInstance();
            ReadElement(*item, element);
            list.Add(std::move(item));
        }
    }

    // --- writing ---

    void Write(TOrmObject& object, xmlNodePtr parent)
    {
        if (auto* list = dynamic_cast<ISerializableCollection*>(&object)) {
            WriteList(*list, parent);
            return;
        }
        const QString name = NodeNameOf(object.ClassType()).name;
        xmlNodePtr element = FindElement(parent, name);
        WriteProperties(object, element ? element : Append(parent, name));
    }

    void WriteProperties(TOrmObject& object, xmlNodePtr element)
    {
        for (const TRttiProperty* p : XmlProperties(object.ClassType())) {
            xmlNodePtr at = MakePath(element, PathOf(*p));
            WriteProperty(object, *p, at);
        }
    }

    void WriteProperty(TOrmObject& object, const TRttiProperty& p, xmlNodePtr at)
    {
        if (p.Kind == tkClass) {
            if (TOrmObject* nested = p.ObjectGetter ? p.ObjectGetter(object) : nullptr)
                Write(*nested, at);
            return;
        }
        if (!p.Getter)
            return;
        switch (p.Kind) {
        case tkInteger: case tkInt64:
            SetText(at, QString::number(p.Getter(object).toLongLong()));
            break;
        case tkChar: case tkWChar: case tkVariant: {
            const QVariant value = p.Getter(object);
            SetText(at, value.isNull() ? QString() : value.toString());
            break;
        }
        default:
            if (IsStringKind(p.Kind))
                SetText(at, p.Getter(object).toString());
            break;
        }
    }

    void WriteList(ISerializableCollection& list, xmlNodePtr parent)
    {
        const QString name = NodeNameOf(list.GetItemClass()).name;
        if (!name.isEmpty()) {
            for (xmlNodePtr old : Select(parent, name)) {
                if (created.count(old))
                    continue;
                xmlUnlinkNode(old);
                xmlFreeNode(old);
            }
        }
        // Each item in an element of its own, appended after what is there.
        const std::unique_ptr<IObjectEnumerator> items = list.GetEnumerator();
        while (items->MoveNext()) {
            TOrmObject* item = items->GetCurrent();
            if (!item)
                continue;
            if (name.isEmpty())
                Write(*item, parent);
            else
                WriteProperties(*item, Append(parent, name));
        }
    }

    // The node at the path below the element, each missing step created.
    xmlNodePtr MakePath(xmlNodePtr element, const QString& path)
    {
        xmlNodePtr node = element;
        for (const QString& step : StepsOf(path)) {
            xmlNodePtr next = First(node, step);
            node = next ? next : Append(node, step);
        }
        return node;
    }

    // A new element of that name, the parent's last child.
    xmlNodePtr Append(xmlNodePtr parent, const QString& name)
    {
        const QByteArray bytes = name.toUtf8();
        if (name.isEmpty() || xmlValidateName(X(bytes), 0) != 0)
            throw EXmlDomError(QStringLiteral("Недопустимое имя элемента XML «%1»").arg(name));
        if (parent == DocNode() && xmlDocGetRootElement(Doc()))
            throw EXmlDomError(QStringLiteral("Документ XML уже имеет корневой элемент, «%1» не добавлен").arg(name));
        xmlNsPtr ns = parent->type == XML_ELEMENT_NODE && parent->ns && !parent->ns->prefix ? parent->ns : nullptr;
        xmlNodePtr element = xmlNewDocNode(Doc(), ns, X(bytes), nullptr);
        if (parent == DocNode())
            xmlDocSetRootElement(Doc(), element);
        else
            xmlAddChild(parent, element);
        created.insert(element);
        return element;
    }
};

TXMLSerializer::TXMLSerializer(TXmlDomDocument& document) : m_impl(new Impl{document, {}})
{
}

TXMLSerializer::~TXMLSerializer() = default;

void TXMLSerializer::Serialize(TOrmObject& object)
{
    m_impl->created.clear();
    m_impl->Write(object, m_impl->DocNode());
    m_impl->created.clear();
}

void TXMLSerializer::Deserialize(TOrmObject& object)
{
    m_impl->Read(object, m_impl->DocNode());
}
