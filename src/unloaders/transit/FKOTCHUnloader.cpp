/*
 * Reads and writes a statement whose data lies in XML attributes, keeping it as one body row and a
 * set of operation rows tied to it by tranzit_doc_id. For the sender, the receiver, the statement
 * and the operations, static lists pair each attribute with its column, and the same lists drive
 * WriteAttrs on the way out and AddAttrs on the way in. Loading inserts the body row first and
 * then updates it section by section; the composed document name comes after the statement because
 * it needs parts from three sections. Both file methods create FXMLDoc at the start and free it on
 * leaving.
 */
#include "unloaders/transit/FKOTCHUnloader.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/text/MiscUtil.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDateTime>
#include <QRegularExpression>

#include <memory>

namespace {

const QString BodyTable_FKOTCHUnloader = QStringLiteral("tranzit_4fkotch");
const QString OperationsTable = QStringLiteral("tranzit_4fkotch_account_operations");
const QString OperationId = QStringLiteral("account_operation_id");
const QString OperationCounter = QStringLiteral("fkotch_account_operation_id");
const QString Root = QStringLiteral("SPCEX_DOC");
const QString DocProps = QStringLiteral("doc_props");
const QString Statement = QStringLiteral("document/doc_statement");

// Picks the text form in AttrValue and the updater's value kind in AddAttrs. Amount differs from
// Text only in writing; on loading both are passed as strings.
enum class TAttrKind { Text, Amount, Date, Integer };

// One attribute and the column it carries: the order of a list is the order
// the attributes are written in; maxLength is the column's width.
struct TAttrColumn
{
    const char* attr;
    const char* column;
    TAttrKind kind;
    // Used by AddAttrs alone; writing never cuts a value to it. Dates and integers carry 0.
    int maxLength;
};

// The sender and receiver elements have the same attributes, but their values land in different
// columns of one body row, hence two lists.
const TAttrColumn SenderAttrs[] = {
    {"id", "sender_id", TAttrKind::Text, 12},
    {"name", "sender_name", TAttrKind::Text, 150},
};

const TAttrColumn ReceiverAttrs[] = {
    {"id", "receiver_id", TAttrKind::Text, 12},
    {"name", "receiver_name", TAttrKind::Text, 150},
};

const TAttrColumn StatementAttrs[] = {
    {"acc_owner", "acc_owner", TAttrKind::Text, 250},
    {"part_code", "part_code", TAttrKind::Text, 12},
    {"account", "account", TAttrKind::Text, 20},
    {"acc_name", "acc_name", TAttrKind::Text, 250},
    {"total_sum_debet", "total_sum_debet", TAttrKind::Amount, 21},
    {"total_sum_credit", "total_sum_credit", TAttrKind::Amount, 21},
    {"in_balance", "in_balance", TAttrKind::Amount, 21},
    {"out_balance", "out_balance", TAttrKind::Amount, 21},
    {"select_date", "select_date", TAttrKind::Date, 0},
    {"executor_phone", "executor_phone", TAttrKind::Text, 50},
    {"executor_name", "executor_name", TAttrKind::Text, 50},
    {"records", "records", TAttrKind::Integer, 0},
};

const TAttrColumn OperationAttrs[] = {
    {"doc_num", "doc_num", TAttrKind::Text, 5},
    {"corr_acc", "corr_acc", TAttrKind::Text, 20},
    {"oper_sum", "oper_sum", TAttrKind::Amount, 21},
    {"line_code", "line_code", TAttrKind::Text, 2},
    {"line_type", "line_type", TAttrKind::Text, 50},
    {"kbk_code", "kbk_code", TAttrKind::Text, 20},
    {"separate_acc", "separate_acc", TAttrKind::Text, 11},
    {"dep_docnum", "dep_docnum", TAttrKind::Text, 8},
    {"dep_docdate", "dep_docdate", TAttrKind::Date, 0},
    {"oper_purpose", "oper_purpose", TAttrKind::Text, 250},
};

// The column of the current row; nullptr when the row or the column is not there.
const TField* ColumnOf(const TDataSet& row, const char* column)
{
    // Lets the writer run without a body row: the lookup answers nullptr, and the callers turn
    // that into an empty text or a zero.
    return row.IsEmpty() ? nullptr : row.FindField(QLatin1String(column));
}

// The column's date and time; a null one for NULL (written as an empty value).
QDateTime DateOf_FKOTCHUnloader(const TDataSet& row, const char* column)
{
    const TField* field = ColumnOf(row, column);
    return field && !field->IsNull() ? field->AsDateTime() : QDateTime();
}

// The attribute's text of the column as the file carries it: dates
// "yyyy-mm-dd", amounts with "." and the digits the column holds, the number
// of records as an integer (0 for none); an empty column gives an empty text.
QString AttrValue(const TDataSet& row, const TAttrColumn& item)
{
    const TField* field = ColumnOf(row, item.column);
    switch (item.kind) {
    case TAttrKind::Date: {
        const QDateTime date = DateOf_FKOTCHUnloader(row, item.column);
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    case TAttrKind::Integer:
        // A missing row and a NULL both give "0", unlike the other kinds, whose text is then
        // empty.
        return QString::number(field && !field->IsNull() ? field->AsInteger() : 0);
    case TAttrKind::Amount:
        // the stored scale stays: "1 234,50" is written "1234.50"
        return field ? NormalizeNumberText(field->AsString(), QLatin1Char('.')) : QString();
    case TAttrKind::Text:
        break;
    }
    return field ? field->AsString() : QString();
}

// Taking the array by reference lets the compiler deduce its length N, so the loop covers the
// whole list; a plain pointer would lose the length.
template <std::size_t N>
void WriteAttrs(TXMLDocHelper& doc, xmlNodePtr node, const TDataSet& row, const TAttrColumn (&items)[N])
{
    for (const TAttrColumn& item : items)
        doc.SetAttrText(node, QLatin1String(item.attr), AttrValue(row, item));
}

// The counterpart of WriteAttrs for loading. Dates and integers get their own value kinds; the
// rest, amounts included, stay strings limited by the list's width, as total_sum_debet is by 21.
template <std::size_t N>
void AddAttrs(TDBUpdater& updater, const TAttrColumn (&items)[N])
{
    for (const TAttrColumn& item : items) {
        TNodeValueKind kind = nvkString;
        if (item.kind == TAttrKind::Date)
            kind = nvkDate;
        else if (item.kind == TAttrKind::Integer)
            kind = nvkNumber;
        updater.AddAttrField(QLatin1String(item.attr), QLatin1String(item.column), item.maxLength, kind);
    }
}

// Builds the clause an updater uses to find its row, for example "where tranzit_doc_id = 42". The
// column name goes into the SQL as it stands, so it has to come from the code and not from a file.
QString Where(const char* column, int id)
{
    return QStringLiteral("where %1 = %2").arg(QLatin1String(column)).arg(id);
}

// The text read in the format and written in the other one; empty when it does not read.
QString Reformatted(const QString& text, const QString& from, const QString& to)
{
    // For example "2024-03-05", read as "yyyy-MM-dd" and written as "yyyy_MM_dd", gives
    // "2024_03_05", while "05.03.2024" does not fit the format and gives an empty text.
    const QDateTime moment = QDateTime::fromString(text, from);
    return moment.isValid() ? moment.toString(to) : QString();
}

// The name a loaded statement is stored under: the three parts joined by
// "_", without the characters a file name cannot carry, blanks as "_", cut to
// 92 characters, then ".xml".
QString ComposedDocName(const QString& senderPart, const QString& datePart, const QString& dateTimePart)
{
    // Static, so the pattern is built on the first call and reused afterwards.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\|/:*?\"<>]"));
    // An empty part still keeps its separator: with all three empty the stored name is "__.xml".
    QString name = senderPart + QLatin1Char('_') + datePart + QLatin1Char('_') + dateTimePart;
    name.remove(forbidden);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // Cutting before the extension is added keeps ".xml" whole, and 92 + 4 = 96 characters fit the
    // 128 that doc_name is given. For example "Sample Payer", "2024_03_05" and "2024_03_05_10_20"
    // give "Sample_Payer_2024_03_05_2024_03_05_10_20.xml".
    return name.left(92) + QStringLiteral(".xml");
}

} // namespace

T4FKOTCHUnloader::T4FKOTCHUnloader(const TUnloaderRegistration& registration)
    : TCustomDocUnloader(registration)
    , FOperationsTable(OperationsTable)
{
    FDocType = Root;
    FVersion = QStringLiteral("2.0");
    FTableName = BodyTable_FKOTCHUnloader;
    FOrderDescIds = {605};
}

// Parses into a document of its own, so looking a file up does not disturb FXMLDoc. The root's
// name is tested first, then the version in doc_props.
bool T4FKOTCHUnloader::IsMyFile(const QString& fileName) const
{
    TXMLDocHelper doc;
    const xmlNodePtr root = ParsedRoot(doc, fileName);
    if (!root)
        return false;
    if (NodeName(root).compare(FDocType, Qt::CaseInsensitive) != 0)
        return false;
    const xmlNodePtr props = doc.NodeByNameDepth(root, DocProps, 1);
    // In libxml2 properties is the element's attribute list, null when it has none. With no
    // properties to read, the root's name alone decides.
    if (!props || !props->properties)
        return true;
    // without doc_ver the file's version cannot be told: it is not taken
    return doc.AttrExists(props, QStringLiteral("doc_ver"))
           && doc.AttrText(props, QStringLiteral("doc_ver")).compare(FVersion, Qt::CaseInsensitive) == 0;
}

void T4FKOTCHUnloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
    CreateXMLDoc();
    // The destructor frees FXMLDoc on every way out, a thrown exception included. Because it is
    // declared before the queries, it runs after they have been destroyed.
    struct TFree
    {
        TCustomDocUnloader& unloader;
        ~TFree() { unloader.FreeXMLDoc(); }
    } free{*this};
    TXMLDocHelper& doc = *FXMLDoc;
    doc.PrepareBlank(FDocType, true, false);
    const xmlNodePtr root = doc.Root();

