/*
 * Wraps one libxml2 tree with loading, saving, path lookup, typed access to element text, dataset
 * exchange, XSL transformation and schema validation. The object owns the tree in FDoc and, for
 * some loads, the arena its nodes were allocated from. ReplaceDocument swaps in a loaded or
 * transformed tree and frees the old one, so node pointers taken earlier become invalid. Path
 * lookups go through WalkPath, which applies a search step to the words of a path, and the value
 * readers and ForceNodes build on them. The outcome of the last load stays in FParseError, whether
 * or not an exception was raised.
 */
#include "xml/XMLDocHelper.h"

#include "core/data/DataSet.h"
#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"
#include "xml/EmptyElementScan.h"
#include "xml/OutsideXml.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlNames.h"
#include "xml/XslTransform.h"
#include "core/text/XsdDateTime.h"
#include "xml/XsdValidation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <libxml/xmlerror.h>

#include <vector>

namespace {

// Schema location attributes are looked up by this URI, so the prefix a document binds to it does
// not matter.
const char* const XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The prefix and local part of "prefix:local" (no prefix: empty).
void SplitQualifiedName(const QString& name, QString& prefix, QString& local)
{
    // The first colon divides: "a:b:c" gives the prefix "a" and the local part "b:c".
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    prefix = colon < 0 ? QString() : name.left(colon);
    local = colon < 0 ? name : name.mid(colon + 1);
}

// "xmlns" and "xmlns:p" name namespace declarations, not attributes; the
// prefix declared (empty for the default namespace) goes to prefix.
bool IsNamespaceDeclaration(const QString& attrName, QString& prefix)
{
    if (attrName == QLatin1String("xmlns")) {
        prefix.clear();
        return true;
    }
    if (attrName.startsWith(QLatin1String("xmlns:"))) {
        // "xmlns:" is six characters long, so "xmlns:p" gives "p".
        prefix = attrName.mid(6);
        return true;
    }
    return false;
}

// Looks at the node's own declarations, not at those inherited from ancestors. The default
// namespace is the record whose prefix is null.
xmlNsPtr DeclarationOf(xmlNodePtr node, const QString& prefix)
{
    const QByteArray p = prefix.toUtf8();
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        if (prefix.isEmpty() ? ns->prefix == nullptr : (ns->prefix && p == reinterpret_cast<const char*>(ns->prefix)))
            return ns;
    return nullptr;
}

// The name as written, prefix included: attributes are compared by prefix here, not by namespace
// URI.
QString AttributeName(const xmlAttr* attr)
{
    const QString local = FromXmlChars(attr->name);
    return attr->ns && attr->ns->prefix ? FromXmlChars(attr->ns->prefix) + QLatin1Char(':') + local : local;
}

xmlAttrPtr FindAttribute(xmlNodePtr node, const QString& attrName)
{
    // Only elements have attributes (a compactly parsed text keeps its text where they would be).
    for (xmlAttrPtr attr = node && node->type == XML_ELEMENT_NODE ? node->properties : nullptr; attr; attr = attr->next)
        if (AttributeName(attr) == attrName)
            return attr;
    return nullptr;
}

// Compares the record's address rather than its URI, because the question is whether some element
// or attribute still points at this very record and would be left dangling if it were freed.
bool UsesNamespace(const xmlNode* node, const xmlNs* ns)
{
    if (node->ns == ns)
        return true;
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next)
        if (attr->ns == ns)
            return true;
    for (const xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && UsesNamespace(child, ns))
            return true;
    return false;
}

// True where a document built in memory would read back differently once
// saved: an element without namespace under a default namespace (saved without
// xmlns="", it joins that namespace). Parsed documents never have one.
bool ReadsBackDifferently(const xmlNode* root)
{
    // Depth first without recursion; inScope holds, per open level, whether a
    // default namespace is in force there.
    std::vector<bool> inScope{false};
    // For example, AppendChild creates elements without a namespace; put under a root with
    // xmlns="u", such an element makes the result true.
    const xmlNode* node = root;
    while (node) {
        bool defaultInScope = inScope.back();
        // The node's own declaration overrides the inherited state; xmlns="" (an empty href) ends
        // the default namespace for the subtree.
        for (const xmlNs* ns = node->nsDef; ns; ns = ns->next)
            if (!ns->prefix)
                defaultInScope = ns->href && *ns->href;
        if (!node->ns && defaultInScope)
            return true;
        const xmlNode* next = FirstChildElement(node);
        if (next) {
            inScope.push_back(defaultInScope);
        } else {
            // Climbs until an ancestor has a following element, dropping one level of inScope per
            // step, so that back() is again the state inherited by the node visited next. The
            // climb stops at the root, whose siblings are not visited.
            while (node != root && !(next = NextElement(node))) {
                node = node->parent;
                inScope.pop_back();
            }
        }
        node = node == root && !next ? nullptr : next;
    }
    return false;
}

QString NotFoundText(const QString& path)
{
    return QStringLiteral("Не найден элемент XML ") + path;
}

// Being noreturn, it lets GetISODate and GetISODateTime end in a catch block without a return
// value.
[[noreturn]] void BadIsoText(const char* typeName, xmlNodePtr node, const QString& text)
{
    const QString name = NodeName(node);
    throw EParserError(QStringLiteral("Ошибка при преобразовании к типу <%1> значения тэга <%2>%3</%2>")
                           .arg(QString::fromUtf8(typeName), name, text));
}

// Day, month and year of "d.m.y" and hours, minutes and seconds of "h:n:s" (the
// first three words of each); nothing when a word is missing or out of range.
bool ReadStdDateTime(const QString& dateText, const QString& timeText, QDateTime& result)
{
    // Empty parts are skipped and words after the third are ignored.
    const QStringList d = dateText.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList t = timeText.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (d.size() < 3 || t.size() < 3)
        return false;
    int v[6] = {};
    const QString words[6] = {d[0], d[1], d[2], t[0], t[1], t[2]};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = words[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    // The words come as day, month, year: "01.02.2024" becomes QDate(2024, 2, 1). The result is
    // assigned after both checks, so it stays untouched on failure.
    const QDate date(v[2], v[1], v[0]);
    const QTime time(v[3], v[4], v[5]);
    if (!date.isValid() || !time.isValid())
        return false;
    result = QDateTime(date, time);
    return true;
}

// Upper-cases the name and drops everything up to the first dot: "t.Name" gives "NAME".
QString FieldElementName(const QString& fieldName)
{
    const QString upper = fieldName.toUpper();
    const qsizetype dot = upper.indexOf(QLatin1Char('.'));
    return dot < 0 ? upper : upper.mid(dot + 1);
}

bool IsDateFieldType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime;
}

