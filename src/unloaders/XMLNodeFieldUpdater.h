#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

#include <libxml/tree.h>

class TXMLDocHelper;

// Writing the texts of XML elements into the columns of an existing row: an
// updater that collects column assignments from the children of one element
// and writes them with one update, and store routines that each write one
// element's text into one column. Every value is bound as a parameter; the
// condition clause ("where doc_id=5") is text that callers build from integers
// only, and table and column names are the program's own. Statements run on
// the calling thread's connection; their errors propagate (a number text that
// is no number fails in the database with its SQLSTATE).

// How a value is turned into a column's value.
enum TNodeValueKind : std::uint8_t {
    nvkString,     // the text cut to the maximum length (when 1 or more), its line breaks kept
    nvkNumber,     // the text normalised with "." as decimal separator, for a numeric column
    nvkDate,       // the text "yyyy-mm-dd" as a date
    nvkNumberText, // the text with each "." as the program's decimal separator, for a text column
    nvkYesNo,      // "Yes" as "Y", "No" as "N", anything else as an empty text
    nvkDateTime,   // with "T": an XML Schema dateTime taken to UTC; else "yyyy-mm-dd hh:nn:ss"
    nvkNull        // NULL, whatever the value
};

// One column assignment of an updater.
class TNodeFieldItem
{
public:
    TNodeFieldItem(QString value, QString fieldName, int maxLength, TNodeValueKind kind);

    const QString& Value() const { return FValue; }
    const QString& FieldName() const { return FFieldName; }
    TNodeValueKind Kind() const { return FKind; }
    int MaxLength() const { return FMaxLength; }

    // The value as it is written (NULL for nvkNull). A date or date-time text
    // that does not read raises its reader's EConvertError.
    QVariant BoundValue() const;
    // "<column> = :P<paramIndex>", the bound value appended to values; or
    // "<column> = null" for nvkNull, nothing appended.
    QString GetAssignment(int paramIndex, QVariantList& values) const;

private:
    QString FValue;
    QString FFieldName;
    TNodeValueKind FKind;
    int FMaxLength; // 0 or less: no limit
};

// An element kept by its updater.
struct TNodeHolder
{
    xmlNodePtr FNode = nullptr;
};

// Collects the assignments of one row's columns and writes them in one update.
class TDBUpdater
{
public:
    // The base node's children (every kind, in document order) are indexed by
    // name; the base node must be given (EAssertionFailed otherwise). The
    // document is not owned.
    TDBUpdater(TXMLDocHelper& xmlDoc, QString where, QString tableName, xmlNodePtr baseNode);

    // An assignment of the value (also an empty one).
    void AddValue(const QString& value, const QString& fieldName, int maxLength, TNodeValueKind kind);
    // An assignment of the node's text; nothing for no node or an empty text
    // (the column keeps what it holds).
    void AddNodeValue(xmlNodePtr node, const QString& fieldName, int maxLength, TNodeValueKind kind);
    // AddNodeValue of FindChild(childName).
    void AddNodeField(const QString& childName, const QString& fieldName, int maxLength, TNodeValueKind kind);
    // The same for the base node's attribute of that name.
    void AddAttrField(const QString& attrName, const QString& fieldName, int maxLength, TNodeValueKind kind);
    // An assignment of NULL.
    void AddNull(const QString& fieldName);
    // The first child whose name equals the name without regard to case; for a
    // name with "/" that no child has, the element at that path below the base
    // node; else nullptr.
    xmlNodePtr FindChild(const QString& name) const;

    int Count() const { return int(FItems.size()); }
    const TNodeFieldItem& Items(int index) const { return FItems.at(size_t(index)); }
    // The statement Execute runs and its values; empty without assignments.
    QString Statement(QVariantList& values) const;
    // Writes the row; without assignments runs nothing.
    void Execute();

private:
    TXMLDocHelper& FXMLDoc;
    QString FWhere;
    QString FTableName;
    xmlNodePtr FBaseNode;
    std::vector<std::pair<QString, TNodeHolder>> FChildNodes;
    std::vector<TNodeFieldItem> FItems;
};

// --- store routines: each writes at most one column of the rows the condition
// selects; a null parent means the document element ---

// Clears text; when the element exists: refuses a text longer than a maximum
// of 1 or more with "Количество символов в поле %s превышает максимально
// допустимое значение %d" (element name, maximum), else StoreTextToField.
void StoreNodeTextToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName, QString& text,
                          int maxLength, const QString& where, const QString& fieldName, const QString& tableName);
// Sets outText to the text; a text that is not empty is written as it is, its
// line breaks kept (a bound value needs no blanks in their place). A text
// longer than the column's width in the database's catalogue is refused
// before anything is written with "Количество символов в поле %s
// превышает максимально допустимое значение %d" (column, width), so the
// caller's transaction stays usable. The length argument is not used.
void StoreTextToField(const QString& text, const QString& tableName, const QString& fieldName, QString& outText,
                      int length, const QString& where);
// The width of the column in the database's catalogue; 0 when it has none.
int ColumnWidth(const QString& tableName, const QString& fieldName);
// A text longer than the width (in characters; a width of 0 or less is no
// limit) is refused with "Количество символов в поле %s превышает
// максимально допустимое значение %d", naming what the caller names.
void RefuseTooLongText(const QString& name, const QString& text, int width);
// The same against the column's width in the catalogue, naming the column.
void RefuseTooLongForColumn(const QString& tableName, const QString& fieldName, const QString& text);
// When the element exists: its text as a number ("." the separator). An empty
// element writes NULL here and in the two date routines.
void StoreNodeNumberToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                            const QString& where, const QString& fieldName, const QString& tableName);
// When the element exists: its text with "." as the program's decimal separator.
void StoreNodeNumberTextToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                                const QString& where, const QString& fieldName, const QString& tableName);
// When the element exists: its text "yyyy-mm-dd" as a date.
void StoreNodeDateToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                          const QString& where, const QString& fieldName, const QString& tableName);
// When the element exists: its text "yyyy-mm-dd hh:nn:ss" as a date-time.
void StoreNodeDateTimeToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                              const QString& where, const QString& fieldName, const QString& tableName);
// When the element exists and its text is exactly "Yes" or "No": "Y" or "N".
void StoreNodeYesNoToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                           const QString& where, const QString& fieldName, const QString& tableName);
// "Yes" -> "Y", "No" -> "N", anything else -> empty (exact comparison).
void YesNoToYN(const QString& text, QString& result);
// "Y" -> "Yes", "N" -> "No", anything else -> empty (exact comparison).
void YNToYesNo(const QString& text, QString& result);
