/*
 * Moves the shared blocks of a transit document between an XML tree and the database: parties,
 * accounts, issuers, addresses, contract bases, the security and the transaction. Loading takes a
 * new id from the counter list, inserts a detail row with the document's id and a block code, then
 * fills the optional columns through a condition on that id. Saving selects the rows by the same
 * code, so both directions of a block must be given equal codes. Single values live in the body
 * row, reached by FWhere on load and FBodyQuery on save. CopyBody duplicates all these rows under
 * new ids, persons before the rows that point to them.
 */
#include "unloaders/registrar/FRCI_08_02Unloder.h"
#include "unloaders/registrar/FRCI_08_02Values.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "documents/rows/DocumentRows.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/EntityTables.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDate>
#include <QDateTime>

#include <map>
#include <memory>
#include <vector>

namespace {

using frci::ChildElements;
using frci::ColumnDateTime;
using frci::ColumnText;

// One table holds issuers, legal entities, individuals, agents, sales points and managers, told
// apart by block_type_code. Columns change meaning with the kind of row: name_first is an
// individual's first name but a legal entity's short name, so a query here needs the block code.
const QString PersonTable_FRCI_08_02Unloder = QStringLiteral("pg_person_dtl_info");

// A text for the column that would not fit it is refused before anything is
// written, naming the element it came from and the column's width.
void RefuseTooLong(const QString& tableName, const QString& fieldName, const QString& path, const QString& text)
{
    RefuseTooLongText(path, text, ColumnWidth(tableName, fieldName));
}

// A null text value for a bound parameter.
QVariant NullText()
{
    // The variant carries the string type but no value, so isNull() is true and Checked lets it
    // through, while the statement still receives a typed parameter.
    return QVariant(QMetaType::fromType<QString>());
}

// The text of an optional value refused when too long; a null value stays null.
QVariant Checked(const QString& tableName, const QString& fieldName, const QString& path, const QVariant& value)
{
    // Null here stands for an element the file does not have. An element that is present but empty
    // arrives as a non-null empty text and goes through the length check like any other.
    if (!value.isNull())
        RefuseTooLong(tableName, fieldName, path, value.toString());
    return value;
}

// Parses strictly and throws instead of returning an invalid date: "2024-02-30" or a date followed
// by a time ends the load. Callers convert before they take an id or insert, so a bad date leaves
// no half-filled row of that document or contract.
QDate DateOf_FRCI_08_02Unloder(const QString& text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

// An amount column as "." writes it; empty for NULL.
QString AmountText(const TDataSet& row, const QString& name)
{
    // A column the query does not have and a column that is NULL both give an empty text, on which
    // the callers leave the element out. A stored zero is not NULL and is therefore written.
    const TField* field = row.FindField(name);
    return field && !field->IsNull() ? FloatToStrDot(field->AsFloat()) : QString();
}

// The clause is put together as text because the field loaders take a condition, not parameters.
// It is made only of a column name fixed in the code and an integer, for example "where
// person_dtl_id=12"; no text from a file may be passed in.
QString RowWhere_FRCI_08_02Unloder(const char* idField, int id)
{
    return QStringLiteral("where %1=%2").arg(QLatin1String(idField)).arg(id);
}

} // namespace

TFRCI_08_02Unloder::TFRCI_08_02Unloder(const TUnloaderRegistration& registration)
    : TCustomReestrDocUnloader(registration)
{
    // Read by SaveHeaderBlock: with false the format version is the text of the version element,
    // with true it moves to an attribute of the root and the element holds a constant.
    FVersionInRootAttr = false;
}

TFRCI_08_02Unloder::~TFRCI_08_02Unloder() = default;

// Keeps "missing" and "empty" apart: no node gives NULL, a node without text gives an empty
// string. A maxLength below 1 means no limit; otherwise the text is cut without a message, so
// "ABC" with a limit of 2 becomes "AB". Use a limit only where cutting is allowed, as for
// addresses.
QVariant TFRCI_08_02Unloder::NodeTextOrNull(const xmlNode* node, int maxLength)
{
    if (!node)
        return NullText();
    QString text = NodeText(node);
    if (maxLength >= 1 && text.size() > maxLength)
        text.truncate(maxLength);
    // A null QString is replaced by an empty one, so that an element that is there without text
    // does not look like a missing one.
    if (text.isNull())
        text = QLatin1String("");
    return QVariant(text);
}

// Creates the row with nothing but its keys and returns the id. The caller fills the other columns
// with updates on that id, and hangs documents, addresses and identifiers on it, so this has to
// run before any of them.
int TFRCI_08_02Unloder::InsertPerson(const QString& blockCode)
{
    const int id = GetCounterList()->GetNextID(QStringLiteral("person_dtl_id"));
    // The row is told by its block code, not by the one-letter person types of
    // the earlier versions; the column still refuses NULL, so it holds an
    // empty type that none of those versions selects.
    ExecParamSQL(QStringLiteral("insert into pg_person_dtl_info (person_dtl_id, tranzit_doc_id, block_type_code, "
                                "person_type) values (:P0, :P1, :P2, '')"),
                 {id, FTranzitDocId, blockCode});
    return id;
}

// --- party identifiers ---

void TFRCI_08_02Unloder::LoadPartyId(xmlNodePtr partyId, const QString& blockCode, int refId)
{
    // A party without an identifier is allowed and adds no row. Once the element is there, though,
    // its id child is required and a missing one stops the load.
    if (!partyId)
        return;
    const QString table = QStringLiteral("pg_id");
    const QString code = MustText(partyId, QStringLiteral("id"));
    RefuseTooLong(table, QStringLiteral("code"), QStringLiteral("id"), code);
    const auto child = [&](const char* name) { return FXMLDoc->NodeByName(partyId, QLatin1String(name), 1); };
    // The limit 0 asks for the whole text, so that Checked sees its real length and refuses it.
    // Passing the column's width here would cut the text first and the check could no longer fail.
    const QVariant idType = Checked(table, QStringLiteral("code_type"), QStringLiteral("id_type"), NodeTextOrNull(child("id_type"), 0));
    const QVariant organization =
        Checked(table, QStringLiteral("organization"), QStringLiteral("organization"), NodeTextOrNull(child("organization"), 0));
    const QVariant scheme =
        Checked(table, QStringLiteral("scheme_name"), QStringLiteral("scheme_name"), NodeTextOrNull(child("scheme_name"), 0));
    // ref_id says whom the identifier belongs to: a person row for the person blocks, the transit
    // document itself for the codes of a security. The number alone does not tell which of the two
    // it is; the block code does.
    ExecParamSQL(QStringLiteral("insert into pg_id (pg_id_id, tranzit_doc_id, ref_id, block_type_code, code, code_type, "
                                "organization, scheme_name) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7)"),
                 {GetCounterList()->GetNextID(QStringLiteral("pg_id_id")), FTranzitDocId, refId, blockCode, code, idType,
                  organization, scheme});
}

// Takes every child of that name, so a party may have several identifiers. They all get the same
// owner and block code and differ only in their own id.
void TFRCI_08_02Unloder::LoadPartyIds(xmlNodePtr parent, const QString& name, const QString& blockCode, int refId)
{
    for (const xmlNodePtr partyId : ChildElements(parent, name.toUtf8().constData()))
        LoadPartyId(partyId, blockCode, refId);
}

// All three conditions are needed. Person ids and document ids come from different sequences, so
// the same number may be a person in one row and the document in another, and only the block code
// separates them.
void TFRCI_08_02Unloder::SavePartyIds(xmlNodePtr parent, const QString& elementName, int refId, const QString& blockCode)
{
    const std::unique_ptr<TKVBQuery> ids =
        OpenParamQuery(QStringLiteral("select * from pg_id where tranzit_doc_id = :P0 and ref_id = :P1 and "
                                      "block_type_code = :P2 order by pg_id_id"),
                       {FTranzitDocId, refId, blockCode});
    for (ids->First(); !ids->Eof(); ids->Next()) {
        const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
        SaveIdentifier(element, *ids);
    }
}

void TFRCI_08_02Unloder::SaveIdentifier(xmlNodePtr element, const TDataSet& row)
{
    // Serves rows of pg_id and of pg_account alike, since both tables name these columns code,
    // code_type, organization and scheme_name. A renamed column in one of them would break the
    // other's output.
    const QString code = ColumnText(row, QStringLiteral("code"));
    FXMLDoc->AppendChild(element, QStringLiteral("id"), code);
    // Without a code the kind is not written either, which leaves only an empty id. UnloadToFile
    // removes empty elements, so such an identifier disappears from the file instead of naming an
    // organization with no number.
    if (code.isEmpty())
        return;
    // The identifier's kind is one of the three; a row that holds more writes the first.
    if (const QString type = ColumnText(row, QStringLiteral("code_type")); !type.isEmpty())
        FXMLDoc->AppendChild(element, QStringLiteral("id_type"), type);
    else if (const QString organization = ColumnText(row, QStringLiteral("organization")); !organization.isEmpty())
        FXMLDoc->AppendChild(element, QStringLiteral("organization"), organization);
    else
        FXMLDoc->AppendChild(element, QStringLiteral("scheme_name"), ColumnText(row, QStringLiteral("scheme_name")));
}

// --- accounts ---

void TFRCI_08_02Unloder::LoadAccountBlock(xmlNodePtr account, const QString& blockCode)
{
    if (!account)
        return;
    const QString table = QStringLiteral("pg_account");
    // Read and checked before the counter is asked for an id, so a missing or overlong account
    // type stops the load with no account row inserted.
    const QString accountType = MustText(account, QStringLiteral("account_type"));
    RefuseTooLong(table, QStringLiteral("account_type"), QStringLiteral("account_type"), accountType);
    const int id = GetCounterList()->GetNextID(QStringLiteral("pg_account_id"));
    ExecParamSQL(QStringLiteral("insert into pg_account (pg_account_id, tranzit_doc_id, block_type_code, account_type) "
                                "values (:P0, :P1, :P2, :P3)"),
                 {id, FTranzitDocId, blockCode, accountType});
    // The identifier's parts are optional and are added by updates on the new id. The block code
    // would not do as the condition, because several accounts of one document can share it.
    const QString where = RowWhere_FRCI_08_02Unloder("pg_account_id", id);
    LoadStrField(account, QStringLiteral("account_id/id"), QStringLiteral("code"), 255, where, table);
    LoadStrField(account, QStringLiteral("account_id/id_type"), QStringLiteral("code_type"), 4, where, table);
    LoadStrField(account, QStringLiteral("account_id/organization"), QStringLiteral("organization"), 255, where, table);
    LoadStrField(account, QStringLiteral("account_id/scheme_name"), QStringLiteral("scheme_name"), 4, where, table);
}

void TFRCI_08_02Unloder::SaveAccountBlocks(xmlNodePtr parent, const QString& elementName, const QString& blockCode)
{
    // Writes one element for each stored account of the code, so the same call serves blocks with
    // none, one or many accounts.
    const std::unique_ptr<TKVBQuery> accounts =
        OpenParamQuery(QStringLiteral("select * from pg_account where tranzit_doc_id = :P0 and block_type_code = :P1 "
                                      "order by pg_account_id"),
                       {FTranzitDocId, blockCode});
    for (accounts->First(); !accounts->Eof(); accounts->Next()) {
        const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
        SaveIdentifier(FXMLDoc->AppendChild(element, QStringLiteral("account_id")), *accounts);
        FXMLDoc->AppendChild(element, QStringLiteral("account_type"), ColumnText(*accounts, QStringLiteral("account_type")));
    }
}

// --- registration documents and licences ---

int TFRCI_08_02Unloder::InsertRciDocument(xmlNodePtr doc, int personDtlId, const TRciDocTags& tags)
{
    // Inserts the part that registration documents, licences and identity documents have in
    // common; tags gives the element paths under which each kind keeps it. All four values are
    // required, and all are read, converted and measured before the insert, so a faulty document
    // leaves no row behind.
    const QString table = QStringLiteral("person_reg_docs");
    const QString docType = MustText(doc, tags.TypePath);
    const QString docNum = MustText(doc, tags.Number);
    const QDate docDate = DateOf_FRCI_08_02Unloder(MustText(doc, tags.Date));
    const QString org = MustText(doc, tags.Org);
    RefuseTooLong(table, QStringLiteral("doc_type"), tags.TypePath, docType);
    RefuseTooLong(table, QStringLiteral("doc_num"), tags.Number, docNum);
    RefuseTooLong(table, QStringLiteral("org"), tags.Org, org);
    const int id = GetCounterList()->GetNextID(QStringLiteral("person_reg_doc_id"));
    // The fixed person_type 'RCI' marks the documents that belong to rows of pg_person_dtl_info.
    // RciDocuments and CopyBody select by it, so changing the mark in one place would hide the
    // documents from the others.
    ExecParamSQL(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, doc_type, doc_num, doc_date, "
                                "org, person_type) values (:P0, :P1, :P2, :P3, :P4, :P5, 'RCI')"),
                 {id, personDtlId, docType, docNum, docDate, org});
    return id;
}

