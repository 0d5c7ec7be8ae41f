/*
 * Keeps a table of rows in memory and lets callers read, edit, search and filter it through one
 * current row. A TField holds no value of its own: its getters read the dataset's current row, and
 * its setters go through WriteValue, which converts the value to the field's storage form and puts
 * it in an edit buffer. Edit, Insert and Append open that buffer, Post hands it to InternalPost
 * and then to the row, and Cancel drops it. Moves, searches and reloads first call
 * CheckBrowseMode, so a pending edit is settled before the rows shift. A filter moves the full set
 * to m_allRows and leaves the passing rows in m_rows, the two lists being tied by row ids.
 * Observers hear of each stage, with "about to" calls sent before the rows change.
 */
#include "core/data/DataSet.h"

#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// FieldTypeName uses the numeric value of a TFieldType as the index here, so the order must follow
// the enum exactly.
const char* const TypeNames[] = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
    "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
    "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
    "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
    "ftInterface", "ftIDispatch", "ftGuid",
};

// In Qt 6 a QVariant that holds a null QString is itself not null. Such text therefore passes this
// test and is handled by the empty-text rules of ConvertForField.
bool IsNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool IsIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

// ConvertForField keeps these types as decimal text rather than as a double, so ftVariant is
// written, compared and shown as a number.
bool IsDecimalType(TFieldType t)
{
    return t == ftBCD || t == ftVariant;
}

// ftUnknown and ftGuid count as text here, which settles both how ConvertForField stores them and
// how Locate compares them.
bool IsTextType(TFieldType t)
{
    return IsStringFieldType(t) || t == ftMemo || t == ftFmtMemo || t == ftGuid || t == ftUnknown;
}

// Looks at the type actually held, not at whether a conversion would work, so the text "12" is not
// an integer here and goes through the parsing branches of the callers.
bool IsQtInteger(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsQtFloat(const QVariant& v)
{
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}

// TBcd is not a built-in Qt type and has no fixed id, so the meta types themselves are compared.
bool IsBcd(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<TBcd>();
}

// Being marked noreturn lets the converters below end a branch with this call and no return
// statement.
[[noreturn]] void BadValue(const QVariant& value, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' не является %2").arg(value.toString(), QString::fromUtf8(what)));
}

// A number text typed with the program's decimal separator (or ".") in "." form.
QString DotNumberText(const QString& text)
{
    // With a comma as separator "1,5" becomes "1.5", while "1.5" passes through unchanged, so both
    // spellings read as the same number.
    QString s = text.trimmed();
    const QChar sep = DecimalSeparator();
    if (sep != QLatin1Char('.'))
        s.replace(sep, QLatin1Char('.'));
    return s;
}

// Integers go in exactly, floats through fromDouble, and whatever else is left is read as text.
// Unreadable text throws EConvertError.
TBcd BcdOfValue(const QVariant& value)
{
    if (IsBcd(value))
        return value.value<TBcd>();
    // Unsigned 64-bit values get their own path because those above 9223372036854775807 do not fit
    // the signed conversion.
    if (IsQtInteger(value))
        return value.metaType().id() == QMetaType::ULongLong ? TBcd(value.toULongLong()) : TBcd(value.toLongLong());
    if (IsQtFloat(value))
        return TBcd::fromDouble(value.toDouble());
    // A Boolean is refused as a decimal, although Int64OfValue and DoubleOfValue accept it as 1 or
    // 0.
    if (value.metaType().id() == QMetaType::Bool)
        BadValue(value, "числом");
    bool ok = false;
    const TBcd bcd = TBcd::fromString(DotNumberText(value.toString()), &ok);
    if (!ok)
        BadValue(value, "числом");
    return bcd;
}

// Tries the exact sources first and falls back to decimal text rounded to a whole number, so
// "12.7" gives 13. EConvertError is thrown when no whole number in the 64-bit range comes out.
qint64 Int64OfValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (IsQtInteger(value))
        return value.toLongLong();
    if (IsQtFloat(value)) {
        const double d = value.toDouble();
        // The limit lies just under 2^63, about 9.223e18, so llround cannot overflow. NaN and
        // infinity are stopped here too.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            BadValue(value, "целым числом");
        // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::llround(d);
    }
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    if (ok)
        return n;
    // A plain integer text has already returned, so only decimals arrive here. For a TBcd the ok
    // flag still describes the failed text attempt, which is why the next check skips it.
    const TBcd number = IsBcd(value) ? value.value<TBcd>() : TBcd::fromString(DotNumberText(value.toString()), &ok);
    if (!IsBcd(value) && !ok)
        BadValue(value, "целым числом");
    // The rounded decimal goes back through text so that toLongLong can report a number too large
    // for 64 bits.
    const qint64 r = number.round(0).toString().toLongLong(&ok);
    if (!ok)
        BadValue(value, "целым числом");
    return r;
}

double DoubleOfValue(const QVariant& value)
{
    if (IsQtInteger(value) || IsQtFloat(value) || value.metaType().id() == QMetaType::Bool)
        return value.toDouble();
    if (IsBcd(value))
        return value.value<TBcd>().toDouble();
    bool ok = false;
    const double d = DotNumberText(value.toString()).toDouble(&ok);
    if (!ok)
        BadValue(value, "числом");
    return d;
}

// Integers are true when not zero, but text must be one of the listed words: the integer 2 is
// true, while the text "2" throws. Case and surrounding spaces do not matter.
bool BoolOfValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (IsQtInteger(value))
        return value.toLongLong() != 0;
    const QString s = value.toString().trimmed().toLower();
    static const QStringList yes = {QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("1"),
                                    QStringLiteral("y"), QStringLiteral("yes"), QStringLiteral("да")};
    static const QStringList no = {QStringLiteral("false"), QStringLiteral("f"), QStringLiteral("0"),
                                   QStringLiteral("n"), QStringLiteral("no"), QStringLiteral("нет")};
    if (yes.contains(s))
        return true;
    if (no.contains(s))
        return false;
    BadValue(value, "логическим значением");
}

