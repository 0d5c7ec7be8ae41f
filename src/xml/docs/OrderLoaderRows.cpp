// The rows a load writes besides the body: the document, its descriptor row,
// version references, the repository header and the stored files.
#include "xml/docs/OrderLoader.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "documents/files/PackedFile.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/lookups/Rpz2Messages.h"
#include "documents/lookups/XmlDocLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"
#include "xml/EntityTables.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/docs/TemplateValues.h"

#include <QFileInfo>

namespace {

// Thrown by InsertOrderToDocumets when IsSwiftCharset refuses the number of an order and
// AutomationStart() is false.
const QString kSwiftCharsMessage = QStringLiteral(
    "Исходящий номер документа может содержать только следующие символы: \r"
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()'+:?\r\n");

// The text, empty rather than NULL when nothing was read.
QString Text(const QString& text)
{
    // Qt tells a null string from an empty one, and a null QString bound to a query goes in as
    // NULL. Returning QString("") makes a text column receive an empty string instead.
    return text.isNull() ? QString("") : text;
}

int CurrentUserId()
{
    // Without a parameter store the user id falls back to 0, so created_by and the change log
    // still get a number.
    return ParamStore() ? ParamStore()->GetPBNID(QStringLiteral("UserID"), 0) : 0;
}

// One value checked against its column before it is written (dates in the
// check's "yyyymmdd hh:nn:ss" form): a failure names the tag it came from.
void CheckColumn(TEntityTable& table, const QString& column, const QVariant& value, const QString& tag)
{
    // Works on a copy: the caller goes on to write the original QVariant, and the text form serves
    // this check alone. For example, 5 March 2024 14:07:09 is checked as "20240305 14:07:09", and
    // a plain date as "20240305". Other types pass through as they are.
    QVariant text = value;
    if (value.typeId() == QMetaType::QDateTime)
        text = value.toDateTime().toString(QStringLiteral("yyyyMMdd HH:mm:ss"));
    else if (value.typeId() == QMetaType::QDate)
        text = value.toDate().toString(QStringLiteral("yyyyMMdd"));
    try {
        // The table object is used for its column check only; nothing is posted through it here.
        // The rows themselves are written by CreateDocument or by explicit SQL.
        table.SetValue(column, text);
    } catch (const Exception& e) {
        throw TagFailure(tag, QString(), e.message());
    }
}

// A column of an orders row and the element its value is read from.
struct TOrdersColumn
{
    const char* column;
    // Steps are separated by '/', the form shown in error messages. InsertOrdersRow turns them
    // into '\' before the lookup.
    const char* path;
    const char* type; // as ValueToSQL takes it; "" for text
};

} // namespace

// Takes the outgoing number and date from the place where each kind of document keeps them, checks
// them, then creates the documents row and logs its creation. It returns the id without storing it
// in FDocId, which the other row writers read, so the caller has to keep the result before going
// on. When the document row already exists, its id comes back at once and nothing is checked or
// written.
int TOrderLoader::InsertOrderToDocumets(xmlNodePtr HeaderNode)
{
    if (FDocIDAlreadyIs)
        return FDocId;
    QString number;
    QDateTime date;
    QString orderType;
    const auto textBelow = [&](const QString& name) { return NodeText(FXMLDoc->NodeByNameDepth(HeaderNode, name)); };
    switch (FLoadingDocType) {
    case ldtOrder: {
        number = textBelow(QStringLiteral("contr_d_id"));
        // Only the day of createdate counts here: a valid value is set to 00:00 of that day, and
        // this is the date that the duplicate check and the documents row receive.
        const QVariant created = ValueToSQL(textBelow(QStringLiteral("createdate")), QStringLiteral("DATE"));
        if (created.isValid())
            date = created.toDate().startOfDay();
        // An order without an operation code is refused here, before any row is written.
        const xmlNodePtr type = FXMLDoc->NodeByNameDepth(HeaderNode, QStringLiteral("order_t_id"));
        if (!type)
            throw ELoadOrder(QStringLiteral("В документе не указан код операции"));
        orderType = NodeText(type);
        break;
    }
    case ldtRepozit2:
        if (!GetRpz2MessageIdAndDate(*FXMLDoc, number, date))
            throw ELoadOrder(QStringLiteral("В документе отсутствует номер и/или время создания сообщения"));
        break;
    case ldtISOOrder:
    case ldtISOTranzit: {
        number = textBelow(QStringLiteral("BizMsgIdr"));
        const xmlNodePtr created = FXMLDoc->NodeByNameDepth(HeaderNode, QStringLiteral("CreDt"));
        // A message without CreDt is not refused; it takes the current time as its date.
        date = created ? FXMLDoc->GetISONormilizedDateTime(created) : Clock::now();
        break;
    }
    case ldtTranzit:
    case ldtPARTADOrder:
        // Documents of descriptor 605 have their number drawn from the TRZT_NUM counter and are
        // dated now; nothing is read from the XML. For other descriptors, both number and date
        // must be present in the document, searched from the root and not from HeaderNode.
        if (FOrderDescID == 605) {
            number = GetCounterList()->GetCounter(QStringLiteral("TRZT_NUM"));
            date = Clock::now();
        } else {
            if (!GetDocNumFromXML(*FXMLDoc, FXMLDoc->Root(), number))
                throw ELoadOrder(QStringLiteral("В документе отсутствует исходящий номер"));
            // The limit holds for ldtTranzit alone: a number of 35 characters passes, one of 36 is
            // refused. A PARTAD order goes through the same branch without this test.
            if (FLoadingDocType == ldtTranzit && number.size() > 35)
                throw Exception(QStringLiteral("Исходящий номер документа не может быть больше 35 символов"));
            if (!GetDocDateFromXML(*FXMLDoc, FXMLDoc->Root(), date))
                throw ELoadOrder(QStringLiteral("В документе отсутствует исходящее дата/время"));
        }
        if (FLoadingDocType == ldtPARTADOrder)
            orderType = QStringLiteral("62");
        break;
    default: throw ELoadOrder(QStringLiteral("Вызов InsertOrderToDocumets с неизвестным FLoadingDocType"));
    }

    // Transit and repository documents skip both checks. AutomationStart() lifts only the
    // character check; the duplicate check depends on FDenyDuplicates alone and compares number
    // and date together, so a repeated number with another date is not what this message reports.
    if (FLoadingDocType == ldtOrder || FLoadingDocType == ldtPARTADOrder || FLoadingDocType == ldtISOOrder) {
        if (!AutomationStart() && !IsSwiftCharset(number))
            throw ELoadOrder(kSwiftCharsMessage);
        if (FDenyDuplicates && !IsOrderNumberFree(number, 0, date))
            throw ELoadOrder(QStringLiteral("Документ с таким номером и датой формирования уже есть в базе данных"));
    }

    // Several loading kinds share one document type: both transit kinds become dtTranzit,
    // ldtRepozit2 becomes dtRepozit2, and what remains, including ldtPARTADOrder, is stored as
    // dtOrder.
    const TDocType kind = (FLoadingDocType == ldtTranzit || FLoadingDocType == ldtISOTranzit)
                              ? dtTranzit
                              : (FLoadingDocType == ldtRepozit2 ? dtRepozit2 : dtOrder);
    // Both values are checked before CreateDocument, so that a value the column refuses surfaces
    // as a tag failure while no row exists yet.
    TEntityTable documents(QStringLiteral("documents"));
    CheckColumn(documents, QStringLiteral("doc_num"), number, QStringLiteral("contr_d_id"));
    CheckColumn(documents, QStringLiteral("doc_date"), date, QStringLiteral("createdate"));
    const int docId = CreateDocument(date, kind, number, ImportStatus(), false, false);
    AddChangeLog(docId, CurrentUserId(), QStringLiteral("CREATEDOC"));
    return docId;
}

// Collects the column values of an orders row from the XML, checks each one and inserts them with
// a single statement. It applies to ldtOrder, ldtPARTADOrder and ldtISOOrder; other kinds return
// before any SQL. FDocId must already hold the id of the documents row, because it is written as
// doc_id.
void TOrderLoader::InsertOrdersRow(xmlNodePtr HeaderNode)
{
    if (FDocIDAlreadyIs)
        return;
    // The columns of the row by kind, each read below the start element.
    static const TOrdersColumn kBatch[] = {
        {"contr_d_id", "contr_d_id", ""},         {"createdate", "createdate", "DATE"},
        {"deposit_c", "deposit_c", ""},           {"contrag_c", "contrag_c", ""},
        {"execute_dt", "execute_dt", "DATETIME"}, {"expirat_dt", "expirat_dt", "DATETIME"}};
    static const TOrdersColumn kOwnerList[] = {{"contr_d_id", "header/doc_num", ""},
                                               {"contrag_c", "account_holder/id/id", ""}};
    static const TOrdersColumn kISO[] = {{"contr_d_id", "BizMsgIdr", ""},
                                         {"deposit_c", "To/OrgId/Id/OrgId/Othr/Id", ""},
                                         {"contrag_c", "Fr/OrgId/Id/OrgId/Othr/Id", ""}};
    // Each column starts with a default, since no kind but ldtOrder reads all six. An ISO order,
    // for instance, has no execute_dt or expirat_dt in its table, so these stay invalid variants,
    // while unread text columns stay empty strings. The keys must match the column names used in
    // the insert below.
    QVariantMap values{{QStringLiteral("contr_d_id"), QString("")}, {QStringLiteral("deposit_c"), QString("")},
                       {QStringLiteral("contrag_c"), QString("")}, {QStringLiteral("createdate"), QVariant()},
                       {QStringLiteral("execute_dt"), QVariant()}, {QStringLiteral("expirat_dt"), QVariant()}};
    // Maps a column to the path it was read from, so that a later column check can name the
    // element. A column that was never read falls back to its own name.
    QMap<QString, QString> tags;
    // Reads a range of table entries into values and tags. A second read of the same column
    // overwrites both, which the two-step date lookup below relies on.
    const auto read = [&](const TOrdersColumn* begin, const TOrdersColumn* end) {
        for (const TOrdersColumn* c = begin; c != end; ++c) {
            const QString path = QLatin1String(c->path);
            // The lookup wants '\' between steps, so "header/doc_num" is searched as
            // "header\doc_num" while path keeps the slashes for the error text.
            const QString text = NodeText(FXMLDoc->NodeByNameDepth(HeaderNode, QString(path).replace('/', '\\')));
            QVariant value;
            try {
                value = *c->type ? ValueToSQL(text, QLatin1String(c->type)) : QVariant(Text(text));
            } catch (const Exception& e) {
                throw TagFailure(path, QString(), e.message());
            }
            values[QLatin1String(c->column)] = value;
            tags[QLatin1String(c->column)] = path;
        }
    };
    switch (FLoadingDocType) {
    case ldtOrder: read(std::begin(kBatch), std::end(kBatch)); break;
    case ldtPARTADOrder: {
        read(std::begin(kOwnerList), std::end(kOwnerList));
        // The owner list table has no entry for the depositary, so its code is a constant for this
        // kind.
        values[QStringLiteral("deposit_c")] = QStringLiteral("KVB000000000");
        // The document date comes either with a time or as a bare day. The datetime element is
        // tried first, and the date element is read only if that gave no valid value. A single
        // object counts as an array of one, which makes &moment + 1 a valid end of range.
        const TOrdersColumn moment{"createdate", "header/doc_date/datetime", "DATETIME"};
        read(&moment, &moment + 1);
        if (!values[QStringLiteral("createdate")].isValid()) {
            const TOrdersColumn day{"createdate", "header/doc_date/date", "DATE"};
            read(&day, &day + 1);
        }
        break;
    }
    case ldtISOOrder: {
        read(std::begin(kISO), std::end(kISO));
        const xmlNodePtr created = FXMLDoc->NodeByNameDepth(HeaderNode, QStringLiteral("CreDt"));
        values[QStringLiteral("createdate")] = created ? FXMLDoc->GetISONormilizedDateTime(created) : Clock::now();
        tags[QStringLiteral("createdate")] = QStringLiteral("CreDt");
        break;
    }
    default: return;
    }
    TEntityTable orders(QStringLiteral("orders"));
    // All values are checked before the insert, so a refused value names its element and leaves no
    // orders row behind. The insert then uses the unconverted values, with dates still as dates.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        CheckColumn(orders, it.key(), it.value(), tags.value(it.key(), it.key()));
    ExecParamSQL(QStringLiteral("insert into orders (doc_id, deposit_c, contrag_c, contr_d_id, createdate, execute_dt, "
                                "expirat_dt, order_desc_id, created_by) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
                 {FDocId, values[QStringLiteral("deposit_c")], values[QStringLiteral("contrag_c")],
                  values[QStringLiteral("contr_d_id")], values[QStringLiteral("createdate")],
                  values[QStringLiteral("execute_dt")], values[QStringLiteral("expirat_dt")], FOrderDescID,
                  CurrentUserId()},
                 {ftInteger, ftString, ftString, ftString, ftDateTime, ftDateTime, ftDateTime, ftInteger, ftInteger});
}

// Creates the tranzit_docs row and keeps its id in FTranzitDocId. UpdateDocVersionRefs,
// AttachTranzitFile and InsertTranzitAddFields address the row by that id, so they depend on this
// step. With FDocIDAlreadyIs set, neither the row nor FTranzitDocId is touched.
void TOrderLoader::InsertTranzitRow()
{
    if (FDocIDAlreadyIs)
        return;
    // The "returning" clause makes the insert yield the generated key, which is why it runs
    // through GetParamValue and not ExecParamSQL.
    FTranzitDocId = GetParamValue(QStringLiteral("insert into tranzit_docs (doc_id, order_desc_id, is_current, "
                                                 "conversation_id, originator_code, store_in_kvb, encrypted, "
                                                 "delivery_timed_out) values (:P0, :P1, 'Y', :P2, :P3, 'Y', 'N', 'N') "
                                                 "returning tranzit_doc_id"),
                                  {FDocId, FOrderDescID, NewGuidString(), GetOwnCode()},
                                  {ftInteger, ftInteger, ftString, ftString}, true)
                        .toInt();
    // The counterparty of the types that only ever go to one party.
    const QString orderType = GetOrderTypeId(FDocId);
    // Stays empty for order types not listed below, and then recipient_code and contragent_code
    // are left as the insert made them. For the listed types both columns get the same code.
    QString party;
    if (orderType == QLatin1String("4DLOTCH"))
        party = QStringLiteral("QX0000700000");
    else if (orderType == QLatin1String("2200"))
        party = GetControlVar(QStringLiteral("SYS"), QStringLiteral("ORGANIZER_CODE"), QString(), true,
                              QStringLiteral("KVB000MOS000"));
    else if (orderType == QLatin1String("4FKOTCH"))
        party = QStringLiteral("TRROSKAZNA01");
    if (!party.isEmpty())
        ExecParamSQL(QStringLiteral("update tranzit_docs set recipient_code = :P0, contragent_code = :P0 "
                                    "where tranzit_doc_id = :P1"),
                     {party, FTranzitDocId}, {ftString, ftInteger});
    // The date is the database server's current_date, not the local clock.
    if (orderType == QLatin1String("4FKOTCH"))
        ExecParamSQL(QStringLiteral("update tranzit_docs set max_delivery_time = current_date where tranzit_doc_id = :P0"),
                     {FTranzitDocId}, {ftInteger});
}

// Refuses a message whose descriptor is not active, then adds an rpz2_docs row holding nothing but
// doc_id. The descriptor and version are filled in later by UpdateDocVersionRefs, which updates
// this row and so has to run after it. A descriptor id of 0 skips the activity check.
void TOrderLoader::InsertRpz2Row()
{
    if (FOrderDescID != 0
        && GetParamValue(QStringLiteral("select count(*) from order_descriptors where isactive = 'Y' and order_desc_id = :P0"),
                         {FOrderDescID}, {ftInteger})
                   .toInt()
               == 0) {
        // Needed only for the error text: the schema version of the newest doc_versions entry of
        // this descriptor, newest meaning the highest doc_version_id. With no entry the message
        // says the version is unknown.
        const QVariant version =
            GetParamValue(QStringLiteral("select xs.version from doc_versions dv "
                                         "join xml_schemas xs on xs.xml_schema_id = dv.xml_schema_id "
                                         "where dv.order_desc_id = :P0 order by dv.doc_version_id desc limit 1"),
                          {FOrderDescID}, {ftInteger});
        throw ELoadOrder(FormatText(QStringLiteral("Сообщение данного типа деактивировано. Последняя активная версия: %s"),
                                    {version.isNull() ? QStringLiteral("неизвестна") : version.toString()}));
    }
    ExecParamSQL(QStringLiteral("insert into rpz2_docs (doc_id) values (:P0)"), {FDocId}, {ftInteger});
}

// Records the document version in the row that belongs to the loaded kind. These are updates, so
// the row must have been inserted before; otherwise they match nothing. Documents that do not use
// versions are left alone.
void TOrderLoader::UpdateDocVersionRefs()
{
    if (!FDocumentDescID.UseDocVersion)
        return;
    const int version = FDocumentDescID.DocVersionId();
    // The repository row also receives order_desc_id here, because InsertRpz2Row does not write
    // it. The last branch finds its row by FTranzitDocId instead of FDocId.
    if (FLoadingDocType == ldtRepozit2)
        ExecParamSQL(QStringLiteral("update rpz2_docs set order_desc_id = :P0, doc_version_id = :P1 where doc_id = :P2"),
                     {FOrderDescID, version, FDocId}, {ftInteger, ftInteger, ftInteger});
    else if (FLoadingDocType == ldtISOOrder)
        ExecParamSQL(QStringLiteral("update orders set doc_version_id = :P0 where doc_id = :P1"), {version, FDocId},
                     {ftInteger, ftInteger});
    else
        ExecParamSQL(QStringLiteral("update tranzit_docs set doc_version_id = :P0 where tranzit_doc_id = :P1"),
                     {version, FTranzitDocId}, {ftInteger, ftInteger});
}

// Rejects a repeated repository message, saves the header, then gives the stored scan the name
// stated in the XML. The duplicate check comes first so that a rejected message never reaches
// SaveRpz2Header.
void TOrderLoader::ProcessRpz2Header()
{
    const xmlNodePtr root = FXMLDoc->Root();
    // True when the order type of the descriptor has both an order code and a category; only such
    // types are checked for duplicates.
    const bool categorised =
        GetParamValue(QStringLiteral("select count(*) from order_descriptors od "
                                     "join order_codes oc on oc.order_type_id = od.order_type_id "
                                     "join doc_type_categories dtc on dtc.order_type_id = od.order_type_id "
                                     "where od.order_desc_id = :P0"),
                      {FOrderDescID}, {ftInteger})
            .toInt()
        > 0;
    const xmlNodePtr correlation = FXMLDoc->NodeByName(root, QStringLiteral("correlationId"));
    const xmlNodePtr message = FXMLDoc->NodeByName(root, QStringLiteral("header\\messageId"));
    // A duplicate has the same message number and the same correlation id; sharing just one of
    // them is allowed. The document being loaded is excluded by its doc_id, since its own
    // documents row carries that number too. If either element is missing, the query is not run.
    if (categorised && correlation && message
        && GetParamValue(QStringLiteral("select count(*) from documents d join rpz2_docs r on r.doc_id = d.doc_id "
                                        "join order_descriptors od on od.order_desc_id = r.order_desc_id "
                                        "join doc_type_categories dtc on dtc.order_type_id = od.order_type_id "
                                        "where d.doc_id <> :P0 and d.doc_num = :P1 and r.correlation_id = :P2"),
                         {FDocId, NodeText(message), NodeText(correlation)}, {ftInteger, ftString, ftString})
                   .toInt()
               > 0)
        throw ELoadOrder(QStringLiteral("Репозитарный документ с таким номером и уникальным кодом цепочки сообщений уже "
                                        "существует"));
    SaveRpz2Header(FDocId, *FXMLDoc);
    const QString attachment = NodeText(FXMLDoc->NodeByName(root, QStringLiteral("documentation\\attachment\\name")));
    // Files are found through their doc_file link, so the rename affects a scan already attached
    // to this document and changes nothing when there is none.
    if (!attachment.isEmpty())
        ExecParamSQL(QStringLiteral("update files set file_name = :P0 from doc_file df where df.file_id = files.file_id "
                                    "and df.doc_id = :P1 and files.file_type = 'RPZT_SCN'"),
                     {attachment, FDocId}, {ftString, ftInteger});
}

// Stores the loaded file and links it to the document, then does the same for the attachment if
// there is one. The first part is unconditional; a missing attachment is not an error.
void TOrderLoader::AttachRepozitFiles()
{
    const QString attachment = RepozitAttachmentFile();
    const int fileId = StoreLoadedFile(QStringLiteral("RPZT_PRM"));
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'REPOZIT_FILE')"),
                 {FDocId, fileId}, {ftInteger, ftInteger});
    // The scan is skipped if there is no path, if the path is not an existing regular file, or if
    // the document already has an RPZT_SCN file linked. That last test keeps a second scan from
    // being attached.
    if (attachment.isEmpty() || !QFileInfo(attachment).isFile() || DocFileExists(FDocId, QStringLiteral("REPOZIT_FILE"),
                                                                                   QStringLiteral("RPZT_SCN")))
        return;
    const int scanId = AddToFiles(attachment, QStringLiteral("RPZT_SCN"), false, true);
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:P0, 'REPOZIT_FILE', :P1)"),
                 {FDocId, scanId}, {ftInteger, ftInteger});
}

