/*
 * Fills a second, read-only dataset with copies of another dataset's rows. Opening takes the
 * columns and display settings from the source, then AppendSourceRows copies the values, sorts
 * them when an index is set and appends them under the source's bookmarks. Notifications from the
 * source arrive at Follow, which reads the rows again, reopens with new columns or, in OnSync
 * mode, only sets m_stale until Sync is called. The source pointer becomes null when the source is
 * destroyed, so code that can run later tests it first.
 */
#include "core/data/DataSetClone.h"

#include "core/data/FieldDefs.h"
#include "core/text/Bcd.h"

#include <algorithm>

namespace {

// The order of two values of a field in an index: NULL first.
int CompareInIndex(const TField& field, const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    // One NULL decides the order and two are equal: with a NULL and b = 5 the result is 0 - 1 =
    // -1, so a comes first.
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    // Decimals are held as their texts.
    if (IsNumericFieldType(field.DataType()) && a.typeId() == QMetaType::QString) {
        // As texts "10" would come before "9", so both are compared as decimals; if either does
        // not parse, the general comparison below decides.
        bool aOk = false, bOk = false;
        const TBcd x = TBcd::fromString(a.toString(), &aOk), y = TBcd::fromString(b.toString(), &bOk);
        if (aOk && bOk)
            return x.compare(y);
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    // QVariant may find two values unordered, and the sort still needs an answer, so their texts
    // are compared.
    return a.toString().compare(b.toString());
}

} // namespace

TDataSetClone::TDataSetClone(TDataSet& source, TCloneRows rows, TCloneFollow follow)
    : m_source(&source), m_rows(rows), m_follow(follow)
{
    if (!source.Active())
        throw EDatabaseError(QStringLiteral("Невозможно выполнить операцию на закрытом наборе данных"));
    SetName(source.Name());
    Open();
    SetReadOnly(true);
    // Registered last, because a constructor that throws runs no destructor: had opening failed
    // after this call, the source would keep a pointer to a dead observer.
    source.AddObserver(this);
}

TDataSetClone::~TDataSetClone()
{
    if (m_source)
        m_source->RemoveObserver(this);
}

void TDataSetClone::InternalOpen()
{
    if (!m_source)
        throw EDatabaseError(QStringLiteral("Набор данных, с которого снята копия курсора, уничтожен"));
    DefineFields(FieldDefsOf(*m_source));
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& from = m_source->Fields(i);
        TField& to = Fields(i);
        to.SetDisplayLabel(from.DisplayLabel());
        to.SetDisplayFormat(from.DisplayFormat());
        to.SetEditFormat(from.EditFormat());
        to.SetVisible(from.Visible());
    }
    AppendSourceRows();
}

void TDataSetClone::AppendSourceRows()
{
    if (!m_source->Active())
        return;
    std::vector<std::pair<TBookmark, QVector<QVariant>>> rows;
    if (m_rows == TCloneRows::Held) {
        const TDataSetState state = m_source->State();
        // Held rows may have no position among the shown ones, so the source's current row is
        // recognised by its bookmark. ValueAt then supplies the values of a row in edit.
        const TBookmark current = m_source->GetBookmark();
        for (auto& [bookmark, values] : m_source->HeldRows()) {
            if (state == dsInsert && bookmark == current)
                continue;
            if (state == dsEdit && bookmark == current)
                for (int field = 0; field < values.size(); ++field)
                    values[field] = m_source->ValueAt(m_source->CurrentRow(), field);
            rows.emplace_back(bookmark, std::move(values));
        }
    } else {
        for (int row = 0; row < m_source->RecordCount(); ++row) {
            QVector<QVariant> values(m_source->FieldCount());
            for (int field = 0; field < values.size(); ++field)
                values[field] = m_source->ValueAt(row, field);
            rows.emplace_back(m_source->BookmarkAt(row), std::move(values));
        }
    }
    SortRows(rows);
    for (auto& [bookmark, values] : rows)
        AppendRow(std::move(values), bookmark);
}

void TDataSetClone::SortRows(std::vector<std::pair<TBookmark, QVector<QVariant>>>& rows) const
{
    std::vector<const TField*> fields;
    // The index outlives a reopening with other columns, so a name that is no longer a field is
    // skipped here.
    for (const QString& name : m_indexFields)
        if (const TField* field = FindField(name))
            fields.push_back(field);
    if (fields.empty())
        return;
    std::stable_sort(rows.begin(), rows.end(), [&fields](const auto& a, const auto& b) {
        // The first field that differs decides. Rows equal in all index fields must answer false,
        // as the sort requires a strict order.
        for (const TField* field : fields) {
            const int order = CompareInIndex(*field, a.second.value(field->Index()), b.second.value(field->Index()));
            if (order != 0)
                return order < 0;
        }
        return false;
    });
}

void TDataSetClone::SetIndex(const QString& name, const QString& fields)
{
    QStringList names;
    // Every name is looked up before a member changes, so an unknown field leaves the former index
    // in force.
    for (const QString& field : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << FieldByName(field.trimmed()).FieldName();
    m_indexName = name;
    m_indexFields = names;
    if (Active() && m_source) {
        m_stale = false;
        ReplaceRows([this] { AppendSourceRows(); });
    }
}

bool TDataSetClone::SameFields() const
{
    // A closed source counts as unchanged: Follow then only empties the rows and keeps the
    // columns, instead of reopening.
    if (!m_source->Active())
        return true;
    if (m_source->FieldCount() != FieldCount())
        return false;
    for (int i = 0; i < FieldCount(); ++i)
        if (m_source->Fields(i).FieldName() != Fields(i).FieldName()
            || m_source->Fields(i).DataType() != Fields(i).DataType())
            return false;
    return true;
}

void TDataSetClone::Follow()
{
    if (!Active() || !m_source)
        return;
    if (m_follow == TCloneFollow::OnSync) {
        m_stale = true;
        return;
    }
    m_stale = false;
    if (SameFields()) {
        ReplaceRows([this] { AppendSourceRows(); });
        return;
    }
    // The original was opened anew with other columns: the fields are made anew.
    Close();
    Open();
}

TDataSetClone& TDataSetClone::Sync()
{
    if (m_stale) {
        const TCloneFollow follow = m_follow;
        // In OnSync mode Follow would merely mark the rows stale again, so it runs in Always mode
        // for this one call.
        m_follow = TCloneFollow::Always;
        Follow();
        m_follow = follow;
    }
    return *this;
}

void TDataSetClone::DataSetDestroyed(TDataSet&)
{
    // Cleared before closing, so the destructor will not call RemoveObserver on the destroyed
    // source, and a later Open raises an error in InternalOpen.
    m_source = nullptr;
    Close();
}
