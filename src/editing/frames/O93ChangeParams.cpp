/*
 * Adds to a securities grid the name and type of a changed parameter, and columns whose widths are
 * shares of the grid. The two texts have no stored value: the query supplies null columns,
 * SetUpFields loads a table of parameters and hooks text handlers that look up the row's
 * field_code. Columns passed to AddColumn are remembered and laid out again whenever ApplyColumns
 * runs.
 */
#include "editing/frames/O93ChangeParams.h"

#include "core/data/DataSetModel.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/FilteredGrid.h"

#include <QHeaderView>

#include <algorithm>
#include <QScrollBar>
#include <QStyle>

namespace {

const QString kParamName = QStringLiteral("ParamName");
const QString kParamType = QStringLiteral("ParamType");

} // namespace

int ColumnWidthOfPercent(int usableWidth, int percent)
{
    if (percent <= 0 || usableWidth <= 0)
        return 0;
    // Adding 99 before the whole-number division rounds up: 10 per cent of 333 is (3330 + 99) /
    // 100 = 34, while 10 per cent of 300 stays 30. Rounded up, several shares that make 100 per
    // cent can exceed the width by a few pixels.
    return (usableWidth * percent + 99) / 100;
}

Tfrmo93_changeParams::Tfrmo93_changeParams(QWidget* parent)
    : TfrmSecList(parent)
{
    setObjectName(QStringLiteral("frmo93_changeParams"));
    // Until a column is given a share of the width the grid sizes them itself.
    FiltereddxDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

Tfrmo93_changeParams::~Tfrmo93_changeParams() = default;

QStringList Tfrmo93_changeParams::ExtraColumns() const
{
    // The null columns only give the dataset fields to show; their text comes from the handlers
    // set in SetUpFields, so the aliases must equal the names searched there.
    return TfrmSecList::ExtraColumns()
           << QStringLiteral("cast(null as varchar(254)) as \"%1\"").arg(kParamName)
           << QStringLiteral("cast(null as varchar(254)) as \"%1\"").arg(kParamType);
}

void Tfrmo93_changeParams::SetUpFields()
{
    TfrmSecList::SetUpFields();
    // The table is emptied first so that codes since removed do not linger. If a field_code occurs
    // twice, the row read last wins.
    m_params.clear();
    TKVBADOQuery ParamNameQuery(tblSecList().Connection());
    ParamNameQuery.SetSQLText(QStringLiteral("select field_code, name_param, param_type from o93_change_params"));
    ParamNameQuery.Open();
    for (ParamNameQuery.First(); !ParamNameQuery.Eof(); ParamNameQuery.Next())
        m_params.insert(ParamNameQuery.FieldByName(QStringLiteral("field_code")).AsString(),
                        {ParamNameQuery.FieldByName(QStringLiteral("name_param")).AsString(),
                         ParamNameQuery.FieldByName(QStringLiteral("param_type")).AsString()});
    // Makes the handler for either the name or the type. It reads m_params when a cell is shown,
    // using the code of the row the field stands on; a code not in the table shows as empty.
    const auto lookup = [this](bool name) {
        return [this, name](const TField& field, bool) {
            const auto found = m_params.constFind(field.DataSet().FieldByName(QStringLiteral("field_code")).AsString());
            if (found == m_params.constEnd())
                return QString();
            return name ? found->first : found->second;
        };
    };
    if (TField* field = tblSecList().FindField(kParamName))
        field->OnGetText = lookup(true);
    if (TField* field = tblSecList().FindField(kParamType))
        field->OnGetText = lookup(false);
}

QString Tfrmo93_changeParams::ParamName() const
{
    // DisplayText is needed because it goes through the handler; the stored value of the field is
    // null.
    const TField* field = tblSecList().Active() ? tblSecList().FindField(kParamName) : nullptr;
    return field && !tblSecList().IsEmpty() ? field->DisplayText() : QString();
}

QString Tfrmo93_changeParams::ParamType() const
{
    const TField* field = tblSecList().Active() ? tblSecList().FindField(kParamType) : nullptr;
    return field && !tblSecList().IsEmpty() ? field->DisplayText() : QString();
}

bool Tfrmo93_changeParams::AutoWidth() const
{
    return m_autoWidth;
}

int Tfrmo93_changeParams::UsableGridWidth() const
{
    const TFiltereddxDBGrid* grid = FiltereddxDBGrid1;
    const int clientWidth = grid->width() - 2 * grid->frameWidth();
    const int indicator = grid->verticalHeader()->isHidden() ? 0 : grid->verticalHeader()->width();
    // Room for the scroll bar is kept even while none is shown, so its appearing does not squeeze
    // the columns. With width 500, frame 1, row header 20 and scroll bar 17 the result is 500 - 2
    // - 20 - 17 = 461.
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    return std::max(0, clientWidth - indicator - scrollBar);
}

void Tfrmo93_changeParams::AddColumn(const QString& AFieldName, const QString& ACaption, int AWidth)
{
    m_columns.push_back(TColumn{AFieldName, ACaption, AWidth});
    // In Stretch mode the header ignores widths set by hand, so the first positive share switches
    // it to Interactive, once and for good.
    if (AWidth > 0 && m_autoWidth) {
        m_autoWidth = false;
        FiltereddxDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    }
    ApplyColumns();
}

void Tfrmo93_changeParams::ApplyColumns()
{
    TfrmSecList::ApplyColumns();
    if (!tblSecList().Active())
        return;
    // Finds the place just after the last visible section: with sections 0 to 2 visible and 3 and
    // 4 hidden, the added columns go to 3 and 4.
    const QHeaderView* header = FiltereddxDBGrid1->horizontalHeader();
    int visual = 0;
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            visual = v + 1;
    for (const TColumn& column : m_columns)
        ApplyAddedColumn(column, visual++);
}

void Tfrmo93_changeParams::ApplyAddedColumn(const TColumn& column, int visual)
{
    TField* field = tblSecList().FindField(column.FieldName);
    const int index = FiltereddxDBGrid1->DataSetModel()->ColumnOfField(column.FieldName);
    if (!field || index < 0)
        return;
    field->SetDisplayLabel(column.Caption);
    QHeaderView* header = FiltereddxDBGrid1->horizontalHeader();
    // The position is capped at the last section, since moveSection needs an existing one.
    header->moveSection(header->visualIndex(index), std::min(visual, header->count() - 1));
    FiltereddxDBGrid1->setColumnHidden(index, false);
    if (!AutoWidth())
        FiltereddxDBGrid1->setColumnWidth(index, ColumnWidthOfPercent(UsableGridWidth(), column.Width));
}
