#include "import/DbfOrderImport.h"
#include "import/DbfOrderImportSteps.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/data/ZeltTrans.h"
#include "core/dbf/HalcUtil.h"
#include "core/text/StrUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/signer/OrderReaderWriter.h"
#include "exchange/ports/ActionLog.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString kError = QStringLiteral("[Ошибка] ");
const QString kWarning = QStringLiteral("[Предупреждение] ");

// The field's text at the current record; empty when the file has no such field.
QString FieldText(const TDbfTable& dbf, const QString& name)
{
    const TField* field = dbf.FindField(name);
    return field ? field->AsString() : QString();
}

// The text as a value to bind: NULL for an empty one.
QVariant TextOrNull_DbfOrderImport(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// A table name read from the descriptors goes into a statement's text: only
// a plain name may.
QString CheckedTableName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw Exception(QStringLiteral("Недопустимое имя таблицы поручения «%1»").arg(name));
    return name;
}

int MaxOf(const QString& sql, const QVariantList& values)
{
    const QVariant v = GetParamValue(sql, values, {ftInteger, ftInteger});
    return v.isNull() ? 0 : v.toInt();
}

// The grouping field of the template's orders; empty when every record is an order.
QString GroupingField(int templateId)
{
    switch (templateId) {
    case 1: case 8: case 17: case 21:
        return QStringLiteral("sec_id");
    case 2: case 13: case 16: case 18:
        return QStringLiteral("dep_id");
    default:
        return QString();
    }
}

bool IsPledgeTemplate(int templateId)
{
    return templateId == 7 || templateId == 17 || templateId == 21;
}

const QString kSwiftCharsetText = QStringLiteral(
    "Исходящий номер документа может содержать только следующие символы: "
    "\r0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()'+:?\r\n");

// The action protocol window as the document manager's import writes to it.
class TActionLogSink final : public IDbfImportLog
{
public:
    void AddLine(const QString& line) override { ActionLog().AddToActionLog(line, true); }
};

