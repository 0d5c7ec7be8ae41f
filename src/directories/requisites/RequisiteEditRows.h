#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;
class TDBCodeEdit;

// What a code edit of a requisite item editor looks up: its field and length,
// the directory statement (code first, name second) and the selection
// dialog's title and column captions; widths are per cent of the dialog's grid.
struct TDictionaryEditSpec
{
    const char* field;
    int maxLength;
    const char* sql;
    const char* dialogCaption;
    const char* codeCaption;
    const char* nameCaption;
    int codeWidth = 20;
    int nameWidth = 80;
};

// A code edit named for binding to its row's field (the editor's data source
// binds it), with the name of its code shown in a read-only edit beside it.
TDBCodeEdit* MakeDictionaryEdit(const TDictionaryEditSpec& spec, QWidget* parent, QLineEdit*& nameEdit);

// One row of an item editor's grid: the caption as the edit's label, the edit,
// and what stands beside it (a code's name) when given.
void AddEditRow(QGridLayout& grid, const QString& caption, QWidget* edit, QWidget* beside = nullptr);
// The same row with the label's text as given; the label.
QLabel* AddLabelledRow(QGridLayout& grid, const QString& labelText, QWidget* edit, QWidget* beside = nullptr);
