/*
 * Matches the columns of an import source to those of a target table and lists the state of the
 * matching for display. The bindings are kept as text lines of the form target=source, which
 * BindByName rebuilds and BindByHand extends. The three row lists are computed afresh from the
 * columns and these lines, so they have to be read again after a change.
 */
#include "ownerlists/dbfimport/ImportBinding.h"

#include "core/MsgDialogs.h"
#include "ownerlists/dbfimport/ImportTargets.h"

namespace {

bool IsNarrowString(TFieldType type)
{
    return type == ftString || type == ftFixedChar;
}

bool IsAnyString(TFieldType type)
{
    return IsNarrowString(type) || type == ftWideString;
}

// A size of zero or less is shown as a blank cell.
QString SizeText(int size)
{
    return size > 0 ? QString::number(size) : QString();
}

} // namespace

// Takes the columns in the dataset's field order; names in leaveOut are matched without regard to
// case.
std::vector<TImportColumn> ImportColumnsOf(const TDataSet& dataSet, const QStringList& leaveOut)
{
    std::vector<TImportColumn> columns;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        if (!leaveOut.contains(field.FieldName(), Qt::CaseInsensitive))
            columns.push_back({field.FieldName(), field.DataType(), field.Size()});
    }
    return columns;
}

// Tells whether a source column may be bound automatically. The tests run in order and the first
// that fits decides. Size matters only for string to string or equal types, and only when strict:
// a string of 20 into one of 10 is refused strictly and accepted otherwise. A wide string fits
// only another wide string.
bool TImportBinding::Compatible(const TImportColumn& source, const TImportColumn& target, bool strict)
{
    const bool wideEnough = target.size >= source.size || !strict;
    if (IsNarrowString(source.type) && IsAnyString(target.type))
        return wideEnough;
    if (source.type == target.type)
        return wideEnough;
    // Any non-string value may go into a string column, whatever the two sizes are.
    if (!IsAnyString(source.type) && IsAnyString(target.type))
        return true;
    // This works one way only: a date fits a date-time column, but not the reverse.
    if (source.type == ftDate && target.type == ftDateTime)
        return true;
    if (source.type == ftFloat && (target.type == ftInteger || target.type == ftSmallint || target.type == ftLargeint))
        return true;
    return source.type == ftLargeint && target.type == ftInteger;
}

// Stricter than Compatible: any difference of type counts, even date to date-time, and so does a
// smaller target. It only decides whether the user is asked.
bool TImportBinding::LosesData(const TImportColumn& source, const TImportColumn& target)
{
    return source.type != target.type || target.size < source.size;
}

QString TImportBinding::TypeName(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return QStringLiteral("Строка");
    case ftInteger:
    case ftFloat:
    case ftLargeint:
        return QStringLiteral("Число");
    case ftBoolean:
        return QStringLiteral("Логический");
    case ftDate:
    case ftDateTime:
        return QStringLiteral("Дата");
    case ftBlob:
    case ftMemo:
        return QStringLiteral("Мемо");
    default:
        return QStringLiteral("Не знаю");
    }
}

// The name asked for is trimmed and its case ignored. The result points into FSources, so it must
// not be kept across a change of that list.
const TImportColumn* TImportBinding::FindSource(const QString& name) const
{
    for (const TImportColumn& column : FSources)
        if (column.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

const TImportColumn* TImportBinding::FindTarget(const QString& name) const
{
    for (const TImportColumn& column : FTargets)
        if (column.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

// Splits each line at the first "=": for "inn=TAXNUM" the target "INN" gives "TAXNUM". An empty
// result means the target is unbound.
QString TImportBinding::SourceOf(const QString& target) const
{
    for (const QString& line : FMapping) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (line.left(at).compare(target, Qt::CaseInsensitive) == 0)
            return line.mid(at + 1);
    }
    return {};
}

bool TImportBinding::SourceBound(const QString& name) const
{
    for (const QString& line : FMapping)
        if (line.mid(line.indexOf(QLatin1Char('=')) + 1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Starts from nothing, so bindings made by hand are lost. Targets without a compatible source are
// left unbound, to be matched by hand.
void TImportBinding::BindByName(bool strict)
{
    FMapping.clear();
    // For this kind of source the caller's wish for strictness is overridden, so shorter target
    // columns are accepted.
    if (FDbfFromDpo)
        strict = false;
    for (const TImportColumn& target : FTargets) {
        const TImportColumn* source = FindSource(target.name);
        // The alternative name is tried only when no source bears the target's own name, so an
        // exact name wins even if its type then proves incompatible.
        if (!source && FDbfFromDpo && FCompareField) {
            const QString other = FCompareField(target.name).trimmed();
            if (!other.isEmpty())
                source = FindSource(other);
        }
        if (source && Compatible(*source, target, strict))
            FMapping << target.name + QLatin1Char('=') + source->name;
    }
}

// Adds one binding chosen by the user. It returns false and changes nothing if a column is
// unknown, if either side is already bound, or if the user declines the warning. Compatible is not
// consulted, so types that BindByName refuses can be bound here.
bool TImportBinding::BindByHand(const QString& sourceName, const QString& targetName, bool warnOnDowncast)
{
    const TImportColumn* source = FindSource(sourceName);
    const TImportColumn* target = FindTarget(targetName);
    if (!source || !target || SourceBound(source->name) || !SourceOf(target->name).isEmpty())
        return false;
    if (warnOnDowncast && LosesData(*source, *target) &&
        !MsgYesNo(QStringLiteral("Возможна потеря данных при отображении полей.\r\nПродолжать?"), nullptr,
                  MB_YESNO | MB_ICONWARNING))
        return false;
    // Stores the columns' own spelling rather than the arguments, which may differ in case or
    // outer spaces.
    FMapping << target->name + QLatin1Char('=') + source->name;
    return true;
}

// Lists the sources not yet bound; binding one moves it from here to BottomRows.
QList<QStringList> TImportBinding::LeftRows() const
{
    QList<QStringList> rows;
    for (const TImportColumn& column : FSources)
        if (!SourceBound(column.name))
            rows << QStringList{column.name, TypeName(column.type), SizeText(column.size)};
    return rows;
}

QList<QStringList> TImportBinding::RightRows() const
{
    QList<QStringList> rows;
    for (const TImportColumn& column : FTargets)
        if (SourceOf(column.name).isEmpty())
            rows << QStringList{column.name, TypeName(column.type), SizeText(column.size),
                                ImportFieldDescription(column.name)};
    return rows;
}

// Lists the bound pairs in the order of the target columns, not in the order in which they were
// bound.
QList<QStringList> TImportBinding::BottomRows() const
{
    QList<QStringList> rows;
    for (const TImportColumn& target : FTargets) {
        const TImportColumn* source = FindSource(SourceOf(target.name));
        if (!source)
            continue;
        rows << QStringList{source->name,    TypeName(source->type), SizeText(source->size),
                            QStringLiteral("<——>"), target.name,    TypeName(target.type),
                            SizeText(target.size),  ImportFieldDescription(target.name)};
    }
    return rows;
}