// Used for a legal entity's entity_reg_dtls and for an issuer's license, which have the same inner
// elements. SaveRegistrationDocs is the counterpart, and a column changed here must be changed
// there too.
void TFRCI_08_02Unloder::LoadRegistrationDoc(xmlNodePtr doc, int personDtlId)
{
    const QString table = QStringLiteral("person_reg_docs");
    const TRciDocTags tags{QStringLiteral("reg_doc_type/entity_reg_doc_type_code"), QStringLiteral("reg_num"),
                           QStringLiteral("date_of_incorporation"), QStringLiteral("reg_org")};
    // The insert happens inside this expression and its id becomes the condition, so the row
    // exists before the optional columns below are updated.
    const QString where = RowWhere_FRCI_08_02Unloder("person_reg_doc_id", InsertRciDocument(doc, personDtlId, tags));
    LoadStrField(doc, QStringLiteral("reg_doc_part"), QStringLiteral("doc_ser"), 35, where, table);
    LoadStrField(doc, QStringLiteral("reg_doc_type/narrative"), QStringLiteral("doc_type_name"), 60, where, table);
    LoadStrField(doc, QStringLiteral("ogrn"), QStringLiteral("ogrn"), 254, where, table);
}

// Selects the documents of one person in the order of their ids. The rows do not say whether they
// hold registration or identity documents; the caller knows from the kind of person and picks the
// element names to match.
std::unique_ptr<TKVBQuery> TFRCI_08_02Unloder::RciDocuments(int personDtlId) const
{
    return OpenParamQuery(QStringLiteral("select * from person_reg_docs where person_id = :P0 and person_type = 'RCI' "
                                         "order by person_reg_doc_id"),
                          {personDtlId});
}

void TFRCI_08_02Unloder::SaveRegistrationDocs(xmlNodePtr parent, const QString& elementName, int personDtlId)
{
    const std::unique_ptr<TKVBQuery> docs = RciDocuments(personDtlId);
    // The columns have the neutral names of the shared table: doc_num is written as reg_num,
    // doc_ser as reg_doc_part and org as reg_org, the reverse of what LoadRegistrationDoc stores.
    for (docs->First(); !docs->Eof(); docs->Next()) {
        const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
        const xmlNodePtr type = FXMLDoc->AppendChild(element, QStringLiteral("reg_doc_type"));
        FXMLDoc->AppendChild(type, QStringLiteral("entity_reg_doc_type_code"), ColumnText(*docs, QStringLiteral("doc_type")));
        FXMLDoc->AppendChild(type, QStringLiteral("narrative"), ColumnText(*docs, QStringLiteral("doc_type_name")));
        FXMLDoc->AppendChild(element, QStringLiteral("ogrn"), ColumnText(*docs, QStringLiteral("ogrn")));
        FXMLDoc->AppendChild(element, QStringLiteral("reg_num"), ColumnText(*docs, QStringLiteral("doc_num")));
        FXMLDoc->AppendChild(element, QStringLiteral("reg_doc_part"), ColumnText(*docs, QStringLiteral("doc_ser")));
        // Without the wrap the date is the text of the element itself, the form
        // LoadRegistrationDoc parses. A NULL date adds no element.
        WriteDateNode(element, QStringLiteral("date_of_incorporation"), false, ColumnDateTime(*docs, QStringLiteral("doc_date")));
        FXMLDoc->AppendChild(element, QStringLiteral("reg_org"), ColumnText(*docs, QStringLiteral("org")));
    }
}

// --- issuer ---

void TFRCI_08_02Unloder::LoadIssuerBlock(xmlNodePtr issuer, const QString& blockCode)
{
    if (!issuer)
        return;
    // The type is required because it decides where the issuer's identifier goes. It is asked for
    // before InsertPerson, so a file without it adds no person row.
    const QString issuerType = MustText(issuer, QStringLiteral("issuer_type"));
    const int id = InsertPerson(blockCode);
    const QString where = RowWhere_FRCI_08_02Unloder("person_dtl_id", id);
    LoadStrField(issuer, QStringLiteral("issuer_type"), QStringLiteral("issuer_type"), 2, where, PersonTable_FRCI_08_02Unloder);
    LoadStrField(issuer, QStringLiteral("issuer_name/party_name"), QStringLiteral("person_name"), 255, where, PersonTable_FRCI_08_02Unloder);
    // One element feeds two columns: for type "01" the id goes to ogrn with at most 13 characters,
    // for "02" to reg_num with at most 35. For any other type the id is not stored.
    // SaveIssuerBlocks makes the same choice in reverse and has to stay in step.
    const QString idPath = QStringLiteral("issuer_name/party_id/id");
    if (issuerType.compare(QLatin1String("01"), Qt::CaseInsensitive) == 0)
        LoadStrField(issuer, idPath, QStringLiteral("ogrn"), 13, where, PersonTable_FRCI_08_02Unloder);
    else if (issuerType.compare(QLatin1String("02"), Qt::CaseInsensitive) == 0)
        LoadStrField(issuer, idPath, QStringLiteral("reg_num"), 35, where, PersonTable_FRCI_08_02Unloder);
    // Licences are kept as documents of the issuer's person row, so CopyBody takes them along with
    // no step of their own.
    for (const xmlNodePtr license : ChildElements(issuer, "license"))
        LoadRegistrationDoc(license, id);
}

