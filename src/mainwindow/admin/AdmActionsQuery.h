#pragma once

#include "mainwindow/admin/SQLQueryBuilder.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

// What the journal window decides, apart from its widgets: the query of the
// administrator journal from the search filter and the sort, the type list's
// check rules, the sort clicks, and the XML export and print of the result.

// One grid column: caption and the query alias it is bound to.
struct TAdmJournalColumn
{
    const char* Caption;
    const char* Alias;
};
// The eleven columns, in grid order ("ИД" id ... "Протокол/Адрес" IPAddress).
const QList<TAdmJournalColumn>& AdmJournalColumns();
// The aliases of AdmJournalColumns(), in order.
QStringList AdmJournalAliases();

// The select of the journal, before its conditions.
QString AdmActionsBaseSql();

// One action type of the type list (the items after "Все").
struct TAdmActionTypeItem
{
    int ID = 0;
    QString Name;
    bool Checked = true;
};

// The search filter: blank dates and texts give no condition.
struct TAdmActionsFilter
{
    QDate DateFrom;
    QDate DateTo;
    QString UserName;
    QString Description;
    QString OldValue;
    QString NewValue;
    QString Object;
    QString Result;      // "", "Y" or "N"
    QString CompName;
    QString IPAddress;
    QList<TAdmActionTypeItem> Types;
};

// none, descending, ascending
enum class TAdmSortOrder { None, Descending, Ascending };

// The journal's query: the base text, the dates (the end date's whole day
// included), the checked types ORed and the unchecked ones excluded, each text
// as a contains-match (a "%" or "_" in it acts as a pattern), and the order.
TSQLQueryBuilder BuildAdmActionsQuery(const TAdmActionsFilter& filter, const QString& sortColumn,
                                      TAdmSortOrder sortOrder);

// The type list: "Все" at index 0, then the types. Checking "Все" checks every
// item and unchecking it unchecks every item; unchecking any other item
// unchecks "Все".
class TAdmActionTypeList
{
public:
    // "Все", then one item per type, every item checked.
    void Fill(const QList<TAdmActionTypeItem>& types);
    // The types of adm_actions_types except type 0, in id order.
    static QList<TAdmActionTypeItem> ReadTypes();

    int Count() const { return int(FItems.size()) + 1; }
    QString Caption(int index) const;
    bool Checked(int index) const;
    // Sets the item's check and applies the rules above.
    void SetChecked(int index, bool checked);
    // Every item checked.
    void CheckAll() { SetChecked(0, true); }
    const QList<TAdmActionTypeItem>& Types() const { return FItems; }

private:
    bool FAll = true;
    QList<TAdmActionTypeItem> FItems;
};

// The sort of the result: one column at a time.
struct TAdmActionsSort
{
    QString Column = QStringLiteral("Date_Time");
    TAdmSortOrder Order = TAdmSortOrder::Descending;

    // A click on the column's header: it becomes ascending unless it was
    // ascending, then descending; every other column unsorted. True when the
    // column or the order changed (the query runs again).
    bool Click(const QString& column);
};

// The XML element of a field: its name with anything up to and including the first "." removed.
QString AdmJournalXmlElementName(const QString& fieldName);
// Writes the dataset's rows, first to last, as adm_acts_journal/rows/row with one
// element per named field in that order, each the field's text; an element whose
// field is NULL or empty is left out. The dataset's position is restored.
void WriteAdmJournalXml(TDataSet& dataSet, const QStringList& fieldNames, const QString& fileName);
// The page footer of the printed journal.
QString AdmJournalPrintFooter();
// Prints the dataset: the XML export as "<TempDir>/aa_journal.xml" made unique,
// the stylesheet of SYS/ADM_ACT_PRINT beside it as ".xsl" (required: an empty
// one stops with the control-variable error), both shown in the HTML preview
// with AdmJournalPrintFooter(); both files are removed however it ends.
void PrintAdmJournal(TDataSet& dataSet, const QStringList& fieldNames, const QString& tempDir);
