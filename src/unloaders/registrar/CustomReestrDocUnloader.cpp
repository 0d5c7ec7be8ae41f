/*
 * Carries a document between its database rows and an XML file in both directions, and copies its
 * rows to another document. Unloading opens the body row as FBodyQuery, lets SaveBody fill FXMLDoc
 * and then writes the file. Loading first inserts a body row holding only its key; the Load
 * methods then update that row through FWhere, while persons, based-on documents and owners become
 * rows of their own with ids from the counter list. FXMLDoc, FWhere and FBodyQuery are shared by
 * nearly all blocks, so these work only between the set-up and release done by UnloadToFile and
 * LoadFromFile. SaveBody, LoadBody and SaveHeaderExtra do little or nothing here and are the
 * places for a particular document's content.
 */
#include "unloaders/registrar/CustomReestrDocUnloader.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "documents/codes/PartadUtilBase.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/rows/DocumentRows.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/EntityTables.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDate>
#include <QDateTime>

#include <libxml/tree.h>

#include <memory>

namespace {

// Given to the field loaders and length checks when the target is a detail table. The loaders take
// an empty table name to mean the body table, FTableName.
const QString PersonTable = QStringLiteral("pg_person_dtl_info");
const QString RegDocTable = QStringLiteral("person_reg_docs");
const QString BasedInfoTable = QStringLiteral("pg_based_info");
const QString OwnersTable = QStringLiteral("pg_owners");

// The column's text; empty when the row has no such column.
QString Col(const TDataSet& row, const QString& name)
{
    // The null check lets the save blocks name a column that some body tables lack; the element
    // then simply gets empty text.
    const TField* field = row.FindField(name);
    return field ? field->AsString() : QString();
}

// The column as a date-time; null when the row has no such column or it is NULL.
QDateTime DateCol(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    return field && !field->IsNull() ? field->AsDateTime() : QDateTime();
}

// The column as a number written with "."; empty when absent or NULL.
QString NumberCol(const TDataSet& row, const QString& name)
{
    // NULL gives empty text and not "0", which is how SaveSecurity and SaveSettlementAmount tell a
    // missing amount from a zero one.
    const TField* field = row.FindField(name);
    return field && !field->IsNull() ? FloatToStrDot(field->AsFloat()) : QString();
}

// The column's text as an element's text: without control characters, which
// an XML text cannot carry. The entities of "&", "<" and ">" are the XML
// library's when it writes the element; putting them in here would write them
// twice.
QString FieldAsXmlText(const TDataSet& row, const QString& name)
{
    QString text = Col(row, name);
    // Tabs and line breaks lie below 0x20 as well and are removed, not replaced by a blank, so the
    // words on both sides of a line break run together.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    return text;
}

// A fixed-width column comes back padded with blanks that are no part of the value.
QString TrimmedRight(const QString& text)
{
    // Cuts blanks at the right end only: "OVD 5   " has 8 characters, end stops at 5, and the
    // inner blank stays. A text of nothing but blanks becomes empty.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// Not every body table has every column of the shared blocks (the request
// for a statement has no code_base_transactions nor common_id): a text for a
// column the table does not have is not stored, as it has never been.
bool HasColumn(const QString& tableName, const QString& fieldName)
{
    // Case is ignored, so the lower-case names used in this code also match a table description
    // written in capitals.
    for (const TEntityTableField& field : EntityTableDescFactory().GetTableDesc(tableName).Fields())
        if (field.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A date element "yyyy-mm-dd" of a detail row's insert.
QDate DateOf_CustomReestrDocUnloader(const QString& text)
{
    // The format must match the whole text: "2024-02-30" or a date followed by a time gives an
    // invalid QDate and raises EConvertError, so the caller's insert is not reached.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

// The element with its start and end tags as it stands in the document.
QString Markup(xmlDocPtr doc, xmlNodePtr node)
{
    // The buffer belongs to this function: its content is copied into the QString before it is
    // freed. Level 0 and format 0 ask libxml2 for no added indentation, which the character counts
    // in LoadAddInfo depend on.
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc, node, 0, 0);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

// The condition of one detail row.
QString RowWhere(const QString& idField, int id)
{
    // For person_dtl_id and 7 the result is "where person_dtl_id=7". The id stands in the text
    // itself because the condition is passed around as a string and appended to other statements;
    // being an int, it needs no quoting.
    return QStringLiteral("where %1=%2").arg(idField).arg(id);
}

} // namespace

TCustomReestrDocUnloader::TCustomReestrDocUnloader(const TUnloaderRegistration& registration)
    : TCustomDocUnloader(registration)
{
}

TCustomReestrDocUnloader::~TCustomReestrDocUnloader() = default;

// The number that person rows are filed under. They keep it in tranzit_doc_id even when it is the
// document id, so SavePersonDetails and LoadPersonDetails must both go through this method to find
// the same rows.
int TCustomReestrDocUnloader::KeyId() const
{
    return FKeyByDocId ? FDocId : FTranzitDocId;
}

xmlNodePtr TCustomReestrDocUnloader::Node(xmlNodePtr parent, const QString& path) const
{
    return FXMLDoc->NodeByName(parent, path);
}

// A missing element gives empty text, so the caller cannot tell it from one that is there but
// empty. Use MustText where the difference matters.
QString TCustomReestrDocUnloader::Text(xmlNodePtr parent, const QString& path) const
{
    const xmlNodePtr node = Node(parent, path);
    return node ? NodeText(node) : QString();
}

// Raises only when the element itself is missing, naming its full path. An element that is present
// but empty passes, and its text is returned as it is.
QString TCustomReestrDocUnloader::MustText(xmlNodePtr parent, const QString& path) const
{
    const xmlNodePtr node = Node(parent, path);
    if (!node)
        throw EXMLMustGetValue(QStringLiteral("Не найден элемент XML ") + TXMLDocHelper::GetNodePathName(parent, path));
    return NodeText(node);
}

// --- the frames ---

void TCustomReestrDocUnloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
    // Built after the base call, which receives the ids, because the condition is composed from
    // FDocId or FTranzitDocId. Every later statement on the body row relies on it.
    FWhere = FKeyByDocId ? RowWhere(QStringLiteral("doc_id"), FDocId) : RowWhere(QStringLiteral("tranzit_doc_id"), FTranzitDocId);
    CreateXMLDoc();
    FXMLDoc->PrepareBlank(FDocType, false, false);
    {
        // FBodyQuery only borrows the query owned by body. The clear object is declared later and
        // so destroyed first, which resets the pointer before the query is freed, also when
        // SaveBody raises. Outside this block the Save methods that read FBodyQuery must not be
        // called.
        const std::unique_ptr<TKVBQuery> body =
            OpenParamQuery(QStringLiteral("select * from %1 %2").arg(FTableName, FWhere), {});
        FBodyQuery = body.get();
        struct TClear
        {
            TDataSet*& query;
            ~TClear() { query = nullptr; }
        } clear{FBodyQuery};
        SaveBody();
    }
    // The save blocks append elements for empty columns too and leave it to this step to drop
    // them, so it has to run after the whole body is written and before the file is saved.
    FXMLDoc->RemoveEmptyNodes();
    FXMLDoc->SaveToFile(fileName, true);
    ReleaseXMLDoc();
}

void TCustomReestrDocUnloader::LoadFromFile(const QString& fileName, int docId, int tranzitDocId)
{
    TCustomDocUnloader::LoadFromFile(fileName, docId, tranzitDocId);
    FWhere = FKeyByDocId ? RowWhere(QStringLiteral("doc_id"), FDocId) : RowWhere(QStringLiteral("tranzit_doc_id"), FTranzitDocId);
    // Releases the parsed document on every way out, including an exception from a missing element
    // or a bad date in LoadBody.
    struct TRelease
    {
        TCustomReestrDocUnloader& unloader;
        ~TRelease() { unloader.ReleaseXMLDoc(); }
    } release{*this};
    BeginLoad(fileName);
    LoadBody();
}

// The body row must exist before any field is loaded: LoadIssuer and the field loaders address it
// through FWhere, and an update that matches no row would store nothing. At this point the row
// holds only its key.
void TCustomReestrDocUnloader::BeginLoad(const QString& fileName)
{
    if (FKeyByDocId)
        ExecParamSQL(QStringLiteral("insert into %1 (doc_id) values (:P0)").arg(FTableName), {FDocId});
    else
        ExecParamSQL(QStringLiteral("insert into %1 (tranzit_doc_id) values (:P0)").arg(FTableName), {FTranzitDocId});
    CreateXMLDoc();
    FXMLDoc->LoadFromFile(fileName, false);
}

// Reads nothing, so without other content a load leaves a body row with just its key.
void TCustomReestrDocUnloader::LoadBody() {}

void TCustomReestrDocUnloader::SaveBody()
{
    SaveRegistrarHeader();
}

void TCustomReestrDocUnloader::ReleaseXMLDoc()
{
    FreeXMLDoc();
}

// Copies the body, the persons with their registration documents, and the based-on rows from one
// transit document to another. Both ids are compared with tranzit_doc_id, whatever FKeyByDocId
// says. Every detail row gets a fresh id from the counter list, and the source rows are only read.
void TCustomReestrDocUnloader::CopyBody(int sourceId, int destinationId)
{
    const QString bodySelect = QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(FTableName);
    const std::unique_ptr<TKVBQuery> sourceBody = OpenParamQuery(bodySelect, {sourceId});
    // A source without a body row is no error: the body is skipped and its persons and based-on
    // rows are still copied.
    if (!sourceBody->IsEmpty()) {
        const std::unique_ptr<TKVBQuery> body = OpenParamQuery(bodySelect, {destinationId});
        body->Append();
        CopyRecord(*body, *sourceBody);
        // Set after CopyRecord so that the destination id replaces whatever key came over with the
        // source record. The detail rows below follow the same order for the same reason.
        body->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
        body->Post();
    }

    const std::unique_ptr<TKVBQuery> persons = OpenParamQuery(
        QStringLiteral("select * from pg_person_dtl_info where tranzit_doc_id = :P0 order by person_dtl_id"), {sourceId});
    const std::unique_ptr<TKVBQuery> newPersons =
        OpenParamQuery(QStringLiteral("select * from pg_person_dtl_info where tranzit_doc_id = :P0"), {destinationId});
    for (persons->First(); !persons->Eof(); persons->Next()) {
        // Taken before the documents are copied, because the new person_reg_docs rows have to
        // point at the new person and not at the source one.
        const int personId = GetCounterList()->GetNextID(QStringLiteral("person_dtl_id"));
        newPersons->Append();
        CopyRecord(*newPersons, *persons);
        newPersons->FieldByName(QStringLiteral("person_dtl_id")).SetValue(personId);
        newPersons->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
        newPersons->Post();
        // The id comes from the source person, while newDocs below is opened for the new one. Only
        // documents with one of the four listed person types are copied; rows of another type
        // under the same person_id stay behind.
        const std::unique_ptr<TKVBQuery> docs =
            OpenParamQuery(QStringLiteral("select * from person_reg_docs where person_id = :P0 "
                                          "and person_type in ('D', 'R', 'S', 'C') order by person_reg_doc_id"),
                           {persons->FieldByName(QStringLiteral("person_dtl_id")).AsInteger()});
        const std::unique_ptr<TKVBQuery> newDocs =
            OpenParamQuery(QStringLiteral("select * from person_reg_docs where person_id = :P0"), {personId});
        for (docs->First(); !docs->Eof(); docs->Next()) {
            newDocs->Append();
            CopyRecord(*newDocs, *docs);
            newDocs->FieldByName(QStringLiteral("person_reg_doc_id"))
                .SetValue(GetCounterList()->GetNextID(QStringLiteral("person_reg_doc_id")));
            newDocs->FieldByName(QStringLiteral("person_id")).SetValue(personId);
            newDocs->Post();
        }
    }

    // The select is shared by both queries, and only the source side is ordered. Reading in id
    // order makes the new ids rise in the same sequence, which keeps the order SaveBasedInfo
    // writes.
    const QString basedSelect = QStringLiteral("select * from pg_based_info where tranzit_doc_id = :P0");
    const std::unique_ptr<TKVBQuery> based = OpenParamQuery(basedSelect + QStringLiteral(" order by based_info_id"), {sourceId});
    const std::unique_ptr<TKVBQuery> newBased = OpenParamQuery(basedSelect, {destinationId});
    for (based->First(); !based->Eof(); based->Next()) {
        newBased->Append();
        CopyRecord(*newBased, *based);
        newBased->FieldByName(QStringLiteral("based_info_id"))
            .SetValue(GetCounterList()->GetNextID(QStringLiteral("based_info_id")));
        newBased->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
        newBased->Post();
    }
}

// --- field loaders ---

void TCustomReestrDocUnloader::LoadStrField(xmlNodePtr parent, const QString& nodeName, const QString& fieldName,
                                            int maxLength, const QString& where, const QString& tableName)
{
    // An empty where and an empty table name stand for the body row. For a detail row both must be
    // given together, since FWhere names the body's key and not the detail's id.
    const QString table = tableName.isEmpty() ? FTableName : tableName;
    if (!HasColumn(table, fieldName))
        return;
    QString text;
    StoreNodeTextToField(*FXMLDoc, parent, nodeName, text, maxLength, where.isEmpty() ? FWhere : where, fieldName, table);
}

// For amounts that the save side reads back as floating-point numbers, such as nominal_value and
// deal_amount. HasColumn is not consulted here, so the table has to have the column.
void TCustomReestrDocUnloader::LoadNumField(xmlNodePtr parent, const QString& nodeName, const QString& fieldName,
                                            const QString& where, const QString& tableName)
{
    StoreNodeNumberToField(*FXMLDoc, parent, nodeName, where.isEmpty() ? FWhere : where, fieldName,
                           tableName.isEmpty() ? FTableName : tableName);
}

// For the quantity and fraction columns, which SaveQuantity reads back as text and normalizes.
// Keep the two number loaders matched with the way the column is saved.
void TCustomReestrDocUnloader::LoadNumTextField(xmlNodePtr parent, const QString& nodeName, const QString& fieldName,
                                                const QString& where, const QString& tableName)
{
    StoreNodeNumberTextToField(*FXMLDoc, parent, nodeName, where.isEmpty() ? FWhere : where, fieldName,
                               tableName.isEmpty() ? FTableName : tableName);
}

// Falls back to the body row and body table in the same way as the other loaders. LoadSecurity and
// LoadStatementInfo use it for elements that hold the date directly; LoadDocLink points it at the
// inner date element.
void TCustomReestrDocUnloader::LoadDateField(xmlNodePtr parent, const QString& nodeName, const QString& fieldName,
                                             const QString& where, const QString& tableName)
{
    StoreNodeDateToField(*FXMLDoc, parent, nodeName, where.isEmpty() ? FWhere : where, fieldName,
                         tableName.isEmpty() ? FTableName : tableName);
}

// For text that the caller has already taken out of the document and reworked, as LoadAddInfo
// does. The column check and the fallbacks are those of LoadStrField.
void TCustomReestrDocUnloader::LoadTextValue(const QString& text, const QString& fieldName, const QString& where,
                                             const QString& tableName)
{
    const QString table = tableName.isEmpty() ? FTableName : tableName;
    if (!HasColumn(table, fieldName))
        return;
    QString stored;
    StoreTextToField(text, table, fieldName, stored, 0, where.isEmpty() ? FWhere : where);
}

// --- writing helpers ---

xmlNodePtr TCustomReestrDocUnloader::AppendPath(xmlNodePtr parent, const QString& path, const QString& text)
{
    // Only the last name is always appended; the containers before it are looked up and reused.
    // Writing "id/id" and then "id/issuer" therefore puts both leaves into one id element, whereas
    // the same path written twice gives two leaves. A path without a slash appends straight to the
    // parent.
    QStringList names = path.split(QLatin1Char('/'));
    const QString leaf = names.takeLast();
    const xmlNodePtr container = names.isEmpty() ? parent : FXMLDoc->ForceNodes(parent, names, true);
    return FXMLDoc->AppendChild(container, leaf, text);
}

// An invalid date, which is what DateCol returns for NULL, writes no element at all and gives
// null. With wrap the date goes into an inner date element, and that inner node is the one
// returned.
xmlNodePtr TCustomReestrDocUnloader::WriteDateNode(xmlNodePtr parent, const QString& nodeName, bool wrap,
                                                   const QDateTime& date)
{
    if (!date.isValid())
        return nullptr;
    xmlNodePtr node = FXMLDoc->AppendChild(parent, nodeName);
    if (wrap)
        node = FXMLDoc->AppendChild(node, QStringLiteral("date"));
    FXMLDoc->SetISODate(node, date.date());
    return node;
}

// The default replaces only text that is really empty; a column holding blanks is written as it
// stands. With an empty default, as for common_id, an empty element is left for RemoveEmptyNodes.
xmlNodePtr TCustomReestrDocUnloader::SaveFieldOrDefault(xmlNodePtr parent, const QString& nodeName,
                                                        const QString& defaultText, const QString& fieldName,
                                                        const TDataSet& query)
{
    const QString text = Col(query, fieldName);
    return FXMLDoc->AppendChild(parent, nodeName, text.isEmpty() ? defaultText : text);
}

// --- header and issuer ---

void TCustomReestrDocUnloader::SaveRegistrarHeader()
{
    const xmlNodePtr root = FXMLDoc->Root();
    // FVersion is written once, in one of two places: as the root's attribute, with the version
    // element fixed at "1", or as the text of that element when there is no attribute.
    if (FVersionInRootAttr)
        FXMLDoc->AddAttribute(root, QStringLiteral("version"), FVersion);
    FXMLDoc->AppendChild(root, QStringLiteral("version"), FVersionInRootAttr ? QStringLiteral("1") : FVersion);
    const xmlNodePtr header = FXMLDoc->AppendChild(root, QStringLiteral("header"));
    // Number and date are looked up by the document id even when the body row is keyed by the
    // transit id, so FDocId has to be set in both cases.
    FXMLDoc->AppendChild(header, QStringLiteral("doc_num"), GetDocNum(FDocId));
    WriteDateNode(header, QStringLiteral("doc_date"), true, GetDocDate(FDocId));
    SaveHeaderExtra(header);
}

// Called as the last step of the header, so whatever is added here stands after doc_date.
void TCustomReestrDocUnloader::SaveHeaderExtra(xmlNodePtr) {}

// Reads the open body row and therefore works only while SaveBody runs. The agency in id/issuer is
// a constant and not a column, which is why LoadIssuer does not read it back.
void TCustomReestrDocUnloader::SaveIssuer()
{
    const xmlNodePtr issuer = FXMLDoc->AppendChild(FXMLDoc->Root(), QStringLiteral("issuer"));
    AppendPath(issuer, QStringLiteral("id/id"), Col(*FBodyQuery, QStringLiteral("issuer_code")));
    AppendPath(issuer, QStringLiteral("id/issuer"), QStringLiteral("FCSM"));
    FXMLDoc->AppendChild(issuer, QStringLiteral("name"), Col(*FBodyQuery, QStringLiteral("issuer_name")));
}

// Code and name are both required. They are read and checked against their column lengths before
// the single update, so a refused value leaves both columns untouched. There is no HasColumn
// check, so the body table must have both columns.
void TCustomReestrDocUnloader::LoadIssuer(xmlNodePtr issuer)
{
    const QString code = MustText(issuer, QStringLiteral("id/id"));
    const QString name = MustText(issuer, QStringLiteral("name"));
    RefuseTooLongForColumn(FTableName, QStringLiteral("issuer_code"), code);
    RefuseTooLongForColumn(FTableName, QStringLiteral("issuer_name"), name);
    ExecParamSQL(QStringLiteral("update %1 set issuer_code = :P0, issuer_name = :P1 %2").arg(FTableName, FWhere),
                 {code, name});
}

// --- persons ---

void TCustomReestrDocUnloader::SavePersonDetails(xmlNodePtr parent, const QString& personType, const QString& holderName)
{
    // With several rows of the type the one with the lowest person_dtl_id is written, since the
    // query is ordered and only its first row is read.
    const std::unique_ptr<TKVBQuery> person =
        OpenParamQuery(QStringLiteral("select * from pg_person_dtl_info where tranzit_doc_id = :P0 "
                                      "and person_type = :P1 order by person_dtl_id"),
                       {KeyId(), personType});
    // A document without this person cannot be written: the exception leaves SaveBody before
    // UnloadToFile reaches SaveToFile, so no file is saved.
    if (person->IsEmpty())
        throw ELoadOrder(FormatText(
            QStringLiteral("Неправильно сформирован документ, нет описания лица типа [%s] в таблице [pg_person_dtl_info]"),
            {personType}));
    const TDataSet& row = *person;
    const QString accountNumber = Col(row, QStringLiteral("account_number"));
    AppendPath(parent, QStringLiteral("account_dtls/account_id/id"), accountNumber);
    // The issuer is written only beside a real account number. For a blank number it would
    // otherwise remain as an account_id that names an issuer and no id.
    if (!accountNumber.trimmed().isEmpty())
        AppendPath(parent, QStringLiteral("account_dtls/account_id/issuer"), FDefaultIdIssuer);
    AppendPath(parent, QStringLiteral("account_dtls/account_type"), Col(row, QStringLiteral("account_type")));

    const xmlNodePtr holder = FXMLDoc->AppendChild(parent, holderName);
    const QString adId = Col(row, QStringLiteral("ad_id"));
    const QString adIssuer = Col(row, QStringLiteral("ad_issuer"));
    const QString adScheme = Col(row, QStringLiteral("ad_scheme_name"));
    AppendPath(holder, QStringLiteral("id/id"), adId.isEmpty() ? FDefaultIdIssuer : adId);
    // One qualifier is written, in this order of preference: the stored issuer, then the scheme
    // name, then the default issuer. With both ad_issuer and ad_scheme_name filled, the scheme
    // name does not reach the file.
    if (!adIssuer.isEmpty())
        AppendPath(holder, QStringLiteral("id/issuer"), adIssuer);
    else if (adScheme.isEmpty())
        AppendPath(holder, QStringLiteral("id/issuer"), FDefaultIdIssuer);
    else
        AppendPath(holder, QStringLiteral("id/scheme_name"), adScheme);
    FXMLDoc->AppendChild(holder, QStringLiteral("name"), Col(row, QStringLiteral("person_name")));
    FXMLDoc->AppendChild(holder, QStringLiteral("short_name"), Col(row, QStringLiteral("short_name")));
    FXMLDoc->AppendChild(holder, QStringLiteral("ogrn"), Col(row, QStringLiteral("ogrn")));
    SaveAddress(holder, row, QStringLiteral("postal_index"));
    const QString firmOrPerson = Col(row, QStringLiteral("firm_or_person"));
    FXMLDoc->AppendChild(holder, QStringLiteral("individual_or_entity"), firmOrPerson);
    // The kind decides which documents follow, and any other value, an empty one included, stops
    // the unload. LoadPersonDetails stores LEGL when the file gives no kind, so persons loaded
    // that way pass this test.
    if (firmOrPerson == QLatin1String("LEGL"))
        SavePersonEntityDocs(holder, personType);
    else if (firmOrPerson == QLatin1String("INDV"))
        SavePersonIndividualDoc(holder, personType);
    else
        throw ELoadOrder(FormatText(QStringLiteral("Не указан тип лица [%s] в таблице [pg_person_dtl_info]"), {personType}));
}

namespace {

// Finds the documents from the document key and person type, so callers need no person_dtl_id. The
// type is compared in both tables through the one parameter :P1, because a document row carries
// its own person_type beside the person's id.
std::unique_ptr<TKVBQuery> PersonRegDocs(int keyId, const QString& personType)
{
    return OpenParamQuery(QStringLiteral("select pd.* from pg_person_dtl_info pi inner join person_reg_docs pd "
                                         "on pi.person_dtl_id = pd.person_id where pi.tranzit_doc_id = :P0 "
                                         "and pi.person_type = :P1 and pd.person_type = :P1 order by pd.person_reg_doc_id"),
                          {keyId, personType});
}

} // namespace

// Writes one entity_reg_dtls per document, and nothing when there is none. The tag that holds the
// type code comes from FRegDocTypeTag; LoadPersonDetails looks for the same tag and treats it as
// required, so both sides must run with the same setting.
void TCustomReestrDocUnloader::SavePersonEntityDocs(xmlNodePtr holder, const QString& personType)
{
    const std::unique_ptr<TKVBQuery> docs = PersonRegDocs(KeyId(), personType);
    for (docs->First(); !docs->Eof(); docs->Next()) {
        const xmlNodePtr entity = FXMLDoc->AppendChild(holder, QStringLiteral("entity_reg_dtls"));
        AppendPath(entity, QStringLiteral("reg_doc_type/") + FRegDocTypeTag, Col(*docs, QStringLiteral("doc_type")));
        AppendPath(entity, QStringLiteral("reg_doc_type/narrative"), Col(*docs, QStringLiteral("doc_type_name")));
        FXMLDoc->AppendChild(entity, QStringLiteral("reg_num"), Col(*docs, QStringLiteral("doc_num")));
        FXMLDoc->AppendChild(entity, QStringLiteral("reg_doc_part"), Col(*docs, QStringLiteral("doc_ser")));
        WriteDateNode(entity, QStringLiteral("date_of_incorporation"), false, DateCol(*docs, QStringLiteral("doc_date")));
        FXMLDoc->AppendChild(entity, QStringLiteral("reg_org"), Col(*docs, QStringLiteral("org")));
    }
}

// Only the first document by person_reg_doc_id is written, unlike the entity case, where each one
// gets an element. A person without documents is accepted. The place is trimmed because its column
// comes back padded with blanks.
void TCustomReestrDocUnloader::SavePersonIndividualDoc(xmlNodePtr holder, const QString& personType)
{
    const std::unique_ptr<TKVBQuery> docs = PersonRegDocs(KeyId(), personType);
    if (docs->IsEmpty())
        return;
    docs->First();
    const xmlNodePtr document = FXMLDoc->AppendChild(holder, QStringLiteral("individual_document"));
    AppendPath(document, QStringLiteral("doc_type/individual_document_type_code"), Col(*docs, QStringLiteral("doc_type")));
    AppendPath(document, QStringLiteral("doc_type/narrative"), Col(*docs, QStringLiteral("doc_type_name")));
    FXMLDoc->AppendChild(document, QStringLiteral("doc_ser"), Col(*docs, QStringLiteral("doc_ser")));
    FXMLDoc->AppendChild(document, QStringLiteral("doc_num"), Col(*docs, QStringLiteral("doc_num")));
    WriteDateNode(document, QStringLiteral("doc_date"), false, DateCol(*docs, QStringLiteral("doc_date")));
    FXMLDoc->AppendChild(document, QStringLiteral("org"), Col(*docs, QStringLiteral("org")));
    FXMLDoc->AppendChild(document, QStringLiteral("place"), TrimmedRight(Col(*docs, QStringLiteral("doc_place"))));
}

// The row may be a person or a block type, as long as it uses these column names; the name of the
// postal code column is passed in. The three calls share one address/partad element, since
// AppendPath reuses containers.
void TCustomReestrDocUnloader::SaveAddress(xmlNodePtr parent, const TDataSet& row, const QString& indexField)
{
    AppendPath(parent, QStringLiteral("address/partad/country"), Col(row, QStringLiteral("country")));
    AppendPath(parent, QStringLiteral("address/partad/index"), Col(row, indexField));
    AppendPath(parent, QStringLiteral("address/partad/address"), Col(row, QStringLiteral("address")));
}

// Inserts a person row holding only its keys, fills its columns one by one, and then adds the
// identity documents that fit the person's kind. Each call makes a new row, so calling it twice
// for the same element would store the person twice.
void TCustomReestrDocUnloader::LoadPersonDetails(xmlNodePtr parent, const QString& personType, const QString& holderName)
{
    const int personId = GetCounterList()->GetNextID(QStringLiteral("person_dtl_id"));
    ExecParamSQL(QStringLiteral("insert into pg_person_dtl_info (person_dtl_id, tranzit_doc_id, person_type) "
                                "values (:P0, :P1, :P2)"),
                 {personId, KeyId(), personType});
    // Every loader call for the person must pass this condition; without it the value would go to
    // the body row.
    const QString where = RowWhere(QStringLiteral("person_dtl_id"), personId);
    const QString h = holderName + QLatin1Char('/');
    // Paths are relative to the parent element, with h adding the holder: for account_holder the
    // ogrn is read from "account_holder/ogrn". The pairs mirror what SavePersonDetails writes, so
    // a field added on one side needs its partner on the other.
    const struct
    {
        QString path;
        const char* field;
        int limit;
    } fields[] = {
        {QStringLiteral("account_dtls/account_type"), "account_type", 2},
        {QStringLiteral("account_dtls/account_id/id"), "account_number", 35},
        {h + QStringLiteral("id/id"), "ad_id", 35},
        {h + QStringLiteral("id/issuer"), "ad_issuer", 4},
        {h + QStringLiteral("id/scheme_name"), "ad_scheme_name", 4},
        {h + QStringLiteral("name"), "person_name", 254},
        {h + QStringLiteral("short_name"), "short_name", 254},
        {h + QStringLiteral("ogrn"), "ogrn", 13},
        {h + QStringLiteral("address/partad/country"), "country", 2},
        {h + QStringLiteral("address/partad/index"), "postal_index", 16},
        {h + QStringLiteral("address/partad/address"), "address", 254},
    };
    for (const auto& f : fields)
        LoadStrField(parent, f.path, QLatin1String(f.field), f.limit, where, PersonTable);

    const xmlNodePtr kind = Node(parent, h + QStringLiteral("individual_or_entity"));
    // A file that does not state the kind is taken to describe a legal entity. The method then
    // ends here, so no registration documents are read for such a person, even if the holder
    // contains some.
    if (!kind) {
        ExecParamSQL(QStringLiteral("update pg_person_dtl_info set firm_or_person = 'LEGL' %1").arg(where), {});
        return;
    }
    LoadStrField(parent, h + QStringLiteral("individual_or_entity"), QStringLiteral("firm_or_person"), 0, where, PersonTable);

    // The limit for the document type narrative depends on the kind of document being loaded: 60
    // characters for dtOrder and 254 for the others.
    const int narrativeLimit = GetDocType(FDocId) == dtOrder ? 60 : 254;
    const QString insert = QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, "
                                          "doc_type, doc_num, doc_date, org) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6)");
    // Reads and checks all the required values before it takes an id and inserts, so a missing
    // element, a bad date or an overlong text leaves no half-filled document row. It returns the
    // condition for the new row, which the callers use to add the optional columns.
    auto insertDoc = [&](xmlNodePtr element, const QString& typePath, const QString& numPath, const QString& datePath,
                         const QString& orgPath) {
        const QString type = MustText(element, typePath);
        const QString num = MustText(element, numPath);
        const QDate date = DateOf_CustomReestrDocUnloader(MustText(element, datePath));
        const QString org = MustText(element, orgPath);
        RefuseTooLongForColumn(RegDocTable, QStringLiteral("doc_type"), type);
        RefuseTooLongForColumn(RegDocTable, QStringLiteral("doc_num"), num);
        RefuseTooLongForColumn(RegDocTable, QStringLiteral("org"), org);
        const int docId = GetCounterList()->GetNextID(QStringLiteral("person_reg_doc_id"));
        ExecParamSQL(insert, {docId, personId, personType, type, num, date, org});
        return RowWhere(QStringLiteral("person_reg_doc_id"), docId);
    };
    // Every kind except INDV takes this branch, including values that SavePersonDetails would
    // later refuse.
    if (NodeText(kind) != QLatin1String("INDV")) {
        const QString name = QStringLiteral("entity_reg_dtls");
        // Starts at the first entity_reg_dtls and goes on through its siblings. Other elements of
        // the holder may stand between or after them, hence the name check.
        for (xmlNodePtr entity = Node(parent, h + name); entity; entity = NextElement(entity)) {
            if (NodeName(entity) != name)
                continue;
            const QString docWhere = insertDoc(entity, QStringLiteral("reg_doc_type/") + FRegDocTypeTag,
                                               QStringLiteral("reg_num"), QStringLiteral("date_of_incorporation"),
                                               QStringLiteral("reg_org"));
            LoadStrField(entity, QStringLiteral("reg_doc_part"), QStringLiteral("doc_ser"), 35, docWhere, RegDocTable);
            LoadStrField(entity, QStringLiteral("reg_doc_type/narrative"), QStringLiteral("doc_type_name"),
                         narrativeLimit, docWhere, RegDocTable);
        }
    } else if (const xmlNodePtr document = Node(parent, h + QStringLiteral("individual_document"))) {
        // Only one individual_document is read. When the element is missing the person is kept
        // without a document and no error is raised; when it is there, its type, number, date and
        // organisation are required.
        const QString docWhere = insertDoc(document, QStringLiteral("doc_type/individual_document_type_code"),
                                           QStringLiteral("doc_num"), QStringLiteral("doc_date"), QStringLiteral("org"));
        LoadStrField(document, QStringLiteral("doc_ser"), QStringLiteral("doc_ser"), 35, docWhere, RegDocTable);
        LoadStrField(document, QStringLiteral("doc_type/narrative"), QStringLiteral("doc_type_name"), narrativeLimit,
                     docWhere, RegDocTable);
        LoadStrField(document, QStringLiteral("place"), QStringLiteral("doc_place"), 128, docWhere, RegDocTable);
    }
}

// --- transaction ---

void TCustomReestrDocUnloader::SaveTransaction(xmlNodePtr parent, const QString& counterpartyType)
{
    // The elements appear in the file in the order of the calls below, because each helper appends
    // at the end of the transaction. Moving a call moves its element.
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr transaction = FXMLDoc->AppendChild(parent, QStringLiteral("transaction"));
    SaveFieldOrDefault(transaction, QStringLiteral("transaction_type"), QStringLiteral("DELI"),
                       QStringLiteral("transaction_type"), body);
    SaveFieldOrDefault(transaction, QStringLiteral("code_base_transactions"), QString(),
                       QStringLiteral("code_base_transactions"), body);
    SaveSecurity(transaction, body);
    SaveQuantity(transaction);
    SaveFieldOrDefault(transaction, QStringLiteral("block_indicator"), QStringLiteral("No"),
                       QStringLiteral("block_indicator"), body);
    // Every version from FCDR_13_01 on carries the block types with the
    // pledgees, so a later version writes what the transit document holds.
    if (PartadVersionFromText(FVersion) >= pvFCDR_13_01) {
        // FWhere is reused as it is, so block_type rows are found by the same key column and id as
        // the body row. Ordering by ol_block_type_id keeps the output stable between runs.
        const std::unique_ptr<TKVBQuery> blockTypes =
            OpenParamQuery(QStringLiteral("select * from block_type %1 order by ol_block_type_id").arg(FWhere), {});
        SaveBlockTypes(transaction, *blockTypes);
    }
    SaveSettlementAmount(transaction, body);
    const xmlNodePtr contragent = FXMLDoc->AppendChild(transaction, QStringLiteral("contragent"));
    // The counterparty is required on this side: SavePersonDetails raises when the document has no
    // person of the given type.
    SavePersonDetails(contragent, counterpartyType, QStringLiteral("account_holder"));
    SaveBasedInfo(transaction);
    SaveFieldOrDefault(transaction, QStringLiteral("common_id"), QString(), QStringLiteral("common_id"), body);
    SaveOwners(transaction);
}

// A missing transaction is accepted and leaves the body columns as they were. The parts inside it
// are optional too, but a based_info that is present must be complete. The body row has to be
// inserted first, since most of the calls update it.
void TCustomReestrDocUnloader::LoadTransaction(xmlNodePtr parent, const QString& counterpartyType)
{
    const xmlNodePtr transaction = Node(parent, QStringLiteral("transaction"));
    if (!transaction)
        return;
    LoadStrField(transaction, QStringLiteral("transaction_type"), QStringLiteral("transaction_type"), 4);
    LoadStrField(transaction, QStringLiteral("code_base_transactions"), QStringLiteral("code_base_transactions"), 4);
    if (const xmlNodePtr security = Node(transaction, QStringLiteral("security")))
        LoadSecurity(security);
    LoadNumTextField(transaction, QStringLiteral("quantity/units"), QStringLiteral("quantity_bcd"));
    LoadNumTextField(transaction, QStringLiteral("quantity/fraction/numerator"), QStringLiteral("fraction_numerator"));
    LoadNumTextField(transaction, QStringLiteral("quantity/fraction/denominator"), QStringLiteral("fraction_denominator"));
    LoadStrField(transaction, QStringLiteral("block_indicator"), QStringLiteral("block_indicator"), 3);
    LoadBlockType(transaction);
    LoadSettlementAmount(transaction);
    // Without a contragent no person row is created. SaveTransaction insists on one, so a document
    // loaded this way needs its counterparty added before it can be unloaded.
    if (const xmlNodePtr contragent = Node(transaction, QStringLiteral("contragent")))
        LoadPersonDetails(contragent, counterpartyType, QStringLiteral("account_holder"));
    LoadBasedInfo(transaction);
    LoadStrField(transaction, QStringLiteral("common_id"), QStringLiteral("common_id"), 16);
    LoadOwners(transaction);
}

// --- security, quantity, settlement amount ---

void TCustomReestrDocUnloader::SaveSecurity(xmlNodePtr parent, const TDataSet& query)
{
    // Element and column names cross here: the element security_classification comes from the
    // column security_type, while the element security_type comes from sec_type_name. LoadSecurity
    // has the same crossing, and the two must be changed together.
    const xmlNodePtr security = FXMLDoc->AppendChild(parent, QStringLiteral("security"));
    FXMLDoc->AppendChild(security, QStringLiteral("security_classification"), Col(query, QStringLiteral("security_type")));
    FXMLDoc->AppendChild(security, QStringLiteral("security_category"), Col(query, QStringLiteral("issue_category")));
    FXMLDoc->AppendChild(security, QStringLiteral("security_type"), Col(query, QStringLiteral("sec_type_name")));
    AppendPath(security, QStringLiteral("nominal_value/ccy_code"), Col(query, QStringLiteral("nom_currency_code")));
    const QString nominal = NumberCol(query, QStringLiteral("nominal_value"));
    // The amount is left out when the column is NULL, but a stored zero is still written, because
    // NumberCol gives empty text only for a missing value.
    if (!nominal.isEmpty())
        AppendPath(security, QStringLiteral("nominal_value/amount"), nominal);
    FXMLDoc->AppendChild(security, QStringLiteral("state_reg_num"), Col(query, QStringLiteral("state_reg_num")));
    WriteDateNode(security, QStringLiteral("state_reg_date"), false, DateCol(query, QStringLiteral("state_reg_date")));
    FXMLDoc->AppendChild(security, QStringLiteral("ISIN_identifier"), Col(query, QStringLiteral("isin_code")));
    const QString issueCode = Col(query, QStringLiteral("issue_code"));
    // The fixed issuer accompanies a code only. Written on its own, it would survive the removal
    // of empty nodes and leave a proprietary code without an id.
    if (!issueCode.isEmpty()) {
        AppendPath(security, QStringLiteral("proprietary_security_code/id"), issueCode);
        AppendPath(security, QStringLiteral("proprietary_security_code/issuer"), QStringLiteral("KVBR"));
    }
}

// Fills the body columns that SaveSecurity reads; each text has its own length limit. The issuer
// of the proprietary code is not stored, as the save side writes a constant for it.
void TCustomReestrDocUnloader::LoadSecurity(xmlNodePtr security)
{
    LoadStrField(security, QStringLiteral("security_classification"), QStringLiteral("security_type"), 4);
    LoadStrField(security, QStringLiteral("state_reg_num"), QStringLiteral("state_reg_num"), 20);
    LoadStrField(security, QStringLiteral("security_category"), QStringLiteral("issue_category"), 4);
    LoadStrField(security, QStringLiteral("security_type"), QStringLiteral("sec_type_name"), 120);
    LoadStrField(security, QStringLiteral("ISIN_identifier"), QStringLiteral("isin_code"), 12);
    LoadDateField(security, QStringLiteral("state_reg_date"), QStringLiteral("state_reg_date"));
    LoadStrField(security, QStringLiteral("proprietary_security_code/id"), QStringLiteral("issue_code"), 0);
    LoadNumField(security, QStringLiteral("nominal_value/amount"), QStringLiteral("nominal_value"));
    LoadStrField(security, QStringLiteral("nominal_value/ccy_code"), QStringLiteral("nom_currency_code"), 3);
}

// Units and fraction are judged separately, and blanks count as empty. Blank units with numerator
// 1 and denominator 3 give a quantity holding only the fraction. If either half of the fraction is
// filled, both are written. With nothing filled there is no quantity element.
void TCustomReestrDocUnloader::SaveQuantity(xmlNodePtr parent)
{
    const QString units = Col(*FBodyQuery, QStringLiteral("quantity_bcd"));
    const QString numerator = Col(*FBodyQuery, QStringLiteral("fraction_numerator"));
    const QString denominator = Col(*FBodyQuery, QStringLiteral("fraction_denominator"));
    const bool hasUnits = !units.trimmed().isEmpty();
    const bool hasFraction = !numerator.trimmed().isEmpty() || !denominator.trimmed().isEmpty();
    if (!hasUnits && !hasFraction)
        return;
    const xmlNodePtr quantity = FXMLDoc->AppendChild(parent, QStringLiteral("quantity"));
    if (hasUnits)
        FXMLDoc->AppendChild(quantity, QStringLiteral("units"), NormalizeNumberText(units, QLatin1Char('.')));
    if (hasFraction) {
        AppendPath(quantity, QStringLiteral("fraction/numerator"), NormalizeNumberText(numerator, QLatin1Char('.')));
        AppendPath(quantity, QStringLiteral("fraction/denominator"), NormalizeNumberText(denominator, QLatin1Char('.')));
    }
}

// The currency is written even when the amount is NULL, so a settlement_amount may hold a currency
// code alone.
void TCustomReestrDocUnloader::SaveSettlementAmount(xmlNodePtr parent, const TDataSet& query)
{
    const xmlNodePtr amount = FXMLDoc->AppendChild(parent, QStringLiteral("settlement_amount"));
    FXMLDoc->AppendChild(amount, QStringLiteral("ccy_code"), Col(query, QStringLiteral("deal_currency_code")));
    const QString value = NumberCol(query, QStringLiteral("deal_amount"));
    if (!value.isEmpty())
        FXMLDoc->AppendChild(amount, QStringLiteral("amount"), value);
}

// Number and currency go to the body row independently of each other. The columns are those
// SaveSettlementAmount reads, deal_amount and deal_currency_code.
void TCustomReestrDocUnloader::LoadSettlementAmount(xmlNodePtr parent)
{
    LoadNumField(parent, QStringLiteral("settlement_amount/amount"), QStringLiteral("deal_amount"));
    LoadStrField(parent, QStringLiteral("settlement_amount/ccy_code"), QStringLiteral("deal_currency_code"), 3);
}

// --- based-on documents and owners ---

void TCustomReestrDocUnloader::SaveBasedInfo(xmlNodePtr parent)
{
    // The rows are looked up by FTranzitDocId and not by KeyId(), matching the key LoadBasedInfo
    // inserts. The order by id keeps the documents in the sequence in which they were loaded.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select * from pg_based_info where tranzit_doc_id = :P0 order by based_info_id"), {FTranzitDocId});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const xmlNodePtr based = FXMLDoc->AppendChild(parent, QStringLiteral("based_info"));
        AppendPath(based, QStringLiteral("contract_type/contract_code"), Col(*rows, QStringLiteral("contract_code")));
        AppendPath(based, QStringLiteral("contract_type/narrative"), Col(*rows, QStringLiteral("narrative")));
        FXMLDoc->AppendChild(based, QStringLiteral("doc_num"), Col(*rows, QStringLiteral("doc_num")));
        WriteDateNode(based, QStringLiteral("doc_date"), false, DateCol(*rows, QStringLiteral("doc_date")));
    }
}

// Each based_info child becomes a row of its own. Contract code, number and date are required and
// checked before an id is taken, so a faulty element stops the load before its row is inserted.
// Rows of earlier elements are already in the table by then.
void TCustomReestrDocUnloader::LoadBasedInfo(xmlNodePtr parent)
{
    const QString name = QStringLiteral("based_info");
    for (xmlNodePtr based = FirstChildElement(parent); based; based = NextElement(based)) {
        if (NodeName(based) != name)
            continue;
        const QString code = MustText(based, QStringLiteral("contract_type/contract_code"));
        const QString num = MustText(based, QStringLiteral("doc_num"));
        const QDate date = DateOf_CustomReestrDocUnloader(MustText(based, QStringLiteral("doc_date")));
        RefuseTooLongForColumn(BasedInfoTable, QStringLiteral("contract_code"), code);
        RefuseTooLongForColumn(BasedInfoTable, QStringLiteral("doc_num"), num);
        const int id = GetCounterList()->GetNextID(QStringLiteral("based_info_id"));
        ExecParamSQL(QStringLiteral("insert into pg_based_info (tranzit_doc_id, based_info_id, contract_code, doc_num, "
                                    "doc_date) values (:P0, :P1, :P2, :P3, :P4)"),
                     {FTranzitDocId, id, code, num, date});
        // The narrative is optional and is added after the insert. The condition extends FWhere
        // with the row's id, for example "where tranzit_doc_id=5 and based_info_id = 9"; without
        // the second part it would match every based-on row of the document.
        LoadStrField(based, QStringLiteral("contract_type/narrative"), QStringLiteral("narrative"), 254,
                     QStringLiteral("%1 and based_info_id = %2").arg(FWhere).arg(id), BasedInfoTable);
    }
}

// Each row gives one owner element directly below the parent, with no container around them.
// Ordering by id repeats the order of loading.
void TCustomReestrDocUnloader::SaveOwners(xmlNodePtr parent)
{
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select * from pg_owners where tranzit_doc_id = :P0 order by id"), {FTranzitDocId});
    for (rows->First(); !rows->Eof(); rows->Next())
        FXMLDoc->AppendChild(parent, QStringLiteral("owner"), Col(*rows, QStringLiteral("owner")));
}

// Goes through all children of the parent, since the owner elements stand among the other parts of
// the transaction. An owner element with empty text is stored as a row like any other.
void TCustomReestrDocUnloader::LoadOwners(xmlNodePtr parent)
{
    const QString name = QStringLiteral("owner");
    for (xmlNodePtr owner = FirstChildElement(parent); owner; owner = NextElement(owner)) {
        if (NodeName(owner) != name)
            continue;
        const QString text = NodeText(owner);
        // The fixed limit has its own message and is tested first; the check against the column
        // length follows and matters when the column is shorter than 254.
        if (text.size() > 254)
            throw Exception(
                QStringLiteral("Колличество символов в поле owner превышает максимально допустимое значение 254"));
        RefuseTooLongForColumn(OwnersTable, QStringLiteral("owner"), text);
        ExecParamSQL(QStringLiteral("insert into pg_owners (tranzit_doc_id, id, owner) values (:P0, :P1, :P2)"),
                     {FTranzitDocId, GetCounterList()->GetNextID(QStringLiteral("OWNER_ID")), text});
    }
}

// --- block types ---

void TCustomReestrDocUnloader::SaveBlockTypes(xmlNodePtr transaction, TDataSet& blockTypes)
{
    // Writes one block_type per row; how much it holds depends on the version. From pvFCDR_13_01
    // on it has restrictions, and for the codes COLO and COLI also the pledgee's account with the
    // pledgee inside it. For pvFCDR_12_02 those two codes bring the account only. Other codes
    // never get a pledgee.
    const TPARTADVersion version = PartadVersionFromText(FVersion);
    for (blockTypes.First(); !blockTypes.Eof(); blockTypes.Next()) {
        const xmlNodePtr blockType = FXMLDoc->AppendChild(transaction, QStringLiteral("block_type"));
        FXMLDoc->AppendChild(blockType, QStringLiteral("block_type_code"), Col(blockTypes, QStringLiteral("block_type_code")));
        FXMLDoc->AppendChild(blockType, QStringLiteral("narrative"), Col(blockTypes, QStringLiteral("block_type_narrative")));
        if (version >= pvFCDR_13_01)
            FXMLDoc->AppendChild(blockType, QStringLiteral("restrictions"), Col(blockTypes, QStringLiteral("restrictions")));
        const QString code = Col(blockTypes, QStringLiteral("block_type_code"));
        if ((version == pvFCDR_12_02 || version >= pvFCDR_13_01)
            && (code == QLatin1String("COLO") || code == QLatin1String("COLI"))) {
            const xmlNodePtr account = SavePledgeeAccount(blockType, blockTypes);
            if (version >= pvFCDR_13_01)
                SavePledgee(account, blockTypes);
        }
    }
}

// The name pledgee changes its meaning with the version: in pvFCDR_12_02 it is the element that
// holds the account, otherwise that element is pledgee_info and pledgee is what SavePledgee puts
// inside. The node is returned so that SavePledgee can nest there.
xmlNodePtr TCustomReestrDocUnloader::SavePledgeeAccount(xmlNodePtr parent, const TDataSet& blockType)
{
    const xmlNodePtr account = FXMLDoc->AppendChild(
        parent, PartadVersionFromText(FVersion) == pvFCDR_12_02 ? QStringLiteral("pledgee") : QStringLiteral("pledgee_info"));
    AppendPath(account, QStringLiteral("account_dtls_v02/account_id/id"), Col(blockType, QStringLiteral("code")));
    AppendPath(account, QStringLiteral("account_dtls_v02/account_id/issuer"), Col(blockType, QStringLiteral("organization")));
    AppendPath(account, QStringLiteral("account_dtls_v02/account_type/account_type_code"),
               Col(blockType, QStringLiteral("account_type")));
    AppendPath(account, QStringLiteral("account_dtls_v02/account_type/narrative"), Col(blockType, QStringLiteral("narrative")));
    return account;
}

// Writes the pledgee from the columns of the block type row and takes the identity document from
// pg_ident_docs. It reads the current row of the cursor, so it must be called before
// SaveBlockTypes moves on.
void TCustomReestrDocUnloader::SavePledgee(xmlNodePtr parent, const TDataSet& blockType)
{
    const xmlNodePtr pledgee = FXMLDoc->AppendChild(parent, QStringLiteral("pledgee"));
    FXMLDoc->AppendChild(pledgee, QStringLiteral("name"), Col(blockType, QStringLiteral("person_name")));
    FXMLDoc->AppendChild(pledgee, QStringLiteral("short_name"), Col(blockType, QStringLiteral("person_short_name")));
    FXMLDoc->AppendChild(pledgee, QStringLiteral("ogrn"), Col(blockType, QStringLiteral("person_ogrn")));
    SaveAddress(pledgee, blockType, QStringLiteral("postal_index"));
    // Control characters are removed before the value is both written and compared; a stray line
    // break in the column would otherwise make INDV or LEGL fail the test below.
    const QString kind = FieldAsXmlText(blockType, QStringLiteral("individual_or_entity"));
    FXMLDoc->AppendChild(pledgee, QStringLiteral("individual_or_entity"), kind);
    // The documents hang on the block type's id. A query without that column still gives a
    // pledgee, only without a document.
    const TField* blockId = blockType.FindField(QStringLiteral("ol_block_type_id"));
    if (!blockId)
        return;
    const std::unique_ptr<TKVBQuery> docs =
        OpenParamQuery(QStringLiteral("select * from pg_ident_docs where ol_blocked_id = :P0"), {blockId->AsInteger()});
    if (docs->IsEmpty())
        return;
    docs->First();
    // An unknown kind is tolerated here and merely leaves the document out, whereas
    // SavePersonDetails raises for it.
    if (kind == QLatin1String("INDV"))
        SaveIdentDocument(pledgee, *docs);
    else if (kind == QLatin1String("LEGL"))
        SaveIdentRegDetails(pledgee, *docs);
}

// Produces the same element as SavePersonIndividualDoc, but from pg_ident_docs, where the number
// is in doc_id and the type code in id_type. A change to the element's layout has to be made in
// both places.
void TCustomReestrDocUnloader::SaveIdentDocument(xmlNodePtr parent, const TDataSet& identDoc)
{
    const xmlNodePtr document = FXMLDoc->AppendChild(parent, QStringLiteral("individual_document"));
    AppendPath(document, QStringLiteral("doc_type/individual_document_type_code"), Col(identDoc, QStringLiteral("id_type")));
    AppendPath(document, QStringLiteral("doc_type/narrative"), Col(identDoc, QStringLiteral("narrative")));
    FXMLDoc->AppendChild(document, QStringLiteral("doc_ser"), Col(identDoc, QStringLiteral("doc_ser")));
    FXMLDoc->AppendChild(document, QStringLiteral("doc_num"), Col(identDoc, QStringLiteral("doc_id")));
    WriteDateNode(document, QStringLiteral("doc_date"), false, DateCol(identDoc, QStringLiteral("doc_date")));
    FXMLDoc->AppendChild(document, QStringLiteral("org"), Col(identDoc, QStringLiteral("org")));
    FXMLDoc->AppendChild(document, QStringLiteral("place"), TrimmedRight(Col(identDoc, QStringLiteral("doc_place"))));
}

// The counterpart for legal entities. The type tag is fixed here and does not follow
// FRegDocTypeTag, and the narrative comes from doc_type_name where SaveIdentDocument uses the
// column narrative.
void TCustomReestrDocUnloader::SaveIdentRegDetails(xmlNodePtr parent, const TDataSet& identDoc)
{
    const xmlNodePtr entity = FXMLDoc->AppendChild(parent, QStringLiteral("entity_reg_dtls"));
    AppendPath(entity, QStringLiteral("reg_doc_type/entity_reg_doc_type_code"), Col(identDoc, QStringLiteral("id_type")));
    AppendPath(entity, QStringLiteral("reg_doc_type/narrative"), Col(identDoc, QStringLiteral("doc_type_name")));
    FXMLDoc->AppendChild(entity, QStringLiteral("reg_num"), Col(identDoc, QStringLiteral("doc_id")));
    FXMLDoc->AppendChild(entity, QStringLiteral("reg_doc_part"), Col(identDoc, QStringLiteral("doc_ser")));
    WriteDateNode(entity, QStringLiteral("date_of_incorporation"), false, DateCol(identDoc, QStringLiteral("doc_date")));
    FXMLDoc->AppendChild(entity, QStringLiteral("reg_org"), Col(identDoc, QStringLiteral("org")));
}

// Stores the code and narrative in columns of the body row, not in the block_type table that
// SaveTransaction reads. LoadStrField skips a column that the body table does not have.
void TCustomReestrDocUnloader::LoadBlockType(xmlNodePtr transaction)
{
    LoadStrField(transaction, QStringLiteral("block_type/block_type_code"), QStringLiteral("block_type"), 4);
    LoadStrField(transaction, QStringLiteral("block_type/narrative"), QStringLiteral("block_type_narrative"), 120);
}

// --- document link, confirmation, statement ---

void TCustomReestrDocUnloader::SaveDocLinkFields(xmlNodePtr element, const QString& outNumField,
                                                 const QString& inNumField, const QString& outDateField,
                                                 const QString& inDateField)
{
    // The column names are parameters because body tables name these fields differently. Both
    // dates are written in the wrapped form, with an inner date element, and a NULL date leaves
    // its element out.
    const TDataSet& body = *FBodyQuery;
    FXMLDoc->AppendChild(element, QStringLiteral("out_doc_num"), Col(body, outNumField));
    FXMLDoc->AppendChild(element, QStringLiteral("in_doc_num"), Col(body, inNumField));
    WriteDateNode(element, QStringLiteral("out_doc_date"), true, DateCol(body, outDateField));
    WriteDateNode(element, QStringLiteral("in_reg_date"), true, DateCol(body, inDateField));
}

// Accepts a null element and then does nothing, so callers may pass the result of a lookup
// directly. The maximum lengths of the two numbers are given by the caller along with the column
// names.
void TCustomReestrDocUnloader::LoadDocLink(xmlNodePtr element, const QString& outNumField, const QString& inNumField,
                                           const QString& outDateField, const QString& inDateField, int outNumLength,
                                           int inNumLength)
{
    if (!element)
        return;
    LoadStrField(element, QStringLiteral("out_doc_num"), outNumField, outNumLength);
    LoadStrField(element, QStringLiteral("in_doc_num"), inNumField, inNumLength);
    // The file may give a date or a date with time. Both forms are tried for the same column, the
    // date form first, and the same is done for in_reg_date below.
    LoadDateField(element, QStringLiteral("out_doc_date/date"), outDateField);
    StoreNodeDateTimeToField(*FXMLDoc, element, QStringLiteral("out_doc_date/datetime"), FWhere, outDateField, FTableName);
    LoadDateField(element, QStringLiteral("in_reg_date/date"), inDateField);
    StoreNodeDateTimeToField(*FXMLDoc, element, QStringLiteral("in_reg_date/datetime"), FWhere, inDateField, FTableName);
}

void TCustomReestrDocUnloader::SaveConfirmationInfo(xmlNodePtr parent)
{
    const xmlNodePtr confirmation = FXMLDoc->AppendChild(parent, QStringLiteral("confirmation"));
    const xmlNodePtr link = FXMLDoc->AppendChild(confirmation, QStringLiteral("doc_link"));
    SaveDocLinkFields(link, QStringLiteral("instr_to_deliver_id"), QStringLiteral("in_doc_num"),
                      QStringLiteral("accept_date"), QStringLiteral("in_reg_date"));
    // The counterparty of a confirmation has person type C. LoadConfirmationInfo uses the same
    // letter; with different letters the person stored by a load would not be found here.
    SaveTransaction(confirmation, QStringLiteral("C"));
}

// The confirmation is optional, and without it nothing is stored. Both numbers are limited to 15
// characters.
void TCustomReestrDocUnloader::LoadConfirmationInfo(xmlNodePtr parent)
{
    const xmlNodePtr confirmation = Node(parent, QStringLiteral("confirmation"));
    if (!confirmation)
        return;
    LoadDocLink(confirmation, QStringLiteral("instr_to_deliver_id"), QStringLiteral("in_doc_num"),
                QStringLiteral("accept_date"), QStringLiteral("in_reg_date"), 15, 15);
    LoadTransaction(confirmation, QStringLiteral("C"));
}

// Returns the form it has written, so the caller can decide what else belongs in the statement
// without reading the column again.
QString TCustomReestrDocUnloader::SaveStatementType(xmlNodePtr parent)
{
    const QString repForm = Col(*FBodyQuery, QStringLiteral("rep_form"));
    FXMLDoc->AppendChild(parent, QStringLiteral("statement_type"), repForm);
    return repForm;
}

// Shares the security and quantity blocks with SaveTransaction, so a change to either of them
// shows up in both kinds of output. A statement for a single day and one for a period use the same
// code: the dates that are NULL write no element.
void TCustomReestrDocUnloader::SaveStatement(xmlNodePtr parent)
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr statement = FXMLDoc->AppendChild(parent, QStringLiteral("statement"));
    WriteDateNode(statement, QStringLiteral("date"), false, DateCol(body, QStringLiteral("balance_date")));
    WriteDateNode(statement, QStringLiteral("start_date"), false, DateCol(body, QStringLiteral("start_date")));
    WriteDateNode(statement, QStringLiteral("end_date"), false, DateCol(body, QStringLiteral("end_date")));
    SaveSecurity(statement, body);
    SaveQuantity(statement);
}

