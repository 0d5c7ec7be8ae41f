// Reading a schema-defined document into its mapping and writing it back as XML.
#include "xml/schema/DataMapping.h"

#include "xml/XMLDocHelper.h"
#include "xml/XmlParser.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/PendingLoad.h"
#include "xml/schema/XsdModel.h"
#include "xml/schema/XsdSchemaTree.h"

#include <QBuffer>
#include <QHash>
#include <QPair>
#include <QSaveFile>

#include <libxml/tree.h>

namespace {

const char* const XsiNamespace_MappedXml = "http://www.w3.org/2001/XMLSchema-instance";
// The same header opens the empty document built in WriteDocument and the wrapper parsed in
// ReplaceWithRawXml.
const QString XmlHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n");

// libxml2 keeps names and text as UTF-8 in memory whatever encoding the file had, so one
// conversion serves them all. A null pointer becomes a null QString.
QString Utf(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

QByteArray Bytes(const QString& text)
{
    return text.toUtf8();
}

// The result points into the byte array and is valid only while that array lives. In
// X(Bytes(text)) the temporary lasts until the end of the full expression, which is enough because
// the libxml2 calls used here copy their strings.
const xmlChar* X(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

// A default namespace has a declaration without a prefix, so its elements come out as the bare
// name.
QString QualifiedName(const xmlNode* node)
{
    const QString name = Utf(node->name);
    return node->ns && node->ns->prefix ? Utf(node->ns->prefix) + QLatin1Char(':') + name : name;
}

QString QualifiedName(const xmlAttr* attr)
{
    const QString name = Utf(attr->name);
    return attr->ns && attr->ns->prefix ? Utf(attr->ns->prefix) + QLatin1Char(':') + name : name;
}

QString NamespaceOf(const xmlNode* node)
{
    return node->ns ? Utf(node->ns->href) : QString();
}

// Equal messages are kept once, so the same fault in a thousand records takes one line of the
// list.
void AddUnique(QStringList& list, const QString& message)
{
    if (!list.contains(message))
        list << message;
}

void AddAll(QStringList& list, const QStringList& messages)
{
    for (const QString& message : messages)
        AddUnique(list, message);
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The element's XML text as the document holds it.
QString NodeXml(xmlNode* node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

// The choice below m (m excluded) whose different alternatives hold a and b; nullptr when none.
const TDataMapping* ChoiceBetween(const TDataMapping* a, const TDataMapping* b, const TDataMapping* m)
{
    // Items directly below m have no choice between them that lies below m, and an item is no
    // alternative to itself.
    if (!a || !b || a == b || a->Parent() == m || b->Parent() == m || !a->Parent() || !b->Parent())
        return nullptr;
    // Siblings settle the question: their parent either is the choice or is a sequence that may
    // hold both.
    if (a->Parent() == b->Parent())
        return a->Parent()->XsdItem() && a->Parent()->XsdItem()->DataType() == dtChoice ? a->Parent() : nullptr;
    // The two may lie at different depths, so a is raised first and then b. With a in sequence S1
    // and b in sequence S2, both under choice C, the climb reaches S1 against S2 and returns C.
    if (const TDataMapping* hit = ChoiceBetween(a->Parent(), b, m))
        return hit;
    return ChoiceBetween(a, b->Parent(), m);
}

// Points the subtree's uses of a declaration at another.
void Repoint(xmlNode* node, xmlNs* from, xmlNs* to)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // Nodes refer to a namespace by pointer, so the declaration object itself is compared, not
        // its address text.
        if (node->ns == from)
            node->ns = to;
        for (xmlAttr* attr = node->properties; attr; attr = attr->next)
            if (attr->ns == from)
                attr->ns = to;
        Repoint(node->children, from, to);
    }
}

// Drops the declarations that a copied element brought along and that the
// document already makes above it, the same prefix for the same namespace.
void DropRedundantDeclarations(xmlNode* element)
{
    // The element must already hang under its new parent, or no outer declaration can be found.
    // Holding the address of the link lets the first declaration be unhooked in the same way as a
    // later one.
    xmlNs** link = &element->nsDef;
    while (*link) {
        xmlNs* decl = *link;
        // The search starts at the parent, otherwise it would find the element's own declaration.
        xmlNs* outer = element->parent ? xmlSearchNs(element->doc, element->parent, decl->prefix) : nullptr;
        if (outer && xmlStrEqual(outer->href, decl->href)) {
            if (element->ns == decl)
                element->ns = outer;
            for (xmlAttr* attr = element->properties; attr; attr = attr->next)
                if (attr->ns == decl)
                    attr->ns = outer;
            // The whole subtree has to let go of the declaration before it is freed below, or its
            // nodes would keep a dangling pointer.
            Repoint(element->children, decl, outer);
            *link = decl->next;
            decl->next = nullptr;
            xmlFreeNs(decl);
        } else {
            link = &decl->next;
        }
    }
}

// Two interpretations that stand at the same schema item after the same
// mapping meet every later child alike: only the cheaper (on equal cost the
// earlier) can still win, so the other is dropped. Without this a run of
// children that each fit two alternatives doubles the interpretations with
// every child.
void DropDominated(std::vector<std::unique_ptr<TPendingList>>& lists)
{
    std::vector<std::unique_ptr<TPendingList>> kept;
    QHash<QPair<int, const void*>, size_t> at;
    for (auto& list : lists) {
        const void* last = list->Loads().empty() ? nullptr : list->Loads().back()->Mapping();
        // Equal keys mean that the same items remain open to the next child and that the same last
        // mapping decides which alternatives are barred.
        const QPair<int, const void*> key(list->MappingIndex(), last);
        const auto found = at.constFind(key);
        if (found == at.constEnd()) {
            at.insert(key, kept.size());
            kept.push_back(std::move(list));
        } else if (list->SkipCount() < kept[found.value()]->SkipCount()) {
            // The strict comparison keeps the earlier list on a tie. Lists with one key and costs
            // 2, 1, 1 leave the second, standing in the slot of the first.
            kept[found.value()] = std::move(list);
        }
    }
    lists = std::move(kept);
}

} // namespace

// --- reading ---

void TDocMapping::LoadData(const QString& fileName)
{
    // A failed load leaves its messages behind without items, so either sign calls for a fresh
    // start.
    if (!FItems.empty() || !FLoadErrors.isEmpty())
        Reset();
    FLoadErrors.clear();
    FFileName = fileName;
    FXML = std::make_unique<TXMLDocHelper>();
    FXML->LoadFromFile(fileName, false);
    if (!FXML->LoadWithoutErrors())
        throw EMappingLoadError(EXMLParse(FXML->ParseError()).message());
    xmlNode* rootElement = FXML->Root();
    const QString localName = Utf(rootElement->name);
    // The root is declared in the document's default namespace; a tree whose
    // first schema extends another (and imports it) finds it there.
    const TXsdSchema* schema = FInfoTree->FindSchema(FDefaultNS);
    if (!schema)
        schema = FInfoTree->SchemaCount() > 0 ? FInfoTree->SchemaDoc(0) : nullptr;
    const TXsdElement* declaration = schema ? schema->FindElement(localName) : nullptr;
    if (!declaration || !declaration->Type)
        throw EXsdSchemaError(QStringLiteral("В XSD \"%1\" отсутствует описание элемента \"%2\"")
                                  .arg(schema ? schema->TargetNamespace : QString(), localName));
    // From here on the document is being changed, so a failure in building the tree, reading or
    // posting ends in the same cleanup.
    try {
        FXsdRoot.reset(FInfoTree->CreateDataTree(nullptr, declaration->Namespace, declaration->Name,
                                                 declaration->Type, false, false));
        if (!FXsdRoot)
            throw EXsdSchemaError(QStringLiteral("В XSD \"%1\" отсутствует описание элемента \"%2\"")
                                      .arg(schema->TargetNamespace, localName));
        FXsdRoot->ReadAnnotation(declaration);
        AddMapping(this, FXsdRoot.get(), false);
        AfterCreateMappings();
        FLoading = true;
        // The root record must be open before the first value arrives, since a dataset in browse
        // state refuses values.
        FDataSet->Append();
        TDataMapping* rootMapping = ItemAt(0);
        // The root's attributes are skipped, so an xsi:schemaLocation, for example, is not
        // reported as unknown.
        rootMapping->LoadElement(rootElement, FLoadErrors, true, true);
        ApplyFixedValues();
        rootMapping->SetIDsActive(true);
        FLoading = false;
        FDataSet->Post();
    } catch (...) {
        // Nothing half-read stays: the document is empty and can be loaded again.
        const QStringList messages = FLoadErrors;
        Reset();
        FLoadErrors = messages;
        throw;
    }
}

// Records in the choices above this mapping which alternative was taken. The child variable trails
// one step behind p, so a path through the third item of a choice stores "2" there. A choice that
// already has a value keeps it. WriteXml reads this number back to pick the alternative.
void TDataMapping::SelectPath()
{
    const TDataMapping* child = this;
    for (TDataMapping* p = FParent; p; child = p, p = p->FParent)
        if (p->FXsdItem && p->FXsdItem->DataType() == dtChoice && p->FField && p->FField->IsNull())
            p->SetAsString(QString::number(child->ParentIndex()));
}

// Returns whether anything was stored; for a repeat, the caller cancels the new record when
// nothing was. Attributes are stored at once. Child elements are first assigned to mappings in
// competing lists, and only the cheapest list is then loaded recursively. Mismatches with the
// schema go to errors and do not stop the reading.
bool TDataMapping::LoadElement(xmlNode* element, QStringList& errors, bool selectPath, bool skipAttributes)
{
    bool result = false;
    if (selectPath)
        SelectPath();
    // Such an element is kept whole as markup, its own tag included. The known namespace
    // declarations are cut out of the text; ReplaceWithRawXml parses it later inside a wrapper
    // that carries the document's declarations.
    if (FXsdItem && FDoc->IsRawXmlNode(FXsdItem)) {
        QString text = NodeXml(element);
        text.remove(QStringLiteral(" xmlns=\"") + FDoc->DefaultNS() + QLatin1Char('"'));
        for (const QString& line : FDoc->InfoTree()->Prefixes) {
            // An entry has the form prefix=namespace: "a=urn:x" removes xmlns:a="urn:x" together
            // with the blank before it.
            const int eq = line.indexOf(QLatin1Char('='));
            text.remove(QStringLiteral(" xmlns:") + line.left(eq) + QStringLiteral("=\"") + line.mid(eq + 1)
                        + QLatin1Char('"'));
        }
        SetAsString(text);
        return true;
    }
    if (!skipAttributes) {
        for (xmlAttr* attr = element->properties; attr; attr = attr->next) {
            // libxml2 allocates the joined text, which has to be released with xmlFree after the
            // copy is taken.
            xmlChar* raw = xmlNodeListGetString(element->doc, attr->children, 1);
            const QString value = Utf(raw);
            xmlFree(raw);
            const QString local = Utf(attr->name);
            const QString ns = attr->ns ? Utf(attr->ns->href) : QString();
            // xsi:type describes the element and is no data. A mismatch is reported, yet the
            // element is still read by the type the schema tree expects.
            if (ns == QLatin1String(XsiNamespace_MappedXml) && local == QLatin1String("type")) {
                const TDataNode* node = XsdNode();
                const QString expected = node->TypeNameNS == FDoc->DefaultNS()
                                             ? node->TypeName
                                             : FDoc->InfoTree()->PrefixedName(node->TypeNameNS, node->TypeName, QString());
                if (value != expected)
                    AddUnique(errors, QStringLiteral("Несоответствие xsi:type=\"%1\" (ожидается \"%2\")").arg(value, expected));
                continue;
            }
            TDataMapping* target = nullptr;
            for (const auto& item : FItems) {
                const TDataNode* node = item->FXsdItem;
                // The namespaces have to agree only when both sides have one, because an attribute
                // written without a prefix is in no namespace.
                if (node && node->IsAttribute && node->NodeName == local
                    && (node->NodeNameNS == ns || ns.isEmpty() || node->NodeNameNS.isEmpty())) {
                    target = item.get();
                    break;
                }
            }
            if (target) {
                target->SetAsString(value);
                result = true;
            } else {
                AddUnique(errors, QStringLiteral("Неизвестный атрибут %1=\"%2\"").arg(QualifiedName(attr), value));
            }
        }
    }

    // Each list is one interpretation of the children read so far, with its cost in skipped schema
    // items and unknown tags.
    std::vector<std::unique_ptr<TPendingList>> lists;
    lists.push_back(std::make_unique<TPendingList>());
    auto addLoad = [this](TPendingList& list, std::unique_ptr<TPendingLoad> load) {
        // The next child continues after a single item but may meet a repeating one again. With A
        // single at 0 and B repeating at 1, A moves the index to 1, and B leaves it at 1 for a
        // further B.
        list.SetMappingIndex(load->MappingIndex() + (load->Mapping()->FOwner == FOwner ? 1 : 0));
        list.AddSkip(load->SkipCount());
        list.Loads().push_back(std::move(load));
    };
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE) {
            const QString text = Utf(child->content);
            if (FField) {
                // Fixed text is only compared here and not stored; LoadData calls ApplyFixedValues
                // after the whole tree is read.
                const QString fixed = FXsdItem ? FXsdItem->FixedValue : QString();
                if (!fixed.isEmpty()) {
                    if (text != fixed)
                        AddUnique(errors, QStringLiteral("У тега %1 значение %2 отличается от константы %3")
                                              .arg(QualifiedName(element), text, fixed));
                } else {
                    SetAsString(text);
                }
                result = true;
            } else if (!IsBlank(text)) {
                // Layout between child elements is no value.
                AddUnique(errors, QStringLiteral("У тега %1 по XSD не допускается значение").arg(QualifiedName(element)));
            }
            continue;
        }
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const QString local = Utf(child->name);
        const QString ns = NamespaceOf(child);
        const int existing = int(lists.size());
        // Lists appended below already contain this child, so only those present before it are
        // visited. The reference to a list survives push_back because the vector holds pointers.
        for (int li = existing - 1; li >= 0; --li) {
            TPendingList& list = *lists[li];
            const TDataMapping* last = list.Loads().empty() ? nullptr : list.Loads().back()->Mapping();
            std::vector<std::unique_ptr<TPendingLoad>> candidates;
            int counter = 0;
            const TDataMapping* previous = nullptr;
            for (int index = list.MappingIndex(); index < int(FXmlItems.size()); ++index) {
                TDataMapping* item = FXmlItems[index];
                // Passing into another alternative makes the items counted so far no omission. In
                // a choice of X, Y and Z, reaching Z resets the count and costs 0; in a plain
                // sequence A, B, C, starting with C costs 2.
                if (previous && ChoiceBetween(item, previous, this))
                    counter = 0;
                previous = item;
                const TDataNode* node = item->FXsdItem;
                bool fits = node && !node->IsAttribute && node->NodeName == local && node->NodeNameNS == ns;
                // A choice of this owner's own record allows one alternative, so an item from
                // another one no longer fits. A repeating choice has another owner and may be
                // decided anew in its next record.
                if (fits && last) {
                    const TDataMapping* choice = ChoiceBetween(item, last, this);
                    fits = !(choice && choice->FOwner == FOwner);
                }
                // A further match competes only if it is an alternative to all earlier candidates.
                // The same name later in a sequence is no rival, and the first match stands.
                for (const auto& candidate : candidates)
                    fits = fits && ChoiceBetween(item, candidate->Mapping(), this) != nullptr;
                if (!fits) {
                    ++counter;
                    continue;
                }
                // For a repeat the index goes back to the first item of its group. If items 2 and
                // 3 share a dataset, a match at 3 stores 2, so the next child may begin with
                // either.
                int from = index;
                if (item->FOwner != FOwner)
                    while (from > 0 && FXmlItems[from - 1]->FOwner == item->FOwner)
                        --from;
                candidates.push_back(std::make_unique<TPendingLoad>(child, item, from, counter));
            }
            // The unknown tag costs this list one point and leaves its position alone. Its message
            // travels with the list and is reported only if the list wins.
            if (candidates.empty()) {
                const QString message = QStringLiteral("Неизвестный тег %1").arg(QualifiedName(child));
                AddUnique(list.Loads().empty() ? list.Errors() : list.Loads().back()->Errors(), message);
                list.AddSkip(1);
                continue;
            }
            // The copies are taken before the first candidate enters the list, since they must
            // branch from its state before this child.
            for (size_t c = 1; c < candidates.size(); ++c) {
                auto copy = std::make_unique<TPendingList>(list);
                addLoad(*copy, std::move(candidates[c]));
                lists.push_back(std::move(copy));
            }
            addLoad(list, std::move(candidates.front()));
        }
        DropDominated(lists);
    }