void RunImport(const QString& fileName, IDbfImportLog& log)
{
    // A read-only file is made writable, so that it opens as any other.
    QFile file(fileName);
    if (file.exists() && !(file.permissions() & QFileDevice::WriteOwner))
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    if (!IsDbfFileReadable(fileName))
        throw Exception(QStringLiteral("Неверный формат файла!"));
    TDbfTable dbf;
    dbf.SetTableName(fileName);
    dbf.SetTranslateOem(false);
    dbf.Open();
    struct TCloser
    {
        TDbfTable& table;
        ~TCloser() { table.Close(); }
    } closer{dbf};

    if (!dbf.FindField(QStringLiteral("order_t_id")))
        throw Exception(QStringLiteral("Не найдено поле с кодом операции (order_t_id)!"));
    dbf.First();
    const int templateId = FindTemplateId(dbf, log);
    if (templateId == -1)
        throw Exception(QStringLiteral("Формат DBF файла не соответствует зарегистрированному!"));

    const QString groupField = GroupingField(templateId);
    const TDocStatus importState = GetImportState();
    QString previousGroup = QStringLiteral("q-1sss");
    QString operation = QStringLiteral("111111");
    bool skipped = false;
    bool paymentRequisiteTaken = false;
    QString orderSecId;
    int docId = 0;
    const int recordCount = dbf.RecordCount();

    for (dbf.First(); !dbf.Eof(); dbf.Next()) {
        const int recordNo = dbf.RecNo();
        bool newOrder = groupField.isEmpty();
        if (!newOrder) {
            const QString group = FieldText(dbf, groupField);
            if (group != previousGroup) {
                newOrder = true;
                previousGroup = group;
            }
        }
        if (newOrder) {
            skipped = false;
            operation = FieldText(dbf, QStringLiteral("Order_T_ID"));
            const int orderDescId = FindOrderDescId(templateId, operation);
            if (orderDescId == -1)
                throw Exception(QStringLiteral("Несоответствие кода операции ") + operation
                                + QStringLiteral(" и формата файла!"));
            const QString number = FieldText(dbf, QStringLiteral("contr_d_id"));
            const TField* created = dbf.FindField(QStringLiteral("createdate"));
            const QDateTime createDate(created && !created->IsNull() ? created->AsDateTime().date() : QDate(),
                                       QTime(0, 0));
            if (number.isEmpty()) {
                log.AddLine(kError
                            + QStringLiteral("Отсутствует исходящий номер у поручения, сохраненного в записи № ")
                            + QString::number(recordNo) + QStringLiteral(" Поручение пропущено."));
                skipped = true;
            } else {
                const std::unique_ptr<TKVBQuery> held = OpenParamQuery(
                    QStringLiteral("select o.doc_id, od.order_type_id from orders o "
                                   "left join order_descriptors od on od.order_desc_id = o.order_desc_id "
                                   "where (o.contr_d_id = :P0) and (o.createdate = :P1) and (o.contrag_c = :P2)"),
                    {number, createDate, FieldText(dbf, QStringLiteral("contrag_c"))},
                    {ftString, ftDateTime, ftString});
                if (held->RecordCount() == 1) {
                    const TField* regDate = dbf.FindField(QStringLiteral("reg_dt"));
                    if (regDate && !regDate->IsNull() && !regDate->AsString().isEmpty()) {
                        ExecParamSQL(QStringLiteral("update orders set reg_dt = :P0, reg_n = :P1, rejected = :P2 "
                                                    "where doc_id = :P3"),
                                     {QDateTime(regDate->AsDateTime().date(), QTime(0, 0)),
                                      TextOrNull_DbfOrderImport(FieldText(dbf, QStringLiteral("reg_n"))),
                                      TextOrNull_DbfOrderImport(FieldText(dbf, QStringLiteral("rejected"))),
                                      held->FieldByName(QStringLiteral("doc_id")).AsInteger()},
                                     {ftDateTime, ftString, ftString, ftInteger});
                        log.AddLine(QStringLiteral("По поручению ") + operation + QStringLiteral(" c номером ")
                                    + number + QStringLiteral(" регистрационные номера перенесены."));
                        if (held->FieldByName(QStringLiteral("order_type_id")).AsString() != operation)
                            log.AddLine(kError + QStringLiteral("У поручения c номером ") + number
                                        + QStringLiteral(" изменен тип операции!"));
                    } else {
                        log.AddLine(kWarning + QStringLiteral("Поручение с номером ") + number
                                    + QStringLiteral(" уже существует. Поручение пропущено."));
                    }
                    skipped = true;
                }
            }
            if (templateId < 1 || templateId > 23)
                throw Exception(QStringLiteral("В данный момент поручение с форматом ") + QString::number(templateId)
                                + QStringLiteral(" не загружается!"));
            if (!skipped && importState != TDocStatus::dsImport) {
                if (!IsSwiftCharset(number)) {
                    log.AddLine(kError + QStringLiteral("Поручение № ") + number + QStringLiteral(" не загружено. ")
                                + QLatin1Char('\r') + kSwiftCharsetText);
                    skipped = true;
                } else if (number.length() > 15) {
                    log.AddLine(kError + QStringLiteral("Поручение № ") + number + QStringLiteral(" не загружено. ")
                                + QLatin1Char('\r')
                                + QStringLiteral("Номер поручения должен содержать не более 15-и символов."));
                    skipped = true;
                }
            }
            if (!skipped) {
                docId = CreateDocument(createDate, dtOrder, number, importState, false, false);
                AddChangeLog(docId, LoggedInUserId(), QStringLiteral("CREATEDOC"));
                InsertBodyRow(dbf, QStringLiteral("orders"), docId, true, templateId, orderDescId);
                const QString body = GetBodyTable(dbf, templateId);
                if (!body.isEmpty())
                    InsertBodyRow(dbf, body, docId, true, templateId);
            }
        }
        // Payment requisites: a record adds one until a record repeats the
        // first record's security of its order (see InsertSubordinateRows).
        if (templateId == 13) {
            const QString secId = FieldText(dbf, QStringLiteral("sec_id"));
            if (newOrder) {
                paymentRequisiteTaken = false;
                orderSecId = secId;
            }
            if (secId == orderSecId && recordNo != 1)
                paymentRequisiteTaken = true;
        }
        if (!skipped) {
            InsertSubordinateRows(dbf, newOrder, operation, paymentRequisiteTaken, docId, templateId);
            if (newOrder)
                log.AddLine(QStringLiteral("Поручение с кодом операции ") + operation
                            + QStringLiteral(" загружено под номером ")
                            + FieldText(dbf, QStringLiteral("contr_d_id")) + QLatin1Char('.'));
        }
        log.Progress(recordNo, recordCount);
    }
    log.AddLine(QStringLiteral("Обработка файла завершена."));
}

} // namespace

