#pragma once

#include <QFrame>

// A block of controls that pages and dialogs embed as a whole, known by its
// object name: the routines that look for a bound control can be told to
// look inside one frame only.
class TFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TFrame(QWidget* parent = nullptr);
    ~TFrame() override;
};
