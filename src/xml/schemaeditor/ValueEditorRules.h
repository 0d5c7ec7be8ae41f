#pragma once

#include "xml/schema/XsdSchemaTree.h"

#include <QList>
#include <QString>

#include <memory>

class TDataMapping;
class TDocMapping;
class TMemDataSet;

// The input rules of the grid's value editors, apart from any widget: the
// masks (regular expressions the edits are validated with), the normalisation
// and limit checks of decimals, the filters of time and date texts, the items
// of enumerations and the ID list of reference lookups.

// The most characters a decimal or integer edit takes.
constexpr int MaskedEditMaxLength = 100;

// The mask of a decimal node with the workstation's decimal separator: sign
// part (none for a lower limit of 0 or more, "-" for an upper limit below 0,
// else "-?"), "(0|[1-9][0-9]*)", then the separator with up to Frdig digits
// (any number when Frdig is 0).
QString DecimalMask(const TDataNode& node, QChar separator);

// The mask of an integer type; empty for a type that is not one of the five.
QString IntegerMask(TDataType type);

// The mask of ID values.
QString IDMask();

// A decimal text as the edit validates it: Text is the normalised value, Error
// the message refusing it (empty when accepted).
struct TDecimalCheck
{
    QString Text;
    QString Error;
};

// Normalises a non-empty text (fraction digits padded to Frdig, or trailing
// zeros and separator trimmed without Frdig), then checks the node's limits;
// when both limits fail the upper limit's message is given.
TDecimalCheck CheckDecimal(const TDataNode& node, const QString& text, QChar separator);

// The characters of a typed time that the time edit keeps: digits and the separator.
QString FilterTimeText(const QString& text, QChar timeSeparator);
// The characters of a typed date: digits and the date separator; for a
// date-time also the blank and the time separator.
QString FilterDateText(const QString& text, bool withTime, QChar dateSeparator, QChar timeSeparator);

// The value a check box row writes.
QString CheckBoxValue(bool checked);

// One item of a fixed list: the value written and the text shown.
struct TListItem
{
    QString Value;
    QString Description;
};

// The enumeration values of the node in schema order, each shown as
// "value [caption]".
QList<TListItem> EnumItems(const TDataNode& node);

// The reference lookup's list: a read-only copy of the document's ID registry
// (columns ID, Caption, NodeName, TypeName, TID), filtered by the filter text
// when it is not empty, refreshed from the registry before the list opens.
class THrefLookupList
{
public:
    THrefLookupList(const TDocMapping& doc, const QString& filterText);
    ~THrefLookupList();
    THrefLookupList(const THrefLookupList&) = delete;
    THrefLookupList& operator=(const THrefLookupList&) = delete;

    QString FilterText() const { return FFilterText; }
    // Copies the registry again, so that IDs added since are offered.
    void Refresh();
    TMemDataSet* DataSet() const { return FCopy.get(); }
    // The IDs the list offers, in registry order.
    QStringList IDs() const;

private:
    const TDocMapping& FDoc;
    QString FFilterText;
    std::unique_ptr<TMemDataSet> FCopy;
};

// The "href" attribute mapping a reference lookup edits: the element's first
// item; an element without items, or whose first item is not "href" or has no
// field, is an internal error.
TDataMapping* HrefItemOf(const TDataMapping& element);
