/*
 * Converts a free-format message between its database rows and its XML document, and copies it
 * from one transit version to another. Single values live in one body row, while registration
 * details, phones, e-mails and issuers are rows of their own tables keyed by the transit version;
 * attachments are stored files linked to the document. Saving appends elements in the order of its
 * steps, and loading inserts a keyed detail row for each repeated element and then updates it.
 * Saving, loading and copying must agree on paths, columns and the attachment relation, or a
 * message will not survive the round trip. The later format versions inherit all this and change
 * the version name.
 */
#include "unloaders/registrar/FreeFormatMessageUnloaders.h"

#include "core/Exceptions.h"
#include "core/data/BlobUtil.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "core/locks/CounterList.h"
#include "core/text/FormatText.h"
#include "documents/files/FileRelations.h"
#include "documents/files/StoredFiles.h"
#include "documents/signer/FileNameProviders.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/GarbageFileList.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"
#include "xml/XmlNames.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

// The body table takes the values a message has once; the four tables after it take those that
// repeat, one row per element, found by tranzit_doc_id.
const QString BodyTable = QStringLiteral("pg_free_format_message");
const QString RegDetailsTable = QStringLiteral("pg_ffm_entity_reg_details");
const QString PhoneTable = QStringLiteral("pg_ffm_phone");
const QString EmailTable = QStringLiteral("pg_ffm_email");
const QString IssuerTable = QStringLiteral("pg_ffm_issuer");
// Temporary attachment files are registered and deleted under this one key, so both sides have to
// use the same constant.
const QString LoadGarbageKey = QStringLiteral("FFM_LOAD");
// The stored type given to an attachment when it is loaded; a copied attachment keeps the type of
// its source.
const QString AttachmentFileType = QStringLiteral("TRZT_PRM");
// Used both for the length check and for the column's length in LoadMainFields, so the two cannot
// drift apart.
const int MessageTextLength = 4000;

// The raw column text, empty when the row has no such column. Control characters are still in it,
// which lets SaveText keep line breaks that ColText would drop.
QString Col_FreeFormatMessageUnloaders(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    return field ? field->AsString() : QString();
}

// A column's text as an element's text: without the control characters an
// XML text cannot carry; a message's text keeps its line breaks and tabs.
QString XmlText(const QString& value, bool keepLineBreaks = false)
{
    // With keepLineBreaks a tab in "a\tb" survives, otherwise the result is "ab"; other characters
    // below 0x20 and 0x7f go in both cases.
    QString text = value;
    text.removeIf([keepLineBreaks](QChar c) {
        if (keepLineBreaks && (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')))
            return false;
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    return text;
}

// For single-line values: a line break is removed and not replaced by a space, so "A\nB" is
// written as "AB".
QString ColText(const TDataSet& row, const QString& name)
{
    return XmlText(Col_FreeFormatMessageUnloaders(row, name));
}

// The children of the element with the name, in document order.
std::vector<xmlNodePtr> Children(xmlNodePtr parent, const QString& name)
{
    std::vector<xmlNodePtr> found;
    // An empty list for a null parent lets ChildAt and ChildrenAt chain steps without testing each
    // one.
    if (!parent)
        return found;
    for (xmlNodePtr child = FirstChildElement(parent); child; child = NextElement(child))
        if (NodeName(child) == name)
            found.push_back(child);
    return found;
}

// The element at the path of child names below the parent; nullptr when a step is missing.
xmlNodePtr ChildAt(xmlNodePtr parent, const QString& path)
{
    // Each step takes the first child of that name and does not go back: for "a/b", if the first
    // "a" has no "b", the result is nullptr even when a second "a" has one. A null parent gives
    // nullptr as well.
    xmlNodePtr node = parent;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        const std::vector<xmlNodePtr> children = Children(node, name);
        if (children.empty())
            return nullptr;
        node = children.front();
    }
    return node;
}

// The elements at the path whose last step may repeat.
std::vector<xmlNodePtr> ChildrenAt(xmlNodePtr parent, const QString& path)
{
    // "add_info/files/file" is split into "add_info/files" and "file": the first part is resolved
    // by ChildAt to one element, and the children called "file" of that element are all returned.
    // When a step of the first part is absent the list is empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return Children(parent, path);
    return Children(ChildAt(parent, path.left(slash)), path.mid(slash + 1));
}

// The value has a time of day: it differs from its own date by a millisecond or more.
bool HasTimeOfDay(const QDateTime& value)
{
    // Exactly midnight counts as no time, so a date and time of 00:00:00 is written back as a
    // plain date.
    return value.time().msecsSinceStartOfDay() != 0;
}

// A date and time without a zone as the wall-clock time it is written as:
// read as an XML Schema time it would be moved to UTC, and the stored value
// would no longer be the one the file (and the writer) gives. A time with a
// zone is left to the updater, which takes it to UTC.
QString WallClockText(const QString& text)
{
    // "2012-05-01T10:20:30" becomes "2012-05-01 10:20:30". With "Z" or "+03:00" at the end the
    // pattern does not match and the text is returned unchanged. The expression is static so that
    // it is compiled once.
    static const QRegularExpression local(QStringLiteral("^\\s*(\\d{4}-\\d{2}-\\d{2})T(\\d{2}:\\d{2}:\\d{2})\\s*$"));
    const QRegularExpressionMatch match = local.match(text);
    return match.hasMatch() ? match.captured(1) + QLatin1Char(' ') + match.captured(2) : text;
}

// The rows of a detail table of the transit version, in the order they were made.
std::unique_ptr<TKVBQuery> DetailRows(const QString& table, const QString& idField, int tranzitDocId)
{
    // Table and column names cannot be bound as parameters, so they are put into the text and have
    // to come from the constants of this code; the version id is bound. The caller owns the
    // returned query.
    return OpenParamQuery(QStringLiteral("select * from %1 where tranzit_doc_id = :P0 order by %2").arg(table, idField),
                          {tranzitDocId});
}

// A new detail row of the transit version under the counter's next id; its id.
int InsertDetailRow(const QString& table, const QString& idField, const QString& counter, int tranzitDocId)
{
    // The row is created with its two keys alone; the caller then fills the other columns through
    // an updater whose condition is built from the returned id.
    const int id = GetCounterList()->GetNextID(counter);
    ExecParamSQL(QStringLiteral("insert into %1 (%2, tranzit_doc_id) values (:P0, :P1)").arg(table, idField),
                 {id, tranzitDocId});
    return id;
}

// The file linked to the document of the transit version.
void LinkTranzitFile(int fileId, const QString& relation, int tranzitDocId)
{
    // The document is looked up from the transit version inside the statement, so a version id
    // without a document inserts no link.
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) "
                                "select documents.doc_id, :P0, :P1 from documents "
                                "join tranzit_docs on tranzit_docs.doc_id = documents.doc_id "
                                "where tranzit_docs.tranzit_doc_id = :P2"),
                 {fileId, relation, tranzitDocId});
}

