/*
 * Holds the decisions of a table viewer as free functions that keep no state between calls.
 * Captions, buttons and column widths are computed from the arguments alone. ViewTableCloseQuery
 * is the one that acts on data: it may ask the user, and it posts or cancels the pending row
 * before the viewer closes.
 */
#include "editing/controls/ViewTableRules.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"

#include <algorithm>

QString ViewTableCaption(const QString& dataSetName)
{
    return QStringLiteral("Просмотр таблицы %1").arg(dataSetName);
}

QString DeleteRowQuestion()
{
    return QStringLiteral("Удалить запись?");
}

QString SaveChangedRecordQuestion(TDataSetState state)
{
    // States other than dsInsert get the wording for an edit, so the caller must rule out dsBrowse
    // first, as ViewTableCloseQuery does.
    return QStringLiteral("Набор данных находится в состоянии ")
           + (state == dsInsert ? QStringLiteral(" вставки.") : QStringLiteral(" редактирования."))
           + QStringLiteral("\rСохранить внесенные изменения?");
}

bool ViewTableCloseQuery(TDataSet* dataSet, bool closingWithOk, bool askToSave)
{
    // The null test has to come before the calls on dataSet. A close without OK passes here too,
    // and leaves a pending row as it is.
    if (!closingWithOk || !dataSet || !dataSet->Active() || dataSet->State() == dsBrowse)
        return true;
    if (!askToSave) {
        dataSet->Post();
        return true;
    }
    switch (MsgBox(SaveChangedRecordQuestion(dataSet->State()), nullptr, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        dataSet->Post();
        return true;
    case IDNO:
        dataSet->Cancel();
        return true;
    default:
        return false;
    }
}

TViewTableButtons ViewTableButtons(const TViewTableShowState& s)
{
    TViewTableButtons b;
    // Without editing in the grid or through a form there is nothing to navigate for, so the
    // navigator is hidden.
    if (s.gridEditable || s.hasEditForm) {
        if (s.hasEditForm) {
            b.navigatorEditOnly = true;
            b.editThroughForm = true;
            b.okCaption = QStringLiteral("Закрыть");
            b.adoVisible = false;
        }
        if (s.sqlDataSet) {
            // A database dataset keeps its buttons as they are now; one that
            // keeps its changes gets the write button as the default.
            if (s.batchOptimistic) {
                b.adoVisible = true;
                b.adoDefault = true;
                b.okCaption = QStringLiteral("Отмена");
                b.okDefault = false;
            }
            // Leaves before the caller's settings are applied: for a database dataset that can be
            // edited, showCancelButton and both captions have no effect, and appendWhenEmpty stays
            // false.
            return b;
        }
    } else {
        b.navigatorVisible = false;
    }
    b.adoVisible = s.showCancelButton;
    if (s.showCancelButton) {
        b.okCaption = s.btnOkCaption.isEmpty() ? QStringLiteral("Отмена") : s.btnOkCaption;
        b.okAccepts = false;
        b.okDefault = false;
        b.okGlyph = false;
        if (!s.btnAdoCaption.isEmpty())
            b.adoCaption = s.btnAdoCaption;
    } else {
        b.okCaption = QStringLiteral("Закрыть");
        b.okAccepts = true;
        b.okDefault = false;
    }
    b.appendWhenEmpty = s.gridEditable;
    return b;
}

// With a grid of 800, 4 columns and a screen of 1920 the share is 200 and the least width 96: 50
// grows to 200 and 300 shrinks to 200. With 10 columns the share is 80, so 300 ends at 96. Without
// columns only the least width applies, which also avoids a division by zero.
int ViewTableColumnWidth(int width, int gridWidth, int columns, int screenWidth)
{
    const int least = screenWidth / 20;
    if (columns > 0) {
        const int share = gridWidth / columns;
        if (width < share)
            width = share;
        else if (width > share && width > least)
            width = share;
    }
    return std::max(width, least);
}

void CheckFieldCaptions(const QStringList& fieldCaptions)
{
    // An empty list is even and passes; three entries raise. The names themselves are not looked
    // up.
    if (fieldCaptions.size() % 2 != 0)
        throw Exception(
            QStringLiteral("ShowTable(): Параметр FieldCaptions: [{<FieldName>,<FieldCaption>} {,...n}] или []."));
}
