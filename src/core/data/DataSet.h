#pragma once

#include "core/Exceptions.h"
#include "core/data/RowFilter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QDate;
class QDateTime;
class TBcd;

// The in-memory dataset that the query and table wrappers, client datasets and
// grids share: named fields, rows held in memory, a current row that moves both
// ways, and the edit states of one row (Browse, Edit, Insert) with the pending
// values of that row. Where the rows come from and where a posted or deleted row
// goes is left to a descendant (InternalOpen, InternalPost, InternalDelete).

// A misuse of a dataset: a field that does not exist, a write outside the edit
// states, an operation on a closed or empty dataset.
ZELT_DECLARE_EXCEPTION(EDatabaseError, Exception);
// A silent exception: it stops the operation under way, and whoever catches it at
// the top shows nothing (the reason has been shown already, or there is none).
ZELT_DECLARE_EXCEPTION(EAbort, Exception);

// Field types, with the numbering of the dataset layer (the logs print their names
// by these codes, 15, 30 and 31 being the BLOB kinds).
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
    ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
    ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid
};

// "ftString", "ftInteger" ... for a field type.
QString FieldTypeName(TFieldType type);
// The type as the user reads it: "Строка", "Число", "Дата" ...
QString FieldTypeCaption(TFieldType type);
// Types that hold text of a limited length (varchar, char): the NULL-as-empty and
// empty-as-NULL rules of the wrappers apply to them.
bool IsStringFieldType(TFieldType type);
// Types that hold a number (integers, floats, decimals).
bool IsNumericFieldType(TFieldType type);
// Types held as bytes.
bool IsBlobFieldType(TFieldType type);

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// Options of Locate, added together.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// Identifies a row for as long as the dataset stays open; 0 is no row.
using TBookmark = quint64;

// What a descendant says about one column when it opens.
struct TFieldDef
{
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;       // characters of a text type; decimals (scale) of ftBCD
    int precision = 0;  // digits of ftBCD
    QString origin;     // table the column comes from, empty for an expression
    bool readOnly = false;
};

class TDataSet;

// One column of an open dataset. Reads and writes go to the dataset's current
// row (its pending values while the row is edited). Values are held as:
// QString for texts, GUIDs and decimals (ftBCD, ftVariant: the exact decimal
// text with "."), int or qint64 for integers, double for ftFloat and ftCurrency,
// bool, QDate, QTime, QDateTime (local time), QByteArray for BLOBs; NULL is an
// invalid QVariant.
class TField
{
public:
    TField(TDataSet& dataSet, int index, const TFieldDef& def);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return *m_dataSet; }
    // Position among the dataset's fields, from 0.
    int Index() const { return m_index; }
    const QString& FieldName() const { return m_def.name; }
    TFieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    int Precision() const { return m_def.precision; }
    // Table the column comes from (empty for an expression).
    const QString& Origin() const { return m_def.origin; }
    bool ReadOnly() const { return m_def.readOnly; }
    void SetReadOnly(bool readOnly) { m_def.readOnly = readOnly; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // The column caption; the field name unless set.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    // Number formats kept for the editors and grids that show the field.
    const QString& DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format) { m_displayFormat = format; }
    const QString& EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString& format) { m_editFormat = format; }
    // Characters an editor lets the user type; empty means any.
    const QString& ValidChars() const { return m_validChars; }
    void SetValidChars(const QString& chars) { m_validChars = chars; }
    bool IsValidChar(QChar ch) const { return m_validChars.isEmpty() || m_validChars.contains(ch); }
    bool IsBlob() const { return IsBlobFieldType(m_def.type); }

    // Text handlers: OnGetText gives the field's text (displayText: for showing,
    // else for editing); OnSetText takes a typed text in place of SetAsString.
    std::function<QString(const TField& field, bool displayText)> OnGetText;
    std::function<void(TField& field, const QString& text)> OnSetText;

    bool IsNull() const;
    // The value of the current row (NULL: an invalid QVariant).
    QVariant Value() const;
    // The value the current row had before the pending edit.
    QVariant OldValue() const;
    // NULL gives empty text, 0, false, an invalid date-time, zero.
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    TBcd AsBCD() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    // The text for editing and for showing (through OnGetText when set).
    QString Text() const;
    QString DisplayText() const;

    // Writes need the Edit or Insert state. A value that does not fit the field's
    // type raises EConvertError; an empty text or date is stored as NULL where
    // the dataset says so (see TDataSet::EmptyStringAsNull).
    void SetValue(const QVariant& value);
    void SetAsString(const QString& text);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsBCD(const TBcd& value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(const QDateTime& value);
    void SetAsBytes(const QByteArray& value);
    // A typed text: through OnSetText when set, else SetAsString.
    void SetText(const QString& text);
    void Clear();

private:
    friend class TDataSet;
    TDataSet* m_dataSet;
    int m_index;
    TFieldDef m_def;
    bool m_visible = true;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_validChars;
};