// The condition that limits an updater to one detail row, for example "where ffmerd_id = 15".
QString RowWhere_FreeFormatMessageUnloaders(const QString& idField, int id)
{
    return QStringLiteral("where %1 = %2").arg(idField).arg(id);
}

// Deletes the temporary files of a load when it ends, however it ends.
struct TLoadGarbage
{
    ~TLoadGarbage() { DeleteGarbageFiles(LoadGarbageKey); }
};

} // namespace

// Sets what the base class needs to know of this format. The constructors of later versions run
// after this one and overwrite FVersion, while the document type, order description and table stay
// as set here.
TReestr20vFCDR_12_01Unloader::TReestr20vFCDR_12_01Unloader(const TUnloaderRegistration& registration)
    : TCustomReestrDocUnloader(registration)
{
    FDocType = QStringLiteral("FREE_FORMAT_MESSAGE_V02");
    FOrderDescIds = {409};
    FTableName = BodyTable;
    FVersionInRootAttr = false;
    // the format's own name of this version, not the class's
    FVersion = QStringLiteral("FCDR_2012_01");
}

// Reduces the name a message gives to a plain file name: "C:\\docs\\act.pdf" and "docs/act.pdf"
// both give "act.pdf". An empty result means that no usable name is left, and LoadFiles then
// refuses the attachment.
QString TReestr20vFCDR_12_01Unloader::BareAttachmentName(const QString& name)
{
    QString text = name;
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    // The later of the two separators decides, so mixed paths work too; with neither present both
    // searches give -1 and the text is kept from position 0.
    text = text.mid(qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\'))) + 1);
    // a drive letter ("C:x") and a trailing stream name would lead elsewhere too
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        text = text.mid(colon + 1);
    // Trimming comes before the comparison, so that ".. " is recognised as ".." and not let
    // through as a name.
    text = text.trimmed();
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QString();
    return text;
}

// --- writing ---

void TReestr20vFCDR_12_01Unloader::SaveBody()
{
    // The base class writes its part before the root is fetched and extended. The calls that
    // follow fix the order of the elements under the root, so moving one changes the document's
    // layout.
    TCustomReestrDocUnloader::SaveBody();
    const xmlNodePtr root = FXMLDoc->Root();
    SaveMessageType(root);
    SaveDocLink(root);
    SaveRegistrar(root);
    SaveIssuers(root);
    SaveAccountDtls(root);
    SaveAccountHolder(root);
    SaveText(root);
    SaveFiles(root);
}

void TReestr20vFCDR_12_01Unloader::SaveMessageType(xmlNodePtr root)
{
    FXMLDoc->AppendChild(root, QStringLiteral("message_type"), ColText(*FBodyQuery, QStringLiteral("message_type")));
}

// Writes the reference to another document. Its date is a choice between two child elements, and
// the whole ref_doc_date element is left out when the column is NULL.
void TReestr20vFCDR_12_01Unloader::SaveDocLink(xmlNodePtr root)
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr link = FXMLDoc->AppendChild(root, QStringLiteral("doc_link"));
    FXMLDoc->AppendChild(link, QStringLiteral("ref_doc_num"), ColText(body, QStringLiteral("ref_doc_num")));
    const TField* date = body.FindField(QStringLiteral("ref_doc_date"));
    if (date && !date->IsNull()) {
        const QDateTime value = date->AsDateTime();
        const xmlNodePtr refDate = FXMLDoc->AppendChild(link, QStringLiteral("ref_doc_date"));
        // 2012-05-01 10:20:30 goes out as datetime "2012-05-01T10:20:30" without a zone, the form
        // WallClockText recognises on loading; 2012-05-01 at midnight goes out as date
        // "2012-05-01". Milliseconds are not written.
        if (HasTimeOfDay(value))
            FXMLDoc->AppendChild(refDate, QStringLiteral("datetime"),
                                 value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        else
            FXMLDoc->AppendChild(refDate, QStringLiteral("date"), value.toString(QStringLiteral("yyyy-MM-dd")));
    }
    FXMLDoc->AppendChild(link, QStringLiteral("ref_name"), ColText(body, QStringLiteral("ref_name")));
}

// Writes the registrar's name, kind, registration documents and contacts. The name and kind come
// from the body row, the rest from the detail tables, in the order of their ids.
void TReestr20vFCDR_12_01Unloader::SaveRegistrar(xmlNodePtr root)
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr registrar = FXMLDoc->AppendChild(root, QStringLiteral("registrar"));
    const xmlNodePtr party = FXMLDoc->AppendChild(registrar, QStringLiteral("party_dtls"));
    const QString name = ColText(body, QStringLiteral("reg_name"));
    FXMLDoc->AppendChild(party, QStringLiteral("name"), name);

    // Opened before the kind is written because the kind depends on it: the element appears when
    // there is a name or at least one registration row, and is left out when there is neither.
    const std::unique_ptr<TKVBQuery> details = DetailRows(RegDetailsTable, QStringLiteral("ffmerd_id"), FTranzitDocId);
    const QString kind = ColText(body, QStringLiteral("reg_individual_or_entity"));
    if (!name.isEmpty() || !details->IsEmpty())
        FXMLDoc->AppendChild(party, QStringLiteral("individual_or_entity"), kind);
    // The kind picks the element names for each row. Anything other than "LEGL", an empty kind
    // included, is written as an individual's document, and LoadRegistrarRegDetails applies the
    // same rule.
    const bool entity = kind == QLatin1String("LEGL");
    for (details->First(); !details->Eof(); details->Next()) {
        const TDataSet& row = *details;
        // An empty organisation is written as "UKWN" in both branches. Loading has no special case
        // for that code, so it comes back as an ordinary value and not as an empty one.
        const QString org = ColText(row, QStringLiteral("reg_org"));
        const TField* date = row.FindField(QStringLiteral("date_of_incorporation"));
        const bool hasDate = date && !date->IsNull();
        if (entity) {
            const xmlNodePtr doc = FXMLDoc->AppendChild(party, QStringLiteral("entity_reg_dtls"));
            AppendPath(doc, QStringLiteral("reg_doc_type/entity_reg_doc_type_code"), ColText(row, QStringLiteral("reg_doc_type")));
            FXMLDoc->AppendChild(doc, QStringLiteral("reg_num"), ColText(row, QStringLiteral("reg_num")));
            if (hasDate)
                FXMLDoc->AppendChild(doc, QStringLiteral("date_of_incorporation"),
                                     date->AsDateTime().toString(QStringLiteral("yyyy-MM-dd")));
            FXMLDoc->AppendChild(doc, QStringLiteral("reg_org"), org.isEmpty() ? QStringLiteral("UKWN") : org);
        } else {
            // The same table serves both kinds: for an individual, reg_num holds the document's
            // number, date_of_incorporation its date and reg_org the issuing organisation.
            const xmlNodePtr doc = FXMLDoc->AppendChild(party, QStringLiteral("individual_document"));
            AppendPath(doc, QStringLiteral("doc_type/individual_document_type_code"), ColText(row, QStringLiteral("reg_doc_type")));
            FXMLDoc->AppendChild(doc, QStringLiteral("doc_num"), ColText(row, QStringLiteral("reg_num")));
            if (hasDate)
                FXMLDoc->AppendChild(doc, QStringLiteral("doc_date"),
                                     date->AsDateTime().toString(QStringLiteral("yyyy-MM-dd")));
            FXMLDoc->AppendChild(doc, QStringLiteral("org"), org.isEmpty() ? QStringLiteral("UKWN") : org);
        }
    }

    // Phones are written before e-mails, each list by its own id. A phone is a group of number and
    // type, while an e-mail is the text of its element, which LoadContacts mirrors.
    const xmlNodePtr contacts = FXMLDoc->AppendChild(registrar, QStringLiteral("contacts"));
    const std::unique_ptr<TKVBQuery> phones = DetailRows(PhoneTable, QStringLiteral("ffm_phone_id"), FTranzitDocId);
    for (phones->First(); !phones->Eof(); phones->Next()) {
        const xmlNodePtr phone = FXMLDoc->AppendChild(contacts, QStringLiteral("phone_or_fax"));
        FXMLDoc->AppendChild(phone, QStringLiteral("phone_num"), ColText(*phones, QStringLiteral("phone_num")));
        FXMLDoc->AppendChild(phone, QStringLiteral("phone_type"), ColText(*phones, QStringLiteral("phone_type")));
    }
    const std::unique_ptr<TKVBQuery> emails = DetailRows(EmailTable, QStringLiteral("ffm_email_id"), FTranzitDocId);
    for (emails->First(); !emails->Eof(); emails->Next())
        FXMLDoc->AppendChild(contacts, QStringLiteral("e_mail"), ColText(*emails, QStringLiteral("e_mail")));
}

