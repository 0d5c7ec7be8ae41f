#pragma once

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <initializer_list>

class TDefaultErrorInfo;
class TFiltereddxDBGrid;

// Shows the user where a result of a check lies: the collapsed frames around
// the controls at fault open, and each control blinks red once for
// BlinkDuration milliseconds (a grid on the row at fault). The blink runs on
// a timer, so nothing waits: the look comes back when the timer fires.

// One blink of one control: its background red, then its own again.
class TBlinker : public QObject
{
    Q_OBJECT

public:
    static constexpr int BlinkDuration = 600;

    // The blinker that suits the control: a button's font, a grid's row (located
    // by the key fields "a;b" and their values), else the background.
    static TBlinker* GetBlinker(QWidget* Control, bool MoveFocusToControl, const QVariantList& KeyValues,
                                const QString& KeyFields);

    TBlinker(QWidget* Control, bool MoveFocusToControl);
    ~TBlinker() override;

    // Shows the control (scrolled into view, the focus left where it is),
    // highlights it and starts the timer; when it fires the look comes back,
    // the control takes the focus when asked, and the blinker is freed. An
    // earlier blink of the same control ends first, so that the red is never
    // taken for the control's own look.
    void Blink();
    // The timer that ends the blink.
    QTimer& Timer() { return FTimer; }

protected:
    virtual void Highlight();
    virtual void RestoreLook();
    QWidget* Control() const { return FControl; }
    // Turns the roles of the control's palette red, the palette kept for RestoreLook.
    void Paint(std::initializer_list<QPalette::ColorRole> roles);

private:
    void Finish();

    QPointer<QWidget> FControl;
    bool FMoveFocusToControl;
    QPalette FOldPalette;
    bool FOwnPalette = false;
    bool FPainted = false;
    QTimer FTimer;
    bool FBlinking = false;
};

// A button blinks with its text red and bold.
class TButtonBlinker : public TBlinker
{
    Q_OBJECT

public:
    using TBlinker::TBlinker;

protected:
    void Highlight() override;
    void RestoreLook() override;

private:
    QFont FFont;
    bool FOwnFont = false;
};

// A grid blinks on the row of the key values, its selection red; when no
// such row is found, the whole grid blinks.
class TGridBlinker : public TBlinker
{
    Q_OBJECT

public:
    TGridBlinker(TFiltereddxDBGrid* Grid, const QVariantList& KeyValues, const QString& KeyFields,
                 bool MoveFocusToControl);
    // True when the row was found (it is the grid's current row now).
    bool HighlightGridRow() const { return FHighlightGridRow; }

protected:
    void Highlight() override;

private:
    bool FHighlightGridRow = false;
};

// What choosing a result in the error list does by default: frames around
// its controls expanded, then each control blinks; nothing without controls.
void HighlightErrorControls(TDefaultErrorInfo& info, bool MoveFocus);
