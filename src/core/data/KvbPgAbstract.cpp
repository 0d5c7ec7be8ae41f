/*
 * Reads row fields with NULLs replaced and runs statements with tracing and transaction recovery.
 * FBNS, and through it FBN_BCD and the one-character branch of FBNB, takes its value from
 * NullRuled; FBNI, FBNF and FBNC test for NULL themselves, so ConvertNulls does not change them.
 * Execute writes the trace around ExecSQL, which restarts the session's transaction when a
 * statement fails. The memo settings are read in SetActive(true), so a change made on an open
 * query waits for the next such call.
 */
#include "core/data/KvbPgAbstract.h"

#include "core/Clock.h"
#include "core/data/KvbPgSession.h"
#include "core/log/LogUtil.h"
#include "core/text/Bcd.h"
#include "core/text/StrUtils.h"

#include <QDate>
#include <QDateTime>

namespace {

bool IsNullRuleText(TFieldType t)
{
    return t == ftString || t == ftFmtMemo || t == ftFixedChar || t == ftWideString;
}

bool IsNullRuleNumber(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD
        || t == ftLargeint;
}

// Besides answering, names the log file from the thread's setting when it has no name yet, so
// callers ask here before they write to the log.
bool Tracing()
{
    if (!TKVBADOQuery::ThreadSqlLogging())
        return false;
    TSqlLogFile* log = GetSqlLog();
    if (log->FileName().isEmpty())
        log->SetFileName(TKVBADOQuery::ThreadSqlLogFileName());
    return true;
}

} // namespace

TAbsKvbPg::TAbsKvbPg()
{
    if (TKVBPgSession* session = DefaultPgSession())
        SetSession(session);
}

TAbsKvbPg::~TAbsKvbPg() = default;

void TAbsKvbPg::SetSession(TKVBPgSession* session)
{
    m_session = session;
    // With a null session the earlier connection stays set; what goes is the transaction restart
    // in ExecSQL and the database name in traces.
    if (session)
        SetConnection(session->Connection());
}

void TAbsKvbPg::SetFieldsConvert(const QString& names)
{
    FFieldsConvert = names;
    FFieldsList.clear();
    // Blank entries are dropped: "A, ,B " leaves A and B. An empty list makes SetActive treat
    // every memo field as chosen.
    for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            FFieldsList << name.trimmed();
}

QVariant TAbsKvbPg::NullRuled(const TField& field) const
{
    const QVariant v = field.Value();
    const TFieldType t = field.DataType();
    if (!v.isValid()) {
        if (!FConvertNulls)
            return v;
        if (IsNullRuleText(t))
            return QString(QLatin1String(""));
        if (IsNullRuleNumber(t))
            return 0;
        return v;
    }
    // Trailing blanks go whether or not ConvertNulls is on; the switch governs NULLs alone.
    if (IsNullRuleText(t))
        return TrimRight(v.toString());
    return v;
}

QString TAbsKvbPg::FBNS(const QString& fieldName) const
{
    const TField& f = FieldByName(fieldName);
    const TFieldType t = f.DataType();
    // Dates and times leave before NullRuled, so their NULL gives empty text under either setting
    // of ConvertNulls.
    if (t == ftDate || t == ftTime || t == ftDateTime)
        return f.IsNull() ? QString() : f.AsString();
    const QVariant v = NullRuled(f);
    if (!v.isValid())
        return QString();
    if (IsNullRuleText(t))
        return v.toString();
    // A NULL that gets this far is a number already turned into 0, so its text is "0"; a present
    // value keeps the field's own text form.
    return f.IsNull() ? v.toString() : f.AsString();
}

int TAbsKvbPg::FBNI(const QString& fieldName) const
{
    const TField& f = FieldByName(fieldName);
    return f.IsNull() ? 0 : f.AsInteger();
}