// Local wall-clock time without a zone.
QDateTime LocalDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    // A time in UTC or with an offset is moved to local time before its date and clock reading are
    // taken: 10:00 UTC becomes 13:00 on a machine three hours ahead.
    const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
    return QDateTime(local.date(), local.time());
}

// Each format has to match the whole text, so "2024-03-05 10:20" fails the two longer patterns and
// is read by the third. A date with no time gets midnight.
QDateTime DateTimeOfText(const QString& text)
{
    const QString s = text.trimmed();
    static const char* const formats[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
        "dd.MM.yyyy HH:mm:ss.zzz", "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy",
    };
    for (const char* f : formats) {
        const QString format = QString::fromLatin1(f);
        QDateTime dt = QDateTime::fromString(s, format);
        if (dt.isValid())
            return dt;
    }
    // ISO text with a "T" or a zone suffix matches none of the patterns above and is read here,
    // then brought to local time.
    return LocalDateTime(QDateTime::fromString(s, Qt::ISODateWithMs));
}

// The date-time a value stands for; an invalid result for an empty value.
QDateTime DateTimeOfValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return LocalDateTime(value.toDateTime());
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    case QMetaType::QString: {
        // Blank text means no date and comes back invalid, which ConvertForField turns into NULL;
        // other text that cannot be read throws.
        if (value.toString().trimmed().isEmpty())
            return {};
        const QDateTime dt = DateTimeOfText(value.toString());
        if (!dt.isValid())
            BadValue(value, "датой");
        return dt;
    }
    // Numbers and bare times are refused rather than guessed at as dates.
    default:
        BadValue(value, "датой");
    }
}

// A date-time gives its local time of day. Blank text gives an invalid time, which is later stored
// as NULL, and unreadable text throws.
QTime TimeOfValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return LocalDateTime(value.toDateTime()).time();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return {};
        for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
            const QTime t = QTime::fromString(s, QString::fromLatin1(f));
            if (t.isValid())
                return t;
        }
        BadValue(value, "временем");
    }
    default:
        BadValue(value, "временем");
    }
}

// Cuts spaces and control characters from the end only: "  ab \t" becomes "  ab". Text with
// nothing to cut is returned as it is.
QString RightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).unicode() <= 0x20)
        --n;
    return n == s.size() ? s : s.left(n);
}

// The text of a value of a field of the given type (NULL gives empty text).
QString TextOfValue(TFieldType type, const QVariant& v)
{
    if (!v.isValid())
        return {};
    switch (type) {
    case ftFloat: case ftCurrency: {
        // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 shows as 0.3. From
        // 1e15 upwards the 'g' format switches to an exponent.
        QString s = QString::number(v.toDouble(), 'g', 15);
        if (DecimalSeparator() != QLatin1Char('.'))
            s.replace(QLatin1Char('.'), DecimalSeparator());
        return s;
    }
    // The value is already decimal text, so only the separator is swapped and no digits are
    // rounded away.
    case ftBCD: case ftVariant: {
        QString s = v.toString();
        if (DecimalSeparator() != QLatin1Char('.'))
            s.replace(QLatin1Char('.'), DecimalSeparator());
        return s;
    }
    case ftBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ftTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case ftDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is taken as "no time given": 05.03.2024 00:00:00 shows as 05.03.2024.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    default:
        // Bytes are shown as UTF-8 text, the same encoding ConvertForField uses when it turns text
        // into bytes.
        if (v.metaType().id() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        return v.toString();
    }
}

} // namespace

QString FieldTypeCaption(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar:
        return QStringLiteral("Строка");
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftLargeint:
        return QStringLiteral("Число");
    case ftBoolean:
        return QStringLiteral("Логический");
    case ftDate: case ftDateTime:
        return QStringLiteral("Дата");
    case ftTime:
        return QStringLiteral("Время");
    case ftBytes: case ftVarBytes: case ftBlob:
        return QStringLiteral("Бинарный");
    case ftMemo: case ftFmtMemo:
        return QStringLiteral("Мемо");
    case ftWideString:
        return QStringLiteral("\"Широкая\" строка");
    default:
        return QStringLiteral("Не знаю");
    }
}

// A type value outside the table gives "ftUnknown" instead of reading past the array.
QString FieldTypeName(TFieldType type)
{
    const int i = int(type);
    if (i < 0 || i >= int(std::size(TypeNames)))
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(TypeNames[i]);
}

bool IsStringFieldType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString;
}

bool IsNumericFieldType(TFieldType type)
{
    return IsIntegerType(type) || type == ftFloat || type == ftCurrency || IsDecimalType(type);
}

bool IsBlobFieldType(TFieldType type)
{
    return type == ftBlob || type == ftBytes || type == ftVarBytes || type == ftGraphic || type == ftTypedBinary
        || type == ftOraBlob || type == ftParadoxOle || type == ftDBaseOle;
}

// --- TField ---------------------------------------------------------------

TField::TField(TDataSet& dataSet, int index, const TFieldDef& def)
    : m_dataSet(&dataSet)
    , m_index(index)
    , m_def(def)
{
}

// Empty text is a valid value, so a field holding it is not NULL.
bool TField::IsNull() const
{
    return !Value().isValid();
}

// The value is looked up on each call, so the same TField follows the current row, and during an
// edit it returns the unposted value from the buffer. With no current row the result is invalid,
// meaning NULL.
QVariant TField::Value() const
{
    const int row = m_dataSet->m_current;
    if (row < 0)
        return {};
    return m_dataSet->ReadValue(row, m_index);
}

// Reads the stored row and passes by the edit buffer, so during an edit it still gives the value
// from before the edit. A row being inserted has no earlier value, hence the empty result.
QVariant TField::OldValue() const
{
    const int row = m_dataSet->m_current;
    if (row < 0 || m_dataSet->m_state == dsInsert)
        return {};
    QVariant v = m_dataSet->m_rows[size_t(row)].values[m_index];
    // Trims as ReadValue does, so that old and new values of an ftString field can be compared
    // without differences in trailing blanks.
    if (m_dataSet->m_trimStrings && m_def.type == ftString && v.isValid())
        v = RightTrimmed(v.toString());
    return v;
}

