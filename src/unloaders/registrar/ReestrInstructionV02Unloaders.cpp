/*
 * Loads, saves and copies the second edition of the instruction to deliver. The body row is
 * handled by inherited helpers, while the owners, the encumbrances and the pledgees' documents are
 * rows of their own tables, each with an id from a counter. An encumbrance is tied to the transit
 * document by tranzit_doc_id, and a pledgee's document to its encumbrance by ol_blocked_id, so a
 * parent's id has to be known before its children are written. Loading inserts a row with its keys
 * first and then fills the remaining columns through a where clause on the new id. Copying repeats
 * whole rows and replaces just the keys.
 */
#include "unloaders/registrar/ReestrInstructionV02Unloaders.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSet.h"
#include "core/locks/CounterList.h"
#include "core/text/FormatText.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/rows/DocumentRows.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/EntityTables.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDate>

#include <memory>

namespace {

const QString BlockTable = QStringLiteral("block_type");
const QString IdentTable = QStringLiteral("pg_ident_docs");
// The load and the copy draw ids from the same two counters, so copied encumbrances and documents
// do not collide with loaded ones. Code that inserts into these tables has to use them too.
const QString BlockCounter = QStringLiteral("ol_block_type_id");
const QString IdentCounter = QStringLiteral("IDENT_DOC_ID");
const QString Holder_ReestrInstructionV02Unloaders = QStringLiteral("account_holder");

QString RowWhere_ReestrInstructionV02Unloaders(const char* idField, int id)
{
    // For example, ident_doc_id and 7 give "where ident_doc_id=7". The number needs no quoting,
    // and the field name goes into the statement as it stands.
    return QStringLiteral("where %1=%2").arg(QLatin1String(idField)).arg(id);
}

// A text of a registration document's insert that would not fit its column
// is refused with the column and its width before anything is written.
void RefuseTooLong_ReestrInstructionV02Unloaders(const QString& fieldName, const QString& text)
{
    RefuseTooLongForColumn(IdentTable, fieldName, text);
}

QDate DateOf_ReestrInstructionV02Unloaders(const QString& text)
{
    // The text must match the format as a whole: "2012-02-30" is refused as no real day, and a
    // date followed by a time is refused as well.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

// Inserts a copy of the query's current row, every column of it, into the
// table with the given columns' values replaced. The owners' and the
// registration documents' tables have no key an edited dataset could write a
// new row back by, so a copy is written by a statement of its own.
void InsertRowCopy(const QString& tableName, const TDataSet& row, const QVariantMap& replaced)
{
    QStringList names;
    QStringList params;
    QVariantList values;
    for (int i = 0; i < row.FieldCount(); ++i) {
        const TField& field = row.Fields(i);
        // Names are lowered before the lookup, so the keys of the replaced map must be in lower
        // case. A key that matches no column of the row has no effect.
        const QString name = field.FieldName().toLower();
        names << name;
        params << QStringLiteral(":P%1").arg(i);
        values << (replaced.contains(name) ? replaced.value(name) : field.Value());
    }
    // Names, parameters and values are built in one pass and stay in step: column i is bound to
    // :Pi. A row with the columns id and tranzit_doc_id gives "(id, tranzit_doc_id) values (:P0,
    // :P1)". Values are bound, not written into the text, so quotes and nulls in them need no
    // treatment.
    ExecParamSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(tableName, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                 values);
}

} // namespace

T4REESTR39vFCDR_12_02Unloder::T4REESTR39vFCDR_12_02Unloder(const TUnloaderRegistration& registration)
    : TCustomReestrDocUnloader(registration)
{
    FTableName = QStringLiteral("pg_InstToDeliver");
    FRegDocTypeTag = QStringLiteral("entity_reg_doc_type_code");
}

void T4REESTR39vFCDR_12_02Unloder::SaveBody()
{
    TCustomReestrDocUnloader::SaveBody();
    const xmlNodePtr root = FXMLDoc->Root();
    SaveIssuer();
    SavePersonDetails(root, QStringLiteral("S"), Holder_ReestrInstructionV02Unloaders);
    SaveTransaction(root, QStringLiteral("R"));
    SaveAddInfo(root);
}

void T4REESTR39vFCDR_12_02Unloder::LoadBody()
{
    TCustomReestrDocUnloader::LoadBody();
    const xmlNodePtr root = FXMLDoc->Root();
    // LoadIssuer is virtual: this class uses the first edition's issuer, and FCDR_13_01 puts the
    // second edition's in its place without changing this sequence.
    if (const xmlNodePtr issuer = Node(root, QStringLiteral("issuer")))
        LoadIssuer(issuer);
    LoadPersonDetails(root, QStringLiteral("S"), Holder_ReestrInstructionV02Unloaders);
    LoadTransaction(root, QStringLiteral("R"));
    LoadSettlementAmount(root);
    LoadAddInfo(root);
}

void T4REESTR39vFCDR_12_02Unloder::CopyBody(int sourceId, int destinationId)
{
    TCustomReestrDocUnloader::CopyBody(sourceId, destinationId);
    // Numbered by "OWNER_ID", the counter the load numbers owners by, so the
    // copied rows' ids never meet the loaded ones.
    const std::unique_ptr<TKVBQuery> owners =
        OpenParamQuery(QStringLiteral("select * from pg_owners where tranzit_doc_id = :P0 order by id"), {sourceId});
    // The new rows go into the table being read, but carry destinationId, so the select on
    // sourceId does not cover them as long as the two ids differ. Reading by id hands out the new
    // ids in the owners' old order.
    for (owners->First(); !owners->Eof(); owners->Next())
        InsertRowCopy(QStringLiteral("pg_owners"), *owners,
                      {{QStringLiteral("tranzit_doc_id"), destinationId},
                       {QStringLiteral("id"), GetCounterList()->GetNextID(QStringLiteral("OWNER_ID"))}});
}

void T4REESTR39vFCDR_12_02Unloder::CopyBlockTypes(int sourceId, int destinationId)
{
    const std::unique_ptr<TKVBQuery> blocks = OpenParamQuery(
        QStringLiteral("select * from block_type where tranzit_doc_id = :P0 order by ol_block_type_id"), {sourceId});
    for (blocks->First(); !blocks->Eof(); blocks->Next()) {
        // The new id is taken before the row is written because the encumbrance and each of its
        // documents need it.
        const int blockId = GetCounterList()->GetNextID(BlockCounter);
        InsertRowCopy(BlockTable, *blocks,
                      {{QStringLiteral("ol_block_type_id"), blockId}, {QStringLiteral("tranzit_doc_id"), destinationId}});
        // Documents are looked up by the old encumbrance id and written with the new one. If
        // encumbrance 10 is copied as 15, its documents are selected with ol_blocked_id 10 and
        // their copies get 15, each under a fresh ident_doc_id.
        const std::unique_ptr<TKVBQuery> docs =
            OpenParamQuery(QStringLiteral("select * from pg_ident_docs where ol_blocked_id = :P0 order by ident_doc_id"),
                           {blocks->FieldByName(QStringLiteral("ol_block_type_id")).AsInteger()});
        for (docs->First(); !docs->Eof(); docs->Next())
            InsertRowCopy(IdentTable, *docs,
                          {{QStringLiteral("ol_blocked_id"), blockId},
                           {QStringLiteral("ident_doc_id"), GetCounterList()->GetNextID(IdentCounter)}});
    }
}

// --- FCDR_13_01 and later ---

void T4REESTR39vFCDR_13_01Unloder::CopyBody(int sourceId, int destinationId)
{
    T4REESTR39vFCDR_12_02Unloder::CopyBody(sourceId, destinationId);
    // The encumbrances have their own tables, so they are copied separately, after the body and
    // the owners.
    CopyBlockTypes(sourceId, destinationId);
}

void T4REESTR39vFCDR_13_01Unloder::LoadIssuer(xmlNodePtr)
{
    LoadIssuerV2();
}

void T4REESTR39vFCDR_13_01Unloder::SaveIssuer()
{
    SaveIssuerV2();
}

void T4REESTR39vFCDR_13_01Unloder::LoadBlockType(xmlNodePtr transaction)
{
    const QString name = QStringLiteral("block_type");
    // Direct children of the transaction are compared by name; with no block_type among them no
    // row is created.
    for (xmlNodePtr blockType = FirstChildElement(transaction); blockType; blockType = NextElement(blockType))
        if (NodeName(blockType) == name)
            LoadBlockTypeElement(blockType);
}

void T4REESTR39vFCDR_13_01Unloder::LoadBlockTypeElement(xmlNodePtr blockType)
{
    const int blockId = GetCounterList()->GetNextID(BlockCounter);
    // The row must exist before the LoadStrField calls below, which address it by this id.
    ExecParamSQL(QStringLiteral("insert into block_type (ol_block_type_id, tranzit_doc_id) values (:P0, :P1)"),
                 {blockId, FTranzitDocId});
    const QString where = RowWhere_ReestrInstructionV02Unloaders("ol_block_type_id", blockId);
    // The explicit where clause and table direct the value to the encumbrance's row; without them
    // the helper works on the document's body row.
    LoadStrField(blockType, QStringLiteral("block_type_code"), QStringLiteral("block_type_code"), 4, where, BlockTable);
    LoadStrField(blockType, QStringLiteral("narrative"), QStringLiteral("block_type_narrative"), 120, where, BlockTable);
    LoadStrField(blockType, QStringLiteral("restrictions"), QStringLiteral("restrictions"), 512, where, BlockTable);

    const xmlNodePtr pledgeeInfo = Node(blockType, QStringLiteral("pledgee_info"));
    if (pledgeeInfo) {
        // Each entry pairs a path below pledgee_info with a column of block_type and the limit
        // handed to LoadStrField. A further plain text field needs just one more entry here.
        const struct
        {
            const char* path;
            const char* field;
            int limit;
        } fields[] = {
            {"account_dtls_v02/account_id/id", "code", 35},
            {"account_dtls_v02/account_id/issuer", "organization", 254},
            {"account_dtls_v02/account_type/account_type_code", "account_type", 2},
            {"account_dtls_v02/account_type/narrative", "narrative", 254},
            {"pledgee/name", "person_name", 254},
            {"pledgee/short_name", "person_short_name", 254},
            {"pledgee/ogrn", "person_ogrn", 13},
            {"pledgee/address/partad/country", "country", 2},
            {"pledgee/address/partad/index", "postal_index", 16},
            {"pledgee/address/partad/address", "address", 254},
        };
        for (const auto& f : fields)
            LoadStrField(pledgeeInfo, QLatin1String(f.path), QLatin1String(f.field), f.limit, where, BlockTable);
    }
    const xmlNodePtr pledgee = pledgeeInfo ? Node(pledgeeInfo, QStringLiteral("pledgee")) : nullptr;
    const xmlNodePtr kind = pledgee ? Node(pledgee, QStringLiteral("individual_or_entity")) : nullptr;
    // The kind is missing when there is no pledgee_info, no pledgee in it or no
    // individual_or_entity in that. In each case the row is marked 'LEGL' and the method ends
    // without reading documents.
    if (!kind) {
        ExecParamSQL(QStringLiteral("update block_type set individual_or_entity = 'LEGL' %1").arg(where), {});
        return;
    }
    LoadStrField(pledgee, QStringLiteral("individual_or_entity"), QStringLiteral("individual_or_entity"), 4, where,
                 BlockTable);

    // The limit for a document's narrative depends on the type of the document being loaded: 60
    // for dtOrder, otherwise 254. It holds for persons and entities alike.
    const int narrativeLimit = GetDocType(FDocId) == dtOrder ? 60 : 254;
    // Inserts one document of the pledgee and returns the where clause of its row, by which the
    // caller fills the optional columns. The paths are parameters because persons and entities
    // name the same four values differently.
    const auto insertDoc = [&](xmlNodePtr element, const QString& typePath, const QString& numPath,
                               const QString& datePath, const QString& orgPath) {
        const QString type = MustText(element, typePath);
        const QString num = MustText(element, numPath);
        const QDate date = DateOf_ReestrInstructionV02Unloaders(MustText(element, datePath));
        const QString org = MustText(element, orgPath);
        // Type, number and issuing body are checked, and the date parsed, before an id is taken
        // and the row inserted. A refused document therefore leaves no partial row in
        // pg_ident_docs, though its encumbrance row has been inserted by then.
        RefuseTooLong_ReestrInstructionV02Unloaders(QStringLiteral("id_type"), type);
        RefuseTooLong_ReestrInstructionV02Unloaders(QStringLiteral("doc_id"), num);
        RefuseTooLong_ReestrInstructionV02Unloaders(QStringLiteral("org"), org);
        const int docId = GetCounterList()->GetNextID(IdentCounter);
        ExecParamSQL(QStringLiteral("insert into pg_ident_docs (ident_doc_id, ol_blocked_id, id_type, doc_id, doc_date, "
                                    "org) values (:P0, :P1, :P2, :P3, :P4, :P5)"),
                     {docId, blockId, type, num, date, org});
        return RowWhere_ReestrInstructionV02Unloaders("ident_doc_id", docId);
    };
    // The match is exact: any kind other than "INDV", not just "LEGL", goes on to the entity
    // documents below. A person has a single document, and without it there is nothing more to
    // read.
    if (NodeText(kind) == QLatin1String("INDV")) {
        const xmlNodePtr document = Node(pledgee, QStringLiteral("individual_document"));
        if (!document)
            return;
        const QString docWhere = insertDoc(document, QStringLiteral("doc_type/individual_document_type_code"),
                                           QStringLiteral("doc_num"), QStringLiteral("doc_date"), QStringLiteral("org"));
        LoadStrField(document, QStringLiteral("doc_ser"), QStringLiteral("doc_ser"), 35, docWhere, IdentTable);
        LoadStrField(document, QStringLiteral("doc_type/narrative"), QStringLiteral("narrative"), narrativeLimit, docWhere,
                     IdentTable);
        LoadStrField(document, QStringLiteral("place"), QStringLiteral("doc_place"), 254, docWhere, IdentTable);
        return;
    }
    // The first registration document and every following one; an element of
    // another name between them is passed over.
    const QString name = QStringLiteral("entity_reg_dtls");
    // Node gives the first match and NextElement goes on through its siblings. For the children
    // entity_reg_dtls, address, entity_reg_dtls two documents are stored.
    for (xmlNodePtr entity = Node(pledgee, name); entity; entity = NextElement(entity)) {
        if (NodeName(entity) != name)
            continue;
        const QString docWhere = insertDoc(entity, QStringLiteral("reg_doc_type/") + FRegDocTypeTag,
                                           QStringLiteral("reg_num"), QStringLiteral("date_of_incorporation"),
                                           QStringLiteral("reg_org"));
        // Entities share the table with persons but not every column: the part number goes to
        // doc_ser, and the type's narrative to doc_type_name, where a person's goes to narrative.
        LoadStrField(entity, QStringLiteral("reg_doc_part"), QStringLiteral("doc_ser"), 35, docWhere, IdentTable);
        LoadStrField(entity, QStringLiteral("reg_doc_type/narrative"), QStringLiteral("doc_type_name"), narrativeLimit,
                     docWhere, IdentTable);
    }
}
