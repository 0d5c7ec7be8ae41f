/*
 * Appends one captioned row to a grid, with an optional second widget beside the edit, and returns
 * the label.
 */
#include "editing/frames/FrameGrid.h"

#include <QGridLayout>
#include <QLabel>

QLabel* AddRow(QGridLayout* grid, const QString& caption, QWidget* edit, QWidget* beside)
{
    // Qt counts one row even in an empty grid, so the first caption lands in row 1.
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    // Without a neighbour the edit spans columns 1 and 2, keeping its right edge level with the
    // other rows.
    grid->addWidget(edit, row, 1, 1, beside ? 1 : 2);
    if (beside)
        grid->addWidget(beside, row, 2);
    return label;
}
