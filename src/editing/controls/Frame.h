#pragma once

#include <QFrame>

// A block of controls that pages and dialogs embed as a whole, known by its
// object name: the routines that look for a bound control can be told to
// look inside one frame only. A frame with collapsible parts opens them all
// when asked (a result of a check points at a control inside).
class TFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TFrame(QWidget* parent = nullptr);
    ~TFrame() override;

    // Expands every collapsible part; nothing here.
    virtual void FullExpand();
    // Makes the frame read-only as a whole (a block of fields its own flag, a
    // list view-only); nothing here, its controls are set one by one.
    virtual void SetFrameReadOnly(bool readOnly);
};
