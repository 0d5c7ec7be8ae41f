/*
 * Keeps records in memory behind a cursor, with master-detail nesting, filtering and change
 * events. Append and Edit open a buffer that field values go to, and Post moves it into the record
 * store or Cancel drops it; moving the cursor posts an open buffer first. A nested dataset is one
 * object whose store is switched to that of the master's current record whenever the master moves.
 * Filter text is parsed into a tree once and evaluated for a record each time its visibility is
 * asked, so positions seen by callers differ from raw indexes.
 */
#include "xml/schema/MemDataSet.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace {

void Fail(const QString& text)
{
    throw EMemDataSetError(text);
}

// An invalid QVariant is NULL here, and two NULLs count as the same.
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

} // namespace

// --- TMemField ---

QVariant TMemField::Value() const
{
    // While a record is being edited or inserted this reads the buffer, so new values are seen
    // before Post.
    const TMemRecord* record = FDataSet->CurrentRecord();
    return record ? record->Values.at(FIndex) : QVariant();
}

bool TMemField::IsNull() const
{
    // Empty text is a valid value and therefore not NULL, although AsString returns an empty
    // string for both.
    return !Value().isValid();
}

QString TMemField::AsString() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return QString();
    switch (Kind) {
    case TMemFieldKind::DateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case TMemFieldKind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

void TMemField::SetValue(const QVariant& value)
{
    FDataSet->SetFieldValue(*this, value);
}

// --- TMemDataSet ---

TMemDataSet::TMemDataSet()
    : FOwnStore(std::make_shared<TMemRecordStore>()), FStore(FOwnStore)
{
}

TMemDataSet::~TMemDataSet() = default;

// Fields are fixed before the first record, because records size their value lists by the field
// count when they are created. The returned pointer stays valid as more fields are added, since
// the list holds pointers.
TMemField* TMemDataSet::AddField(const QString& name, TMemFieldKind kind, int size)
{
    if (!Records().empty() || FState != TMemDataSetState::Browse)
        Fail(QStringLiteral("Поле %1 не может быть добавлено в набор с записями").arg(name));
    if (FindField(name))
        Fail(QStringLiteral("Поле %1 уже есть в наборе").arg(name));
    auto field = std::make_unique<TMemField>();
    field->Name = name;
    field->DisplayLabel = name;
    field->Kind = kind;
    field->Size = size;
    // The position doubles as the slot in a record's Values and Nested lists.
    field->FIndex = int(FFields.size());
    field->FDataSet = this;
    // The nested dataset is created once with the field and serves all master records in turn;
    // RebindNested gives it the right store.
    if (kind == TMemFieldKind::Nested) {
        field->FNested = std::make_unique<TMemDataSet>();
        field->FNested->FMaster = this;
        field->FNested->FMasterField = field.get();
    }
    FFields.push_back(std::move(field));
    return FFields.back().get();
}

TMemField* TMemDataSet::FindField(const QString& name) const
{
    for (const auto& field : FFields)
        if (field->Name.compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TMemField* TMemDataSet::FieldByName(const QString& name) const
{
    TMemField* field = FindField(name);
    if (!field)
        Fail(QStringLiteral("Поле %1 не найдено").arg(name));
    return field;
}

// There is one index at a time, and a second call replaces it. Records already present are not
// checked; the rule applies from the next Post.
void TMemDataSet::SetUniqueIndex(const QString& name, const QString& fieldName)
{
    FIndexField = FieldByName(fieldName)->Index();
    FIndexName = name;
}

void TMemDataSet::SetFilter(const QString& text)
{
    // Parsing comes first: a syntax error throws before the old filter or its text is changed.
    // Blank text removes the filter.
    FFilter = text.trimmed().isEmpty() ? nullptr : std::make_unique<TRecordFilter>(text);
    FFilterText = text;
    // Applying the filter again moves the cursor off a record that the new text hides.
    if (FFiltered)
        SetFiltered(true);
}

void TMemDataSet::SetFiltered(bool value)
{
    CheckBrowseMode();
    FFiltered = value;
    // The cursor stays if its record is still visible, otherwise it goes to the first visible one.
    if (Visible(FCurrent))
        Notify();
    else
        First();
}

std::vector<TMemRecord>& TMemDataSet::Records() const
{
    // For a nested dataset this store is shared with the master record, so changes land in the
    // master's data directly.
    return FStore->Records;
}

bool TMemDataSet::Visible(int raw) const
{
    const auto& records = Records();
    // An index outside the store counts as invisible, which lets callers pass -1 for "no record".
    if (raw < 0 || raw >= int(records.size()))
        return false;
    if (!FFiltered || !FFilter)
        return true;
    const TMemRecord& record = records[raw];
    // Names are resolved during evaluation, so a filter on an unknown field throws here and not in
    // SetFilter.
    return FFilter->Matches([&](const QString& name) {
        const TMemField* field = FindField(name);
        if (!field)
            Fail(QStringLiteral("Поле %1 не найдено").arg(name));
        return record.Values.at(field->Index());
    });
}

int TMemDataSet::RecordCount() const
{
    int count = 0;
    for (int i = 0; i < int(Records().size()); ++i)
        count += Visible(i) ? 1 : 0;
    return count;
}

// Counts from 0 among visible records. With raw records 0 to 3 and record 1 hidden, raw 3 has
// number 2. A record being inserted is numbered after all the visible ones.
int TMemDataSet::RecNo() const
{
    if (FState == TMemDataSetState::Insert)
        return RecordCount();
    if (!Visible(FCurrent))
        return -1;
    int recNo = 0;
    for (int i = 0; i < FCurrent; ++i)
        recNo += Visible(i) ? 1 : 0;
    return recNo;
}

int TMemDataSet::RawOfVisible(int recNo) const
{
    // The counter advances only on visible records, because the second condition is skipped for
    // hidden ones.
    for (int i = 0, n = 0; i < int(Records().size()); ++i)
        if (Visible(i) && n++ == recNo)
            return i;
    return -1;
}

void TMemDataSet::SetRecNo(int recNo)
{
    const int raw = RawOfVisible(recNo);
    if (raw >= 0)
        MoveTo(raw);
}

TMemRecord* TMemDataSet::CurrentRecord()
{
    // The pointer refers to the buffer or into the record vector, so it must not be kept across a
    // post, an insertion or a deletion.
    if (FState != TMemDataSetState::Browse)
        return &FBuffer;
    return (FCurrent >= 0 && FCurrent < int(Records().size())) ? &Records()[FCurrent] : nullptr;
}

const TMemRecord* TMemDataSet::CurrentRecord() const
{
    return const_cast<TMemDataSet*>(this)->CurrentRecord();
}

// Reads the stored record, so changes still in the buffer are not seen here.
QVariant TMemDataSet::ValueAt(int recNo, int fieldIndex) const
{
    const int raw = RawOfVisible(recNo);
    return raw < 0 ? QVariant() : Records()[raw].Values.at(fieldIndex);
}

// Runs the action on this dataset's records under all master records, not just the current one.
// The changes bypass validation, change events and the unique index, and observers of the whole
// chain are told afterwards.
void TMemDataSet::ForEachRecordEverywhere(const std::function<void(TMemRecord&)>& action)
{
    // The chain runs from the outermost master down to this dataset, so level + 1 names the nested
    // field to descend through.
    std::vector<TMemDataSet*> chain;
    for (TMemDataSet* ds = this; ds; ds = ds->FMaster)
        chain.insert(chain.begin(), ds);
    std::function<void(TMemRecord&, size_t)> visit = [&](TMemRecord& record, size_t level) {
        if (level + 1 == chain.size()) {
            action(record);
            return;
        }
        const auto& nested = record.Nested.at(chain[level + 1]->FMasterField->Index());
        if (nested)
            for (TMemRecord& inner : nested->Records)
                visit(inner, level + 1);
    };
    for (TMemRecord& record : chain.front()->Records())
        visit(record, 0);
    // Open buffers are separate copies, and an inserted record is not in a store yet, so they are
    // visited too. An edited record is thus met twice, and its buffer shares the nested stores;
    // the action must bear being repeated.
    for (size_t level = 0; level < chain.size(); ++level)
        if (chain[level]->FState != TMemDataSetState::Browse)
            visit(chain[level]->FBuffer, level);
    for (TMemDataSet* ds : chain)
        ds->Notify();
}

std::vector<TMemDataSet::TBookmark> TMemDataSet::ReplaceEverywhere(TMemField* field, const QVariant& from,
                                                                   const QVariant& to)
{
    // Values are compared as text, so the number 5 and the text "5" match.
    const QString fromText = from.toString();
    std::vector<TBookmark> changed;
    ForEachRecordEverywhere([&](TMemRecord& record) {
        QVariant& value = record.Values.at(field->Index());
        if (value.isValid() && value.toString() == fromText) {
            value = to;
            // The serials allow RestoreEverywhere to find the same records later. A record that is
            // also open for editing may be listed twice.
            changed.push_back(record.Serial);
        }
    });
    return changed;
}

void TMemDataSet::RestoreEverywhere(TMemField* field, const std::vector<TBookmark>& records, const QVariant& value)
{
    ForEachRecordEverywhere([&](TMemRecord& record) {
        QVariant& current = record.Values.at(field->Index());
        // Only listed records that are still NULL get the value back, so one that received another
        // value in the meantime keeps it. This reverses ReplaceEverywhere when that had written
        // NULL.
        if (!current.isValid() && std::find(records.begin(), records.end(), record.Serial) != records.end())
            current = value;
    });
}

int TMemDataSet::AddObserver(std::function<void()> observer)
{
    FObservers.emplace_back(FNextObserver, std::move(observer));
    // The number returned is the one just stored with the observer; the counter moves on only
    // afterwards.
    return FNextObserver++;
}

void TMemDataSet::RemoveObserver(int id)
{
    FObservers.erase(std::remove_if(FObservers.begin(), FObservers.end(), [id](const auto& o) { return o.first == id; }),
                     FObservers.end());
}

void TMemDataSet::Notify()
{
    // A copy: an observer may remove itself.
    const auto observers = FObservers;
    // Working on the copy also means that an observer removed during this round may still be
    // called once.
    for (const auto& observer : observers)
        observer.second();
}

// Has to run before the master's current record changes, while the nested datasets are still bound
// to the record that their edits belong to.
void TMemDataSet::PostNested()
{
    for (const auto& field : FFields)
        if (field->FNested)
            field->FNested->CheckBrowseMode();
}

void TMemDataSet::RebindNested()
{
    // During an edit or insertion this is the buffer, so a new master record offers its own empty
    // nested stores at once.
    TMemRecord* record = CurrentRecord();
    for (const auto& field : FFields) {
        TMemDataSet* nested = field->FNested.get();
        if (!nested)
            continue;
        // An open nested buffer is given up here without posting, which is why callers settle the
        // nested datasets beforehand.
        nested->FState = TMemDataSetState::Browse;
        // Without a master record the nested dataset falls back to its own store, which is emptied
        // so that no detail rows show.
        nested->FStore = record ? record->Nested.at(field->Index()) : nested->FOwnStore;
        if (!record)
            nested->FOwnStore->Records.clear();
        nested->FCurrent = -1;
        nested->FBof = nested->FEof = true;
        for (int i = 0; i < int(nested->Records().size()); ++i)
            if (nested->Visible(i)) {
                nested->FCurrent = i;
                nested->FBof = true;
                nested->FEof = false;
                break;
            }
        // The levels below hang on the record just chosen, so they are rebound in turn.
        nested->RebindNested();
        nested->Notify();
    }
}

void TMemDataSet::MoveTo(int raw)
{
    // Posting comes before the comparison because it may itself change the state of the cursor. If
    // it throws, the cursor does not move.
    CheckBrowseMode();
    if (raw == FCurrent)
        return;
    // The order matters: the handler and the nested posts still see the old record, and only then
    // does the index change and the nested datasets follow.
    if (BeforeScroll)
        BeforeScroll(*this);
    PostNested();
    FCurrent = raw;
    RebindNested();
    if (AfterScroll)
        AfterScroll(*this);
    Notify();
}

void TMemDataSet::First()
{
    int raw = 0;
    while (raw < int(Records().size()) && !Visible(raw))
        ++raw;
    // An index of -1 means no visible record. The end flag is then set as well, so a loop from
    // First to Eof does not run at all.
    MoveTo(raw < int(Records().size()) ? raw : -1);
    FBof = true;
    FEof = FCurrent < 0;
}

// Mirror of First: with no visible record the index runs down to -1 and both flags are set.
void TMemDataSet::Last()
{
    int raw = int(Records().size()) - 1;
    while (raw >= 0 && !Visible(raw))
        --raw;
    MoveTo(raw);
    FEof = true;
    FBof = FCurrent < 0;
}

void TMemDataSet::Next()
{
    CheckBrowseMode();
    int raw = FCurrent + 1;
    while (raw < int(Records().size()) && !Visible(raw))
        ++raw;
    FBof = false;
    // At the end the cursor stays on the last record and only the flag changes. With two records,
    // the second Next after First leaves index 1 and sets Eof.
    if (raw >= int(Records().size())) {
        FEof = true;
        return;
    }
    MoveTo(raw);
    FEof = false;
}

void TMemDataSet::Prior()
{
    CheckBrowseMode();
    int raw = FCurrent - 1;
    while (raw >= 0 && !Visible(raw))
        --raw;
    FEof = false;
    // As in Next, running out of records sets the flag and leaves the cursor where it was.
    if (raw < 0) {
        FBof = true;
        return;
    }
    MoveTo(raw);
    FBof = false;
}

bool TMemDataSet::Locate(const QStringList& fields, const QVariantList& values)
{
    CheckBrowseMode();
    std::vector<int> indexes;
    for (const QString& name : fields)
        indexes.push_back(FieldByName(name)->Index());
    for (int raw = 0; raw < int(Records().size()); ++raw) {
        if (!Visible(raw))
            continue;
        bool all = true;
        for (int i = 0; i < int(indexes.size()) && all; ++i) {
            const QVariant& have = Records()[raw].Values.at(indexes[i]);
            // Comparison is by text, and a NULL field matches nothing. A value missing from the
            // list reads as empty text.
            all = have.isValid() && have.toString() == values.value(i).toString();
        }
        if (all) {
            MoveTo(raw);
            FBof = FEof = false;
            return true;
        }
    }
    // The cursor has not moved, although an open edit was posted at the start.
    return false;
}

// The serial stays with its record when others are inserted or deleted, while a raw index would
// shift.
TMemDataSet::TBookmark TMemDataSet::Bookmark() const
{
    const TMemRecord* record = CurrentRecord();
    return record ? record->Serial : 0;
}

bool TMemDataSet::GotoBookmark(TBookmark bookmark)
{
    for (int raw = 0; raw < int(Records().size()); ++raw)
        if (Records()[raw].Serial == bookmark) {
            MoveTo(raw);
            FBof = FEof = false;
            return true;
        }
    return false;
}

TMemRecord TMemDataSet::NewRecord() const
{
    TMemRecord record;
    // The counter belongs to the dataset object, which a nested field shares between all master
    // records, so serials do not repeat from one master record to another.
    record.Serial = const_cast<TMemDataSet*>(this)->FNextSerial++;
    record.Values.resize(FFields.size());
    record.Nested.resize(FFields.size());
    // Each nested field starts with an empty store of its own; the slots of other fields stay
    // null.
    for (const auto& field : FFields)
        if (field->FNested)
            record.Nested[field->Index()] = std::make_shared<TMemRecordStore>();
    return record;
}

void TMemDataSet::Append()
{
    // Without an owner the record would go into the fallback store that RebindNested clears. A
    // master record still being inserted is sufficient, which is what loading nested repeats
    // relies on.
    if (FMaster && !FMaster->CurrentRecord())
        Fail(QStringLiteral("У вложенного набора %1 нет записи-владельца").arg(FMasterField->Name));
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    if (BeforeScroll)
        BeforeScroll(*this);
    PostNested();
    FBuffer = NewRecord();
    // New records go to the end: the index points one past the last record until Post.
    FCurrent = int(Records().size());
    FState = TMemDataSetState::Insert;
    FBof = FEof = false;
    // Rebinding follows the change of state, because only then does CurrentRecord return the new
    // buffer. OnNewRecord comes later still, so its handler can set fields and fill nested
    // datasets.
    RebindNested();
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterScroll)
        AfterScroll(*this);
    Notify();
}

void TMemDataSet::Edit()
{
    if (FState != TMemDataSetState::Browse)
        return;
    // Editing an empty dataset starts a new record instead.
    if (!CurrentRecord()) {
        Append();
        return;
    }
    // The copy keeps the serial, so bookmarks stay valid after Post. Its nested stores are shared
    // with the original, so the nested datasets need no rebinding.
    FBuffer = *CurrentRecord();
    FState = TMemDataSetState::Edit;
    if (AfterEdit)
        AfterEdit(*this);
    Notify();
}

// The record being edited is excluded by its raw index; an insertion passes -1 and is compared
// with all. NULL may repeat. Hidden records count too, but a nested dataset is checked only within
// its current master record.
void TMemDataSet::CheckUnique(const TMemRecord& record, int rawSelf) const
{
    if (FIndexField < 0)
        return;
    const QVariant& value = record.Values.at(FIndexField);
    if (!value.isValid())
        return;
    for (int raw = 0; raw < int(Records().size()); ++raw)
        if (raw != rawSelf && SameValue(Records()[raw].Values.at(FIndexField), value))
            throw EKeyViolation(QStringLiteral("Нарушение уникальности индекса %1: %2").arg(FIndexName, value.toString()));
}

void TMemDataSet::Post()
{
    if (FState == TMemDataSetState::Browse)
        return;
    // Nested edits are posted and the key is checked before the store is touched. If either
    // throws, this dataset stays in its edit state with the buffer intact.
    PostNested();
    CheckUnique(FBuffer, FState == TMemDataSetState::Edit ? FCurrent : -1);
    if (FState == TMemDataSetState::Insert) {
        // The index is limited to the current size, so the insertion cannot go past the end if the
        // store has shrunk.
        FCurrent = std::min(FCurrent, int(Records().size()));
        Records().insert(Records().begin() + FCurrent, std::move(FBuffer));
    } else {
        Records()[FCurrent] = std::move(FBuffer);
    }
    FBuffer = TMemRecord();
    FState = TMemDataSetState::Browse;
    // The current record is now the stored one. The nested datasets are bound to it again and
    // stand on their first visible record.
    RebindNested();
    if (AfterPost)
        AfterPost(*this);
    Notify();
}

void TMemDataSet::Cancel()
{
    if (FState == TMemDataSetState::Browse)
        return;
    // The handler still sees the buffer that is about to be dropped.
    if (BeforeCancel)
        BeforeCancel(*this);
    for (const auto& field : FFields)
        if (field->FNested)
            field->FNested->Cancel();
    // Remembered before the state is reset, because only a dropped insertion has to find a new
    // position. After an edit the index already points to the stored record.
    const bool inserting = FState == TMemDataSetState::Insert;
    FBuffer = TMemRecord();
    FState = TMemDataSetState::Browse;
    if (inserting) {
        // With three records an insertion stood at 3, so cancelling returns to 2, or further back
        // if that one is hidden.
        FCurrent = std::min(FCurrent, int(Records().size()) - 1);
        while (FCurrent >= 0 && !Visible(FCurrent))
            --FCurrent;
        FEof = FBof = FCurrent < 0;
    }
    RebindNested();
    if (AfterCancel)
        AfterCancel(*this);
    Notify();
}

void TMemDataSet::Delete()
{
    // A record not yet posted is in no store, so dropping the buffer is all that deletion needs.
    if (FState == TMemDataSetState::Insert) {
        Cancel();
        return;
    }
    if (FState == TMemDataSetState::Edit)
        Cancel();
    if (!CurrentRecord())
        Fail(QStringLiteral("Нет записи для удаления"));
    if (BeforeDelete)
        BeforeDelete(*this);
    PostNested();
    Records().erase(Records().begin() + FCurrent);
    // After the erase the same index names the following record. Deleting 1 of 0, 1, 2 leaves the
    // cursor on the former 2; deleting 2 finds nothing ahead and goes back to 1.
    int raw = FCurrent;
    while (raw < int(Records().size()) && !Visible(raw))
        ++raw;
    if (raw >= int(Records().size())) {
        raw = FCurrent - 1;
        while (raw >= 0 && !Visible(raw))
            --raw;
    }
    FCurrent = raw;
    FBof = FEof = FCurrent < 0;
    RebindNested();
    if (AfterDelete)
        AfterDelete(*this);
    Notify();
}

// Used before operations that need a settled record. A key violation from Post passes through and
// stops the caller.
void TMemDataSet::CheckBrowseMode()
{
    if (FState != TMemDataSetState::Browse)
        Post();
}

void TMemDataSet::SetFieldValue(TMemField& field, const QVariant& value)
{
    if (FState == TMemDataSetState::Browse)
        Fail(QStringLiteral("Набор данных не в режиме редактирования (поле %1)").arg(field.Name));
    if (field.ReadOnly)
        Fail(QStringLiteral("Поле %1 нельзя изменить").arg(field.Name));
    if (field.Kind == TMemFieldKind::Nested)
        Fail(QStringLiteral("Вложенному набору %1 нельзя присвоить значение").arg(field.Name));
    QVariant stored;
    // Empty text becomes NULL except in Text and Memo fields, which keep it as empty text. For an
    // Integer field "" gives NULL, "12" gives 12 and "x" is refused.
    if (value.isValid() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty()
                             && field.Kind != TMemFieldKind::Text && field.Kind != TMemFieldKind::Memo)) {
        switch (field.Kind) {
        case TMemFieldKind::Integer: {
            bool ok = false;
            stored = value.toInt(&ok);
            if (!ok)
                Fail(QStringLiteral("\"%1\" не целое число (поле %2)").arg(value.toString(), field.Name));
            break;
        }
        case TMemFieldKind::DateTime:
            stored = value.toDateTime();
            break;
        case TMemFieldKind::Boolean:
            // For text, Qt takes "", "0" and "false" as false and other text as true; the empty
            // case was already turned into NULL.
            stored = value.toBool();
            break;
        default:
            stored = value.toString();
        }
    }
    // The handler receives the converted value and can refuse it by throwing, since the buffer is
    // still unchanged. OnChange runs once the new value can be read.
    if (field.OnValidate)
        field.OnValidate(field, stored);
    FBuffer.Values.at(field.Index()) = stored;
    if (field.OnChange)
        field.OnChange(field);
    Notify();
}

// --- TRecordFilter ---

struct TRecordFilter::TNode
{
    enum Kind { And, Or, Not, Equal, NotEqual, Like, In } kind = Equal;
    // Not uses the left branch only; comparisons use neither.
    std::unique_ptr<TNode> left, right;
    QString field;
    // Holds one literal for Equal and NotEqual and the whole list for In; Like keeps its text in
    // pattern instead.
    QVariantList values;
    QRegularExpression pattern;
};

namespace {

// Recursive descent with one method per level of precedence: Or calls And, which calls Factor. So
// a = 1 or b = 2 and not c = 3 is read as a = 1 or (b = 2 and (not c = 3)).
class TFilterParser
{
public:
    explicit TFilterParser(const QString& text) : FText(text) {}

    std::unique_ptr<TRecordFilter::TNode> Parse()
    {
        auto node = Or();
        SkipBlanks();
        // Text left after a complete expression is an error, so a filter is not silently cut
        // short.
        if (FPos < FText.size())
            Error();
        return node;
    }

private:
    using TNode = TRecordFilter::TNode;

    [[noreturn]] void Error() const
    {
        // The position is reported counting from 1.
        throw EMemDataSetError(QStringLiteral("Ошибка в фильтре \"%1\" в позиции %2").arg(FText).arg(FPos + 1));
    }

    void SkipBlanks()
    {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
    }

    // The next word (letters, digits, "_") without taking it.
    QString PeekWord()
    {
        SkipBlanks();
        int end = FPos;
        while (end < FText.size() && (FText[end].isLetterOrNumber() || FText[end] == QLatin1Char('_')))
            ++end;
        return FText.mid(FPos, end - FPos);
    }

    bool TakeWord(const char* word)
    {
        const QString next = PeekWord();
        // The whole word is compared, so a field called "order" is not mistaken for "or". Case
        // does not matter.
        if (next.compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        FPos += next.size();
        return true;
    }

    bool TakeChar(QChar c)
    {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }

    std::unique_ptr<TNode> Binary(TNode::Kind kind, std::unique_ptr<TNode> left, std::unique_ptr<TNode> right)
    {
        auto node = std::make_unique<TNode>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    std::unique_ptr<TNode> Or()
    {
        auto node = And();
        // The tree so far becomes the left branch, so a chain groups from the left.
        while (TakeWord("or"))
            node = Binary(TNode::Or, std::move(node), And());
        return node;
    }

    std::unique_ptr<TNode> And()
    {
        auto node = Factor();
        while (TakeWord("and"))
            node = Binary(TNode::And, std::move(node), Factor());
        return node;
    }

    std::unique_ptr<TNode> Factor()
    {
        // Binds to the next factor alone; a longer expression needs brackets.
        if (TakeWord("not"))
            return Binary(TNode::Not, Factor(), nullptr);
        if (TakeChar(QLatin1Char('('))) {
            auto node = Or();
            if (!TakeChar(QLatin1Char(')')))
                Error();
            return node;
        }
        auto node = std::make_unique<TNode>();
        node->field = PeekWord();
        if (node->field.isEmpty())
            Error();
        FPos += node->field.size();
        if (TakeWord("like")) {
            node->kind = TNode::Like;
            QString regex;
            // The wildcards are translated and everything else is escaped. 'A_%' becomes "A..*"
            // and, being anchored at both ends, matches "AB" and "ABC" but not "A".
            for (QChar c : Literal().toString())
                regex += c == QLatin1Char('%') ? QStringLiteral(".*")
                         : c == QLatin1Char('_') ? QStringLiteral(".")
                                                 : QRegularExpression::escape(QString(c));
            node->pattern = QRegularExpression(QRegularExpression::anchoredPattern(regex),
                                               QRegularExpression::DotMatchesEverythingOption);
        } else if (TakeWord("in")) {
            node->kind = TNode::In;
            if (!TakeChar(QLatin1Char('(')))
                Error();
            do
                node->values << Literal();
            while (TakeChar(QLatin1Char(',')));
            if (!TakeChar(QLatin1Char(')')))
                Error();
        } else if (TakeChar(QLatin1Char('='))) {
            node->kind = TNode::Equal;
            node->values << Literal();
        } else if (TakeChar(QLatin1Char('<')) && TakeChar(QLatin1Char('>'))) {
            node->kind = TNode::NotEqual;
            node->values << Literal();
        } else {
            Error();
        }
        return node;
    }

    // A quoted text ('' for a quote), a number, true, false or null (an invalid QVariant).
    QVariant Literal()
    {
        SkipBlanks();
        if (TakeChar(QLatin1Char('\''))) {
            QString text;
            for (;;) {
                if (FPos >= FText.size())
                    Error();
                const QChar c = FText[FPos++];
                // A quote followed by another stands for one quote, so 'it''s' gives it's. A
                // single quote ends the text.
                if (c != QLatin1Char('\'')) {
                    text += c;
                } else if (FPos < FText.size() && FText[FPos] == QLatin1Char('\'')) {
                    text += c;
                    ++FPos;
                } else {
                    return text;
                }
            }
        }
        if (TakeWord("true"))
            return true;
        if (TakeWord("false"))
            return false;
        if (TakeWord("null"))
            return QVariant();
        int end = FPos;
        while (end < FText.size() && (FText[end].isDigit() || FText[end] == QLatin1Char('-') || FText[end] == QLatin1Char('.')))
            ++end;
        if (end == FPos)
            Error();
        // The number stays text, because ValueEquals compares it that way: an Integer field
        // holding 1 equals 1 but not 1.0.
        const QString number = FText.mid(FPos, end - FPos);
        FPos = end;
        return number;
    }

    QString FText;
    int FPos = 0;
};

// Field value and literal alike: NULL only equals null, a Boolean compares as one, the rest as text.
bool ValueEquals(const QVariant& value, const QVariant& literal)
{
    if (!literal.isValid() || !value.isValid())
        return literal.isValid() == value.isValid();
    // A Boolean field is compared by truth value. A text field against true or false must also
    // spell the word: "True" equals true, while "1" does not.
    if (literal.typeId() == QMetaType::Bool || value.typeId() == QMetaType::Bool)
        return value.toBool() == literal.toBool()
               && (value.typeId() == QMetaType::Bool || value.toString().compare(literal.toString(), Qt::CaseInsensitive) == 0);
    // Blanks around a quoted number are ignored for Integer fields, so ' 5 ' equals 5.
    if (value.typeId() == QMetaType::Int && literal.typeId() == QMetaType::QString)
        return value.toString() == literal.toString().trimmed();
    return value.toString() == literal.toString();
}

bool Evaluate(const TRecordFilter::TNode& node, const TRecordFilter::TValueOf& valueOf)
{
    using TNode = TRecordFilter::TNode;
    switch (node.kind) {
    case TNode::And:
        // The right side is skipped when the left decides, so an unknown field name there goes
        // unnoticed for that record.
        return Evaluate(*node.left, valueOf) && Evaluate(*node.right, valueOf);
    case TNode::Or:
        return Evaluate(*node.left, valueOf) || Evaluate(*node.right, valueOf);
    case TNode::Not:
        return !Evaluate(*node.left, valueOf);
    case TNode::Equal:
        return ValueEquals(valueOf(node.field), node.values.first());
    case TNode::NotEqual:
        // Unlike in SQL, a NULL field satisfies <> 5; comparing with <> null selects the fields
        // that have a value.
        return !ValueEquals(valueOf(node.field), node.values.first());
    case TNode::Like: {
        const QVariant value = valueOf(node.field);
        // NULL matches no pattern, not even '%'.
        return value.isValid() && node.pattern.match(value.toString()).hasMatch();
    }
    case TNode::In: {
        const QVariant value = valueOf(node.field);
        // A null in the list matches a NULL field.
        return std::any_of(node.values.begin(), node.values.end(),
                           [&](const QVariant& literal) { return ValueEquals(value, literal); });
    }
    }
    return false;
}

} // namespace

TRecordFilter::TRecordFilter(const QString& text)
    : FRoot(TFilterParser(text).Parse())
{
}

// Defined here because the node type is complete only in this source file, and deleting the tree
// requires that.
TRecordFilter::~TRecordFilter() = default;

// The caller supplies the values by field name, so the filter itself knows nothing of records;
// Visible passes in those of the record it tests.
bool TRecordFilter::Matches(const TValueOf& valueOf) const
{
    return Evaluate(*FRoot, valueOf);
}
