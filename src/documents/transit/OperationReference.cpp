/*
 * Joins one row of a document and its lowest-numbered transit version into a short reference
 * string.
 */
#include "documents/transit/OperationReference.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"

#include <QDateTime>
#include <QVariantList>

QString GenerateOperationReference(int docId)
{
    const QVariantList row = GetParamRecord(QStringLiteral("select d.doc_date, t.originator_code from documents d "
                                                           "join tranzit_docs t on t.doc_id = d.doc_id "
                                                           "where d.doc_id = :P0 order by t.tranzit_doc_id limit 1"),
                                            {docId})
                                 .toList();
    // A result that does not come back as a list of at least two values counts as missing data.
    if (row.size() < 2)
        throw Exception(QStringLiteral("Недостаточно данных для генерации референса операции!"));
    const QDateTime date = row.at(0).toDateTime();
    // Padding never shortens: 7 becomes "007", while 12345 stays whole until right(3) cuts it to
    // "345".
    const QString id = QString::number(docId).rightJustified(3, QLatin1Char('0'));
    return row.at(1).toString().left(7) + (date.isValid() ? date.toString(QStringLiteral("ddMMyy")) : QString())
           + id.right(3);
}
