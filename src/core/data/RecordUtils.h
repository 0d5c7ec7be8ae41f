#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QDate;
class QObject;
class TDataSet;
class TField;

// Moving one row between datasets and variant arrays, tests on rows and
// datasets, values picked by condition or by table, and the dates that
// periodic counters and printed forms need. Nothing here keeps state; every
// routine works on the datasets and values it is given, on the caller's thread.
//
// Two field values differ when they are not equal as variants (numbers by value,
// a text against a number as a number) and are not both NULL; values that cannot
// be compared at all (a word against a number) differ.
//
// A row array is the form RecordToVarArray gives: the list of the row's field
// values in field order followed by one more element, the list of the field
// names in upper case. A value array is such a list of values, with or without
// the names element after them.

// --- copying rows (destination first, source second) ---

// CopyRecordEx with no names to skip, not compare-only. True when any value differed.
bool CopyRecord(TDataSet& destination, const TDataSet& source, bool byPosition = false);
// The names to skip lower-cased, then CopyRecordFields.
bool CopyRecordEx(TDataSet& destination, const TDataSet& source, const QStringList& skip, bool byPosition,
                  bool compareOnly);
// Puts the destination into edit state (also in compare-only mode) and pairs each of
// its fields, in its own order, with the source field of the same name (byPosition:
// at the same position, up to the shorter field list); a field whose lower-case name
// is in lowerSkip is passed over. CopyFieldValue of each pair; True when any differed.
bool CopyRecordFields(TDataSet& destination, const TDataSet& source, const QStringList& lowerSkip, bool byPosition,
                      bool compareOnly);
// When the values differ the destination gets the source's value (NULL for NULL)
// unless compareOnly; True when they differed. BLOB contents are compared byte for byte.
bool CopyFieldValue(TField& destination, const TField& source, bool compareOnly);
// CopyRecordFields by name (names to skip compared in lower case), then each map entry
// "a=b" whose name a is not skipped: the value of source field a goes to destination
// field b (reverse: of source field b to destination field a) when it differs, two
// values whose texts are both empty counting as equal; in compare-only mode nothing is
// written. True when anything differed.
bool CopyRecordMapped(TDataSet& destination, const TDataSet& source, const QStringList& map,
                      const QStringList& skip, bool reverse, bool compareOnly);
// CopyRecordMapped in compare-only mode: True when anything differs; no value changes.
bool CompareRecordMapped(TDataSet& destination, const TDataSet& source, const QStringList& map,
                         const QStringList& skip, bool reverse);
// Copies the current DBF record into the table's current row (in insert or edit
// state): each table field with a same-named DBF field (case ignored) becomes NULL for
// a NULL or empty DBF value, a date for a date or date-time field, else the DBF text.
// The DBF dataset reads a numeric field whose stored text is blank as NULL.
void CopyDbfRecordToTable(TDataSet& table, const TDataSet& dbf);

// --- rows and variant arrays ---

// The current row as a row array.
QVariant RecordToVarArray(const TDataSet& dataSet);
// The current row's values alone (a client dataset's form).
QVariant ClientRecordToVarArray(const TDataSet& dataSet);
// The text of the named field of a row array (name compared in upper case); raises
// Exception "GetVarFieldValue:: Поле <NAME> не сохранялось в вариант!" for a name
// that is not there.
QString GetVarFieldText(const QVariant& row, const QString& fieldName);
// For each field i whose value differs from values[i]: a browsing dataset is put into
// edit state and the field set. Unchanged fields are not written.
void VarArrayToRecord(TDataSet& dataSet, const QVariant& values);
// Puts a browsing dataset into edit state and sets every field whose name is not among
// the names to values[i], whether it differs or not.
void VarArrayToRecordExcept(TDataSet& dataSet, const QVariant& values, const QStringList& names);
// VarArrayToRecordExcept with no names.
void VarArrayToRecordAll(TDataSet& dataSet, const QVariant& values);
// Puts a browsing dataset into edit state and sets only the fields whose names are
// among the names to values[i].
void VarArrayToClientRecordFields(TDataSet& dataSet, const QVariant& values, const QStringList& names);
// For each field i whose value differs from values[i] and whose name is not among the
// names: edit state, then the field set.
void CopyVarArrayToRecordExcept(TDataSet& dataSet, const QVariant& values, const QStringList& names);
// Field names in the lists above are compared without regard to case. A value array
// with fewer values than the dataset has fields raises EAssertionFailed before anything
// is written.

