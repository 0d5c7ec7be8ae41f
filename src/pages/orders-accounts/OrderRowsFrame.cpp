/*
 * Puts a caption, a grid and three buttons together for a list of rows that belongs to the page
 * around it. Clicks are passed on as the frame's own signals, and nothing here changes a row.
 * ShowRows remembers the wanted columns and attaches the dataset; ApplyColumns then narrows the
 * grid to them, and does so again each time the grid reports a changed data link.
 */
#include "pages/orders-accounts/OrderRowsFrame.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/ListButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TOrderRowsFrame::TOrderRowsFrame(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    lbCaption = new QLabel(this);
    // Hidden until SetCaption gives a text; a hidden label takes no room in the layout.
    lbCaption->hide();
    column->addWidget(lbCaption);
    auto* rows = new QHBoxLayout;
    rows->setSpacing(2);
    column->addLayout(rows);
    Grid = new TFiltereddxDBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // Cells are not edited in place, which leaves the double click free to mean EditClicked.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setStretchLastSection(true);
    rows->addWidget(Grid);
    auto* buttonPanel = new QWidget(this);
    buttonPanel->setFixedWidth(34);
    rows->addWidget(buttonPanel);
    auto* buttons = new QVBoxLayout(buttonPanel);
    buttons->setContentsMargins(3, 0, 3, 0);
    buttons->setSpacing(3);
    btAdd = MakeListButton(buttonPanel, QStringLiteral("btAdd"), QStringLiteral("Добавить"),
                           QStyle::SP_FileDialogNewFolder);
    btEdit = MakeListButton(buttonPanel, QStringLiteral("btEdit"), QStringLiteral("Изменить"),
                            QStyle::SP_FileDialogDetailedView);
    btDel = MakeListButton(buttonPanel, QStringLiteral("btDel"), QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    buttons->addWidget(btAdd);
    buttons->addWidget(btEdit);
    buttons->addWidget(btDel);
    buttons->addStretch();
    connect(btAdd, &QToolButton::clicked, this, &TOrderRowsFrame::AddClicked);
    connect(btEdit, &QToolButton::clicked, this, &TOrderRowsFrame::EditClicked);
    connect(btDel, &QToolButton::clicked, this, &TOrderRowsFrame::DelClicked);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TOrderRowsFrame::EditClicked);
    // A reopened dataset makes the grid's columns anew.
    connect(Grid, &TFiltereddxDBGrid::DataLinkChanged, this, &TOrderRowsFrame::ApplyColumns);
}

TOrderRowsFrame::~TOrderRowsFrame()
{
    // The dataset is not the frame's own, so the grid lets go of it here, while the grid still
    // exists; the base class deletes the grid later.
    Grid->SetDataSet(nullptr);
}

void TOrderRowsFrame::SetCaption(const QString& caption)
{
    lbCaption->setText(caption);
    lbCaption->setVisible(!caption.isEmpty());
}

void TOrderRowsFrame::ShowRows(TDataSet* rows, const QStringList& fieldsAndCaptions)
{
    // Stored before the dataset is attached, because a DataLinkChanged from the grid runs
    // ApplyColumns, which reads this list.
    FColumns = fieldsAndCaptions;
    Grid->SetDataSet(rows);
    ApplyColumns();
}

void TOrderRowsFrame::ApplyColumns()
{
    TDataSet* rows = Grid->DataSet();
    const QStringList& fieldsAndCaptions = FColumns;
    const TDataSetModel* model = Grid->DataSetModel();
    // With a closed dataset there are no columns to arrange yet. The list stays in FColumns and
    // takes effect at the next DataLinkChanged.
    if (!rows || !rows->Active() || !model)
        return;
    // Everything is hidden first, so fields that the list does not name stay out of sight. Columns
    // keep the model's order, whatever the order of the list.
    for (int c = 0; c < Grid->horizontalHeader()->count(); ++c)
        Grid->setColumnHidden(c, true);
    // Steps over pairs of field and caption; a last name without a caption is ignored, so "a",
    // "A", "b" shows only a.
    for (int i = 0; i + 1 < fieldsAndCaptions.size(); i += 2) {
        TField* field = rows->FindField(fieldsAndCaptions[i]);
        const int index = model->ColumnOfField(fieldsAndCaptions[i]);
        // A name the dataset or the model does not know is skipped, and the other columns still
        // show.
        if (!field || index < 0)
            continue;
        // The caption is set on the dataset's field itself, not on the grid.
        field->SetDisplayLabel(fieldsAndCaptions[i + 1]);
        Grid->setColumnHidden(index, false);
    }
}

QWidget* MakeOrderRowsFrame(QWidget* parent)
{
    return new TOrderRowsFrame(parent);
}
