/*
 * Moves a marking document between XML and three tables: markups, the account lines under each
 * markup, and one header row with the withdrawal account. The lines point to their markup by its
 * id, so loading and copying both create a markup first and then pass its new id on to its lines.
 * Saving walks the same tree from the top, reading the lines of one markup at a time. Markup and
 * line ids come from one shared counter, and the order of markups in the file rests on those ids
 * ascending.
 */
#include "unloaders/creditdeals/CrediMarkUnloader.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "unloaders/creditdeals/CrediFormUnloaders.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <memory>

namespace {

const QString CrediDealCounter_CrediMarkUnloader = QStringLiteral("CREDIDEAL_ID");
const QString MarkTable = QStringLiteral("rc_credi_mark");
const QString ResourceTable_CrediMarkUnloader = QStringLiteral("rc_resource");

// The element's direct children of the name, in document order.
QList<xmlNodePtr> ChildrenNamed(xmlNodePtr parent, const QString& name)
{
    // A null parent gives an empty list, which lets callers pass the result of ChildNamed straight
    // in when an optional container is absent. The type test skips the whitespace text nodes that
    // libxml2 keeps between elements, and deeper descendants of the same name are not collected.
    QList<xmlNodePtr> children;
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && NodeName(child) == name)
            children << child;
    return children;
}

// The element's first direct child of the name; nullptr when none.
xmlNodePtr ChildNamed(xmlNodePtr parent, const QString& name)
{
    const QList<xmlNodePtr> children = ChildrenNamed(parent, name);
    return children.isEmpty() ? nullptr : children.first();
}

} // namespace

TCrediMarkUnloader::TCrediMarkUnloader(const TUnloaderRegistration& registration)
    : TCrediDealUnloader(registration, QStringLiteral("rc_credi_mark_header"))
{
    FDocType = QStringLiteral("CREDI_MARK");
    FVersion = QStringLiteral("2.0");
    FOrderDescIds = {397};
}

// --- writing ---

void TCrediMarkUnloader::SaveBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    SaveCrediHeader();

    // The markups in the order they were made, so that a file read back is written again the same.
    const std::unique_ptr<TKVBQuery> marks = OpenParamQuery(
        QStringLiteral("select cm.* from rc_credi_mark cm where cm.tranzit_doc_id = :P0 order by cm.credi_mark_id"),
        {FTranzitDocId});
    // A document without markups gets no "markups" element at all, rather than an empty one.
    if (!marks->IsEmpty()) {
        // An empty text makes a plain container; the returned node is the parent for what follows.
        const xmlNodePtr markups = AppendText(root, QStringLiteral("markups"), QString());
        for (marks->First(); !marks->Eof(); marks->Next()) {
            const xmlNodePtr markup = AppendText(markups, QStringLiteral("markup"), QString());
            AppendText(markup, QStringLiteral("ga_code"), ColumnText(*marks, QStringLiteral("ga_code")));
            SaveAccounts(markup, marks->FieldByName(QStringLiteral("credi_mark_id")).AsInteger());
        }
    }

    const std::unique_ptr<TKVBQuery> header =
        OpenParamQuery(QStringLiteral("select * from rc_credi_mark_header where tranzit_doc_id = :P0"), {FTranzitDocId});
    // The "out" element depends on the header row existing, not on its columns being filled.
    if (!header->IsEmpty()) {
        const xmlNodePtr out = AppendText(root, QStringLiteral("out"), QString());
        AppendText(out, QStringLiteral("acc_code"), ColumnText(*header, QStringLiteral("out_acc_code")));
        AppendText(out, QStringLiteral("sec_code"), ColumnText(*header, QStringLiteral("out_sec_code")));
    }
}

