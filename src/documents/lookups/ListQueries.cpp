/*
 * Edits list query texts by plain text search without parsing them, so the first match of a
 * keyword decides where the text is changed.
 */
#include "documents/lookups/ListQueries.h"

QString AddDocReadSortColumn(const QString& query)
{
    const QString word = QStringLiteral("select");
    const qsizetype at = query.indexOf(word, 0, Qt::CaseInsensitive);
    if (at < 0)
        return query;
    const qsizetype next = at + word.size();
    // "select a" becomes "select  d.doc_read as doc_read_ttt,  a": the blank at position 6 is
    // copied on both sides.
    return query.left(next + 1) + QStringLiteral(" d.doc_read as doc_read_ttt, ") + query.mid(next);
}

QString SetListOrderBy(const QString& query, const QString& field, bool ascending)
{
    const qsizetype orderBy = query.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    const QString cut = orderBy < 0 ? query : query.left(orderBy);
    // doc_read_ttt is only an alias in the select list, not a column of d, so the qualified name
    // has to be translated.
    const QString expression = field == QLatin1String("d.doc_read_ttt") ? QStringLiteral("d.doc_read") : field;
    const QString direction = ascending ? QString() : QStringLiteral("desc");
    return QStringLiteral(" %1 order by %2 %3,d.doc_id %3").arg(cut, expression, direction);
}