// A number text with "." as the separator, else with ","; false when neither reads.
bool ReadNumberText(const QString& text, TBcd& value)
{
    bool ok = false;
    value = TBcd::fromString(text, &ok);
    // The replacement works on a copy, so the caller's text keeps its comma.
    if (!ok)
        value = TBcd::fromString(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok;
}

// Shared by ResetSiblingWalk and NextSiblingNamed. There is one flag per thread, so two sibling
// walks on the same thread cannot be interleaved.
thread_local bool t_siblingWalkStarted = false;

} // namespace

// An empty result has two meanings: a null value leaves supported true, an unsupported type sets
// it to false. Callers must check the flag before using the text.
QString XmlValueText(const QVariant& value, bool& supported)
{
    supported = true;
    if (!value.isValid() || value.isNull())
        return QString();
    // Compared by metatype ahead of the switch, since the id of a custom type is assigned at run
    // time and cannot be a case label.
    if (value.metaType() == QMetaType::fromType<TBcd>())
        return value.value<TBcd>().round(4).toString();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toString();
    case QMetaType::Char:
        // A char is written as its numeric code: 'A' gives "65".
        return QString::number(int(value.value<char>()));
    case QMetaType::Double:
    case QMetaType::Float:
        return TBcd::fromDouble(value.toDouble()).round(4).toString();
    case QMetaType::QDate:
        return DateToIsoXml(value.toDate());
    case QMetaType::QDateTime:
        return DateToIsoXml(value.toDateTime());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        supported = false;
        return QString();
    }
}

// --- the document ---

TXMLDocHelper::TXMLDocHelper()
{
    InitXmlLibraries();
}

TXMLDocHelper::~TXMLDocHelper()
{
    // The destructor body runs before the members are destroyed, so the tree is freed while the
    // arena holding its nodes still exists.
    xmlFreeDoc(FDoc);
}

// Creates an empty document on first use. Root() does not, and returns nullptr while nothing has
// been loaded or built.
xmlDocPtr TXMLDocHelper::Intf()
{
    if (!FDoc)
        FDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    return FDoc;
}

xmlNodePtr TXMLDocHelper::Root() const
{
    return FDoc ? xmlDocGetRootElement(FDoc) : nullptr;
}

// Takes ownership of doc; a null doc leaves the helper empty.
void TXMLDocHelper::ReplaceDocument(xmlDocPtr doc, std::unique_ptr<TXmlArena> arena)
{
    // Without this check, passing the current document would free it and then keep the dangling
    // pointer.
    if (doc == FDoc)
        return;
    xmlFreeDoc(FDoc);
    FDoc = doc;
    // The old document's arena goes only now that the document is freed.
    FArena = std::move(arena);
}

void TXMLDocHelper::LoadFromFile(const QString& source, bool raiseOnParseError)
{
    TXMLParseError error;
    std::unique_ptr<TXmlArena> arena = FOwnMemory ? TXmlArena::Open() : nullptr;
    xmlDocPtr doc = nullptr;
    {
        // The scope ends right after the parse, so allocations made later do not come from the
        // arena.
        const TXmlArena::TScope scope(arena.get());
        // Short texts kept inside their nodes: fewer blocks for a document only read.
        doc = ParseXmlFile(source, error, FOwnMemory ? OutsideParseOptions | XML_PARSE_COMPACT : OutsideParseOptions);
    }
    if (arena) {
        // The thread's record of the last fault may hold texts cut from the
        // arena: it is let go before the arena can be.
        xmlResetLastError();
        if (!doc)
            arena.reset();
    }
    FParseError = error;
    // The old document is replaced even when parsing failed, so after an exception the helper is
    // empty rather than holding its former content.
    ReplaceDocument(doc, std::move(arena));
    if (!doc && raiseOnParseError)
        throw Exception(QStringLiteral("failed to parse XML document [FileName: %1, Error: %2]").arg(source, error.Reason));
}

// Switching on twice keeps the existing parser, which LoadFromString then reuses from call to
// call.
void TXMLDocHelper::SetKeepParser(bool value)
{
    if (!value)
        FParser.reset();
    else if (!FParser)
        FParser = std::make_unique<TXmlMemoryParser>();
}

void TXMLDocHelper::LoadFromString(const QString& source)
{
    // The text is read as the characters it holds (nothing lost to a code
    // page); the encoding its declaration names is kept for saving.
    TXMLParseError error;
    // The bytes handed over are UTF-8 whatever the declaration says. Without XML_PARSE_IGNORE_ENC
    // a text declaring windows-1251 would be decoded by that code page and garbled.
    const int options = SafeParseOptions | XML_PARSE_IGNORE_ENC;
    xmlDocPtr doc = FParser ? FParser->Parse(source.toUtf8(), QString(), "UTF-8", error, options)
                            : ParseXmlMemory(source.toUtf8(), QString(), "UTF-8", error, options);
    if (doc) {
        const QString declared = DeclaredEncoding(source);
        // The parser's encoding name gives way to the declared one, which SerializedBytes later
        // uses. The field belongs to libxml2, hence xmlFree and xmlStrdup.
        xmlFree(const_cast<xmlChar*>(doc->encoding));
        doc->encoding = declared.isEmpty() ? nullptr : xmlStrdup(XmlChars(declared.toUtf8()));
    }
    FParseError = error;
    ReplaceDocument(doc);
    // With FValidateOnParse off a failure is silent: the caller learns of it from FParseError or
    // from a missing root.
    if (!doc && FValidateOnParse)
        throw EXMLParse(error);
}

bool TXMLDocHelper::LoadWithoutErrors() const
{
    // Both conditions are needed: a helper that has loaded nothing has no parse error either, but
    // it has no root.
    return FParseError.ErrorCode == 0 && Root() != nullptr;
}