QString TField::AsString() const
{
    return TextOfValue(m_def.type, Value());
}

int TField::AsInteger() const
{
    return int(AsLargeInt());
}

// NULL reads as 0 here, and the other typed getters likewise give a zero, false or empty value for
// it. Callers that must tell NULL from 0 have to ask IsNull.
qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    return v.isValid() ? Int64OfValue(v) : 0;
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    return v.isValid() ? DoubleOfValue(v) : 0.0;
}

TBcd TField::AsBCD() const
{
    const QVariant v = Value();
    return v.isValid() ? BcdOfValue(v) : TBcd();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    return v.isValid() ? BoolOfValue(v) : false;
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    return v.isValid() ? DateTimeOfValue(v) : QDateTime();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return {};
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

// OnGetText replaces the plain text when it is set. Its flag is false here and true in
// DisplayText, so one handler can serve both with different results.
QString TField::Text() const
{
    return OnGetText ? OnGetText(*this, false) : AsString();
}

QString TField::DisplayText() const
{
    return OnGetText ? OnGetText(*this, true) : AsString();
}

// The typed setters and Clear all pass through here, so WriteValue is the one place that checks
// the state and converts the value.
void TField::SetValue(const QVariant& value)
{
    m_dataSet->WriteValue(*this, value);
}

void TField::SetAsString(const QString& text)
{
    SetValue(text);
}

void TField::SetAsInteger(qint64 value)
{
    SetValue(value);
}

void TField::SetAsFloat(double value)
{
    SetValue(value);
}

void TField::SetAsBCD(const TBcd& value)
{
    SetValue(QVariant::fromValue(value));
}

void TField::SetAsBoolean(bool value)
{
    SetValue(value);
}

void TField::SetAsDateTime(const QDateTime& value)
{
    SetValue(value);
}

void TField::SetAsBytes(const QByteArray& value)
{
    SetValue(value);
}

// With OnSetText set, the text itself is not stored; the handler must write the value it wants.
void TField::SetText(const QString& text)
{
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

void TField::Clear()
{
    SetValue(QVariant());
}

// --- TDataSet -------------------------------------------------------------

TDataSet::TDataSet() = default;

IDataSetObserver::~IDataSetObserver()
{
    // Works on a copy because RemoveObserver erases from m_observed while the loop runs.
    const auto observed = m_observed;
    for (TDataSet* dataSet : observed)
        dataSet->RemoveObserver(this);
}

TDataSet::~TDataSet()
{
    // Works on a copy because a DataSetDestroyed handler may unsubscribe itself or others. The
    // Observes check then skips pointers that were removed in the meantime and may no longer be
    // alive.
    const auto observers = m_observers;
    for (IDataSetObserver* o : observers)
        if (Observes(o))
            o->DataSetDestroyed(*this);
    // Whoever still observes forgets this dataset.
    for (IDataSetObserver* o : m_observers)
        std::erase(o->m_observed, this);
    m_observers.clear();
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Невозможно выполнить операцию на закрытом наборе данных"));
}

void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        // Observers are warned before InternalOpen runs, while the old empty state still stands.
        // Each path below ends with a DataSetReset, so the warning is matched even on failure.
        Notify([&](IDataSetObserver& o) { o.DataSetAboutToReset(*this); });
        try {
            InternalOpen();
        } catch (...) {
            // Drops whatever was loaded before the failure, so the dataset is closed and empty
            // when the exception reaches the caller.
            ClearRows();
            m_state = dsInactive;
            Notify([&](IDataSetObserver& o) { o.DataSetReset(*this); });
            throw;
        }
        m_state = dsBrowse;
        if (Restricting() && HidesFilteredRows())
            HideFilteredRows();
        // Sends the DataSetReset that matches the warning above. The events follow it, so their
        // handlers find the dataset open on its first row.
        ShowFromFirstRow();
        Fire(AfterOpen);
        Fire(AfterScroll);
        return;
    }
    // Fired before anything changes: an exception from the handler leaves the dataset open.
    // Unposted edits are not saved on closing, as ClearRows empties the buffer.
    Fire(BeforeClose);
    Notify([&](IDataSetObserver& o) { o.DataSetAboutToReset(*this); });
    try {
        InternalClose();
    } catch (...) {
        ClearRows();
        m_state = dsInactive;
        Notify([&](IDataSetObserver& o) { o.DataSetReset(*this); });
        throw;
    }
    ClearRows();
    m_state = dsInactive;
    Notify([&](IDataSetObserver& o) { o.DataSetReset(*this); });
    Fire(AfterClose);
}

// Destroys the TField objects, so pointers and references to them end here. m_nextId keeps
// counting, so rows loaded later do not get the generated ids of earlier ones. Setting m_state is
// left to the caller.
void TDataSet::ClearRows()
{
    m_rows.clear();
    m_allRows.clear();
    m_hiding = false;
    m_fields.clear();
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    m_current = -1;
    m_bof = m_eof = true;
}

// Makes the names unique without regard to case, since FindField ignores case: "ID", "id", "Id"
// become "ID", "id_1", "Id_2". A nameless column in third place becomes COLUMN3. Fields from an
// earlier call are destroyed.
void TDataSet::DefineFields(const std::vector<TFieldDef>& defs)
{
    m_fields.clear();
    QHash<QString, int> used;
    for (const TFieldDef& d : defs) {
        TFieldDef def = d;
        const int index = int(m_fields.size());
        if (def.name.isEmpty())
            def.name = QStringLiteral("COLUMN%1").arg(index + 1);
        if (used.contains(def.name.toUpper())) {
            const QString base = def.name;
            // Counts up until a suffix is free, because a name such as "ID_1" may already belong
            // to another column.
            for (int n = 1;; ++n) {
                def.name = QStringLiteral("%1_%2").arg(base).arg(n);
                if (!used.contains(def.name.toUpper()))
                    break;
            }
        }
        used.insert(def.name.toUpper(), index);
        m_fields.push_back(std::make_unique<TField>(*this, index, def));
    }
}

