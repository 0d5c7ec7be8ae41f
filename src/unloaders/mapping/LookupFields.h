#pragma once

#include "unloaders/mapping/MappedField.h"

// The kinds that write what the row does not hold as it is: values looked up
// in the database, fixed values, accounts composed with their section, and
// securities with their short names.

// A value found by a statement whose parameters are columns of the row (in
// order); written only. The statement's first column of its first row is
// written; no row or NULL writes nothing.
class TXMLLookupField : public TXMLField
{
public:
    TXMLLookupField(TXMLDocHelper* doc, QStringList paramFields, QString sql, QString xmlPath);
    TXMLLookupField(TXMLDocHelper* doc, QString attrName, QStringList paramFields, QString sql, QString xmlPath);
    bool IsLookup() const override { return true; }
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;

protected:
    QString FSQL;
    QStringList FParamFields;
};

// A fixed value written as the text of the element at the path (or of the
// mapping's node); written only.
class TXMLStaticField : public TXMLField
{
public:
    TXMLStaticField(TXMLDocHelper* doc, QVariant value, QString xmlPath);
    bool IsLookup() const override { return true; }
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;

protected:
    QVariant FValue;
};

// The account element holds the account, "/KRZD/" and the section, or the
// account alone: each field of the pair that shares one path writes the same
// composed text, and loads its own part (from 0, parts split at "/").
class TAccountField : public TStringField
{
public:
    TAccountField(TXMLDocHelper* doc, int maxLength, int partIndex, QString sectionField, QString accountField,
                  QString xmlPath, QString fieldName);
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;

protected:
    int FPartIndex = 0;
    QString FSectionField;
    QString FAccountField;
};

// The same, where the element may hold a short section id (8 characters or
// fewer) instead. Mode 0 loads the account (a part 0 longer than 8
// characters), 1 the section (part 2), 2 the section id (a part 0 of 8
// characters or fewer). Without an account the section id is written.
class TAccountWithSectionIdField : public TStringField
{
public:
    TAccountWithSectionIdField(TXMLDocHelper* doc, int maxLength, int mode, QString sectionIdField,
                               QString sectionField, QString accountField, QString xmlPath, QString fieldName);
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;

protected:
    int FMode = 0;
    QString FSectionIdField;
    QString FSectionField;
    QString FAccountField;
};

// A security written as its code (column security_code), "###" and its short
// name (empty for a code that securities does not hold exactly once); loads
// its part (from 0, split at "#").
class TSecurityField : public TStringField
{
public:
    TSecurityField(TXMLDocHelper* doc, int maxLength, int partIndex, QString xmlPath, QString fieldName);
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;

protected:
    int FPartIndex = 0;
};
