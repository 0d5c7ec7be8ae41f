#pragma once

class QTableView;

// The columns of a grid with a check box each: unchecked columns are hidden.
// Modal; the grid changes when the dialog is accepted.
void ShowColumnsDialog(QTableView& grid);