void TFRCI_08_02Unloder::SaveIssuerBlocks(const QString& blockCode)
{
    const std::unique_ptr<TKVBQuery> issuers =
        OpenParamQuery(QStringLiteral("select * from pg_person_dtl_info where tranzit_doc_id = :P0 and "
                                      "block_type_code = :P1 order by person_dtl_id"),
                       {FTranzitDocId, blockCode});
    // Writes an issuer element directly below the root for each row of the code; a document
    // without such rows gets none.
    for (issuers->First(); !issuers->Eof(); issuers->Next()) {
        const TDataSet& row = *issuers;
        const QString issuerType = ColumnText(row, QStringLiteral("issuer_type"));
        const xmlNodePtr issuer = FXMLDoc->AppendChild(FXMLDoc->Root(), QStringLiteral("issuer"));
        const xmlNodePtr name = FXMLDoc->AppendChild(issuer, QStringLiteral("issuer_name"));
        const xmlNodePtr partyId = FXMLDoc->AppendChild(name, QStringLiteral("party_id"));
        if (issuerType.compare(QLatin1String("01"), Qt::CaseInsensitive) == 0)
            FXMLDoc->AppendChild(partyId, QStringLiteral("id"), ColumnText(row, QStringLiteral("ogrn")));
        else if (issuerType.compare(QLatin1String("02"), Qt::CaseInsensitive) == 0)
            FXMLDoc->AppendChild(partyId, QStringLiteral("id"), ColumnText(row, QStringLiteral("reg_num")));
        // A constant, not a stored value: LoadIssuerBlock does not read the organization of the
        // identifier.
        FXMLDoc->AppendChild(partyId, QStringLiteral("organization"), QStringLiteral("FCSM"));
        FXMLDoc->AppendChild(name, QStringLiteral("party_name"), ColumnText(row, QStringLiteral("person_name")));
        FXMLDoc->AppendChild(issuer, QStringLiteral("issuer_type"), issuerType);
        // The licences are found by the person's id, not by a block code, so each issuer gets its
        // own even when several share the code.
        SaveRegistrationDocs(issuer, QStringLiteral("license"), row.FieldByName(QStringLiteral("person_dtl_id")).AsInteger());
    }
}

// --- addresses ---

void TFRCI_08_02Unloder::LoadAddressBlock(xmlNodePtr address, const QString& blockCode, int personDtlId)
{
    if (!address)
        return;
    // The lambda passes a null parent on as a null result. An address without partad therefore
    // gives NULL for country, index and address, with no separate branch for it.
    const auto child = [&](xmlNodePtr parent, const char* name) {
        return parent ? FXMLDoc->NodeByName(parent, QLatin1String(name), 1) : nullptr;
    };
    // All three forms of an address, plain text, KLADR code and parts, go into one row as far as
    // the file has them. The choice of a single form is made only when the address is written.
    const xmlNodePtr partad = child(address, "partad");
    // The format lets every part of an address be cut to its column rather than refused.
    ExecParamSQL(QStringLiteral("insert into pg_address (pg_address_id, person_dtl_id, block_type_code, plain, "
                                "partad_country, partad_index, partad_address, kladr) "
                                "values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7)"),
                 {GetCounterList()->GetNextID(QStringLiteral("pg_address_id")), personDtlId, blockCode,
                  NodeTextOrNull(child(address, "plain"), 255), NodeTextOrNull(child(partad, "country"), 2),
                  NodeTextOrNull(child(partad, "index"), 16), NodeTextOrNull(child(partad, "address"), 255),
                  NodeTextOrNull(child(address, "kladr"), 255)});
}

void TFRCI_08_02Unloder::SaveAddressBlock(xmlNodePtr parent, const QString& elementName, int personDtlId,
                                          const QString& blockCode)
{
    const std::unique_ptr<TKVBQuery> addresses =
        OpenParamQuery(QStringLiteral("select * from pg_address where person_dtl_id = :P0 and block_type_code = :P1 "
                                      "order by pg_address_id"),
                       {personDtlId, blockCode});
    // No row means no element at all. When there are several, the row with the lowest
    // pg_address_id is used and the rest are not looked at.
    if (addresses->IsEmpty())
        return;
    const TDataSet& row = *addresses;
    const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
    // An address is written in one form only: the plain text before the KLADR code before the parts.
    if (const QString plain = ColumnText(row, QStringLiteral("plain")); !plain.isEmpty()) {
        // The first form that has text wins: a row with both plain and kladr filled writes only
        // plain, and the parts are written only when both of these are empty.
        FXMLDoc->AppendChild(element, QStringLiteral("plain"), plain);
    } else if (const QString kladr = ColumnText(row, QStringLiteral("kladr")); !kladr.isEmpty()) {
        FXMLDoc->AppendChild(element, QStringLiteral("kladr"), kladr);
    } else {
        // Parts that are empty are appended all the same, since UnloadToFile removes empty
        // elements, and with them a partad that has nothing in it.
        const xmlNodePtr partad = FXMLDoc->AppendChild(element, QStringLiteral("partad"));
        FXMLDoc->AppendChild(partad, QStringLiteral("country"), ColumnText(row, QStringLiteral("partad_country")));
        FXMLDoc->AppendChild(partad, QStringLiteral("index"), ColumnText(row, QStringLiteral("partad_index")));
        FXMLDoc->AppendChild(partad, QStringLiteral("address"), ColumnText(row, QStringLiteral("partad_address")));
    }
}

// --- legal entities and individuals ---

int TFRCI_08_02Unloder::LoadJuridicalBlock(xmlNodePtr juridical, const QString& entityCode, const QString& legalAddressCode,
                                           const QString& postAddressCode)
{
    // -1 tells the caller that there is no person row. It is not an id to build a condition from.
    if (!juridical)
        return -1;
    const int id = InsertPerson(entityCode);
    const QString where = RowWhere_FRCI_08_02Unloder("person_dtl_id", id);
    // Each entry pairs an element with its column and longest allowed text. The pairs cross names:
    // the short name goes to name_first, the other name to name_second and the registration
    // country to nationality. SaveJuridicalBlock repeats these pairs in reverse.
    const struct
    {
        const char* path;
        const char* column;
        int limit;
    } fields[] = {
        {"juridical_name", "person_name", 255}, {"juridical_short_name", "name_first", 255},
        {"juridical_other_name", "name_second", 255}, {"registration_country", "nationality", 255},
        {"inn", "inn", 10}, {"iin", "iin", 6}, {"ssn", "ssn", 255}, {"kpp", "kpp", 9}, {"okpo", "okpo", 8},
        {"okved", "okved", 8},
    };
    for (const auto& field : fields)
        LoadStrField(juridical, QLatin1String(field.path), QLatin1String(field.column), field.limit, where, PersonTable_FRCI_08_02Unloder);
    // Every registration document is kept, unlike the identity documents of an individual, of
    // which only one is.
    for (const xmlNodePtr doc : ChildElements(juridical, "entity_reg_dtls"))
        LoadRegistrationDoc(doc, id);
    // Both addresses belong to the same person and table; only the block code tells legal from
    // postal. Giving both the same code would make SaveAddressBlock find the wrong one.
    LoadAddressBlock(FXMLDoc->NodeByName(juridical, QStringLiteral("juridical_legal_address")), legalAddressCode, id);
    LoadAddressBlock(FXMLDoc->NodeByName(juridical, QStringLiteral("juridical_post_address")), postAddressCode, id);
    return id;
}

int TFRCI_08_02Unloder::LoadIndividualBlock(xmlNodePtr individual, const QString& individualCode,
                                            const QString& legalAddressCode, const QString& postAddressCode)
{
    if (!individual)
        return -1;
    // The row is inserted before its fields are read, as the fields, the identity document and the
    // addresses all refer to its id.
    const int id = InsertPerson(individualCode);
    const QString where = RowWhere_FRCI_08_02Unloder("person_dtl_id", id);
    // The full name and its parts are stored side by side when the file has both.
    // SaveIndividualBlock later prefers the full name, so no part is lost in the table even if it
    // is not written.
    const struct
    {
        const char* path;
        const char* column;
        int limit;
    } fields[] = {
        {"individual_name/individual_name_total", "person_name", 255}, {"individual_name/name_first", "name_first", 255},
        {"individual_name/name_second", "name_second", 255}, {"individual_name/name_last", "name_last", 255},
        {"place_of_birth", "place_of_birth", 255}, {"nationality", "nationality", 255}, {"gender", "gender", 1},
        {"inn", "inn", 10}, {"ssn", "ssn", 255},
    };
    for (const auto& field : fields)
        LoadStrField(individual, QLatin1String(field.path), QLatin1String(field.column), field.limit, where, PersonTable_FRCI_08_02Unloder);
    LoadDateField(individual, QStringLiteral("birthtday"), QStringLiteral("birthtday"), where, PersonTable_FRCI_08_02Unloder);
    // The format keeps one identity document of an individual: the first.
    if (const std::vector<xmlNodePtr> docs = ChildElements(individual, "individual_document"); !docs.empty())
        LoadIndividualDoc(docs.front(), id);
    LoadAddressBlock(FXMLDoc->NodeByName(individual, QStringLiteral("individual_legal_address")), legalAddressCode, id);
    LoadAddressBlock(FXMLDoc->NodeByName(individual, QStringLiteral("individual_post_address")), postAddressCode, id);
    return id;
}