// --- tests on datasets ---

// True when the dataset is at its beginning and at its end at the same time.
bool IsDataSetEmpty(const TDataSet& dataSet);
// True when every field of the current row whose name is not among the names (case
// ignored) is NULL.
bool AllFieldsNull(const TDataSet& dataSet, const QStringList& names = {});
// False for a read-only dataset; otherwise puts a dataset that has rows and is not
// being edited or inserted into edit state, and answers True.
bool TryEdit(TDataSet& dataSet);
// False when the record counts differ; otherwise walks both from their first rows and
// answers False at the first pair of rows that CompareRecordMapped finds different
// (first as destination). No value changes; the first is left in edit state.
bool DataSetsEqual(TDataSet& first, TDataSet& second, const QStringList& map, const QStringList& skip,
                   bool reverse);
// Pairs each field of the first with the same-named field of the second (names in the
// ignore list skipped, case ignored); at the first pair whose trimmed texts differ puts
// the field's upper-case name into fieldName and answers False. True when all agree.
bool FindDifferentField(const TDataSet& first, const TDataSet& second, const QStringList& ignore,
                        QString& fieldName);

// --- values by condition and by table ---

QString IIFStr(bool condition, const QString& a, const QString& b);
// The chosen value as text (NULL as empty text).
QString IIFVarStr(bool condition, const QVariant& a, const QVariant& b);
bool IIFBool(bool condition, bool a, bool b);
// pairs: condition, value, condition, value ...; the value of the first pair whose
// condition is true. Raises mException "Число параметров CASEIIF должно быть четно!" for
// an odd count and "OTHERWise для CaseIIF надо писать в последней паре с True в первом
// параметре" when no condition is true.
QVariant CaseIIF(const QVariantList& pairs);
// True when the value equals one element of the list (VarInArray).
bool ValueInList(const QVariant& value, const QVariantList& list);
// The element of to at the position of the first element of from that equals the
// value; the value itself when none does. Raises mException "Ошибка в программе! Не
// совпадают длины перекодирующих массивов!" when the two lists differ in length.
QVariant Recode(const QVariant& value, const QVariantList& from, const QVariantList& to);
QString RecodeStr(const QString& value, const QStringList& from, const QStringList& to);
// The first n characters; empty for a negative n.
QString StrLeft(const QString& text, int n);
// The last n characters; the whole text when n exceeds its length, empty for a negative n.
QString StrRight(const QString& text, int n);
// The items joined with ", ", each between the quote before and after.
QString QuotedList(const QString& quote, const QStringList& items);
// True when the object has a declared property (Q_PROPERTY) of that name.
bool HasProperty(const QObject* object, const QString& name);

// --- dates (all without time of day; a null date gives a null date) ---

QDate FirstDayOfMonth(const QDate& date);
// The first day of the date's calendar quarter: 1 January, 1 April, 1 July or 1 October.
QDate FirstDayOfQuarter(const QDate& date);
QDate FirstDayOfYear(const QDate& date);
QDate LastDayOfMonth(const QDate& date);
// The year as a number (0 for a null date).
int YearOfDate(const QDate& date);
// "31 августа 2015": the day with two digits, the month's name in the genitive and the
// year; with a format text, that format with this text in place of its %s. A null date
// gives an empty text for the date.
QString FormatDateLong(const QString& format, const QDate& date);
