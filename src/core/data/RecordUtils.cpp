/*
 * Copies and compares dataset rows, moves them to and from variant lists, and offers small helpers
 * for choosing values, text and dates. Row copying narrows down from the public variants to
 * CopyRecordFields and then CopyFieldValue, which decides whether a write is needed; comparison
 * runs the same path with writing switched off, so the two cannot disagree. The array writers
 * check the list's length before touching the dataset, and differ in which fields they write and
 * when they enter edit state.
 */
#include "core/data/RecordUtils.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "core/text/LibVar.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"

#include <QDate>
#include <QMetaObject>
#include <QObject>

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// The variant "<>" of two field values: NULL differs from any value but NULL; values
// that cannot be compared (a word against a number) differ.
bool valuesDiffer(const QVariant& a, const QVariant& b)
{
    // A NULL on either side is settled here, so VarInArray gets two real values: NULL against NULL
    // gives false, NULL against 0 gives true.
    if (isNull(a) || isNull(b))
        return isNull(a) != isNull(b);
    try {
        // A list of one element turns the membership test into a test for equality.
        return !VarInArray(a, QVariantList{b});
    } catch (const EVariantError&) {
        return true;
    }
}

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

QStringList lowerCased(const QStringList& names)
{
    QStringList lower;
    lower.reserve(names.size());
    for (const QString& n : names)
        lower << n.toLower();
    return lower;
}

// The values of a value array: a row array's names element is not among them.
QVariantList valuesOf(const TDataSet& dataSet, const QVariant& values)
{
    // A variant that holds no list converts to an empty one and so raises for a dataset that has
    // fields. A longer list passes: with 3 fields a row array has 4 elements, and the callers read
    // only indexes 0 to 2.
    const QVariantList list = values.toList();
    if (list.size() < dataSet.FieldCount())
        throw EAssertionFailed(QStringLiteral("Число значений (%1) меньше числа полей набора данных (%2)")
                                   .arg(list.size())
                                   .arg(dataSet.FieldCount()));
    return list;
}

// Leaves a dataset already in edit or insert state as it is, so a row being inserted stays an
// insert.
void editIfBrowsing(TDataSet& dataSet)
{
    if (dataSet.State() == dsBrowse)
        dataSet.Edit();
}

// Being noreturn, it lets CaseIIF end on a call to it without a return statement.
[[noreturn]] void raiseError(const QString& text)
{
    throw mException(text);
}

bool isDateField(const TField& field)
{
    return field.DataType() == ftDate || field.DataType() == ftDateTime;
}

} // namespace

// --- copying rows ---------------------------------------------------------------

bool CopyRecord(TDataSet& destination, const TDataSet& source, bool byPosition)
{
    return CopyRecordEx(destination, source, {}, byPosition, false);
}

bool CopyRecordEx(TDataSet& destination, const TDataSet& source, const QStringList& skip, bool byPosition,
                  bool compareOnly)
{
    return CopyRecordFields(destination, source, lowerCased(skip), byPosition, compareOnly);
}

// The names in lowerSkip must already be lower case: only the field's name is lowered here and the
// lookup is case-sensitive, so "ID" in the list would match nothing.
bool CopyRecordFields(TDataSet& destination, const TDataSet& source, const QStringList& lowerSkip, bool byPosition,
                      bool compareOnly)
{
    destination.Edit();
    // By position, 5 destination fields against 3 source fields make 3 pairs. By name all 5 are
    // walked, and those the source lacks are passed over below.
    const int count = byPosition ? qMin(destination.FieldCount(), source.FieldCount()) : destination.FieldCount();
    bool differed = false;
    for (int i = 0; i < count; ++i) {
        TField& field = destination.Fields(i);
        if (lowerSkip.contains(field.FieldName().toLower()))
            continue;
        const TField* from = byPosition ? &source.Fields(i) : source.FindField(field.FieldName());
        if (!from)
            continue;
        // The loop goes on after the first difference, because the remaining fields still have to
        // be copied.
        if (CopyFieldValue(field, *from, compareOnly))
            differed = true;
    }
    return differed;
}

