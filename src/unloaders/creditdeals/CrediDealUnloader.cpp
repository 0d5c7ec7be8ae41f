/*
 * Gives credit deal unloaders their common steps for writing, reading and copying a document made
 * of one header row in FTableName and rows of list tables. UnloadToFile and LoadFromFile set the
 * frame: they create the XML document, call SaveBody or LoadBody and release the document at the
 * end. The reading helpers store element texts directly into rows chosen by a where clause, so a
 * row must be inserted before its columns are loaded. Header rows are found by tranzit_doc_id,
 * list rows by an id taken from a counter.
 */
#include "unloaders/creditdeals/CrediDealUnloader.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "documents/rows/DocumentRows.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/EntityTables.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDateTime>

#include <memory>

namespace {

// Counter that numbers the rows copied by CopyCrediLists.
const QString CrediDealCounter = QStringLiteral("CREDIDEAL_ID");

// Lets go of the unloader's XML document when the operation ends, however it ends.
struct TXMLDocRelease
{
    // A reference, so the guard must not outlive the unloader; both frames keep it as a local
    // variable.
    TCustomDocUnloader& unloader;
    ~TXMLDocRelease() { unloader.FreeXMLDoc(); }
};

} // namespace

TCrediDealUnloader::TCrediDealUnloader(const TUnloaderRegistration& registration, const QString& tableName)
    : TCustomDocUnloader(registration)
{
    FTableName = tableName;
    FVersionInRootAttr = false;
}

TCrediDealUnloader::~TCrediDealUnloader() = default;

// --- frames ---

void TCrediDealUnloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    // The guard below is set up before the document is created, so an exception in SaveBody or
    // SaveToFile still frees it. Empty nodes are removed after SaveBody has finished, which lets
    // the writers append elements without first testing whether there is a value.
    TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
    const TXMLDocRelease release{*this};
    CreateXMLDoc();
    FXMLDoc->PrepareBlank(FDocType, true, false);
    SaveBody();
    FXMLDoc->RemoveEmptyNodes();
    FXMLDoc->SaveToFile(fileName, true);
}

void TCrediDealUnloader::LoadFromFile(const QString& fileName, int docId, int tranzitDocId)
{
    // InsertHeaderRow has to precede LoadBody, since the Load helpers address the header row by
    // its tranzit_doc_id. When InsertsHeaderFirst returns false, no row is made here and creating
    // it is left to LoadBody.
    TCustomDocUnloader::LoadFromFile(fileName, docId, tranzitDocId);
    const TXMLDocRelease release{*this};
    CreateXMLDoc();
    FXMLDoc->LoadFromFile(fileName, false);
    if (InsertsHeaderFirst())
        InsertHeaderRow();
    LoadBody();
}

// --- conversions ---

QString TCrediDealUnloader::QuantityText(const QString& stored)
{
    return NormalizeNumberText(stored, QLatin1Char('.'));
}

QString TCrediDealUnloader::AmountText(const QString& stored)
{
    return NormalizeAmountText(stored, QLatin1Char('.'));
}

QString TCrediDealUnloader::YesNoText(const QString& flag)
{
    // The result comes back through the second argument; if the conversion leaves it untouched,
    // the text stays empty.
    QString text;
    YNToYesNo(flag, text);
    return text;
}