void TFRCI_08_02Unloder::LoadIndividualDoc(xmlNodePtr doc, int personDtlId)
{
    const QString table = QStringLiteral("person_reg_docs");
    // Type, number, date and issuing organization go through InsertRciDocument and are therefore
    // required here too: an identity document that lacks one of them stops the load. The method
    // also serves a manager, whose row is a person like any other.
    const TRciDocTags tags{QStringLiteral("indv_doc_type/individual_document_type_code"), QStringLiteral("indv_doc_num"),
                           QStringLiteral("indv_doc_date"), QStringLiteral("org")};
    const QString where = RowWhere_FRCI_08_02Unloder("person_reg_doc_id", InsertRciDocument(doc, personDtlId, tags));
    LoadStrField(doc, QStringLiteral("indv_doc_ser"), QStringLiteral("doc_ser"), 35, where, table);
    LoadStrField(doc, QStringLiteral("indv_doc_type/narrative"), QStringLiteral("doc_type_name"), 60, where, table);
    LoadStrField(doc, QStringLiteral("place"), QStringLiteral("doc_place"), 254, where, table);
}

// Ordered by id because the callers use only the first row. The order makes that choice the same
// on each unload if a code ever has more than one person.
std::unique_ptr<TKVBQuery> TFRCI_08_02Unloder::PersonRows(const QString& blockCode) const
{
    return OpenParamQuery(QStringLiteral("select * from pg_person_dtl_info where tranzit_doc_id = :P0 and "
                                         "block_type_code = :P1 order by person_dtl_id"),
                          {FTranzitDocId, blockCode});
}

// The codes come in another order than in LoadJuridicalBlock: post address, legal address, entity
// here, but entity, legal, post there. All are plain strings, so a swapped pair compiles and only
// shows as an address missing or in the wrong element.
void TFRCI_08_02Unloder::SaveJuridicalBlock(xmlNodePtr parent, const QString& elementName, const QString& postAddressCode,
                                            const QString& legalAddressCode, const QString& entityCode)
{
    const std::unique_ptr<TKVBQuery> persons = PersonRows(entityCode);
    // Without a row nothing is written, not even the element. SavePersonBlock depends on this when
    // it calls both this method and SaveIndividualBlock for the same person.
    if (persons->IsEmpty())
        return;
    const TDataSet& row = *persons;
    const int id = row.FieldByName(QStringLiteral("person_dtl_id")).AsInteger();
    const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
    const auto text = [&](const char* name, const char* column) {
        FXMLDoc->AppendChild(element, QLatin1String(name), ColumnText(row, QLatin1String(column)));
    };
    text("juridical_name", "person_name");
    // The calls stand in the order the elements take in the file, which is why the documents and
    // addresses sit between the simple fields instead of after them.
    SaveRegistrationDocs(element, QStringLiteral("entity_reg_dtls"), id);
    text("juridical_short_name", "name_first");
    text("juridical_other_name", "name_second");
    SaveAddressBlock(element, QStringLiteral("juridical_legal_address"), id, legalAddressCode);
    SaveAddressBlock(element, QStringLiteral("juridical_post_address"), id, postAddressCode);
    text("registration_country", "nationality");
    // For these six the element and the column have the same name, so a single list serves as
    // both.
    for (const char* column : {"inn", "iin", "ssn", "kpp", "okpo", "okved"})
        text(column, column);
}

// The last three codes are again post address, legal address, person, the reverse of
// LoadIndividualBlock. Keep the order in mind when adding a call.
void TFRCI_08_02Unloder::SaveIndividualBlock(xmlNodePtr parent, const QString& elementName, const QString& postAddressCode,
                                             const QString& legalAddressCode, const QString& individualCode)
{
    const std::unique_ptr<TKVBQuery> persons = PersonRows(individualCode);
    if (persons->IsEmpty())
        return;
    const TDataSet& row = *persons;
    const int id = row.FieldByName(QStringLiteral("person_dtl_id")).AsInteger();
    const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
    const xmlNodePtr name = FXMLDoc->AppendChild(element, QStringLiteral("individual_name"));
    // The whole name stands for its parts.
    if (const QString total = ColumnText(row, QStringLiteral("person_name")); !total.isEmpty()) {
        // Stored parts are left out as soon as there is a full name; name_first, name_second and
        // name_last reach the file only when person_name is empty.
        FXMLDoc->AppendChild(name, QStringLiteral("individual_name_total"), total);
    } else {
        for (const char* part : {"name_first", "name_second", "name_last"})
            FXMLDoc->AppendChild(name, QLatin1String(part), ColumnText(row, QLatin1String(part)));
    }
    SaveIndividualDocs(element, QStringLiteral("individual_document"), id);
    WriteDateNode(element, QStringLiteral("birthtday"), false, ColumnDateTime(row, QStringLiteral("birthtday")));
    for (const char* column : {"place_of_birth", "nationality", "gender"})
        FXMLDoc->AppendChild(element, QLatin1String(column), ColumnText(row, QLatin1String(column)));
    SaveAddressBlock(element, QStringLiteral("individual_legal_address"), id, legalAddressCode);
    SaveAddressBlock(element, QStringLiteral("individual_post_address"), id, postAddressCode);
    for (const char* column : {"inn", "ssn"})
        FXMLDoc->AppendChild(element, QLatin1String(column), ColumnText(row, QLatin1String(column)));
}

// Writes all documents of the person, with no limit to one. LoadIndividualBlock stores at most
// one, but rows that came into the table another way are written as well.
void TFRCI_08_02Unloder::SaveIndividualDocs(xmlNodePtr parent, const QString& elementName, int personDtlId)
{
    const std::unique_ptr<TKVBQuery> docs = RciDocuments(personDtlId);
    for (docs->First(); !docs->Eof(); docs->Next()) {
        const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
        const xmlNodePtr type = FXMLDoc->AppendChild(element, QStringLiteral("indv_doc_type"));
        FXMLDoc->AppendChild(type, QStringLiteral("individual_document_type_code"), ColumnText(*docs, QStringLiteral("doc_type")));
        FXMLDoc->AppendChild(type, QStringLiteral("narrative"), ColumnText(*docs, QStringLiteral("doc_type_name")));
        FXMLDoc->AppendChild(element, QStringLiteral("indv_doc_ser"), ColumnText(*docs, QStringLiteral("doc_ser")));
        FXMLDoc->AppendChild(element, QStringLiteral("indv_doc_num"), ColumnText(*docs, QStringLiteral("doc_num")));
        WriteDateNode(element, QStringLiteral("indv_doc_date"), false, ColumnDateTime(*docs, QStringLiteral("doc_date")));
        FXMLDoc->AppendChild(element, QStringLiteral("org"), ColumnText(*docs, QStringLiteral("org")));
        FXMLDoc->AppendChild(element, QStringLiteral("place"), ColumnText(*docs, QStringLiteral("doc_place")));
    }
}

// --- persons ---

void TFRCI_08_02Unloder::LoadPersonBlock(xmlNodePtr person, const TFRCIPersonCodes& codes)
{
    if (!person)
        return;
    // Stays -1 when the file names neither a legal entity nor an individual. The legal entity is
    // looked for first; if both are present, the individual is not read.
    int id = -1;
    if (const xmlNodePtr juridical = FXMLDoc->NodeByName(person, QStringLiteral("juridical")))
        id = LoadJuridicalBlock(juridical, codes.Juridical, codes.JuridicalLegalAddress, codes.JuridicalPostAddress);
    else if (const xmlNodePtr individual = FXMLDoc->NodeByName(person, QStringLiteral("individual")))
        id = LoadIndividualBlock(individual, codes.Individual, codes.IndividualLegalAddress, codes.IndividualPostAddress);
    // Identifiers of a person without a row are kept under -1 and never written back.
    LoadPartyIds(person, QStringLiteral("party_id"), codes.PartyId, id);
}

