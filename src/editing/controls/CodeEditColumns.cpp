/*
 * Keeps the columns of a code selection as plain settings and pushes them into a grid while one is
 * attached. The setters for caption, field name and visibility store their value and call Apply,
 * which does nothing without a grid; SetGridColumn then applies the stored settings in one go. The
 * collection hands its dataset to existing and newly added columns.
 */
#include "editing/controls/CodeEditColumns.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"

#include <QTableView>

void TCodeEditColumn::SetVisible(bool visible)
{
    m_visible = visible;
    Apply();
}

void TCodeEditColumn::SetCaption(const QString& caption)
{
    m_caption = caption;
    Apply();
}

void TCodeEditColumn::SetFieldName(const QString& fieldName)
{
    m_fieldName = fieldName;
    Apply();
}

QTableView* TCodeEditColumn::GridColumn() const
{
    return m_grid;
}

void TCodeEditColumn::SetGridColumn(QTableView* grid)
{
    m_grid = grid;
    Apply();
}

QVariant TCodeEditColumn::Value() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return {};
    const TField* field = m_dataSet->FindField(m_fieldName);
    return field ? field->Value() : QVariant();
}

QString TCodeEditColumn::DisplayName() const
{
    return m_fieldName.isEmpty() ? QStringLiteral("TCodeEditColumn") : m_fieldName;
}

void TCodeEditColumn::Apply() const
{
    if (!m_grid)
        return;
    const TDataSetModel* model = DataSetModelOf(m_grid->model());
    // A missing model or an unknown field gives -1, and the grid is left untouched.
    const int column = model ? model->ColumnOfField(m_fieldName) : -1;
    if (column < 0)
        return;
    if (TField* field = model->FieldOfColumn(column))
        field->SetDisplayLabel(m_caption);
    m_grid->setColumnHidden(column, !m_visible);
}

TCodeEditColumns& TCodeEditColumns::operator=(const QStringList& captions)
{
    // FillUp guarantees two columns, so only a third caption onwards adds one; a shorter list
    // leaves the remaining captions as they are.
    FillUp();
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (i >= Count())
            Add();
        m_columns[size_t(i)].SetCaption(captions.at(i));
    }
    return *this;
}

TCodeEditColumn& TCodeEditColumns::Add()
{
    // Growing the vector can move its elements, so a reference from an earlier Add must not be
    // kept across this call.
    m_columns.emplace_back();
    m_columns.back().SetDataSet(m_dataSet);
    return m_columns.back();
}

void TCodeEditColumns::SetDataSet(TDataSet* dataSet)
{
    m_dataSet = dataSet;
    for (TCodeEditColumn& column : m_columns)
        column.SetDataSet(dataSet);
}

void TCodeEditColumns::FillUp()
{
    static const struct
    {
        int width;
        const char* caption;
    } defaults[] = {{-20, "Код"}, {-80, "Наименование"}};
    // Columns already present are kept: with one there, only defaults[1] (-80) is added.
    while (Count() < 2) {
        const auto& d = defaults[Count()];
        TCodeEditColumn& column = Add();
        column.SetWidth(d.width);
        column.SetCaption(QString::fromUtf8(d.caption));
    }
}
