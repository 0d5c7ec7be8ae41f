/*
 * Collects the rows of several orders in memory and writes them as one DBF file. SaveToDBF first
 * has CanGroupToOneDBF find the common template, then DownloadDBFTemplate puts that template into
 * a temporary file and opens it, and its field list becomes the layout of a TDbfRecords. Each
 * order's stored statement then adds records, by the general rule or by WriteO07Records for type
 * "07", with one running id across all orders. FTemplateID and FDataSet belong to the single
 * instance and are replaced by each export, so calls must not overlap.
 */
#include "documents/signer/OrderReaderWriter.h"

#include "core/MsgDialogs.h"
#include "core/data/BlobUtil.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/FileUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/StoredTexts.h"
#include "documents/reference/TextUtils.h"
#include "documents/signer/DescriptorStatements.h"

#include <QHash>
#include <QSet>

// The records of the file being written, laid out by the template's fields.
class TDbfRecords
{
public:
    // Positions in m_specs, m_index and each record of m_rows correspond, so the specs must not be
    // reordered after construction. Names are indexed in upper case, which makes every lookup
    // ignore case.
    explicit TDbfRecords(std::vector<TDbfFieldSpec> specs)
        : m_specs(std::move(specs))
    {
        for (size_t i = 0; i < m_specs.size(); ++i)
            m_index.insert(m_specs[i].name.toUpper(), int(i));
    }

    // The new record has one null value for each field, so a field that is not set afterwards
    // stays null. Must be called before the first Set, which writes to the last record.
    void Append() { m_rows.emplace_back(int(m_specs.size())); }
    bool Has(const QString& name) const { return m_index.contains(name.toUpper()); }
    // Sets the field of the last record; nothing for a name that is no field.
    void Set(const QString& name, const QVariant& value)
    {
        const auto found = m_index.constFind(name.toUpper());
        if (found != m_index.constEnd())
            m_rows.back()[found.value()] = value;
    }
    // The source row's columns that the template has, but the names left out
    // (upper case): a date becomes empty when there is none; SIGNATUR goes as
    // the bytes of its hexadecimal text.
    void CopyColumns(const TDataSet& source, const QSet<QString>& leftOut = {})
    {
        for (int i = 0; i < source.FieldCount(); ++i) {
            const TField& field = source.Fields(i);
            const QString name = field.FieldName().toUpper();
            // Names in leftOut must be in upper case, because the column name was converted before
            // this test.
            if (leftOut.contains(name))
                continue;
            // The text "4A6F" goes in as the two bytes 4A and 6F. A null SIGNATUR takes the other
            // branch and stays null.
            Set(name, name == QLatin1String("SIGNATUR") && !field.IsNull() ? QVariant(HexToBytes(field.AsString()))
                                                                          : field.Value());
        }
    }
    // Only the named columns of the source row.
    void CopyNamed(const TDataSet& source, const QStringList& names)
    {
        // A name the source does not have is skipped here, and one the template does not have is
        // skipped by Set, so a list may name more columns than a particular order supplies.
        for (const QString& name : names)
            if (const TField* field = source.FindField(name))
                Set(name, field->Value());
    }

    void Write(const QString& fileName) const
    {
        // Fields are described as name;type;width;decimals, so the numeric ID field becomes
        // "ID;N;12;0". They are added in the order of m_specs, the same order in which the values
        // of each row are stored.
        TDbfCreate create;
        for (const TDbfFieldSpec& spec : m_specs)
            create.CreateFields() << QStringLiteral("%1;%2;%3;%4")
                                         .arg(spec.name, QChar::fromLatin1(spec.type))
                                         .arg(spec.width)
                                         .arg(spec.decimals);
        create.CreateTable(fileName, false, m_rows);
    }

private:
    std::vector<TDbfFieldSpec> m_specs;
    QHash<QString, int> m_index;
    std::vector<QVector<QVariant>> m_rows;
};

