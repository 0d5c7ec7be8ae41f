/*
 * Converts the security balances of a shareholder between XML and table rows, with their blocked,
 * frozen and storage-place parts, block types and pledgees. Writing walks the data sets of the
 * order being written: the balance moves the cursor of a part's set, and the blocks nested below
 * read their detail rows under that cursor. Loading goes the other way: each Load makes a row in a
 * shared TOwnerListRows, gives it a new id and hands that id down as the parent key. The Read
 * methods that take an order gather rows the same way and then put them into it through a sink.
 */
#include "ownerlists/unloader/BalanceBlocks.h"

#include "ownerlists/unloader/Order62SetSink.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/Bcd.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/unloader/ShareholdersXml.h"
#include "xml/XmlNames.h"

namespace {

// The rows the owner list being written shows in the set (under the current
// rows of its masters); none without an owner list.
std::vector<TRowValues> WrittenRows(int set)
{
    TDBOrder62* order = Order62BeingWritten();
    return order ? TRowValues::All(order->tbl(set)) : std::vector<TRowValues>{};
}

// A document kind's code into id_type (the code element when there is one,
// else the kind's whole text cut to the column) and its name into the column.
void LoadDocumentKind(TOwnerListRow& row, const xmlNode* kind, const QString& codeElement, const QString& nameColumn,
                      bool limited)
{
    // Without a kind element neither column is touched, so the row keeps whatever it held before.
    if (!kind)
        return;
    // The test is for the presence of the code element, not its content: a code element that is
    // there but empty still keeps the kind's own text out of id_type.
    if (ChildNamed(kind, codeElement))
        TXMLBlock::LoadValue(row, kind, codeElement, QStringLiteral("id_type"));
    else
        TXMLBlock::LoadValue(row, kind, QString(), QStringLiteral("id_type"), rkText, 4);
    TXMLBlock::LoadValue(row, kind, QStringLiteral("narrative"), nameColumn, limited ? rkMax : rkText, limited ? 254 : 0);
}

// Adds a document row already keyed to its block type. The parent id goes into ol_blocked_id
// although it is the id of an ol_block_type row, not of an ol_blocked row. The caller fills the
// remaining columns through the returned reference.
TOwnerListRow& NewIdentDocument(TOwnerListRows& rows, int blockTypeId)
{
    TOwnerListRow& row = rows.Add(QStringLiteral("pg_ident_docs"));
    row.Set(QStringLiteral("ol_blocked_id"), blockTypeId);
    row.Set(QStringLiteral("ident_doc_id"), TXMLBlock::NewId(QStringLiteral("IDENT_DOC_ID")));
    return row;
}

// Counterpart of PartadAddress: the index element maps to the postal_index column, the other two
// names are the same on both sides. A missing partad leaves the three columns as they are.
void LoadPartadAddress(TOwnerListRow& row, const xmlNode* partad)
{
    if (!partad)
        return;
    TXMLBlock::LoadValue(row, partad, QStringLiteral("country"), QStringLiteral("country"));
    TXMLBlock::LoadValue(row, partad, QStringLiteral("index"), QStringLiteral("postal_index"));
    TXMLBlock::LoadValue(row, partad, QStringLiteral("address"), QStringLiteral("address"));
}

// Builds the partad element alone; the caller wraps it, in postal_address for the older pledgee
// layout and in address for the newer one. Load looks for partad under those same two paths.
QString PartadAddress(const TRowValues& row)
{
    return XmlElement(QStringLiteral("partad"), XmlElement(QStringLiteral("country"), row.Xml(QStringLiteral("country"))) +
                                                    XmlElement(QStringLiteral("index"), row.Xml(QStringLiteral("postal_index"))) +
                                                    XmlElement(QStringLiteral("address"), row.Xml(QStringLiteral("address"))));
}

// An empty number counts as zero. Other values are compared as decimals rather than as text, so
// the way a zero is spelled need not match one fixed string.
bool IsZero(const QString& number)
{
    return number.isEmpty() || TBcd::parse(number) == TBcd();
}

} // namespace

// --- quantities ---

