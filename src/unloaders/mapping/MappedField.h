#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TDataSet;
class TXMLDocHelper;
struct _xmlNode;

// One column of a mapping's table tied to the XML (or to nothing): what it
// inserts when a document is loaded, what it writes when one is unloaded and
// what it inserts when a document's rows are copied. A mapping holds its
// fields shared: a field lives as long as a mapping refers to it.
class IMappedField
{
public:
    virtual ~IMappedField() = default;
    // The column of the field; empty for the kinds that own none.
    virtual QString GetFieldName() const = 0;
    // True for a field that is only written to XML: it is left out of the
    // select list, of loading and of copying.
    virtual bool IsLookup() const = 0;
    // The value to insert when the document is loaded; node is the mapping's
    // node (may be null), parentKey the key of the parent row.
    virtual QVariant GetXMLValue(int parentKey, _xmlNode* node) = 0;
    // Writes the field of the row the dataset stands on into the mapping's node.
    virtual void WriteXML(const TDataSet& row, _xmlNode* node) = 0;
    // The value to insert when the row the dataset stands on is copied under
    // the destination parent key.
    virtual QVariant GetDBValue(const TDataSet& row, int destParentKey) = 0;
};

using IMappedFieldPtr = std::shared_ptr<IMappedField>;

// The base of every field kind: the column, never a lookup.
class TMappedField : public IMappedField
{
public:
    explicit TMappedField(QString fieldName) : FFieldName(std::move(fieldName)) {}
    QString GetFieldName() const override { return FFieldName; }
    bool IsLookup() const override { return false; }

protected:
    // The column's value in the current row (NULL: an invalid QVariant).
    QVariant ColumnValue(const TDataSet& row) const;
    // The column's text in the current row as the program shows values
    // (decimals with the separator of its format settings).
    QString ColumnText(const TDataSet& row) const;

    QString FFieldName;
};

// --- kinds without XML ---

// A column always inserted as NULL.
class TStubField : public TMappedField
{
public:
    using TMappedField::TMappedField;
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
    QVariant GetDBValue(const TDataSet& row, int destParentKey) override;
};

// A column always inserted with one value (the document id of the tree, as a
// rule: as a primary key it makes the rows those of one document, as a
// foreign key it stamps the document id into detail rows).
class TStaticField : public TMappedField
{
public:
    TStaticField(QString fieldName, QVariant value) : TMappedField(std::move(fieldName)), FValue(std::move(value)) {}
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
    QVariant GetDBValue(const TDataSet& row, int destParentKey) override;

protected:
    QVariant FValue;
};

// A key column given the next id of a counter of the process-wide list.
class TPrimaryKeyGeneratorField : public TMappedField
{
public:
    TPrimaryKeyGeneratorField(QString fieldName, QString counterName)
        : TMappedField(std::move(fieldName)), FCounterName(std::move(counterName))
    {
    }
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
    QVariant GetDBValue(const TDataSet& row, int destParentKey) override;

protected:
    QString FCounterName;
};

// A column holding the parent row's key.
class TForeignKeyField : public TMappedField
{
public:
    using TMappedField::TMappedField;
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
    QVariant GetDBValue(const TDataSet& row, int destParentKey) override;
};

// A column that the XML does not carry: NULL when loaded, copied as it is.
class TXMLNotMappedField : public TMappedField
{
public:
    using TMappedField::TMappedField;
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
    QVariant GetDBValue(const TDataSet& row, int destParentKey) override;
};

// --- the XML kinds ---

// A column tied to the element at a path below the mapping's node ("\"
// between names; empty: the node itself), or to an attribute of it.
// Texts read are cut to the maximum length when it is above 0; nothing is cut
// when writing. The document is the one the tree was built for (not owned).
class TXMLField : public TMappedField
{
public:
    // The element's content.
    TXMLField(TXMLDocHelper* doc, int maxLength, QString xmlPath, QString fieldName);
    // The attribute attrName of the element.
    TXMLField(TXMLDocHelper* doc, int maxLength, QString attrName, QString xmlPath, QString fieldName);

    // The column's value: nothing for NULL, else the attribute (the value as
    // XML writes it) or the element's text (the column's text).
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
    // The column's value in the current row.
    QVariant GetDBValue(const TDataSet& row, int destParentKey) override;