// Told by a dataset what changed, so that a view can follow it. An observer
// leaves every dataset it observes when it is destroyed, so that a dataset that
// outlives its views (reopened when its batch is saved, say) never tells a dead one.
class IDataSetObserver
{
public:
    IDataSetObserver() = default;
    // A copy observes nothing until it is added to a dataset of its own.
    IDataSetObserver(const IDataSetObserver&) {}
    IDataSetObserver& operator=(const IDataSetObserver&) { return *this; }
    virtual ~IDataSetObserver();
    // Everything changes: the dataset opens, closes or is re-read.
    virtual void DataSetAboutToReset(TDataSet&) {}
    virtual void DataSetReset(TDataSet&) {}
    virtual void RowAboutToBeInserted(TDataSet&, int /*row*/) {}
    virtual void RowInserted(TDataSet&, int /*row*/) {}
    virtual void RowAboutToBeRemoved(TDataSet&, int /*row*/) {}
    virtual void RowRemoved(TDataSet&, int /*row*/) {}
    // Values or the edit state of one row changed.
    virtual void RowChanged(TDataSet&, int /*row*/) {}
    virtual void CurrentRowChanged(TDataSet&, int /*row*/) {}
    virtual void DataSetDestroyed(TDataSet&) {}
    // True for an observer that must follow the rows even while the dataset's
    // controls are disabled (a second cursor over them, not a view).
    virtual bool FollowsWhileControlsDisabled() const { return false; }

private:
    friend class TDataSet;
    // The datasets this observer is registered with.
    std::vector<TDataSet*> m_observed;
};

// The row being written: the values before the edit (empty for a new row), the
// values to write, and which fields were assigned. A writer may put the values
// that the database gave back (defaults, generated keys) into values.
struct TRowChange
{
    bool inserting = false;
    QVector<QVariant> oldValues;
    QVector<QVariant> values;
    QVector<bool> changed;
};