// A file that came from a package is stored from FPacked, any other from disk by FFileName. The
// returned file id is what callers put into doc_file.
int TOrderLoader::StoreLoadedFile(const QString& fileType)
{
    return FPacked ? AddPackedToFiles(*FPacked, fileType) : AddToFiles(FFileName, fileType, false, true);
}

// Links the file twice: to the document through FDocId and to the transit row through
// FTranzitDocId. Both ids must be set beforehand.
void TOrderLoader::AttachTranzitFile()
{
    const int fileId = StoreLoadedFile(QStringLiteral("TRZT_PRM"));
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'TRNZT_FILE')"),
                 {FDocId, fileId}, {ftInteger, ftInteger});
    AddTranzitFileDetail(FTranzitDocId, fileId, QString());
}

// Reads the extra fields that the order type calls for and writes them as one row. The blocks are
// not exclusive: 4RESTR08 takes the issuer, the balance and the record date, while 5RESTR04 takes
// the issuer and two dates. A type in none of the lists looks up nothing and gets no row.
void TOrderLoader::InsertTranzitAddFields()
{
    const QString type = GetOrderTypeId(FDocId);
    const xmlNodePtr root = FXMLDoc->Root();
    bool found = false;
    // Every lookup that should count towards writing the row goes through here, because it sets
    // found. An element that is present but empty counts as well.
    const auto element = [&](const QString& path) {
        const xmlNodePtr node = FXMLDoc->NodeByNameDepth(root, path);
        found = found || node;
        return node;
    };
    const auto date = [&](const QString& path) -> QVariant {
        const xmlNodePtr node = element(path);
        // An absent element gives a null of date-time type, not an error; only text that cannot be
        // converted fails, naming the path.
        if (!node)
            return QVariant(QMetaType(QMetaType::QDateTime));
        try {
            return ValueToSQL(NodeText(node), QStringLiteral("DATE"));
        } catch (const Exception& e) {
            throw TagFailure(path, QString(), e.message());
        }
    };
    const auto is = [&](std::initializer_list<const char*> types) {
        for (const char* t : types)
            if (type == QLatin1String(t))
                return true;
        return false;
    };
    QString issuer;
    QVariant startDate{QMetaType(QMetaType::QDateTime)};
    QVariant endDate{QMetaType(QMetaType::QDateTime)};
    QVariant recordDate{QMetaType(QMetaType::QDateTime)};
    QString units, numerator, denominator, outDocNum;
    if (is({"5RESTR03", "4RESTR08", "5RESTR04", "5RESTR05", "5RESTR06", "5RESTR09"}))
        issuer = NodeText(element(QStringLiteral("issuer\\name")));
    if (is({"5RESTR04"})) {
        startDate = date(QStringLiteral("start_date"));
        endDate = date(QStringLiteral("end_date"));
    }
    if (is({"5RESTR03"})) {
        endDate = date(QStringLiteral("end_date"));
        // The statement date stands in for the end date when end_date gives no value.
        if (endDate.isNull())
            endDate = date(QStringLiteral("statement_date"));
    }
    if (is({"4RESTR08"})) {
        const xmlNodePtr total = element(QStringLiteral("register_list\\shareholder\\security_balances\\security_balance\\total"));
        // The parts are read below total without going through element(), as finding total has
        // already set found.
        if (total) {
            units = NodeText(FXMLDoc->NodeByNameDepth(total, QStringLiteral("units")));
            numerator = NodeText(FXMLDoc->NodeByNameDepth(total, QStringLiteral("fraction\\numerator")));
            denominator = NodeText(FXMLDoc->NodeByNameDepth(total, QStringLiteral("fraction\\denominator")));
        }
    }
    if (is({"4RESTR08", "5RESTR09"}))
        recordDate = date(QStringLiteral("record_date"));
    if (is({"5RESTR05", "5RESTR06"}))
        outDocNum = NodeText(element(QStringLiteral("header\\link\\out_doc_num")));
    // With none of the expected elements in the document, no row is written at all.
    if (!found)
        return;
    // The issuer name is cut to 255 characters and the outgoing number to 25, so longer text is
    // shortened instead of refused. Unread text fields go in as empty strings, unread dates as
    // nulls.
    ExecParamSQL(QStringLiteral("insert into tranzit_doc_add_fields (tranzit_doc_id, issuer_name, start_date, end_date, "
                                "rep_form, quantity_bcd, fraction_numerator, fraction_denominator, out_doc_num, "
                                "record_date) values (:P0, :P1, :P2, :P3, '', :P4, :P5, :P6, :P7, :P8)"),
                 {FTranzitDocId, Text(issuer.left(255)), startDate, endDate, Text(units), Text(numerator),
                  Text(denominator), Text(outDocNum.left(25)), recordDate},
                 {ftInteger, ftString, ftDateTime, ftDateTime, ftString, ftString, ftString, ftString, ftDateTime});
}