QByteArray TXMLDocHelper::SerializedBytes()
{
    xmlDocPtr doc = Intf();
    xmlChar* bytes = nullptr;
    int size = 0;
    // A document without an encoding is written as UTF-8. The final 0 turns off formatting, so no
    // indentation is added to the content.
    xmlDocDumpFormatMemoryEnc(doc, &bytes, &size, doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8",
                              0);
    // QByteArray copies the data, so libxml2's buffer can be freed before the check. The pointer
    // is compared with null afterwards but not read.
    const QByteArray result(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
    xmlFree(bytes);
    if (!bytes)
        throw Exception(QStringLiteral("XML документ не записан в кодировке «%1»").arg(FromXmlChars(doc->encoding)));
    return result;
}

void TXMLDocHelper::SaveToStream(QIODevice& stream, bool overwrite)
{
    // Validation comes before the first byte is written, so a document that fails it leaves the
    // stream untouched.
    if (FValidateOnSave) {
        const TXMLParseError error = ValidateBySchemaLocation();
        if (error.ErrorCode != 0)
            throw EXMLParse(error);
    }
    const QByteArray bytes = SerializedBytes();
    // Appending moves to the end of the stream; otherwise writing starts at the current position
    // and nothing is truncated.
    if (!overwrite)
        stream.seek(stream.size());
    if (stream.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Не удалось записать XML документ: %1").arg(stream.errorString()));
}

void TXMLDocHelper::SaveToFile(const QString& fileName, bool overwrite)
{
    // Appending opens the existing file in place. When the file does not exist yet, the request
    // falls through to the path that creates a new one.
    if (!overwrite && QFileInfo::exists(fileName)) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadWrite))
            throw Exception(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(fileName, file.errorString()));
        SaveToStream(file, false);
        return;
    }
    // Written whole or not at all.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Не удалось создать файл «%1»: %2").arg(fileName, file.errorString()));
    SaveToStream(file, true);
    if (!file.commit())
        throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, file.errorString()));
}

QString TXMLDocHelper::AsString()
{
    // A document without nodes gives an empty string instead of a bare XML declaration. Intf()
    // also makes sure that FDoc is not null below.
    if (!Intf()->children)
        return QString();
    return DecodeXmlBytes(SerializedBytes(), FromXmlChars(FDoc->encoding));
}

QString TXMLDocHelper::BlankText(const QString& baseElement, bool upCase, bool isDOCTYPE)
{
    const QString name = upCase ? baseElement.toUpper() : baseElement;
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n\r");
    if (isDOCTYPE)
        text += QStringLiteral("<!DOCTYPE ") + name + QStringLiteral(">\n\r");
    // For "Doc" with upCase and isDOCTYPE the text is the declaration, "<!DOCTYPE DOC>" and
    // "<DOC/>". The encoding it names becomes the one used for saving.
    return text + QLatin1Char('<') + name + QStringLiteral("/>");
}

void TXMLDocHelper::PrepareBlank(const QString& baseElement, bool upCase, bool isDOCTYPE)
{
    // The setting stays off after the call, so later LoadFromString calls on this object do not
    // raise either.
    FValidateOnParse = false;
    LoadFromString(BlankText(baseElement, upCase, isDOCTYPE));
}

// --- navigation ---

xmlNodePtr TXMLDocHelper::StartNode(xmlNodePtr rootNode)
{
    // A null node stands for the root element, which lets callers search or build from the top
    // without fetching it first.
    return rootNode ? rootNode : Root();
}

// Follows a path word by word, taking the node that step returns. There is no backtracking: if the
// first match for "A" has no "B", a second "A" is not tried.
xmlNodePtr TXMLDocHelper::WalkPath(xmlNodePtr rootNode, const QString& nodeName, bool includeSelf,
                                   const std::function<xmlNodePtr(xmlNodePtr, const QString&)>& step)
{
    xmlNodePtr start = StartNode(rootNode);
    if (!start)
        return nullptr;
    const QStringList words = PathWords(nodeName);
    xmlNodePtr current = start;
    for (qsizetype i = 0; i < words.size() && current; ++i) {
        // With includeSelf and a start node <A>, the path "A\\B" skips its first word and looks
        // for "B" below the start. Without includeSelf it would look for an "A" inside <A>.
        if (i == 0 && includeSelf && TNameTest(words[i], FDoc).Matches(current))
            continue; // the first word names the start node itself
        current = step(current, words[i]);
    }
    // Last resort: the start node is returned when its name equals the entire path text.
    if (!current && includeSelf && NodeName(start) == nodeName)
        return start;
    return current;
}

xmlNodePtr TXMLDocHelper::FindStep(xmlNodePtr current, const QString& word, int maxDepth)
{
    // The two-level search: a child, or else (with maxDepth 0) a child of a
    // child that does not match, in document order.
    const TNameTest test(word, FDoc);
    // Given <r><x><W/></x><W/></r> and the word "W", maxDepth 0 returns the one inside x, because
    // x's children are examined before x's next sibling. Any other maxDepth returns the one
    // directly under r.
    for (xmlNodePtr child = current->children; child; child = child->next) {
        if (test.Matches(child))
            return child;
        if (maxDepth == 0)
            for (xmlNodePtr grandchild = child->children; grandchild; grandchild = grandchild->next)
                if (test.Matches(grandchild))
                    return grandchild;
    }
    return nullptr;
}

// Unlike FindStep it ignores case and searches depth first to any level; here maxDepth 0 means no
// limit.
xmlNodePtr TXMLDocHelper::FindStepDepth(xmlNodePtr current, const QString& word, int maxDepth)
{
    const TNameTest test(word, FDoc, Qt::CaseInsensitive);
    const std::function<xmlNodePtr(xmlNodePtr, int)> search = [&](xmlNodePtr parent, int level) -> xmlNodePtr {
        for (xmlNodePtr child = FirstChildElement(parent); child; child = NextElement(child)) {
            if (test.Matches(child))
                return child;
            // Children of the start are level 1, so maxDepth 1 stops at them and maxDepth 2 also
            // reaches their children.
            if (maxDepth == 0 || level < maxDepth)
                if (xmlNodePtr found = search(child, level + 1))
                    return found;
        }
        return nullptr;
    };
    return search(current, 1);
}