// Writes one issuer element per row directly under the root. The name "issuer" occurs again inside
// the id group, where it carries the issuer column; the path "id/issuer" reads it back.
void TReestr20vFCDR_12_01Unloader::SaveIssuers(xmlNodePtr root)
{
    const std::unique_ptr<TKVBQuery> issuers = DetailRows(IssuerTable, QStringLiteral("ffm_issuer_id"), FTranzitDocId);
    for (issuers->First(); !issuers->Eof(); issuers->Next()) {
        const TDataSet& row = *issuers;
        const xmlNodePtr issuer = FXMLDoc->AppendChild(root, QStringLiteral("issuer"));
        const xmlNodePtr id = FXMLDoc->AppendChild(issuer, QStringLiteral("id"));
        FXMLDoc->AppendChild(id, QStringLiteral("id"), ColText(row, QStringLiteral("id")));
        FXMLDoc->AppendChild(id, QStringLiteral("issuer"), ColText(row, QStringLiteral("issuer")));
        FXMLDoc->AppendChild(id, QStringLiteral("scheme_name"), ColText(row, QStringLiteral("scheme_name")));
        FXMLDoc->AppendChild(issuer, QStringLiteral("name"), ColText(row, QStringLiteral("name")));
    }
}

// A message has one account, so its values come from the body row. The columns carry the prefix
// "account_" where the elements do not: account_id/id is the column account_id, account_id/issuer
// is account_issuer.
void TReestr20vFCDR_12_01Unloader::SaveAccountDtls(xmlNodePtr root)
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr account = FXMLDoc->AppendChild(root, QStringLiteral("account_dtls"));
    const xmlNodePtr id = FXMLDoc->AppendChild(account, QStringLiteral("account_id"));
    FXMLDoc->AppendChild(id, QStringLiteral("id"), ColText(body, QStringLiteral("account_id")));
    FXMLDoc->AppendChild(id, QStringLiteral("issuer"), ColText(body, QStringLiteral("account_issuer")));
    FXMLDoc->AppendChild(id, QStringLiteral("scheme_name"), ColText(body, QStringLiteral("account_scheme_name")));
    const xmlNodePtr type = FXMLDoc->AppendChild(account, QStringLiteral("account_type"));
    FXMLDoc->AppendChild(type, QStringLiteral("account_type_code"), ColText(body, QStringLiteral("account_type_code")));
    FXMLDoc->AppendChild(type, QStringLiteral("narrative"), ColText(body, QStringLiteral("account_narrative")));
}

