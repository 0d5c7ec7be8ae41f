/*
 * Builds one text out of an order's rows, by running its stored 'SGN' statements in the order of
 * num. Values are separated by tabs and rows by line breaks, with each value formatted by
 * SignValue. The text depends on statement order, column order and the formats alike, so a change
 * to any of them gives a different string for the same order.
 */
#include "documents/signer/OrderSigner.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/StoredTexts.h"
#include "documents/signer/DescriptorStatements.h"

#include <QDateTime>

#include <memory>

namespace {

QString SignValue(const TField& field)
{
    if (field.DataType() == ftDateTime || field.DataType() == ftDate) {
        const QDateTime value = field.AsDateTime();
        // These columns keep their time: 5 March 2024, 14:30 gives "2024-03-05 14:30:00", while
        // another date column gives "05.03.2024". An invalid date gives an empty text in both
        // cases.
        if (QStringLiteral("EXECUTE_DT,EXPIRAT_DT,UNDO_DATE").contains(field.FieldName().toUpper()))
            return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
        return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    QString text = field.AsString();
    // Only spaces at the end are cut; leading ones remain part of the value.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

QString TOrderSigner::GetOrderSignStr(int docId)
{
    const std::unique_ptr<TKVBQuery> statements =
        OpenParamQuery(QStringLiteral("select sd.num, ss.sql_id, ss.SQL_str from sql_descriptors sd, sqls ss, orders o "
                                      "where o.doc_id = :P0 and o.order_desc_id = sd.order_desc_id "
                                      "and sd.sql_id = ss.sql_id and sd.sql_type = 'SGN' order by sd.num"),
                       {docId});
    if (statements->IsEmpty())
        throw Exception(QStringLiteral("Нет возможности сформировать это поручение формате \"DBF\""));
    QString result;
    for (statements->First(); !statements->Eof(); statements->Next()) {
        const std::unique_ptr<TKVBQuery> rows = OpenDescriptorStatement(
            CheckStoredTextWritten({TStoredTextKind::Statement, statements->FBNS(QStringLiteral("sql_id"))},
                                   statements->FieldByName(QStringLiteral("SQL_str")).Value())
                .toString(),
            docId);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            QStringList values;
            // An empty value still takes its place, so the columns do not shift: the rows A, B and
            // C, empty give "A\tB\nC\t\n".
            for (int i = 0; i < rows->FieldCount(); ++i)
                values << SignValue(rows->Fields(i));
            result += values.join(QLatin1Char('\t'));
            if (!result.isEmpty())
                result += QLatin1Char('\n');
        }
    }
    return result;
}