void TCustomReestrDocUnloader::LoadStatementInfo(xmlNodePtr statement)
{
    // The element is called date while its column is balance_date, the same pair as in
    // SaveStatement. The period dates have equal names on both sides.
    LoadDateField(statement, QStringLiteral("date"), QStringLiteral("balance_date"));
    LoadDateField(statement, QStringLiteral("start_date"), QStringLiteral("start_date"));
    LoadDateField(statement, QStringLiteral("end_date"), QStringLiteral("end_date"));
    if (const xmlNodePtr security = Node(statement, QStringLiteral("security")))
        LoadSecurity(security);
    LoadNumTextField(nullptr, QStringLiteral("quantity/units"), QStringLiteral("quantity_bcd"));
    LoadNumTextField(nullptr, QStringLiteral("quantity/fraction/numerator"), QStringLiteral("fraction_numerator"));
    LoadNumTextField(nullptr, QStringLiteral("quantity/fraction/denominator"), QStringLiteral("fraction_denominator"));
}

// --- additional information ---

void TCustomReestrDocUnloader::SaveAddInfo(xmlNodePtr parent)
{
    const QString text = Col(*FBodyQuery, QStringLiteral("add_info"));
    // Text that parses as XML is inserted as child nodes, so its tags remain tags in the file.
    // Anything else is written as plain text, and the library escapes its special characters.
    if (TXMLDocHelper::IsWellFormedXmlText(text))
        FXMLDoc->AppendXML(FXMLDoc->AppendChild(parent, QStringLiteral("add_info")), text);
    else
        FXMLDoc->AppendChild(parent, QStringLiteral("add_info"), text);
}

