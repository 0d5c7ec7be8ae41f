/*
 * Opens a database table by name and holds its rows, selecting every column without a condition.
 * The name passes through SqlTableName before it enters the SQL, and SetActive equips the fields
 * once the base class has opened the table. Fields of type ftVariant are treated as decimals and
 * edited as text through TBcd.
 */
#include "core/data/KVBADOTable.h"

#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"
#include "core/MsgDialogs.h"

#include <QRegularExpression>

TKVBADOTable::TKVBADOTable()
{
    SetEmptyStringAsNull(true);
    SetDecimalsAsVariant(true);
}

TKVBADOTable::TKVBADOTable(const QSqlDatabase& connection)
    : TKVBADOTable()
{
    SetConnection(connection);
}

// The database name is ignored and no connection is set here.
TKVBADOTable::TKVBADOTable(const QString& aDatabaseName, const QString& aTableName)
    : TKVBADOTable()
{
    Q_UNUSED(aDatabaseName);
    m_tableName = aTableName;
}

// Cuts a prefix that ends in a colon: "db:table" and ":db:table" both give "table". The first
// character is skipped before the search, so a leading colon does not count as the separator. A
// name with a backslash is returned whole.
QString TKVBADOTable::TableNameFromName(const QString& name)
{
    if (name.contains(QLatin1Char('\\')) || !name.contains(QLatin1Char(':')))
        return name;
    const QString rest = name.mid(1).left(999);
    return rest.mid(rest.indexOf(QLatin1Char(':')) + 1).left(999);
}

void TKVBADOTable::OpenByName(const QString& name)
{
    // SetActive does nothing when the state is unchanged, so without the close an open table would
    // keep its old rows.
    if (Active())
        Close();
    m_tableName = TableNameFromName(name);
    Open();
}

QString TKVBADOTable::SqlTableName() const
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    QStringList parts;
    for (const QString& part : m_tableName.trimmed().split(QLatin1Char('.'))) {
        if (plain.match(part).hasMatch())
            parts << part;
        else if (part.size() > 1 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
            parts << QuoteIdent(part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        else
            parts << QuoteIdent(part);
    }
    return parts.join(QLatin1Char('.'));
}

void TKVBADOTable::InternalOpen()
{
    if (m_tableName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Не указано имя таблицы"));
    ReadRows(QStringLiteral("select * from ") + SqlTableName(), {});
}

void TKVBADOTable::SetDecimalHandlers(TField& field)
{
    field.OnGetText = [](const TField& f, bool) {
        if (f.IsNull())
            return QString();
        return f.Value().toString().replace(QLatin1Char(','), QLatin1Char('.'));
    };
    field.OnSetText = [](TField& f, const QString& text) {
        if (text.trimmed().isEmpty()) {
            f.Clear();
            return;
        }
        bool ok = false;
        QString dotted = text.trimmed();
        // With a comma as separator "12,5" becomes "12.5", the form handed to TBcd.
        if (DecimalSeparator() != QLatin1Char('.'))
            dotted.replace(DecimalSeparator(), QLatin1Char('.'));
        const TBcd value = TBcd::fromString(dotted, &ok);
        if (!ok) {
            MsgBox(QStringLiteral("Неверное число."), nullptr, MB_OK | MB_ICONSTOP);
            // Leaves before SetAsBCD, so the field keeps its old value; the message is empty
            // because the user has just been told.
            throw EAbort(QString());
        }
        f.SetAsBCD(value);
    };
    field.SetValidChars(QStringLiteral("-.0123456789"));
}

void TKVBADOTable::SetActive(bool active)
{
    if (active == Active())
        return;
    // The base class goes first, since the loop needs the fields of the opened table. Float fields
    // with their own OnGetText are left alone, but ftVariant fields get their handlers set again
    // at each opening.
    TSqlDataSet::SetActive(active);
    for (int i = 0; i < FieldCount(); ++i) {
        TField& f = Fields(i);
        if (f.DataType() == ftFloat && !f.OnGetText)
            f.SetDisplayFormat(QStringLiteral(",0.00;; "));
        if (active && f.DataType() == ftVariant)
            SetDecimalHandlers(f);
    }
}

int TKVBADOTable::FBNI(const QString& FieldName) const
{
    const TField& f = FieldByName(FieldName);
    return f.IsNull() ? 0 : f.AsInteger();
}

QString TKVBADOTable::FBNS(const QString& FieldName) const
{
    return FieldByName(FieldName).AsString();
}

QVariant TKVBADOTable::FieldValueZ(const QString& name) const
{
    const TField& f = FieldByName(name);
    const QVariant v = f.Value();
    if (!v.isValid())
        return m_zeroIfNull ? ZeroIfNullValue(f.DataType()) : QVariant();
    // Blanks are cut on both sides here, while TKVBADOQuery cuts only the trailing ones.
    if (f.DataType() == ftString || f.DataType() == ftWideString)
        return TrimBoth(v.toString());
    return v;
}

void TKVBADOTable::SetFBN(const QString& name, const QVariant& value)
{
    // Does not call Edit, unlike the method of the same name in TKVBADOQuery; the edit state is
    // left to the caller.
    FieldByName(name).SetValue(value);
}