void TFRCI_08_02Unloder::SavePersonBlock(xmlNodePtr parent, const QString& elementName, const TFRCIPersonCodes& codes)
{
    // The element is created before it is known whether there is a person. If nothing is put into
    // it, it is an empty element and UnloadToFile drops it.
    const xmlNodePtr element = FXMLDoc->AppendChild(parent, elementName);
    {
        // A loaded person is stored under one of the two codes, and which one is not known here,
        // so both are asked for. The id of the first row is what its identifiers carry in ref_id.
        const std::unique_ptr<TKVBQuery> persons =
            OpenParamQuery(QStringLiteral("select * from pg_person_dtl_info where tranzit_doc_id = :P0 and "
                                          "(block_type_code = :P1 or block_type_code = :P2) order by person_dtl_id"),
                           {FTranzitDocId, codes.Juridical, codes.Individual});
        if (!persons->IsEmpty())
            SavePartyIds(element, QStringLiteral("party_id"),
                         persons->FieldByName(QStringLiteral("person_dtl_id")).AsInteger(), codes.PartyId);
    }
    // Both forms are tried, but each writes only if its code has a row, so a person loaded from a
    // file comes out in the one form it was stored in.
    SaveJuridicalBlock(element, QStringLiteral("juridical"), codes.JuridicalPostAddress, codes.JuridicalLegalAddress,
                       codes.Juridical);
    SaveIndividualBlock(element, QStringLiteral("individual"), codes.IndividualPostAddress, codes.IndividualLegalAddress,
                        codes.Individual);
}

// --- agent and sales point ---

void TFRCI_08_02Unloder::LoadAgentPointBlock(xmlNodePtr agentPoint, const QString& agentCode, const QString& agentIdCode,
                                             const QString& pointCode, const QString& pointIdCode)
{
    if (!agentPoint)
        return;
    // The agent and the sales point are read alike, each with one code for its row and another for
    // its identifiers. The row is inserted before the name is looked up, so it exists even if the
    // file leaves the name out.
    const auto loadParty = [&](const char* name, const QString& code, const QString& idCode) {
        const int id = InsertPerson(code);
        const xmlNodePtr party = FXMLDoc->NodeByName(agentPoint, QLatin1String(name));
        LoadStrField(party, QStringLiteral("party_name"), QStringLiteral("person_name"), 255, RowWhere_FRCI_08_02Unloder("person_dtl_id", id),
                     PersonTable_FRCI_08_02Unloder);
        LoadPartyIds(party, QStringLiteral("party_id"), idCode, id);
    };
    loadParty("agent_name", agentCode, agentIdCode);
    loadParty("point_name", pointCode, pointIdCode);
}

// The last two codes are the point's identifiers and then its row, while LoadAgentPointBlock takes
// the row's code first. Both are strings, so the compiler does not notice an exchange.
void TFRCI_08_02Unloder::SaveAgentPointBlock(const QString& agentCode, const QString& agentIdCode,
                                             const QString& pointIdCode, const QString& pointCode)
{
    const xmlNodePtr agentPoint = FXMLDoc->AppendChild(FXMLDoc->Root(), QStringLiteral("agent_point_name"));
    const auto saveParty = [&](const char* name, const QString& code, const QString& idCode) {
        const xmlNodePtr party = FXMLDoc->AppendChild(agentPoint, QLatin1String(name));
        const std::unique_ptr<TKVBQuery> persons = PersonRows(code);
        // The return leaves only the lambda, so an agent without a row does not keep the sales
        // point from being written. The empty element left behind is dropped before the file is
        // written.
        if (persons->IsEmpty())
            return;
        SavePartyIds(party, QStringLiteral("party_id"), persons->FieldByName(QStringLiteral("person_dtl_id")).AsInteger(),
                     idCode);
        FXMLDoc->AppendChild(party, QStringLiteral("party_name"), ColumnText(*persons, QStringLiteral("person_name")));
    };
    saveParty("agent_name", agentCode, agentIdCode);
    saveParty("point_name", pointCode, pointIdCode);
}


// --- header ---

void TFRCI_08_02Unloder::SaveHeaderBlock()
{
    const xmlNodePtr root = FXMLDoc->Root();
    // The two settings give different files. With FVersion "X" and the flag off, the version
    // element reads "X" and the root has no version attribute; with the flag on, the attribute
    // reads "X" and the element reads "1".
    if (FVersionInRootAttr)
        FXMLDoc->AddAttribute(root, QStringLiteral("version"), FVersion);
    FXMLDoc->AppendChild(root, QStringLiteral("version"), FVersionInRootAttr ? QStringLiteral("1") : FVersion);
    FXMLDoc->AppendChild(root, QStringLiteral("document_code"), GetTranzitDocCode(FDocId));
    const xmlNodePtr header = FXMLDoc->AppendChild(root, QStringLiteral("header"));
    FXMLDoc->AppendChild(header, QStringLiteral("doc_num"), GetDocNum(FDocId));
    // The wrap puts the date into a child named date, unlike the unwrapped dates in the blocks of
    // documents. The number and date come from the document, FDocId, and not from the body row.
    WriteDateNode(header, QStringLiteral("doc_date"), true, GetDocDate(FDocId));
}

// The code belongs to the transit document, not to its body, so both the table and the condition
// are given here. With the defaults the loader would update FTableName by FWhere instead.
void TFRCI_08_02Unloder::LoadDocumentCode()
{
    LoadStrField(FXMLDoc->Root(), QStringLiteral("document_code"), QStringLiteral("doc_code"), 50,
                 QStringLiteral("where doc_id = %1").arg(FDocId), QStringLiteral("tranzit_docs"));
}

// --- transaction ---

namespace {

// The nominee holders' accounts and names of one side, by element path below
// the side's element and column suffix after the side's prefix.
const struct
{
    // Paths start below the side's element, and a column is the side's prefix plus the name here.
    // The nesting gives three levels of holders; the first has only an account here, the two below
    // it a name and an account.
    const char* path;
    const char* column;
} NomineeFields[] = {
    {"account_nd", "account_nd"},
    {"info_nd_second/name", "name_second"},
    {"info_nd_second/account_nd", "account_nd_second"},
    {"info_nd_second/info_nd_tertiary/name", "name_tertiary"},
    {"info_nd_second/info_nd_tertiary/account_nd", "account_nd_tertiary"},
};

// Combined with the field list this gives ten body columns. For example, "exp_" and "name_second"
// make exp_name_second, read from info_clients_nd/info_nd_expenditure/info_nd_second/name. A new
// side needs its five columns in the body table.
const struct
{
    const char* element;
    const char* prefix;
} NomineeSides[] = {{"info_nd_expenditure", "exp_"}, {"info_nd_income", "inc_"}};

// A money block's element, its currency column and its amount column.
const struct
{
    // Loading and saving both walk this list, so a new money block is added once. The columns are
    // spelled out because their names follow no common pattern: settlement_amount is kept in
    // deal_amount.
    const char* element;
    const char* currency;
    const char* amount;
} MoneyBlocks[] = {
    {"settlement_amount", "deal_currency_code", "deal_amount"},
    {"increase_or_discount_amount", "increase_or_discount_amount_ccy_code", "increase_or_discount_amount"},
    {"tax_amount", "tax_amount_ccy_code", "tax_amount"},
};

} // namespace