bool CopyFieldValue(TField& destination, const TField& source, bool compareOnly)
{
    const QVariant value = source.Value();
    // Equal values return before any write, so an unchanged field is not set again.
    if (!valuesDiffer(destination.Value(), value))
        return false;
    if (!compareOnly) {
        if (isNull(value))
            destination.Clear();
        else
            destination.SetValue(value);
    }
    return true;
}

bool CopyRecordMapped(TDataSet& destination, const TDataSet& source, const QStringList& map,
                      const QStringList& skip, bool reverse, bool compareOnly)
{
    const QStringList lowerSkip = lowerCased(skip);
    // The same-named fields go first, so a mapped value has the last word: with "a=b", destination
    // b may first receive source b and is then set from source a.
    bool differed = CopyRecordFields(destination, source, lowerSkip, false, compareOnly);
    for (const QString& entry : map) {
        // Split at the first equals sign: "CODE=NUM" gives the name CODE and the value NUM.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        // The left-hand name alone is tested, in both directions; in reverse it is the destination
        // field, otherwise the source field.
        if (lowerSkip.contains(name.toLower()))
            continue;
        const QString sourceName = reverse ? value : name;
        const QString destinationName = reverse ? name : value;
        if (SetFieldIfChanged(destination, destinationName, source.FieldByName(sourceName).Value(), compareOnly))
            differed = true;
    }
    return differed;
}

bool CompareRecordMapped(TDataSet& destination, const TDataSet& source, const QStringList& map,
                         const QStringList& skip, bool reverse)
{
    return CopyRecordMapped(destination, source, map, skip, reverse, true);
}

void CopyDbfRecordToTable(TDataSet& table, const TDataSet& dbf)
{
    for (int i = 0; i < table.FieldCount(); ++i) {
        TField& field = table.Fields(i);
        const TField* from = dbf.FindField(field.FieldName());
        if (!from)
            continue;
        // Tested before the other branches so that a blank DBF value is stored as NULL and not as
        // an empty text or a failed conversion.
        if (from->IsNull() || from->AsString().isEmpty())
            field.Clear();
        else if (isDateField(field))
            field.SetValue(from->Value());
        else
            field.SetAsString(from->AsString());
    }
}

// --- rows and variant arrays ------------------------------------------------------

QVariant RecordToVarArray(const TDataSet& dataSet)
{
    return DataSetRowToVariant(dataSet);
}

QVariant ClientRecordToVarArray(const TDataSet& dataSet)
{
    return ClientDataSetRowToVariant(dataSet);
}

QString GetVarFieldText(const QVariant& row, const QString& fieldName)
{
    return GetVarFieldValueStr(row, fieldName);
}

void VarArrayToRecord(TDataSet& dataSet, const QVariant& values)
{
    const QVariantList list = valuesOf(dataSet, values);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        if (!valuesDiffer(field.Value(), list.at(i)))
            continue;
        // Edit state is entered at the first difference, so a row that matches the list throughout
        // stays in browse state.
        editIfBrowsing(dataSet);
        field.SetValue(list.at(i));
    }
}

void VarArrayToRecordExcept(TDataSet& dataSet, const QVariant& values, const QStringList& names)
{
    // Checked before the dataset enters edit state, so a list that is too short raises with the
    // row and its state unchanged.
    const QVariantList list = valuesOf(dataSet, values);
    editIfBrowsing(dataSet);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        if (!containsName(names, field.FieldName()))
            field.SetValue(list.at(i));
    }
}

void VarArrayToRecordAll(TDataSet& dataSet, const QVariant& values)
{
    VarArrayToRecordExcept(dataSet, values, {});
}