// Fits the row to the field count: missing values become NULL and extra ones are cut, so the
// fields must be defined first. Observers are not told; the caller wraps the loading in a reset.
void TDataSet::AppendRow(QVector<QVariant> values)
{
    values.resize(FieldCount());
    m_rows.push_back(TRow{m_nextId++, std::move(values)});
}

void TDataSet::AppendRow(QVector<QVariant> values, TBookmark bookmark)
{
    values.resize(FieldCount());
    m_rows.push_back(TRow{bookmark, std::move(values)});
    // Moves the counter past the given id so that generated ids cannot collide with it: bookmark
    // 10 while the counter is at 4 makes the next id 11.
    m_nextId = std::max(m_nextId, bookmark + 1);
}

// Includes rows the filter hides, by taking m_allRows while hiding is on. Values are those stored
// in the rows, not the ones in the edit buffer.
std::vector<std::pair<TBookmark, QVector<QVariant>>> TDataSet::HeldRows() const
{
    std::vector<std::pair<TBookmark, QVector<QVariant>>> rows;
    for (const TRow& row : m_hiding ? m_allRows : m_rows)
        rows.emplace_back(row.id, row.values);
    return rows;
}

// Swaps in new rows while the fields and the open state stay, and tries to stay on the same
// record. That works by id, so appendRows must supply the old bookmarks for it to succeed.
void TDataSet::ReplaceRows(const std::function<void()>& appendRows)
{
    CheckActive();
    // Settles a pending edit first, since the row it belongs to is about to be thrown away. If
    // posting fails, the exception leaves here with the old rows still in place.
    CheckBrowseMode();
    const TBookmark kept = GetBookmark();
    const int position = m_current;
    Notify([&](IDataSetObserver& o) { o.DataSetAboutToReset(*this); });
    m_rows.clear();
    m_allRows.clear();
    m_hiding = false;
    try {
        appendRows();
    } catch (...) {
        // A failed load leaves the dataset open but empty, and observers still get the reset that
        // matches their warning.
        m_rows.clear();
        m_current = -1;
        m_bof = m_eof = true;
        Notify([&](IDataSetObserver& o) { o.DataSetReset(*this); });
        throw;
    }
    if (Restricting() && HidesFilteredRows())
        HideFilteredRows();
    // Fallback when the old record is gone: the same position, held within the new range. Position
    // 7 with 5 rows left gives 4, and no rows gives -1.
    int now = std::min(std::max(position, 0), RecordCount() - 1);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (kept != 0 && m_rows[i].id == kept)
            now = int(i);
    m_current = now;
    m_bof = m_eof = m_rows.empty();
    Notify([&](IDataSetObserver& o) { o.DataSetReset(*this); });
}

TField& TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Индекс поля %1 вне допустимого диапазона").arg(index));
    return *m_fields[size_t(index)];
}

// Ignores case and surrounding spaces and returns null when nothing matches. The dataset owns the
// field, so the pointer lasts until the fields are defined anew or cleared.
TField* TDataSet::FindField(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const auto& f : m_fields)
        if (f->FieldName().compare(wanted, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Поле '%1' не найдено").arg(name));
    return *f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->FieldName();
    return names;
}

// Builds a flat list of alternating names and values, so two fields give four items.
QVariantList TDataSet::ArFieldValues() const
{
    QVariantList list;
    for (const auto& f : m_fields)
        list << f->FieldName() << f->Value();
    return list;
}

// While editing, the current row is read from the buffer, so getters and observers see unposted
// values; other rows come from storage. Indexes are not checked here, callers such as ValueAt do
// that.
const QVariant& TDataSet::RawValue(int row, int field) const
{
    if (row == m_current && Editing())
        return m_buffer[field];
    return m_rows[size_t(row)].values[field];
}

// Trailing blanks are cut on reading, while the stored value keeps them.
QVariant TDataSet::ReadValue(int row, int field) const
{
    const QVariant& v = RawValue(row, field);
    if (m_trimStrings && v.isValid() && m_fields[size_t(field)]->DataType() == ftString)
        return RightTrimmed(v.toString());
    return v;
}

QVariant TDataSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    return ReadValue(row, field);
}

bool TDataSet::IsNullAt(int row, int field) const
{
    return !ValueAt(row, field).isValid();
}

QString TDataSet::DisplayTextAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    const TField& f = *m_fields[size_t(field)];
    // The row asked for is already current, so the handler can run without switching rows.
    if (f.OnGetText && row == m_current)
        return f.DisplayText();
    if (f.OnGetText) {
        // The handler reads the current row: show it the row asked for.
        auto* self = const_cast<TDataSet*>(this);
        const int saved = m_current;
        self->m_current = row;
        const bool editing = Editing();
        const TDataSetState state = m_state;
        // Without leaving the edit state, RawValue would return the edit buffer of the real
        // current row for the row being shown.
        if (editing)
            self->m_state = dsBrowse;
        QString text;
        try {
            text = f.DisplayText();
        } catch (...) {
            // The method is const to its callers, so the borrowed position and state must be put
            // back even when the handler throws. Observers hear nothing of the switch, as GoTo is
            // not used.
            self->m_current = saved;
            self->m_state = state;
            throw;
        }
        self->m_current = saved;
        self->m_state = state;
        return text;
    }
    return TextOfValue(f.DataType(), ReadValue(row, field));
}

