#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class IDbfImportLog;
class TDbfTable;

// The steps of the DBF order import, each over the DBF table at its current
// record; the import runs them in order (DbfOrderImport.h). Every value goes
// to the database as a bound parameter.

// The template the file fits among the descriptors of the current record's
// order_t_id, tried in the order isactive ascending, order_desc_id descending:
// the last that fits wins (an active descriptor over an inactive one, the
// lowest active id among active ones). None: the first error text up to its
// "#" goes to the log after "[Ошибка] ", and -1.
int FindTemplateId(TDbfTable& dbf, IDbfImportLog& log);

// Compares the file's fields with the template's (written to the temporary
// folder as "DBF_Template.DBF"): empty when they agree, else the first
// difference, ending with "#".
void CheckAgainstTemplate(TDbfTable& dbf, int templateId, QString& error);

// The body table of the template for the current record's order_t_id.
QString GetBodyTable(TDbfTable& dbf, int templateId);

// The descriptor an order of the operation in the file of the template gets:
// the one the template choice prefers (active first, then the lowest id);
// -1 when the template has no descriptor of the operation.
int FindOrderDescId(int templateId, const QString& operation);

// Appends a row to the table for the document from the current record:
// DOC_ID, the table's own values, the same-named DBF fields, then the
// values set after the copy. firstRecord: the record starts the order.
// orderDescId goes into an orders row (-1: none).
void InsertBodyRow(TDbfTable& dbf, const QString& tableName, int docId, bool firstRecord, int templateId,
                   int orderDescId = -1);

// One order_sec row: its columns and their values (texts; NULL for none).
struct TOrderSecRow
{
    QStringList columns;
    QVariantList values;
};

// The order_sec rows the current record adds for the template (none for a
// template without them).
void BuildOrderSecInsert(TDbfTable& dbf, int docId, int templateId, QList<TOrderSecRow>& rows);

// The rows of the template for the current record (order_sec, ankets,
// o90_sections, payment requisites). paymentRequisiteTaken: the flag that
// keeps a record from adding an o07_payment_req row.
void InsertSubordinateRows(TDbfTable& dbf, bool newOrder, const QString& operation, bool paymentRequisiteTaken,
                           int docId, int templateId);