QString TCrediDealUnloader::ColumnText(const TDataSet& row, const QString& column)
{
    const TField* field = row.FindField(column);
    // A column the query did not select is treated like NULL, so one writer can serve row sets
    // with different columns.
    if (!field || field->IsNull())
        return QString();
    QString text = field->AsString();
    // Cuts the blanks that pad fixed-width columns: for "AB" padded to five characters, end goes
    // from 5 to 2. Leading blanks and other white space such as tabs stay, and a text of blanks
    // alone becomes empty.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// --- writing ---

xmlNodePtr TCrediDealUnloader::SaveCrediHeader(bool withTime)
{
    const xmlNodePtr root = FXMLDoc->Root();
    FXMLDoc->AppendChild(root, QStringLiteral("version"), FVersion);
    const xmlNodePtr header = FXMLDoc->AppendChild(root, QStringLiteral("header"));
    FXMLDoc->AppendChild(header, QStringLiteral("doc_num"), GetDocNum(FDocId));
    // Number and date belong to the document and are looked up by FDocId, while sender and
    // receiver come from the transit row by FTranzitDocId.
    const QDateTime date = GetDocDate(FDocId);
    const xmlNodePtr docDate = FXMLDoc->AppendChild(header, QStringLiteral("doc_date"));
    if (date.isValid()) {
        // The date sits one level below doc_date, and the name of that child tells the reader
        // whether a time is included. Without a valid date doc_date gets no child at all.
        const xmlNodePtr value = FXMLDoc->AppendChild(docDate, withTime ? QStringLiteral("datetime") : QStringLiteral("date"));
        if (withTime)
            FXMLDoc->SetISODateTimeEx(value, date);
        else
            FXMLDoc->SetISODate(value, date.date());
    }
    // Returned so that a caller can append further header elements of its form.
    return header;
}

void TCrediDealUnloader::SaveSenderReceiver()
{
    // The list follows the order of the selected columns, originator first. With no transit row it
    // is empty, and the size checks below turn that into two empty elements.
    const QVariantList row = GetParamRecord(QStringLiteral("select originator_code, recipient_code from tranzit_docs "
                                                           "where tranzit_doc_id = :P0"),
                                            {FTranzitDocId})
                                 .toList();
    const xmlNodePtr root = FXMLDoc->Root();
    AppendText(root, QStringLiteral("sender"), row.size() > 0 ? row.at(0).toString() : QString());
    AppendText(root, QStringLiteral("receiver"), row.size() > 1 ? row.at(1).toString() : QString());
}

xmlNodePtr TCrediDealUnloader::AppendText(xmlNodePtr parent, const QString& name, const QString& text)
{
    return FXMLDoc->AppendChild(parent, name, text);
}

xmlNodePtr TCrediDealUnloader::AppendCode(xmlNodePtr parent, const QString& name, const QString& code,
                                          const QString& displayName)
{
    const xmlNodePtr node = AppendText(parent, name, code);
    // The code stays the element's text and the readable name is just an attribute, left out when
    // there is none.
    if (!displayName.isEmpty())
        FXMLDoc->SetAttrText(node, QStringLiteral("name"), displayName);
    return node;
}

QString TCrediDealUnloader::CrediDisplayName(const QString& fieldName, const QString& code)
{
    // A code without a display value gives an empty text here, and AppendCode then writes no name
    // attribute.
    return GetParamValue(QStringLiteral("select display_value from display_values where group_id = 'REPO' "
                                        "and field_name = :P0 and field_value = :P1"),
                         {fieldName, code})
        .toString();
}

// --- reading ---

void TCrediDealUnloader::LoadText(xmlNodePtr parent, const QString& path, const QString& column, int maxLength,
                                  const QString& where, const QString& table)
{
    // The text variable merely satisfies the updater's signature; its value is not used
    // afterwards. An empty where means the header row and an empty table means FTableName. For a
    // list row pass both: "where id = 7" alone would be applied to the header table.
    QString text;
    StoreNodeTextToField(*FXMLDoc, parent, path, text, maxLength, where.isEmpty() ? HeaderWhere() : where, column,
                         table.isEmpty() ? FTableName : table);
}

void TCrediDealUnloader::LoadQuantity(xmlNodePtr parent, const QString& path, const QString& column,
                                      const QString& where, const QString& table)
{
    // Quantities go through the number-text updater and amounts through the plain number one, so
    // the choice between LoadQuantity and LoadAmount decides how the column is filled. The
    // defaults for where and table are those of LoadText.
    StoreNodeNumberTextToField(*FXMLDoc, parent, path, where.isEmpty() ? HeaderWhere() : where, column,
                               table.isEmpty() ? FTableName : table);
}

void TCrediDealUnloader::LoadAmount(xmlNodePtr parent, const QString& path, const QString& column,
                                    const QString& where, const QString& table)
{
    StoreNodeNumberToField(*FXMLDoc, parent, path, where.isEmpty() ? HeaderWhere() : where, column,
                           table.isEmpty() ? FTableName : table);
}

void TCrediDealUnloader::LoadFlag(xmlNodePtr parent, const QString& path, const QString& column, const QString& where,
                                  const QString& table)
{
    StoreNodeYesNoToField(*FXMLDoc, parent, path, where.isEmpty() ? HeaderWhere() : where, column,
                          table.isEmpty() ? FTableName : table);
}

QString TCrediDealUnloader::HeaderWhere() const
{
    // The updaters take a condition as text, not bound values; the id is an integer, so 15 simply
    // gives "where tranzit_doc_id = 15".
    return QStringLiteral("where tranzit_doc_id = %1").arg(FTranzitDocId);
}

QString TCrediDealUnloader::ListRowWhere(int id)
{
    // Selects by id alone, without the document, and so relies on ids being unique within the list
    // table.
    return QStringLiteral("where id = %1").arg(id);
}

void TCrediDealUnloader::InsertHeaderRow()
{
    // Just the key is set; the other columns are filled afterwards through HeaderWhere.
    ExecParamSQL(QStringLiteral("insert into %1 (tranzit_doc_id) values (:P0)").arg(FTableName), {FTranzitDocId});
}

QList<xmlNodePtr> TCrediDealUnloader::ListItems(const QString& containerPath, const QString& itemName)
{
    QList<xmlNodePtr> items;
    const xmlNodePtr container =
        containerPath.isEmpty() ? FXMLDoc->Root() : FXMLDoc->NodeByNameDepth(nullptr, containerPath, 1);
    // An absent container counts as an empty list, so an optional list needs no check by the
    // caller.
    if (!container)
        return items;
    // Looks at direct children only, in document order. The type test skips the white-space text
    // nodes between elements, and the name must match exactly, including case.
    for (xmlNodePtr child = container->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && NodeName(child) == itemName)
            items << child;
    return items;
}

int TCrediDealUnloader::InsertListRow(const QString& table, const QString& counter, xmlNodePtr item,
                                      const QString& keyElement, const QString& keyColumn)
{
    // The key is read and checked before a counter number is taken, so a refused item uses up no
    // id. A missing key element stops the load, whereas an empty one is not refused by the test
    // here.
    QString key;
    if (!keyColumn.isEmpty()) {
        const xmlNodePtr keyNode = FXMLDoc->NodeByName(item, keyElement);
        if (!keyNode)
            throw EXMLMustGetValue(QStringLiteral("Не найден элемент XML ")
                                   + TXMLDocHelper::GetNodePathName(item, keyElement));
        key = NodeText(keyNode);
        RefuseTooLongForColumn(table, keyColumn, key);
    }
    // The key column goes into the insert itself, so the row does not exist even briefly without
    // it. Table and column names are spliced into the statement and must be fixed names from code;
    // the values are bound.
    const int id = GetCounterList()->GetNextID(counter);
    if (keyColumn.isEmpty())
        ExecParamSQL(QStringLiteral("insert into %1 (id, tranzit_doc_id) values (:P0, :P1)").arg(table),
                     {id, FTranzitDocId});
    else
        ExecParamSQL(QStringLiteral("insert into %1 (id, tranzit_doc_id, %2) values (:P0, :P1, :P2)").arg(table, keyColumn),
                     {id, FTranzitDocId, key});
    return id;
}

// --- copying ---

void TCrediDealUnloader::CopyHeaderRow(int sourceId, int destinationId, bool evenWithoutSource,
                                       const std::function<void(TDataSet&)>& adjust)
{
    const QString select = QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(FTableName);
    const std::unique_ptr<TKVBQuery> source = OpenParamQuery(select, {sourceId});
    // Without a source row nothing is created, unless evenWithoutSource asks for a row holding the
    // new key and whatever adjust sets.
    if (source->IsEmpty() && !evenWithoutSource)
        return;
    const std::unique_ptr<TKVBQuery> destination = OpenParamQuery(select, {destinationId});
    destination->Append();
    if (!source->IsEmpty())
        CopyRecord(*destination, *source);
    // Must follow CopyRecord, which brings the source's tranzit_doc_id along. The adjust callback
    // comes after both and before Post, so it sees the copied values and can still change them.
    destination->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
    if (adjust)
        adjust(*destination);
    destination->Post();
}

void TCrediDealUnloader::CopyCrediLists(int sourceId, int destinationId, const QStringList& tables)
{
    // Meant for flat lists: the old-to-new id map is dropped, so a list with child rows needs
    // CopyCrediListRows called directly.
    for (const QString& table : tables)
        CopyCrediListRows(sourceId, destinationId, table, QStringLiteral("id"), CrediDealCounter);
}

QHash<int, int> TCrediDealUnloader::CopyCrediListRows(int sourceId, int destinationId, const QString& table,
                                                      const QString& idField, const QString& counter,
                                                      const QString& parentField, int sourceParent,
                                                      int destinationParent)
{
    // Returns which new id replaced which old one, so that child lists can follow. If rows 11 and
    // 12 become 40 and 41, the children of 11 are copied by a second call with sourceParent 11 and
    // destinationParent 40.
    QString select = QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(table);
    QVariantList sourceValues{sourceId};
    if (!parentField.isEmpty()) {
        // The parent's value is appended second to match :P1; without a parentField the whole list
        // of the document is copied.
        select += QStringLiteral(" and %1 = :P1").arg(parentField);
        sourceValues << sourceParent;
    }
    // Reading in id order hands out the new ids in the sequence of the old ones.
    const std::unique_ptr<TKVBQuery> source =
        OpenParamQuery(select + QStringLiteral(" order by %1").arg(idField), sourceValues);
    QHash<int, int> newIds;
    if (source->IsEmpty())
        return newIds;
    // Opened to append to, and only once the source is known to have rows.
    const std::unique_ptr<TKVBQuery> destination = OpenParamQuery(
        QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(table), {destinationId});
    for (source->First(); !source->Eof(); source->Next()) {
        const int id = GetCounterList()->GetNextID(counter);
        destination->Append();
        CopyRecord(*destination, *source);
        // The id, the document and the parent are overwritten after CopyRecord; set earlier, they
        // would be replaced by the source's values.
        destination->FieldByName(idField).SetValue(id);
        destination->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
        if (!parentField.isEmpty())
            destination->FieldByName(parentField).SetValue(destinationParent);
        destination->Post();
        // The old id is read from the source, whose current row is not touched by the changes to
        // the destination.
        newIds.insert(source->FieldByName(idField).AsInteger(), id);
    }
    return newIds;
}