QString TQuantityInUnitBlock::Write(const TRowValues& row, const QString& units, const QString& denominator,
                                    const QString& numerator) const
{
    // Arguments are column names, and their order differs between the methods of this class: Write
    // takes units, denominator, numerator; Load takes denominator, numerator, units; Read takes
    // units last as well. They are all strings, so a swapped pair compiles and silently exchanges
    // the columns.
    return XmlElement(QStringLiteral("units"), row.Number(units)) +
           XmlElement(QStringLiteral("fraction"), XmlElement(QStringLiteral("numerator"), row.Number(numerator)) +
                                                      XmlElement(QStringLiteral("denominator"), row.Number(denominator)));
}

// Puts just the whole units into the data set. The two fraction names are accepted to keep the
// signature but are not used, unlike in Load, which stores the fraction too.
void TQuantityInUnitBlock::Read(const xmlNode* node, TDataSet& dataSet, const QString&, const QString&,
                                const QString& units) const
{
    ReadNodeToField(node, dataSet, 0, rkNumber, units, QStringLiteral("units"));
}

void TQuantityInUnitBlock::Load(const xmlNode* node, TOwnerListRow& row, const QString& denominator,
                                const QString& numerator, const QString& units) const
{
    // A missing quantity element is allowed and leaves the three columns unset.
    if (!node)
        return;
    LoadValue(row, node, QStringLiteral("units"), units, rkNumber);
    // The fraction is read back too, so that a list read from its own file
    // keeps its fractional quantities.
    LoadValue(row, node, QStringLiteral("fraction/numerator"), numerator, rkNumber);
    LoadValue(row, node, QStringLiteral("fraction/denominator"), denominator, rkNumber);
}

void TQuantityInUnitBlockWithCalculator::Read(const xmlNode* node, TDataSet& dataSet, const QString& numerator,
                                              const QString& denominator, const QString& units) const
{
    // The base method is called by its qualified name to store the value; the counting that
    // follows is a side effect on the calculator and does not change what is stored.
    TQuantityInUnitBlock::Read(node, dataSet, numerator, denominator, units);
    CountUnits(node);
}

void TQuantityInUnitBlockWithCalculator::Load(const xmlNode* node, TOwnerListRow& row, const QString& denominator,
                                              const QString& numerator, const QString& units) const
{
    TQuantityInUnitBlock::Load(node, row, denominator, numerator, units);
    CountUnits(node);
}

// Passes the whole units to the calculator as trimmed text, read from the XML again rather than
// from the stored column. The fraction is not passed on. Without a calculator, or without a units
// element, nothing is added.
void TQuantityInUnitBlockWithCalculator::CountUnits(const xmlNode* node) const
{
    if (!FCalculator)
        return;
    if (const xmlNode* units = ChildNamed(node, QStringLiteral("units")))
        FCalculator->AddUnits(NodeText(units).trimmed());
}

// --- the pledgee ---

QString TPledgeeBlock::GetNodeName() const
{
    // The || binds tighter than the ?:, so the older name is used for versions before pvFCDR_13_01
    // and, whatever the version, for order type kOrder62SectionTypeId. Write also picks the whole
    // layout by this name, so changing the condition changes the structure and not just the tag.
    return Version() < pvFCDR_13_01 || OrderTypeId() == kOrder62SectionTypeId ? QStringLiteral("pledgee")
                                                                              : QStringLiteral("pledgee_info");
}

