/*
 * A timer steps a frame counter round a fixed cycle, and each step asks for a repaint that draws
 * the picture of the current kind from that counter and the widget's size. Starting and stopping
 * touch the timer alone, so a stopped picture keeps its frame and a restarted one goes on from
 * there. Changing the kind keeps the counter as well, since the three kinds share one cycle.
 */
#include "coreui/GaugeAnimation.h"

#include <QPainter>

#include <cmath>

namespace {

// At 80 ms a tick the 24 frames last 1.92 s. The ring of kind 2 moves one dot in two frames, so 24
// frames are one full turn of its 12 dots; a count that is no multiple of 24 would break the turn
// at the wrap.
constexpr int kFrames = 24;
constexpr int kTickMs = 80;

} // namespace

TGaugeAnimation::TGaugeAnimation(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
}

void TGaugeAnimation::SetKind(int kind)
{
    m_kind = qBound(1, kind, 3);
    // Kind 1 fills its whole rectangle, so Qt need not clear it first. The other kinds leave gaps
    // and need the background painted, or earlier frames would stay visible.
    setAttribute(Qt::WA_OpaquePaintEvent, !Transparent());
    update();
}

void TGaugeAnimation::Start()
{
    m_timer.start();
}

void TGaugeAnimation::Stop()
{
    m_timer.stop();
}

void TGaugeAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const QColor accent = palette().color(QPalette::Highlight);
    switch (m_kind) {
    case 1: {
        // Sheets flying from one folder to another over black.
        p.fillRect(area, Qt::black);
        const qreal folder = area.height() * 0.5;
        const qreal y = (area.height() - folder) / 2;
        p.setBrush(QColor(0xE0, 0xC0, 0x40));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(8, y, folder, folder));
        p.drawRect(QRectF(area.width() - 8 - folder, y, folder, folder));
        const qreal span = area.width() - 16 - 2 * folder;
        const qreal t = static_cast<qreal>(m_frame) / kFrames;
        const qreal x = 8 + folder + span * t;
        // Half a sine wave: no lift at either folder, the most halfway. At a height of 56, y is 14
        // and the sheet rises by at most 12.6.
        const qreal lift = std::sin(t * M_PI) * y * 0.9;
        p.setBrush(Qt::white);
        p.drawRect(QRectF(x - 6, y + folder / 4 - lift, 12, folder / 2));
        break;
    }
    case 2: {
        // A ring of dots, one of them bright, going round.
        const int dots = 12;
        const QPointF centre = area.center();
        const qreal radius = area.height() * 0.36;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < dots; ++i) {
            const qreal angle = 2 * M_PI * i / dots;
            // How many steps ago the bright spot passed dot i. Adding dots keeps the remainder
            // from going negative: at frame 4, dot 5 gives (2 - 5 + 12) % 12 = 9 and an alpha of
            // about 0.36.
            const int age = (m_frame / 2 - i + dots) % dots;
            QColor c = accent;
            c.setAlphaF(1.0 - age / static_cast<qreal>(dots) * 0.85);
            p.setBrush(c);
            p.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, 3.5, 3.5);
        }
        break;
    }
    default: {
        // A block gliding to and fro along a groove.
        const qreal groove = 10;
        const QRectF track(20, (area.height() - groove) / 2, area.width() - 40, groove);
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(track, 4, 4);
        const qreal phase = static_cast<qreal>(m_frame) / kFrames;
        // There and back within one cycle: phase 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 0.5
        // again, so the block is back at the left when the counter wraps.
        const qreal along = phase < 0.5 ? phase * 2 : 2 - phase * 2;
        const qreal block = track.width() / 4;
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(track.left() + (track.width() - block) * along, track.top(), block, groove), 4, 4);
        break;
    }
    }
}