// The reverse of SaveAddInfo. Content with nested elements is stored as its raw markup, and other
// content as decoded text. A missing element leaves the column alone.
void TCustomReestrDocUnloader::LoadAddInfo(xmlNodePtr parent)
{
    const xmlNodePtr addInfo = Node(parent, QStringLiteral("add_info"));
    if (!addInfo)
        return;
    const QString markup = Markup(FXMLDoc->Intf(), addInfo).trimmed();
    // Cuts the element's own tags off its markup: the start tag without attributes takes 10
    // characters and the end tag 11, together 21. Markup of 30 characters leaves the 9 from
    // position 10 on. Renaming the element would change these numbers.
    const QString inner = markup.mid(10, markup.size() - 21);
    // Plain text can also pass as well-formed, so a "<" is required too. Without that test, text
    // with entities would be stored in its escaped form.
    if (inner.contains(QLatin1Char('<')) && TXMLDocHelper::IsWellFormedXmlText(inner)) {
        LoadTextValue(inner, QStringLiteral("add_info"));
        return;
    }
    QString text = NodeText(addInfo);
    // NodeText gives the element's text, and this undoes one further level of escaping for text
    // that was escaped before it was put into the file. The ampersand must come last: done first,
    // it would turn "&amp;lt;" into "&lt;" and then into "<", one level too far.
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    LoadTextValue(text, QStringLiteral("add_info"));
}
