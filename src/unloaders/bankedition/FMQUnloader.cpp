/*
 * Moves the shared parts of the bank depository's orders between XML files and database rows, in
 * both directions. A loader takes an XML element, inserts a row into that block's own table, fills
 * it with one update per field and returns the new key, which the owner stores in a link column. A
 * writer goes the other way: it follows the link columns with queries and appends elements to the
 * current document. Body fields, such as the security and the quantity, go straight to the order's
 * body row, chosen by the table name and where clause held in the object. Copying an order joins
 * both paths: the source is unloaded to a temporary file, the object is pointed at the
 * destination, and that file is loaded.
 */
#include "unloaders/bankedition/FMQUnloader.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "core/text/MiscUtil.h"
#include "documents/rows/DocumentRows.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/EntityTables.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The column's text without the blanks a fixed-width column pads it with.
QString ColTextFMQ(const TDataSet& row, const QString& name)
{
    // A column the query does not have and a column that is null give the same result, a null
    // string, so callers need not tell them apart.
    const TField* field = row.FindField(name);
    if (!field || field->IsNull())
        return QString();
    QString text = field->AsString();
    // Only the blank character is cut, and only at the end: leading blanks, tabs and line breaks
    // stay in the text.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// The column's number as the file writes it: "." as separator, no blanks.
QString ColNumberFMQ(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    if (!field || field->IsNull())
        return QString();
    // A float field is formatted from its value; a field of another type goes through its text,
    // which is then normalized to the dot separator.
    if (field->DataType() == ftFloat)
        return FloatToStrDot(field->AsFloat());
    return NormalizeNumberText(field->AsString(), QLatin1Char('.'));
}

// A missing column gives an invalid variant. WriteDateTimeNode and SaveRowsAsElements both take
// that as "nothing to write", so a row without the column is skipped rather than refused.
QVariant ColValueFMQ(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    return field ? field->Value() : QVariant();
}

// Looks the column up in the table description, ignoring case, and gives null when there is none.
// The pointer leads into the list that Fields() gives, so it is good only while that list lives.
const TEntityTableField* ColumnOfFMQ(const QString& table, const QString& column)
{
    for (const TEntityTableField& field : EntityTableDescFactory().GetTableDesc(table).Fields())
        if (field.FieldName.compare(column, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// The date-time form the writer uses: "2013-05-14T00:00:00.0Z".
bool IsWrittenDateTimeFMQ(const QString& text)
{
    // Checks the shape only: 10 characters of date, "T" at index 10, 8 of time and ".0Z" make 22,
    // which puts "Z" at index 21. Whether the digits form a real moment is decided by the parse in
    // LoadDateTimeField.
    return text.size() == 22 && text.at(10) == QLatin1Char('T') && text.at(21) == QLatin1Char('Z');
}

// The key is an integer, so it can stand in the SQL text without quoting. The clause goes to the
// Load helpers, which fall back to the body row's own clause when they are given an empty one.
QString RowWhereFMQ(int key)
{
    return QStringLiteral("where pk=%1").arg(key);
}

// Tables of the blocks, each row known by its pk. Several statements below also spell depo_id,
// depo_account_dtls, depo_party_dtls or depo_party_id_name out in their SQL, so renaming a table
// means changing both places.
const QString IdTable = QStringLiteral("depo_id");
const QString AccountTable = QStringLiteral("depo_account_dtls");
const QString PartyTable = QStringLiteral("depo_party_dtls");
const QString EntityRegTable = QStringLiteral("depo_entity_reg_dtls");
const QString IndividualDocTable = QStringLiteral("depo_individual_document");
const QString TradeInfoTable = QStringLiteral("depo_trade_info");
const QString PartyIdNameTable = QStringLiteral("depo_party_id_name");
const QString DocLinkTable = QStringLiteral("depo_doc_link");
const QString BasedInfoTableFMQ = QStringLiteral("depo_based_info");

} // namespace

TFMQUnloader::TFMQUnloader(const TUnloaderRegistration& registration)
    : TCustomReestrDocUnloader(registration)
{
    FVersionInRootAttr = false;
    FKeyByDocId = false;
}

TFMQUnloader::~TFMQUnloader() = default;

// --- helpers ---

xmlNodePtr TFMQUnloader::Child(xmlNodePtr parent, const QString& name) const
{
    // A null parent gives null, so the result of one lookup can be passed to the next without a
    // check between them.
    if (!parent)
        return nullptr;
    // Looks at direct children only and returns the first one with exactly this name; later ones
    // of the same name are not reached.
    for (xmlNodePtr node = FirstChildElement(parent); node; node = NextElement(node))
        if (NodeName(node) == name)
            return node;
    return nullptr;
}

// Tells whether there is text other than white space at any depth below the element. Attributes
// and comments do not count, so an element that holds only nested empty elements has no content,
// however many there are.
bool TFMQUnloader::HasContent(xmlNodePtr element)
{
    if (!element)
        return false;
    for (xmlNodePtr node = element->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && HasContent(node))
            return true;
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content
            && !QString::fromUtf8(reinterpret_cast<const char*>(node->content)).trimmed().isEmpty())
            return true;
    }
    return false;
}

// Adds a row holding only column defaults and returns its pk; the caller then fills it with
// updates. A table name cannot be a bound parameter, so it is placed in the SQL text and must come
// from the code, not from a file.
int TFMQUnloader::NewBlockRow(const QString& table)
{
    // The key its own insert returns: another workstation inserting into the
    // same table at the same time cannot hand this load its row.
    return GetParamValue(QStringLiteral("insert into %1 default values returning pk").arg(table), {}, {}, true).toInt();
}

// Writes a block's key into the body row. Loaders return -1 for an absent element, and that -1 is
// stored as it is; SaveRowsAsElements later reads it as "no block".
void TFMQUnloader::StoreLink(const QString& column, int key)
{
    ExecParamSQL(QStringLiteral("update %1 set %2 = :P0 %3").arg(FTableName, column, FWhere), {key});
}

// Copies one element's text into one column. An absent or empty element leaves the column as it
// was, so loading over an existing row does not clear it. Without a table the body table is the
// target, and without a clause the body row; a block must pass both.
void TFMQUnloader::LoadText(xmlNodePtr parent, const QString& path, const QString& column, const QString& where,
                            const QString& table)
{
    const xmlNodePtr node = Node(parent, path);
    if (!node)
        return;
    const QString target = table.isEmpty() ? FTableName : table;
    const QString text = NodeText(node);
    // The column's width is the limit: a longer text gets the length message
    // naming the element instead of a refusal by the database.
    RefuseTooLongText(path, text, ColumnWidth(target, column));
    if (text.isEmpty())
        return;
    // Each line break character becomes one blank, so the length checked above still holds: "12",
    // a line feed and "34" are stored as the five characters "12 34".
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    ExecParamSQL(QStringLiteral("update %1 set %2 = :P0 %3").arg(target, column, where.isEmpty() ? FWhere : where),
                 {oneLine});
}

// Works like LoadText, with the same fallbacks to the body table and row, but converts the text to
// the type of the target column and refuses what does not convert.
void TFMQUnloader::LoadNumber(xmlNodePtr parent, const QString& path, const QString& column, const QString& where,
                              const QString& table)
{
    const xmlNodePtr node = Node(parent, path);
    if (!node)
        return;
    const QString target = table.isEmpty() ? FTableName : table;
    const QString raw = NodeText(node);
    const QString text = NormalizeNumberText(raw, QLatin1Char('.'));
    if (text.isEmpty())
        return;
    const TEntityTableField* field = ColumnOfFMQ(target, column);
    // A column the table description does not know counts as not whole, and its value is parsed as
    // a floating-point number.
    const bool whole = field && (field->FieldType == ftInteger || field->FieldType == ftLargeint);
    QVariant value;
    bool ok = false;
    if (whole) {
        const qlonglong number = text.toLongLong(&ok);
        // The text is parsed as 64 bits, so a value too large for a 32-bit column is still read
        // and has to be refused here: 2147483647 passes, 2147483648 does not.
        if (ok && field->FieldType == ftInteger && (number > 2147483647LL || number < -2147483648LL))
            ok = false;
        value = number;
    } else {
        const double number = text.toDouble(&ok);
        value = number;
    }
    // The value may have been set by a failed conversion, so this check has to come before the
    // update. A fraction such as 12.5 for a whole column ends here; the message quotes the text as
    // it stood in the file, before normalization.
    if (!ok)
        throw EConvertError(QStringLiteral("Значение «%1» элемента %2 не является %3")
                                .arg(raw, TXMLDocHelper::GetNodePathName(parent, path),
                                     whole ? QStringLiteral("целым числом") : QStringLiteral("числом")));
    ExecParamSQL(QStringLiteral("update %1 set %2 = :P0 %3").arg(target, column, where.isEmpty() ? FWhere : where),
                 {value});
}

// Takes either the writer's date-time form or a plain date. Mind the parameter order: the where
// clause comes before the column, unlike in LoadText and LoadNumber, and as all of them are
// strings the compiler will not notice a swap.
void TFMQUnloader::LoadDateTimeField(xmlNodePtr parent, const QString& path, const QString& where,
                                     const QString& column, const QString& table)
{
    const xmlNodePtr node = Node(parent, path);
    if (!node)
        return;
    const QString text = NodeText(node).trimmed();
    if (text.isEmpty())
        return;
    QVariant value;
    if (IsWrittenDateTimeFMQ(text)) {
        // The first 19 characters leave out ".0Z", and the "T" is replaced by a blank:
        // "2013-05-14T00:00:00.0Z" is parsed as "2013-05-14 00:00:00". The "Z" causes no time zone
        // shift; WriteDateTimeNode appends it as fixed text, so the digits survive a round trip.
        QString plain = text.left(19);
        plain[10] = QLatin1Char(' ');
        const QDateTime dateTime = QDateTime::fromString(plain, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dateTime.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
        value = dateTime;
    } else {
        // Everything that is not in the 22-character form must be a plain date. "2013-05-14" is
        // taken, while "2013-05-14T10:00:00", with 19 characters, is refused.
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        value = date;
    }
    ExecParamSQL(QStringLiteral("update %1 set %2 = :P0 %3")
                     .arg(table.isEmpty() ? FTableName : table, column, where.isEmpty() ? FWhere : where),
                 {value});
}

void TFMQUnloader::WriteDateTimeNode(xmlNodePtr parent, const QString& nodeName, bool dateTime, bool wrap,
                                     const QVariant& value)
{
    // The checks stand before the first AppendChild, so a date that is not written leaves no empty
    // element behind.
    if (value.isNull() || !value.isValid())
        return;
    const QDateTime moment = value.toDateTime();
    // Days up to and including 30 December 1899 count as no date; 31 December 1899 is the first
    // that is written.
    if (!moment.isValid() || moment.date() <= QDate(1899, 12, 30))
        return;
    xmlNodePtr node = FXMLDoc->AppendChild(parent, nodeName);
    // With wrap the text goes into a child "date" of the named element, the form LoadDocLinkBlock
    // looks for.
    if (wrap)
        node = FXMLDoc->AppendChild(node, QStringLiteral("date"));
    // For 14 May 2013, 17:30 the result is "2013-05-14T17:30:00.0Z" with dateTime set and
    // "2013-05-14" without it, where the time of day is dropped.
    SetNodeText(node, dateTime ? moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(".0Z")
                               : moment.date().toString(QStringLiteral("yyyy-MM-dd")));
}

// Runs the query with the key as its single parameter P0 and appends one element per row, which
// the writer then fills from the current row. The writer may open queries of its own for nested
// blocks, as each call here holds a separate query object.
void TFMQUnloader::SaveRowsAsElements(xmlNodePtr parent, const QString& sql, const QString& elementName,
                                      const TBlockWriter& writer, const QVariant& key)
{
    // Null and -1 both mean that the link is not set: the first when it was not filled, the second
    // when a loader found no element. Neither reaches the database.
    if (key.isNull() || !key.isValid() || key.toInt() == -1)
        return;
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(sql, {key.toInt()});
    for (rows->First(); !rows->Eof(); rows->Next())
        writer(FXMLDoc->AppendChild(parent, elementName), *rows);
}

// Follows one link: the key in linkColumn of the given row selects the row of the table by pk. If
// the link is unset or no such row exists, the element is not written at all.
void TFMQUnloader::SaveBlock(xmlNodePtr parent, const QString& table, const QString& elementName, const TDataSet& row,
                             const QString& linkColumn, const TBlockWriter& writer)
{
    SaveRowsAsElements(parent, QStringLiteral("select * from %1 where pk = :P0").arg(table), elementName, writer,
                       ColValueFMQ(row, linkColumn));
}

// --- the flow ---

void TFMQUnloader::BeginLoad(const QString& fileName)
{
    CreateXMLDoc();
    FXMLDoc->LoadFromFile(fileName, true);
    // The Load helpers only update, so the body row must exist before LoadBody runs; without it
    // their updates would match nothing. The file is read first, so an exception from reading
    // leaves no body row.
    ExecParamSQL(QStringLiteral("insert into %1 (tranzit_doc_id) values (:P0)").arg(FTableName), {FTranzitDocId});
}

void TFMQUnloader::SaveBody()
{
    SaveRegistrarHeader();
}

// Copies an order by way of its file form: the source is unloaded to a temporary XML file, and the
// destination is loaded from it with the same LoadBody that reads incoming files. Both arguments
// are tranzit_doc_id values. Afterwards the object stays pointed at the destination.
void TFMQUnloader::CopyBody(int sourceId, int destinationId)
{
    // The column of the body that no file carries (the distribution centre)
    // comes with a new body row; the links are filled from the file below, so
    // the copy never shares a block row with its source.
    const bool hasBody =
        !GetParamValue(QStringLiteral("select 1 from %1 where tranzit_doc_id = :P0").arg(FTableName), {destinationId})
             .isNull();
    // A body row that is already there is kept together with its dc value; only a new row takes dc
    // from the source.
    if (!hasBody) {
        const std::unique_ptr<TKVBQuery> source =
            OpenParamQuery(QStringLiteral("select dc from %1 where tranzit_doc_id = :P0").arg(FTableName), {sourceId});
        // If the source has no body row, dc is bound as a null of string type.
        ExecParamSQL(QStringLiteral("insert into %1 (tranzit_doc_id, dc) values (:P0, :P1)").arg(FTableName),
                     {destinationId, source->Eof() ? QVariant(QMetaType(QMetaType::QString))
                                                    : source->FieldByName(QStringLiteral("dc")).Value()});
    }

    const QVariant code = GetParamValue(
        QStringLiteral("select DEPOSITARY_CODE from tranzit_docs where tranzit_doc_id = :P0"), {sourceId});
    ExecParamSQL(QStringLiteral("update tranzit_docs set DEPOSITARY_CODE = :P0 where tranzit_doc_id = :P1"),
                 {code.isNull() ? QString() : code.toString(), destinationId});

    // UnloadToFile goes by doc_id, while this method is called with tranzit_doc_id, so both
    // documents are translated first.
    const int sourceDoc =
        GetParamValue(QStringLiteral("select doc_id from tranzit_docs where tranzit_doc_id = :P0"), {sourceId}, {}, true).toInt();
    const int targetDoc =
        GetParamValue(QStringLiteral("select doc_id from tranzit_docs where tranzit_doc_id = :P0"), {destinationId}, {}, true)
            .toInt();

    QString folder = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    const QDir dir(folder);
    QString fileName;
    // Takes the lowest free number: with ~~tmp0.xml already in the folder the name becomes
    // ~~tmp1.xml.
    for (int n = 0;; ++n) {
        fileName = dir.filePath(QStringLiteral("~~tmp%1.xml").arg(n));
        if (!QFile::exists(fileName))
            break;
    }
    // Deletes the temporary file on every way out, including an exception, but only once armed, so
    // a failure before the unload deletes nothing.
    struct TRemove
    {
        QString name;
        bool armed = false;
        ~TRemove()
        {
            if (armed)
                QFile::remove(name);
        }
    } remove{fileName};

    FreeXMLDoc();
    // Armed before the unload starts, so that a file left half written by an exception is removed
    // as well.
    remove.armed = true;
    UnloadToFile(sourceDoc, fileName, false);

    // These fields may change only after the unload. From here on every helper that falls back to
    // FWhere writes to the destination's row; with the old clause LoadBody would write into
    // another document.
    FDocId = targetDoc;
    FTranzitDocId = destinationId;
    FWhere = QStringLiteral("where tranzit_doc_id=%1").arg(destinationId);
    // Declared after the file remover and therefore destroyed before it: the document is freed
    // first, then its file is deleted.
    struct TRelease
    {
        TFMQUnloader& unloader;
        ~TRelease() { unloader.FreeXMLDoc(); }
    } release{*this};
    // Drops the document that was used for the unload, so the file is read into a new one.
    // BeginLoad is not used here because it would insert a second body row.
    FreeXMLDoc();
    CreateXMLDoc();
    FXMLDoc->LoadFromFile(fileName, true);
    LoadBody();
}

// --- readers ---

int TFMQUnloader::LoadId(xmlNodePtr element)
{
    // The block loaders share this rule: no element means no row, and the -1 returned stands for
    // "no block" when it is stored as a link.
    if (!element)
        return -1;
    const xmlNodePtr id = Node(element, QStringLiteral("id"));
    // Checked before the insert, so a refusal leaves no empty depo_id row. Only presence is
    // required: an empty id element passes, and LoadText then leaves the column unfilled.
    if (!id)
        throw Exception(QStringLiteral("Не указан обязательный атрибут id_t/id."));
    const int key = NewBlockRow(IdTable);
    const QString where = RowWhereFMQ(key);
    LoadText(element, QStringLiteral("id"), QStringLiteral("id"), where, IdTable);
    LoadText(element, QStringLiteral("scheme_name"), QStringLiteral("scheme_name"), where, IdTable);
    LoadText(element, QStringLiteral("issuer"), QStringLiteral("issuer"), where, IdTable);
    return key;
}

int TFMQUnloader::LoadAccountDtls(xmlNodePtr element)
{
    if (!element)
        return -1;
    const int key = NewBlockRow(AccountTable);
    const QString where = RowWhereFMQ(key);
    // The link is written only if the element is there; otherwise the column keeps its default.
    // LoadId runs while the parameters are built, so the depo_id row exists before its key is
    // stored.
    if (const xmlNodePtr accountId = Node(element, QStringLiteral("account_id")))
        ExecParamSQL(QStringLiteral("update depo_account_dtls set account_id = :P0 %1").arg(where), {LoadId(accountId)});
    LoadText(element, QStringLiteral("account_type"), QStringLiteral("account_type"), where, AccountTable);
    LoadText(element, QStringLiteral("sub_ledger_account"), QStringLiteral("sub_ledger_account"), where, AccountTable);
    LoadText(element, QStringLiteral("account_status"), QStringLiteral("account_status"), where, AccountTable);
    LoadText(element, QStringLiteral("section/section_code"), QStringLiteral("section_code"), where, AccountTable);
    LoadText(element, QStringLiteral("section/section_name"), QStringLiteral("section_name"), where, AccountTable);
    return key;
}

int TFMQUnloader::LoadPartyDtls(xmlNodePtr element)
{
    if (!element)
        return -1;
    const int key = NewBlockRow(PartyTable);
    const QString where = RowWhereFMQ(key);
    LoadText(element, QStringLiteral("name"), QStringLiteral("name"), where, PartyTable);
    LoadText(element, QStringLiteral("ogrn"), QStringLiteral("ogrn"), where, PartyTable);
    LoadText(element, QStringLiteral("individual_or_entity"), QStringLiteral("individual_or_entity"), where, PartyTable);
    LoadText(element, QStringLiteral("resident_indicator"), QStringLiteral("resident_indicator"), where, PartyTable);
    // A party is either a legal entity or a person: the registration wins.
    if (const xmlNodePtr entity = Node(element, QStringLiteral("entity_reg_dtls")))
        ExecParamSQL(QStringLiteral("update depo_party_dtls set entity_reg_dtls = :P0 %1").arg(where),
                     {LoadEntityRegDtls(entity)});
    else if (const xmlNodePtr document = Node(element, QStringLiteral("individual_document")))
        ExecParamSQL(QStringLiteral("update depo_party_dtls set individual_document = :P0 %1").arg(where),
                     {LoadIndividualDocument(document)});
    // Starts at the first id and follows its siblings until one has another name, so the ids have
    // to stand side by side: for id, id, name, id only the first two are linked. Each gets its own
    // depo_id row and a link row in depo_party_dtls_id, which needs the party's key from above.
    for (xmlNodePtr id = Node(element, QStringLiteral("id"));
         id && NodeName(id).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0; id = NextElement(id))
        ExecParamSQL(QStringLiteral("insert into depo_party_dtls_id (party_dtls, id) values (:P0, :P1)"), {key, LoadId(id)});
    return key;
}

int TFMQUnloader::LoadEntityRegDtls(xmlNodePtr element)
{
    if (!element)
        return -1;
    const int key = NewBlockRow(EntityRegTable);
    const QString where = RowWhereFMQ(key);
    // The element name and the column name differ here: the code is stored as doc_type_code, the
    // column from which SaveEntityRegDtls reads it.
    LoadText(element, QStringLiteral("entity_reg_doc_type_code"), QStringLiteral("doc_type_code"), where, EntityRegTable);
    LoadText(element, QStringLiteral("narrative"), QStringLiteral("narrative"), where, EntityRegTable);
    LoadText(element, QStringLiteral("reg_num"), QStringLiteral("reg_num"), where, EntityRegTable);
    LoadText(element, QStringLiteral("reg_doc_part"), QStringLiteral("reg_doc_part"), where, EntityRegTable);
    LoadDateTimeField(element, QStringLiteral("date_of_incorporation"), where, QStringLiteral("date_of_incorporation"),
                      EntityRegTable);
    LoadText(element, QStringLiteral("reg_org"), QStringLiteral("reg_org"), where, EntityRegTable);
    return key;
}

int TFMQUnloader::LoadIndividualDocument(xmlNodePtr element)
{
    if (!element)
        return -1;
    const int key = NewBlockRow(IndividualDocTable);
    const QString where = RowWhereFMQ(key);
    LoadText(element, QStringLiteral("individual_document_type_code"), QStringLiteral("doc_type_code"), where,
             IndividualDocTable);
    LoadText(element, QStringLiteral("narrative"), QStringLiteral("narrative"), where, IndividualDocTable);
    LoadText(element, QStringLiteral("doc_ser"), QStringLiteral("doc_ser"), where, IndividualDocTable);
    LoadText(element, QStringLiteral("doc_num"), QStringLiteral("doc_num"), where, IndividualDocTable);
    LoadDateTimeField(element, QStringLiteral("doc_date"), where, QStringLiteral("doc_date"), IndividualDocTable);
    LoadText(element, QStringLiteral("org"), QStringLiteral("org"), where, IndividualDocTable);
    LoadText(element, QStringLiteral("place"), QStringLiteral("place"), where, IndividualDocTable);
    return key;
}

int TFMQUnloader::LoadTradeInfo(xmlNodePtr element)
{
    if (!element)
        return -1;
    const int key = NewBlockRow(TradeInfoTable);
    const QString where = RowWhereFMQ(key);
    // Currency and amount are stored under deal_price_ccy_code and deal_price_amount;
    // SaveTradeInfo puts both back under a deal_price element.
    LoadText(element, QStringLiteral("ccy_code"), QStringLiteral("deal_price_ccy_code"), where, TradeInfoTable);
    LoadText(element, QStringLiteral("common_reference"), QStringLiteral("common_reference"), where, TradeInfoTable);
    LoadDateTimeField(element, QStringLiteral("settlement_date"), where, QStringLiteral("settlement_date"), TradeInfoTable);
    LoadDateTimeField(element, QStringLiteral("trade_date"), where, QStringLiteral("trade_date"), TradeInfoTable);
    LoadNumber(element, QStringLiteral("amount"), QStringLiteral("deal_price_amount"), where, TradeInfoTable);
    return key;
}

int TFMQUnloader::LoadPartyIdName(xmlNodePtr element)
{
    if (!element)
        return -1;
    const int key = NewBlockRow(PartyIdNameTable);
    const QString where = RowWhereFMQ(key);
    LoadText(element, QStringLiteral("name"), QStringLiteral("name"), where, PartyIdNameTable);
    // The link is written in any case: without an id element LoadId gets null and returns -1,
    // which is stored. LoadAccountDtls differs, leaving the column alone.
    ExecParamSQL(QStringLiteral("update depo_party_id_name set id = :P0 %1").arg(where),
                 {LoadId(Node(element, QStringLiteral("id")))});
    return key;
}

int TFMQUnloader::LoadDocLinkBlock(xmlNodePtr element)
{
    if (!element)
        return -1;
    const int key = NewBlockRow(DocLinkTable);
    const QString where = RowWhereFMQ(key);
    LoadText(element, QStringLiteral("in_doc_num"), QStringLiteral("in_doc_num"), where, DocLinkTable);
    LoadText(element, QStringLiteral("out_doc_num"), QStringLiteral("out_doc_num"), where, DocLinkTable);
    // The dates stand in a child "date" (or "datetime") of their element.
    for (const QString& name : {QStringLiteral("out_doc_date"), QStringLiteral("in_reg_date")})
        if (const xmlNodePtr date = Node(element, name)) {
            // With a child element the date is read from it under the child's own name, so "date"
            // and "datetime" both work. Without one, the text of the element itself is read.
            const xmlNodePtr inner = FirstChildElement(date);
            LoadDateTimeField(inner ? date : element, inner ? NodeName(inner) : name, where, name, DocLinkTable);
        }
    return key;
}

int TFMQUnloader::LoadBasedInfo(xmlNodePtr element)
{
    if (!element)
        return -1;
    const int key = NewBlockRow(BasedInfoTableFMQ);
    const QString where = RowWhereFMQ(key);
    LoadText(element, QStringLiteral("doc_num"), QStringLiteral("doc_num"), where, BasedInfoTableFMQ);
    LoadDateTimeField(element, QStringLiteral("doc_date"), where, QStringLiteral("doc_date"), BasedInfoTableFMQ);
    LoadText(element, QStringLiteral("contract_type/contract_code"), QStringLiteral("contract_code"), where,
             BasedInfoTableFMQ);
    LoadText(element, QStringLiteral("contract_type/narrative"), QStringLiteral("narrative"), where, BasedInfoTableFMQ);
    return key;
}

// Unlike the blocks above, the security has no row of its own: its fields go to the body row, so
// an order holds one security.
void TFMQUnloader::LoadSecurity(xmlNodePtr security)
{
    if (!security)
        return;
    // In this list the element name is also the column name; a field whose names differ needs a
    // call of its own, as the nominal value has below.
    for (const char* name : {"security_classification", "security_name", "security_classification_CFI",
                             "financial_instrument_type", "security_category", "security_type", "state_reg_num"})
        LoadText(security, QLatin1String(name), QLatin1String(name));
    LoadNumber(security, QStringLiteral("serial_number"), QStringLiteral("serial_number"));
    LoadDateTimeField(security, QStringLiteral("state_reg_date"), FWhere, QStringLiteral("state_reg_date"), FTableName);
    LoadText(security, QStringLiteral("ISIN_identifier"), QStringLiteral("ISIN_identifier"));
    LoadText(security, QStringLiteral("nominal_value/ccy_code"), QStringLiteral("nominal_ccy_code"));
    LoadNumber(security, QStringLiteral("nominal_value/amount"), QStringLiteral("nominal_amount"));
}

// Fills the body row too; the units element is stored in the column quantity.
void TFMQUnloader::LoadQuantity(xmlNodePtr quantity)
{
    if (!quantity)
        return;
    LoadNumber(quantity, QStringLiteral("units"), QStringLiteral("quantity"));
    LoadNumber(quantity, QStringLiteral("fraction/numerator"), QStringLiteral("fraction_numerator"));
    LoadNumber(quantity, QStringLiteral("fraction/denominator"), QStringLiteral("fraction_denominator"));
}

void TFMQUnloader::LoadInitiatingParty(xmlNodePtr initiatingParty)
{
    if (!initiatingParty)
        return;
    LoadText(initiatingParty, QStringLiteral("initiating_party_role"), QStringLiteral("initiating_party_role"));
    // The link is stored even when the details are absent, as -1, and SaveInitiatingParty then
    // writes no initiating_party_dtls.
    StoreLink(QStringLiteral("initiating_party"),
              LoadPartyDtls(Node(initiatingParty, QStringLiteral("initiating_party_dtls"))));
}

// --- writers ---

void TFMQUnloader::SaveId(xmlNodePtr element, const TDataSet& row)
{
    // The order of the calls is the order of the elements in the file, here and in the other
    // writers, so moving a line changes the file.
    FXMLDoc->AppendChild(element, QStringLiteral("id"), ColTextFMQ(row, QStringLiteral("id")));
    FXMLDoc->AppendChild(element, QStringLiteral("scheme_name"), ColTextFMQ(row, QStringLiteral("scheme_name")));
    FXMLDoc->AppendChild(element, QStringLiteral("issuer"), ColTextFMQ(row, QStringLiteral("issuer")));
}

void TFMQUnloader::SaveAccountDtls(xmlNodePtr element, const TDataSet& row)
{
    // Writes account_id only when the link leads to a row; the section and the fields after it are
    // appended whether or not there is an account id.
    SaveBlock(element, IdTable, QStringLiteral("account_id"), row, QStringLiteral("account_id"),
              [this](xmlNodePtr e, const TDataSet& r) { SaveId(e, r); });
    const xmlNodePtr section = FXMLDoc->AppendChild(element, QStringLiteral("section"));
    FXMLDoc->AppendChild(section, QStringLiteral("section_code"), ColTextFMQ(row, QStringLiteral("section_code")));
    FXMLDoc->AppendChild(section, QStringLiteral("section_name"), ColTextFMQ(row, QStringLiteral("section_name")));
    for (const char* name : {"sub_ledger_account", "account_status", "account_type"})
        FXMLDoc->AppendChild(element, QLatin1String(name), ColTextFMQ(row, QLatin1String(name)));
}

void TFMQUnloader::SavePartyDtls(xmlNodePtr element, const TDataSet& row)
{
    // A party may have several ids, so they are reached through the link table and not through a
    // column of the party's row. Ordering by pk keeps their order the same from one unload to the
    // next. The row passed in must contain pk.
    SaveRowsAsElements(element,
                       QStringLiteral("select g_id.* from depo_id g_id inner join depo_party_dtls_id pd on pd.id=g_id.pk "
                                      "where pd.party_dtls = :P0 order by g_id.pk"),
                       QStringLiteral("id"), [this](xmlNodePtr e, const TDataSet& r) { SaveId(e, r); },
                       ColValueFMQ(row, QStringLiteral("pk")));
    for (const char* name : {"name", "ogrn", "individual_or_entity", "resident_indicator"})
        FXMLDoc->AppendChild(element, QLatin1String(name), ColTextFMQ(row, QLatin1String(name)));
    // No choice is made between the two blocks: whichever link is set is written. LoadPartyDtls
    // sets at most one of them, which keeps a loaded party either an entity or a person.
    SaveBlock(element, EntityRegTable, QStringLiteral("entity_reg_dtls"), row, QStringLiteral("entity_reg_dtls"),
              [this](xmlNodePtr e, const TDataSet& r) { SaveEntityRegDtls(e, r); });
    SaveBlock(element, IndividualDocTable, QStringLiteral("individual_document"), row, QStringLiteral("individual_document"),
              [this](xmlNodePtr e, const TDataSet& r) { SaveIndividualDocument(e, r); });
}

void TFMQUnloader::SaveEntityRegDtls(xmlNodePtr element, const TDataSet& row)
{
    // The code and the narrative share a reg_doc_type element, while the registration number and
    // the rest stand directly under the block.
    const xmlNodePtr type = FXMLDoc->AppendChild(element, QStringLiteral("reg_doc_type"));
    FXMLDoc->AppendChild(type, QStringLiteral("entity_reg_doc_type_code"), ColTextFMQ(row, QStringLiteral("doc_type_code")));
    FXMLDoc->AppendChild(type, QStringLiteral("narrative"), ColTextFMQ(row, QStringLiteral("narrative")));
    FXMLDoc->AppendChild(element, QStringLiteral("reg_num"), ColTextFMQ(row, QStringLiteral("reg_num")));
    FXMLDoc->AppendChild(element, QStringLiteral("reg_doc_part"), ColTextFMQ(row, QStringLiteral("reg_doc_part")));
    WriteDateTimeNode(element, QStringLiteral("date_of_incorporation"), false, false,
                      ColValueFMQ(row, QStringLiteral("date_of_incorporation")));
    FXMLDoc->AppendChild(element, QStringLiteral("reg_org"), ColTextFMQ(row, QStringLiteral("reg_org")));
}

void TFMQUnloader::SaveIndividualDocument(xmlNodePtr element, const TDataSet& row)
{
    const xmlNodePtr type = FXMLDoc->AppendChild(element, QStringLiteral("doc_type"));
    FXMLDoc->AppendChild(type, QStringLiteral("individual_document_type_code"), ColTextFMQ(row, QStringLiteral("doc_type_code")));
    FXMLDoc->AppendChild(type, QStringLiteral("narrative"), ColTextFMQ(row, QStringLiteral("narrative")));
    FXMLDoc->AppendChild(element, QStringLiteral("doc_ser"), ColTextFMQ(row, QStringLiteral("doc_ser")));
    FXMLDoc->AppendChild(element, QStringLiteral("doc_num"), ColTextFMQ(row, QStringLiteral("doc_num")));
    WriteDateTimeNode(element, QStringLiteral("doc_date"), false, false, ColValueFMQ(row, QStringLiteral("doc_date")));
    FXMLDoc->AppendChild(element, QStringLiteral("org"), ColTextFMQ(row, QStringLiteral("org")));
    FXMLDoc->AppendChild(element, QStringLiteral("place"), ColTextFMQ(row, QStringLiteral("place")));
}

void TFMQUnloader::SaveTradeInfo(xmlNodePtr element, const TDataSet& row)
{
    FXMLDoc->AppendChild(element, QStringLiteral("common_reference"), ColTextFMQ(row, QStringLiteral("common_reference")));
    // The two trade dates are written with their time: a settlement on 14 May 2013 at midnight
    // becomes "2013-05-14T00:00:00.0Z".
    WriteDateTimeNode(element, QStringLiteral("settlement_date"), true, false, ColValueFMQ(row, QStringLiteral("settlement_date")));
    WriteDateTimeNode(element, QStringLiteral("trade_date"), true, false, ColValueFMQ(row, QStringLiteral("trade_date")));
    const xmlNodePtr price = FXMLDoc->AppendChild(element, QStringLiteral("deal_price"));
    FXMLDoc->AppendChild(price, QStringLiteral("ccy_code"), ColTextFMQ(row, QStringLiteral("deal_price_ccy_code")));
    FXMLDoc->AppendChild(price, QStringLiteral("amount"), ColNumberFMQ(row, QStringLiteral("deal_price_amount")));
}

void TFMQUnloader::SavePartyIdName(xmlNodePtr element, const TDataSet& row)
{
    // The outer id element holds the whole identifier, and SaveId puts a child also named id
    // inside it; LoadPartyIdName and LoadId read the same two levels.
    SaveBlock(element, IdTable, QStringLiteral("id"), row, QStringLiteral("id"),
              [this](xmlNodePtr e, const TDataSet& r) { SaveId(e, r); });
    FXMLDoc->AppendChild(element, QStringLiteral("name"), ColTextFMQ(row, QStringLiteral("name")));
}

void TFMQUnloader::SaveDocLink(xmlNodePtr element, const TDataSet& row)
{
    FXMLDoc->AppendChild(element, QStringLiteral("out_doc_num"), ColTextFMQ(row, QStringLiteral("out_doc_num")));
    FXMLDoc->AppendChild(element, QStringLiteral("in_doc_num"), ColTextFMQ(row, QStringLiteral("in_doc_num")));
    // The fourth argument wraps each date in a child "date", unlike the dates of the other blocks,
    // and the time of day is not written.
    WriteDateTimeNode(element, QStringLiteral("out_doc_date"), false, true, ColValueFMQ(row, QStringLiteral("out_doc_date")));
    WriteDateTimeNode(element, QStringLiteral("in_reg_date"), false, true, ColValueFMQ(row, QStringLiteral("in_reg_date")));
}

void TFMQUnloader::SaveBasedInfo(xmlNodePtr element, const TDataSet& row)
{
    // The code and its narrative go one level down, matching the contract_type paths that
    // LoadBasedInfo reads.
    const xmlNodePtr type = FXMLDoc->AppendChild(element, QStringLiteral("contract_type"));
    FXMLDoc->AppendChild(type, QStringLiteral("contract_code"), ColTextFMQ(row, QStringLiteral("contract_code")));
    FXMLDoc->AppendChild(type, QStringLiteral("narrative"), ColTextFMQ(row, QStringLiteral("narrative")));
    FXMLDoc->AppendChild(element, QStringLiteral("doc_num"), ColTextFMQ(row, QStringLiteral("doc_num")));
    WriteDateTimeNode(element, QStringLiteral("doc_date"), false, false, ColValueFMQ(row, QStringLiteral("doc_date")));
}

// Expects a row with the columns that LoadSecurity fills, which are those of the order's body.
void TFMQUnloader::SaveSecurity(xmlNodePtr element, const TDataSet& row)
{
    for (const char* name : {"security_classification", "security_name", "security_classification_CFI",
                             "financial_instrument_type", "security_category", "security_type"})
        FXMLDoc->AppendChild(element, QLatin1String(name), ColTextFMQ(row, QLatin1String(name)));
    const xmlNodePtr nominal = FXMLDoc->AppendChild(element, QStringLiteral("nominal_value"));
    FXMLDoc->AppendChild(nominal, QStringLiteral("ccy_code"), ColTextFMQ(row, QStringLiteral("nominal_ccy_code")));
    FXMLDoc->AppendChild(nominal, QStringLiteral("amount"), ColNumberFMQ(row, QStringLiteral("nominal_amount")));
    // Kept out of the loop above, although its names match too, because it follows nominal_value
    // in the file.
    FXMLDoc->AppendChild(element, QStringLiteral("state_reg_num"), ColTextFMQ(row, QStringLiteral("state_reg_num")));
    FXMLDoc->AppendChild(element, QStringLiteral("serial_number"), ColNumberFMQ(row, QStringLiteral("serial_number")));
    WriteDateTimeNode(element, QStringLiteral("state_reg_date"), false, false, ColValueFMQ(row, QStringLiteral("state_reg_date")));
    FXMLDoc->AppendChild(element, QStringLiteral("ISIN_identifier"), ColTextFMQ(row, QStringLiteral("ISIN_identifier")));
}

void TFMQUnloader::SaveQuantity(xmlNodePtr element, const TDataSet& row)
{
    // The counterpart of LoadQuantity: the column quantity goes out as units, and the fraction is
    // split into its own element.
    FXMLDoc->AppendChild(element, QStringLiteral("units"), ColNumberFMQ(row, QStringLiteral("quantity")));
    const xmlNodePtr fraction = FXMLDoc->AppendChild(element, QStringLiteral("fraction"));
    FXMLDoc->AppendChild(fraction, QStringLiteral("numerator"), ColNumberFMQ(row, QStringLiteral("fraction_numerator")));
    FXMLDoc->AppendChild(fraction, QStringLiteral("denominator"), ColNumberFMQ(row, QStringLiteral("fraction_denominator")));
}

void TFMQUnloader::SaveInitiatingParty(xmlNodePtr element, const TDataSet& row)
{
    FXMLDoc->AppendChild(element, QStringLiteral("initiating_party_role"), ColTextFMQ(row, QStringLiteral("initiating_party_role")));
    // The party is a block row reached through the link in initiating_party, so one query finds it
    // and SavePartyDtls runs further queries for its ids and documents.
    SaveBlock(element, PartyTable, QStringLiteral("initiating_party_dtls"), row, QStringLiteral("initiating_party"),
              [this](xmlNodePtr e, const TDataSet& r) { SavePartyDtls(e, r); });
}

void TFMQUnloader::SaveAddInfo(xmlNodePtr parent)
{
    // Reads the body query held in the object instead of a row passed in, so that query must be
    // open and on the order's row before this is called.
    FXMLDoc->AppendChild(parent, QStringLiteral("add_info"), ColTextFMQ(*FBodyQuery, QStringLiteral("add_info")));
}