QString TPledgeeBlock::Write(const TRowValues& blockType, const std::vector<TRowValues>& documents,
                             const std::vector<TRowValues>& phones, const std::vector<TRowValues>& emails) const
{
    // The account part is the same in both layouts and comes first in each, so it is built once
    // before they diverge.
    const QString account = XmlElement(
        QStringLiteral("account_dtls_v02"),
        XmlElement(QStringLiteral("account_id"), XmlElement(QStringLiteral("id"), blockType.Xml(QStringLiteral("code"))) +
                                                     XmlElement(QStringLiteral("issuer"), blockType.Xml(QStringLiteral("organization")))) +
            XmlElement(QStringLiteral("account_type"),
                       XmlElement(QStringLiteral("account_type_code"), blockType.Xml(QStringLiteral("account_type"))) +
                           XmlElement(QStringLiteral("narrative"), blockType.Xml(QStringLiteral("narrative")))));
    // In the older layout the documents, name, address and contacts sit together in
    // account_holder_v02. Document series, date and issuing organization have no place in it and
    // are not written.
    if (GetNodeName() == QLatin1String("pledgee")) {
        QString holder;
        for (const TRowValues& document : documents)
            holder += XmlElement(QStringLiteral("id_2"), XmlElement(QStringLiteral("id"), document.Xml(QStringLiteral("doc_id"))) +
                                                             XmlElement(QStringLiteral("id_type"), document.Xml(QStringLiteral("id_type"))) +
                                                             XmlElement(QStringLiteral("narrative"), document.Xml(QStringLiteral("narrative"))));
        holder += XmlElement(QStringLiteral("name"), blockType.Xml(QStringLiteral("person_name"))) +
                  XmlElement(QStringLiteral("postal_address"), PartadAddress(blockType));
        QString contacts;
        for (const TRowValues& phone : phones)
            contacts += XmlElement(QStringLiteral("phone_or_fax"),
                                   XmlElement(QStringLiteral("phone_num"), phone.Xml(QStringLiteral("phone_num"))) +
                                       XmlElement(QStringLiteral("phone_type"), phone.Xml(QStringLiteral("phone_type"))));
        for (const TRowValues& email : emails)
            contacts += XmlElement(QStringLiteral("e_mail"), email.Xml(QStringLiteral("email")));
        // Phones come before e-mails, and the party_contacts wrapper goes through XmlElement even
        // when both lists gave no text.
        holder += XmlElement(QStringLiteral("party_contacts"), contacts);
        return XmlElement(QStringLiteral("pledgee"), account + XmlElement(QStringLiteral("account_holder_v02"), holder));
    }
    // The raw text is kept because it is compared with the codes below; for output it goes through
    // XmlText, whereas the other columns are fetched with Xml.
    const QString kind = blockType.Text(QStringLiteral("individual_or_entity"));
    QString pledgee = XmlElement(QStringLiteral("name"), blockType.Xml(QStringLiteral("person_name"))) +
                      XmlElement(QStringLiteral("short_name"), blockType.Xml(QStringLiteral("person_short_name"))) +
                      XmlElement(QStringLiteral("ogrn"), blockType.Xml(QStringLiteral("person_ogrn"))) +
                      XmlElement(QStringLiteral("address"), PartadAddress(blockType)) +
                      XmlElement(QStringLiteral("individual_or_entity"), XmlText(kind));
    // The holder's kind decides how documents are written. INDV gives one individual_document,
    // from the first row, and further rows are left out. LEGL gives one entity_reg_dtls per row.
    // With any other kind, or INDV without documents, no document element appears.
    if (kind == QLatin1String("INDV") && !documents.empty()) {
        const TRowValues& document = documents.front();
        pledgee += XmlElement(
            QStringLiteral("individual_document"),
            XmlElement(QStringLiteral("doc_type"),
                       XmlElement(QStringLiteral("individual_document_type_code"), document.Xml(QStringLiteral("id_type"))) +
                           XmlElement(QStringLiteral("narrative"), document.Xml(QStringLiteral("narrative")))) +
                XmlElement(QStringLiteral("doc_ser"), document.Xml(QStringLiteral("doc_ser"))) +
                XmlElement(QStringLiteral("doc_num"), document.Xml(QStringLiteral("doc_id"))) +
                document.Date(QStringLiteral("doc_date"), QStringLiteral("doc_date")) +
                XmlElement(QStringLiteral("org"), document.Xml(QStringLiteral("org"))) +
                XmlElement(QStringLiteral("place"), document.Xml(QStringLiteral("doc_place"))));
    } else if (kind == QLatin1String("LEGL")) {
        // For entities the document's name comes from doc_type_name, while individuals use
        // narrative. Load fills the same two columns, so both sides have to change together. Date
        // takes the column first and the element name second: doc_date is written here as
        // date_of_incorporation.
        for (const TRowValues& document : documents)
            pledgee += XmlElement(
                QStringLiteral("entity_reg_dtls"),
                XmlElement(QStringLiteral("reg_doc_type"),
                           XmlElement(QStringLiteral("entity_reg_doc_type_code"), document.Xml(QStringLiteral("id_type"))) +
                               XmlElement(QStringLiteral("narrative"), document.Xml(QStringLiteral("doc_type_name")))) +
                    XmlElement(QStringLiteral("reg_num"), document.Xml(QStringLiteral("doc_id"))) +
                    XmlElement(QStringLiteral("reg_doc_part"), document.Xml(QStringLiteral("doc_ser"))) +
                    document.Date(QStringLiteral("doc_date"), QStringLiteral("date_of_incorporation")) +
                    XmlElement(QStringLiteral("reg_org"), document.Xml(QStringLiteral("org"))));
    }
    // The newer layout has a pledgee element inside pledgee_info, whereas in the older one pledgee
    // is the outer element. Load tells the layouts apart by this nesting.
    return XmlElement(QStringLiteral("pledgee_info"), account + XmlElement(QStringLiteral("pledgee"), pledgee));
}