xmlNodePtr TXMLDocHelper::NodeByName(xmlNodePtr rootNode, const QString& nodeName, int maxDepth, bool includeSelf)
{
    return WalkPath(rootNode, nodeName, includeSelf,
                    [&](xmlNodePtr current, const QString& word) { return FindStep(current, word, maxDepth); });
}

xmlNodePtr TXMLDocHelper::NodeByNameDepth(xmlNodePtr rootNode, const QString& nodeName, int maxDepth, bool includeSelf)
{
    return WalkPath(rootNode, nodeName, includeSelf,
                    [&](xmlNodePtr current, const QString& word) { return FindStepDepth(current, word, maxDepth); });
}

// Searches with maxDepth 0, so a match one level below the direct children counts as existing at
// every word of the path.
bool TXMLDocHelper::NodeExists(xmlNodePtr rootNode, const QString& nodeName)
{
    return NodeByName(rootNode, nodeName, 0, false) != nullptr;
}

// The search begins at the parent, so childNode itself is not considered, and it ends at the
// document node, which is not an element.
xmlNodePtr TXMLDocHelper::NamedParent(xmlNodePtr childNode, const QString& rootName)
{
    for (xmlNodePtr parent = childNode ? childNode->parent : nullptr; parent && parent->type == XML_ELEMENT_NODE;
         parent = parent->parent)
        if (NodeName(parent) == rootName)
            return parent;
    return nullptr;
}

QString TXMLDocHelper::GetNodePathName(xmlNodePtr rootNode, const QString& nodeName)
{
    const QString name = NodeName(rootNode);
    return nodeName.isEmpty() ? name : name + QLatin1Char('/') + nodeName;
}

xmlNodePtr TXMLDocHelper::ForceNodes(xmlNodePtr rootNode, const QStringList& names, bool searchExisting,
                                     bool useNamespace)
{
    return ForceNodesUsing(rootNode, names, searchExisting, [&](xmlNodePtr parent, const QString& name) {
        return useNamespace ? AppendChildNS(parent, name) : AppendChild(parent, name);
    });
}

// Walks down the names that exist and has create add the rest. If "A" exists under the start but
// holds no "B", then {A, B, C} reuses A and creates B and C inside it.
xmlNodePtr TXMLDocHelper::ForceNodesUsing(xmlNodePtr rootNode, const QStringList& names, bool searchExisting,
                                          const std::function<xmlNodePtr(xmlNodePtr parent, const QString& name)>& create)
{
    xmlNodePtr current = StartNode(rootNode);
    qsizetype i = 0;
    if (searchExisting && current) {
        for (; i < names.size(); ++i) {
            // maxDepth 1 restricts the reuse to direct children, so an element of the same name
            // deeper down is not mistaken for the wanted one.
            xmlNodePtr found = NodeByName(current, names[i], 1, false);
            if (!found)
                break;
            current = found;
        }
    }
    // After the first missing name nothing more is searched. In an empty document current is null
    // here, and AppendElement turns the first created element into the root.
    for (; i < names.size(); ++i)
        current = create(current, names[i]);
    return current;
}

// --- attributes and content ---

xmlAttrPtr TXMLDocHelper::AddAttribute(xmlNodePtr node, const QString& attrName, const QVariant& attrValue)
{
    // The value is converted before the node is touched, so an unsupported type changes nothing.
    bool supported = true;
    const QString text = XmlValueText(attrValue, supported);
    if (!supported)
        throw Exception(QStringLiteral("AddAttribute : VarType %1 not supported").arg(QString::fromLatin1(attrValue.typeName())));
    const QByteArray value = text.toUtf8();
    QString prefix;
    if (IsNamespaceDeclaration(attrName, prefix)) {
        // An existing declaration gets its URI replaced in place, so elements and attributes that
        // point at it move to the new namespace with it. No attribute results, hence the null
        // return.
        if (xmlNsPtr ns = DeclarationOf(node, prefix)) {
            xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = xmlStrdup(XmlChars(value));
        } else {
            xmlNewNs(node, XmlChars(value), prefix.isEmpty() ? nullptr : XmlChars(prefix.toUtf8()));
        }
        return nullptr;
    }
    QString local;
    SplitQualifiedName(attrName, prefix, local);
    // An attribute already present under this written name keeps its namespace and gets the new
    // value.
    if (xmlAttrPtr existing = FindAttribute(node, attrName))
        return xmlSetNsProp(node, existing->ns, existing->name, XmlChars(value));
    // A prefix bound in scope gives a namespaced attribute with the local name. An unbound one
    // leaves the whole "p:name" as the plain attribute name.
    xmlNsPtr ns = prefix.isEmpty() ? nullptr : xmlSearchNs(node->doc, node, XmlChars(prefix.toUtf8()));
    return ns ? xmlSetNsProp(node, ns, XmlChars(local.toUtf8()), XmlChars(value))
              : xmlSetNsProp(node, nullptr, XmlChars(attrName.toUtf8()), XmlChars(value));
}

// A null node, a missing attribute and an empty value all give an empty string; AttrExists tells a
// missing attribute from an empty one.
QString TXMLDocHelper::AttrText(xmlNodePtr node, const QString& attrName) const
{
    if (!node)
        return QString();
    QString prefix;
    if (IsNamespaceDeclaration(attrName, prefix)) {
        const xmlNsPtr ns = DeclarationOf(node, prefix);
        return ns ? FromXmlChars(ns->href) : QString();
    }
    const xmlAttrPtr attr = FindAttribute(node, attrName);
    return attr ? TakeXmlString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr))) : QString();
}

void TXMLDocHelper::SetAttrText(xmlNodePtr node, const QString& attrName, const QString& value)
{
    AddAttribute(node, attrName, value);
}

bool TXMLDocHelper::AttrExists(xmlNodePtr node, const QString& attrName) const
{
    if (!node)
        return false;
    QString prefix;
    if (IsNamespaceDeclaration(attrName, prefix))
        return DeclarationOf(node, prefix) != nullptr;
    return FindAttribute(node, attrName) != nullptr;
}