// The mirror of VarArrayToRecordExcept: here the names select what is written. With an empty list
// nothing is written, though a browsing dataset still enters edit state.
void VarArrayToClientRecordFields(TDataSet& dataSet, const QVariant& values, const QStringList& names)
{
    const QVariantList list = valuesOf(dataSet, values);
    editIfBrowsing(dataSet);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        if (containsName(names, field.FieldName()))
            field.SetValue(list.at(i));
    }
}

void CopyVarArrayToRecordExcept(TDataSet& dataSet, const QVariant& values, const QStringList& names)
{
    const QVariantList list = valuesOf(dataSet, values);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        if (containsName(names, field.FieldName()) || !valuesDiffer(field.Value(), list.at(i)))
            continue;
        // Edit is called before each write whatever the state, where VarArrayToRecord calls it
        // only from browse state.
        dataSet.Edit();
        field.SetValue(list.at(i));
    }
}

// --- tests on datasets ---------------------------------------------------------------

bool IsDataSetEmpty(const TDataSet& dataSet)
{
    return dataSet.Bof() && dataSet.Eof();
}

bool AllFieldsNull(const TDataSet& dataSet, const QStringList& names)
{
    // With no fields, or with every field named as an exception, the answer is True.
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        if (!containsName(names, field.FieldName()) && !field.IsNull())
            return false;
    }
    return true;
}

bool TryEdit(TDataSet& dataSet)
{
    if (dataSet.ReadOnly())
        return false;
    // An empty dataset is left in its state and still answers True, so True means the dataset is
    // not read-only, not that a row is being edited.
    if (!IsDataSetEmpty(dataSet) && dataSet.State() != dsEdit && dataSet.State() != dsInsert)
        dataSet.Edit();
    return true;
}

bool DataSetsEqual(TDataSet& first, TDataSet& second, const QStringList& map, const QStringList& skip,
                   bool reverse)
{
    if (first.RecordCount() != second.RecordCount())
        return false;
    // Walked directly rather than through the thread's scan loop, so that a caller's
    // own PreScan/Scan loop goes on undisturbed.
    second.First();
    // Rows are paired by position, so the same rows in another order count as different; two empty
    // datasets are equal. Neither cursor is put back: after a difference both stand on the pair
    // that differed.
    for (first.First(); !first.Eof(); first.Next()) {
        if (CompareRecordMapped(first, second, map, skip, reverse))
            return false;
        second.Next();
    }
    return true;
}

bool FindDifferentField(const TDataSet& first, const TDataSet& second, const QStringList& ignore,
                        QString& fieldName)
{
    // Fields the second dataset lacks are passed over and its extra fields are not looked at, so
    // True does not prove that the structures match. On True fieldName keeps what the caller had
    // in it.
    for (int i = 0; i < first.FieldCount(); ++i) {
        const TField& field = first.Fields(i);
        const QString name = field.FieldName().toUpper();
        if (containsName(ignore, name))
            continue;
        const TField* other = second.FindField(name);
        if (!other)
            continue;
        // Compared as text, so " 12 " and "12" agree.
        if (field.AsString().trimmed() != other->AsString().trimmed()) {
            fieldName = name;
            return false;
        }
    }
    return true;
}

// --- values by condition and by table ---------------------------------------------------

QString IIFStr(bool condition, const QString& a, const QString& b)
{
    // Both alternatives are evaluated by the caller before the call, unlike with the ?: operator,
    // so neither may depend on the condition for being valid.
    return condition ? a : b;
}

QString IIFVarStr(bool condition, const QVariant& a, const QVariant& b)
{
    // The text that a row array gives for a value: NULL as empty text, numbers with the
    // decimal separator, dates as dd.mm.yyyy.
    const QString name = QStringLiteral("V");
    // Builds a row array of a single field, the value followed by the list of names, to reuse the
    // row formatting. The name is in upper case because the lookup compares in upper case.
    return GetVarFieldValueStr(QVariantList{condition ? a : b, QVariantList{name}}, name);
}