// Gives each type one storage form: text, int or qint64, double, decimal text, bool, date, time or
// bytes. Locate converts some of its keys the same way. An invalid result means NULL, and values
// that do not fit throw EConvertError.
QVariant TDataSet::ConvertForField(const TField& field, const QVariant& value) const
{
    if (IsNullValue(value))
        return {};
    const TFieldType t = field.DataType();
    if (IsTextType(t)) {
        QString text;
        if (value.metaType().id() == QMetaType::QByteArray)
            text = QString::fromUtf8(value.toByteArray());
        else if (IsBcd(value))
            text = value.value<TBcd>().toString();
        else
            text = value.toString();
        if (text.isEmpty()) {
            // m_emptyAsNull affects the string types only, so an empty memo stays empty text and
            // does not become NULL.
            if (m_emptyAsNull && IsStringFieldType(t))
                return {};
            return QString(QLatin1String("")); // empty, not Qt's null string (which drivers write as NULL)
        }
        return text;
    }
    if (IsIntegerType(t)) {
        // Blank text typed into a number field clears it to NULL instead of failing as a bad
        // number.
        if (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        const qint64 n = Int64OfValue(value);
        if (t == ftLargeint)
            return QVariant(n);
        // Integer types other than ftLargeint are held as int, so 3000000000 is refused here
        // instead of being wrapped.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            BadValue(value, "допустимым целым числом");
        return QVariant(int(n));
    }
    if (t == ftFloat || t == ftCurrency) {
        if (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        return QVariant(DoubleOfValue(value));
    }
    if (IsDecimalType(t)) {
        if (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        // Kept as text so that digits a double could not hold survive.
        return BcdOfValue(value).toString();
    }
    if (t == ftBoolean) {
        if (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        return QVariant(BoolOfValue(value));
    }
    if (t == ftDate) {
        // The time of day is dropped, so a date-time written to an ftDate field keeps its local
        // date.
        const QDateTime dt = DateTimeOfValue(value);
        return dt.isValid() ? QVariant(dt.date()) : QVariant();
    }
    if (t == ftDateTime) {
        const QDateTime dt = DateTimeOfValue(value);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    if (t == ftTime) {
        const QTime tm = TimeOfValue(value);
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    if (IsBlobFieldType(t)) {
        QByteArray bytes = value.metaType().id() == QMetaType::QByteArray ? value.toByteArray()
                                                                          : value.toString().toUtf8();
        if (bytes.isNull())
            bytes = QByteArray(""); // empty contents, not NULL
        return QVariant(bytes);
    }
    return value;
}

void TDataSet::WriteValue(TField& field, const QVariant& value)
{
    if (!Editing())
        throw EDatabaseError(QStringLiteral("Набор данных не находится в режиме редактирования или вставки"));
    if (field.ReadOnly())
        throw EDatabaseError(QStringLiteral("Поле '%1' нельзя изменить").arg(field.FieldName()));
    // Converted before the buffer is touched, so a bad value throws and leaves the old value and
    // the change flags as they were.
    const QVariant v = ConvertForField(field, value);
    m_buffer[field.Index()] = v;
    // Marks the field as written even when the new value equals the old one. Post passes these
    // flags to InternalPost.
    m_changed[field.Index()] = true;
    m_modified = true;
    const int row = m_current;
    Notify([&](IDataSetObserver& o) { o.RowChanged(*this, row); });
}

// Moves without settling an edit, so callers run CheckBrowseMode first; otherwise the buffer would
// be read as belonging to the new row. Observers are told before AfterScroll fires.
void TDataSet::GoTo(int row, bool bof, bool eof)
{
    m_current = row;
    m_bof = bof;
    m_eof = eof;
    Notify([&](IDataSetObserver& o) { o.CurrentRowChanged(*this, row); });
    Fire(AfterScroll);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    // On an empty dataset the position is -1 and both end flags are set.
    GoTo(m_rows.empty() ? -1 : 0, true, m_rows.empty());
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    GoTo(RecordCount() - 1, m_rows.empty(), true);
}

// On the last row the position stays and only the end flag is set, with no notice or event. A loop
// that runs until the end flag is set thus visits the last row once.
void TDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    if (m_current + 1 < RecordCount())
        GoTo(m_current + 1, false, false);
    else
        m_eof = true;
}

void TDataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (m_current > 0)
        GoTo(m_current - 1, false, false);
    else
        m_bof = true;
}

// Returns the distance really moved. With 10 rows and row index 7 current, a distance of 5 stops
// at index 9, returns 2 and sets the end flag. Landing exactly on the last row does not set it.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (m_rows.empty() || distance == 0)
        return 0;
    const int target = std::clamp(m_current + distance, 0, RecordCount() - 1);
    const int moved = target - m_current;
    const bool pastEnd = m_current + distance > target;
    const bool beforeStart = m_current + distance < target;
    if (moved != 0)
        GoTo(target, false, false);
    // Set after GoTo, which clears both flags.
    if (pastEnd)
        m_eof = true;
    if (beforeStart)
        m_bof = true;
    return moved;
}

// Record numbers start at 1. A number out of range leaves the position alone, although a pending
// edit has already been settled.
void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (recNo >= 1 && recNo <= RecordCount())
        GoTo(recNo - 1, false, false);
}

// All fields must match. Trimmed strings are compared in their trimmed form, since values come
// from ReadValue.
bool TDataSet::RowMatches(int row, const std::vector<TField*>& fields, const QVariantList& values,
                          TLocateOptions options) const
{
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField& f = *fields[i];
        const QVariant v = ReadValue(row, f.Index());
        const QVariant& key = values[qsizetype(i)];
        // A NULL key matches only a NULL value, and a NULL value matches no other key.
        if (IsNullValue(key)) {
            if (v.isValid())
                return false;
            continue;
        }
        if (!v.isValid())
            return false;
        const TFieldType t = f.DataType();
        try {
            if (IsTextType(t)) {
                const QString text = TextOfValue(t, v);
                const QString keyText = key.toString();
                const bool match = (options & loPartialKey) ? text.startsWith(keyText, cs)
                                                           : text.compare(keyText, cs) == 0;
                if (!match)
                    return false;
            } else if (IsNumericFieldType(t)) {
                // Both sides become decimals, so a key given as the text "5" finds a stored
                // integer 5.
                if (BcdOfValue(v) != BcdOfValue(key))
                    return false;
            } else if (t == ftBoolean) {
                if (v.toBool() != BoolOfValue(key))
                    return false;
            } else if (IsBlobFieldType(t)) {
                if (v.toByteArray() != ConvertForField(f, key).toByteArray())
                    return false;
            } else if (ConvertForField(f, key) != v) {
                // Dates and times are compared after the key takes the field's storage form, so
                // the text "05.03.2024" finds that day in an ftDate field.
                return false;
            }
        } catch (const EConvertError&) {
            // A key or value that cannot be converted counts as no match, so the search goes on to
            // the next row.
            return false;
        }
    }
    return true;
}

// Scans the shown rows from the first one, whatever the current position, so rows hidden by the
// filter are not found. When nothing matches, the position stays where it is.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    std::vector<TField*> fields;
    // Several names are joined with semicolons, as in "ID;NAME", and the values follow in the same
    // order. An unknown name throws.
    for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(&FieldByName(name.trimmed()));
    if (fields.empty())
        throw EDatabaseError(QStringLiteral("Не указаны поля для поиска"));
    QVariantList values;
    if (keyValues.metaType().id() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    // With one field, a list that is not exactly one item long is taken as the key value itself.
    if (fields.size() == 1 && values.size() != 1)
        values = QVariantList{keyValues};
    if (values.size() != qsizetype(fields.size()))
        throw EDatabaseError(QStringLiteral("Число значений не совпадает с числом полей поиска"));
    for (int row = 0; row < RecordCount(); ++row) {
        if (RowMatches(row, fields, values, options)) {
            GoTo(row, false, false);
            return true;
        }
    }
    return false;
}

TBookmark TDataSet::GetBookmark() const
{
    return m_current >= 0 ? m_rows[size_t(m_current)].id : 0;
}

TBookmark TDataSet::BookmarkAt(int row) const
{
    return row >= 0 && row < RecordCount() ? m_rows[size_t(row)].id : 0;
}

// Looks at the shown rows, so the bookmark of a row hidden by the filter is not valid until that
// row is shown again. 0 stands for no row.
bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    return bookmark != 0
        && std::any_of(m_rows.begin(), m_rows.end(), [&](const TRow& r) { return r.id == bookmark; });
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckActive();
    CheckBrowseMode();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == bookmark) {
            GoTo(int(i), false, false);
            return;
        }
    }
    throw EDatabaseError(QStringLiteral("Запись не найдена"));
}