    const QString& XMLPath() const { return FXMLPath; }
    const QString& AttrName() const { return FAttrName; }

protected:
    // The element at the path below the node, made (before the following
    // names) where missing; the node itself without a path.
    _xmlNode* ForceTarget(_xmlNode* node);
    // The value written as the attribute (when one is named), or its text as
    // the text of the target.
    void WriteValue(_xmlNode* node, const QVariant& value, const QString& text);
    // The value written as the text of the target, never as an attribute.
    void WriteElementText(_xmlNode* node, const QString& text);
    // The text of the element at the path (empty when absent), or of its
    // attribute when one is named, cut to the maximum length.
    QString ReadText(_xmlNode* node, bool cut = true) const;

    QString FXMLPath;
    QStringList FFollowingNames; // always empty for fields
    int FMaxLength = 0;
    TXMLDocHelper* FDoc = nullptr;
    QString FAttrName;
};

// A text column; an empty text loads as NULL.
class TStringField : public TXMLField
{
public:
    using TXMLField::TXMLField;
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
};

// A decimal column written with "." whatever the workstation's separator.
class TBCDField : public TXMLField
{
public:
    using TXMLField::TXMLField;
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
};

// A number written in Russian words; written only, never loaded.
class TNumToStringField : public TXMLField
{
public:
    using TXMLField::TXMLField;
    // A programming error: the kind belongs to unload trees only.
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
};

// A date column, "yyyy-mm-dd", always as an element's text.
class TXSDateField : public TXMLField
{
public:
    using TXMLField::TXMLField;
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;
};

// A date-time column: read as an XML Schema dateTime (or "yyyy-mm-dd
// hh:nn:ss", the form the order date-times are written in) in local time;
// written with milliseconds and the workstation's offset from UTC (or "Z").
class TXSDateTimeField : public TXMLField
{
public:
    using TXMLField::TXMLField;
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;
    void WriteXML(const TDataSet& row, _xmlNode* node) override;

protected:
    // The text a stored (local) date-time is written as.
    virtual QString FormatDateTime(const QDateTime& value) const;
};

// Written in UTC with milliseconds and "Z".
class TUTCDateTimeField : public TXSDateTimeField
{
public:
    using TXSDateTimeField::TXSDateTimeField;

protected:
    QString FormatDateTime(const QDateTime& value) const override;
};

// Read in UTC; written to the second with "T" and no zone.
class TSimpleDateTimeField : public TXSDateTimeField
{
public:
    using TXSDateTimeField::TXSDateTimeField;
    QVariant GetXMLValue(int parentKey, _xmlNode* node) override;

protected:
    QString FormatDateTime(const QDateTime& value) const override;
};

// Written in a format of its own ("yyyy", "mm", "dd", "hh", "nn", "ss",
// "zzz", text in apostrophes).
class TCustomDateTimeField : public TXSDateTimeField
{
public:
    TCustomDateTimeField(TXMLDocHelper* doc, QString format, QString attrName, QString xmlPath, QString fieldName);
    // The kind T with the format "yyyy-mm-dd".
    template <class T = TCustomDateTimeField>
    static std::shared_ptr<T> CreateDate(TXMLDocHelper* doc, const QString& attrName, const QString& xmlPath,
                                         const QString& fieldName)
    {
        return std::make_shared<T>(doc, QStringLiteral("yyyy-mm-dd"), attrName, xmlPath, fieldName);
    }
    // The kind T with the format "yyyy-mm-dd hh:nn:ss".
    template <class T = TCustomDateTimeField>
    static std::shared_ptr<T> CreateDateTime(TXMLDocHelper* doc, const QString& attrName, const QString& xmlPath,
                                             const QString& fieldName)
    {
        return std::make_shared<T>(doc, QStringLiteral("yyyy-mm-dd hh:nn:ss"), attrName, xmlPath, fieldName);
    }

protected:
    QString FormatDateTime(const QDateTime& value) const override;

    QString FFormat;
};

// The dates and date-times of the classic orders.
class TOrderDateField : public TCustomDateTimeField
{
public:
    using TCustomDateTimeField::TCustomDateTimeField;
};

class TOrderDateTimeField : public TCustomDateTimeField
{
public:
    using TCustomDateTimeField::TCustomDateTimeField;
};

// The text of a fixed value written by the XML kinds: numbers with the decimal
// separator of the program's format settings, dates "yyyy-mm-dd",
// date-times "yyyy-mm-ddThh:nn:ss".
QString MappedValueText(const QVariant& value);
// The date-time of an XML Schema dateTime text, or of "yyyy-mm-dd hh:nn:ss"
// (a local time); EConvertError for any other text.
QDateTime ReadMappedDateTime(const QString& text);
