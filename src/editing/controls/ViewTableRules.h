#pragma once

#include "core/data/DataSet.h"

#include <QString>
#include <QStringList>

// What the table viewer decides, apart from its window.

// The viewer's caption for a dataset: "Просмотр таблицы <name>".
QString ViewTableCaption(const QString& dataSetName);

// The question before a row is deleted, asked only for a dataset that has no
// delete handler of its own.
QString DeleteRowQuestion();

// The question on closing with a row being inserted or edited:
// "Набор данных находится в состоянии  вставки.\rСохранить внесенные изменения?"
// (" редактирования." for an edit).
QString SaveChangedRecordQuestion(TDataSetState state);

// Closing the viewer with OK over a dataset that holds an unposted row: with
// askToSave the user is asked (Yes posts, No cancels the row, Cancel keeps the
// viewer open), without it the row is posted. Answers whether the viewer may
// close; a failing post is passed on.
bool ViewTableCloseQuery(TDataSet* dataSet, bool closingWithOk, bool askToSave);

// What the viewer knows when it is shown.
struct TViewTableShowState
{
    bool gridEditable = false;     // rows are edited in the grid
    bool hasEditForm = false;      // rows are edited in a form of the caller's
    bool sqlDataSet = false;       // the dataset reads from and writes to the database
    bool batchOptimistic = false;  // ... keeping its changes until they are written together
    bool showCancelButton = false; // the caller wants a second button
    QString btnOkCaption;          // the caller's captions of the two buttons (empty: none)
    QString btnAdoCaption;
};

// The buttons and the navigator as the viewer shows them. btnOk is the left
// button ("OK", default, closing with OK at first), BtnADO the right one that
// writes the pending changes (hidden at first, Escape presses it).
struct TViewTableButtons
{
    bool navigatorVisible = true;
    bool navigatorEditOnly = false; // only insert, delete and edit, 75 pixels wide
    bool editThroughForm = false;   // insert, edit and a double click open the edit form
    QString okCaption = QStringLiteral("OK");
    bool okAccepts = true;          // false: closes as cancelled
    bool okDefault = true;
    bool okGlyph = true;
    bool adoVisible = false;
    QString adoCaption = QStringLiteral("OK");
    bool adoDefault = false;
    bool appendWhenEmpty = false;   // a grid that edits gets a new row when it has none
};

TViewTableButtons ViewTableButtons(const TViewTableShowState& state);

// The width of a column of the viewer when the grid is gridWidth pixels wide
// and shows `columns` columns on a screen screenWidth pixels wide: at least
// the grid's share and a twentieth of the screen, a wide column narrowed to
// the share.
int ViewTableColumnWidth(int width, int gridWidth, int columns, int screenWidth);

// Checks the pairs of field name and caption; an odd count raises Exception
// "ShowTable(): Параметр FieldCaptions: [{<FieldName>,<FieldCaption>} {,...n}] или [].".
void CheckFieldCaptions(const QStringList& fieldCaptions);