void TReestr20vFCDR_12_01Unloader::SaveAccountHolder(xmlNodePtr root)
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr holder = FXMLDoc->AppendChild(root, QStringLiteral("account_holder"));
    const xmlNodePtr id = FXMLDoc->AppendChild(holder, QStringLiteral("id_2"));
    FXMLDoc->AppendChild(id, QStringLiteral("id"), ColText(body, QStringLiteral("account_holder_id")));
    FXMLDoc->AppendChild(id, QStringLiteral("id_type"), ColText(body, QStringLiteral("account_holder_id_type")));
    FXMLDoc->AppendChild(id, QStringLiteral("narrative"), ColText(body, QStringLiteral("account_holder_id_narrative")));
    // The date stands beside id_2 and not inside it, and it is written without a time;
    // LoadMainFields expects it at "account_holder/id_date".
    const TField* date = body.FindField(QStringLiteral("account_holder_id_date"));
    if (date && !date->IsNull())
        FXMLDoc->AppendChild(holder, QStringLiteral("id_date"), date->AsDateTime().toString(QStringLiteral("yyyy-MM-dd")));
}

void TReestr20vFCDR_12_01Unloader::SaveText(xmlNodePtr root)
{
    const xmlNodePtr text = FXMLDoc->AppendChild(root, QStringLiteral("text"));
    // Read through the raw column function and not ColText, which would join the message's lines
    // into one.
    const QString message = XmlText(Col_FreeFormatMessageUnloaders(*FBodyQuery, QStringLiteral("message_text")), true);
    // The text element is appended in either case; an empty message just adds no CDATA section to
    // it.
    if (!message.isEmpty())
        FXMLDoc->AddCDataSection(text, message);
}

