#pragma once

#include "core/data/SqlDataSet.h"

// The table of the workstation: all rows of one table by its name, readers that
// never fail on NULL, and the rows written back by the table's key.
//
// Text rules: text values are read as stored (blanks kept) except through the
// indexed access, which trims varchar values at both ends; an empty text written
// to a varchar or char field is stored as NULL. Decimal (numeric) columns are
// ftVariant fields holding the exact decimal text: they show with "." as the
// separator, let only "-", "." and digits be typed, and a typed text that is not
// a number shows "Неверное число." and is refused.
class TKVBADOTable : public TSqlDataSet
{
public:
    TKVBADOTable();
    explicit TKVBADOTable(const QSqlDatabase& connection);
    // CreateByName: a table of that name (the database name is not used).
    TKVBADOTable(const QString& aDatabaseName, const QString& aTableName);

    // A table name as PostgreSQL reads it ("control", "public.control", "\"Mixed Case\"").
    const QString& TableName() const { return m_tableName; }
    void SetTableName(const QString& name) { m_tableName = name; }
    // Closes the table when open, takes the table name from the name given and opens it:
    // a name with a backslash or without ":" is the table name; otherwise the first
    // character is dropped and the table name is what follows the first ":" of the rest
    // ("C:orders" gives "orders").
    void OpenByName(const QString& name);
    static QString TableNameFromName(const QString& name);

    // On (the default): the indexed access reads NULL as empty text or 0.
    bool ZeroIfNull() const { return m_zeroIfNull; }
    void SetZeroIfNull(bool on) { m_zeroIfNull = on; }

    // 0 for NULL (whatever ZeroIfNull says), else the value converted to an integer.
    int FBNI(const QString& FieldName) const;
    // Empty text for NULL, else the field's text with its blanks.
    QString FBNS(const QString& FieldName) const;
    // The indexed access: NULL reads as empty text (ftString, ftFmtMemo, ftFixedChar,
    // ftWideString) or 0 (number fields) while ZeroIfNull is on; ftString and
    // ftWideString values come trimmed at both ends. The name must be one field name.
    QVariant FieldValueZ(const QString& name) const;
    QVariant operator[](const QString& name) const { return FieldValueZ(name); }
    // Sets the field; the table must be in an edit state already.
    void SetFBN(const QString& name, const QVariant& value);

    void SetActive(bool active) override;

protected:
    void InternalOpen() override;
    QString UpdateTableName() const override { return m_tableName; }

private:
    // The table name as it goes into the statement: plain names as they are, any
    // other name quoted, so that no name can change the statement.
    QString SqlTableName() const;
    void SetDecimalHandlers(TField& field);

    QString m_tableName;
    bool m_zeroIfNull = true;
};