// Writes the lines of one markup below its element. They are sorted by their content and not by
// id, so a copy whose lines have new ids is written in the same order as its source.
void TCrediMarkUnloader::SaveAccounts(xmlNodePtr markup, int markId)
{
    const std::unique_ptr<TKVBQuery> lines = OpenParamQuery(
        QStringLiteral("select account_code, section_type, section_code, security_code, maintenance, credit, quantity "
                       "from rc_resource where tranzit_doc_id = :P0 and credi_mark_id = :P1 order by account_code, "
                       "section_type, section_code, security_code, maintenance, credit"),
        {FTranzitDocId, markId});
    // Leaves the markup without an "accounts" element when it has no lines; LoadAccounts reads
    // that back as no lines.
    if (lines->IsEmpty())
        return;
    const xmlNodePtr accounts = AppendText(markup, QStringLiteral("accounts"), QString());
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const xmlNodePtr account = AppendText(accounts, QStringLiteral("account"), QString());
        AppendText(account, QStringLiteral("acc_code"), ColumnText(*lines, QStringLiteral("account_code")));
        AppendText(account, QStringLiteral("sec_type"), ColumnText(*lines, QStringLiteral("section_type")));
        AppendText(account, QStringLiteral("sec_code"), ColumnText(*lines, QStringLiteral("section_code")));
        AppendText(account, QStringLiteral("security"), ColumnText(*lines, QStringLiteral("security_code")));
        AppendText(account, QStringLiteral("qty"), QuantityText(ColumnText(*lines, QStringLiteral("quantity"))));
        // The names cross here: "credi_sec" carries the column maintenance, while "debi_sec"
        // carries the column credit. LoadAccounts pairs them the same way, so a change to one side
        // alone would swap or lose the flags on a round trip.
        AppendText(account, QStringLiteral("credi_sec"), YesNoText(ColumnText(*lines, QStringLiteral("maintenance"))));
        AppendText(account, QStringLiteral("debi_sec"), YesNoText(ColumnText(*lines, QStringLiteral("credit"))));
    }
}

// --- reading ---

void TCrediMarkUnloader::LoadBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    // Only "markup" elements directly inside the first "markups" are taken, in file order. Since
    // each draws its id in turn, SaveBody can restore that order by sorting on the id.
    for (const xmlNodePtr markup : ChildrenNamed(ChildNamed(root, QStringLiteral("markups")), QStringLiteral("markup"))) {
        const xmlNodePtr gaNode = FXMLDoc->NodeByName(markup, QStringLiteral("ga_code"));
        // Without a code the markup is keyed by the empty text, so that a
        // second markup without one meets the first on the key.
        const QString gaCode = gaNode ? NodeText(gaNode) : QString(QLatin1String(""));
        // Checked before an id is drawn and before the insert, so a refused code leaves no row for
        // this markup.
        RefuseTooLongForColumn(MarkTable, QStringLiteral("ga_code"), gaCode);
        const int markId = GetCounterList()->GetNextID(CrediDealCounter_CrediMarkUnloader);
        ExecParamSQL(QStringLiteral("insert into rc_credi_mark (tranzit_doc_id, credi_mark_id, ga_code) values (:P0, :P1, :P2)"),
                     {FTranzitDocId, markId, gaCode});
        // Runs after the markup's insert because the lines store its id.
        LoadAccounts(markup, markId);
    }

    // The row is inserted even when the file has no "out", and it has to come before the updater
    // below, which fills columns of an existing row. InsertsHeaderFirst returns false because the
    // insert happens here.
    InsertHeaderRow();
    if (const xmlNodePtr out = ChildNamed(root, QStringLiteral("out"))) {
        // A longer text is cut to its column, never refused.
        TDBUpdater updater(*FXMLDoc, HeaderWhere(), FTableName, out);
        // Both names are looked up below "out", the node the updater was given.
        updater.AddNodeField(QStringLiteral("acc_code"), QStringLiteral("out_acc_code"), 12, nvkString);
        updater.AddNodeField(QStringLiteral("sec_code"), QStringLiteral("out_sec_code"), 17, nvkString);
        updater.Execute();
    }
}