// Only the document's attachments travel with it: the files it was sent or
// received as and their signatures are linked to it under other relations.
void TReestr20vFCDR_12_01Unloader::SaveFiles(xmlNodePtr root)
{
    const xmlNodePtr files = FXMLDoc->ForceNodes(root, {QStringLiteral("add_info"), QStringLiteral("files")});
    // Attachments belong to the document and are selected by FDocId, unlike the detail rows, which
    // hang on FTranzitDocId. The order by file_id keeps their order the same from one save to the
    // next.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select files.file_id, files.file_name, files.file_body, files.compressed from files "
                       "join doc_file on doc_file.file_id = files.file_id "
                       "where doc_file.doc_id = :P0 and doc_file.relation_type = :P1 order by files.file_id"),
        {FDocId, FileRelationTypeToCode(frtTranzitFile)});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const xmlNodePtr file = FXMLDoc->AppendChild(files, QStringLiteral("file"));
        FXMLDoc->AppendChild(file, QStringLiteral("name"), ColText(*rows, QStringLiteral("file_name")));
        std::unique_ptr<QBuffer> stream;
        // A body stored packed is unpacked first, so the document carries the attachment's own
        // bytes in base64 whichever way it was stored. This branch makes its own buffer; in the
        // other, BlobToStream is handed the empty pointer to fill.
        if (Col_FreeFormatMessageUnloaders(*rows, QStringLiteral("compressed")) == QLatin1String("Y")) {
            stream = std::make_unique<QBuffer>();
            stream->open(QIODevice::ReadWrite);
            BlobToStreamUnzipped(*rows, *stream, QStringLiteral("file_body"));
        } else {
            CheckBlobResult(BlobToStream(*rows, stream, QStringLiteral("file_body")));
        }
        const xmlNodePtr body = FXMLDoc->AppendChild(file, QStringLiteral("body"));
        FXMLDoc->AddCDataSection(body, EncodeStreamBase64(*stream, 0));
    }
}

// --- reading ---

void TReestr20vFCDR_12_01Unloader::LoadBody()
{
    // The base class loads its part first. Attachments come last, so an exception in an earlier
    // step ends the load before a temporary file is written.
    TCustomReestrDocUnloader::LoadBody();
    const xmlNodePtr root = FXMLDoc->Root();
    LoadMainFields(root);
    LoadRegistrarRegDetails(root);
    LoadContacts(root);
    LoadIssuers(root);
    LoadFiles(root);
}

void TReestr20vFCDR_12_01Unloader::LoadMainFields(xmlNodePtr root)
{
    // All values of the body row are gathered in this one updater and written by the single
    // Execute at the end, after the message's length has been checked.
    TDBUpdater updater(*FXMLDoc, FWhere, FTableName, root);
    updater.AddNodeField(QStringLiteral("doc_link/ref_doc_num"), QStringLiteral("ref_doc_num"), 25, nvkString);
    // Takes the first child that is a date or a datetime and passes over other elements. The
    // breaks see to it that ref_doc_date is added to the updater once.
    for (xmlNodePtr date = FirstChildElement(ChildAt(root, QStringLiteral("doc_link/ref_doc_date"))); date;
         date = NextElement(date)) {
        const QString name = NodeName(date);
        if (name == QLatin1String("date")) {
            updater.AddNodeValue(date, QStringLiteral("ref_doc_date"), 0, nvkDate);
            break;
        }
        if (name == QLatin1String("datetime")) {
            // The time goes in as adjusted text and not as the node, since the node's own text
            // would be read as an XML Schema time.
            updater.AddValue(WallClockText(NodeText(date)), QStringLiteral("ref_doc_date"), 0, nvkDateTime);
            break;
        }
    }
    // Maps element paths to body columns with the length of each. A plain text field needs one
    // more row here and its counterpart in the saving methods; dates and the message text are
    // handled apart.
    const struct
    {
        const char* path;
        const char* field;
        int length;
    } texts[] = {
        {"doc_link/ref_name", "ref_name", 60},
        {"registrar/party_dtls/name", "reg_name", 254},
        {"registrar/party_dtls/individual_or_entity", "reg_individual_or_entity", 4},
        {"account_dtls/account_id/id", "account_id", 35},
        {"account_dtls/account_id/issuer", "account_issuer", 254},
        {"account_dtls/account_id/scheme_name", "account_scheme_name", 4},
        {"account_dtls/account_type/account_type_code", "account_type_code", 2},
        {"account_dtls/account_type/narrative", "account_narrative", 254},
        {"account_holder/id_2/id", "account_holder_id", 30},
        {"account_holder/id_2/id_type", "account_holder_id_type", 4},
        {"account_holder/id_2/narrative", "account_holder_id_narrative", 254},
    };
    for (const auto& t : texts)
        updater.AddNodeValue(ChildAt(root, QLatin1String(t.path)), QLatin1String(t.field), t.length, nvkString);
    updater.AddNodeValue(ChildAt(root, QStringLiteral("account_holder/id_date")), QStringLiteral("account_holder_id_date"),
                         0, nvkDate);
    updater.AddNodeValue(ChildAt(root, QStringLiteral("message_type")), QStringLiteral("message_type"), 3, nvkString);
    // a message is not cut: what the registrar wrote is read whole or not at all
    const QString message = NodeText(ChildAt(root, QStringLiteral("text")));
    // Has to stand before Execute, so that a refused message does not reach the body row.
    RefuseTooLongText(QStringLiteral("message_text"), message, MessageTextLength);
    updater.AddNodeValue(ChildAt(root, QStringLiteral("text")), QStringLiteral("message_text"), MessageTextLength,
                         nvkString);
    updater.Execute();
}