// Single values are updated in the body row, which therefore has to exist already (BeginLoad
// inserts it). Whatever may repeat, such as contract bases, accounts, pledgees and identifiers,
// becomes detail rows under the transit document's id.
void TFRCI_08_02Unloder::LoadTransactionBlock(xmlNodePtr transaction, const QString& securityCode,
                                              const TFRCIPersonCodes& contragentCodes, const QString& pledgeeAccountCode,
                                              const QString& encumbranceAccountCode)
{
    if (!transaction)
        return;
    for (const xmlNodePtr based : ChildElements(transaction, "based_info"))
        LoadBasedInfoBlock(based);
    LoadSecurityBlock(FXMLDoc->NodeByName(transaction, QStringLiteral("security"), 1), securityCode);
    LoadNumTextField(transaction, QStringLiteral("quantity/units"), QStringLiteral("quantity_bcd"));
    LoadNumTextField(transaction, QStringLiteral("quantity/fraction/numerator"), QStringLiteral("fraction_numerator"));
    LoadNumTextField(transaction, QStringLiteral("quantity/fraction/denominator"), QStringLiteral("fraction_denominator"));

    // The presence of the Yes element is the answer, as it holds children and not a text of its
    // own. So the word "Yes" is stored by hand, and SaveTransactionBlock later compares
    // block_indicator with it.
    if (const xmlNodePtr yes = FXMLDoc->NodeByName(transaction, QStringLiteral("block_info/Yes"), 1)) {
        ExecParamSQL(QStringLiteral("update %1 set block_indicator = :P0 %2").arg(FTableName, FWhere),
                     {QStringLiteral("Yes")});
        LoadStrField(transaction, QStringLiteral("block_info/Yes/block_type"), QStringLiteral("block_type"), 8);
        LoadStrField(transaction, QStringLiteral("block_info/Yes/narrative"), QStringLiteral("block_type_narrative"), 255);
        for (const xmlNodePtr account : ChildElements(yes, "account_dtls"))
            LoadAccountBlock(account, encumbranceAccountCode);
    } else {
        // Here the text of the No element itself is stored, up to three characters. If the file
        // has neither Yes nor No, the column is left as it is.
        LoadStrField(transaction, QStringLiteral("block_info/No"), QStringLiteral("block_indicator"), 3);
    }

    for (const xmlNodePtr pledgee : ChildElements(FXMLDoc->NodeByName(transaction, QStringLiteral("pledgees")), "pledgee_account")) {
        // A pledgee is only a number, so the row has a code but no account type, unlike the rows
        // of LoadAccountBlock. Its own block code keeps it apart from the encumbrance accounts in
        // the same table.
        const QString code = NodeText(pledgee);
        RefuseTooLong(QStringLiteral("pg_account"), QStringLiteral("code"), QStringLiteral("pledgees/pledgee_account"), code);
        ExecParamSQL(QStringLiteral("insert into pg_account (pg_account_id, tranzit_doc_id, block_type_code, code) "
                                    "values (:P0, :P1, :P2, :P3)"),
                     {GetCounterList()->GetNextID(QStringLiteral("pg_account_id")), FTranzitDocId, pledgeeAccountCode, code});
    }

    // Amount and currency are loaded independently: a block that gives only one of them fills just
    // that column.
    for (const auto& money : MoneyBlocks) {
        const QString element = QLatin1String(money.element);
        LoadNumField(transaction, element + QStringLiteral("/amount"), QLatin1String(money.amount));
        LoadStrField(transaction, element + QStringLiteral("/ccy_code"), QLatin1String(money.currency), 3);
    }
    LoadPersonBlock(FXMLDoc->NodeByName(transaction, QStringLiteral("contragent"), 1), contragentCodes);
    LoadStrField(transaction, QStringLiteral("transaction_type"), QStringLiteral("transaction_type"), 4);
    // The nominee holders' levels nest the same names (name, account_nd), so
    // each is taken at its exact path: a level that lacks a value must not
    // take the value of the level below it.
    for (const auto& side : NomineeSides)
        for (const auto& field : NomineeFields) {
            const QString path =
                QStringLiteral("info_clients_nd/%1/%2").arg(QLatin1String(side.element), QLatin1String(field.path));
            const xmlNodePtr node = FXMLDoc->NodeByName(transaction, path, 1);
            // A missing level leaves its column untouched and the loop goes on, so a side with
            // only a first holder fills one column out of five.
            if (!node)
                continue;
            const QString text = NodeText(node);
            // The length is checked here, with the path in the message, because LoadTextValue is
            // given only the text and the column and could not name the element.
            RefuseTooLongText(path, text, 254);
            LoadTextValue(text, QLatin1String(side.prefix) + QLatin1String(field.column));
        }
}

// Reads the single values from FBodyQuery, which is set only while SaveBody runs, so the block has
// to be written from there. The codes must be the ones LoadTransactionBlock was given.
void TFRCI_08_02Unloder::SaveTransactionBlock(xmlNodePtr parent, const QString& securityCode,
                                              const TFRCIPersonCodes& contragentCodes, const QString& pledgeeAccountCode,
                                              const QString& encumbranceAccountCode)
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr transaction = FXMLDoc->AppendChild(parent, QStringLiteral("transaction"));
    SaveBasedInfoBlocks(transaction);
    SaveSecurityBlock(transaction, securityCode);
    SaveQuantity(transaction);

    const xmlNodePtr blockInfo = FXMLDoc->AppendChild(transaction, QStringLiteral("block_info"));
    // A stored "yes" in any letter case is the encumbrance (written as the
    // Yes with its type and accounts, not as a No that says yes); any other
    // text is written back as the No.
    const QString indicator = ColumnText(body, QStringLiteral("block_indicator"));
    if (indicator.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0) {
        const xmlNodePtr yes = FXMLDoc->AppendChild(blockInfo, QStringLiteral("Yes"));
        FXMLDoc->AppendChild(yes, QStringLiteral("block_type"), ColumnText(body, QStringLiteral("block_type")));
        SaveAccountBlocks(yes, QStringLiteral("account_dtls"), encumbranceAccountCode);
        FXMLDoc->AppendChild(yes, QStringLiteral("narrative"), ColumnText(body, QStringLiteral("block_type_narrative")));
    } else {
        // A NULL indicator gives an empty No, which is removed together with the then empty
        // block_info, so a document without the answer does not claim one.
        FXMLDoc->AppendChild(blockInfo, QStringLiteral("No"), indicator);
    }

    const xmlNodePtr pledgees = FXMLDoc->AppendChild(transaction, QStringLiteral("pledgees"));
    {
        // Written by hand and not through SaveAccountBlocks, because a pledgee_account has the
        // number as its text and no account_id or account_type inside.
        const std::unique_ptr<TKVBQuery> accounts =
            OpenParamQuery(QStringLiteral("select * from pg_account where tranzit_doc_id = :P0 and block_type_code = :P1 "
                                          "order by pg_account_id"),
                           {FTranzitDocId, pledgeeAccountCode});
        for (accounts->First(); !accounts->Eof(); accounts->Next())
            FXMLDoc->AppendChild(pledgees, QStringLiteral("pledgee_account"), ColumnText(*accounts, QStringLiteral("code")));
    }

    for (const auto& money : MoneyBlocks) {
        const xmlNodePtr element = FXMLDoc->AppendChild(transaction, QLatin1String(money.element));
        FXMLDoc->AppendChild(element, QStringLiteral("ccy_code"), ColumnText(body, QLatin1String(money.currency)));
        // Only the amount needs a condition of its own; an empty currency is removed later with
        // the other empty elements. A block with neither value disappears, while an amount of zero
        // is still written.
        if (const QString amount = AmountText(body, QLatin1String(money.amount)); !amount.isEmpty())
            FXMLDoc->AppendChild(element, QStringLiteral("amount"), amount);
    }
    SavePersonBlock(transaction, QStringLiteral("contragent"), contragentCodes);
    const QString transactionType = ColumnText(body, QStringLiteral("transaction_type"));
    // A body without a type is written as DELI, so the transaction always has this element. A file
    // loaded without a transaction_type therefore gets one when it is unloaded, although the
    // column stays empty.
    FXMLDoc->AppendChild(transaction, QStringLiteral("transaction_type"),
                         transactionType.isEmpty() ? QStringLiteral("DELI") : transactionType);

    const xmlNodePtr nominees = FXMLDoc->AppendChild(transaction, QStringLiteral("info_clients_nd"));
    for (const auto& side : NomineeSides) {
        const xmlNodePtr element = FXMLDoc->AppendChild(nominees, QLatin1String(side.element));
        // AppendPath reuses the containers that are already there, so the four deeper fields of a
        // side share one info_nd_second instead of each opening its own. The columns are the ones
        // LoadTransactionBlock fills.
        for (const auto& field : NomineeFields)
            AppendPath(element, QLatin1String(field.path), ColumnText(body, QLatin1String(side.prefix) + QLatin1String(field.column)));
    }
}

// --- contract bases ---

void TFRCI_08_02Unloder::LoadBasedInfoBlock(xmlNodePtr basedInfo)
{
    if (!basedInfo)
        return;
    const QString table = QStringLiteral("pg_based_info");
    const QString codePath = QStringLiteral("contract_type/contract_code");
    // Code, number and date are required for every basis and are read and checked before an id is
    // taken, so a faulty basis adds no row of its own.
    const QString code = MustText(basedInfo, codePath);
    const QString number = MustText(basedInfo, QStringLiteral("contract_doc_num"));
    const QDate date = DateOf_FRCI_08_02Unloder(MustText(basedInfo, QStringLiteral("contract_doc_date")));
    RefuseTooLong(table, QStringLiteral("contract_code"), codePath, code);
    RefuseTooLong(table, QStringLiteral("doc_num"), QStringLiteral("contract_doc_num"), number);
    const int id = GetCounterList()->GetNextID(QStringLiteral("based_info_id"));
    ExecParamSQL(QStringLiteral("insert into pg_based_info (tranzit_doc_id, based_info_id, contract_code, doc_num, doc_date) "
                                "values (:P0, :P1, :P2, :P3, :P4)"),
                 {FTranzitDocId, id, code, number, date});
    // FWhere already begins the clause, so the basis is added with "and", giving "... and
    // based_info_id = 12". FWhere alone would update every basis of the document with the values
    // of the one being read.
    const QString where = QStringLiteral("%1 and based_info_id = %2").arg(FWhere).arg(id);
    LoadStrField(basedInfo, QStringLiteral("contract_type/narrative"), QStringLiteral("narrative"), 254, where, table);
    // The validity is a date; a file may give it with its time instead, which is kept.
    if (FXMLDoc->NodeByName(basedInfo, QStringLiteral("contract_validity/date"), 1))
        LoadDateField(basedInfo, QStringLiteral("contract_validity/date"), QStringLiteral("contract_validity"), where, table);
    else if (FXMLDoc->NodeByName(basedInfo, QStringLiteral("contract_validity/datetime"), 1))
        StoreNodeDateTimeToField(*FXMLDoc, basedInfo, QStringLiteral("contract_validity/datetime"), where,
                                 QStringLiteral("contract_validity"), table);
    LoadNumField(basedInfo, QStringLiteral("contract_interest_rate"), QStringLiteral("contract_interest_rate"), where, table);
    LoadStrField(basedInfo, QStringLiteral("locality_contract"), QStringLiteral("locality_contract"), 255, where, table);
}