    // There is at least one list here, as DropDominated keeps one for each key. On equal cost the
    // earlier wins, and the search ends at cost 0.
    TPendingList* best = lists.front().get();
    if (best->SkipCount() > 0)
        for (size_t i = 1; i < lists.size(); ++i) {
            if (lists[i]->SkipCount() < best->SkipCount())
                best = lists[i].get();
            if (best->SkipCount() == 0)
                break;
        }
    AddAll(errors, best->Errors());
    for (const auto& load : best->Loads()) {
        TDataMapping* target = load->Mapping();
        bool stored;
        if (target->FOwner == FOwner) {
            stored = target->LoadElement(load->Element(), errors, true, false);
        } else {
            // A repeat: one new record in every dataset between this owner and the target.
            std::vector<TMemDataSet*> datasets;
            // The owners are climbed from the inside out and inserted at the front, giving the
            // outermost dataset first. That order is required: a nested dataset cannot append
            // while its master has no record.
            for (TDataMapping* owner = target->FOwner; owner && owner != FOwner; owner = owner->FOwner)
                datasets.insert(datasets.begin(), owner->FDataSet);
            for (TMemDataSet* ds : datasets)
                ds->Append();
            stored = target->LoadElement(load->Element(), errors, true, false);
            // Closing runs from the inside out, so a nested record is settled before the record
            // that holds it.
            for (auto it = datasets.rbegin(); it != datasets.rend(); ++it) {
                if (stored)
                    (*it)->Post();
                else
                    (*it)->Cancel();
            }
        }
        result = result || stored;
        AddAll(errors, load->Errors());
    }
    return result;
}