namespace {

// The template's fields with the dates of execution and expiry as texts of a
// date and time and the record ids as 12-digit numbers.
std::vector<TDbfFieldSpec> MarkedFields(std::vector<TDbfFieldSpec> specs)
{
    // Only the type and sizes are replaced; names and positions stay, so the file keeps the
    // template's field order. Other fields pass through unchanged.
    for (TDbfFieldSpec& spec : specs) {
        const QString name = spec.name.toUpper();
        if (name == QLatin1String("EXECUTE_DT") || name == QLatin1String("EXPIRAT_DT"))
            spec = {spec.name, 'C', 19, 0};
        else if (name == QLatin1String("ID") || name == QLatin1String("SEC_ID"))
            spec = {spec.name, 'N', 12, 0};
    }
    return specs;
}

QString JoinIds(const TIntArray& ids)
{
    // The ids 12, 15 and 20 give "12,15,20". An empty list would leave "in ()" in the statement,
    // which is why CanGroupToOneDBF returns before calling this.
    QStringList texts;
    for (const int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// The columns a payment request's first row leaves to the order's first row.
const QSet<QString> kOrderHeadColumns = {
    QStringLiteral("DEPOSIT_C"),  QStringLiteral("CONTRAG_C"), QStringLiteral("CONTR_D_ID"), QStringLiteral("CREATEDATE"),
    QStringLiteral("EXECUTE_DT"), QStringLiteral("EXPIRAT_DT"), QStringLiteral("REG_N"),     QStringLiteral("REG_DT"),
    QStringLiteral("REJECTED"),   QStringLiteral("SIGNATUR"),  QStringLiteral("CHANGE"),     QStringLiteral("PERSON_COD"),
    QStringLiteral("DESTINATIO"), QStringLiteral("ORDER_T_ID")};

// A temporary file removed with the object.
struct TTempFile
{
    QString name;
    ~TTempFile() { ForceDeleteFile(name); }
};

} // namespace

TOrderReaderWriter& TOrderReaderWriter::Instance()
{
    return TSingleton::Instance<TOrderReaderWriter>();
}

TOrderReaderWriter::TOrderReaderWriter()
    : FDataSet(std::make_unique<TDbfTable>())
{
}

TOrderReaderWriter::~TOrderReaderWriter() = default;

bool TOrderReaderWriter::CanGroupToOneDBF(const TIntArray& docIds)
{
    if (docIds.isEmpty())
        return false;
    // The ids are integers: their decimal text cannot change the statement.
    const std::unique_ptr<TKVBQuery> templates = OpenParamQuery(
        QStringLiteral("select distinct template_id from order_descriptors od, orders o "
                       "where od.order_desc_id = o.order_desc_id and o.doc_id in (%1)")
            .arg(JoinIds(docIds)),
        {});
    // No row at all fails the test just as two different templates do. FTemplateID is set only
    // after it, so a false result leaves the previous id in place.
    if (templates->RecordCount() != 1)
        return false;
    FTemplateID = templates->FBNI(QStringLiteral("template_id"));
    return true;
}

void TOrderReaderWriter::DownloadDBFTemplate(int templateId, const QString& fileName)
{
    // The table may still be open on the file of an earlier call, so it is closed before another
    // template is fetched; after a failure below it stays closed.
    FDataSet->Close();
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        QStringLiteral("select dbf_template from dbf_templates where template_id = :P0"), {templateId}, {ftInteger});
    if (row->IsEmpty())
        throw Exception(QStringLiteral("Не найден dbf-шаблон (id = %1)").arg(templateId));
    CheckStoredTextWritten({TStoredTextKind::DbfTemplate, QString::number(templateId)},
                           row->FieldByName(QStringLiteral("dbf_template")).Value());
    const int result = BlobToFile(*row, fileName, QStringLiteral("dbf_template"));
    if (result != ERROR_NOERRORS)
        throw Exception(QStringLiteral("Ошибка при сохранении dbf шаблона (%1)").arg(result));
    FDataSet->SetDatabaseName(QString());
    FDataSet->SetTableName(fileName);
    FDataSet->Open();
}

void TOrderReaderWriter::SaveToDBF(const QString& fileName, const TIntArray& docIds)
{
    if (docIds.isEmpty()) {
        if (!FSilentMode)
            MsgWarning(QStringLiteral("Нечего выгружать!"));
        return;
    }
    // Besides the check, this call sets FTemplateID, which the download below relies on.
    if (!CanGroupToOneDBF(docIds))
        throw Exception(QStringLiteral("Поручения имеют разный формат!\rСохранение в один DBF-файл невозможно."));

    // Declared before closer on purpose: locals are destroyed in reverse order, so the table is
    // closed first and its file deleted afterwards, also when an exception leaves the method.
    TTempFile templateFile{GetUniqueFileName(StoreTempDir() + QStringLiteral("~template.dbf"))};
    struct TCloser
    {
        TDbfTable& table;
        ~TCloser() { table.Close(); }
    } closer{*FDataSet};
    DownloadDBFTemplate(FTemplateID, templateFile.name);
    // The field list is taken while the template is open; the records are then laid out by this
    // copy and no longer need the table.
    TDbfRecords records(MarkedFields(FDataSet->FieldSpecs()));

    // Declared outside the loop so that ids run on from one order to the next and stay unique in
    // the file.
    int rowId = 0;
    for (const int docId : docIds) {
        // May return several 'DBF' statements, but the code does not step through them: the one
        // with the lowest num is used.
        const std::unique_ptr<TKVBQuery> statement = OpenParamQuery(
            QStringLiteral("select sd.num, ss.sql_id, ss.SQL_str, ss.description, ss.SEC_ID, od.order_type_id "
                           "from sql_descriptors as sd, sqls as ss, orders as o, order_descriptors as od "
                           "where (o.doc_id = :P0) and (o.order_desc_id = sd.order_desc_id) "
                           "and (sd.sql_id = ss.sql_id) and (sd.sql_type = 'DBF') "
                           "and (od.order_desc_id = o.order_desc_id) order by sd.num"),
            {docId}, {ftInteger});
        if (statement->IsEmpty())
            throw Exception(QStringLiteral("Для поручения не определен способ выгрузки в dbf-файл"));
        const std::unique_ptr<TKVBQuery> source = OpenDescriptorStatement(
            CheckStoredTextWritten({TStoredTextKind::Statement, statement->FBNS(QStringLiteral("sql_id"))},
                                   statement->FieldByName(QStringLiteral("SQL_str")).Value())
                .toString(),
            docId);
        if (statement->FBNS(QStringLiteral("order_type_id")) == QLatin1String("07")) {
            WriteO07Records(rowId, *source, records);
            continue;
        }
        // For these statements the description is data, a list of columns separated by semicolons:
        // "a; b;" gives "a" and "b", the empty last part being dropped.
        QStringList laterColumns;
        for (const QString& name : statement->FBNS(QStringLiteral("description")).split(QLatin1Char(';')))
            if (!name.trimmed().isEmpty())
                laterColumns << name.trimmed();
        const QString secIdColumn = statement->FBNS(QStringLiteral("SEC_ID")).trimmed();
        // Zero means that the order has no record yet, which is unambiguous because ids start at
        // 1. For an order of two rows followed by one of three, the ids are 1 to 5 and the first
        // ids 1, 1, 3, 3, 3.
        int firstId = 0;
        for (source->First(); !source->Eof(); source->Next()) {
            records.Append();
            ++rowId;
            if (firstId == 0) {
                records.CopyColumns(*source);
                firstId = rowId;
            } else {
                records.CopyNamed(*source, laterColumns);
            }
            // Set after the copying, so the running id replaces any ID column that came from the
            // source row.
            records.Set(QStringLiteral("ID"), rowId);
            if (!secIdColumn.isEmpty())
                records.Set(secIdColumn, firstId);
        }
    }
    // Reached only when every order has been read, so an exception in the loop leaves without
    // touching the target file.
    records.Write(fileName);

    if (!FSilentMode) {
        if (docIds.size() == 1)
            MsgInfo(QStringLiteral("Поручение успешно выгружено в dbf файл\r(%1)").arg(fileName));
        else
            MsgInfo(QStringLiteral("Поручения успешно выгружены в dbf файл\r(%1)").arg(fileName));
    }
}

// rowId is passed by reference to carry the numbering on to the next order. Entered with rowId 4
// and the requests 10, 10, 11, it writes ID 5, 6, 7, Dep_ID 5, 5, 5 and Sec_ID 5, 5, 7.
void TOrderReaderWriter::WriteO07Records(int& rowId, TDataSet& source, TDbfRecords& records)
{
    int orderFirstId = 0;
    int requestFirstId = 0;
    QVariant request;
    for (source.First(); !source.Eof(); source.Next()) {
        records.Append();
        ++rowId;
        const QVariant payRequest = source.FieldByName(QStringLiteral("Pay_Req_id")).Value();
        if (orderFirstId == 0) {
            records.CopyColumns(source);
            // The order's first row is also the first row of its first request, so both ids start
            // here, and request is not compared before it has been set.
            orderFirstId = requestFirstId = rowId;
        } else if (payRequest != request) {
            // Compared with the previous row only, so the statement must return the rows of a
            // request together: 10, 11, 10 would count as three requests. The columns left out
            // stay null in this record.
            records.CopyColumns(source, kOrderHeadColumns);
            requestFirstId = rowId;
        } else {
            records.CopyNamed(source, {QStringLiteral("security_c"), QStringLiteral("depo_acc_c"),
                                       QStringLiteral("section_co")});
        }
        request = payRequest;
        records.Set(QStringLiteral("ID"), rowId);
        records.Set(QStringLiteral("Dep_ID"), orderFirstId);
        records.Set(QStringLiteral("Sec_ID"), requestFirstId);
    }
}
