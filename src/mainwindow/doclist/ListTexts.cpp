/*
 * Computes the list's SQL, captions and small display decisions from plain values; no state is
 * kept, and today's date is passed in. KeepPeriodCondition supplies conditions, ListStatement
 * joins them to the category's text, and SortedStatement later exchanges the order. PeriodBounds
 * is the one source of the date limits, so the SQL condition and PeriodIndexShowing agree on what
 * a period shows. Conditions begin with "and" and name the alias d, so a category's text must end
 * inside a where clause over that alias.
 */
#include "mainwindow/doclist/ListTexts.h"

#include "core/data/SqlDialect.h"
#include "documents/lookups/ListQueries.h"

#include <QDateTime>

QString EncodeColapsedNodes(const QList<int>& ids)
{
    if (ids.isEmpty())
        return QString();
    QString text;
    for (int id : ids)
        text += QLatin1Char(';') + QString::number(id);
    return text + QLatin1Char(';');
}

bool IsColapsedNode(const QString& stored, int id)
{
    // The separators on both sides keep 7 from being found in ";17;".
    return stored.contains(QLatin1Char(';') + QString::number(id) + QLatin1Char(';'));
}

QString ListHeaderText(const QStringList& captionsFromRoot, const std::function<bool(const QString&)>& fits)
{
    // With too little room " A / B / C" becomes " ... B / C" and then " ... C". The last part
    // stays even when it does not fit, since no "/" is left to cut at.
    QString text = QLatin1Char(' ') + captionsFromRoot.join(QStringLiteral(" / ")).trimmed();
    // Each pass drops what stands before the first "/" (an earlier " ..." with it).
    for (qsizetype slash = text.indexOf(QLatin1Char('/')); !fits(text) && slash >= 0; slash = text.indexOf(QLatin1Char('/')))
        text = QStringLiteral(" ...") + text.mid(slash + 1);
    return text;
}

QString ListCountText(bool open, int selected, int total, bool counted)
{
    if (!open)
        return QString();
    const QString rows = counted ? QString::number(total) : QStringLiteral("%1+").arg(total);
    if (selected > 1)
        return QStringLiteral("Выд. %1 из %2").arg(selected).arg(rows);
    return QStringLiteral("Док-тов: %1").arg(rows);
}

QString KeepStatusCode(int index)
{
    // The position in the chooser is the index here, so this order must match KeepStatusCaptions.
    static const char* const codes[] = {"WORK", "ARCHIVE", "DEL"};
    return index >= 0 && index < 3 ? QString::fromLatin1(codes[index]) : QStringLiteral("WORK");
}

QStringList KeepStatusCaptions()
{
    return {QStringLiteral("Оперативные"), QStringLiteral("Архивные"), QStringLiteral("Удаленные")};
}

QStringList PeriodCaptions()
{
    return {QStringLiteral("сегодня"),   QStringLiteral("месяц"),     QStringLiteral("полгода"),
            QStringLiteral("год"),       QStringLiteral("всё время"), QStringLiteral("период с … по …")};
}

namespace {

// The dates the period chooser's item admits: a null date is no bound.
void PeriodBounds(int periodIndex, const QDate& from, const QDate& to, const QDate& today, QDate& start, QDate& end)
{
    // Item 4 ("всё время") reaches the default and leaves both dates null, which means no limit.
    switch (periodIndex) {
    case 0:
        start = end = today;
        break;
    case 1:
        start = today.addDays(-30), end = today;
        break;
    case 2:
        start = today.addDays(-180), end = today;
        break;
    case 3:
        start = today.addDays(-365), end = today;
        break;
    case kOwnPeriod: {
        // A future date passes, because daysTo is negative for it. Each date is judged alone: a
        // refused one leaves its side open while the other still counts.
        auto valid = [&](const QDate& d) { return d.isValid() && d.daysTo(today) <= 36500 ? d : QDate(); };
        start = valid(from);
        end = valid(to);
        break;
    }
    default:
        break;
    }
}

bool PeriodAdmits(int periodIndex, const QDate& from, const QDate& to, const QDate& today, const QDate& date)
{
    QDate start;
    QDate end;
    PeriodBounds(periodIndex, from, to, today, start, end);
    // A document without a date passes no bound.
    if (!date.isValid())
        return !start.isValid() && !end.isValid();
    // Both ends belong to the period.
    return (!start.isValid() || date >= start) && (!end.isValid() || date <= end);
}

} // namespace

