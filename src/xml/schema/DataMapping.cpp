/*
 * Builds a tree of mappings over a schema tree and gives each mapping that carries a value a field
 * in an in-memory dataset. CreateMappings walks the schema children and AddMapping makes field and
 * mapping; single elements share the record of their owner, repeated ones get a nested dataset
 * with a list mapping, which has no schema node, in front. A changed value arrives through the
 * field's handlers in FieldChange, which keeps choices, schemes and the document's shared registry
 * of IDs in step. Registry changes made while a record is edited are logged, so that cancelling
 * the record can take them back.
 */
#include "xml/schema/DataMapping.h"

#include "core/text/MiscUtil.h"
#include "xml/XMLDocHelper.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/XsdSchemaTree.h"

#include <QDateTime>

namespace {

// Registered once when the unit is loaded: a duplicate ID is a plain message for the user.
const bool registered = [] {
    RegisterExpectedException<EIDExists>();
    return true;
}();

// The date part given to values that are a time only; AsString reads this exact moment as no
// value.
const QDateTime& ZeroDateTime()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

// These three types share one kind of field, DateTime, and differ only in the text they are read
// from and written as.
bool IsDateKind(TDataType type)
{
    return type == dtDateTime || type == dtDate || type == dtTime;
}

// Switches the registry's filter off while it is searched and changed.
class TUnfiltered
{
public:
    // The filter's state is remembered, so guards may nest: an inner one finds the filter already
    // off and leaves switching it on to the outer one.
    explicit TUnfiltered(TMemDataSet* dataSet) : FDataSet(dataSet), FFiltered(dataSet->Filtered())
    {
        if (FFiltered)
            FDataSet->SetFiltered(false);
    }
    // Runs on an exception too, for instance when FieldValidate throws on a duplicate ID, so the
    // filter does not stay off.
    ~TUnfiltered()
    {
        if (FFiltered)
            FDataSet->SetFiltered(true);
    }

private:
    TMemDataSet* FDataSet;
    bool FFiltered;
};

// name="value" pairs separated by commas, quotes in values doubled.
QString PairsText(const QList<QPair<QString, QString>>& pairs)
{
    QStringList parts;
    // Only values are escaped, so a name must not contain "=". The value a"b under the name ID
    // becomes ID="a""b".
    for (const auto& pair : pairs)
        parts << pair.first + QStringLiteral("=\"") + QString(pair.second).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                     + QLatin1Char('"');
    return parts.join(QLatin1Char(','));
}

// The reverse of PairsText, relying on its exact form: a name runs up to the next "=", and the
// character after that is taken for the opening quote unchecked. Text without a further "=" ends
// the parsing, and of a repeated name the last value stays.
QHash<QString, QString> ParsePairs(const QString& text)
{
    QHash<QString, QString> result;
    int pos = 0;
    while (pos < text.size()) {
        const int eq = text.indexOf(QLatin1Char('='), pos);
        if (eq < 0)
            break;
        const QString name = text.mid(pos, eq - pos);
        pos = eq + 2; // past ="
        QString value;
        while (pos < text.size()) {
            if (text[pos] == QLatin1Char('"')) {
                // Two quotes in a row stand for one quote of the value, a single one closes it:
                // ID="a""b",RID="3" gives a"b for ID and 3 for RID.
                if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('"')) {
                    value += QLatin1Char('"');
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value += text[pos++];
        }
        result.insert(name, value);
        if (pos < text.size() && text[pos] == QLatin1Char(','))
            ++pos;
    }
    return result;
}

} // namespace

// --- details ---

TRecodeDetails::TRecodeDetails(TDataNode* node, const QString& newName, const QString& newNameNS)
    : NewName(newName), NewNameNS(newNameNS), FNode(node)
{
    // The new name is written into the node itself. With an empty newName the node keeps both its
    // name and its namespace, whatever newNameNS holds.
    if (!newName.isEmpty()) {
        FNode->NodeName = newName;
        FNode->NodeNameNS = newNameNS;
    }
}

TRecodeDetails::~TRecodeDetails() = default;

// The base leaves the decision as DoSaveFieldValue has made it.
void TSaveDetails::SaveEvent(const TDataMapping&, bool&) const
{
}

QString TAutoIDDetails::GetAutoID(const TDataMapping& mapping) const
{
    // The bare element name is allowed, so the first "party" gets the ID "party" and the next one
    // "party_1".
    return mapping.Root()->UniqueID(mapping.XsdNode()->NodeName, true);
}

QString TDateIDDetails::GetAutoID(const TDataMapping& mapping) const
{
    // A number is required here: the first ID is "DATE1", not "DATE".
    return mapping.Root()->UniqueID(QStringLiteral("DATE"), false);
}

// --- TDataMapping ---

TDataMapping::TDataMapping(TDataNode* xsdItem, TDataMapping* owner, TDataMapping* parent, TMemField* field)
    : FField(field), FOwner(owner), FParent(parent), FXsdItem(xsdItem)
{
    // The owner is the mapping whose dataset holds the field, the parent is the place in the tree;
    // they differ wherever a single element lies inside another. With neither, FDoc stays null and
    // the document's constructor sets it.
    FDoc = owner ? owner->FDoc : parent ? parent->FDoc : nullptr;
    if (owner)
        owner->FChildren.append(this);
    if (parent) {
        // From here on the parent owns the new mapping and destroys it; the owner's FChildren and
        // the XML lists hold plain pointers.
        parent->FItems.emplace_back(this);
        // The depth of recursion is inherited, so that CreateMappings sees it at any level below
        // an expanded reference.
        FSelfRefCount = parent->FSelfRefCount;
    }
    // Lists and structural groups do not appear as tags, so the climb passes over them to the
    // nearest real element. FXmlItems of that element thus gathers the content of one tag, however
    // deep in groups it was declared. Directly under the document there is no such parent.
    if (xsdItem && !xsdItem->IsStructural()) {
        TDataMapping* p = parent;
        while (p && (!p->FXsdItem || p->FXsdItem->IsStructural()))
            p = p->FParent;
        FXmlParent = p;
        if (p)
            p->FXmlItems.append(this);
    }
    // The caption goes into the schema node, so it holds for whatever else reads that node;
    // AddMapping takes the field's label from the node after this constructor has run.
    if (xsdItem && FDoc)
        if (auto* caption = static_cast<TCaptionDetails*>(
                FDoc->InfoTree()->SearchDetails(xsdItem, DetailsClass<TCaptionDetails>())))
            xsdItem->ExplicitCaption = caption->Caption;
    if (FDoc)
        FHexSelf = FDoc->HexOf(this);
    // A nested field passes its events through its dataset. For the others the handlers call
    // virtual methods, which is how an ID field reaches the TIDMapping versions.
    if (field) {
        if (field->Kind == TMemFieldKind::Nested) {
            BindDataSet(field->NestedDataSet());
        } else {
            field->OnChange = [this](TMemField& f) { FieldChange(f); };
            field->OnValidate = [this](TMemField& f, const QVariant& v) { FieldValidate(f, v); };
        }
    }
}

TDataMapping::~TDataMapping() = default;

void TDataMapping::BindDataSet(TMemDataSet* dataSet)
{
    FDataSet = dataSet;
    // RID numbers the records of this dataset. Together with a mapping's hex name it tells the
    // registry which record an ID belongs to.
    FRecordIDField = dataSet->FindField(QStringLiteral("RID"));
    if (!FRecordIDField)
        FRecordIDField = dataSet->AddField(QStringLiteral("RID"), TMemFieldKind::Integer);
    dataSet->OnNewRecord = [this](TMemDataSet&) {
        // The number comes first, because the steps below may register IDs under it. The caller's
        // handler runs before the fixed values, which fill only what is still empty.
        FRecordIDField->SetValue(++FRecordIDCounter);
        if (OnNewRecord)
            OnNewRecord(*this);
        ApplyFixedValues();
        // No IDs are made up while loading, nor for a record in a branch of a choice that is not
        // the chosen one.
        if (!FDoc->Loading() && IsSelected(nullptr))
            AssignChildIDs(true);
    };
    // Runs before the deletion because the registry rows are found by the current record's RID.
    // Nested records go first, each through its own dataset's handlers.
    dataSet->BeforeDelete = [this](TMemDataSet& ds) {
        DeleteNestedRecords();
        DeleteRecordIDs();
        if (OnDeleteRecord)
            OnDeleteRecord(*this, ds.RecNo());
    };
    dataSet->AfterDelete = [this](TMemDataSet&) {
        if (OnChange)
            OnChange(*this);
    };
    dataSet->BeforeCancel = [this](TMemDataSet& ds) {
        // The registry is a separate dataset that this cancel does not reach, so its changes have
        // to be rolled back from the log.
        if (ds.State() == TMemDataSetState::Edit) {
            UndoRenames();
        } else {
            // The nested records of a record that is never posted go too, with their IDs.
            DeleteNestedRecords();
            DeleteRecordIDs();
        }
        FEditRenames.clear();
        FClearedRefs.clear();
    };
    dataSet->AfterCancel = [this](TMemDataSet&) {
        if (OnCancel)
            OnCancel(*this);
    };
    dataSet->AfterPost = [this](TMemDataSet&) {
        // Posting makes the changes final. A log kept longer would let the next cancel undo an
        // edit that was already accepted.
        FEditRenames.clear();
        FClearedRefs.clear();
    };
    dataSet->BeforeScroll = [this](TMemDataSet&) {
        if (BeforeScroll)
            BeforeScroll(*this);
    };
    dataSet->AfterScroll = [this](TMemDataSet&) {
        if (AfterScroll)
            AfterScroll(*this);
    };
}

bool TDataMapping::IsAttribute() const
{
    return FXsdItem && FXsdItem->IsAttribute;
}

bool TDataMapping::IsElement() const
{
    return FXsdItem && !FXsdItem->IsAttribute && !FXsdItem->IsStructural();
}

// For a branch of a choice this is the number the choice's field holds when the branch is chosen;
// IsSelected compares the two. The answer is -1 without a parent.
int TDataMapping::ParentIndex() const
{
    if (!FParent)
        return -1;
    for (int i = 0; i < FParent->Count(); ++i)
        if (FParent->ItemAt(i) == this)
            return i;
    return -1;
}

TDocMapping* TDataMapping::Root() const
{
    // Climbs owners, not parents. A chain that does not end in a document throws, so callers need
    // not test for null.
    const TDataMapping* m = this;
    while (m->FOwner)
        m = m->FOwner;
    auto* doc = dynamic_cast<TDocMapping*>(const_cast<TDataMapping*>(m));
    if (!doc)
        throw EAssertionFailed(QStringLiteral("Отображение без документа"));
    return doc;
}

TDataNode* TDataMapping::XsdNode() const
{
    // A list has no node of its own and answers with that of its first item. The document, having
    // no parent, answers null even when it has items.
    if (FXsdItem)
        return FXsdItem;
    return (FParent && !FItems.empty()) ? FItems.front()->FXsdItem : nullptr;
}

void TDataMapping::SetReadOnly(bool value)
{
    FReadOnly = value;
}

void TDataMapping::ForceReadOnly()
{
    // Unlike SetReadOnly this goes down the whole subtree, and it can only switch the flag on.
    FReadOnly = true;
    for (const auto& item : FItems)
        item->ForceReadOnly();
}

// --- building ---

TDataMapping* TDataMapping::AddMapping(TDataMapping* owner, TDataNode* node, bool selfRef)
{
    TMemDataSet* dataSet = owner->FDataSet;
    // A raw node is kept whole as text in a memo field, and nothing below it is mapped.
    const bool raw = FDoc->IsRawXmlNode(node);
    TMemField* field = nullptr;
    // The hex number keeps names apart when different nodes share a name or its first 15
    // characters: "settlementInformation" with the number 2A becomes "settlementInfor0000002A".
    const QString fieldName = node->NodeName.left(15) + FDoc->HexOf(node);
    // A choice stores the index of its chosen branch as an integer, and an empty choice has
    // nothing to store. Complex types, groups and sequences have no value of their own, so their
    // mappings stay without a field and only hold children.
    if (raw)
        field = dataSet->AddField(fieldName, TMemFieldKind::Memo);
    else if (node->DataType() == dtChoice)
        field = node->Count() > 0 ? dataSet->AddField(fieldName, TMemFieldKind::Integer) : nullptr;
    else if (node->DataType() == dtComplex || node->DataType() == dtGroup || node->DataType() == dtSequence)
        field = nullptr;
    else if (IsDateKind(node->DataType()))
        field = dataSet->AddField(fieldName, TMemFieldKind::DateTime);
    else
        field = dataSet->AddField(fieldName, TMemFieldKind::Text, 1024);

    TDataMapping* mapping;
    // Recognised by the exact name "id", whatever its type. This mapping, the element around the
    // attribute, keeps it as FID, which the code for captions and automatic IDs starts from.
    if (node->IsAttribute && node->NodeName == QLatin1String("id")) {
        auto* id = new TIDMapping(node, owner, this, field);
        FID = id;
        mapping = id;
    } else {
        mapping = new TDataMapping(node, owner, this, field);
    }
    if (field)
        field->DisplayLabel = node->Caption();
    // Collected at the owner of the record, where UpdateIDREFs finds the references when an ID is
    // renamed or removed.
    if (node->IsAttribute && node->DataType() == dtIDREF)
        owner->FIDREF.append(mapping);
    // Must be set before CreateMappings runs on the new mapping, which reads the count to stop the
    // recursion.
    if (selfRef)
        mapping->FSelfRefCount = FSelfRefCount + 1;
    // Only elements and groups have content to map. A "...Scheme" attribute of type anyURI leaves
    // its default with the element instead, and FieldChange fills it in once the element gets a
    // value.
    if (!node->IsAttribute && !raw)
        mapping->CreateMappings();
    else if (node->IsAttribute && node->DataType() == dtAnyURI && node->NodeName.endsWith(QLatin1String("Scheme")))
        FXScheme = node->DefaultValue;
    return mapping;
}

// Maps the schema children in their order, replacing recursive references and recoded nodes in the
// schema tree on the way. AddMapping calls it again for each child that is not an attribute or
// raw, so one call on the top mapping builds the whole subtree.
void TDataMapping::CreateMappings()
{
    // A recursive reference repeats its ancestor's content under its own name.
    TDataNode* source = FXsdItem->SelfRef ? FXsdItem->SelfRef : FXsdItem;
    // A mapping without a dataset hands on its own owner, so the fields of single elements,
    // however deeply nested, lie side by side in one record.
    TDataMapping* owner = FDataSet ? this : FOwner;
    // A child may be replaced in the schema tree during its turn; the new node takes the same
    // position, which keeps the index valid.
    for (int i = 0; i < source->Count(); ++i) {
        TDataNode* child = source->ChildAt(i);
        const bool selfRef = child->SelfRef != nullptr;
        // A recursion is unrolled once: at depth 0 the reference is expanded and its mapping gets
        // depth 1, and references found below that are left out. Without this the tree would have
        // no end.
        if (selfRef && FSelfRefCount > 0)
            continue;
        if (selfRef)
            child = ExpandSelfRef(source, child);
        // Read before recoding, because the node that replaces the child does not take over its
        // fixed value.
        const bool fixed = !child->FixedValue.isEmpty();
        QString xsiType;
        child = FindRecodedNode(source, child, xsiType);
        // A node that may not occur, or one marked as a terminator, gets neither a field nor a
        // mapping, and its content is not visited.
        if (child->MaxOccurs == 0 || FDoc->InfoTree()->SearchDetails(child, DetailsClass<TTerminatorDetails>()))
            continue;
        TDataMapping* parent = this;
        TDataMapping* childOwner = owner;
        // An element that may repeat gets a list mapping in between: its nested dataset has a
        // record for each occurrence, and the element itself becomes the item of the list and owns
        // its fields there. For "partyTradeInformation" with the number 2A the nested field is
        // called "partyTradeInfo0000002AM".
        if (child->MaxOccurs != 1) {
            const QString name = child->NodeName.left(14) + FDoc->HexOf(child) + QLatin1Char('M');
            TMemField* nested = owner->FDataSet->AddField(name, TMemFieldKind::Nested);
            nested->DisplayLabel = child->Caption();
            auto* list = new TDataMapping(nullptr, owner, this, nested);
            parent = list;
            childOwner = list;
        }
        TDataMapping* mapping = parent->AddMapping(childOwner, child, selfRef);
        if (fixed || FDoc->InfoTree()->SearchDetails(child, DetailsClass<TReadOnlyDetails>()))
            mapping->FReadOnly = true;
        if (!xsiType.isEmpty())
            mapping->FXsiType = xsiType;
    }
    // Done after the loop, because Find needs the children already mapped and FID is set only when
    // the "id" attribute has been added.
    if (FID)
        if (auto* details = static_cast<TIDCaptionDetails*>(
                FDoc->InfoTree()->SearchDetails(FXsdItem, DetailsClass<TIDCaptionDetails>())))
            if (TDataMapping* caption = Find(details->XPath)) {
                // Linked both ways: a change of the caption's value updates the registry row
                // through FCaptionID, and IDCaption reads the value through the ID mapping.
                caption->FCaptionID = FID;
                FID->FCaptionMapping = caption;
            }
}

TDataNode* TDataMapping::ExpandSelfRef(TDataNode* parentNode, TDataNode* child)
{
    // A copy of the repeated ancestor's content in the reference's place, so
    // that every mapping has a schema node (and a field name) of its own; the
    // references inside the copy point at the copy and are not expanded again.
    // The content is taken before the copy joins the parent, which may be the
    // repeated ancestor itself: the copy is never copied into itself.
    const QList<TDataNode*> content = child->SelfRef->ItemsList();
    TDataNode* copy = child->NewOfSameClass(parentNode);
    copy->AppInfo = child->AppInfo;
    copy->Docs = child->Docs;
    copy->DefaultValue = child->DefaultValue;
    copy->FixedValue = child->FixedValue;
    copy->MaxOccurs = child->MaxOccurs;
    copy->MinOccurs = child->MinOccurs;
    copy->NodeName = child->NodeName;
    copy->NodeNameNS = child->NodeNameNS;
    copy->Required = child->Required;
    copy->SetTypeClass(child->TypeClass());
    copy->TypeName = child->TypeName;
    copy->TypeNameNS = child->TypeNameNS;
    copy->ExplicitCaption = child->ExplicitCaption;
    for (const TDataNode* inner : content)
        FDoc->InfoTree()->CloneNode(copy, inner);
    QList<TDataNode*>& items = parentNode->Items();
    // The copy takes the reference's position, so the order of the schema, and with it the indexes
    // of branches in a choice, stays the same.
    items.move(items.indexOf(copy), items.indexOf(child));
    // The reference is gone after this; the caller has to go on with the returned copy.
    delete child;
    return copy;
}

TDataNode* TDataMapping::FindRecodedNode(TDataNode* parentNode, TDataNode* child, QString& xsiType)
{
    TXsdSchemaTree* tree = FDoc->InfoTree();
    // Without recode details the child stays in the tree and xsiType stays empty.
    auto* recode = static_cast<TRecodeDetails*>(tree->SearchDetails(child, DetailsClass<TRecodeDetails>()));
    if (!recode)
        return child;
    TDataNode* replacement = recode->Node();
    // A chain of recodes, each looked up by the replacement's names; a cycle ends it.
    for (int guard = 0; guard < 32; ++guard) {
        const TNames names{replacement->TypeNameNS, replacement->TypeName, replacement->NodeNameNS,
                           replacement->NodeName};
        auto* next = static_cast<TRecodeDetails*>(tree->SearchDetails(parentNode, names, DetailsClass<TRecodeDetails>()));
        // Ends the chain when a lookup leads nowhere new. A cycle through several nodes, such as A
        // to B and back to A, passes these tests and is ended by the limit of 32 steps.
        if (!next || next == recode || next->Node() == replacement)
            break;
        recode = next;
        replacement = next->Node();
    }
    TDataNode* clone = tree->CloneNode(parentNode, replacement);
    if (!clone)
        return child;
    // A recode without a name changes only the type; the element keeps the name it has in this
    // place.
    if (clone->NodeName.isEmpty()) {
        clone->NodeName = child->NodeName;
        clone->NodeNameNS = child->NodeNameNS;
    }
    // How often an element occurs and what is documented about it belong to the place in the
    // parent, not to the replacing type, so they come from the child.
    clone->MinOccurs = child->MinOccurs;
    clone->MaxOccurs = child->MaxOccurs;
    clone->Docs = child->Docs;
    clone->AppInfo = child->AppInfo;
    QList<TDataNode*>& items = parentNode->Items();
    const int at = items.indexOf(child);
    items.move(items.indexOf(clone), at);
    // With the name unchanged, only the type tells the replacement from the declared element, so
    // its prefixed type name is handed back for the mapping. A changed name leaves xsiType empty.
    // The comparison needs the child, so it precedes the deletion.
    if (clone->NodeName == child->NodeName && clone->NodeNameNS == child->NodeNameNS)
        xsiType = tree->NSToPrefix(clone->TypeNameNS, QStringLiteral(":")) + clone->TypeName;
    delete child;
    return clone;
}

// --- values ---

QString TDataMapping::AsString() const
{
    // Gives the value as XML text. A mapping without a value field, a null and an empty date all
    // come back as an empty string.
    if (!FField || FField->Kind == TMemFieldKind::Nested)
        return QString();
    const QVariant value = FField->Value();
    if (!value.isValid())
        return QString();
    if (!FXsdItem)
        return FField->AsString();
    switch (FXsdItem->DataType()) {
    case dtDecimal:
        // Decimals are stored with the local separator: with a comma, "12,5" in the field is
        // "12.5" in XML.
        return value.toString().replace(DecimalSeparator(), QLatin1Char('.'));
    case dtDateTime:
    case dtDate:
    case dtTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid() || dt == ZeroDateTime())
            return QString();
        if (FXsdItem->DataType() == dtDate)
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (FXsdItem->DataType() == dtTime)
            return dt.time().toString(QStringLiteral("hh:mm:ss"));
        return dt.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

void TDataMapping::SetAsString(const QString& value)
{
    // Takes XML text, the form AsString gives back. Calling it on a mapping that only holds
    // children is a programming error and throws.
    if (!FField || FField->Kind == TMemFieldKind::Nested)
        throw EAssertionFailed(QStringLiteral("У отображения нет поля значения"));
    QVariant stored = value;
    const TDataType type = FXsdItem ? FXsdItem->DataType() : dtString;
    if (type == dtDecimal) {
        // The reverse of AsString: "12.5" is stored as "12,5" where the separator is a comma.
        stored = QString(value).replace(QLatin1Char('.'), DecimalSeparator());
    } else if (IsDateKind(type)) {
        // Converted before the dataset is touched: a malformed text leaves the field as it was.
        if (value.isEmpty())
            stored = QVariant();
        else if (type == dtDateTime)
            stored = IsoXmlToDateTime(value);
        else if (type == dtDate)
            stored = QDateTime(IsoXmlToDate(value), QTime(0, 0));
        else {
            const QTime time = QTime::fromString(value, QStringLiteral("hh:mm:ss"));
            if (!time.isValid())
                throw EConvertError(QStringLiteral("\"%1\" не является временем").arg(value));
            stored = QDateTime(ZeroDateTime().date(), time);
        }
    } else if (type == dtChoice && value.isEmpty()) {
        // Null is what IsSelected and FieldChange read as no branch chosen; a text that is not a
        // number converts to 0, which would mean the first branch.
        stored = QVariant();
    }
    TMemDataSet* dataSet = FField->DataSet();
    // Opens the record for change if nobody has, making the first one in an empty dataset. An edit
    // already under way is continued, and posting is left to the caller in both cases.
    if (dataSet->State() == TMemDataSetState::Browse) {
        if (dataSet->IsEmpty())
            dataSet->Append();
        else
            dataSet->Edit();
    }
    FField->SetValue(stored);
}

int TDataMapping::CurrentRID() const
{
    // Records are numbered from 1, so 0 means that there is no numbered record.
    return FRecordIDField ? FRecordIDField->Value().toInt() : 0;
}

// --- requiredness ---

bool TDataMapping::Required() const
{
    // A list is judged by the node of its item. For elements the lower bound of occurrences
    // decides, for attributes the declared use, and either can be made mandatory on top of that.
    const TDataNode* node = XsdNode();
    if (!node)
        return false;
    if (node->IsAttribute)
        return node->Required || node->ForcedMandatory();
    return node->MinOccurs != 0 || node->ForcedMandatory();
}

bool TDataMapping::IsSelected(const TDataMapping* root) const
{
    // Climbs towards root, which itself is not examined; null means up to the document. At each
    // choice the stored index must be that of the child the climb came through: a choice holding 2
    // rejects a mapping reached through its child 1.
    const TDataMapping* child = this;
    for (const TDataMapping* p = FParent; p && p != root; child = p, p = p->FParent) {
        // A choice with a single branch leaves nothing to choose, so that branch counts as chosen
        // even while the field is null.
        if (!p->FXsdItem || p->FXsdItem->DataType() != dtChoice || p->Count() == 1)
            continue;
        if (!p->FField || p->FField->IsNull() || p->FField->Value().toInt() != child->ParentIndex())
            return false;
    }
    return true;
}

bool TDataMapping::HasValues() const
{
    if (FDataSet) {
        const int count = FDataSet->RecordCount();
        const TDataMapping* record = FItems.empty() ? nullptr : FItems.front().get();
        // The mappings show only the current record, so with several records their mere number
        // counts as having values. A lone record, or one being inserted, is looked into.
        if (count > 1)
            return true;
        if (count == 1 || FDataSet->State() == TMemDataSetState::Insert)
            return record && record->HasValues();
        return false;
    }
    // Only the chosen branch counts: values left in the other branches do not make the choice
    // filled.
    if (FXsdItem && FXsdItem->DataType() == dtChoice) {
        if (Count() == 0)
            return false;
        if (Count() == 1)
            return ItemAt(0)->HasValues();
        if (!FField || FField->IsNull())
            return false;
        const int selected = FField->Value().toInt();
        return selected >= 0 && selected < Count() && ItemAt(selected)->HasValues();
    }
    if (FField && !AsString().isEmpty())
        return true;
    for (const auto& item : FItems) {
        // An ID alone does not make an element filled, since it may have been assigned
        // automatically; persistent ID details make it count.
        if (item.get() == FID
            && !FDoc->InfoTree()->SearchDetails(FXsdItem, DetailsClass<TPersistentIDDetails>()))
            continue;
        if (item->HasValues())
            return true;
    }
    return false;
}

bool TDataMapping::IsForcedByParent() const
{
    // Mappings directly under the document have nothing above them that could be left out.
    if (!FParent || !FParent->FOwner)
        return true;
    // With the document dealt with above, parent and owner coincide only for the item of a list. A
    // required list forces just its first record, the one with RecNo 0, or the still empty
    // dataset; further records have to bring values.
    if (FParent == FOwner) {
        const TDataMapping* list = FParent;
        if (!list->IsForcedByParent())
            return false;
        const TMemDataSet* ds = list->FDataSet;
        return (list->Required() && (ds->IsEmpty() || ds->RecNo() == 0)) || HasValues();
    }
    if (!FParent->IsForcedByParent())
        return false;
    // An optional parent without values can be left out as a whole, so it forces nothing on its
    // children, even required ones.
    return FParent->Required() || FParent->HasValues();
}

bool TDataMapping::DoSaveFieldValue() const
{
    // Mappings without a value of their own pass by default, as there is no empty value to hold
    // back. Save details have the last word and may change the answer either way.
    bool doSave = !FField || FField->Kind == TMemFieldKind::Nested || (!FField->IsNull() && !AsString().isEmpty());
    if (FXsdItem)
        if (auto* details = static_cast<TSaveDetails*>(
                FDoc->InfoTree()->SearchDetails(FXsdItem, DetailsClass<TSaveDetails>())))
            details->SaveEvent(*this, doSave);
    return doSave;
}

// --- structure ---

TDataMapping* TDataMapping::Find(const QString& path) const
{
    // Depth-first search in mapping order, where the first complete match wins; an empty path
    // finds nothing. When the rest of a path fails below a matching element, the search goes on
    // with its siblings.
    const TNamesArray names = FDoc->InfoTree()->PathToNames(path);
    std::function<TDataMapping*(const TDataMapping*, const TNamesArray&)> search =
        [&](const TDataMapping* m, const TNamesArray& rest) -> TDataMapping* {
        if (rest.isEmpty())
            return nullptr;
        // A list is not a step of the path, so its item is searched with the same names.
        if (!m->FXsdItem)
            return m->FItems.empty() ? nullptr : search(m->FItems.front().get(), rest);
        for (const auto& item : m->FItems) {
            const TDataNode* node = item->XsdNode();
            if (!node)
                continue;
            const TDataType type = node->DataType();
            // Structural groups have no name in the path either, so they are searched without
            // using up a name.
            if (node->IsStructural() || type == dtUnion || type == dtList)
                if (TDataMapping* hit = search(item.get(), rest))
                    return hit;
            if (!node->IsStructural() && node->Matched(rest.first())) {
                // For a repeated element the result is the element inside the list, not the list,
                // so callers get a mapping with a schema node.
                TDataMapping* target = item->FXsdItem ? item.get() : item->FItems.front().get();
                if (rest.size() == 1)
                    return target;
                if (TDataMapping* hit = search(target, rest.mid(1)))
                    return hit;
            }
        }
        return nullptr;
    };
    return search(this, names);
}

void TDataMapping::MoveItem(int curIndex, int newIndex)
{
    TDataMapping* moved = ItemAt(curIndex);
    TDataMapping* displaced = ItemAt(newIndex);
    // The tree and the XML order are separate lists and have to move together. Both positions are
    // checked before anything changes, so a refused move leaves both lists as they were.
    const int xmlFrom = int(FXmlItems.indexOf(moved));
    const int xmlTo = int(FXmlItems.indexOf(displaced));
    if (xmlFrom < 0 || xmlTo < 0)
        throw EAssertionFailed(QStringLiteral("Переставлять можно только элементы и атрибуты одного тега"));
    // The item is taken out of its slot first, or erasing would destroy it. newIndex is the
    // position after the move: moving 0 to 2 in A, B, C gives B, C, A.
    auto item = std::move(FItems[curIndex]);
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, std::move(item));
    FXmlItems.move(xmlFrom, xmlTo);
}

// --- events of values ---

void TDataMapping::FieldValidate(TMemField&, const QVariant&)
{
}

void TDataMapping::FieldChange(TMemField&)
{
    // Listeners are told even while a document is loading; the steps after the loading test below
    // are for edits only.
    if (OnChange)
        OnChange(*this);
    if (FCaptionID) {
        const QString id = FCaptionID->AsString();
        if (!id.isEmpty() && FDoc->LocateID(id)) {
            TUnfiltered unfiltered(FDoc->IDDS());
            // Edit works on the registry's current row, so the ID is located again once the filter
            // is off.
            FDoc->LocateID(id);
            FDoc->IDDS()->Edit();
            FDoc->CaptionField->SetValue(AsString());
            FDoc->IDDS()->Post();
        }
    }
    if (FDoc->Loading())
        return;
    // The branches left are switched off before the chosen one is switched on. With three branches
    // and the value 1, branches 0 and 2 go off, then 1 goes on; a null gives -1 and all go off. A
    // choice that is itself in an unchosen branch leaves the IDs alone.
    if (FXsdItem && FXsdItem->DataType() == dtChoice && FField && IsSelected(nullptr)) {
        const int selected = FField->IsNull() ? -1 : FField->Value().toInt();
        for (int i = 0; i < Count(); ++i)
            if (i != selected)
                ItemAt(i)->SetIDsActive(false);
        if (selected >= 0 && selected < Count())
            ItemAt(selected)->SetIDsActive(true);
    }
    // The scheme attribute comes and goes with the element's value. A scheme other than the
    // default was entered on purpose and is neither overwritten nor removed.
    if (!FXScheme.isEmpty()) {
        const bool hasValue = !AsString().isEmpty();
        for (const auto& item : FItems) {
            const TDataNode* node = item->FXsdItem;
            if (!node || !node->IsAttribute || node->DataType() != dtAnyURI
                || !node->NodeName.endsWith(QLatin1String("Scheme")))
                continue;
            const QString current = item->AsString();
            if (hasValue && current.isEmpty())
                item->SetAsString(FXScheme);
            else if (!hasValue && current == FXScheme)
                item->SetAsString(QString());
        }
    }
    if (FXsdItem) {
        TDetailsList found;
        // All fill-ups found for the node run, and they come last, so they see the scheme
        // attributes already adjusted.
        FDoc->InfoTree()->SearchDetails(FXsdItem, &found, DetailsClass<TFillUpDetails>());
        for (int i = 0; i < found.Count(); ++i)
            static_cast<TFillUpDetails*>(found.DetailsAt(i))->FillUp(*this);
    }
}

void TDataMapping::ApplyFixedValues()
{
    // FChildren holds the mappings whose fields lie in this record, whatever their depth. A value
    // already present is kept.
    for (TDataMapping* child : FChildren) {
        if (!child->FField || child->FField->Kind == TMemFieldKind::Nested || !child->FXsdItem
            || child->FXsdItem->FixedValue.isEmpty() || !child->AsString().isEmpty())
            continue;
        child->SetAsString(child->FXsdItem->FixedValue);
    }
}

void TDataMapping::DeleteNestedRecords()
{
    for (TDataMapping* child : FChildren) {
        // Only list mappings have a dataset and no schema node; the other children have their
        // values in the record itself.
        if (child == this || !child->FDataSet || child->FXsdItem)
            continue;
        TMemDataSet* ds = child->FDataSet;
        // A record still being edited is dropped first. With the filter off, hidden records go
        // too, and deleting them one by one runs BeforeDelete for each, which removes their nested
        // records and IDs in turn.
        ds->Cancel();
        const bool filtered = ds->Filtered();
        ds->SetFiltered(false);
        while (!ds->IsEmpty()) {
            ds->First();
            ds->Delete();
        }
        ds->SetFiltered(filtered);
    }
}

// --- IDs ---

void TDataMapping::AssignChildIDs(bool onlyEmpty)
{
    // Gives automatic IDs to the elements of this record that have an "id" attribute and automatic
    // ID details. IsSelected(this) looks only at the choices inside the record; those above it are
    // the caller's concern.
    for (TDataMapping* child : FChildren) {
        if (!child->FID || !child->FID->FField || (onlyEmpty && !child->FID->AsString().isEmpty())
            || !child->IsSelected(this))
            continue;
        if (auto* autoID = static_cast<TAutoIDDetails*>(
                FDoc->InfoTree()->SearchDetails(child->FXsdItem, DetailsClass<TAutoIDDetails>())))
            child->FID->SetAsString(autoID->GetAutoID(*child));
    }
}

void TDataMapping::DeleteRecordIDs()
{
    TMemDataSet* ids = FDoc->IDDS();
    TUnfiltered unfiltered(ids);
    // Record numbers are unique only within one dataset, so the key needs the owner's hex name as
    // well.
    const QVariantList key{FHexSelf, CurrentRID()};
    while (ids->Locate({QStringLiteral("Owner"), QStringLiteral("RID")}, key)) {
        // Read before the deletion, which moves the registry to another row; the references are
        // then cleared by this text.
        const QString id = FDoc->IDField->AsString();
        ids->Delete();
        FDoc->UpdateIDREFs(id, QString());
    }
}

void TDataMapping::UndoRenames()
{
    TMemDataSet* ids = FDoc->IDDS();
    TUnfiltered unfiltered(ids);
    // Goes backwards, because each entry starts from the result of the one before. Renaming A to B
    // and then to C logs "B=A" and "C=B": undoing the last first gives B and then A, while the
    // other way round B would not be found and the ID would end as B.
    for (int i = FEditRenames.size() - 1; i >= 0; --i) {
        const QString line = FEditRenames.at(i);
        // The log has three forms: "new=old" for a rename, "new=" for an added ID, and "="
        // followed by the saved columns for a cleared one.
        if (line.startsWith(QLatin1Char('='))) {
            const QHash<QString, QString> saved = ParsePairs(line.mid(1));
            ids->Append();
            FDoc->IDField->SetValue(saved.value(QStringLiteral("ID")));
            FDoc->CaptionField->SetValue(saved.value(QStringLiteral("Caption")));
            FDoc->MappingField->SetValue(saved.value(QStringLiteral("Mapping")));
            FDoc->OwnerField->SetValue(saved.value(QStringLiteral("Owner")));
            FDoc->NodeNameField->SetValue(saved.value(QStringLiteral("Name")));
            FDoc->TypeNameField->SetValue(saved.value(QStringLiteral("Type")));
            // TID is not among the saved columns; it is put together again from type, name and ID.
            FDoc->TIDField->SetValue(saved.value(QStringLiteral("Type")) + QLatin1Char('#')
                                     + saved.value(QStringLiteral("Name")) + QLatin1Char('#')
                                     + saved.value(QStringLiteral("ID")));
            FDoc->RecordIndexField->SetValue(saved.value(QStringLiteral("RID")).toInt());
            FDoc->XmlField->SetValue(saved.value(QStringLiteral("XML")));
            FDoc->XsdField->SetValue(saved.value(QStringLiteral("XSD")));
            FDoc->ActiveField->SetValue(saved.value(QStringLiteral("Active")) == QLatin1String("True"));
            ids->Post();
            // The references the clearing took come back with the ID.
            const QString id = saved.value(QStringLiteral("ID"));
            for (const auto& [field, records] : FClearedRefs.value(id))
                field->DataSet()->RestoreEverywhere(field, records, id);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        const QString newID = line.left(eq);
        const QString oldID = line.mid(eq + 1);
        if (!FDoc->LocateID(newID))
            continue;
        // The ID did not exist before the edit, so its row goes and references made to it since
        // are cleared.
        if (oldID.isEmpty()) {
            ids->Delete();
            FDoc->UpdateIDREFs(newID, QString());
        } else {
            ids->Edit();
            FDoc->IDField->SetValue(oldID);
            FDoc->TIDField->SetValue(FDoc->TypeNameField->AsString() + QLatin1Char('#')
                                     + FDoc->NodeNameField->AsString() + QLatin1Char('#') + oldID);
            ids->Post();
            FDoc->UpdateIDREFs(newID, oldID);
        }
    }
    FEditRenames.clear();
    FClearedRefs.clear();
}

TDataMapping::TChangedRefs TDataMapping::UpdateIDREFs(const QString& oldID, const QString& newID)
{
    TChangedRefs changed;
    // An empty old ID must not get through: it would stand for references that are not set, and
    // they would all be given the new ID.
    if (oldID.isEmpty() || oldID == newID)
        return changed;
    // An empty new ID clears the references to null instead of storing an empty text.
    const QVariant to = newID.isEmpty() ? QVariant() : QVariant(newID);
    std::function<void(TDataMapping*)> walk = [&](TDataMapping* m) {
        for (TDataMapping* ref : m->FIDREF)
            if (ref->FField) {
                // Works on the dataset as a whole, not just on the record the mapping shows. The
                // changed records are returned by field, so that UndoRenames can give the
                // references back.
                auto records = ref->FField->DataSet()->ReplaceEverywhere(ref->FField, oldID, to);
                if (!records.empty())
                    changed.emplace_back(ref->FField, std::move(records));
            }
        for (const auto& item : m->FItems)
            walk(item.get());
    };
    walk(this);
    return changed;
}

void TDataMapping::SetIDsActive(bool active)
{
    // A list's items show one record at a time, so each record is made current in turn and the
    // former one is restored at the end. A pending edit is ended before the current record moves
    // away from it.
    if (FDataSet && FXsdItem == nullptr && FParent) {
        TMemDataSet* ds = FDataSet;
        if (ds->IsEmpty())
            return;
        ds->CheckBrowseMode();
        const auto mark = ds->Bookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            for (const auto& item : FItems)
                item->SetIDsActive(active);
        ds->CheckBrowseMode();
        ds->GotoBookmark(mark);
        return;
    }
    // Below a choice only the chosen branch is concerned; the IDs of the others have been handled
    // when they were left.
    if (FXsdItem && FXsdItem->DataType() == dtChoice) {
        if (!FField)
            return;
        if (Count() == 1)
            ItemAt(0)->SetIDsActive(active);
        else if (!FField->IsNull() && FField->Value().toInt() >= 0 && FField->Value().toInt() < Count())
            ItemAt(FField->Value().toInt())->SetIDsActive(active);
        return;
    }
    if (FID && FID->FField) {
        const QString id = FID->AsString();
        if (!id.isEmpty()) {
            TMemDataSet* ids = FDoc->IDDS();
            TUnfiltered unfiltered(ids);
            if (FDoc->LocateID(id)) {
                // The row stays in the registry and only its mark changes, so the ID remains taken
                // while its branch is inactive.
                ids->Edit();
                FDoc->ActiveField->SetValue(active);
                ids->Post();
            }
            // An inactive element is not a target to refer to, so references to it are cleared.
            if (!active)
                FDoc->UpdateIDREFs(id, QString());
        } else if (active) {
            // A branch chosen for the first time has no ID yet and gets one here, if its element
            // has automatic ID details.
            if (auto* autoID = static_cast<TAutoIDDetails*>(
                    FDoc->InfoTree()->SearchDetails(FXsdItem, DetailsClass<TAutoIDDetails>())))
                FID->SetAsString(autoID->GetAutoID(*this));
        }
    }
    // The element's own ID has been dealt with above; the rest of the subtree follows.
    for (const auto& item : FItems)
        if (item.get() != FID)
            item->SetIDsActive(active);
}

// Refuses a duplicate before it is stored. During loading the check is left to AddIDRow, which
// reports it without stopping the load. An empty ID is no duplicate.
void TIDMapping::FieldValidate(TMemField&, const QVariant& value)
{
    if (FDoc->Loading())
        return;
    const QString id = value.toString();
    if (id.isEmpty())
        return;
    TMemDataSet* ids = FDoc->IDDS();
    TUnfiltered unfiltered(ids);
    if (!FDoc->LocateID(id))
        return;
    // The row found may be this record's own, as when the same value is entered again, and that is
    // allowed.
    if (FDoc->MappingField->AsString() == HexSelf() && FDoc->RecordIndexField->Value().toInt() == FOwner->CurrentRID())
        return;
    throw EIDExists(QStringLiteral("Атрибут ID со значением \"%1\" уже существует у тега \"%2\" (%3)")
                        .arg(id, FDoc->NodeNameField->AsString(), FDoc->CaptionField->AsString()));
}

void TIDMapping::FieldChange(TMemField& field)
{
    TDataMapping::FieldChange(field);
    const QString newID = AsString();
    TMemDataSet* ids = FDoc->IDDS();
    TUnfiltered unfiltered(ids);
    // Looked up by mapping and record number, because the field already holds the new ID and only
    // the registry still knows the old one.
    if (FDoc->LocateIDRow(this, FOwner->CurrentRID())) {
        const QString oldID = FDoc->IDField->AsString();
        if (oldID == newID)
            return;
        if (!newID.isEmpty()) {
            ids->Edit();
            FDoc->IDField->SetValue(newID);
            // TID contains the ID, so it has to change along with it.
            FDoc->TIDField->SetValue(FDoc->TypeNameField->AsString() + QLatin1Char('#')
                                     + FDoc->NodeNameField->AsString() + QLatin1Char('#') + newID);
            ids->Post();
            // Logged at the owner, whose dataset's cancel triggers the undo. Going from "trade_1"
            // to "trade_2" adds "trade_2=trade_1".
            FOwner->FEditRenames << newID + QLatin1Char('=') + oldID;
            FDoc->UpdateIDREFs(oldID, newID);
        } else {
            // All columns are read before the row is deleted; this text is what UndoRenames
            // rebuilds the row from.
            const QString saved = PairsText({
                {QStringLiteral("ID"), oldID},
                {QStringLiteral("Mapping"), FDoc->MappingField->AsString()},
                {QStringLiteral("Owner"), FDoc->OwnerField->AsString()},
                {QStringLiteral("Name"), FDoc->NodeNameField->AsString()},
                {QStringLiteral("Type"), FDoc->TypeNameField->AsString()},
                {QStringLiteral("RID"), FDoc->RecordIndexField->AsString()},
                {QStringLiteral("Caption"), FDoc->CaptionField->AsString()},
                {QStringLiteral("XML"), FDoc->XmlField->AsString()},
                {QStringLiteral("XSD"), FDoc->XsdField->AsString()},
                {QStringLiteral("Active"), FDoc->ActiveField->AsString()},
            });
            ids->Delete();
            FOwner->FEditRenames << QLatin1Char('=') + saved;
            // The cleared references are kept under the old ID, since afterwards nothing in the
            // data tells them from references that were empty before.
            FOwner->FClearedRefs.insert(oldID, FDoc->UpdateIDREFs(oldID, QString()));
        }
    } else if (!newID.isEmpty()) {
        FDoc->AddIDRow(this, newID);
        // Nothing after the "=" tells UndoRenames that the ID was new and its row is to be
        // removed.
        FOwner->FEditRenames << newID + QLatin1Char('=');
    }
}

// --- TDocMapping ---

TDocMapping::TDocMapping(const QString& defaultNS, TXsdSchemaTree* infoTree)
    : TDataMapping(nullptr, nullptr, nullptr, nullptr), FInfoTree(infoTree), FDefaultNS(defaultNS),
      FXML(std::make_unique<TXMLDocHelper>())
{
    // The base constructor had no owner or parent to take these from. They are needed before the
    // dataset is bound, as its handlers use the document and the hex name.
    FDoc = this;
    FHexSelf = HexOf(this);
    FOwnDataSet = std::make_unique<TMemDataSet>();
    BindDataSet(FOwnDataSet.get());

    FIDDS = std::make_unique<TMemDataSet>();
    auto add = [&](const char* name, TMemFieldKind kind, int size, const char* label = nullptr) {
        TMemField* field = FIDDS->AddField(QString::fromLatin1(name), kind, size);
        if (label)
            field->DisplayLabel = QString::fromUtf8(label);
        return field;
    };
    IDField = add("ID", TMemFieldKind::Text, 1024, "Ссылка");
    CaptionField = add("Caption", TMemFieldKind::Text, 1024, "Описание");
    MappingField = add("Mapping", TMemFieldKind::Text, 8);
    OwnerField = add("Owner", TMemFieldKind::Text, 8);
    NodeNameField = add("NodeName", TMemFieldKind::Text, 1024);
    TypeNameField = add("TypeName", TMemFieldKind::Text, 1024);
    TIDField = add("TID", TMemFieldKind::Text, 2048);
    RecordIndexField = add("RID", TMemFieldKind::Integer, 0);
    XmlField = add("XML", TMemFieldKind::Text, 4096);
    XsdField = add("XSD", TMemFieldKind::Text, 4096);
    ActiveField = add("Active", TMemFieldKind::Boolean, 0);
    // The index makes Post throw EKeyViolation on a second row with the same ID, which AddIDRow
    // relies on.
    FIDDS->SetUniqueIndex(QStringLiteral("IDX"), QStringLiteral("ID"));
}

TDocMapping::~TDocMapping()
{
    // The mappings go before the datasets whose handlers name them.
    FItems.clear();
}

bool TDocMapping::IsRawXmlNode(const TDataNode*) const
{
    return false;
}

QString TDocMapping::HexOf(const void* object)
{
    // An object keeps the number it got when first asked for, and numbers are given in that order:
    // 10 becomes "0000000A". The text serves in field names and as a key in the registry, so it
    // must not change while the object lives.
    auto it = FHexIDs.constFind(object);
    if (it != FHexIDs.constEnd())
        return it.value();
    const QString hex = QStringLiteral("%1").arg(FNextHex++, 8, 16, QLatin1Char('0')).toUpper();
    FHexIDs.insert(object, hex);
    return hex;
}

QString TDocMapping::PrefixedNodeName(const TDataNode* node) const
{
    return FInfoTree->PrefixedName(node->NodeNameNS, node->NodeName, QString());
}

QString TDocMapping::PrefixedTypeName(const TDataNode* node) const
{
    return FInfoTree->PrefixedName(node->TypeNameNS, node->TypeName, QString());
}

void TDocMapping::AddLog(const QString& message)
{
    // A message repeated word for word is logged once.
    if (!FLoadErrors.contains(message))
        FLoadErrors << message;
}

bool TDocMapping::LocateID(const QString& id) const
{
    // Moves the registry to the row found, which callers then read or edit. They switch the filter
    // off first where hidden rows matter.
    return FIDDS->Locate({QStringLiteral("ID")}, {id});
}

bool TDocMapping::LocateIDRow(const TIDMapping* mapping, int rid) const
{
    return FIDDS->Locate({QStringLiteral("Mapping"), QStringLiteral("RID")}, {mapping->HexSelf(), rid});
}

// The linked caption's value comes first, then the element's own value, and for an element without
// a field the caption from the schema.
QString TDocMapping::IDCaption(const TIDMapping* mapping) const
{
    if (mapping->CaptionMapping())
        return mapping->CaptionMapping()->AsString();
    const TDataMapping* element = mapping->Element();
    if (!element)
        return QString();
    if (element->Field())
        return element->AsString();
    return element->XsdNode()->Caption();
}

void TDocMapping::AddIDRow(TIDMapping* mapping, const QString& id)
{
    const TDataMapping* element = mapping->Element();
    const TDataNode* node = element ? element->XsdNode() : mapping->XsdNode();
    // The filter has to be off before the append, or the new row could be filled and posted under
    // a condition it does not meet.
    TUnfiltered unfiltered(FIDDS.get());
    FIDDS->Append();
    IDField->SetValue(id);
    CaptionField->SetValue(IDCaption(mapping));
    MappingField->SetValue(mapping->HexSelf());
    OwnerField->SetValue(mapping->Owner()->HexSelf());
    NodeNameField->SetValue(PrefixedNodeName(node));
    TypeNameField->SetValue(PrefixedTypeName(node));
    TIDField->SetValue(TypeNameField->AsString() + QLatin1Char('#') + NodeNameField->AsString() + QLatin1Char('#') + id);
    RecordIndexField->SetValue(mapping->Owner()->CurrentRID());
    XmlField->SetValue(node->XPath(false, FInfoTree));
    XsdField->SetValue(node->XPath(true, FInfoTree));
    ActiveField->SetValue(element ? element->IsSelected(nullptr) : true);
    try {
        FIDDS->Post();
    } catch (const EKeyViolation&) {
        // Only a file can bring a duplicate (edits are validated): it is reported, the first keeps the row.
        FIDDS->Cancel();
        if (!FLoading)
            throw;
        // Moves to the row that already has the ID, so that the message names the tag holding it
        // and not the rejected one.
        LocateID(id);
        AddLog(QStringLiteral("Атрибут ID со значением \"%1\" уже существует у тега \"%2\" (%3)")
                   .arg(id, NodeNameField->AsString(), CaptionField->AsString()));
    }
}

QString TDocMapping::UniqueID(const QString& prefix, bool allowPrefixOnly) const
{
    TUnfiltered unfiltered(FIDDS.get());
    // Numbers are tried from 1 upwards, so a gap is filled: with "DATE1" and "DATE3" taken the
    // result is "DATE2". Hidden rows count as taken.
    if (allowPrefixOnly && !LocateID(prefix))
        return prefix;
    for (int n = 1;; ++n) {
        const QString id = allowPrefixOnly ? prefix + QLatin1Char('_') + QString::number(n) : prefix + QString::number(n);
        if (!LocateID(id))
            return id;
    }
}

void TDocMapping::Reset()
{
    // The mappings go first, while the dataset whose fields they use still exists; the plain
    // pointers to them in the other lists are dropped right after.
    FItems.clear();
    FChildren.clear();
    FXmlItems.clear();
    FIDREF.clear();
    FID = nullptr;
    FEditRenames.clear();
    FClearedRefs.clear();
    FRecordIDCounter = 0;
    // A new dataset is needed because the old one still has the fields made for the former
    // mappings. Binding it adds the RID field and the handlers again.
    FOwnDataSet = std::make_unique<TMemDataSet>();
    BindDataSet(FOwnDataSet.get());
    // The registry itself is kept and only emptied, since the document's field members point into
    // it. With the filter off, hidden rows are removed too.
    FIDDS->Cancel();
    FIDDS->SetFiltered(false);
    while (!FIDDS->IsEmpty()) {
        FIDDS->First();
        FIDDS->Delete();
    }
    FXsdRoot.reset();
    FLoading = false;
}