void TXMLDocHelper::DeleteAttribute(xmlNodePtr node, const QString& attrName)
{
    if (!node)
        return;
    QString prefix;
    if (IsNamespaceDeclaration(attrName, prefix)) {
        // A declaration still in use stays: the saved document needs it anyway.
        xmlNsPtr ns = DeclarationOf(node, prefix);
        if (!ns || UsesNamespace(node, ns))
            return;
        // Walking the links rather than the records lets the first declaration be removed in the
        // same way as one in the middle. xmlFreeNs frees a single record, so it has to be unlinked
        // first.
        for (xmlNsPtr* link = &node->nsDef; *link; link = &(*link)->next)
            if (*link == ns) {
                *link = ns->next;
                ns->next = nullptr;
                xmlFreeNs(ns);
                return;
            }
        return;
    }
    if (xmlAttrPtr attr = FindAttribute(node, attrName))
        xmlRemoveProp(attr);
}

// The element is not attached yet and belongs to the caller until it is added to the tree. A
// prefix remains part of its name for now.
xmlNodePtr TXMLDocHelper::NewElement(const QString& name)
{
    return xmlNewDocNode(Intf(), nullptr, XmlChars(name.toUtf8()), nullptr);
}

// A null parent means the root element; in a document without one, the element becomes the root
// and keeps its name exactly as given.
xmlNodePtr TXMLDocHelper::AppendElement(xmlNodePtr parent, xmlNodePtr element)
{
    if (!parent)
        parent = Root();
    if (!parent) {
        xmlDocSetRootElement(Intf(), element);
        return element;
    }
    // Attaching comes before the prefix lookup because xmlSearchNs climbs through the parents to
    // find the declaration.
    xmlAddChild(parent, element);
    // "prefix:name" takes the namespace bound to the prefix, when one is.
    QString prefix, local;
    SplitQualifiedName(FromXmlChars(element->name), prefix, local);
    // Under a parent with xmlns:p bound, "p:Item" becomes "Item" in that namespace. An unbound
    // prefix stays in the name.
    if (!prefix.isEmpty() && !element->ns)
        if (xmlNsPtr ns = xmlSearchNs(element->doc, element, XmlChars(prefix.toUtf8()))) {
            xmlSetNs(element, ns);
            xmlNodeSetName(element, XmlChars(local.toUtf8()));
        }
    return element;
}

// The child gets no namespace from its parent, even where a default one is in force; AppendChildNS
// is the variant that passes it on.
xmlNodePtr TXMLDocHelper::AppendChild(xmlNodePtr root, const QString& childNodeName)
{
    return AppendElement(root, NewElement(childNodeName));
}

xmlNodePtr TXMLDocHelper::AppendChild(xmlNodePtr root, const QString& childNodeName, const QVariant& childNodeValue)
{
    xmlNodePtr node = AppendChild(root, childNodeName);
    bool supported = true;
    const QString text = XmlValueText(childNodeValue, supported);
    if (!supported)
        throw Exception(QStringLiteral("AppendChild : VarType %1 not supported")
                            .arg(QString::fromLatin1(childNodeValue.typeName())));
    SetNodeText(node, text);
    return node;
}

xmlNodePtr TXMLDocHelper::AppendChildNS(xmlNodePtr root, const QString& childNodeName, const QString& namespaceURI)
{
    // Resolved before the element is added: in an empty document the parent stays null although
    // the new element becomes the root.
    xmlNodePtr parent = StartNode(root);
    QString prefix, local;
    SplitQualifiedName(childNodeName, prefix, local);
    xmlNodePtr element = xmlNewDocNode(Intf(), nullptr, XmlChars(local.toUtf8()), nullptr);
    AppendElement(parent, element);
    // Without a URI the element takes its parent's namespace, and a prefix in the name is dropped.
    if (namespaceURI.isEmpty()) {
        xmlSetNs(element, parent ? parent->ns : nullptr);
        return element;
    }
    const QByteArray uri = namespaceURI.toUtf8();
    const QByteArray p = prefix.toUtf8();
    xmlNsPtr ns = xmlSearchNs(element->doc, element, prefix.isEmpty() ? nullptr : XmlChars(p));
    // A declaration in scope is reused when both prefix and URI agree. Otherwise a new one is put
    // on the element itself, so its siblings are unaffected.
    if (!ns || !xmlStrEqual(ns->href, XmlChars(uri)))
        ns = xmlNewNs(element, XmlChars(uri), prefix.isEmpty() ? nullptr : XmlChars(p));
    xmlSetNs(element, ns);
    return element;
}

xmlNodePtr TXMLDocHelper::AppendSibling(xmlNodePtr node, const QString& nodeName)
{
    return xmlAddNextSibling(node, NewElement(nodeName));
}

void TXMLDocHelper::AddCDataSection(xmlNodePtr node, const QString& cdata)
{
    const QByteArray bytes = cdata.toUtf8();
    // libxml2 expects the length in bytes, so it is taken from the UTF-8 form and not from the
    // QString.
    xmlAddChild(node, xmlNewCDataBlock(Intf(), XmlChars(bytes), int(bytes.size())));
}

// Replaces rootNode by a new element of the same name with xmlText as its content, and returns
// that element. rootNode is freed, so the caller must go on with the returned pointer; attributes
// of the old element are not carried over.
xmlNodePtr TXMLDocHelper::AppendXML(xmlNodePtr rootNode, const QString& xmlText)
{
    if (!rootNode || !rootNode->parent || rootNode->parent->type != XML_ELEMENT_NODE)
        throw Exception(QStringLiteral("this code will not work on root node..."));
    const QString name = NodeName(rootNode);
    const QByteArray defaultNamespace = DocumentDefaultNamespace(FDoc);
    // The wrapper repeats the default namespace so that unprefixed elements in xmlText land in it.
    // With "urn:x" and the name "Body", "<a/>" is parsed as <Body xmlns="urn:x"><a/></Body>.
    const QString declaration = defaultNamespace.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" xmlns=\"") + QString::fromUtf8(defaultNamespace) + QLatin1Char('"');
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><") + name + declaration
                         + QLatin1Char('>') + xmlText + QStringLiteral("</") + name + QLatin1Char('>');
    TXMLParseError error;
    xmlDocPtr fragment = ParseXmlMemory(text.toUtf8(), QString(), "UTF-8", error, SafeParseOptions | XML_PARSE_IGNORE_ENC);
    // Raised before the tree is touched, so a malformed text leaves the document as it was.
    if (!fragment)
        throw EXMLParse(error);
    // The deep copy belongs to FDoc, which allows the fragment document to be freed at once.
    xmlNodePtr replacement = xmlDocCopyNode(xmlDocGetRootElement(fragment), FDoc, 1);
    xmlFreeDoc(fragment);
    // The replacement goes in while the old node still marks the place, which preserves the order
    // among the siblings.
    xmlAddPrevSibling(rootNode, replacement);
    xmlUnlinkNode(rootNode);
    xmlFreeNode(rootNode);
    return replacement;
}