// Reads either layout without asking for the version: an account_holder_v02 child marks the older
// one, an inner pledgee child the newer one. The pledgee's own data goes into the blockType row,
// while documents, phones and e-mails become rows of their own. blockType is written again after
// such rows have been added, so it must stay a valid reference while rows grows.
void TPledgeeBlock::Load(const xmlNode* node, TOwnerListRow& blockType, int blockTypeId, TOwnerListRows& rows,
                         bool limited) const
{
    // A block type without a pledgee ends here, with its pledgee columns unset and no detail rows.
    if (!node)
        return;
    LoadValue(blockType, node, QStringLiteral("account_dtls_v02/account_id/id"), QStringLiteral("code"));
    LoadValue(blockType, node, QStringLiteral("account_dtls_v02/account_id/issuer"), QStringLiteral("organization"));
    LoadValue(blockType, node, QStringLiteral("account_dtls_v02/account_type/account_type_code"),
              QStringLiteral("account_type"));
    LoadValue(blockType, node, QStringLiteral("account_dtls_v02/account_type/narrative"), QStringLiteral("narrative"));
    if (const xmlNode* holder = ChildNamed(node, QStringLiteral("account_holder_v02"))) {
        for (const xmlNode* id : ChildrenNamed(holder, QStringLiteral("id_2"))) {
            TOwnerListRow& document = NewIdentDocument(rows, blockTypeId);
            LoadValue(document, id, QStringLiteral("id"), QStringLiteral("doc_id"));
            LoadValue(document, id, QStringLiteral("id_type"), QStringLiteral("id_type"));
            LoadValue(document, id, QStringLiteral("narrative"), QStringLiteral("narrative"), limited ? rkMax : rkText,
                      limited ? 254 : 0);
        }
        LoadValue(blockType, holder, QStringLiteral("name"), QStringLiteral("person_name"));
        LoadPartadAddress(blockType, NodeAt(holder, QStringLiteral("postal_address/partad")));
        const xmlNode* contacts = ChildNamed(holder, QStringLiteral("party_contacts"));
        for (const xmlNode* phone : ChildrenNamed(contacts, QStringLiteral("phone_or_fax"))) {
            // Phones are tied to the block type by person_id together with person_type PL, not by
            // ol_blocked_id as the documents and e-mails are.
            TOwnerListRow& row = rows.Add(QStringLiteral("phones"));
            row.Set(QStringLiteral("phone_id"), NewId(QStringLiteral("phone_id")));
            row.Set(QStringLiteral("person_id"), blockTypeId);
            row.Set(QStringLiteral("person_type"), QStringLiteral("PL"));
            LoadValue(row, phone, QStringLiteral("phone_num"), QStringLiteral("phone_num"));
            LoadValue(row, phone, QStringLiteral("phone_type"), QStringLiteral("phone_type"), limited ? rkMax : rkText,
                      limited ? 254 : 0);
        }
        for (const xmlNode* email : ChildrenNamed(contacts, QStringLiteral("e_mail"))) {
            TOwnerListRow& row = rows.Add(QStringLiteral("pg_emails"));
            // As with the documents, ol_blocked_id receives the block type's id.
            row.Set(QStringLiteral("ol_blocked_id"), blockTypeId);
            row.Set(QStringLiteral("email_id"), NewId(QStringLiteral("email_id")));
            LoadValue(row, email, QString(), QStringLiteral("email"));
        }
    }
    // In the older layout the node is itself the pledgee and has no inner one, so loading stops at
    // the next check. In the newer layout this child holds the name, address and documents.
    const xmlNode* pledgee = ChildNamed(node, QStringLiteral("pledgee"));
    if (!pledgee)
        return;
    LoadValue(blockType, pledgee, QStringLiteral("name"), QStringLiteral("person_name"));
    LoadValue(blockType, pledgee, QStringLiteral("short_name"), QStringLiteral("person_short_name"));
    LoadValue(blockType, pledgee, QStringLiteral("ogrn"), QStringLiteral("person_ogrn"));
    LoadPartadAddress(blockType, NodeAt(pledgee, QStringLiteral("address/partad")));
    LoadValue(blockType, pledgee, QStringLiteral("individual_or_entity"), QStringLiteral("individual_or_entity"));
    // Both the kind and the length passed for the longer texts below depend on limited; the
    // lengths, such as 35 for doc_ser and 255 for org, apply to limited loading, and 0 is passed
    // otherwise.
    const TReadKind maxKind = limited ? rkMax : rkText;
    // Every entity_reg_dtls becomes a row, but at most one individual_document is taken, which
    // matches what Write produces. Neither branch looks at individual_or_entity, so the elements
    // present decide what is loaded.
    for (const xmlNode* entity : ChildrenNamed(pledgee, QStringLiteral("entity_reg_dtls"))) {
        TOwnerListRow& row = NewIdentDocument(rows, blockTypeId);
        LoadDocumentKind(row, ChildNamed(entity, QStringLiteral("reg_doc_type")), QStringLiteral("entity_reg_doc_type_code"),
                         QStringLiteral("doc_type_name"), limited);
        LoadValue(row, entity, QStringLiteral("reg_num"), QStringLiteral("doc_id"));
        LoadValue(row, entity, QStringLiteral("reg_doc_part"), QStringLiteral("doc_ser"), maxKind, limited ? 35 : 0);
        LoadValue(row, entity, QStringLiteral("date_of_incorporation"), QStringLiteral("doc_date"), rkDate);
        LoadValue(row, entity, QStringLiteral("reg_org"), QStringLiteral("org"), maxKind, limited ? 255 : 0);
    }
    if (const xmlNode* individual = ChildNamed(pledgee, QStringLiteral("individual_document"))) {
        TOwnerListRow& row = NewIdentDocument(rows, blockTypeId);
        LoadDocumentKind(row, ChildNamed(individual, QStringLiteral("doc_type")),
                         QStringLiteral("individual_document_type_code"), QStringLiteral("narrative"), limited);
        LoadValue(row, individual, QStringLiteral("doc_num"), QStringLiteral("doc_id"));
        LoadValue(row, individual, QStringLiteral("doc_ser"), QStringLiteral("doc_ser"), maxKind, limited ? 35 : 0);
        LoadValue(row, individual, QStringLiteral("doc_date"), QStringLiteral("doc_date"), rkDate);
        LoadValue(row, individual, QStringLiteral("org"), QStringLiteral("org"), maxKind, limited ? 255 : 0);
        LoadValue(row, individual, QStringLiteral("place"), QStringLiteral("doc_place"), maxKind, limited ? 254 : 0);
    }
}