void TFRCI_08_02Unloder::SaveBasedInfoBlocks(xmlNodePtr parent)
{
    // No block code is used here: the document's id alone selects the rows, so all bases of a
    // document belong to its one transaction.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select * from pg_based_info where tranzit_doc_id = :P0 order by based_info_id"), {FTranzitDocId});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TDataSet& row = *rows;
        const xmlNodePtr based = FXMLDoc->AppendChild(parent, QStringLiteral("based_info"));
        const xmlNodePtr type = FXMLDoc->AppendChild(based, QStringLiteral("contract_type"));
        FXMLDoc->AppendChild(type, QStringLiteral("contract_code"), ColumnText(row, QStringLiteral("contract_code")));
        FXMLDoc->AppendChild(type, QStringLiteral("narrative"), ColumnText(row, QStringLiteral("narrative")));
        FXMLDoc->AppendChild(based, QStringLiteral("contract_doc_num"), ColumnText(row, QStringLiteral("doc_num")));
        WriteDateNode(based, QStringLiteral("contract_doc_date"), false, ColumnDateTime(row, QStringLiteral("doc_date")));
        // With the wrap the date goes into contract_validity/date, the place LoadBasedInfoBlock
        // looks at first. A basis without a validity gets no such element.
        WriteDateNode(based, QStringLiteral("contract_validity"), true, ColumnDateTime(row, QStringLiteral("contract_validity")));
        // NULL means that no rate was agreed and leaves the element out, whereas a stored rate of
        // zero is written.
        if (const QString rate = AmountText(row, QStringLiteral("contract_interest_rate")); !rate.isEmpty())
            FXMLDoc->AppendChild(based, QStringLiteral("contract_interest_rate"), rate);
        FXMLDoc->AppendChild(based, QStringLiteral("locality_contract"), ColumnText(row, QStringLiteral("locality_contract")));
    }
}

// --- security ---

void TFRCI_08_02Unloder::LoadSecurityBlock(xmlNodePtr security, const QString& securityCode)
{
    if (!security)
        return;
    // Beware of the crossed names: the element security_type is stored in sec_type_name, while the
    // column security_type holds security_classification_CFI. SaveSecurityBlock has the same
    // pairs, and both lists must change together.
    const struct
    {
        const char* path;
        const char* column;
        int limit;
    } fields[] = {
        {"financial_instrument_type", "financial_instrument_type", 4},
        {"financial_instrument_form", "financial_instrument_form", 4},
        {"state_reg_num", "state_reg_num", 20},
        {"security_classification_CFI", "security_type", 4},
        {"security_category", "issue_category", 4},
        {"security_type", "sec_type_name", 120},
        {"nominal_value/ccy_code", "nom_currency_code", 3},
        {"ISIN_identifier", "isin_code", 12},
    };
    for (const auto& field : fields)
        LoadStrField(security, QLatin1String(field.path), QLatin1String(field.column), field.limit);
    LoadNumField(security, QStringLiteral("nominal_value/amount"), QStringLiteral("nominal_value"));
    LoadDateField(security, QStringLiteral("state_reg_date"), QStringLiteral("state_reg_date"));
    // The security has no row of its own but lives in the body, so its codes take the transit
    // document's id as their owner. SaveSecurityBlock passes the same id, and CopyBody maps it to
    // the new document.
    LoadPartyIds(security, QStringLiteral("proprietary_security_code"), securityCode, FTranzitDocId);
}

void TFRCI_08_02Unloder::SaveSecurityBlock(xmlNodePtr parent, const QString& securityCode)
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr security = FXMLDoc->AppendChild(parent, QStringLiteral("security"));
    const auto text = [&](const char* name, const char* column) {
        FXMLDoc->AppendChild(security, QLatin1String(name), ColumnText(body, QLatin1String(column)));
    };
    text("financial_instrument_type", "financial_instrument_type");
    text("financial_instrument_form", "financial_instrument_form");
    text("state_reg_num", "state_reg_num");
    // The column security_type belongs to the CFI element here, and sec_type_name two lines below
    // to the element security_type, matching LoadSecurityBlock.
    text("security_classification_CFI", "security_type");
    text("security_category", "issue_category");
    text("security_type", "sec_type_name");
    const xmlNodePtr nominal = FXMLDoc->AppendChild(security, QStringLiteral("nominal_value"));
    FXMLDoc->AppendChild(nominal, QStringLiteral("ccy_code"), ColumnText(body, QStringLiteral("nom_currency_code")));
    // Only the amount is left out when it is NULL. If the currency is empty as well, nominal_value
    // has nothing in it and is removed with the empty elements.
    if (const QString amount = AmountText(body, QStringLiteral("nominal_value")); !amount.isEmpty())
        FXMLDoc->AppendChild(nominal, QStringLiteral("amount"), amount);
    WriteDateNode(security, QStringLiteral("state_reg_date"), false, ColumnDateTime(body, QStringLiteral("state_reg_date")));
    text("ISIN_identifier", "isin_code");
    SavePartyIds(security, QStringLiteral("proprietary_security_code"), FTranzitDocId, securityCode);
}

// --- authorised person ---

void TFRCI_08_02Unloder::LoadAuthorisedPersonBlock(xmlNodePtr authorisedPerson, const TFRCIPersonCodes& codes,
                                                   const QString& managerCode)
{
    if (!authorisedPerson)
        return;
    // This column is more than a value: SaveAuthorisedPersonBlock takes NULL in it to mean that
    // the document has no authorised person. The person's details alone do not bring the block
    // into the file.
    LoadStrField(authorisedPerson, QStringLiteral("authorised_person_type"), QStringLiteral("authorised_person_type"), 2);
    LoadStrField(authorisedPerson, QStringLiteral("bases_of_powers"), QStringLiteral("bases_of_powers"), 255);
    LoadPersonBlock(FXMLDoc->NodeByName(authorisedPerson, QStringLiteral("authorised_person_dtls"), 1), codes);
    // The manager's row is there whether the file names a manager or not.
    const int manager = InsertPerson(managerCode);
    const QString where = RowWhere_FRCI_08_02Unloder("person_dtl_id", manager);
    LoadStrField(authorisedPerson, QStringLiteral("manager/FIO"), QStringLiteral("person_name"), 255, where, PersonTable_FRCI_08_02Unloder);
    LoadStrField(authorisedPerson, QStringLiteral("manager/manager_type"), QStringLiteral("manager_type"), 255, where,
                 PersonTable_FRCI_08_02Unloder);
    // Asks for a single node, so at most one identity document of the manager is stored, as for an
    // individual.
    if (const xmlNodePtr document = FXMLDoc->NodeByName(authorisedPerson, QStringLiteral("manager/individual_document"), 1))
        LoadIndividualDoc(document, manager);
}

void TFRCI_08_02Unloder::SaveAuthorisedPersonBlock(xmlNodePtr parent, const TFRCIPersonCodes& codes,
                                                   const QString& managerCode)
{
    const TDataSet& body = *FBodyQuery;
    const TField* type = body.FindField(QStringLiteral("authorised_person_type"));
    // Without a type the whole block is skipped, including the person and the manager even if they
    // have rows. A query that lacks the column, as for a kind without this block, is treated the
    // same way.
    if (!type || type->IsNull())
        return;
    const xmlNodePtr element = FXMLDoc->AppendChild(parent, QStringLiteral("autorised_person"));
    FXMLDoc->AppendChild(element, QStringLiteral("authorised_person_type"), ColumnText(body, QStringLiteral("authorised_person_type")));
    SavePersonBlock(element, QStringLiteral("authorised_person_dtls"), codes);
    FXMLDoc->AppendChild(element, QStringLiteral("bases_of_powers"), ColumnText(body, QStringLiteral("bases_of_powers")));
    const std::unique_ptr<TKVBQuery> managers = PersonRows(managerCode);
    // The manager comes last in the block, so returning here leaves out nothing else. After a load
    // the row exists; it may be missing for a document whose body was made another way.
    if (managers->IsEmpty())
        return;
    const xmlNodePtr manager = FXMLDoc->AppendChild(element, QStringLiteral("manager"));
    FXMLDoc->AppendChild(manager, QStringLiteral("manager_type"), ColumnText(*managers, QStringLiteral("manager_type")));
    FXMLDoc->AppendChild(manager, QStringLiteral("FIO"), ColumnText(*managers, QStringLiteral("person_name")));
    SaveIndividualDocs(manager, QStringLiteral("individual_document"),
                       managers->FieldByName(QStringLiteral("person_dtl_id")).AsInteger());
}