QString KeepPeriodCondition(int keepIndex, int periodIndex, const QDate& from, const QDate& to, const QDate& today)
{
    QString text = QStringLiteral("\r\n  and d.keep_status = '%1'").arg(KeepStatusCode(keepIndex));
    QDate start;
    QDate end;
    PeriodBounds(periodIndex, from, to, today, start, end);
    if (start.isValid())
        text += QStringLiteral("\r\n  and d.doc_date >= %1").arg(DateToSQL(start));
    // The end runs to the last second of its day, so a document dated with a time on that day is
    // still listed.
    if (end.isValid())
        text += QStringLiteral("\r\n  and d.doc_date <= %1").arg(DateTimeToSQL(QDateTime(end, QTime(23, 59, 59))));
    return text;
}

int PeriodIndexShowing(int periodIndex, const QDate& from, const QDate& to, const QDate& today, const QDate& docDate)
{
    if (PeriodAdmits(periodIndex, from, to, today, docDate))
        return periodIndex;
    // Tried from narrow to wide: a document 100 days old fails "сегодня" and "месяц" and is
    // admitted by "полгода" (180 days), giving 2. A document dated tomorrow fails all four and
    // gives 4.
    for (int index = 0; index <= 3; ++index)
        if (PeriodAdmits(index, from, to, today, docDate))
            return index;
    return 4;
}

QString DocInCategoryStatement(const QString& categorySql, int docId)
{
    const qsizetype cut = categorySql.indexOf(QLatin1String("order by"));
    const QString base = cut < 0 ? categorySql : categorySql.left(cut);
    // exists yields one row with a boolean whether or not the document is found.
    return QStringLiteral("select exists (%1\r\n  and d.doc_id = %2)").arg(base).arg(docId);
}

QString ListStatement(const QString& categorySql, const QString& conditions, const QString& currentStatement,
                      bool clearSort)
{
    const qsizetype cut = categorySql.indexOf(QLatin1String("order by"));
    const QString base = cut < 0 ? categorySql : categorySql.left(cut);
    const qsizetype currentOrder = currentStatement.indexOf(QLatin1String("order by"));
    // Taking over the current order lets a column sort survive a change of conditions.
    const QString order = clearSort || currentOrder < 0 ? QStringLiteral("\r\norder by\r\n  d.doc_id desc")
                                                        : currentStatement.mid(currentOrder);
    return AddDocReadSortColumn(base + conditions + order);
}

TSortMark NextSortMark(TSortMark mark)
{
    return mark == TSortMark::Down ? TSortMark::Up : TSortMark::Down;
}

QString SortedStatement(const QString& statement, const QString& sortExpression, TSortMark mark)
{
    // Both Down and None ask for the ascending order.
    return SetListOrderBy(statement, sortExpression, mark != TSortMark::Up);
}

int ColumnStartWidth(const QString& fieldName, int defaultWidth, int captionWidth, int gridWidth)
{
    // With a default of 100, a caption of 120 and a grid of 1000 the steps give 93, 120, 120
    // (limit 200). In a grid of 400 the limit is 80 and wins over the caption; it does not fall
    // below 40.
    int width = fieldName.compare(QLatin1String("DOC_NUM"), Qt::CaseInsensitive) == 0 ? 80 : defaultWidth - 7;
    width = qMax(width, captionWidth);
    return qMin(width, qMax(40, gridWidth / 5));
}

bool CellTextIsCut(int textWidth, int cellWidth)
{
    constexpr int padding = 6;
    // A text of 95 in a cell of 100 counts as cut: 101 > 100.
    return textWidth + padding > cellWidth;
}

bool OpensReportFromList(bool openReportOnGrid, const QString& outForm)
{
    static const QStringList withWindow = {QStringLiteral("IS401"), QStringLiteral("IS411"), QStringLiteral("MS140")};
    return openReportOnGrid && withWindow.contains(outForm);
}