bool IIFBool(bool condition, bool a, bool b)
{
    return condition ? a : b;
}

QVariant CaseIIF(const QVariantList& pairs)
{
    if (pairs.size() % 2 != 0)
        raiseError(QStringLiteral("Число параметров CASEIIF должно быть четно!"));
    // For {false, 1, true, 2} the pair at 0 is passed over and the pair at 2 gives 2. An empty
    // list passes the parity check and ends in the error below.
    for (qsizetype i = 0; i < pairs.size(); i += 2)
        if (pairs.at(i).toBool())
            return pairs.at(i + 1);
    raiseError(QStringLiteral("OTHERWise для CaseIIF надо писать в последней паре с True в первом параметре"));
}

bool ValueInList(const QVariant& value, const QVariantList& list)
{
    // Unlike valuesDiffer, this catches nothing: an EVariantError from values that cannot be
    // compared reaches the caller.
    return VarInArray(value, list);
}

QVariant Recode(const QVariant& value, const QVariantList& from, const QVariantList& to)
{
    if (from.size() != to.size())
        raiseError(QStringLiteral("Ошибка в программе! Не совпадают длины перекодирующих массивов!"));
    // From {1, 2} to {10, 20}, 2 becomes 20 and 5 stays 5. A NULL in the first list matches a NULL
    // value, and among duplicates the first wins.
    for (qsizetype i = 0; i < from.size(); ++i)
        if (!valuesDiffer(value, from.at(i)))
            return to.at(i);
    return value;
}

QString RecodeStr(const QString& value, const QStringList& from, const QStringList& to)
{
    if (from.size() != to.size())
        raiseError(QStringLiteral("Ошибка в программе! Не совпадают длины перекодирующих массивов!"));
    // An exact, case-sensitive match, so "a" is not recoded by an entry "A".
    const qsizetype i = from.indexOf(value);
    return i < 0 ? value : to.at(i);
}

QString StrLeft(const QString& text, int n)
{
    // QString::left returns the whole text for a negative count, hence the guard; StrRight needs
    // it for the same reason.
    return n <= 0 ? QString() : text.left(n);
}

QString StrRight(const QString& text, int n)
{
    return n <= 0 ? QString() : text.right(n);
}

QString QuotedList(const QString& quote, const QStringList& items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    // With an apostrophe as the quote, a and b become 'a', 'b'; an empty list gives an empty text.
    for (const QString& item : items)
        quoted << quote + item + quote;
    return quoted.join(QStringLiteral(", "));
}

bool HasProperty(const QObject* object, const QString& name)
{
    // Inherited properties are found too, but dynamic ones set at run time are not part of the
    // meta-object. A null object answers False.
    return object && object->metaObject()->indexOfProperty(name.toUtf8().constData()) >= 0;
}

// --- dates -------------------------------------------------------------------------------

QDate FirstDayOfMonth(const QDate& date)
{
    return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
}

QDate FirstDayOfQuarter(const QDate& date)
{
    // Integer division drops the month to its quarter: May gives (5 - 1) / 3 * 3 + 1 = 4, December
    // 11 / 3 * 3 + 1 = 10.
    return date.isValid() ? QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1) : QDate();
}

QDate FirstDayOfYear(const QDate& date)
{
    return date.isValid() ? QDate(date.year(), 1, 1) : QDate();
}

QDate LastDayOfMonth(const QDate& date)
{
    // Stepping back from the first of the next month needs no month lengths: 10 February 2024 goes
    // to 1 February, 1 March, then 29 February.
    return date.isValid() ? FirstDayOfMonth(date).addMonths(1).addDays(-1) : QDate();
}

int YearOfDate(const QDate& date)
{
    return date.isValid() ? date.year() : 0;
}

QString FormatDateLong(const QString& format, const QDate& date)
{
    const QString text = FormatDateWords(QString(), QString(), true, date);
    if (format.isEmpty())
        return text;
    return FormatText(format, {text});
}