void CheckAgainstTemplate(TDbfTable& dbf, int templateId, QString& error)
{
    error.clear();
    TOrderReaderWriter& writer = TOrderReaderWriter::Instance();
    writer.DownloadDBFTemplate(templateId, StoreTempDir() + QStringLiteral("DBF_Template.DBF"));
    TDbfTable& pattern = writer.DataSet();
    struct TCloser
    {
        TDbfTable& table;
        ~TCloser() { table.Close(); }
    } closer{pattern};
    if (dbf.RecordCount() == 0) {
        error = QStringLiteral("Входной файл пуст!#");
        return;
    }
    if (dbf.FieldCount() != pattern.FieldCount()) {
        error = QStringLiteral("Количество полей исходного файла не совпадает с ожидаемым по операции %1.#")
                    .arg(FieldText(dbf, QStringLiteral("order_t_id")));
        return;
    }
    for (int i = 0; i < dbf.FieldCount(); ++i) {
        const TField& mine = dbf.Fields(i);
        const TField& wanted = pattern.Fields(i);
        if (mine.DataType() != wanted.DataType()) {
            error = QStringLiteral("Поле %1 должно иметь тип %2.#").arg(mine.FieldName(), FieldTypeCaption(wanted.DataType()));
            return;
        }
        if (mine.FieldName().compare(wanted.FieldName(), Qt::CaseInsensitive) != 0) {
            error = QStringLiteral("Поле № %1 с названием %2 должно иметь название %3.#")
                        .arg(i)
                        .arg(mine.FieldName(), wanted.FieldName());
            return;
        }
        const TDbfFieldSpec& mineSpec = dbf.FieldSpecs()[size_t(i)];
        const TDbfFieldSpec& wantedSpec = pattern.FieldSpecs()[size_t(i)];
        if (mineSpec.width != wantedSpec.width || mineSpec.decimals != wantedSpec.decimals) {
            error = QStringLiteral("Поле %1 должно иметь размер %2.#").arg(mine.FieldName()).arg(wantedSpec.width);
            return;
        }
    }
}

int FindTemplateId(TDbfTable& dbf, IDbfImportLog& log)
{
    try {
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select template_id from order_descriptors where order_type_id = :P0 "
                           "order by isactive, order_desc_id desc"),
            {FieldText(dbf, QStringLiteral("Order_T_ID"))});
        int result = -1;
        QStringList errors;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const TField& id = rows->FieldByName(QStringLiteral("template_id"));
            QString error;
            if (id.IsNull()) {
                error = QStringLiteral("Не найден dbf-шаблон (id = )#");
            } else {
                // A template that cannot be read is this descriptor's mismatch, not the end of the search.
                try {
                    CheckAgainstTemplate(dbf, id.AsInteger(), error);
                } catch (const Exception& e) {
                    error = e.message() + QLatin1Char('#');
                }
            }
            if (error.isEmpty())
                result = id.AsInteger();
            else
                errors << error;
        }
        if (result == -1)
            log.AddLine(kError + (errors.isEmpty() ? QString() : errors.first().section(QLatin1Char('#'), 0, 0)));
        return result;
    } catch (const Exception&) {
        return -1;
    }
}

QString GetBodyTable(TDbfTable& dbf, int templateId)
{
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select distinct body_table from order_descriptors where (template_id = :P0) and "
                       "(order_type_id = :P1)"),
        {templateId, FieldText(dbf, QStringLiteral("order_t_id"))}, {ftInteger, ftString});
    return rows->IsEmpty() ? QString() : rows->FieldByName(QStringLiteral("body_table")).AsString().trimmed();
}

int FindOrderDescId(int templateId, const QString& operation)
{
    const QVariant id = GetParamValue(
        QStringLiteral("select order_desc_id from order_descriptors where (template_id = :P0) and "
                       "(order_type_id = :P1) order by isactive desc, order_desc_id limit 1"),
        {templateId, operation}, {ftInteger, ftString});
    return id.isNull() ? -1 : id.toInt();
}