// Inserts each line with its keys alone and then fills it column by column through a condition on
// its new id. A column whose element is missing is therefore left as the insert made it, and an
// "account" element with no content still produces a row.
void TCrediMarkUnloader::LoadAccounts(xmlNodePtr markup, int markId)
{
    for (const xmlNodePtr account : ChildrenNamed(ChildNamed(markup, QStringLiteral("accounts")), QStringLiteral("account"))) {
        const int id = GetCounterList()->GetNextID(CrediDealCounter_CrediMarkUnloader);
        ExecParamSQL(QStringLiteral("insert into rc_resource (id, tranzit_doc_id, credi_mark_id) values (:P0, :P1, :P2)"),
                     {id, FTranzitDocId, markId});
        // Each load below needs both this condition and the table name; without them it would not
        // be aimed at the line just inserted.
        const QString where = ListRowWhere(id);
        LoadText(account, QStringLiteral("security"), QStringLiteral("security_code"), 12, where, ResourceTable_CrediMarkUnloader);
        // A quantity too long for its column is refused as a text is, naming the column.
        if (const xmlNodePtr qty = FXMLDoc->NodeByName(account, QStringLiteral("qty")))
            RefuseTooLongForColumn(ResourceTable_CrediMarkUnloader, QStringLiteral("quantity"), NodeText(qty));
        LoadQuantity(account, QStringLiteral("qty"), QStringLiteral("quantity"), where, ResourceTable_CrediMarkUnloader);
        LoadText(account, QStringLiteral("acc_code"), QStringLiteral("account_code"), 12, where, ResourceTable_CrediMarkUnloader);
        LoadText(account, QStringLiteral("sec_code"), QStringLiteral("section_code"), 17, where, ResourceTable_CrediMarkUnloader);
        LoadText(account, QStringLiteral("sec_type"), QStringLiteral("section_type"), 2, where, ResourceTable_CrediMarkUnloader);
        LoadFlag(account, QStringLiteral("credi_sec"), QStringLiteral("maintenance"), where, ResourceTable_CrediMarkUnloader);
        LoadFlag(account, QStringLiteral("debi_sec"), QStringLiteral("credit"), where, ResourceTable_CrediMarkUnloader);
    }
}

// --- copying ---

void TCrediMarkUnloader::CopyBody(int sourceId, int destinationId)
{
    // The false means that a source without a header row gives the destination none either.
    CopyHeaderRow(sourceId, destinationId, false);
    // Shared by both queries so that source and destination have the same columns for CopyRecord.
    // The source adds an order by id, so the new ids ascend in the old order and the copy's file
    // lists its markups in the same sequence.
    const QString select = QStringLiteral("select * from rc_credi_mark where tranzit_doc_id = :P0");
    const std::unique_ptr<TKVBQuery> source =
        OpenParamQuery(select + QStringLiteral(" order by credi_mark_id"), {sourceId});
    const std::unique_ptr<TKVBQuery> destination = OpenParamQuery(select, {destinationId});
    for (source->First(); !source->Eof(); source->Next()) {
        // Kept because it selects the source lines further down, while markId is what their copies
        // will point to. If markup 10 is copied as 31, the lines holding 10 are copied with 31.
        const int sourceMark = source->FieldByName(QStringLiteral("credi_mark_id")).AsInteger();
        const int markId = GetCounterList()->GetNextID(CrediDealCounter_CrediMarkUnloader);
        destination->Append();
        // Brings over the source's keys too, so the two assignments that follow must stay after
        // it; before it they would be overwritten with the source's markup and document ids.
        CopyRecord(*destination, *source);
        destination->FieldByName(QStringLiteral("credi_mark_id")).SetValue(markId);
        destination->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
        destination->Post();
        // Follows Post, so the new markup is stored before lines that refer to it are added.
        CopyCrediListRows(sourceId, destinationId, ResourceTable_CrediMarkUnloader, QStringLiteral("id"), CrediDealCounter_CrediMarkUnloader,
                          QStringLiteral("credi_mark_id"), sourceMark, markId);
    }
}