// --- block types ---

TBlockTypeBlock::TBlockTypeBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FPledgee(xml, orderTypeId, version)
{
}

// Takes no row: it writes the block types found under the current ol_blocked row, so the caller
// must have the o62Blocked cursor on the row being written. Without an order being written the
// result is empty.
QString TBlockTypeBlock::Write() const
{
    TDBOrder62* order = Order62BeingWritten();
    if (!order)
        return QString();
    QString text;
    TDataSet& types = order->tbl(o62BlockType);
    // Moving this cursor is what selects the pledgee's documents, phones and e-mails, so their
    // WrittenRows calls have to stay inside the loop. The set is left at its end afterwards.
    for (types.First(); !types.Eof(); types.Next()) {
        const TRowValues type = TRowValues::Current(types);
        QString content = XmlElement(QStringLiteral("block_type_code"), type.Xml(QStringLiteral("block_type_code"))) +
                          XmlElement(QStringLiteral("narrative"), type.Xml(QStringLiteral("block_type_narrative")));
        // This check is on the version alone. For kOrder62SectionTypeId at pvFCDR_13_01 or later,
        // restrictions is therefore written together with the older pledgee layout.
        if (Version() >= pvFCDR_13_01)
            content += XmlElement(QStringLiteral("restrictions"), type.Xml(QStringLiteral("restrictions")));
        content += FPledgee.Write(type, WrittenRows(o62IdentDocs), WrittenRows(o62PledgeePhones),
                                  WrittenRows(o62PledgeeEmails));
        text += XmlElement(QStringLiteral("block_type"), content);
    }
    return text;
}