// --- writing ---

void TDataMapping::WriteXml(xmlNode* node)
{
    // Only the root is given its element; the others start with null and GetXmlNode creates theirs
    // on demand.
    FXmlNode = node;
    struct TClear
    {
        xmlNode*& target;
        // Clearing the pointer on every way out matters for repeats: a leftover one would make the
        // next record write into the element of the previous record.
        ~TClear() { target = nullptr; }
    } clear{FXmlNode};

    // This mapping stands for a dataset and has no element of its own. An open edit is posted
    // first, then its item is written once per visible record, and the cursor returns to where it
    // was.
    if (FDataSet && !FXsdItem) {
        TMemDataSet* ds = FDataSet;
        ds->CheckBrowseMode();
        if (ds->IsEmpty())
            return;
        const auto mark = ds->Bookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            ItemAt(0)->WriteXml(nullptr);
        ds->GotoBookmark(mark);
        return;
    }
    if (FXsdItem && FXsdItem->DataType() == dtChoice) {
        if (!FField)
            return;
        // A single alternative needs no selection. With several, a null or out-of-range number
        // writes nothing.
        if (Count() == 1)
            ItemAt(0)->WriteXml(nullptr);
        else if (!FField->IsNull()) {
            const int selected = FField->Value().toInt();
            if (selected >= 0 && selected < Count())
                ItemAt(selected)->WriteXml(nullptr);
        }
        return;
    }
    if (!DoSaveFieldValue())
        return;
    if (FField) {
        const QString value = AsString();
        if (IsAttribute()) {
            if (!value.isEmpty() && FXmlParent)
                xmlSetProp(FXmlParent->GetXmlNode(), X(Bytes(FXsdItem->NodeName)), X(Bytes(value)));
        } else {
            // The element is created before the value is looked at, so an empty value still gives
            // an empty tag.
            xmlNode* element = GetXmlNode();
            if (FXsdItem && FDoc->IsRawXmlNode(FXsdItem))
                ReplaceWithRawXml(element, value);
            else if (!value.isEmpty())
                xmlAddChild(element, xmlNewDocText(element->doc, X(Bytes(value))));
        }
    }
    // Child elements go first because they may bring this element into being. Attributes follow
    // only if it exists or there are values, so they do not create an otherwise absent element by
    // themselves.
    for (const auto& item : FItems)
        if (!item->IsAttribute())
            item->WriteXml(nullptr);
    if (IsElement() && !FXmlNode && Required() && IsForcedByParent())
        GetXmlNode();
    if (FXmlNode || HasValues())
        for (const auto& item : FItems)
            if (item->IsAttribute())
                item->WriteXml(nullptr);
}