void TReestr20vFCDR_12_01Unloader::LoadRegistrarRegDetails(xmlNodePtr root)
{
    const xmlNodePtr registrar = ChildAt(root, QStringLiteral("registrar"));
    if (!registrar)
        return;
    // The same test as in SaveRegistrar: an absent kind or one other than "LEGL" selects the
    // individual's documents. Elements of the kind not selected are not read, even if the file has
    // them.
    const bool entity = NodeText(ChildAt(registrar, QStringLiteral("party_dtls/individual_or_entity")))
                        == QLatin1String("LEGL");
    const QString path = entity ? QStringLiteral("party_dtls/entity_reg_dtls") : QStringLiteral("party_dtls/individual_document");
    for (const xmlNodePtr doc : ChildrenAt(registrar, path)) {
        // Each document gets its own row and its own updater limited to that row. The row has to
        // be inserted first, because the updater addresses it by the new id.
        const int id = InsertDetailRow(RegDetailsTable, QStringLiteral("ffmerd_id"), QStringLiteral("FFMERD_ID"), FTranzitDocId);
        TDBUpdater updater(*FXMLDoc, RowWhere_FreeFormatMessageUnloaders(QStringLiteral("ffmerd_id"), id), RegDetailsTable, doc);
        updater.AddNodeValue(ChildAt(doc, entity ? QStringLiteral("reg_doc_type/entity_reg_doc_type_code")
                                                 : QStringLiteral("doc_type/individual_document_type_code")),
                             QStringLiteral("reg_doc_type"), 4, nvkString);
        updater.AddNodeValue(ChildAt(doc, entity ? QStringLiteral("reg_num") : QStringLiteral("doc_num")),
                             QStringLiteral("reg_num"), 25, nvkString);
        // Both dates share one column, just as SaveRegistrar takes both from it; the kind in the
        // body row tells which meaning applies.
        updater.AddNodeValue(ChildAt(doc, entity ? QStringLiteral("date_of_incorporation") : QStringLiteral("doc_date")),
                             QStringLiteral("date_of_incorporation"), 0, nvkDate);
        updater.AddNodeValue(ChildAt(doc, entity ? QStringLiteral("reg_org") : QStringLiteral("org")),
                             QStringLiteral("reg_org"), 128, nvkString);
        updater.Execute();
    }
}

// Adds one row per phone and per e-mail; a registrar without contacts adds none, as the path then
// gives an empty list. The ids follow the document's order, which is the order SaveRegistrar
// writes them in.
void TReestr20vFCDR_12_01Unloader::LoadContacts(xmlNodePtr root)
{
    const xmlNodePtr registrar = ChildAt(root, QStringLiteral("registrar"));
    if (!registrar)
        return;
    for (const xmlNodePtr phone : ChildrenAt(registrar, QStringLiteral("contacts/phone_or_fax"))) {
        const int id = InsertDetailRow(PhoneTable, QStringLiteral("ffm_phone_id"), QStringLiteral("FFM_PHONE_ID"), FTranzitDocId);
        TDBUpdater updater(*FXMLDoc, RowWhere_FreeFormatMessageUnloaders(QStringLiteral("ffm_phone_id"), id), PhoneTable, phone);
        updater.AddNodeValue(ChildAt(phone, QStringLiteral("phone_num")), QStringLiteral("phone_num"), 30, nvkString);
        updater.AddNodeValue(ChildAt(phone, QStringLiteral("phone_type")), QStringLiteral("phone_type"), 4, nvkString);
        updater.Execute();
    }
    for (const xmlNodePtr email : ChildrenAt(registrar, QStringLiteral("contacts/e_mail"))) {
        const int id = InsertDetailRow(EmailTable, QStringLiteral("ffm_email_id"), QStringLiteral("FFM_EMAIL_ID"), FTranzitDocId);
        TDBUpdater updater(*FXMLDoc, RowWhere_FreeFormatMessageUnloaders(QStringLiteral("ffm_email_id"), id), EmailTable, email);
        // The address is the text of the e_mail element itself, so there is no child to look up as
        // there is for a phone.
        updater.AddValue(NodeText(email), QStringLiteral("e_mail"), 80, nvkString);
        updater.Execute();
    }
}