// Each level passes its new id down. If the blocked row has id 12 and this block type gets 20, the
// ol_block_type row holds 20 with ol_blocked_id 12, and the pledgee's documents and e-mails hold
// ol_blocked_id 20.
void TBlockTypeBlock::Load(const xmlNode* node, int blockedId, TOwnerListRows& rows, bool limited) const
{
    const int id = NewId(QStringLiteral("ol_block_type_id"));
    TOwnerListRow& row = rows.Add(QStringLiteral("ol_block_type"));
    row.Set(QStringLiteral("ol_block_type_id"), id);
    row.Set(QStringLiteral("ol_blocked_id"), blockedId);
    LoadValue(row, node, QStringLiteral("block_type_code"), QStringLiteral("block_type_code"));
    LoadValue(row, node, QStringLiteral("narrative"), QStringLiteral("block_type_narrative"));
    LoadValue(row, node, QStringLiteral("restrictions"), QStringLiteral("restrictions"));
    // Both outer names are tried, since the layout is not known from the version here. pledgee
    // wins if both are present.
    const xmlNode* pledgee = ChildNamed(node, QStringLiteral("pledgee"));
    FPledgee.Load(pledgee ? pledgee : ChildNamed(node, QStringLiteral("pledgee_info")), row, id, rows, limited);
}

void TBlockTypeBlock::Read(const xmlNode* node, int blockedId, TDBOrder62& order) const
{
    TOwnerListRows rows;
    // Loads with limited off, so the pledgee's longer texts are read without the lengths used for
    // limited loading. Rows are gathered first and reach the order in the PutInto call.
    Load(node, blockedId, rows, false);
    TOrder62SetSink sink(order);
    rows.PutInto(sink);
}

// --- blocked, frozen and storage-place rows ---

TAbstractBlockedBlock::TAbstractBlockedBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version,
                                             const QString& elementName, const QString& category)
    : TXMLBlock(xml, orderTypeId, version), FQuantity(xml, orderTypeId, version), FBlockType(xml, orderTypeId, version),
      FElementName(elementName), FCategory(category)
{
}

// Shared by the three kinds of part, which differ in what they put around the quantity.
QString TAbstractBlockedBlock::Quantity(const TRowValues& row) const
{
    return XmlElement(QStringLiteral("quantity"),
                      FQuantity.Write(row, QStringLiteral("blocked_quantity"), QStringLiteral("fraction_denominator"),
                                      QStringLiteral("fraction_numerator")));
}

QString TAbstractBlockedBlock::Write(const TRowValues& row) const
{
    return XmlElement(FElementName, Quantity(row));
}

// The three kinds share the ol_blocked table, and blocked_category is what tells their rows apart.
// The new id links the block types to this row, while balanceId links the row to its balance.
void TAbstractBlockedBlock::Load(const xmlNode* node, int balanceId, TOwnerListRows& rows) const
{
    const int id = NewId(QStringLiteral("ol_blocked_id"));
    TOwnerListRow& row = rows.Add(QStringLiteral("ol_blocked"));
    row.Set(QStringLiteral("ol_blocked_id"), id);
    row.Set(QStringLiteral("ol_sec_balance_id"), balanceId);
    row.Set(QStringLiteral("blocked_category"), FCategory);
    FQuantity.Load(ChildNamed(node, QStringLiteral("quantity")), row, QStringLiteral("fraction_denominator"),
                   QStringLiteral("fraction_numerator"), QStringLiteral("blocked_quantity"));
    // Block types are looked for in every kind of part, although TBlockedBlock is the one whose
    // Write puts them out.
    for (const xmlNode* type : ChildrenNamed(node, QStringLiteral("block_type")))
        FBlockType.Load(type, id, rows);
    // Hook for the columns of one kind: the frozen part adds its document number, the
    // storage-place part its place. It runs after the block types were added, so row must still be
    // valid by then.
    LoadExtra(node, row);
}

void TAbstractBlockedBlock::Read(const xmlNode* node, int balanceId, TDBOrder62& order) const
{
    TOwnerListRows rows;
    Load(node, balanceId, rows);
    TOrder62SetSink sink(order);
    rows.PutInto(sink);
}

// The element name and the category code are fixed by each subclass. The name serves for writing
// and for finding the elements on load, the code goes into blocked_category.
TBlockedBlock::TBlockedBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TAbstractBlockedBlock(xml, orderTypeId, version, QStringLiteral("blocked"), QStringLiteral("BLK"))
{
}