bool TXMLDocHelper::IsWellFormedXmlText(const QString& anXmlText)
{
    const QString dotted = QLatin1Char('.') + anXmlText + QLatin1Char('.');
    // A cheap test ahead of the parse: the numbers of pieces must agree. ".<a/>." gives two pieces
    // either way, while ".a>b." gives one for "<" and two for ">", so a lone ">" is refused here.
    if (dotted.split(QLatin1Char('<'), Qt::SkipEmptyParts).size() != dotted.split(QLatin1Char('>'), Qt::SkipEmptyParts).size())
        return false;
    TXMLDocHelper probe;
    probe.SetValidateOnParse(false);
    // The enclosing element lets plain text or several elements side by side pass. With validation
    // on parse off, a failure shows as a missing root instead of an exception.
    probe.LoadFromString(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?> <_KvBSpEcIaLNoDe>") + anXmlText
                         + QStringLiteral("</_KvBSpEcIaLNoDe>"));
    return probe.Root() != nullptr;
}

// --- reading values ---

QString TXMLDocHelper::GetText(xmlNodePtr rootNode, const QString& nodeName, bool raiseIfNotFound)
{
    // The words of the path are matched against direct children. Without raiseIfNotFound a missing
    // element and an empty one both read as an empty string.
    if (xmlNodePtr node = NodeByName(rootNode, nodeName, 1, false))
        return NodeText(node);
    if (raiseIfNotFound)
        throw EXMLMustGetValue(NotFoundText(GetNodePathName(rootNode, nodeName)));
    return QString();
}

QString TXMLDocHelper::MustGetText(xmlNodePtr rootNode, const QString& nodeName)
{
    return GetText(rootNode, nodeName, true);
}

TBcd TXMLDocHelper::GetBCDNumber(xmlNodePtr rootNode, const QString& nodeName, bool raiseIfNotFound)
{
    const QString text = GetText(rootNode, nodeName, raiseIfNotFound);
    // Blank text counts as a default TBcd, so a missing element gives the same result when
    // raiseIfNotFound is false.
    return text.trimmed().isEmpty() ? TBcd() : TBcd::parse(text);
}

// --- dates ---

void TXMLDocHelper::AddStdDateTime(xmlNodePtr rootNode, const QDateTime& dateTime, bool writeZeroDates)
{
    // The elements are created in any case. When nothing is to be written, text already in them
    // stays.
    const bool write = writeZeroDates || dateTime.isValid();
    // The empty date written is the zero date of the exchange formats.
    const QDateTime value = dateTime.isValid() ? dateTime : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    xmlNodePtr date = ForceNodes(rootNode, {QStringLiteral("DATETIME"), QStringLiteral("DATE")}, true, false);
    if (write)
        SetNodeText(date, value.toString(QStringLiteral("dd.MM.yyyy")));
    // TIME is placed in the same DATETIME that holds the date, found by climbing from the DATE
    // element.
    xmlNodePtr time = ForceNodes(NamedParent(date, QStringLiteral("DATETIME")), {QStringLiteral("TIME")}, true, false);
    if (write)
        SetNodeText(time, value.toString(QStringLiteral("HH:mm:ss")));
}

// Reads two layouts: nested DATETIME elements with DATE and TIME, or a date in the node's own
// text. raiseOnError decides whether a failure raises or gives an invalid QDateTime.
QDateTime TXMLDocHelper::GetStdDateTime(xmlNodePtr rootNode, bool raiseOnError)
{
    if (!rootNode) {
        if (raiseOnError)
            throw Exception(QStringLiteral("Ошибочный вызов GetStdDateTime(NIL)"));
        return QDateTime();
    }
    const QString name = NodeName(rootNode);
    if (xmlNodePtr date = NodeByName(rootNode, QStringLiteral("DATETIME\\DATE"), 0, false)) {
        xmlNodePtr time = NodeByName(rootNode, QStringLiteral("DATETIME\\TIME"), 0, false);
        if (!time) {
            if (raiseOnError)
                throw Exception(QStringLiteral("Не найден узел <%1><DATETIME<TIME>").arg(name));
            return QDateTime();
        }
        const QString dateText = NodeText(date);
        const QString timeText = NodeText(time);
        // Two blank texts mean an empty date and raise nothing even with raiseOnError. If just one
        // is blank, ReadStdDateTime fails and the error is reported.
        if (dateText.trimmed().isEmpty() && timeText.trimmed().isEmpty())
            return QDateTime();
        QDateTime result;
        if (ReadStdDateTime(dateText, timeText, result))
            return result;
        if (raiseOnError)
            throw EConvertError(QStringLiteral("Не удалось получить дату/время.\rВыражение\r<DATE>%1</DATE> <TIME>%2</TIME>")
                                    .arg(dateText, timeText));
        return QDateTime();
    }
    const QString text = NodeText(rootNode);
    try {
        // Ten characters are taken as a plain date such as "2024-02-01" and get midnight as the
        // time.
        if (text.size() == 10)
            return QDateTime(IsoXmlToDate(text), QTime(0, 0));
        return StdTextToDateTime(QStringLiteral("yyyy-mm-dd"), text);
    } catch (const Exception&) {
        if (raiseOnError)
            throw Exception(QStringLiteral("Не найден узел <%1><DATETIME><DATE>").arg(name));
        return QDateTime();
    }
}

