/*
 * Decides row by row whether a dataset record is shown, from the texts typed into the registered
 * filter boxes. The handler set by InstallOn sends each record to RecordPasses, which looks up the
 * field of each box and leaves the text comparison to FltTextPasses. A list of counted
 * suspensions, shared with EnableFilter, lets callers rebuild boxes without refiltering at each
 * step. Each suspending call needs its resuming call, and the one that brings the count to zero
 * may filter the rows again.
 */
#include "editing/controls/FltManager.h"

#include "core/data/DataSet.h"

#include <algorithm>

namespace {

const QString EmptyText = QStringLiteral("<Пусто>");
const QString FilledText = QStringLiteral("<Не пусто>");

// Fields whose box compares the text shown rather than the value.
bool ComparesDisplayText(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftFixedChar || type == ftDate || type == ftTime
        || type == ftDateTime;
}

} // namespace

bool IsUnfilterableFieldType(int type)
{
    switch (TFieldType(type)) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftCursor: case ftADT: case ftArray: case ftReference: case ftDataSet:
    case ftOraBlob: case ftOraClob:
        return true;
    default:
        return false;
    }
}

// The special texts are tried first, but a failed match falls through to the word search, so
// "<Пусто>" against a filled value looks for that literal text. With "!=ab|cd" the words are "ab"
// and "cd": "xABy" fails and "xyz" passes, as does an empty value.
bool FltTextPasses(const QString& filterText, const QString& value)
{
    if (filterText.compare(EmptyText, Qt::CaseInsensitive) == 0 && value.isEmpty())
        return true;
    if (filterText.compare(FilledText, Qt::CaseInsensitive) == 0 && !value.isEmpty())
        return true;
    const bool negated = filterText.startsWith(QLatin1String("!="));
    const QStringList words = (negated ? filterText.mid(2) : filterText).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Without this test a bare "!=" would pass every value, since no word occurs in it.
    if (words.isEmpty())
        return false;
    const auto occurs = [&](const QString& word) { return value.contains(word, Qt::CaseInsensitive); };
    const bool any = std::any_of(words.begin(), words.end(), occurs);
    return negated ? !any : any;
}

TFltManager& TFltManager::Instance()
{
    static TFltManager manager;
    return manager;
}

void TFltManager::Register(IFltBox* box)
{
    // The list holds plain pointers and owns no box. A box must be unregistered before it is
    // destroyed, because RecordPasses calls through these pointers.
    if (!IsRegistered(box))
        m_boxes.push_back(box);
}

void TFltManager::Unregister(IFltBox* box)
{
    m_boxes.erase(std::remove(m_boxes.begin(), m_boxes.end(), box), m_boxes.end());
}

bool TFltManager::IsRegistered(const IFltBox* box) const
{
    return std::find(m_boxes.begin(), m_boxes.end(), box) != m_boxes.end();
}

void TFltManager::InstallOn(TDataSet& dataSet)
{
    dataSet.OnFilterRecord = [](const TDataSet& ds, const QVector<QVariant>& values) {
        return TFltManager::Instance().RecordPasses(ds, values);
    };
}

bool TFltManager::FilteringEnabled(const TDataSet* dataSet) const
{
    if (!dataSet)
        return false;
    const auto it = std::find_if(m_suspended.begin(), m_suspended.end(),
                                 [&](const TSuspension& s) { return s.dataSet == dataSet; });
    // No entry means not suspended.
    return it == m_suspended.end() || it->count <= 0;
}

bool TFltManager::AnyBoxHasText(const TDataSet* dataSet) const
{
    return std::any_of(m_boxes.begin(), m_boxes.end(),
                       [&](const IFltBox* b) { return b->FltDataSet() == dataSet && !b->FltText().isEmpty(); });
}

void TFltManager::EnableFilter(TDataSet* dataSet, bool enable, bool refilterData)
{
    if (!dataSet)
        return;
    auto it = std::find_if(m_suspended.begin(), m_suspended.end(),
                           [&](const TSuspension& s) { return s.dataSet == dataSet; });
    if (it == m_suspended.end())
        it = m_suspended.insert(m_suspended.end(), TSuspension{dataSet, 0});
    // Nested calls add up: two suspensions give 2, the first resume gives 1 and returns below, the
    // second gives 0 and goes on. The refilterData of the earlier resume therefore has no effect.
    it->count += enable ? -1 : 1;
    if (it->count != 0)
        return;
    // The entry goes before the refiltering, as RecordPasses asks FilteringEnabled and would
    // otherwise skip the boxes.
    m_suspended.erase(it);
    if (!refilterData)
        return;
    try {
        if (!dataSet->Active())
            return;
        // Switching the filter can move the current row, so its bookmark is taken first and used
        // afterwards only if it is still valid.
        const TBookmark current = dataSet->GetBookmark();
        if (AnyBoxHasText(dataSet) || !dataSet->Filter().isEmpty()) {
            Refilter(*dataSet);
        } else if (dataSet->Filtered()) {
            dataSet->SetFiltered(false);
        } else {
            return;
        }
        if (current && dataSet->BookmarkValid(current))
            dataSet->GotoBookmark(current);
    } catch (const std::exception&) {
        // A failed refiltering leaves the rows as they were shown.
    }
}

void TFltManager::Refilter(TDataSet& dataSet)
{
    // Switching off first makes the second call a real change of state, even when the dataset was
    // already filtered.
    dataSet.SetFiltered(false);
    dataSet.SetFiltered(true);
}

bool TFltManager::RecordPasses(const TDataSet& dataSet, const QVector<QVariant>& values) const
{
    for (const IFltBox* box : m_boxes) {
        if (box->FltDataSet() != &dataSet || !FilteringEnabled(&dataSet) || box->FilterDisabled() || !dataSet.Active())
            continue;
        const QString text = box->FltText();
        if (text.isEmpty())
            continue;
        const TField* field = dataSet.FindField(box->FltFieldName());
        if (!field || IsUnfilterableFieldType(field->DataType()))
            continue;
        // An index beyond the row's values gives an invalid QVariant, which the next test treats
        // like NULL.
        const QVariant value = values.value(field->Index());
        // This comes before the text test, so a NULL number fails even a box that holds "<Пусто>".
        if (!ComparesDisplayText(field->DataType()) && (!value.isValid() || value.isNull()))
            return false;
        if (!FltTextPasses(text, dataSet.FieldValueText(*field, value)))
            return false;
    }
    return true;
}
