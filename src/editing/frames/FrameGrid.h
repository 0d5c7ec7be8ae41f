#pragma once

class QGridLayout;
class QLabel;
class QString;
class QWidget;

// A row of a frame's grid: the label naming the edit (its buddy), the edit,
// and what stands beside it (a name box); without it the edit spans both columns.
QLabel* AddRow(QGridLayout* grid, const QString& caption, QWidget* edit, QWidget* beside = nullptr);
