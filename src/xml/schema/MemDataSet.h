#pragma once

#include "core/Exceptions.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TMemDataSet;
class TRecordFilter;

// A dataset operation in the wrong state, an unknown field, a refused value.
ZELT_DECLARE_EXCEPTION(EMemDataSetError, Exception);
// A value that a unique index already holds in another record.
ZELT_DECLARE_EXCEPTION(EKeyViolation, EMemDataSetError);

enum class TMemFieldKind { Text, Memo, Integer, DateTime, Boolean, Nested };
enum class TMemDataSetState { Browse, Edit, Insert };

struct TMemRecordStore;

// One record: its values (an invalid QVariant is NULL), the records of its
// nested datasets and its identity, which a bookmark holds.
struct TMemRecord
{
    quint64 Serial = 0;
    std::vector<QVariant> Values;
    std::vector<std::shared_ptr<TMemRecordStore>> Nested;
};

struct TMemRecordStore
{
    std::vector<TMemRecord> Records;
};

// A column of a dataset. Its value is that of the dataset's current record.
class TMemField
{
public:
    QString Name;
    QString DisplayLabel;
    TMemFieldKind Kind = TMemFieldKind::Text;
    int Size = 0;
    bool ReadOnly = false;

    // Raised after the value changed.
    std::function<void(TMemField&)> OnChange;
    // Raised before a value is taken; throwing refuses it (the old one stays).
    std::function<void(TMemField&, const QVariant&)> OnValidate;

    int Index() const { return FIndex; }
    TMemDataSet* DataSet() const { return FDataSet; }
    // The dataset of a nested field (its records are those of the current record).
    TMemDataSet* NestedDataSet() const { return FNested.get(); }

    QVariant Value() const;
    bool IsNull() const;
    // NULL reads as empty; a date-time as "dd.MM.yyyy hh:mm:ss"; a Boolean as "True"/"False".
    QString AsString() const;
    // Needs the dataset in edit or insert state; a read-only field refuses.
    void SetValue(const QVariant& value);
    void SetAsString(const QString& value) { SetValue(value); }
    void Clear() { SetValue(QVariant()); }

private:
    friend class TMemDataSet;
    int FIndex = -1;
    TMemDataSet* FDataSet = nullptr;
    std::unique_ptr<TMemDataSet> FNested;
};

using TMemDataSetEvent = std::function<void(TMemDataSet&)>;

// An in-memory dataset of records with NULL values, nested datasets (a nested
// field holds, per record, the records of a dataset of its own), bookmarks,
// the states browse, edit and insert, one optional unique index and a filter.
//
// A nested dataset shows the records of its master's current record; it is
// put back into browse state (posted) before the master moves, posts or
// cancels. Its records are changed in place, apart from the master's state.
class TMemDataSet
{
public:
    TMemDataSet();
    ~TMemDataSet();
    TMemDataSet(const TMemDataSet&) = delete;
    TMemDataSet& operator=(const TMemDataSet&) = delete;

    // --- structure (only while the dataset holds no record) ---
    TMemField* AddField(const QString& name, TMemFieldKind kind, int size = 0);
    int FieldCount() const { return int(FFields.size()); }
    TMemField* FieldAt(int index) const { return FFields.at(index).get(); }
    TMemField* FindField(const QString& name) const;
    // Raises EMemDataSetError for an unknown name.
    TMemField* FieldByName(const QString& name) const;
    // The dataset whose nested field this is; nullptr at the top.
    TMemDataSet* Master() const { return FMaster; }
    TMemField* MasterField() const { return FMasterField; }

    // --- unique index on one field: no two records hold the same non-NULL value ---
    void SetUniqueIndex(const QString& name, const QString& fieldName);
    QString IndexName() const { return FIndexName; }

    // --- filter: "Field like 'pattern%'", "Field in ('a', 'b')", "Field = 'x'",
    // "Field = 3", "Field = true", joined by "and" / "or", "not", parentheses ---
    void SetFilter(const QString& text);
    QString Filter() const { return FFilterText; }
    void SetFiltered(bool value);
    bool Filtered() const { return FFiltered; }

    // --- navigation over the records the filter lets through ---
    TMemDataSetState State() const { return FState; }
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // 0-based among the records shown; -1 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    // Moves to the first record shown whose field holds the value; false when none (no move).
    bool Locate(const QStringList& fields, const QVariantList& values);

    using TBookmark = quint64;
    TBookmark Bookmark() const;
    // False when the record is gone.
    bool GotoBookmark(TBookmark bookmark);

    // --- editing ---
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts an edit or insert; nothing in browse state.
    void CheckBrowseMode();

    // --- events ---
    TMemDataSetEvent OnNewRecord, BeforeScroll, AfterScroll, BeforeCancel, AfterCancel, AfterPost,
        BeforeDelete, AfterDelete, BeforeInsert, AfterEdit;
    // Observers of every change of records, values or position (the item-model
    // adapter); the answer identifies the observer for its removal.
    int AddObserver(std::function<void()> observer);
    void RemoveObserver(int id);
    // Sets the field to `to` in every record holding `from` (text compared), the
    // records of every master record included, without moving and without the
    // field's events; records being edited or inserted are changed too. Answers
    // the bookmarks of the records changed.
    std::vector<quint64> ReplaceEverywhere(TMemField* field, const QVariant& from, const QVariant& to);
    // Gives the value back to those of the records that still hold NULL there.
    void RestoreEverywhere(TMemField* field, const std::vector<quint64>& records, const QVariant& value);
    // The value of a field of the record shown at that position, read without moving.
    QVariant ValueAt(int recNo, int fieldIndex) const;

private:
    friend class TMemField;
    void ForEachRecordEverywhere(const std::function<void(TMemRecord&)>& action);
    TMemRecord* CurrentRecord();
    const TMemRecord* CurrentRecord() const;
    std::vector<TMemRecord>& Records() const;
    bool Visible(int raw) const;
    void MoveTo(int raw);
    void RebindNested();
    void PostNested();
    void Notify();
    TMemRecord NewRecord() const;
    void CheckUnique(const TMemRecord& record, int rawSelf) const;
    void SetFieldValue(TMemField& field, const QVariant& value);
    int RawOfVisible(int recNo) const;

    std::vector<std::unique_ptr<TMemField>> FFields;
    TMemDataSet* FMaster = nullptr;
    TMemField* FMasterField = nullptr;
    std::shared_ptr<TMemRecordStore> FOwnStore;
    std::shared_ptr<TMemRecordStore> FStore;
    TMemRecord FBuffer;
    TMemDataSetState FState = TMemDataSetState::Browse;
    int FCurrent = -1;
    bool FBof = true;
    bool FEof = true;
    quint64 FNextSerial = 1;
    QString FIndexName;
    int FIndexField = -1;
    QString FFilterText;
    bool FFiltered = false;
    std::unique_ptr<TRecordFilter> FFilter;
    std::vector<std::pair<int, std::function<void()>>> FObservers;
    int FNextObserver = 1;
};

// A filter expression evaluated over the values of one record.
class TRecordFilter
{
public:
    // Raises EMemDataSetError for text it does not understand.
    explicit TRecordFilter(const QString& text);
    ~TRecordFilter();
    // The value of a field by name for the record being tested.
    using TValueOf = std::function<QVariant(const QString& field)>;
    bool Matches(const TValueOf& valueOf) const;

    struct TNode;

private:
    std::unique_ptr<TNode> FRoot;
};