void InsertBodyRow(TDbfTable& dbf, const QString& tableName, int docId, bool firstRecord, int templateId,
                   int orderDescId)
{
    const QString table = CheckedTableName(tableName).toLower();
    const std::unique_ptr<TKVBQuery> row =
        OpenParamQuery(QStringLiteral("select * from %1 where doc_id = :P0").arg(table), {docId}, {ftInteger});
    // The import's own keys: they tie the row to its order, so they are set
    // again after the copy and no DBF field of the same name can move the row
    // to another document or section.
    QList<std::pair<QString, QVariant>> keys{{QStringLiteral("doc_id"), docId}};
    const QVariantList doc{docId};
    if (table == QLatin1String("orders")) {
        if (orderDescId != -1)
            keys.append({QStringLiteral("order_desc_id"), orderDescId});
    } else if (table == QLatin1String("order142")) {
        keys.append({QStringLiteral("section_code"), FieldText(dbf, QStringLiteral("Section_CO"))});
    } else if (table == QLatin1String("o90_sections")) {
        int anket = 1;
        int section = 1;
        if (!firstRecord) {
            anket = MaxOf(QStringLiteral("select max(anket_id) from o90_sections where doc_id = :P0"), doc) + 1;
            section = MaxOf(QStringLiteral("select max(section_id) from o90_sections where doc_id = :P0"), doc) + 1;
        }
        keys.append({QStringLiteral("anket_id"), anket});
        keys.append({QStringLiteral("section_id"), section});
    } else if (table == QLatin1String("ankets")) {
        const int anket =
            firstRecord ? 1 : MaxOf(QStringLiteral("select max(anket_id) from ankets where doc_id = :P0"), doc) + 1;
        keys.append({QStringLiteral("anket_id"), anket});
    } else if (table == QLatin1String("o07_payment_req")) {
        const QVariant last =
            GetParamValue(QStringLiteral("select max(pay_req_id) from o07_payment_req where doc_id = :P0"), doc,
                          {ftInteger});
        keys.append({QStringLiteral("pay_req_id"), last.isNull() ? 2 : last.toInt() + 1});
    } else if (table == QLatin1String("o07_pay_req_sec")) {
        const int request = MaxOf(QStringLiteral("select max(pay_req_id) from o07_payment_req where doc_id = :P0"), doc);
        const int last = MaxOf(QStringLiteral("select max(pay_req_sec_id) from o07_pay_req_sec where doc_id = :P0 and "
                                              "pay_req_id = :P1"),
                               {docId, request});
        keys.append({QStringLiteral("pay_req_id"), request});
        keys.append({QStringLiteral("pay_req_sec_id"), last == 0 ? 2 : last + 1});
    }
    row->Append();
    if (table == QLatin1String("ankets")) {
        if (templateId == 14)
            row->FieldByName(QStringLiteral("f_or_p")).SetAsString(QStringLiteral("J"));
        else if (templateId == 15)
            row->FieldByName(QStringLiteral("f_or_p")).SetAsString(QStringLiteral("I"));
    }
    CopyDbfRecordToTable(*row, dbf);
    for (const auto& [name, value] : std::as_const(keys)) {
        if (value.typeId() == QMetaType::QString)
            row->FieldByName(name).SetAsString(value.toString());
        else
            row->FieldByName(name).SetValue(value);
    }
    if (table == QLatin1String("order40")) {
        if (FieldText(dbf, QStringLiteral("open_close")).isEmpty())
            row->FieldByName(QStringLiteral("open_close")).SetValue(0);
    } else if (table == QLatin1String("order70")) {
        // The number belongs to the order's head: the body keeps an empty text, not NULL.
        row->SetEmptyStringAsNull(false);
        row->FieldByName(QStringLiteral("contr_d_id")).SetAsString(QString());
    } else if (table == QLatin1String("order170")) {
        row->FieldByName(QStringLiteral("rep_form"))
            .SetAsString(row->FieldByName(QStringLiteral("sum_credit")).IsNull() ? QStringLiteral("1")
                                                                               : QStringLiteral("2"));
    }
    row->Post();
}

