/*
 * Loads the values of an XML file into database tables, driven by stored templates. LoadBlock
 * treats one element with one template: ReadFields collects the values, InsertRow or UpdateRow
 * writes them, and LoadBlocks then calls LoadBlock again for the templates nested inside, so an
 * outer row is written before its inner ones. The levels share FKeys, the current numbers of the
 * rows being written: LoadBlocks enters a key before the blocks of its tag and removes it after
 * them. The document ids, the loading kind and the version must be set before a block is loaded.
 */
#include "xml/docs/OrderLoader.h"

#include "core/data/DBLib.h"
#include "core/locks/CounterList.h"
#include "core/text/FormatText.h"
#include "documents/files/PackedFile.h"
#include "documents/lookups/OrderLookups.h"
#include "unloaders/CustomDocUnloader.h"
#include "xml/EntityTables.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/docs/TemplateTags.h"
#include "xml/docs/TemplateValues.h"
#include "xml/docs/XmlTemplateStore.h"

#include <QRegularExpression>

namespace {

// The element a template's text begins with; empty when it begins otherwise
// (with a tag, a declaration or text).
QString FirstElementOf(const QString& templateText)
{
    if (!templateText.startsWith(QLatin1Char('<')))
        return {};
    const qsizetype end = templateText.indexOf(QLatin1Char('>'));
    const QString first = templateText.left(end < 0 ? templateText.size() : end);
    // A "#" or "?" before the first ">" means that the text does not begin with a plain element,
    // so there is no name to hold the file to.
    if (first.contains(QLatin1Char('#')) || first.contains(QLatin1Char('?')))
        return {};
    // The name ends at a blank, a slash or ">", so both "<order id='1'>" and "<order/>" give
    // "order".
    static const QRegularExpression name(QStringLiteral("^<([^\\s/>]+)"));
    return name.match(first).captured(1);
}

// The failure of a field's value, with the tag (and attribute) it came from.
ELoadOrder FieldFailure(const TImportedField& field, const QString& message)
{
    return TagFailure(field.Tag, field.Attribute, message);
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// A statement of the table being written: its text names only the table and
// the catalogue's columns; every value is bound.
struct TOrderLoader::TStatement
{
    // The table name can come from a template's tag and cannot be bound as a value, so it is held
    // to the form of a plain identifier: letters, digits and underscores, with no digit first.
    explicit TStatement(const QString& table) : table(table)
    {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plain.match(table).hasMatch())
            throw ELoadOrder(QStringLiteral("Недопустимое имя таблицы «%1»").arg(table));
    }

    // The catalogue's name of the table's column; raises as the column check does.
    QString Column(const QString& name) const
    {
        // The answer is in the catalogue's spelling, which matters because a quoted name is
        // case-sensitive in SQL. The template's own spelling serves for the comparison and does
        // not get into the statement.
        for (const TEntityTableField& f : EntityTableDescFactory().GetTableDesc(table).Fields())
            if (SameName(f.FieldName, name))
                return QLatin1Char('"') + f.FieldName + QLatin1Char('"');
        throw EntityTableException(FormatText(QStringLiteral("Поле с именем \"%s\" в таблице не найдено"), {name}));
    }

    // A placeholder bound to the value.
    QString Bind(const QVariant& value)
    {
        // The number is the value's index in the list: the first value gives :P0, the second :P1.
        // Values may therefore only be appended, or placeholders already handed out would point at
        // others.
        values << value;
        return QStringLiteral(":P%1").arg(values.size() - 1);
    }

    QString table;
    QVariantList values;
};

TOrderLoader::TOrderLoader() : FXMLDoc(std::make_unique<TXMLDocHelper>())
{
    FXMLDoc->SetValidateOnParse(false);
}

TOrderLoader::~TOrderLoader() = default;

TDocStatus TOrderLoader::ImportStatus() const
{
    // dsUnknown in the member stands for no status of this loader's own; the general import state
    // is used then.
    return FImportStatus == TDocStatus::dsUnknown ? GetImportState() : FImportStatus;
}

// The value bound to the id column of the rows written. Only the batch order and transit kinds
// have one; for the others InsertRow and UpdateRow raise when they ask for it, even if the tag
// names its own id column.
int TOrderLoader::ID() const
{
    switch (FLoadingDocType) {
    case ldtOrder: return FDocId;
    case ldtTranzit: return FTranzitDocId;
    case ldtPARTADOrder: throw Exception(QStringLiteral("GetID"));
    default: throw Exception(QStringLiteral("GetID Other"));
    }
}

int* TOrderLoader::FindKey(const QString& name)
{
    // The pointer leads into the vector itself and must not be kept across an addition or removal
    // of a key.
    for (auto& key : FKeys)
        if (SameName(key.first, name))
            return &key.second;
    return nullptr;
}

// Moves the key to its next number and answers it. Without a counter name the numbers count up
// within the load: a new key starts at 0, so the first row gets 1 and the second 2. With a name
// the number comes from that counter, whatever the stored one was.
int TOrderLoader::NextKey(const QString& key, const QString& counterName)
{
    int* stored = FindKey(key);
    if (!stored) {
        FKeys.emplace_back(key, 0);
        stored = &FKeys.back().second;
    }
    // The counter is asked first: a failure leaves the store as it was.
    const int next = counterName.isEmpty() ? *stored + 1 : GetCounterList()->GetNextID(counterName);
    *stored = next;
    return next;
}

void TOrderLoader::LoadBlock(xmlNodePtr Node, const QString& Template, const QString& Table, bool Insert,
                             const QString& Filter, const QString& Key, const QString& CounterName, bool AllKeys,
                             const QString& WhereKeys, const QString& DocIdName)
{
    // Only the batch order format is held to the sequence of its blocks: the element handed in
    // must be the one the template begins with. Names are compared without regard to case.
    if (FLoadingDocType == ldtOrder) {
        const QString expected = FirstElementOf(Template);
        if (!expected.isEmpty() && !Node)
            throw ELoadOrder(FormatText(QStringLiteral("%s - нет элемента <%s>"),
                                        {QStringLiteral("Неправильный формат документа"), expected}));
        if (!expected.isEmpty() && !SameName(NodeName(Node), expected))
            throw ELoadOrder(FormatText(QStringLiteral("В загружаемом документе ожидался блок [%s], а получен [%s].\r"
                                                       "Возможно следует изменить порядок блоков в xml файле, "
                                                       "чтобы он соответствовал формату."),
                                        {expected, NodeName(Node)}));
    }
    TImportedFieldsList fields;
    const int tagCount = ReadFields(Node, Template, fields);
    if (!fields.empty()) {
        // The entity object lives only inside this block and is not saved. It is filled for the
        // exceptions it raises on a column or value it does not take, which are turned into an
        // error naming the tag.
        TEntityTable entity(Table);
        for (const auto& field : fields) {
            try {
                entity.SetValue(field->Name, field->Value);
            } catch (const Exception& e) {
                throw FieldFailure(*field, e.message());
            }
        }
    }
    // A pass of its own after the check, because it replaces the text read, which the entity
    // takes, with the value to be bound.
    for (const auto& field : fields) {
        try {
            field->Value = ValueToSQL(field->Value.toString(), field->ValueType);
        } catch (const Exception& e) {
            throw FieldFailure(*field, e.message());
        }
    }
    // A row is written without any value when the template has field tags, none of them was found
    // and the element still has text. A template with two field tags and an element with unrelated
    // text thus gives a row holding just its id, filter values and keys, while an empty element
    // gives none.
    const bool nothingRead = fields.empty() && (tagCount == 0 || !Node || NodeText(Node).isEmpty());
    if (!nothingRead) {
        if (Insert)
            InsertRow(Table, fields, Filter, Key, CounterName, AllKeys, DocIdName);
        else
            UpdateRow(Table, fields, Filter, Key, CounterName, AllKeys, WhereKeys, DocIdName);
    }
    // Runs even when no row was written here, since a template may consist of nested templates
    // alone.
    LoadBlocks(Node, Template, Table, Filter);
}

// Builds the row from four sources: the document id, the values read, the equality conditions of
// the filter and the stored keys. Columns and values must be added in pairs, as the two lists are
// matched by position.
void TOrderLoader::InsertRow(const QString& table, const TImportedFieldsList& fields, const QString& filter,
                             const QString& key, const QString& counterName, bool allKeys, const QString& docIdName)
{
    TStatement statement(table);
    QStringList columns;
    QStringList values;
    // A given name changes the column only; the value bound to it is still that of ID().
    const QString idColumn =
        !docIdName.isEmpty() ? docIdName
                             : (FLoadingDocType == ldtOrder ? QStringLiteral("doc_id") : QStringLiteral("tranzit_doc_id"));
    columns << statement.Column(idColumn);
    values << statement.Bind(ID());
    for (const auto& field : fields) {
        columns << statement.Column(field->Name);
        values << statement.Bind(field->Value);
    }
    // A condition of equality becomes a column value, so the new row meets the filter it was
    // written under. Other conditions give no single value to store and are passed over.
    for (const QString& text : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        TTemplateCondition condition;
        if (!ParseTemplateCondition(text, condition) || !condition.equal)
            continue;
        columns << statement.Column(condition.column);
        values << statement.Bind(condition.value);
    }
    // The key moves on before the loop, so that the row gets the new number. With allKeys the
    // numbers of the outer blocks are written too and tie the row to them: in the second outer
    // row, the first inner row carries 2 and 1. Without a key no number is written, whatever
    // allKeys says.
    if (!key.isEmpty()) {
        NextKey(key, counterName);
        for (const auto& stored : FKeys) {
            if (!allKeys && !SameName(stored.first, key))
                continue;
            columns << statement.Column(stored.first);
            values << statement.Bind(stored.second);
        }
    }
    ExecParamSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(statement.table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                 statement.values);
}

void TOrderLoader::UpdateRow(const QString& table, const TImportedFieldsList& fields, const QString& filter,
                             const QString& key, const QString& counterName, bool allKeys, const QString& whereKeys,
                             const QString& docIdName)
{
    // One statement serves both the assignments and the condition, so the numbering runs on: with
    // two fields and no key they take :P0 and :P1, and the document id becomes :P2.
    TStatement statement(table);
    QStringList assignments;
    for (const auto& field : fields)
        assignments << statement.Column(field->Name) + QLatin1Char('=') + statement.Bind(field->Value);
    // The key moves on before the condition is built, so a condition on the same key compares with
    // the new number.
    if (!key.isEmpty()) {
        NextKey(key, counterName);
        for (const auto& stored : FKeys)
            if (allKeys || SameName(stored.first, key))
                assignments << statement.Column(stored.first) + QLatin1Char('=') + statement.Bind(stored.second);
    }
    // Reached when the block has neither a value nor a key; an update without assignments would
    // not be valid SQL.
    if (assignments.isEmpty())
        return;
    const QString idColumn =
        !docIdName.isEmpty() ? docIdName
                             : (FLoadingDocType == ldtOrder ? QStringLiteral("doc_id") : QStringLiteral("tranzit_doc_id"));
    QString where = statement.Column(idColumn) + QLatin1Char('=') + statement.Bind(ID());
    // The filter that gives an inserted row its values here narrows the rows to be updated.
    for (const QString& text : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        TTemplateCondition condition;
        if (ParseTemplateCondition(text, condition) && condition.equal)
            where += QStringLiteral(" and ") + statement.Column(condition.column) + QLatin1Char('=')
                     + statement.Bind(condition.value);
    }
    // whereKeys is either TRUE, for all stored keys, or the name of one key. Empty, or with a name
    // not in the store, it adds nothing, and the update covers all rows of the document that meet
    // the filter.
    const bool allKeysRestrict = SameName(whereKeys, QStringLiteral("TRUE"));
    for (const auto& stored : FKeys)
        if (allKeysRestrict || (!whereKeys.isEmpty() && SameName(stored.first, whereKeys)))
            where += QStringLiteral(" and ") + statement.Column(stored.first) + QLatin1Char('=')
                     + statement.Bind(stored.second);
    ExecParamSQL(QStringLiteral("update %1 set %2 where %3").arg(statement.table, assignments.join(QLatin1Char(',')), where),
                 statement.values);
}

void TOrderLoader::LoadBlocks(xmlNodePtr Node, const QString& Template, const QString& Table, const QString& Filter)
{
    for (const TTemplateTag& tag : ScanTemplateTags(Template)) {
        if (tag.name != QLatin1String("TEMPLATE"))
            continue;
        const QString key = tag.Value(QStringLiteral("key"));
        // Entered at 0 before the tag's elements are walked, so the count runs on across them:
        // three elements that each write a row get 1, 2 and 3 when no counter is named.
        if (!key.isEmpty() && !FindKey(key))
            FKeys.emplace_back(key, 0);
        // The outer filter is passed on only when the tag asks for it, joined by the semicolon at
        // which InsertRow and UpdateRow split it again.
        QString subFilter = tag.IsTrue(QStringLiteral("prevfilter")) && !Filter.isEmpty() ? Filter + QLatin1Char(';')
                                                                                         : QString();
        subFilter += tag.Value(QStringLiteral("filter")).remove(QLatin1Char('"'));
        const QString table = tag.Value(QStringLiteral("table"));
        const QString subTable = table.isEmpty() ? Table : table;
        // A tag without a table of its own updates the table of the outer block. One with a table
        // inserts new rows, except for orders, which is updated.
        const bool subInsert = !table.isEmpty() && !SameName(table, QStringLiteral("orders"));
        const QString name = tag.Value(QStringLiteral("name"));
        // Fetched once for each tag and used for all its elements, in the version of the file
        // being loaded.
        const QString subTemplate = GetXmlTemplateText(name, FVersion);
        const bool allKeys = tag.IsTrue(QStringLiteral("allkeys"));
        const QString counterName = tag.Value(QStringLiteral("countername"));
        const QString whereKeys = tag.Value(QStringLiteral("wherekeys"));
        const QString docIdName = tag.Value(QStringLiteral("docidname"));
        const QString node = tag.Value(QStringLiteral("node"));
        const bool joker = tag.IsTrue(QStringLiteral("joker"));
        const auto load = [&](xmlNodePtr element) {
            LoadBlock(element, subTemplate, subTable, subInsert, subFilter, key, counterName, allKeys, whereKeys,
                      docIdName);
        };
        // Without a node the nested template reads the same element as the outer one, which lets
        // several templates share an element.
        if (node.isEmpty()) {
            load(Node);
            if (joker)
                ApplyJokerRule(Node);
        } else {
            // Statements some formats need around the blocks of their sections.
            const bool order170 = SameName(Table, QStringLiteral("order170")) && name == QLatin1String("AA017");
            const bool order0103 = SameName(Table, QStringLiteral("order01")) || SameName(Table, QStringLiteral("order03"));
            // Runs before the elements are searched, so rep_form stays 1 when none matches and
            // becomes 2 once one has been loaded.
            if (order170)
                ExecParamSQL(QStringLiteral("update order170 set rep_form = 1 where doc_id = :P0"), {FDocId});
            // Only AA001 puts the mark back to '0', while both AA001 and AA006 elements set it to
            // '1'. An AA006 tag without elements thus leaves a '1' set by AA001 in place.
            if (order0103 && name == QLatin1String("AA001"))
                ExecParamSQL(QStringLiteral("update %1 set change = '0' where doc_id = :P0").arg(Table.toLower()), {FDocId});
            xmlNodePtr candidate = nullptr;
            // SIBLING walks the elements that follow the current one, anything else walks its
            // children. Without an element the loop does not run.
            if (Node)
                candidate = SameName(tag.Value(QStringLiteral("relationship")), QStringLiteral("SIBLING"))
                                ? NextElement(Node)
                                : FirstChildElement(Node);
            for (; candidate; candidate = NextElement(candidate)) {
                // Case matters in this comparison, unlike in those made with SameName.
                if (NodeName(candidate) == node) {
                    load(candidate);
                    if (order170)
                        ExecParamSQL(QStringLiteral("update order170 set rep_form = 2 where doc_id = :P0"), {FDocId});
                    if (order0103 && (name == QLatin1String("AA001") || name == QLatin1String("AA006")))
                        ExecParamSQL(QStringLiteral("update %1 set change = '1' where doc_id = :P0").arg(Table.toLower()),
                                     {FDocId});
                }
                // Every element walked is offered to the rule, not just those the tag names. For a
                // named one this comes after its block, so the rule's statements find the rows
                // that the block has written.
                if (joker)
                    ApplyJokerRule(candidate);
            }
        }
        // The number ends with its tag: the next tag using the key starts from 0 again, and later
        // blocks with allkeys do not store it. The loop must stop at the erase, which makes the
        // iterator invalid.
        if (!key.isEmpty()) {
            for (auto it = FKeys.begin(); it != FKeys.end(); ++it) {
                if (SameName(it->first, key)) {
                    FKeys.erase(it);
                    break;
                }
            }
        }
    }
}

// Collects a field for each tag whose element is there, and answers the number of field tags
// whether found or not. LoadBlock needs that number to tell a template without fields from an
// element in which none was found.
int TOrderLoader::ReadFields(xmlNodePtr Node, const QString& Template, TImportedFieldsList& Fields)
{
    int count = 0;
    for (const TTemplateTag& tag : ScanTemplateTags(Template)) {
        if (tag.name == QLatin1String("TEMPLATE") || tag.IsTrue(QStringLiteral("skip")))
            continue;
        ++count;
        const QString elementName = tag.Value(QStringLiteral("tag")).isEmpty() ? tag.name : tag.Value(QStringLiteral("tag"));
        // A missing element adds no field, so its column stays out of the statement instead of
        // being set to null. The default below therefore fills an element that is present but
        // empty, not one that is absent.
        const xmlNodePtr element = Node ? FXMLDoc->NodeByNameDepth(Node, elementName, 1, true) : nullptr;
        if (!element)
            continue;
        QString value = NodeText(element);
        // These statements run while the values are still being read, before this block's own row
        // is written.
        if (tag.IsTrue(QStringLiteral("joker")))
            ApplyJokerRule(FXMLDoc->NodeByNameDepth(Node, elementName, 0, true));
        // Replacement goes before the default, so a text that the replacement leaves empty still
        // gets the default.
        const QString replaceList = tag.Value(QStringLiteral("replaceval"));
        if (!replaceList.isEmpty())
            value = GetReplaceVal(replaceList, value, true);
        const QString defaultValue = tag.Value(QStringLiteral("default"));
        if (value.isEmpty() && !defaultValue.isEmpty())
            value = defaultValue;
        const QString type = tag.Value(QStringLiteral("type"));
        const QString attribute = tag.Value(QStringLiteral("attribute"));
        // An attribute's value goes to the column in fieldname, and the element's text, with its
        // replacement and default, is not used. Without an attribute the tag's name is itself the
        // column.
        if (!attribute.isEmpty())
            Fields.push_back(std::make_unique<TImportedField>(FXMLDoc->AttrText(element, attribute),
                                                              tag.Value(QStringLiteral("fieldname")), tag.name, type,
                                                              attribute));
        else
            Fields.push_back(std::make_unique<TImportedField>(value, tag.name, tag.name, type, QString()));
    }
    return count;
}

// Runs extra statements for the document, chosen by the element's name without regard to case. A
// null element or another name does nothing.
void TOrderLoader::ApplyJokerRule(xmlNodePtr Element)
{
    if (!Element)
        return;
    const QString name = NodeName(Element);
    const auto descendantText = [&](const QString& child) {
        return NodeText(FXMLDoc->NodeByNameDepth(Element, child, 0, false));
    };
    if (SameName(name, QStringLiteral("change"))) {
        // Only the value 2 adds the payment row; its pay_req_id is fixed at 1.
        if (NodeText(Element) == QLatin1String("2"))
            ExecParamSQL(QStringLiteral("insert into o07_payment_req (pay_req_id, doc_id, prop_curr) values (1, :P0, 'D')"),
                         {FDocId});
    } else if (SameName(name, QStringLiteral("ankets"))) {
        ExecParamSQL(QStringLiteral("update o90_sections set anket_id = 1 where doc_id = :P0 and change = '1'"), {FDocId});
    } else if (SameName(name, QStringLiteral("section"))) {
        // A section with change 0 adds an ankets row numbered 99 for its person and then points
        // the document's sections with change '2' at that number. The insert goes first, so the
        // row is there when the sections refer to it.
        if (descendantText(QStringLiteral("change")) == QLatin1String("0")) {
            ExecParamSQL(QStringLiteral("insert into ankets (doc_id, anket_id, person_c) values (:P0, 99, :P1)"),
                         {FDocId, descendantText(QStringLiteral("person_c"))});
            ExecParamSQL(QStringLiteral("update o90_sections set anket_id = 99 where doc_id = :P0 and change = '2'"),
                         {FDocId});
        }
    } else if (SameName(name, QStringLiteral("add_info"))) {
        // The name is taken from order35_add_param by the parameter's code and copied to the
        // document's rows with the same code and value. A code without an entry there matches
        // nothing and leaves the rows as they are.
        ExecParamSQL(QStringLiteral("update order35_36_add_info ai set param_name = ap.item_name "
                                    "from order35_add_param ap where ai.param_code = ap.code and ai.doc_id = :P0 "
                                    "and ai.param_code = :P1 and ai.param_value = :P2"),
                     {FDocId, descendantText(QStringLiteral("param_code")), descendantText(QStringLiteral("param_value"))});
    }
}