void TDataSet::Edit()
{
    CheckActive();
    if (Editing())
        return;
    // There is no row to edit in an empty dataset, so editing starts a new one.
    if (m_rows.empty()) {
        Insert();
        return;
    }
    if (m_readOnly)
        throw EDatabaseError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    // Comes before any change, so an exception from the handler stops the edit and leaves the
    // dataset browsing.
    Fire(BeforeEdit);
    // The edit works on a copy. The stored row stays as it was until Post, which lets OldValue
    // read it and Cancel simply drop the buffer.
    m_buffer = m_rows[size_t(m_current)].values;
    m_changed = QVector<bool>(FieldCount(), false);
    m_modified = false;
    m_state = dsEdit;
    const int row = m_current;
    Notify([&](IDataSetObserver& o) { o.RowChanged(*this, row); });
    Fire(AfterEdit);
}

void TDataSet::Insert()
{
    CheckActive();
    CheckBrowseMode();
    if (m_readOnly)
        throw EDatabaseError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    Fire(BeforeInsert);
    // The new row goes in front of the current one, or to position 0 when there are no rows.
    StartInsert(m_current < 0 ? 0 : m_current);
}

void TDataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    if (m_readOnly)
        throw EDatabaseError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    Fire(BeforeInsert);
    StartInsert(RecordCount());
}

void TDataSet::StartInsert(int position)
{
    // Remembered by id, since the insertion shifts positions; Cancel uses it to return to this
    // row.
    m_beforeInsert = GetBookmark();
    const QVector<QVariant> empty(FieldCount());
    Notify([&](IDataSetObserver& o) { o.RowAboutToBeInserted(*this, position); });
    // The blank row joins m_rows at once and has its own bookmark and place in the count. While a
    // filter hides rows, m_allRows does not get it until Post.
    m_rows.insert(m_rows.begin() + position, TRow{m_nextId++, empty});
    Notify([&](IDataSetObserver& o) { o.RowInserted(*this, position); });
    m_buffer = empty;
    m_changed = QVector<bool>(FieldCount(), false);
    m_modified = false;
    m_state = dsInsert;
    m_current = position;
    m_bof = m_eof = false;
    Notify([&](IDataSetObserver& o) { o.CurrentRowChanged(*this, position); });
    try {
        // Runs in the insert state so that the handler can fill in default values. If it throws,
        // Cancel takes the blank row out again.
        Fire(OnNewRecord);
    } catch (...) {
        Cancel();
        throw;
    }
    Fire(AfterInsert);
    Fire(AfterScroll);
}

// Stores nothing by default, so the change lives only in m_rows. The argument is not const: Post
// takes change.values back into the row, so an override can return adjusted values.
void TDataSet::InternalPost(TRowChange&)
{
}

void TDataSet::InternalDelete(const QVector<QVariant>&)
{
}

void TDataSet::Post()
{
    CheckActive();
    if (!Editing())
        return;
    // Fires while the buffer is still writable, so a handler can set fields. The change is put
    // together afterwards in order to include them.
    Fire(BeforePost);
    TRowChange change;
    change.inserting = m_state == dsInsert;
    if (!change.inserting)
        change.oldValues = m_rows[size_t(m_current)].values;
    change.values = m_buffer;
    change.changed = m_changed;
    // Runs before the row or the state changes. If it throws, the edit stays open with its buffer,
    // to be corrected or cancelled.
    InternalPost(change);
    change.values.resize(FieldCount());
    m_rows[size_t(m_current)].values = std::move(change.values);
    // m_allRows has to follow, or the posted values would be lost when the filter is lifted. The
    // row is not tested against the filter again here, so it stays shown until the next
    // refiltering.
    if (m_hiding)
        KeepPostedRow(m_current, change.inserting);
    m_state = dsBrowse;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    const int row = m_current;
    Notify([&](IDataSetObserver& o) { o.RowChanged(*this, row); });
    Fire(AfterPost);
}