void BuildOrderSecInsert(TDbfTable& dbf, int docId, int templateId, QList<TOrderSecRow>& rows)
{
    const auto text = [&](const char* name) { return TextOrNull_DbfOrderImport(FieldText(dbf, QString::fromLatin1(name))); };
    const QString doc = QStringLiteral("DOC_ID");
    if (IsPledgeTemplate(templateId)) {
        if (FieldText(dbf, QStringLiteral("PAWN_LIST")) != QLatin1String("N"))
            rows << TOrderSecRow{{doc, QStringLiteral("SEC_CODE"), QStringLiteral("SEC_DIR"), QStringLiteral("MAX_COST"),
                                  QStringLiteral("DISCOUNT_O"), QStringLiteral("DISCOUNT_I")},
                                 {docId, text("SECURITY_C"), QStringLiteral("Y"), text("MAX_COST"), text("DISCOUNT_O"),
                                  text("DISCOUNT_I")}};
        else
            rows << TOrderSecRow{{doc, QStringLiteral("SEC_CODE"), QStringLiteral("QUANTITY"), QStringLiteral("SEC_DIR")},
                                 {docId, text("SECURITY_C"), text("SECURITY_Q"), QStringLiteral("N")}};
        return;
    }
    switch (templateId) {
    case 1:
        rows << TOrderSecRow{{doc, QStringLiteral("SEC_CODE"), QStringLiteral("QUANTITY")},
                             {docId, text("SECURITY_C"), text("SECURITY_Q")}};
        break;
    case 2:
        rows << TOrderSecRow{{doc, QStringLiteral("SEC_CODE"), QStringLiteral("QUANTITY"), QStringLiteral("DEPO_ACC_C")},
                             {docId, text("SECURITY_C"), text("AMOUNT"), text("DEPO_ACC_C")}};
        break;
    case 8:
        rows << TOrderSecRow{{doc, QStringLiteral("SEC_CODE"), QStringLiteral("QUANTITY"), QStringLiteral("SEC_DIR")},
                             {docId, text("SECURITY_C"), text("SECURITY_Q"), text("SEC_DIR")}};
        break;
    case 10:
        for (int n = 1; n <= 4; ++n) {
            const QString section = FieldText(dbf, QStringLiteral("SECTION_%1").arg(n));
            if (!section.isEmpty())
                rows << TOrderSecRow{{doc, QStringLiteral("SECTION_CODE"), QStringLiteral("SEC_ID")}, {docId, section, n}};
        }
        break;
    default:
        break;
    }
}

void InsertSubordinateRows(TDbfTable& dbf, bool newOrder, const QString& operation, bool paymentRequisiteTaken,
                           int docId, int templateId)
{
    Q_UNUSED(operation);
    QList<TOrderSecRow> secRows;
    BuildOrderSecInsert(dbf, docId, templateId, secRows);
    for (const TOrderSecRow& secRow : std::as_const(secRows)) {
        QStringList params;
        for (int i = 0; i < secRow.columns.size(); ++i)
            params << QStringLiteral(":P%1").arg(i);
        ExecParamSQL(QStringLiteral("insert into order_sec (%1) values (%2)")
                         .arg(secRow.columns.join(QLatin1Char(',')), params.join(QStringLiteral(", "))),
                     secRow.values);
    }
    switch (templateId) {
    case 10: case 12: case 14: case 15:
        InsertBodyRow(dbf, QStringLiteral("ankets"), docId, newOrder, templateId);
        break;
    case 16:
        InsertBodyRow(dbf, QStringLiteral("ankets"), docId, newOrder, templateId);
        InsertBodyRow(dbf, QStringLiteral("o90_sections"), docId, newOrder, templateId);
        break;
    case 13:
        if (!paymentRequisiteTaken)
            InsertBodyRow(dbf, QStringLiteral("o07_payment_req"), docId, newOrder, templateId);
        if (!FieldText(dbf, QStringLiteral("security_c")).isEmpty()
            || !FieldText(dbf, QStringLiteral("depo_acc_c")).isEmpty()
            || !FieldText(dbf, QStringLiteral("section_co")).isEmpty())
            InsertBodyRow(dbf, QStringLiteral("o07_pay_req_sec"), docId, newOrder, templateId);
        break;
    default:
        break;
    }
}

void ImportOrdersFromDBF(const QString& fileName, IDbfImportLog& log)
{
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        RunImport(fileName, log);
    } catch (...) {
        transaction.RollbackTransaction();
        throw;
    }
    transaction.CommitTransaction();
}

void ImportOrdersFromDBF(const QString& fileName)
{
    ActionLog().ClearActionLog();
    TActionLogSink sink;
    ImportOrdersFromDBF(fileName, sink);
}
