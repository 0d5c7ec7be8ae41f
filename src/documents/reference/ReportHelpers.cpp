/*
 * Stores how a report matched an order, and tests the registration date at the start of a
 * registrar's DBF file. The two functions share no state: one writes to the database, the other
 * only reads a file and turns an exception into false.
 */
#include "documents/reference/ReportHelpers.h"

#include "core/data/DBLib.h"
#include "core/dbf/HalcUtil.h"

#include <QDate>

namespace {

// Gives an invalid variant for an empty text; a text of blanks is not empty and is bound
// unchanged.
QVariant NullIfEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

void AddMatching(int docId, int reportDocId, const QString& orderStatus, const QString& assignOrdReg,
                 const QString& counterOrdReg, const QString& message, const QString& reportNumber,
                 const QString& reportForm, const QString& potential, const QString& divergence,
                 const QString& relevance)
{
    // Values go to :P0 to :P10 by their place in the list, so a new column must be added at the
    // same place in both.
    ExecParamSQL(QStringLiteral("insert into matching (doc_id, report_doc_id, order_status, assign_ord_reg, "
                                "counter_ord_reg, message, report_number, report_form, potential, divergence, "
                                "relevance) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10)"),
                 {docId, reportDocId, NullIfEmpty(orderStatus), NullIfEmpty(assignOrdReg), NullIfEmpty(counterOrdReg),
                  NullIfEmpty(message), NullIfEmpty(reportNumber), NullIfEmpty(reportForm), NullIfEmpty(potential),
                  NullIfEmpty(divergence), NullIfEmpty(relevance)});
}

bool IsDBFRegDateFrom2006(const QString& dbfFileName)
{
    try {
        const std::unique_ptr<TDbfTable> table = OpenDbfFile(dbfFileName);
        if (!table || table->IsEmpty())
            return false;
        table->First();
        const TField* field = table->FindField(QStringLiteral("IN_REG_DAT"));
        if (!field || field->IsNull())
            return false;
        const QDate date = field->AsDateTime().date();
        // The time of day is already dropped: 31.12.2005 23:59 gives false, 01.01.2006 00:00 true.
        return date.isValid() && date >= QDate(2006, 1, 1);
    } catch (...) {
        return false;
    }
}
