#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;

// Marks that show which values of a panel or frame changed, against a saved
// state or against another frame of the same kind: a yellow frame drawn 2
// pixels around each changed edit (a grid turns light yellow) and the former
// value as its tooltip. Also the routines that make a whole panel read-only
// and tell whether a frame holds any value.

// The tag of a marked control and of the frame drawn around it.
constexpr int kChangeMarkTag = 64206;
// The dynamic property that holds a control's tag.
inline constexpr char kTagProperty[] = "Tag";

// The tag of a widget (0 when none was set).
int ControlTag(const QObject* control);

// One comparison text of a saved state and the control it was read from.
struct TControlText
{
    QString Text;
    QPointer<QWidget> Control;
};
using TControlTexts = QList<TControlText>;

// Marks one control with its former text: unless forced, only when its
// current comparison text differs. The tooltip becomes the former text, or
// "Значения не было" when it was empty.
void MarkControlDifference(QWidget* control, const QString& formerText, bool forced);

// Marks the edits of frame whose text differs from the edit at the same
// position of other (nested frames compared the same way) after removing
// the frames drawn by an earlier comparison. Frames of different classes
// raise Exception "Нельзя сравнивать <class> и <class>".
void MarkDifferenceBetweenFrames(QWidget* frame, QWidget* other);

// The comparison text of a control: an edit's text; a filtered grid's rows
// as text, or "Строк в таблице не было" without rows. False for any other control.
bool GetCompareText(const QWidget* control, QString& text);

// Appends the comparison texts of the controls inside control, its children
// from the last to the first, looking into the children that hold controls.
void CollectControlTexts(QWidget* control, TControlTexts& list);
// CollectControlTexts into an emptied list.
void SaveFrameTexts(QWidget* control, TControlTexts& list);

// Removes the panel's marks, then marks what changed against saved: with
// againstOwnControls each saved text against the current text of its own
// control; else the panel's texts read now against saved, position by
// position (a different number of them raises, through RaiseError,
// "MarkDifferenceInFrame Изменилось число текстовых компонентов!").
void MarkDifferenceInFrame(QWidget* panel, const TControlTexts& saved, bool againstOwnControls);

// Removes every mark inside the panel: the drawn frames go, marked controls
// lose the tooltip, grids get their colour back.
void ClearDifferenceMarks(QWidget* panel);

// True when no visible data-aware edit of the frame shows a text.
bool IsFrameEmpty(const QWidget* frame);

// Makes a control with everything in it read-only (the window colour when
// editable); frames are told as a whole (TFrame::SetFrameReadOnly).
void SetControlsReadOnly(QWidget* control, bool readOnly);
// SetControlsReadOnly for each scroll box.
void SetScrollBoxesReadOnly(const QList<QScrollArea*>& boxes, bool readOnly);