void TDataSet::Cancel()
{
    if (!Editing())
        return;
    Fire(BeforeCancel);
    if (m_state == dsInsert) {
        const int position = m_current;
        // Set before the observers are called, so that they no longer read the buffer that is
        // being dropped.
        m_state = dsBrowse;
        Notify([&](IDataSetObserver& o) { o.RowAboutToBeRemoved(*this, position); });
        // Removing it from m_rows is enough, because an unposted row was not yet added to
        // m_allRows.
        m_rows.erase(m_rows.begin() + position);
        Notify([&](IDataSetObserver& o) { o.RowRemoved(*this, position); });
        int back = -1;
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].id == m_beforeInsert)
                back = int(i);
        // The earlier row is missing when the dataset was empty before the insert; the position is
        // then -1.
        if (back < 0)
            back = std::min(position, RecordCount() - 1);
        m_current = back;
        m_bof = m_eof = m_rows.empty();
        Notify([&](IDataSetObserver& o) { o.CurrentRowChanged(*this, back); });
    } else {
        m_state = dsBrowse;
        const int row = m_current;
        Notify([&](IDataSetObserver& o) { o.RowChanged(*this, row); });
    }
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    Fire(AfterCancel);
}

// Posts an edit in which a field was written and cancels one left untouched, so an untouched new
// row disappears. A failing Post throws, which stops the move or reload that called this.
void TDataSet::CheckBrowseMode()
{
    if (!Editing())
        return;
    if (m_modified)
        Post();
    else
        Cancel();
}

void TDataSet::Delete()
{
    CheckActive();
    // The new row was not posted, so cancelling is all that is needed, with no InternalDelete.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_rows.empty())
        throw EDatabaseError(QStringLiteral("Невозможно выполнить операцию на пустом наборе данных"));
    if (m_readOnly)
        throw EDatabaseError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    Fire(BeforeDelete);
    const int position = m_current;
    // Called before the row leaves memory, so an exception keeps the row. It receives the stored
    // values, not those in the edit buffer.
    InternalDelete(m_rows[size_t(position)].values);
    m_state = dsBrowse;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    Notify([&](IDataSetObserver& o) { o.RowAboutToBeRemoved(*this, position); });
    // The row must leave both lists, or it would come back when the filter is lifted. It is
    // matched by id because its positions in the two lists differ.
    if (m_hiding) {
        const TBookmark id = m_rows[size_t(position)].id;
        m_allRows.erase(std::find_if(m_allRows.begin(), m_allRows.end(), [&](const TRow& r) { return r.id == id; }));
    }
    m_rows.erase(m_rows.begin() + position);
    Notify([&](IDataSetObserver& o) { o.RowRemoved(*this, position); });
    // The next row moves into the freed place and becomes current. Deleting the last of three rows
    // goes from index 2 to 1, and deleting a single row gives -1.
    const int now = std::min(position, RecordCount() - 1);
    m_current = now;
    m_bof = m_eof = m_rows.empty();
    Notify([&](IDataSetObserver& o) { o.CurrentRowChanged(*this, now); });
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// Calls are counted, so nested pairs work: two calls need two EnableControls calls.
void TDataSet::DisableControls()
{
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        // The outermost call sends a full reset, so observers read everything anew. Surplus calls
        // have already returned above.
        Notify([&](IDataSetObserver& o) { o.DataSetAboutToReset(*this); });
        Notify([&](IDataSetObserver& o) { o.DataSetReset(*this); });
    }
}

void TDataSet::AddObserver(IDataSetObserver* observer)
{
    if (observer && !Observes(observer)) {
        // The link is kept on both sides, so whichever object is destroyed first can unhook itself
        // from the other. Null and repeated observers are ignored.
        m_observers.push_back(observer);
        observer->m_observed.push_back(this);
    }
}

void TDataSet::RemoveObserver(IDataSetObserver* observer)
{
    if (!observer || !Observes(observer))
        return;
    std::erase(m_observers, observer);
    std::erase(observer->m_observed, this);
}

// --- the client-side filter ---

void TDataSet::SetFilter(const QString& filter)
{
    // Parsed and checked before anything is stored, so a bad text or an unknown field throws and
    // leaves the old filter in force. A closed dataset has no fields, so the names are not checked
    // then.
    TRowFilterExpr conditions = ParseRowFilter(filter);
    if (Active())
        conditions.ForEachCondition([&](const TRowFilterCondition& c) { FieldByName(c.field); });
    m_filter = filter;
    m_conditions = std::move(conditions);
    if (m_filtered)
        Refilter();
}

void TDataSet::SetFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    Refilter();
}

