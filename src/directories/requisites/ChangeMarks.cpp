/*
 * Shows which controls of a frame differ from a former state and takes the marks off again. Texts
 * come either from a second frame of the same class or from a list saved earlier, and each
 * difference ends in MarkControlDifference, which sets the tooltip, the tag and a yellow mark
 * behind the control. Comparisons by position rely on the walk giving the same order each time, so
 * the walks leave the marks out. ClearDifferenceMarks finds everything to undo by kChangeMarkTag.
 * The emptiness test and the read-only switch use the same walk over containers.
 */
#include "directories/requisites/ChangeMarks.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "coreui/ControlUtils.h"
#include "coreui/MsgRoutines.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/Frame.h"
#include "editing/forms/FitControlHeights.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

#include <typeinfo>

namespace {

// Light yellow of a changed grid.
const QColor kChangedGridColour(0xFF, 0xFF, 0xCA);

// The frame drawn around a changed control: a yellow rectangle with a grey
// border under the control, 2 pixels beyond each of its edges, following it
// as it moves, resizes, shows or hides.
class TChangeMark final : public QWidget
{
public:
    // The mark is a sibling of the control, not its child, because it has to reach beyond the
    // control's edges. The control must therefore have a parent.
    explicit TChangeMark(QWidget* control)
        : QWidget(control->parentWidget())
        , m_control(control)
    {
        // The tag lets ClearDifferenceMarks find the mark; AsMark then tells it from a marked
        // control.
        setProperty(kTagProperty, kChangeMarkTag);
        // Clicks on the visible rim go to whatever lies below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        control->installEventFilter(this);
        // The parent owns the mark, so without this connection it would stay behind when the
        // control alone is deleted.
        connect(control, &QObject::destroyed, this, &QObject::deleteLater);
        Follow();
        stackUnder(control);
        // isHidden() reads the control's own state, not that of its ancestors, so in a form not
        // yet shown the mark is prepared to appear with its control.
        setVisible(!control->isHidden());
    }
    QWidget* Control() const { return m_control; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.setBrush(QColor(0xFF, 0xFF, 0x00));
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height; the
        // adjustment keeps the right and bottom border inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize: Follow(); break;
            case QEvent::Show: show(); break;
            case QEvent::Hide: hide(); break;
            default: break;
            }
        }
        // The events are only watched, and the control still receives them.
        return false;
    }

private:
    void Follow()
    {
        // Both widgets have the same parent, so the geometry needs no mapping: a control at 10,10
        // of 100 by 20 gets a mark at 8,8 of 104 by 24.
        if (m_control)
            setGeometry(m_control->geometry().adjusted(-2, -2, 2, 2));
    }

    // Turns null when the control is destroyed, which covers the time until deleteLater takes
    // effect.
    QPointer<QWidget> m_control;
};

// TChangeMark has no Q_OBJECT, so qobject_cast cannot be used on it. A null object gives null.
TChangeMark* AsMark(QObject* object)
{
    return dynamic_cast<TChangeMark*>(object);
}

bool IsTextEdit(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return true;
    // Combo boxes, buttons and group boxes are left out even when they implement IEditControl, so
    // their text is not compared.
    return dynamic_cast<const IEditControl*>(w) && !qobject_cast<const QComboBox*>(w)
           && !qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QGroupBox*>(w);
}

QList<QWidget*> ChildWidgets(const QWidget* parent)
{
    QList<QWidget*> children;
    // Dialogs and popups may have the widget as parent too; being windows, they are not part of
    // its content.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            children << child;
    return children;
}

// The widgets laid out inside a container (a scroll box's content); none for
// a control, whose child widgets are its own parts.
QList<QWidget*> ContentChildren(const QWidget* container)
{
    if (const auto* box = qobject_cast<const QScrollArea*>(container))
        return box->widget() ? QList<QWidget*>{box->widget()} : QList<QWidget*>{};
    return IsContentContainer(container) ? ChildWidgets(container) : QList<QWidget*>{};
}