void TReestr20vFCDR_12_01Unloader::LoadIssuers(xmlNodePtr root)
{
    // Looks at direct children of the root alone, so the issuer element nested in an id group is
    // not taken for another issuer.
    for (const xmlNodePtr issuer : Children(root, QStringLiteral("issuer"))) {
        const int id = InsertDetailRow(IssuerTable, QStringLiteral("ffm_issuer_id"), QStringLiteral("FFM_ISSUER_ID"), FTranzitDocId);
        TDBUpdater updater(*FXMLDoc, RowWhere_FreeFormatMessageUnloaders(QStringLiteral("ffm_issuer_id"), id), IssuerTable, issuer);
        updater.AddNodeValue(ChildAt(issuer, QStringLiteral("name")), QStringLiteral("name"), 254, nvkString);
        // Paths are relative to the current issuer: "id/id" is the identifier inside its id group.
        updater.AddNodeValue(ChildAt(issuer, QStringLiteral("id/id")), QStringLiteral("id"), 12, nvkString);
        updater.AddNodeValue(ChildAt(issuer, QStringLiteral("id/issuer")), QStringLiteral("issuer"), 254, nvkString);
        updater.AddNodeValue(ChildAt(issuer, QStringLiteral("id/scheme_name")), QStringLiteral("scheme_name"), 4, nvkString);
        updater.Execute();
    }
}

// Each attachment goes through a temporary file of its position, stored
// packed and renamed to the bare name the message gives; the temporary files
// go when the load ends, also when it fails.
void TReestr20vFCDR_12_01Unloader::LoadFiles(xmlNodePtr root)
{
    // Declared before the loop so that its destructor also runs when a step below throws.
    const TLoadGarbage garbage;
    int position = 0;
    for (const xmlNodePtr file : ChildrenAt(root, QStringLiteral("add_info/files/file"))) {
        const QString given = MustText(file, QStringLiteral("name"));
        const QString name = BareAttachmentName(given);
        // One attachment without a usable name, such as "docs/" or "..", ends the load with an
        // exception instead of being skipped. The name as given is cleaned of control characters
        // for the message.
        if (name.isEmpty())
            throw ELoadOrder(QStringLiteral("Недопустимое имя вложенного файла «%1»").arg(XmlText(given)));
        QString text = MustText(file, QStringLiteral("body"));

        const QString folder = TTypedFileNameProvider::GetTempDir();
        QDir().mkpath(folder);
        // The temporary name is built from the position, "~ffm_file0.tmp" for the first attachment
        // and "~ffm_file1.tmp" for the second, so the name from the message has no part in the
        // path. If such a file already exists, another name is chosen.
        QString path = QDir(folder).filePath(QStringLiteral("~ffm_file%1.tmp").arg(position++));
        if (QFileInfo::exists(path))
            path = MakeUniqueFileName(path);

        // Base64 may be wrapped into lines; the breaks are taken out before decoding.
        text.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        QBuffer content;
        content.open(QIODevice::ReadWrite);
        DecodeBase64ToStream(text, content);

        // Registered before the file is created, so that a file left half written by a failure is
        // deleted too.
        ReplaceGarbageFile(path, LoadGarbageKey);
        QFile target(path);
        // Comparing the count catches a short write, and the flush pushes out what Qt still
        // buffers, so a full disk is noticed here and not after the attachment has been stored.
        if (!target.open(QIODevice::WriteOnly) || target.write(content.data()) != content.data().size()
            || !target.flush())
            throw Exception(QStringLiteral("Не удалось записать файл %1").arg(path));
        // Closed before AddToFiles is given the path.
        target.close();

        const int fileId = AddToFiles(path, AttachmentFileType, false, true);
        // AddToFiles was given the temporary path, so the stored name is replaced by the bare name
        // from the message.
        ExecParamSQL(QStringLiteral("update files set file_name = :P0 where file_id = :P1"), {name, fileId});
        // SaveFiles and CopyAttachedFiles select by this same relation; under another one the
        // attachment would not be written or copied.
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:P0, :P1, :P2)"),
                     {FDocId, FileRelationTypeToCode(frtTranzitFile), fileId});
        // Deleting after each attachment keeps temporary copies from piling up during a long
        // message; the guard covers the one in work when an exception is thrown.
        DeleteGarbageFiles(LoadGarbageKey);
    }
}

