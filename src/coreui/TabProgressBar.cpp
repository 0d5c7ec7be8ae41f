/*
 * Keeps the state of a percentage bar and paints it. Progress arrives either directly through
 * SetPercent or as counted parts, which PartsPercent turns into a percentage before the same
 * setter stores it. Setters only record a value and schedule a repaint; paintEvent derives the
 * geometry anew from the fields. It works from the outside in, through border, frame, interior
 * offset, bar and remainder, with the text last, and each layer widens the inset used by the next.
 */
#include "coreui/TabProgressBar.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace {

// Nearest integer, halves to the even one (the default rounding mode).
int RoundEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

int PartsPercent(int partsComplete, int totalParts)
{
    if (totalParts <= 0)
        return 0;
    // Dividing as double keeps the fraction for the rounding: 1 of 8 is 12.5 and gives 12, 3 of 8
    // is 37.5 and gives 38.
    return RoundEven(static_cast<double>(partsComplete) / totalParts * 100.0);
}

// Left and top are counted from borderWidth, not from the client's origin, so the client must
// start at (borderWidth, borderWidth), as it does in paintEvent. For a 100 x 24 client at the
// origin, no border, inset 2 and 50 %, a horizontal bar ends at (100 - 4) * 50 / 100 + 2 = 50,
// which makes it 48 wide and 20 high from (2, 2).
QRect ProgressBarRect(const QRect& client, int borderWidth, int inset, int percent, TProgressOrientation orientation)
{
    // Right and bottom are exclusive here, as the drawing works with them.
    const int right = client.x() + client.width();
    const int bottom = client.y() + client.height();
    int left = borderWidth + inset;
    int top = borderWidth + inset;
    int barRight = right - inset;
    const int barBottom = bottom - inset;
    if (orientation == TProgressOrientation::poHorizontal)
        barRight = RoundEven((right - 2 * inset - borderWidth) * percent / 100.0) + inset + borderWidth;
    else
        top = bottom - inset - RoundEven((bottom - 2 * inset - borderWidth) * percent / 100.0);
    // A vertical bar keeps its bottom edge and moves its top, so it grows upwards.
    return QRect(QPoint(left, top), QSize(barRight - left, barBottom - top));
}

QString ProgressBarText(const QString& caption, bool showCaption, bool showPercent, int percent)
{
    QString text = showCaption ? caption : QString();
    if (showPercent)
        text += QString::number(percent) + QLatin1Char('%');
    return text;
}

// The three colours are copied from the palette once, so a later palette change does not reach
// them; the frame colours are read from the palette at each paint.
TabProgressBar::TabProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_backColor(palette().color(QPalette::Base))
    , m_barColor(palette().color(QPalette::Highlight))
    , m_color(palette().color(QPalette::Window))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 24);
}

template <class T>
void TabProgressBar::Assign(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    update();
}

void TabProgressBar::SetPercent(int value)
{
    // Clamping comes before the comparison, so 150 on a bar already at 100 counts as no change and
    // does not fire OnChange.
    value = qBound(0, value, 100);
    if (m_percent == value)
        return;
    m_percent = value;
    // The new value is stored first, so a handler that reads Percent sees the same number it is
    // passed.
    if (OnChange)
        OnChange(this, m_percent);
    update();
}

void TabProgressBar::SetShowPercent(bool value) { Assign(m_showPercent, value); }
void TabProgressBar::SetShowCaption(bool value) { Assign(m_showCaption, value); }
void TabProgressBar::SetCaption(const QString& value) { Assign(m_caption, value); }
void TabProgressBar::SetOrientation(TProgressOrientation value) { Assign(m_orientation, value); }
void TabProgressBar::SetBackColor(const QColor& value) { Assign(m_backColor, value); }
void TabProgressBar::SetBarColor(const QColor& value) { Assign(m_barColor, value); }
void TabProgressBar::SetGradientFill(bool value) { Assign(m_gradientFill, value); }
void TabProgressBar::SetCaptionStyle(TCaptionStyle value) { Assign(m_captionStyle, value); }
void TabProgressBar::SetColor(const QColor& value) { Assign(m_color, value); }

void TabProgressBar::SetInteriorOffset(int value)
{
    value = qBound(0, value, 255);
    Assign(m_interiorOffset, value);
}

void TabProgressBar::SetBorderWidth(int value)
{
    if (value < 0)
        return;
    Assign(m_borderWidth, value);
}

void TabProgressBar::SetBorderStyle(TProgressBorderStyle value)
{
    if (m_borderStyle == value)
        return;
    m_borderStyle = value;
    // A width of 0 becomes 2 on entering the status style and returns to 0 on leaving it, while a
    // width of 5 survives both changes.
    if (value == TProgressBorderStyle::bsStatusControl) {
        if (m_borderWidth == 0)
            m_borderWidth = 2;
    } else if (m_borderWidth == 2) {
        m_borderWidth = 0;
    }
    update();
}