// The controls of a frame in order, depth first: an edit, a grid, a nested
// frame or a compound control is taken whole; the marks drawn earlier go to
// marks (when given) and are not counted.
void FrameComponents(const QWidget* parent, QList<QWidget*>& components, QList<QWidget*>* marks)
{
    for (QWidget* child : ContentChildren(parent)) {
        if (AsMark(child)) {
            if (marks)
                *marks << child;
            continue;
        }
        components << child;
        if (!IsTextEdit(child) && !qobject_cast<TFrame*>(child))
            FrameComponents(child, components, marks);
    }
}

void SetGridBase(QWidget* grid, const QColor& colour)
{
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, colour);
    grid->setPalette(palette);
}

} // namespace

int ControlTag(const QObject* control)
{
    return control ? control->property(kTagProperty).toInt() : 0;
}

// Answers false for a control without comparable text and leaves text untouched, so the callers
// start with an empty string.
bool GetCompareText(const QWidget* control, QString& text)
{
    if (const auto* grid = qobject_cast<const TFiltereddxDBGrid*>(control)) {
        const TDataSet* data = grid->DataSet();
        // A grid without rows, or without an open data set, gets a fixed phrase. Two such grids
        // compare equal, and the phrase serves as the tooltip when rows have appeared since.
        text = data && data->Active() && !data->IsEmpty() ? grid->SaveToTextString()
                                                          : QStringLiteral("Строк в таблице не было");
        return true;
    }
    if (control && IsTextEdit(control)) {
        text = GetTextFromComponent(control);
        return true;
    }
    return false;
}

void MarkControlDifference(QWidget* control, const QString& formerText, bool forced)
{
    if (!control)
        return;
    // With forced the caller has already compared the texts; otherwise equal texts end the call
    // here.
    if (!forced) {
        QString now;
        GetCompareText(control, now);
        if (now == formerText)
            return;
    }
    control->setToolTip(formerText.isEmpty() ? QStringLiteral("Значения не было") : formerText);
    control->setProperty(kTagProperty, kChangeMarkTag);
    if (qobject_cast<TFiltereddxDBGrid*>(control))
        SetGridBase(control, kChangedGridColour);
    // A control without a parent keeps the tooltip and the tag but has no place for a mark.
    if (!control->parentWidget())
        return;
    // A control marked again keeps its one mark and only gets the new tooltip.
    for (QWidget* sibling : ChildWidgets(control->parentWidget()))
        if (TChangeMark* mark = AsMark(sibling); mark && mark->Control() == control)
            return;
    new TChangeMark(control);
}

void MarkDifferenceBetweenFrames(QWidget* frame, QWidget* other)
{
    if (!frame || !other)
        return;
    const QString mine = QString::fromLatin1(frame->metaObject()->className());
    const QString theirs = QString::fromLatin1(other->metaObject()->className());
    // A class without its own Q_OBJECT reports its base's name, so typeid is compared as well.
    // Only frames of the same class have controls that can be paired by position.
    if (mine != theirs || typeid(*frame) != typeid(*other))
        throw Exception(QStringLiteral("Нельзя сравнивать <%1> и <%2>").arg(mine, theirs));
    QList<QWidget*> components, otherComponents, marks;
    FrameComponents(frame, components, &marks);
    FrameComponents(other, otherComponents, nullptr);
    // Old marks go before the comparison, or a control that is equal by now would keep its frame.
    // Marks in the other frame are skipped and left alone.
    qDeleteAll(marks);
    for (qsizetype i = components.size() - 1; i >= 0; --i) {
        QWidget* control = components[i];
        // value() answers null past the end of the list. A missing counterpart then counts as an
        // empty text, and a filled control is marked as having had no value.
        QWidget* counterpart = otherComponents.value(i);
        if (IsTextEdit(control)) {
            QString text;
            if (counterpart)
                GetCompareText(counterpart, text);
            MarkControlDifference(control, text, false);
        } else if (qobject_cast<TFrame*>(control) && counterpart) {
            // FrameComponents does not enter nested frames, so each pair is compared here by its
            // own call, which throws if their classes differ.
            MarkDifferenceBetweenFrames(control, counterpart);
        }
    }
}