// Creates the element on first use, and through the recursion the missing ancestors too. Sequences
// and choices have no tag and hand on the element of their parent. New elements are appended, so
// the order of writing is the order in the document.
xmlNode* TDataMapping::GetXmlNode()
{
    if (FXmlNode)
        return FXmlNode;
    xmlNode* parentElement = FParent ? FParent->GetXmlNode() : nullptr;
    if (!FXsdItem || FXsdItem->IsStructural() || !parentElement)
        return parentElement;
    xmlDoc* doc = parentElement->doc;
    xmlNode* element;
    const QByteArray name = Bytes(FXsdItem->NodeName);
    if (FXsdItem->NodeNameNS == FDoc->DefaultNS()) {
        element = xmlNewDocNode(doc, xmlSearchNs(doc, parentElement, nullptr), X(name), nullptr);
    } else {
        const QByteArray prefix = Bytes(FDoc->InfoTree()->NSToPrefix(FXsdItem->NodeNameNS, QString()));
        xmlNs* ns = prefix.isEmpty() ? nullptr : xmlSearchNs(doc, parentElement, X(prefix));
        // If the prefix is not declared in scope, it is written as part of the name.
        element = ns || prefix.isEmpty() ? xmlNewDocNode(doc, ns, X(name), nullptr)
                                         : xmlNewDocNode(doc, nullptr, X(prefix + ':' + name), nullptr);
    }
    xmlAddChild(parentElement, element);
    // The element is already attached, so the search sees its ancestors. A missing xsi declaration
    // is put on the document's root, where later elements find it.
    if (!FXsiType.isEmpty()) {
        xmlNs* xsi = xmlSearchNsByHref(doc, element, reinterpret_cast<const xmlChar*>(XsiNamespace_MappedXml));
        if (!xsi)
            xsi = xmlNewNs(xmlDocGetRootElement(doc), reinterpret_cast<const xmlChar*>(XsiNamespace_MappedXml),
                           reinterpret_cast<const xmlChar*>("xsi"));
        xmlSetNsProp(element, xsi, reinterpret_cast<const xmlChar*>("type"), X(Bytes(FXsiType)));
    }
    FXmlNode = element;
    return element;
}