    // A missing body row is not an error here: the helpers answer with empty values, and the file
    // is written with empty attributes and records "0".
    const std::unique_ptr<TKVBQuery> body =
        OpenParamQuery(QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(FTableName), {FTranzitDocId});
    // One column feeds three attributes: 2024-03-05 10:20:30 becomes doc_date "2024-03-05" on the
    // root and again in doc_props, and doc_time "10:20:30" in doc_props.
    const QDateTime docDate = DateOf_FKOTCHUnloader(*body, "doc_date");
    doc.SetAttrText(root, QStringLiteral("doc_date"),
                    docDate.isValid() ? docDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());

    const xmlNodePtr props = doc.AppendChild(root, DocProps);
    // The doc_props columns are split into two lists because doc_date and doc_time, which share a
    // column, are written between doc_type and doc_name.
    const TAttrColumn propsHead[] = {
        {"doc_ver", "doc_ver", TAttrKind::Text, 5},
        {"delivery_mode", "delivery_mode", TAttrKind::Text, 1},
        {"delivery_confirmation", "delivery_confirmation", TAttrKind::Text, 1},
        {"doc_type", "doc_type", TAttrKind::Text, 25},
    };
    WriteAttrs(doc, props, *body, propsHead);
    doc.SetAttrText(props, QStringLiteral("doc_date"),
                    docDate.isValid() ? docDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    doc.SetAttrText(props, QStringLiteral("doc_time"),
                    docDate.isValid() ? docDate.toString(QStringLiteral("HH:mm:ss")) : QString());
    const TAttrColumn propsTail[] = {
        {"doc_name", "doc_name", TAttrKind::Text, 128},
        {"sender_doc_id", "sender_doc_id", TAttrKind::Text, 50},
    };
    WriteAttrs(doc, props, *body, propsTail);

    const QString addressee = QStringLiteral("addressee_info");
    WriteAttrs(doc, doc.AppendChild(doc.AppendChild(root, QStringLiteral("sender")), addressee), *body, SenderAttrs);
    WriteAttrs(doc, doc.AppendChild(doc.AppendChild(root, QStringLiteral("receiver")), addressee), *body,
               ReceiverAttrs);
    // Kept in a variable because the operations are appended under this same element below.
    const xmlNodePtr statement =
        doc.AppendChild(doc.AppendChild(root, QStringLiteral("document")), QStringLiteral("doc_statement"));
    WriteAttrs(doc, statement, *body, StatementAttrs);

    // in the order they were entered, so that a file is written the same every time
    const std::unique_ptr<TKVBQuery> operations =
        OpenParamQuery(QStringLiteral("select * from %1 where tranzit_doc_id = :P0 order by %2")
                           .arg(FOperationsTable, OperationId),
                       {FTranzitDocId});
    for (operations->First(); !operations->Eof(); operations->Next())
        WriteAttrs(doc, doc.AppendChild(statement, QStringLiteral("acc_oper")), *operations, OperationAttrs);

    doc.SaveToFile(fileName, true);
}

void T4FKOTCHUnloader::LoadFromFile(const QString& fileName, int docId, int tranzitDocId)
{
    TCustomDocUnloader::LoadFromFile(fileName, docId, tranzitDocId);
    CreateXMLDoc();
    // The same guard as in UnloadToFile. The updaters below hold a reference to the document, and
    // as they are declared later they are gone before it is freed.
    struct TFree
    {
        TCustomDocUnloader& unloader;
        ~TFree() { unloader.FreeXMLDoc(); }
    } free{*this};
    TXMLDocHelper& doc = *FXMLDoc;
    doc.LoadFromFile(fileName, true);
    const xmlNodePtr root = doc.Root();

    // Inserted with its key alone, because each updater below only changes the row that the where
    // clause finds.
    ExecParamSQL(QStringLiteral("insert into %1 (tranzit_doc_id) values (:P0)").arg(FTableName), {FTranzitDocId});
    const QString where = Where("tranzit_doc_id", FTranzitDocId);

    {
        // The root's date goes in first and stays as the fallback; a complete date and time pair
        // in doc_props overwrites it in the next block.
        TDBUpdater updater(doc, where, FTableName, root);
        updater.AddAttrField(QStringLiteral("doc_date"), QStringLiteral("doc_date"), 0, nvkDate);
        updater.Execute();
    }

    // Filled only from a complete pair in doc_props; otherwise the composed name ends with an
    // empty part.
    QString dateTimePart;
    const xmlNodePtr props = doc.NodeByNameDepth(root, DocProps, 1);
    if (props) {
        TDBUpdater updater(doc, where, FTableName, props);
        updater.AddAttrField(QStringLiteral("doc_ver"), QStringLiteral("doc_ver"), 5, nvkString);
        updater.AddAttrField(QStringLiteral("delivery_mode"), QStringLiteral("delivery_mode"), 1, nvkString);
        updater.AddAttrField(QStringLiteral("delivery_confirmation"), QStringLiteral("delivery_confirmation"), 1,
                             nvkString);
        updater.AddAttrField(QStringLiteral("doc_type"), QStringLiteral("doc_type"), 25, nvkString);
        // the file's date and time replace the root's date only together; an
        // empty pair is a document without a date, as it was written
        const QString date = doc.AttrText(props, QStringLiteral("doc_date"));
        const QString time = doc.AttrText(props, QStringLiteral("doc_time"));
        if (!date.isEmpty() && !time.isEmpty()) {
            // The blank matches the format used below: "2024-03-05" and "10:20:30" give
            // "2024-03-05 10:20:30" for the column and "2024_03_05_10_20" for the name, where the
            // seconds are dropped.
            const QString moment = date + QLatin1Char(' ') + time;
            updater.AddValue(moment, QStringLiteral("doc_date"), 0, nvkDateTime);
            dateTimePart =
                Reformatted(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy_MM_dd_HH_mm"));
        }
        updater.AddAttrField(QStringLiteral("doc_name"), QStringLiteral("doc_name"), 128, nvkString);
        updater.AddAttrField(QStringLiteral("sender_doc_id"), QStringLiteral("sender_doc_id"), 50, nvkString);
        updater.Execute();
    }

    // Stays empty when the file has no sender section; the composed name then begins with "_".
    QString senderPart;
    if (const xmlNodePtr sender = doc.NodeByNameDepth(root, QStringLiteral("sender/addressee_info"), 1)) {
        TDBUpdater updater(doc, where, FTableName, sender);
        AddAttrs(updater, SenderAttrs);
        updater.Execute();
        senderPart = EscapeQuotes(doc.AttrText(sender, QStringLiteral("name")));
    }

    if (const xmlNodePtr receiver = doc.NodeByNameDepth(root, QStringLiteral("receiver/addressee_info"), 1)) {
        TDBUpdater updater(doc, where, FTableName, receiver);
        AddAttrs(updater, ReceiverAttrs);
        updater.Execute();
    }

    QString datePart;
    const xmlNodePtr statement = doc.NodeByNameDepth(root, Statement, 1);
    if (statement) {
        TDBUpdater updater(doc, where, FTableName, statement);
        AddAttrs(updater, StatementAttrs);
        updater.Execute();
        // The name takes the statement's own date, select_date, which may differ from the
        // document's date in doc_props.
        datePart = Reformatted(doc.AttrText(statement, QStringLiteral("select_date")), QStringLiteral("yyyy-MM-dd"),
                               QStringLiteral("yyyy_MM_dd"));
    }

    // Has to follow the sender and the statement, which supply the other two parts of the name. It
    // replaces the doc_name taken from the file above; without doc_props no name is composed.
    if (props) {
        TDBUpdater updater(doc, where, FTableName, props);
        updater.AddValue(ComposedDocName(senderPart, datePart, dateTimePart), QStringLiteral("doc_name"), 128,
                         nvkString);
        updater.Execute();
    }

    // The operations are children of the statement, so without it there are none to load.
    if (!statement)
        return;
    const QString operation = QStringLiteral("acc_oper");
    // Walks the direct children of the statement and passes over elements of other names. The name
    // is compared with its letter case, unlike the root's in IsMyFile.
    for (xmlNodePtr node = FirstChildElement(statement); node; node = NextElement(node)) {
        if (NodeName(node) != operation)
            continue;
        // Drawn before the insert because both the insert and the updater's where clause need it.
        // UnloadToFile sorts by this id, so with a rising counter the file's order survives a load
        // and a later write.
        const int id = GetCounterList()->GetNextID(OperationCounter);
        ExecParamSQL(QStringLiteral("insert into %1 (%2, tranzit_doc_id) values (:P0, :P1)")
                         .arg(FOperationsTable, OperationId),
                     {id, FTranzitDocId});
        TDBUpdater updater(doc, Where("account_operation_id", id), FOperationsTable, node);
        AddAttrs(updater, OperationAttrs);
        updater.Execute();
    }
}

// Copies through datasets and not by an insert from a select, since each operation needs an id of
// its own from the counter. The body and the operations are handled separately, so one may be
// absent without the other.
void T4FKOTCHUnloader::CopyBody(int sourceId, int destinationId)
{
    const QString select = QStringLiteral("select * from %1 where tranzit_doc_id = :P0");
    const std::unique_ptr<TKVBQuery> source = OpenParamQuery(select.arg(FTableName), {sourceId});
    if (!source->IsEmpty()) {
        // Opened on the destination's id to have a dataset of the same table to append to.
        const std::unique_ptr<TKVBQuery> body = OpenParamQuery(select.arg(FTableName), {destinationId});
        body->Append();
        CopyRecord(*body, *source);
        // Set after CopyRecord, so that whatever key was copied, the new row belongs to the
        // destination.
        body->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
        body->Post();
    }
    // Read in id order, so the new ids are given out in the same sequence and the copy lists its
    // operations as the source does.
    const std::unique_ptr<TKVBQuery> operations = OpenParamQuery(
        QStringLiteral("select * from %1 where tranzit_doc_id = :P0 order by %2").arg(FOperationsTable, OperationId),
        {sourceId});
    if (operations->IsEmpty())
        return;
    const std::unique_ptr<TKVBQuery> copies = OpenParamQuery(select.arg(FOperationsTable), {destinationId});
    for (operations->First(); !operations->Eof(); operations->Next()) {
        copies->Append();
        CopyRecord(*copies, *operations);
        copies->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
        // LoadFromFile finds a single operation by this id, so a copy must not share it with its
        // source.
        copies->FieldByName(OperationId).SetValue(GetCounterList()->GetNextID(OperationCounter));
        copies->Post();
    }
}