class TDataSet
{
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // The component's name (logs name the dataset by it).
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    bool Active() const { return m_state != dsInactive; }
    // Opens (rows read, first row current) or closes (a pending edit is dropped).
    virtual void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return m_state; }

    // Fields exist while the dataset is open.
    int FieldCount() const { return int(m_fields.size()); }
    TField& Fields(int index) const;
    // nullptr when there is no field of that name (names compared ignoring case).
    TField* FindField(const QString& name) const;
    // Raises EDatabaseError "Поле '<name>' не найдено" for a name that is not a field.
    TField& FieldByName(const QString& name) const;
    QStringList FieldNames() const;
    // The current row as field name, value, field name, value ... in field order.
    QVariantList ArFieldValues() const;

    // Navigation; each first posts a pending edit (or drops it when nothing changed).
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by distance rows and answers how far it moved.
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    // Number of the current row from 1; 0 without rows.
    int RecNo() const { return m_current + 1; }
    void SetRecNo(int recNo);
    // Finds the first row whose key fields ("a;b") hold the key values (one value, or
    // a QVariantList with one per field) and makes it current; the current row stays
    // when none does. Texts compare with loCaseInsensitive ignoring case (Cyrillic
    // included) and with loPartialKey as prefixes; numbers and dates by value.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);

    TBookmark GetBookmark() const;
    // The bookmark of the row at a position (from 0) without moving there; 0 outside the rows.
    TBookmark BookmarkAt(int row) const;
    bool BookmarkValid(TBookmark bookmark) const;
    // Makes the bookmarked row current; raises EDatabaseError when it is gone.
    void GotoBookmark(TBookmark bookmark);

    // Edit states. Edit on an empty dataset inserts.
    void Edit();
    void Insert();
    void Append();
    // Writes the pending row (InternalPost) and returns to Browse; on failure the
    // dataset stays in its edit state with the values typed.
    void Post();
    void Cancel();
    // Deletes the current row (InternalDelete); in Insert state it cancels instead.
    void Delete();
    // Posts a pending edit that changed something, cancels one that did not.
    void CheckBrowseMode();
    // True when a field was written since Edit or Insert.
    bool Modified() const { return m_modified; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool CanModify() const { return Active() && !m_readOnly; }

    // Rows by position (from 0) without moving the current row, as the field gives
    // them (a pending edit shows in its own row); for views.
    QVariant ValueAt(int row, int field) const;
    bool IsNullAt(int row, int field) const;
    QString DisplayTextAt(int row, int field) const;
    // Position of the current row, -1 without rows.
    int CurrentRow() const { return m_current; }

    // The client-side restriction of the rows (the text as RowFilter.h reads it,
    // together with OnFilterRecord when it is set).
    // While Filtered is on and the text holds conditions, navigation, RecordCount,
    // ValueAt, Locate and bookmarks see only the rows that meet every condition;
    // rows posted or deleted meanwhile keep their place among all rows, and
    // lifting the restriction shows every row again in its order. Changing either
    // posts a pending edit and moves to the first row shown. A text that cannot
    // be read, or that names a field the open dataset lacks, raises EDatabaseError.
    const QString& Filter() const { return m_filter; }
    void SetFilter(const QString& filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);
    // True when a row's values (in field order) meet the filter: a text
    // compared with the field's text ignoring case ("*" standing for any run
    // of characters with = and <>; a date or time field compared by value with
    // a text that reads as one), a number by value, NULL holding for NULL and
    // for an empty text. NULL meets no other condition, and a field the
    // dataset lacks meets none.
    bool ConditionsHold(const TRowFilterExpr& conditions, const QVector<QVariant>& values) const;
    // The per-row filter: asked about each row (its values in field order)
    // while Filtered is on; a row it refuses is hidden like one the filter
    // text refuses. Setting it does not refilter: switch Filtered off and on.
    using TFilterRecordEvent = std::function<bool(const TDataSet& dataSet, const QVector<QVariant>& values)>;
    TFilterRecordEvent OnFilterRecord;
    // The text a value of the field reads as (as TField::AsString gives it).
    QString FieldValueText(const TField& field, const QVariant& value) const;

    // Text rules that the wrappers set. TrimStringFields: values of ftString fields are
    // read without trailing blanks. EmptyStringAsNull: an empty text written to an
    // ftString, ftFixedChar or ftWideString field is stored as NULL.
    bool TrimStringFields() const { return m_trimStrings; }
    void SetTrimStringFields(bool on) { m_trimStrings = on; }
    bool EmptyStringAsNull() const { return m_emptyAsNull; }
    void SetEmptyStringAsNull(bool on) { m_emptyAsNull = on; }

    // While disabled (counted), observers are not told anything; enabling tells
    // them to start afresh.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    void AddObserver(IDataSetObserver* observer);
    void RemoveObserver(IDataSetObserver* observer);

    // Events; a Before... handler stops the operation by throwing (EAbort for silence).
    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
    TDataSetNotifyEvent AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, AfterScroll;

protected:
    // Reads the rows: calls DefineFields once, then AppendRow per row.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Writes a posted row; may replace change.values by what the store gave back.
    virtual void InternalPost(TRowChange& change);
    // Removes a row from the store; values are the row's values.
    virtual void InternalDelete(const QVector<QVariant>& values);

    // For InternalOpen: the fields (names made unique as "name_1" ...; an empty name
    // becomes "COLUMN<n>") and the rows, values already in the field's form.
    void DefineFields(const std::vector<TFieldDef>& defs);
    void AppendRow(QVector<QVariant> values);
    // A row that keeps the bookmark it has elsewhere (a second cursor over another
    // dataset's rows answers that dataset's bookmarks).
    void AppendRow(QVector<QVariant> values, TBookmark bookmark);
    // Puts the rows that appendRows gives (through AppendRow) in place of those held,
    // the fields kept as they are, and keeps the current row where it still is.
    void ReplaceRows(const std::function<void()>& appendRows);
    // Every row held, also those the filter hides, in order: bookmark and values
    // (a pending edit not included).
    std::vector<std::pair<TBookmark, QVector<QVariant>>> HeldRows() const;
    // A value of any form turned into the form the field holds (see TField).
    QVariant ConvertForField(const TField& field, const QVariant& value) const;
    // The conditions of the filter text.
    const TRowFilterExpr& FilterConditions() const { return m_conditions; }
    // True when a row's values pass both the filter text and OnFilterRecord.
    bool RowPasses(const QVector<QVariant>& values) const;
    // True when Filtered is on and something restricts the rows.
    bool Restricting() const { return m_filtered && (!m_conditions.IsEmpty() || OnFilterRecord); }
    // Shows the rows the filter lets through after the filter changed, and
    // moves to the first; a descendant that keeps its rows itself shows them.
    virtual void Refilter();
    // True when the rows read at opening are restricted here (a descendant
    // that shows only the rows it lets through says no).
    virtual bool HidesFilteredRows() const { return true; }
    void CheckActive() const;

private:
    friend class TField;
    // A clone of every held row reads them here.
    friend class TDataSetClone;
    struct TRow
    {
        TBookmark id = 0;
        QVector<QVariant> values;
    };

    bool Editing() const { return m_state == dsEdit || m_state == dsInsert; }
    const QVariant& RawValue(int row, int field) const;
    QVariant ReadValue(int row, int field) const;
    void WriteValue(TField& field, const QVariant& value);
    void GoTo(int row, bool bof, bool eof);
    void StartInsert(int position);
    void ClearRows();
    bool RowMatches(int row, const std::vector<TField*>& fields, const QVariantList& values,
                    TLocateOptions options) const;
    // Makes the first row current after the rows were read anew.
    void ShowFromFirstRow();
    // Keeps every row aside and shows those that meet the conditions.
    void HideFilteredRows();
    // Shows every row again.
    void ShowAllRows();
    // Carries a posted row over to the rows kept aside.
    void KeepPostedRow(int row, bool inserted);

    // Tells each observer; one that an earlier one removed (or destroyed) while
    // being told is skipped.
    template <class F>
    void Notify(F&& f)
    {
        const auto observers = m_observers;
        for (IDataSetObserver* o : observers)
            if (Observes(o) && (m_disableCount == 0 || o->FollowsWhileControlsDisabled()))
                f(*o);
    }
    bool Observes(const IDataSetObserver* observer) const
    {
        return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
    }
    void Fire(const TDataSetNotifyEvent& event) { if (event) event(*this); }

    QString m_name;
    TDataSetState m_state = dsInactive;
    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<TRow> m_rows;
    // While rows are hidden by the filter: every row, in order (m_rows shows some).
    std::vector<TRow> m_allRows;
    bool m_hiding = false;
    QString m_filter;
    bool m_filtered = false;
    TRowFilterExpr m_conditions;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVector<QVariant> m_buffer;
    QVector<bool> m_changed;
    bool m_modified = false;
    TBookmark m_beforeInsert = 0;
    TBookmark m_nextId = 1;
    bool m_readOnly = false;
    bool m_trimStrings = false;
    bool m_emptyAsNull = false;
    int m_disableCount = 0;
    std::vector<IDataSetObserver*> m_observers;
};