void TabProgressBar::SetCtl3D(bool value)
{
    SetBorderStyle(value ? TProgressBorderStyle::bsCtl3D : TProgressBorderStyle::bsFlat);
}

void TabProgressBar::SetTotalParts(int value)
{
    m_totalParts = value;
    // Cleared even when the total is unchanged. OnChange fires only if the percentage was not
    // already 0.
    m_partsComplete = 0;
    SetPercent(0);
}

void TabProgressBar::SetPartsComplete(int value)
{
    // A negative total is stored as given, so qMax keeps the upper bound from falling below the
    // lower one.
    m_partsComplete = qBound(0, value, qMax(0, m_totalParts));
    SetPercent(PartsPercent(m_partsComplete, m_totalParts));
}

void TabProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    const QPalette& pal = palette();
    const QRect rect = this->rect().adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    // QRect's right and bottom are the last pixels inside, so the frame lines can be drawn on them
    // directly.
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    int inset = 1;
    auto frame = [&](const QColor& leftTop, const QColor& rightBottom, int shrink) {
        p.setPen(leftTop);
        p.drawLine(l + shrink, t + shrink, r - shrink, t + shrink);
        p.drawLine(l + shrink, t + shrink, l + shrink, b - shrink);
        p.setPen(rightBottom);
        p.drawLine(r - shrink, t + shrink, r - shrink, b - shrink);
        p.drawLine(l + shrink, b - shrink, r - shrink, b - shrink);
    };
    switch (m_borderStyle) {
    case TProgressBorderStyle::bsFlat:
        frame(Qt::black, Qt::black, 0);
        break;
    case TProgressBorderStyle::bsCtl3D:
        // Two nested one-pixel frames, the second shrunk by 1, take up two pixels; the other
        // styles draw one.
        inset = 2;
        frame(pal.color(QPalette::Dark), pal.color(QPalette::Light), 0);
        frame(pal.color(QPalette::ButtonText), pal.color(QPalette::Button), 1);
        break;
    case TProgressBorderStyle::bsStatusControl:
        frame(pal.color(QPalette::Dark), pal.color(QPalette::Light), 0);
        break;
    }
    if (m_interiorOffset > 0) {
        QPen pen(m_color, m_interiorOffset);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its line, so the rectangle moves in by half the pen width: an offset
        // of 4 moves it by 2 and the stroke fills the 4 pixels next to the frame.
        const qreal half = m_interiorOffset / 2.0;
        p.drawRect(QRectF(rect.adjusted(inset, inset, -inset, -inset)).adjusted(half, half, -half, -half));
        inset += m_interiorOffset;
    }
    const QRect inner = rect.adjusted(inset, inset, -inset, -inset);
    const QRect bar = ProgressBarRect(rect, m_borderWidth, inset, m_percent, m_orientation).intersected(inner);

    const bool horizontal = m_orientation == TProgressOrientation::poHorizontal;
    // The gradient spans the whole inner rectangle, not the bar, so a half-full bar shows only the
    // first half of the blend. A plain fill uses the bar colour at both stops.
    QLinearGradient gradient(horizontal ? inner.topLeft() : inner.bottomLeft(),
                             horizontal ? inner.topRight() : inner.topLeft());
    gradient.setColorAt(0, m_gradientFill ? m_backColor : m_barColor);
    gradient.setColorAt(1, m_barColor);
    p.fillRect(bar, gradient);
    const QRect rest = horizontal ? QRect(QPoint(bar.right() + 1, inner.top()), inner.bottomRight())
                                  : QRect(inner.topLeft(), QPoint(inner.right(), bar.top() - 1));
    p.fillRect(rest, m_backColor);

    const QString text = ProgressBarText(m_caption, m_showCaption, m_showPercent, m_percent);
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(font());
    // Taking the offset off the inset leaves the frame width, so a two-pixel frame adds 0 and a
    // one-pixel frame adds 1. With b = 23 and a font 16 high, the 3D style gives y = 4.
    const int y = (b + 1 - metrics.height()) / 2 + std::abs(inset - m_interiorOffset - 2);
    const int textWidth = metrics.horizontalAdvance(text);
    QPoint at;
    if (m_captionStyle == TCaptionStyle::cpFixed)
        at = QPoint(rect.width() / 2 - textWidth / 2, y);
    else if (horizontal)
        at = QPoint(bar.right() + 1 - textWidth, y);
    else
        at = QPoint(inner.center().x() - textWidth / 2, bar.top());
    const QRect textRect(at, QSize(textWidth, metrics.height()));
    // Over the bar in the background colour, over the rest in the bar colour:
    // the text reads inverted where the bar covers it.
    p.save();
    p.setClipRect(bar);
    p.setPen(m_backColor);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
    // Fixed text is drawn a second time, clipped to the remainder; floating text is drawn only
    // where it lies over the bar.
    if (m_captionStyle == TCaptionStyle::cpFixed) {
        p.setClipRect(rest);
        p.setPen(m_barColor);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    }
}