double TAbsKvbPg::FBNF(const QString& fieldName) const
{
    const TField& f = FieldByName(fieldName);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

QDateTime TAbsKvbPg::FBND(const QString& fieldName) const
{
    return FieldByName(fieldName).AsDateTime();
}

QString TAbsKvbPg::FBNDS(const QString& fieldName) const
{
    const TField* f = FindField(fieldName);
    if (!f || f->IsNull())
        return QString();
    const QDateTime dt = f->AsDateTime();
    // A value on 30.12.1899 counts as having no date, so one that carries just a time of day on it
    // also gives empty text.
    if (!dt.isValid() || dt.date() == QDate(1899, 12, 30))
        return QString();
    return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
}

double TAbsKvbPg::FBNC(const QString& fieldName) const
{
    const TField& f = FieldByName(fieldName);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

TBcd TAbsKvbPg::FBN_BCD(const QString& fieldName) const
{
    // Going through FBNS, a NULL number arrives as "0" with ConvertNulls on and as empty text with
    // it off.
    return TextToBcd(FBNS(fieldName));
}

bool TAbsKvbPg::FBNB(const QString& fieldName) const
{
    const TField& f = FieldByName(fieldName);
    if (IsNullRuleText(f.DataType()) && f.Size() == 1) {
        // FBNS has already cut trailing blanks, so a NULL or a single blank arrives as empty text,
        // matches neither list and raises.
        const QString text = FBNS(fieldName);
        if (text == QLatin1String("1") || text == QLatin1String("Y") || text == QLatin1String("y"))
            return true;
        if (text == QLatin1String("0") || text == QLatin1String("N") || text == QLatin1String("n"))
            return false;
        throw EDatabaseError(QStringLiteral("Вызван метод FBNB для строкового поля %1, содержащего значение \"%2\"")
                                 .arg(f.FieldName(), text));
    }
    return f.AsBoolean();
}

// An input-output parameter counts here and in OutParamCount, so the two need not add up to
// ParamCount: one input, one input-output and one result give 2 and 2 for three parameters.
int TAbsKvbPg::InParamCount() const
{
    int n = 0;
    for (const TParam& p : Params())
        if (p.ParamType == ptInput || p.ParamType == ptInputOutput)
            ++n;
    return n;
}

int TAbsKvbPg::OutParamCount() const
{
    int n = 0;
    for (const TParam& p : Params())
        if (p.ParamType == ptOutput || p.ParamType == ptInputOutput || p.ParamType == ptResult)
            ++n;
    return n;
}

void TAbsKvbPg::CheckParams() const
{
    // Faults are gathered over the whole list first, so one exception names every bad parameter.
    QStringList lines;
    for (const TParam& p : Params()) {
        if (p.ParamType == ptUnknown)
            lines << QStringLiteral("ParamName = %1 (не определен режим параметра)").arg(p.Name);
        else if (p.DataType == ftUnknown && !p.Value.isValid())
            lines << QStringLiteral("ParamName = %1 (не определен тип параметра)").arg(p.Name);
    }
    if (!lines.isEmpty())
        throw Exception(QStringLiteral("Error: \r\n\r\n") + SQLText() + QStringLiteral("\r\n")
                        + lines.join(QStringLiteral("\r\n")));
}

int TAbsKvbPg::ExecSQL()
{
    try {
        return TKVBADOQuery::ExecSQL();
    } catch (...) {
        // InTransaction knows the steps made through the session object; a transaction opened by
        // plain SQL text is not restarted here.
        if (m_session && m_session->InTransaction()) {
            // A failed statement ends the server's transaction: start afresh.
            m_session->Rollback();
            // The caller gets the error with a new, empty transaction open: what it did earlier in
            // the old one is gone and must be repeated if still wanted.
            m_session->StartTransaction();
        }
        throw;
    }
}

int TAbsKvbPg::Execute()
{
    const bool tracing = Tracing();
    if (tracing)
        LogSqlStatement(Name(), QStringLiteral("EXEC"), m_session ? m_session->Database() : QString(), {}, {},
                        SQLText());
    // Taken after the statement is logged, so writing that entry is not counted in the time.
    const QDateTime start = Clock::now();
    // If this raises, the completion entry below is skipped and the trace keeps just the "EXEC"
    // one.
    const int rows = ExecSQL();
    if (tracing)
        LogSqlCompleted(rows, start);
    return rows;
}

void TAbsKvbPg::Prepare()
{
    const bool tracing = Tracing();
    if (tracing)
        LogSqlStatement(Name(), QStringLiteral("PREPARE"), m_session ? m_session->Database() : QString(), {}, {},
                        SQLText());
    try {
        CheckParams();
    } catch (const std::exception& e) {
        if (tracing)
            GetSqlLog()->LogException(Name(), e);
        throw;
    }
}

void TAbsKvbPg::AleRefresh()
{
    CheckActive();
    CheckBrowseMode();
    // The values must be copied before the query closes. The list holds two entries per field with
    // the value second: field 0 is at index 1, field 1 at index 3.
    const QVariantList current = CurrentRow() >= 0 ? ArFieldValues() : QVariantList();
    SetActive(false);
    SetActive(true);
    if (current.isEmpty())
        return;
    // A row matches when all its fields are equal, as no key is known here. Among identical rows
    // the first wins; if the row was changed or deleted, the position stays where reopening put
    // it.
    for (int r = 0; r < RecordCount(); ++r) {
        bool same = true;
        for (int f = 0; f < FieldCount() && same; ++f)
            same = 2 * f + 1 < current.size() && ValueAt(r, f) == current[2 * f + 1];
        if (same) {
            // Record numbers start at 1, row indexes at 0.
            SetRecNo(r + 1);
            return;
        }
    }
}

void TAbsKvbPg::SetActive(bool active)
{
    TKVBADOQuery::SetActive(active);
    if (!active || !FConvertWideMemo)
        return;
    for (int i = 0; i < FieldCount(); ++i) {
        TField& f = Fields(i);
        if (f.DataType() != ftMemo && f.DataType() != ftFmtMemo)
            continue;
        if (!FFieldsList.isEmpty() && !FFieldsList.contains(f.FieldName(), Qt::CaseInsensitive))
            continue;
        f.OnGetText = [](const TField& field, bool) { return field.AsString(); };
    }
}