// Block types follow the quantity and are taken from the order's current blocked row, not from the
// row argument; the two must be the same record.
QString TBlockedBlock::Write(const TRowValues& row) const
{
    return XmlElement(ElementName(), Quantity(row) + FBlockType.Write());
}

TFrozenBlock::TFrozenBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TAbstractBlockedBlock(xml, orderTypeId, version, QStringLiteral("frozen"), QStringLiteral("FRZ"))
{
}

// The in_doc_num element is stored in order_reg_num, here and in LoadExtra.
QString TFrozenBlock::Write(const TRowValues& row) const
{
    return XmlElement(ElementName(), Quantity(row) + XmlElement(QStringLiteral("in_doc_num"),
                                                                row.Xml(QStringLiteral("order_reg_num"))));
}

void TFrozenBlock::LoadExtra(const xmlNode* node, TOwnerListRow& row) const
{
    LoadValue(row, node, QStringLiteral("in_doc_num"), QStringLiteral("order_reg_num"));
}

TStoragePlaceBalanceBlock::TStoragePlaceBalanceBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TAbstractBlockedBlock(xml, orderTypeId, version, QStringLiteral("storage_place_balance"), QStringLiteral("SPB"))
{
}

// The storage place goes before the quantity. WriteIdBlock takes the columns as code, scheme,
// issuer, but LoadIdBlock takes scheme, issuer, code, so the argument list cannot be copied from
// one to the other.
QString TStoragePlaceBalanceBlock::Write(const TRowValues& row) const
{
    return XmlElement(ElementName(),
                      XmlElement(QStringLiteral("storage_place"),
                                 WriteIdBlock(row, QStringLiteral("spb_code"), QStringLiteral("spb_scheme_name"),
                                              QStringLiteral("spb_issuer"))) +
                          Quantity(row));
}

void TStoragePlaceBalanceBlock::LoadExtra(const xmlNode* node, TOwnerListRow& row) const
{
    LoadIdBlock(ChildNamed(node, QStringLiteral("storage_place")), row, QStringLiteral("spb_scheme_name"),
                QStringLiteral("spb_issuer"), QStringLiteral("spb_code"));
}

// --- the balance ---

TSecBalanceBlock::TSecBalanceBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FTotal(xml, orderTypeId, version), FBlocked(xml, orderTypeId, version),
      FFrozen(xml, orderTypeId, version), FStoragePlace(xml, orderTypeId, version)
{
}

// The balance uses the calculator for the security code and FTotal uses it for the units. The
// blocked, frozen and storage-place parts are not given it, so their quantities are not added on
// top of the total. The pointer is kept for later Load calls and must stay valid until they are
// done.
void TSecBalanceBlock::SetCalculator(TAmountCalculator* calculator)
{
    FCalculator = calculator;
    FTotal.SetCalculator(calculator);
}

QString TSecBalanceBlock::Write(const TRowValues& balance) const
{
    // A balance whose total_quantity is empty or zero yields no element at all, and its blocked,
    // frozen and storage-place parts are skipped with it.
    if (IsZero(balance.Number(QStringLiteral("total_quantity"))))
        return QString();
    const QString security =
        XmlElement(QStringLiteral("security_classification"), balance.Xml(QStringLiteral("security_classification"))) +
        XmlElement(QStringLiteral("security_classification_CFI"), balance.Xml(QStringLiteral("security_classification_CFI"))) +
        XmlElement(QStringLiteral("financial_instrument_type"), balance.Xml(QStringLiteral("financial_instrument_type"))) +
        XmlElement(QStringLiteral("security_category"), balance.Xml(QStringLiteral("security_category"))) +
        XmlElement(QStringLiteral("security_type"), balance.Xml(QStringLiteral("security_type"))) +
        XmlElement(QStringLiteral("nominal_value"),
                   XmlElement(QStringLiteral("ccy_code"), balance.Xml(QStringLiteral("nominal_curency"))) +
                       XmlElement(QStringLiteral("amount"), balance.Number(QStringLiteral("nominal_value")))) +
        XmlElement(QStringLiteral("state_reg_num"), balance.Xml(QStringLiteral("state_reg_num"))) +
        balance.Date(QStringLiteral("state_reg_date"), QStringLiteral("state_reg_date")) +
        XmlElement(QStringLiteral("ISIN_identifier"), balance.Xml(QStringLiteral("ISIN_identifier"))) +
        XmlElement(QStringLiteral("proprietary_security_code"),
                   WriteIdBlock(balance, QStringLiteral("proprietary_security_code"), QStringLiteral("ps_scheme_name"),
                                QStringLiteral("ps_issuer")));
    QString text = XmlElement(QStringLiteral("security"), security) +
                   XmlElement(QStringLiteral("total"),
                              FTotal.Write(balance, QStringLiteral("total_quantity"), QStringLiteral("fraction_denominator"),
                                           QStringLiteral("fraction_numerator")));
    // Without an order being written the balance consists of security and total alone.
    if (TDBOrder62* order = Order62BeingWritten()) {
        // Fixes the order of the parts in the output: blocked, then frozen, then storage places.
        const std::pair<int, const TAbstractBlockedBlock*> kinds[] = {
            {o62Blocked, &FBlocked}, {o62Frozen, &FFrozen}, {o62StoragePlace, &FStoragePlace}};
        for (const auto& [set, block] : kinds) {
            TDataSet& rows = order->tbl(set);
            // The cursor itself has to move, rather than a copied list of rows, because
            // TBlockedBlock writes the block types that belong to the current blocked row.
            for (rows.First(); !rows.Eof(); rows.Next())
                text += block->Write(TRowValues::Current(rows));
        }
    }
    return XmlElement(QStringLiteral("security_balance"), text);
}