// --- copying ---

namespace {

// Inserts a copy of the table's row with the key, with the given integer
// columns replaced (a null value writes NULL). The database copies every
// other column as it is stored, also an empty text or a column this program
// does not know.
void CopyRow(const QString& table, const char* keyColumn, int key,
             std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QStringList replaced;
    QVariantList params;
    for (const auto& [column, value] : values) {
        // The size of params before the append is the number of the placeholder, so text and
        // values stay in step. With two columns and key 12 the list is new id, new document, 12;
        // the columns use :P0 and :P1 and the key :P2.
        replaced << QStringLiteral("'%1', cast(:P%2 as integer)").arg(QLatin1String(column)).arg(params.size());
        // An invalid variant has no type, so it is replaced by a null of type int, which the cast
        // turns into an SQL NULL. That is how a copied person without a parent stays without one.
        params << (value.isValid() ? value : QVariant(QMetaType::fromType<int>()));
    }
    params << key;
    // PostgreSQL turns the row into a JSON object, the right side of || overrides the named keys,
    // and jsonb_populate_record makes a row of the table's type again, expanded in column order. A
    // key that matches no row inserts nothing and raises no error.
    ExecParamSQL(QStringLiteral("insert into %1 select (jsonb_populate_record(null::%1, to_jsonb(s) || "
                                "jsonb_build_object(%2))).* from %1 s where s.%3 = :P%4")
                     .arg(table, replaced.join(QStringLiteral(", ")), QLatin1String(keyColumn))
                     .arg(params.size() - 1),
                 params);
}

// The ids of the rows the statement selects, in its order.
std::vector<int> Ids(const QString& sql, int id)
{
    // The ids are read to the end before the caller starts inserting, so the loop over them does
    // not run on an open query while rows are added to the same table.
    std::vector<int> result;
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(sql, {id});
    for (rows->First(); !rows->Eof(); rows->Next())
        result.push_back(rows->Fields(0).AsInteger());
    return result;
}

} // namespace

// Works in the order the references demand: the body, then the persons, then what hangs off them,
// then identifiers, accounts and bases. The map of old to new person ids is built first and used
// by the later steps. A failure midway leaves a partial copy, which the caller's transaction has
// to undo.
void TFRCI_08_02Unloder::CopyBody(int sourceId, int destinationId)
{
    // Only the document id changes in the body. Every other column, the authorised person's type
    // included, is taken over as stored.
    CopyRow(FTableName, "tranzit_doc_id", sourceId, {{"tranzit_doc_id", destinationId}});
    TCounterList* counters = GetCounterList();

    // Every person first gets its new id, so that a row can point to a higher
    // row stored after it (a consultant's chain is stored lowest first).
    std::map<int, int> personIds;
    // Keeps the parent as the source has it, or an invalid variant for none. It cannot be
    // translated yet, since the parent may come later in the query and have no new id so far.
    std::map<int, QVariant> parents;
    {
        const std::unique_ptr<TKVBQuery> persons =
            OpenParamQuery(QStringLiteral("select person_dtl_id, parent_person_dtl_id from pg_person_dtl_info "
                                          "where tranzit_doc_id = :P0 order by person_dtl_id"),
                           {sourceId});
        for (persons->First(); !persons->Eof(); persons->Next()) {
            const int id = persons->Fields(0).AsInteger();
            personIds[id] = counters->GetNextID(QStringLiteral("person_dtl_id"));
            parents[id] = persons->Fields(1).IsNull() ? QVariant() : QVariant(persons->Fields(1).AsInteger());
        }
    }
    for (const auto& [sourcePerson, copiedPerson] : personIds) {
        QVariant parent = parents.at(sourcePerson);
        // If source person 10 has parent 11 and they get the ids 50 and 51, the copy of 10 is
        // stored with parent 51. A parent that is not among the document's persons has no entry in
        // the map and keeps its old id.
        if (parent.isValid())
            if (const auto found = personIds.find(parent.toInt()); found != personIds.end())
                parent = found->second;
        CopyRow(PersonTable_FRCI_08_02Unloder, "person_dtl_id", sourcePerson,
                {{"person_dtl_id", copiedPerson}, {"tranzit_doc_id", destinationId}, {"parent_person_dtl_id", parent}});
    }

    // The rows that hang off a person: its documents, addresses and contacts.
    std::map<int, int> contactGroups;
    // The group map is declared outside the loop because contacts of different persons may share a
    // group. A map for each person would split such a group in the copy.
    for (const auto& [sourcePerson, copiedPerson] : personIds) {
        for (const int doc : Ids(QStringLiteral("select person_reg_doc_id from person_reg_docs where person_id = :P0 and "
                                                "person_type = 'RCI' order by person_reg_doc_id"),
                                 sourcePerson))
            CopyRow(QStringLiteral("person_reg_docs"), "person_reg_doc_id", doc,
                    {{"person_reg_doc_id", counters->GetNextID(QStringLiteral("person_reg_doc_id"))},
                     {"person_id", copiedPerson}});
        for (const int address : Ids(QStringLiteral("select pg_address_id from pg_address where person_dtl_id = :P0 "
                                                    "order by pg_address_id"),
                                     sourcePerson))
            CopyRow(QStringLiteral("pg_address"), "pg_address_id", address,
                    {{"pg_address_id", counters->GetNextID(QStringLiteral("pg_address_id"))},
                     {"person_dtl_id", copiedPerson}});
        // Queried here and not through Ids, because the group is needed along with the contact's
        // id.
        const std::unique_ptr<TKVBQuery> contacts =
            OpenParamQuery(QStringLiteral("select pg_contact_id, manager_contact_id from pg_contact where person_dtl_id = :P0 "
                                          "order by pg_contact_id"),
                           {sourcePerson});
        for (contacts->First(); !contacts->Eof(); contacts->Next()) {
            // The copy's contacts keep their groups, under group ids of their own.
            QVariant group;
            if (!contacts->Fields(1).IsNull()) {
                // try_emplace adds an entry only for a group not met before, and only then is a
                // new id taken. Contacts of groups 5, 5 and 9 thus get, say, 70, 70 and 71, and a
                // contact without a group keeps NULL.
                const auto [found, added] = contactGroups.try_emplace(contacts->Fields(1).AsInteger(), 0);
                if (added)
                    found->second = counters->GetNextID(QStringLiteral("manager_contact_id"));
                group = found->second;
            }
            CopyRow(QStringLiteral("pg_contact"), "pg_contact_id", contacts->Fields(0).AsInteger(),
                    {{"pg_contact_id", counters->GetNextID(QStringLiteral("pg_contact_id"))},
                     {"person_dtl_id", copiedPerson},
                     {"manager_contact_id", group}});
        }
    }

    // Identifiers point to their person, or for a security's codes to the
    // transit document; those of a person the file had no row for keep -1.
    {
        const std::unique_ptr<TKVBQuery> ids =
            OpenParamQuery(QStringLiteral("select pg_id_id, ref_id, block_type_code from pg_id where tranzit_doc_id = :P0 "
                                          "order by pg_id_id"),
                           {sourceId});
        for (ids->First(); !ids->Eof(); ids->Next()) {
            const int ref = ids->Fields(1).AsInteger();
            // The kind of a block is the third and fourth letter of its code; SI: a security's code.
            const bool securityCode = ids->Fields(2).AsString().mid(2, 2) == QLatin1String("SI");
            // The lookup may succeed by chance for a security's code, when a person has the same
            // number as the document, so the result counts only if the code is not a security's.
            const auto person = personIds.find(ref);
            // Copying document 7 to 8, with person 10 copied as 50: a reference to 10 becomes 50,
            // a security's reference to 7 becomes 8, and -1 fits neither case and stays -1.
            const int newRef = !securityCode && person != personIds.end() ? person->second
                               : ref == sourceId                          ? destinationId
                                                                          : ref;
            CopyRow(QStringLiteral("pg_id"), "pg_id_id", ids->Fields(0).AsInteger(),
                    {{"pg_id_id", counters->GetNextID(QStringLiteral("pg_id_id"))},
                     {"tranzit_doc_id", destinationId},
                     {"ref_id", newRef}});
        }
    }
    // Accounts and contract bases refer to nothing but the document, so a new id and the new
    // document id are all they need. Each pair is a table and its key column; another table of
    // this shape can be added to the list.
    for (const auto& [table, idColumn] :
         {std::pair{"pg_account", "pg_account_id"}, std::pair{"pg_based_info", "based_info_id"}}) {
        for (const int id : Ids(QStringLiteral("select %2 from %1 where tranzit_doc_id = :P0 order by %2")
                                    .arg(QLatin1String(table), QLatin1String(idColumn)),
                                sourceId))
            CopyRow(QLatin1String(table), idColumn, id,
                    {{idColumn, counters->GetNextID(QLatin1String(idColumn))}, {"tranzit_doc_id", destinationId}});
    }
}
