/*
 * Marks the controls behind a check result by painting them red for a moment.
 * HighlightErrorControls opens the enclosing frames, then lets GetBlinker create a blinker for
 * each control and starts it with Blink. Blink calls the virtual Highlight and starts the timer,
 * and Finish undoes the change through RestoreLook and schedules the blinker's deletion. The saved
 * palette and font are only right if no other blink is showing when they are taken, so Blink ends
 * earlier ones first.
 */
#include "editing/checks/ErrorHighlight.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/Frame.h"

#include <QAbstractButton>
#include <QScrollArea>

namespace {

bool CanFocus(const QWidget* control)
{
    return control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

} // namespace

TBlinker* TBlinker::GetBlinker(QWidget* Control, bool MoveFocusToControl, const QVariantList& KeyValues,
                               const QString& KeyFields)
{
    if (qobject_cast<QAbstractButton*>(Control))
        return new TButtonBlinker(Control, MoveFocusToControl);
    if (auto* grid = qobject_cast<TFiltereddxDBGrid*>(Control))
        return new TGridBlinker(grid, KeyValues, KeyFields, MoveFocusToControl);
    return new TBlinker(Control, MoveFocusToControl);
}

// The control becomes the blinker's parent, so a control destroyed during the blink takes its
// blinker and timer with it.
TBlinker::TBlinker(QWidget* Control, bool MoveFocusToControl)
    : QObject(Control)
    , FControl(Control)
    , FMoveFocusToControl(MoveFocusToControl)
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(BlinkDuration);
    connect(&FTimer, &QTimer::timeout, this, &TBlinker::Finish);
}

// A blinker freed with its control leaves the control alone.
TBlinker::~TBlinker() = default;

void TBlinker::Blink()
{
    if (!FControl)
        return;
    // Blinkers are direct children of their control, which is how an earlier one is found. It must
    // finish before Highlight, or its red would be saved as the look to restore.
    for (TBlinker* earlier : FControl->findChildren<TBlinker*>(Qt::FindDirectChildrenOnly))
        if (earlier != this && earlier->FBlinking)
            earlier->Finish();
    // The walk goes through all ancestors, so nested scroll areas each bring the control into
    // view.
    if (FMoveFocusToControl) {
        // Brought into view without taking the focus from the edit the user is in.
        for (QWidget* w = FControl->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w))
                area->ensureWidgetVisible(FControl);
    }
    FBlinking = true;
    Highlight();
    FTimer.start();
}

// Reached from the timer or from a later Blink on the same control. FBlinking lets the look be
// restored once only, even if both happen before the deletion.
void TBlinker::Finish()
{
    FTimer.stop();
    if (FBlinking) {
        FBlinking = false;
        RestoreLook();
        // Tested at the end of the blink, since the control may have been hidden or disabled in
        // the meantime.
        if (FMoveFocusToControl && FControl && CanFocus(FControl))
            FControl->setFocus();
    }
    // Deletion is deferred because this can run inside the signal of FTimer, a member of this
    // object.
    deleteLater();
}

void TBlinker::Paint(std::initializer_list<QPalette::ColorRole> roles)
{
    if (!FControl)
        return;
    // Only the first Paint of a blink saves the palette; a second one would save red.
    if (!FPainted) {
        FOldPalette = FControl->palette();
        // Must be read before setPalette below, which sets this attribute itself.
        FOwnPalette = FControl->testAttribute(Qt::WA_SetPalette);
        FPainted = true;
    }
    QPalette red = FControl->palette();
    for (QPalette::ColorRole role : roles)
        red.setColor(QPalette::All, role, Qt::red);
    FControl->setPalette(red);
}

void TBlinker::Highlight()
{
    Paint({QPalette::Base, QPalette::Window});
}

void TBlinker::RestoreLook()
{
    if (!FPainted || !FControl)
        return;
    FPainted = false;
    // A control that followed its parent's palette follows it again.
    FControl->setPalette(FOwnPalette ? FOldPalette : QPalette());
}

void TButtonBlinker::Highlight()
{
    QWidget* button = Control();
    if (!button)
        return;
    FFont = button->font();
    // Read before setFont for the same reason as the palette attribute: setFont turns it on.
    FOwnFont = button->testAttribute(Qt::WA_SetFont);
    Paint({QPalette::ButtonText, QPalette::WindowText});
    QFont bold = FFont;
    bold.setBold(true);
    button->setFont(bold);
}

void TButtonBlinker::RestoreLook()
{
    if (QWidget* button = Control())
        button->setFont(FOwnFont ? FFont : QFont());
    TBlinker::RestoreLook();
}

TGridBlinker::TGridBlinker(TFiltereddxDBGrid* Grid, const QVariantList& KeyValues, const QString& KeyFields,
                           bool MoveFocusToControl)
    : TBlinker(Grid, MoveFocusToControl)
{
    TDataSet* data = Grid->DataSet();
    // Without usable keys FHighlightGridRow stays false, and Highlight falls back to the whole
    // grid.
    if (KeyFields.trimmed().isEmpty() || KeyValues.isEmpty() || !data || !data->Active())
        return;
    try {
        // Locate moves the dataset's current record. One key field takes the bare value, several
        // take a list: fields "a;b" go with a list of two values.
        FHighlightGridRow = data->Locate(KeyFields, KeyValues.size() == 1 ? KeyValues.first() : QVariant(KeyValues));
    } catch (const EDatabaseError&) {
        // Key fields the grid's dataset lacks: no row to show.
        FHighlightGridRow = false;
    }
    // The grid's lines may be sorted or grouped: the record's own line is selected.
    if (FHighlightGridRow && Grid->LineOfDataSetRow(data->CurrentRow()) >= 0)
        Grid->selectRow(Grid->LineOfDataSetRow(data->CurrentRow()));
}

void TGridBlinker::Highlight()
{
    if (FHighlightGridRow)
        Paint({QPalette::Highlight});
    else
        TBlinker::Highlight();
}

void HighlightErrorControls(TDefaultErrorInfo& info, bool MoveFocus)
{
    QList<QWidget*> controls;
    // Controls destroyed since the check have become null pointers and are dropped here.
    for (const QPointer<QWidget>& control : info.ResponsibleControls())
        if (control)
            controls << control.data();
    // A separate pass opens every frame before the first blink, so no frame opens after controls
    // have begun scrolling into view.
    for (QWidget* control : controls)
        for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
            if (auto* frame = qobject_cast<TFrame*>(w))
                frame->FullExpand();
    for (QWidget* control : controls)
        TBlinker::GetBlinker(control, MoveFocus, info.KeyValues, info.KeyFields)->Blink();
}
