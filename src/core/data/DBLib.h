#pragma once

#include "core/Exceptions.h"
// A run begins with ReopenLostConnection: the helpers below are what it protects.
#include "core/data/ConnectionCheck.h"
#include "core/data/DataSet.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class TKVBADOQuery;
class TKVBQuery;

// How the workstation talks to its database: SQL texts written printf-style
// (FormatText), opened or executed on the pooled queries of the calling thread's
// data utility module DU, always on that thread's connection; single-value and
// single-row readers, a scan loop, statements with positional parameters P0, P1 ...
// and the program-wide settings of table control.
//
// The "Fmt" routines paste their arguments into the SQL text as they stand: a value
// that comes from data or from a user goes in through SQLEscape or TextToSQL
// (SqlDialect.h), or is bound as a parameter (the ...Param... routines).
//
// The connection name that some routines take has no effect ("Prior" by custom):
// every statement runs on the calling thread's DU->prior(). Statement errors pass
// on as ESqlError; a thread without DU raises EAssertionFailed.

// A single-value query returned more than one row.
ZELT_DECLARE_EXCEPTION(EMoreThanOneRecord, Exception);
// A parameterised reader found no row ("Record not found") or too many ("Too many records").
ZELT_DECLARE_EXCEPTION(EDBLibException, Exception);
// A non-fatal error of the program's own checks (RaiseError).
ZELT_DECLARE_EXCEPTION(mException, Exception);

// --- statements ---

// On SQLs(index) of DU: closes it, sets the thread's connection and the text, opens it.
void OpenSQL(const QString& SQL, const QString& ConnectionName = QStringLiteral("Prior"), int Index = 0);
// OpenSQL of FormatText(format, args).
void OpenSQLFmt(const QString& Format, const QVariantList& Args, int Index = 0,
                const QString& ConnectionName = QStringLiteral("Prior"));
// Runs the text on the thread's statement query with parameter checking off (a colon
// is never taken for a parameter); the query's settings are restored afterwards.
void ExecuteSQL(const QString& SQL, const QString& ConnectionName = QStringLiteral("Prior"));
void ExecuteSQLFmt(const QString& Format, const QVariantList& Args,
                   const QString& ConnectionName = QStringLiteral("Prior"));

// --- single values and rows ---

// Opens the text on the thread's value query. With exactly one row: the value of its
// field "id" when it has one, else of its first field, NULL read as empty text or 0
// (FieldValueZ). With more rows and CheckMany: EMoreThanOneRecord "Более одной записи
// в запросе " + the text. Otherwise the integer -1. CloseAfter closes the query
// (also after the exception).
QVariant GetValue(const QString& SQL, const QString& ConnectionName = QStringLiteral("Prior"),
                  bool CloseAfter = true, bool CheckMany = false);
// GetValue of the formatted text, closed after, CheckMany clear.
QVariant GetValueFmt(const QString& Format, const QVariantList& Args,
                     const QString& ConnectionName = QStringLiteral("Prior"));
// GetValueFmt as text, remembered for the life of the process by the exact formatted
// text: a text asked before is answered without touching the database ("-1" when
// there was not exactly one row).
QString GetCachedValueFmt(const QString& Format, const QVariantList& Args,
                          const QString& ConnectionName = QStringLiteral("Prior"));
// Opens the formatted text on the value query's slot. With exactly one row: Row := the
// row array (RecordToVarArray form) and True. Otherwise Row := NULL and False, and with
// CheckMany and more rows than one EMoreThanOneRecord "Более одной записи в запросе " +
// the format text. The query is closed in every case.
bool GetRecordFmt(const QString& Format, const QVariantList& Args, QVariant& Row, bool CheckMany = false,
                  const QString& ConnectionName = QStringLiteral("Prior"));

// --- scan loop (one per thread) ---

// Starts a loop over the dataset: moves it to its first row and remembers it.
void PreScan(TDataSet* DS);
// The loop's condition: the first call after PreScan stays on the first row, each later
// call moves to the next; True while the dataset is not at its end. Another dataset than
// the one of PreScan raises mException "PreScan и Scan вызваны с разными DS! ".
bool Scan(TDataSet* DS);

// --- statements with parameters P0, P1 ... ---

// Parameter "P<i>" of the query gets values[i], with the type types[i] (ftString where
// fewer types were given). A missing parameter raises the query's error.
void AssignParamsP(TKVBQuery& Query, const QVariantList& Values, const QVector<TFieldType>& Types = {});
// Re-opens a query the caller keeps (a batch query of a frame, say) on the thread's
// connection with the text and its parameters "P<i>" bound to values[i], each value
// keeping its own type.
void ReopenParamQuery(TKVBADOQuery& Query, const QString& SQL, const QVariantList& Values);
// A new query on the thread's connection with the text and the parameters; the caller owns it.
std::unique_ptr<TKVBQuery> CreateParamQuery(const QString& SQL, const QVariantList& Values,
                                            const QVector<TFieldType>& Types = {});
// CreateParamQuery, opened.
std::unique_ptr<TKVBQuery> OpenParamQuery(const QString& SQL, const QVariantList& Values,
                                          const QVector<TFieldType>& Types = {});
// CreateParamQuery, executed and freed.
void ExecParamSQL(const QString& SQL, const QVariantList& Values, const QVector<TFieldType>& Types = {});
// The first field of the one row (NULL stays NULL); NULL without a row, or with more
// rows than one. RaiseIfNotFound: EDBLibException "Record not found" without a row;
// RaiseIfTooMany: EDBLibException "Too many records" with more than one.
QVariant GetParamValue(const QString& SQL, const QVariantList& Values, const QVector<TFieldType>& Types = {},
                       bool RaiseIfNotFound = false, bool RaiseIfTooMany = false);
// GetParamValue of a statement with one bound value, remembered for the life
// of the process by the statement and the value's text: a pair asked before is
// answered without touching the database. For reference data that does not
// change while the program runs (a country's other code); safe across threads.
QVariant GetCachedParamValue(const QString& SQL, const QVariant& Value);
// As GetParamValue, the one row's values in field order (a QVariantList).
QVariant GetParamRecord(const QString& SQL, const QVariantList& Values, const QVector<TFieldType>& Types = {},
                        bool RaiseIfNotFound = false, bool RaiseIfTooMany = false);

// --- control variables (table control) ---

// The value of the variable (names cut to the widths of their columns). A missing
// variable is created with Default as its value and the description, and reads as
// empty this time. With UseDefault an empty value reads as Default.
QString GetControlVar(const QString& SystemID, const QString& VarName, const QString& Description = QString(),
                      bool UseDefault = false, const QString& Default = QString());
// Writes the value (and the description, when not empty), inserting the row when it is
// missing; writes nothing when value and description are as stored. DU->Control() is left
// on the row.
void SetControlVar(const QString& SystemID, const QString& VarName, const QString& Value,
                   const QString& Description = QString());
// Writes the variable's file body (vardata) into the file, the variable created as
// "BLANK" when missing. Required and no body: "Не указан параметр <name> отсутствует
// тело файла". Every failure is raised as "Не удалось извлечь blob из БД [SysId = %s,
// VarName = %s]: %s".
void ControlVarBlobToFile(const QString& SystemID, const QString& VarName, const QString& Description,
                          bool Required, const QString& FileName);
// The variable's file body as text, the variable created as "BLANK" when missing.
QString GetControlVarData(const QString& SystemID, const QString& VarName, const QString& Description = QString());