namespace {

// A date or time written in a filter text, read for the field's type; invalid when it does not read.
QVariant TemporalOfText(TFieldType type, const QString& text)
{
    const QString t = text.trimmed();
    if (type == ftTime) {
        for (const char* f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"})
            if (const QTime v = QTime::fromString(t, QLatin1String(f)); v.isValid())
                return v;
        return {};
    }
    for (const char* f : {"dd.MM.yyyy HH:mm:ss", "d.M.yyyy H:mm:ss", "dd.MM.yyyy HH:mm", "d.M.yyyy H:mm"})
        if (const QDateTime v = QDateTime::fromString(t, QLatin1String(f)); v.isValid())
            return v;
    // A date alone stands for its midnight. For an ftDateTime field "> 05.03.2024" thus includes
    // 10:00 on that day, and "=" matches midnight only.
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"})
        if (const QDate v = QDate::fromString(t, QLatin1String(f)); v.isValid())
            return QDateTime(v, QTime(0, 0));
    return {};
}

int CompareTemporal(TFieldType type, const QVariant& value, const QVariant& given)
{
    if (type == ftTime) {
        const QTime a = value.toTime(), b = given.toTime();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    // A plain date is raised to midnight so that it can be compared with the date-time read from
    // the filter text.
    const QDateTime a = type == ftDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
    const QDateTime b = given.toDateTime();
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Supplies the test of a single condition and leaves combining the results to the expression.
// Values come as an argument, so rows can be tested without becoming current.
bool TDataSet::ConditionsHold(const TRowFilterExpr& conditions, const QVector<QVariant>& values) const
{
    return conditions.Holds([&](const TRowFilterCondition& c) {
        const TField* field = FindField(c.field);
        if (!field)
            return false;
        const QVariant& v = values.value(field->Index());
        const TFieldType type = field->DataType();
        const QString text = TextOfValue(type, v);
        if (c.kind == TRowFilterCondition::Null) {
            // Empty text counts as NULL here. The "=" operator asks for NULL and any other
            // operator for not NULL.
            const bool null = IsNullValue(v) || text.isEmpty();
            return null == (c.op == QLatin1String("="));
        }
        // A NULL value fails the remaining conditions, including "<>".
        if (IsNullValue(v))
            return false;
        if (c.wildcard) {
            const bool match = MatchesWildcard(text, c.text);
            return c.op == QLatin1String("=") ? match : !match;
        }
        int cmp = 0;
        if (c.kind == TRowFilterCondition::Number) {
            bool ok = false;
            // Numeric fields are compared by value. Other fields are compared if their text reads
            // as a number, and otherwise the row fails the condition.
            const double d = IsNumericFieldType(type) ? BcdOfValue(v).toDouble() : text.toDouble(&ok);
            if (!IsNumericFieldType(type) && !ok)
                return false;
            cmp = d < c.number ? -1 : (d > c.number ? 1 : 0);
        } else if (const QVariant given = (type == ftDate || type == ftDateTime || type == ftTime)
                                              ? TemporalOfText(type, c.text) : QVariant();
                   given.isValid()) {
            cmp = CompareTemporal(type, v, given);
        } else {
            // Also reached by date and time fields when the filter text does not read as a date or
            // time; the shown text is then compared.
            cmp = QString::compare(text, c.text, Qt::CaseInsensitive);
        }
        return c.op == QLatin1String("=")    ? cmp == 0
               : c.op == QLatin1String("<>") ? cmp != 0
               : c.op == QLatin1String("<")  ? cmp < 0
               : c.op == QLatin1String(">")  ? cmp > 0
               : c.op == QLatin1String("<=") ? cmp <= 0
                                             : cmp >= 0;
    });
}

bool TDataSet::RowPasses(const QVector<QVariant>& values) const
{
    if (!ConditionsHold(m_conditions, values))
        return false;
    // The handler is asked only about rows that meet the conditions, and without a handler they
    // pass.
    return !OnFilterRecord || OnFilterRecord(*this, values);
}

// Works on a value handed in instead of the current row, with the same trimming as ReadValue.
QString TDataSet::FieldValueText(const TField& field, const QVariant& value) const
{
    QVariant v = value;
    if (m_trimStrings && v.isValid() && field.DataType() == ftString)
        v = RightTrimmed(v.toString());
    return TextOfValue(field.DataType(), v);
}

void TDataSet::Refilter()
{
    // Nothing to do while closed, as SetActive applies the filter on opening.
    if (!Active())
        return;
    // Done before the reset is announced, since posting or cancelling sends row notices of its
    // own.
    CheckBrowseMode();
    Notify([&](IDataSetObserver& o) { o.DataSetAboutToReset(*this); });
    // The full set has to be back in m_rows first. HideFilteredRows takes m_rows as complete, so
    // filtering a filtered list would lose the hidden rows.
    ShowAllRows();
    if (Restricting())
        HideFilteredRows();
    ShowFromFirstRow();
    Fire(AfterScroll);
}

// Ends a reset, so callers must have sent DataSetAboutToReset before. AfterScroll is left to them.
void TDataSet::ShowFromFirstRow()
{
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    Notify([&](IDataSetObserver& o) { o.DataSetReset(*this); });
}

// Keeps the full set in m_allRows and copies the passing rows back with the same ids, by which
// Post and Delete later update both lists. Must not run while rows are already hidden.
void TDataSet::HideFilteredRows()
{
    m_allRows = std::move(m_rows);
    m_rows.clear();
    for (const TRow& row : m_allRows)
        if (RowPasses(row.values))
            m_rows.push_back(row);
    m_hiding = true;
}

void TDataSet::ShowAllRows()
{
    if (!m_hiding)
        return;
    // The full set replaces the shown list, so it must hold the posted edits and deletions;
    // KeepPostedRow and Delete see to that.
    m_rows = std::move(m_allRows);
    m_allRows.clear();
    m_hiding = false;
}

// Carries a posted row into the full set. With A, B, C, D held and A, D shown, a row inserted
// between them goes right after A, ahead of the hidden B. If no other row is shown, it goes to the
// end.
void TDataSet::KeepPostedRow(int row, bool inserted)
{
    const TRow& posted = m_rows[size_t(row)];
    const auto positionOf = [&](TBookmark id) {
        // The result is used without a check for a miss, so each shown row other than a fresh one
        // must have its id in m_allRows.
        return std::find_if(m_allRows.begin(), m_allRows.end(), [&](const TRow& r) { return r.id == id; });
    };
    if (!inserted) {
        positionOf(posted.id)->values = posted.values;
        return;
    }
    // A new row goes next to the row shown before it (or after it).
    if (row > 0)
        m_allRows.insert(positionOf(m_rows[size_t(row) - 1].id) + 1, posted);
    else if (size_t(row) + 1 < m_rows.size())
        m_allRows.insert(positionOf(m_rows[size_t(row) + 1].id), posted);
    else
        m_allRows.push_back(posted);
}