// --- copying ---

void TReestr20vFCDR_12_01Unloader::CopyBody(int sourceId, int destinationId)
{
    // The base class copies its part first, then each detail table is copied by name. A new detail
    // table needs a line here as well as in saving and loading, or copies will lack its rows.
    TCustomReestrDocUnloader::CopyBody(sourceId, destinationId);
    CopyTableRows(sourceId, destinationId, RegDetailsTable, QStringLiteral("ffmerd_id"));
    CopyTableRows(sourceId, destinationId, PhoneTable, QStringLiteral("ffm_phone_id"));
    CopyTableRows(sourceId, destinationId, EmailTable, QStringLiteral("ffm_email_id"));
    CopyTableRows(sourceId, destinationId, IssuerTable, QStringLiteral("ffm_issuer_id"));
    CopyAttachedFiles(sourceId, destinationId);
}

// Gives the destination version files of its own: each attachment becomes a new files row linked
// to the destination's document, so the two documents do not share a row.
void TReestr20vFCDR_12_01Unloader::CopyAttachedFiles(int sourceId, int destinationId)
{
    const QString relation = FileRelationTypeToCode(frtTranzitFile);
    // sourceId is a transit version and not a document, hence the joins through documents and
    // tranzit_docs to reach the links.
    const std::unique_ptr<TKVBQuery> sources = OpenParamQuery(
        QStringLiteral("select files.file_id, files.file_type, files.archived from files "
                       "join doc_file on files.file_id = doc_file.file_id "
                       "join documents on documents.doc_id = doc_file.doc_id "
                       "join tranzit_docs on tranzit_docs.doc_id = documents.doc_id "
                       "where tranzit_docs.tranzit_doc_id = :P0 and doc_file.relation_type = :P1 "
                       "order by files.file_id"),
        {sourceId, relation});
    for (sources->First(); !sources->Eof(); sources->Next()) {
        const int sourceFileId = sources->FieldByName(QStringLiteral("file_id")).AsInteger();
        // a body moved to the archive is not in the files row: the copy takes it from there
        if (sources->FieldByName(QStringLiteral("archived")).AsString() == QLatin1String("Y")) {
            // CopyStoredFile supplies the id of the copy, which needs nothing more than its link,
            // so the column copy below is skipped.
            LinkTranzitFile(CopyStoredFile(sourceFileId, true), relation, destinationId);
            continue;
        }
        // The new row starts with its type alone, and "returning" hands back the id that the next
        // statement needs.
        const int fileId =
            GetParamValue(QStringLiteral("insert into files (file_type) values (:P0) returning file_id"),
                          {sources->FieldByName(QStringLiteral("file_type")).AsString()}, {ftString}, true)
                .toInt();
        // The body is copied inside the database without passing through this program. It is taken
        // as stored, so the compressed flag has to go with it: SaveFiles decides by that flag
        // whether to unpack.
        ExecParamSQL(QStringLiteral("update files set file_name = source_files.file_name, "
                                    "file_body = source_files.file_body, file_sign = source_files.file_sign, "
                                    "compressed = source_files.compressed, archived = source_files.archived, "
                                    "hash = source_files.hash "
                                    "from files source_files where files.file_id = :P0 and source_files.file_id = :P1"),
                     {fileId, sourceFileId});
        LinkTranzitFile(fileId, relation, destinationId);
    }
}

// Runs after the 12_01 constructor and replaces the version name it set; reading, writing and
// copying are inherited unchanged.
TReestr20vFCDR_12_02Unloader::TReestr20vFCDR_12_02Unloader(const TUnloaderRegistration& registration)
    : TReestr20vFCDR_12_01Unloader(registration)
{
    FVersion = QStringLiteral("FCDR_12_02");
}

// Builds on 12_02 in the same way, so a change to the methods of the first class reaches this
// version too.
TReestr20vFCDR_13_01Unloader::TReestr20vFCDR_13_01Unloader(const TUnloaderRegistration& registration)
    : TReestr20vFCDR_12_02Unloader(registration)
{
    FVersion = QStringLiteral("FCDR_13_01");
}

// The last of the chain: three names have been assigned before this one, and the value set here is
// the one that stays.
TReestr20vFCDR_17_02Unloader::TReestr20vFCDR_17_02Unloader(const TUnloaderRegistration& registration)
    : TReestr20vFCDR_13_01Unloader(registration)
{
    FVersion = QStringLiteral("FCDR_17_02");
}