// The stored text contains the element's own tag, so the parsed fragment takes the place of node
// instead of going inside it. The wrapper supplies the declarations that LoadElement cut out. If
// no element is found in the text, node stays as it is.
void TDataMapping::ReplaceWithRawXml(xmlNode* node, const QString& xml)
{
    if (!node->parent)
        throw EAssertionFailed(QStringLiteral("Элемент для XML-фрагмента без родителя"));
    const QString name = QualifiedName(node);
    TXMLDocHelper scratch;
    scratch.LoadFromString(XmlHeader + QLatin1Char('<') + name + FDoc->GetNamespaceDecls() + QLatin1Char('>') + xml
                           + QStringLiteral("</") + name + QLatin1Char('>'));
    xmlNode* fragment = scratch.Root() ? scratch.Root()->children : nullptr;
    while (fragment && fragment->type != XML_ELEMENT_NODE)
        fragment = fragment->next;
    if (!fragment)
        return;
    // The fragment belongs to the scratch document, so a deep copy is made for the target one.
    xmlNode* copy = xmlDocCopyNode(fragment, node->doc, 1);
    if (!copy)
        return;
    xmlAddChild(node->parent, copy);
    DropRedundantDeclarations(copy);
    // The pointer has to move to the copy before node is freed, because WriteXml goes on to set
    // attributes through it.
    if (FXmlNode == node)
        FXmlNode = copy;
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Builds the document anew on each call. The root name is taken from the previous document, if
// there is one, before that is replaced. Parsing a text skeleton turns the declarations into real
// namespace nodes, which GetXmlNode then looks up.
void TDocMapping::WriteDocument()
{
    QString rootName;
    if (FXML && FXML->Root())
        rootName = QualifiedName(FXML->Root());
    else if (FXsdRoot)
        rootName = FInfoTree->PrefixedName(FXsdRoot->NodeNameNS, FXsdRoot->NodeName, FDefaultNS);
    auto xml = std::make_unique<TXMLDocHelper>();
    xml->SetValidateOnParse(false);
    xml->LoadFromString(XmlHeader + QLatin1Char('<') + rootName + GetNamespaceDecls() + QStringLiteral("/>"));
    if (!xml->LoadWithoutErrors())
        throw EXMLParse(xml->ParseError());
    FXML = std::move(xml);
    if (!FItems.empty())
        ItemAt(0)->WriteXml(FXML->Root());
}

void TDocMapping::SaveToStream(QIODevice& stream)
{
    WriteDocument();
    FXML->SaveToStream(stream, true);
}

void TDocMapping::SaveToXml(const QString& fileName)
{
    // The target is replaced only once the whole document is written: a
    // failure leaves the earlier file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Не удалось создать файл %1: %2").arg(fileName, file.errorString()));
    // An exception from here skips the commit, and QSaveFile then discards what was written.
    SaveToStream(file);
    if (!file.commit())
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString()));
}

void TDocMapping::SaveToXml(QString& text)
{
    WriteDocument();
    text = FXML->AsString();
}
