#pragma once

#include <QTimer>
#include <QWidget>

// The looping pictures the progress window shows while the work cannot say how
// far it is: three kinds, drawn by the program itself. Kind 1 runs on black and
// is opaque; kinds 2 and 3 are drawn over the window's own colour.
class TGaugeAnimation : public QWidget
{
public:
    explicit TGaugeAnimation(QWidget* parent = nullptr);

    // Kinds outside 1..3 show the nearest kind.
    void SetKind(int kind);
    int Kind() const { return m_kind; }
    bool Transparent() const { return m_kind != 1; }
    void Start();
    void Stop();
    bool Active() const { return m_timer.isActive(); }
    // The frame shown; moves on with every tick and when stopped stays put.
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_kind = 1;
    int m_frame = 0;
    QTimer m_timer;
};