QDateTime TXMLDocHelper::GetDateTime(xmlNodePtr rootNode, const QString& nodeName)
{
    // Looks among direct children and returns an invalid value when the element is missing. An
    // element that is present but unreadable still raises.
    xmlNodePtr node = NodeByName(rootNode, nodeName, 1, false);
    return node ? GetStdDateTime(node, true) : QDateTime();
}

QDateTime TXMLDocHelper::MustGetDateTime(xmlNodePtr rootNode, const QString& nodeName)
{
    // Searches one level deeper than GetDateTime (maxDepth 0) and raises when nothing is found.
    xmlNodePtr node = NodeByName(rootNode, nodeName, 0, false);
    if (!node)
        throw EXMLMustGetValue(NotFoundText(NodeName(rootNode) + QLatin1Char('/') + nodeName));
    return GetStdDateTime(node, true);
}

QDate TXMLDocHelper::GetISODate(xmlNodePtr node)
{
    const QString text = NodeText(node);
    // The length is checked on the untrimmed text, so surrounding spaces or an added time are
    // refused.
    if (text.size() != 10)
        BadIsoText("Дата", node, text);
    try {
        return IsoXmlToDate(text);
    } catch (const EConvertError&) {
        BadIsoText("Дата", node, text);
    }
}

QDateTime TXMLDocHelper::GetISODateTime(xmlNodePtr node)
{
    const QString text = NodeText(node);
    // The lengths admit "2024-02-01T10:20:30" (19), the same with "Z" (20) and with an offset such
    // as "+03:00" (25). Fractions of a second do not fit.
    if (text.size() != 19 && text.size() != 20 && text.size() != 25)
        BadIsoText("Дата и Время", node, text);
    try {
        return IsoXmlToDateTime(text);
    } catch (const EConvertError&) {
        BadIsoText("Дата и Время", node, text);
    }
}

void TXMLDocHelper::SetISODate(xmlNodePtr node, const QDate& date)
{
    SetNodeText(node, DateToIsoXml(date));
}

void TXMLDocHelper::SetISODateTime(xmlNodePtr node, const QDateTime& date)
{
    // Date and time are joined by a space, as in "2024-02-01 10:20:30". An invalid value empties
    // the element.
    SetNodeText(node, date.isValid() ? DateToIsoXml(date) + QLatin1Char(' ') + date.toString(QStringLiteral("HH:mm:ss"))
                                     : QString());
}

void TXMLDocHelper::SetISODateTimeEx(xmlNodePtr node, const QDateTime& date)
{
    SetNodeText(node, DateTimeToIsoXml(date));
}

QDateTime TXMLDocHelper::GetISONormilizedDateTime(xmlNodePtr node)
{
    // The value is converted to the local time zone of the machine, so the same text can give
    // different clock times on different computers.
    return XsdTextToDateTime(NodeText(node)).toLocalTime();
}

QDateTime TXMLDocHelper::GetISODateOrDateTime(xmlNodePtr node, const QString& nodeName, bool raiseIfNotFound)
{
    xmlNodePtr element = NodeByName(node, nodeName, 0, false);
    if (element) {
        // "Dt" is tried before "DtTm" and yields midnight of that day. An element holding neither
        // is treated like a missing one.
        if (NodeExists(element, QStringLiteral("Dt")))
            return QDateTime(GetISODate(NodeByName(element, QStringLiteral("Dt"), 0, false)), QTime(0, 0));
        if (xmlNodePtr dateTime = NodeByName(element, QStringLiteral("DtTm"), 0, false))
            return GetISODateTime(dateTime);
    }
    if (raiseIfNotFound)
        throw EXMLMustGetValue(NotFoundText(GetNodePathName(node, nodeName)));
    return QDateTime();
}

// --- dataset rows ---

void TXMLDocHelper::AddNodesFromDS(xmlNodePtr rootNode, const TDataSet& dataSet, const QStringList& fieldNames,
                                   bool exclude, bool searchExisting)
{
    std::vector<const TField*> fields;
    if (exclude) {
        QStringList excluded;
        for (const QString& name : fieldNames)
            excluded << name.toUpper();
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            if (!excluded.contains(FieldElementName(dataSet.Fields(i).FieldName())))
                fields.push_back(&dataSet.Fields(i));
    } else {
        for (const QString& name : fieldNames)
            fields.push_back(&dataSet.FieldByName(name));
    }
    for (const TField* field : fields) {
        xmlNodePtr node = ForceNodes(rootNode, {FieldElementName(field->FieldName())}, searchExisting, false);
        // A null field still gets its element, but the text is not touched, so an element found by
        // searchExisting keeps what it had.
        if (field->IsNull())
            continue;
        SetNodeText(node, IsDateFieldType(field->DataType()) ? DateToIsoXml(field->AsDateTime()) : field->AsString());
    }
}

void TXMLDocHelper::ReplDSFromNodes(xmlNodePtr rootNode, TDataSet& dataSet, const QStringList& fieldNames, bool exclude,
                                    bool upperCaseNames)
{
    std::vector<TField*> fields;
    if (exclude) {
        QStringList excluded;
        for (const QString& name : fieldNames)
            excluded << name.toUpper();
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            if (!excluded.contains(dataSet.Fields(i).FieldName().toUpper()))
                fields.push_back(&dataSet.Fields(i));
    } else {
        for (const QString& name : fieldNames)
            fields.push_back(&dataSet.FieldByName(name));
    }
    for (TField* field : fields) {
        const QString name = upperCaseNames ? field->FieldName().toUpper() : field->FieldName().toLower();
        xmlNodePtr node = NodeByName(rootNode, name, 0, false);
        // A field without an element keeps its value; an element that is present but empty clears
        // the field in the chain below.
        if (!node)
            continue;
        const QString text = NodeText(node);
        TBcd number;
        // The order matters: emptiness is tested first so that the date reader does not get an
        // empty text, and a numeric field whose text cannot be read falls through to the last
        // branch.
        if (text.isEmpty())
            field->Clear();
        else if (IsDateFieldType(field->DataType()))
            field->SetValue(IsoXmlToDate(text));
        else if (IsNumericFieldType(field->DataType()) && ReadNumberText(text, number))
            field->SetValue(QVariant::fromValue(number));
        else
            field->SetAsString(text); // a number that reads neither way: the dataset's own error
    }
}