void CollectControlTexts(QWidget* control, TControlTexts& list)
{
    const QList<QWidget*> children = ContentChildren(control);
    // Each level is read from last to first. The saved list and the current one both come from
    // this walk, which is what makes their indexes comparable.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QWidget* child = children[i];
        if (AsMark(child))
            continue;
        QString text;
        if (GetCompareText(child, text))
            list << TControlText{text, child};
        else
            CollectControlTexts(child, list);
    }
}

void SaveFrameTexts(QWidget* control, TControlTexts& list)
{
    list.clear();
    CollectControlTexts(control, list);
}

void MarkDifferenceInFrame(QWidget* panel, const TControlTexts& saved, bool againstOwnControls)
{
    // Earlier marks go first, so the panel shows only the differences from this saved list.
    ClearDifferenceMarks(panel);
    if (againstOwnControls) {
        for (const TControlText& line : saved) {
            QString now;
            // Each line carries its own control, so the position plays no part here; a line whose
            // control is null is skipped.
            if (line.Control && GetCompareText(line.Control, now) && now != line.Text)
                MarkControlDifference(line.Control, line.Text, true);
        }
        return;
    }
    TControlTexts current;
    CollectControlTexts(panel, current);
    // From here on line i is compared with line i. With 12 saved and 11 present texts the pairs
    // would shift, so unequal counts raise an error instead of marking wrong controls.
    if (current.size() != saved.size())
        RaiseError(QStringLiteral("MarkDifferenceInFrame Изменилось число текстовых компонентов!"));
    for (qsizetype i = 0; i < current.size(); ++i)
        if (current[i].Text != saved[i].Text)
            MarkControlDifference(current[i].Control, saved[i].Text, true);
}

void ClearDifferenceMarks(QWidget* panel)
{
    if (!panel)
        return;
    QList<QWidget*> marks;
    // Searches all levels, nested frames included. The marks are only collected in the loop and
    // deleted after it, so that no pointer still to be visited is freed.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (ControlTag(w) != kChangeMarkTag)
            continue;
        if (AsMark(w)) {
            marks << w;
            continue;
        }
        w->setToolTip(QString());
        w->setProperty(kTagProperty, 0);
        // Puts back the application's base colour for this kind of widget in place of
        // kChangedGridColour.
        if (qobject_cast<TFiltereddxDBGrid*>(w))
            SetGridBase(w, QApplication::palette(w).color(QPalette::Base));
    }
    qDeleteAll(marks);
}

bool IsFrameEmpty(const QWidget* frame)
{
    QList<QWidget*> components;
    FrameComponents(frame, components, nullptr);
    // Visibility is judged relative to the frame, so a frame on a page not shown at the moment is
    // still examined, while edits hidden inside it do not count. The text is not trimmed: a single
    // blank counts as filled.
    for (const QWidget* c : components)
        if (IsDataAwareEdit(c) && c->isVisibleTo(frame) && !GetTextFromComponent(c).isEmpty())
            return false;
    return true;
}

// Works down the tree: a frame first applies its own rule, then the content is handled, and the
// control itself comes last. Marks are passed over, as they are no input.
void SetControlsReadOnly(QWidget* control, bool readOnly)
{
    if (!control)
        return;
    if (auto* frame = qobject_cast<TFrame*>(control))
        frame->SetFrameReadOnly(readOnly);
    for (QWidget* child : ContentChildren(control))
        if (!AsMark(child))
            SetControlsReadOnly(child, readOnly);
    SetControlListReadOnly({control}, readOnly);
}

void SetScrollBoxesReadOnly(const QList<QScrollArea*>& boxes, bool readOnly)
{
    // A null box in the list does no harm, as SetControlsReadOnly returns at once.
    for (QScrollArea* box : boxes)
        SetControlsReadOnly(box, readOnly);
}
