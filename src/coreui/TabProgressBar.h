#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

enum class TProgressOrientation { poHorizontal, poVertical };
enum class TProgressBorderStyle { bsFlat, bsCtl3D, bsStatusControl };
enum class TCaptionStyle { cpFixed, cpFloat };

// The percentage of parts done: rounded to the nearest integer, halves to the
// even one; no parts at all is 0 %, not a division by zero.
int PartsPercent(int partsComplete, int totalParts);

// The filled part of the inner rectangle for a percentage. `client` is the
// control's rectangle already shrunk by the border width; `inset` is the frame
// width plus the interior offset.
QRect ProgressBarRect(const QRect& client, int borderWidth, int inset, int percent, TProgressOrientation orientation);

// The text drawn on the bar: the caption when shown, then "NN%" when shown.
QString ProgressBarText(const QString& caption, bool showCaption, bool showPercent, int percent);

// A drawn percentage bar: a frame in one of three styles, a bar filled plain or
// with a gradient, and a text that shows inverted where the bar covers it.
// Every setter repaints only when the value changes.
class TabProgressBar : public QWidget
{
public:
    explicit TabProgressBar(QWidget* parent = nullptr);

    int Percent() const { return m_percent; }
    // Kept within 0..100; fires OnChange and repaints.
    void SetPercent(int value);
    bool ShowPercent() const { return m_showPercent; }
    void SetShowPercent(bool value);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    TProgressOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TProgressOrientation value);
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor& value);
    QColor BarColor() const { return m_barColor; }
    void SetBarColor(const QColor& value);
    int BorderWidth() const { return m_borderWidth; }
    // Negative widths are ignored.
    void SetBorderWidth(int value);
    TProgressBorderStyle BorderStyle() const { return m_borderStyle; }
    // The status-control style brings a border of 2 when there was none; the
    // other styles drop a border of exactly 2.
    void SetBorderStyle(TProgressBorderStyle value);
    bool Ctl3D() const { return m_borderStyle == TProgressBorderStyle::bsCtl3D; }
    void SetCtl3D(bool value);
    bool GradientFill() const { return m_gradientFill; }
    void SetGradientFill(bool value);
    int InteriorOffset() const { return m_interiorOffset; }
    void SetInteriorOffset(int value);
    TCaptionStyle CaptionStyle() const { return m_captionStyle; }
    void SetCaptionStyle(TCaptionStyle value);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& value);
    int TotalParts() const { return m_totalParts; }
    // Starts counting again: no parts done, 0 %.
    void SetTotalParts(int value);
    int PartsComplete() const { return m_partsComplete; }
    // Kept within 0..TotalParts; sets Percent.
    void SetPartsComplete(int value);

    std::function<void(TabProgressBar* sender, int percent)> OnChange;

    QSize sizeHint() const override { return {100, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Stores a changed value and repaints.
    template <class T>
    void Assign(T& member, const T& value);

    int m_percent = 0;
    bool m_showPercent = true;
    bool m_showCaption = false;
    QString m_caption;
    TProgressOrientation m_orientation = TProgressOrientation::poHorizontal;
    QColor m_backColor;
    QColor m_barColor;
    int m_borderWidth = 0;
    TProgressBorderStyle m_borderStyle = TProgressBorderStyle::bsCtl3D;
    bool m_gradientFill = false;
    int m_interiorOffset = 0;
    TCaptionStyle m_captionStyle = TCaptionStyle::cpFixed;
    QColor m_color;
    int m_totalParts = 0;
    int m_partsComplete = 0;
};