// --- transformation and validation ---

QString TXMLDocHelper::TransformWithXSL(const QString& xslTemplate)
{
    const TXslStylesheet stylesheet(xslTemplate);
    // The transformation yields bytes, and the stylesheet's output encoding is needed to decode
    // them, so a stylesheet that names none is refused before it runs.
    const QString encoding = stylesheet.OutputEncoding();
    if (encoding.isEmpty())
        throw Exception(QStringLiteral("TransformWithXSL: в XSL не задана кодировка (не найден аттрибут \"encoding\")"));
    return DecodeXmlBytes(stylesheet.TransformToBytes(Intf()), encoding.toLower());
}

void TXMLDocHelper::TransformWithXSL(const QString& xslTemplate, const QString& fileName)
{
    // The transformation finishes before the file is opened, and QSaveFile replaces the target in
    // commit, so an error in either leaves an existing file unchanged.
    const QByteArray bytes = TXslStylesheet(xslTemplate).TransformToBytes(Intf());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, file.errorString()));
}

void TXMLDocHelper::TransformWithXSL(const QString& xslTemplate, QIODevice& stream)
{
    const QByteArray bytes = TXslStylesheet(xslTemplate).TransformToBytes(Intf());
    if (stream.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Не удалось записать результат преобразования: %1").arg(stream.errorString()));
}

void TXMLDocHelper::TransformSelfWithXSL(const QString& xslTemplate)
{
    // The argument is evaluated first, so the source tree is still alive during the
    // transformation; it is freed when the result takes its place.
    ReplaceDocument(TXslStylesheet(xslTemplate).Transform(Intf()));
}

TXMLParseError TXMLDocHelper::ValidateAgainstExternalXSD(const QString& xsdFileName)
{
    TXMLParseError error;
    const std::shared_ptr<const TCompiledSchema> schema = CompiledSchemaOf(xsdFileName, error);
    // No schema means it could not be obtained, and the reason is already in error.
    if (!schema)
        return error;
    xmlDocPtr doc = Intf();
    const xmlNode* root = xmlDocGetRootElement(doc);
    // The usual case validates the tree directly. Serializing and parsing again is kept for trees
    // whose namespaces would change on saving.
    if (!root || !ReadsBackDifferently(root))
        return schema->Validate(doc);
    // A document built in memory is checked as it will be saved.
    TXMLParseError parseError;
    xmlDocPtr saved = ParseXmlMemory(SerializedBytes(), FromXmlChars(doc->URL), nullptr, parseError);
    // A saved form that cannot be parsed is reported as the validation result, not raised.
    if (!saved)
        return parseError;
    error = schema->Validate(saved);
    xmlFreeDoc(saved);
    return error;
}

// Omits the walk through the tree that ValidateAgainstExternalXSD makes, so it suits documents
// that came from the parser and were not given elements without a namespace afterwards.
TXMLParseError TXMLDocHelper::ValidateParsedAgainstExternalXSD(const QString& xsdFileName)
{
    TXMLParseError error;
    const std::shared_ptr<const TCompiledSchema> schema = CompiledSchemaOf(xsdFileName, error);
    return schema ? schema->Validate(Intf()) : error;
}

TXMLParseError TXMLDocHelper::ValidateBySchemaLocation()
{
    xmlNodePtr root = Root();
    if (!root)
        return TXMLParseError();
    // This attribute takes precedence; schemaLocation is consulted when it is missing or empty.
    const QString noNamespace =
        TakeXmlString(xmlGetNsProp(root, reinterpret_cast<const xmlChar*>("noNamespaceSchemaLocation"),
                                   reinterpret_cast<const xmlChar*>(XsiNamespace)));
    QString location = noNamespace;
    if (location.isEmpty()) {
        const QStringList pairs = TakeXmlString(xmlGetNsProp(root, reinterpret_cast<const xmlChar*>("schemaLocation"),
                                                             reinterpret_cast<const xmlChar*>(XsiNamespace)))
                                      .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const QString ns = root->ns ? FromXmlChars(root->ns->href) : QString();
        // The words are pairs of namespace and file. For "urn:a a.xsd urn:b b.xsd" and a root in
        // "urn:b", i = 0 does not match and i = 2 gives "b.xsd". An unpaired last word is ignored,
        // and of several matching pairs the last one wins.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i] == ns)
                location = pairs[i + 1];
    }
    // A document that names no schema for its root passes with an empty error, so FValidateOnSave
    // does not stop it.
    if (location.isEmpty())
        return TXMLParseError();
    QString file = SchemaLocationFile(location);
    // A relative location is resolved against the folder of the document, not the current
    // directory. A document without a URL leaves the path as it is.
    if (QFileInfo(file).isRelative() && FDoc->URL)
        file = QFileInfo(FromXmlChars(FDoc->URL)).absoluteDir().filePath(file);
    return ValidateAgainstExternalXSD(file);
}

void TXMLDocHelper::RemoveEmptyNodesQuick()
{
    // Works on the text form and loads it again, so the whole tree is rebuilt and node pointers
    // held by callers become invalid.
    QByteArray bytes = AsString().toUtf8();
    BlankEmptyElements(bytes);
    LoadFromString(QString::fromUtf8(bytes));
}

void TXMLDocHelper::RemoveEmptyNodes()
{
    RemoveEmptyNodesQuick();
}

// Has to be called before a new walk; otherwise the first NextSiblingNamed would step past the
// starting node.
void ResetSiblingWalk()
{
    t_siblingWalkStarted = false;
}

bool NextSiblingNamed(xmlNodePtr& node, const QString& name)
{
    // The first call tests the given node itself, later ones advance by one sibling first. For
    // siblings a, a, b and the name "a" the calls return true, true, false: the walk ends at the
    // first node with another name, which includes text between elements.
    if (!t_siblingWalkStarted)
        t_siblingWalkStarted = true;
    else if (node)
        node = node->next;
    return node && NodeName(node) == name;
}
