#pragma once

#include "core/data/KVBADOQuery.h"

class TKVBPgSession;

// The PostgreSQL query's common part: readers that follow a NULL rule of their
// own, the session it runs on, and traced execution.
//
// The NULL rule: with ConvertNulls on (the default) a NULL of a text field
// (ftString, ftFmtMemo, ftFixedChar, ftWideString) reads as empty text and one of a
// number field (ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD,
// ftLargeint) as 0; a text present in one of those text types comes without its
// trailing blanks.
class TAbsKvbPg : public TKVBADOQuery
{
public:
    // Takes the default session (DefaultPgSession) when there is one.
    TAbsKvbPg();
    ~TAbsKvbPg() override;

    TKVBPgSession* Session() const { return m_session; }
    // The session (not owned) and its connection.
    void SetSession(TKVBPgSession* session);

    bool ConvertNulls() const { return FConvertNulls; }
    void SetConvertNulls(bool on) { FConvertNulls = on; }
    // On (the default): memo fields, all of them or only those named in
    // FieldsConvert (comma-separated), show their text through a text handler.
    bool ConvertWideMemo() const { return FConvertWideMemo; }
    void SetConvertWideMemo(bool on) { FConvertWideMemo = on; }
    const QString& FieldsConvert() const { return FFieldsConvert; }
    void SetFieldsConvert(const QString& names);

    // Text: a NULL date, time or date-time gives empty text; dates and date-times
    // their text; other fields their value after the NULL rule, as text.
    QString FBNS(const QString& fieldName) const;
    int FBNI(const QString& fieldName) const;
    double FBNF(const QString& fieldName) const;
    // An invalid date-time for NULL.
    QDateTime FBND(const QString& fieldName) const;
    // The date as "dd.mm.yyyy"; NULL, an empty date or a missing field give empty text.
    QString FBNDS(const QString& fieldName) const;
    // A currency value; 0 for NULL.
    double FBNC(const QString& fieldName) const;
    TBcd FBN_BCD(const QString& fieldName) const;
    // A text field of size 1 gives True for "1", "Y", "y" and False for "0", "N", "n",
    // and raises EDatabaseError "Вызван метод FBNB для строкового поля <name>,
    // содержащего значение "<value>"" for anything else; other fields convert their value.
    bool FBNB(const QString& fieldName) const;

    int ParamCount() const { return Params().Count(); }
    int InParamCount() const;
    int OutParamCount() const;
    // Raises Exception "Error: \r\n\r\n" + the SQL text + one line per parameter
    // without a mode ("ParamName = <name> (не определен режим параметра)") or without
    // a type and a value ("... (не определен тип параметра)").
    void CheckParams() const;

    // Runs the text as a statement. When it fails inside the session's transaction,
    // the transaction is rolled back and a new one started before the error is raised.
    int ExecSQL();
    // ExecSQL traced in the SQL log ("EXEC", then the time taken and the rows affected).
    int Execute();
    // Checks the parameters, traced as "PREPARE"; failures are logged and raised.
    void Prepare();
    // Reads the rows again and stands on the row that was current when it still exists.
    void AleRefresh();

    void SetActive(bool active) override;

private:
    QVariant NullRuled(const TField& field) const;

    TKVBPgSession* m_session = nullptr;
    bool FConvertNulls = true;
    bool FConvertWideMemo = true;
    QString FFieldsConvert;
    QStringList FFieldsList;
};