void TSecBalanceBlock::Load(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const
{
    const int id = NewId(QStringLiteral("ol_sec_balance_id"));
    TOwnerListRow& row = rows.Add(QStringLiteral("ol_sec_balances"));
    row.Set(QStringLiteral("ol_sec_balance_id"), id);
    row.Set(QStringLiteral("ol_shareholder_id"), shareholderId);
    if (const xmlNode* security = ChildNamed(node, QStringLiteral("security"))) {
        struct TCut
        {
            const char* path;
            const char* column;
            int limit;
        };
        // Texts with their column lengths: a state_reg_num of 40 characters, for example, is cut
        // to 35. Paths are relative to the security element. The column nominal_curency is spelled
        // as Write reads it, so the two must stay identical.
        static const TCut kTexts[] = {
            {"security_classification", "security_classification", 4},
            {"security_classification_CFI", "security_classification_CFI", 35},
            {"financial_instrument_type", "financial_instrument_type", 4},
            {"security_category", "security_category", 4},
            {"security_type", "security_type", 35},
            {"nominal_value/ccy_code", "nominal_curency", 3},
            {"state_reg_num", "state_reg_num", 35},
            {"ISIN_identifier", "ISIN_identifier", 20},
        };
        for (const TCut& cut : kTexts)
            LoadValue(row, security, QLatin1String(cut.path), QLatin1String(cut.column), rkText, cut.limit);
        LoadValue(row, security, QStringLiteral("nominal_value/amount"), QStringLiteral("nominal_value"), rkNumber);
        LoadValue(row, security, QStringLiteral("state_reg_date"), QStringLiteral("state_reg_date"), rkDate);
        LoadIdBlock(ChildNamed(security, QStringLiteral("proprietary_security_code")), row,
                    QStringLiteral("ps_scheme_name"), QStringLiteral("ps_issuer"), QStringLiteral("proprietary_security_code"));
        // The code has to be set before FTotal loads below, because AddUnits receives just a
        // number and relies on the calculator already knowing which security it belongs to.
        if (FCalculator)
            FCalculator->SetSecurityCode(
                NodeText(NodeAt(security, QStringLiteral("proprietary_security_code/id"))).trimmed());
    }
    FTotal.Load(ChildNamed(node, QStringLiteral("total")), row, QStringLiteral("fraction_denominator"),
                QStringLiteral("fraction_numerator"), QStringLiteral("total_quantity"));
    // The casts give the list one element type, which the compiler cannot deduce from three
    // different class pointers. Children are gathered kind by kind, so a frozen element standing
    // before a blocked one in the XML still gets its row after it.
    for (const TAbstractBlockedBlock* block : {static_cast<const TAbstractBlockedBlock*>(&FBlocked),
                                               static_cast<const TAbstractBlockedBlock*>(&FFrozen),
                                               static_cast<const TAbstractBlockedBlock*>(&FStoragePlace)})
        for (const xmlNode* child : ChildrenNamed(node, block->ElementName()))
            block->Load(child, id, rows);
}
