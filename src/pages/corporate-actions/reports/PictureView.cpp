/*
 * Shows a picture in a scrollable frame and wraps that frame in a dialog with zoom, fit and print
 * commands. The frame keeps the decoded picture at full size and makes the label's pixmap from it
 * at each zoom change; printing draws the same full picture. Toolbar commands and the zoom box all
 * end in SetScaling, after which the dialog writes the resulting zoom back into the box. Errors
 * from commands are reported within the dialog, while a failed load reaches the caller of
 * ShowGraphicDoc.
 */
#include "pages/corporate-actions/reports/PictureView.h"

#include "core/Exceptions.h"
#include "coreui/DialogRunner.h"
#include "coreui/ZeltStartup.h"
#include "pages/corporate-actions/reports/PictureScale.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

TPictureViewFrame::TPictureViewFrame(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(7);
    m_scroll = new QScrollArea(this);
    m_image = new QLabel(m_scroll);
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area does not resize its widget by default, so the label has the size SetScaling
    // gives it, and the scroll bars follow that size.
    m_scroll->setWidget(m_image);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->viewport()->setCursor(Qt::OpenHandCursor);
    // Mouse events over the picture go to the label, so the frame has to filter them there to pan.
    m_image->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

TPictureViewFrame::~TPictureViewFrame() = default;

void TPictureViewFrame::SetGraphicFileName(const QString& file)
{
    QImageReader reader(file);
    // The content decides the format, so a wrong file extension does no harm. Auto transform
    // applies the orientation stored in the picture, such as that of a photo taken upright.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // The check stands before the first assignment, so a failed load keeps the previous picture,
    // name and zoom.
    if (picture.isNull())
        throw Exception(QStringLiteral("Не удалось определить формат графического файла."));
    FGraphicFileName = file;
    m_picture = picture;
    // Must follow the assignment of m_picture, from which it draws. The scroll bars are then
    // reset, because they may still hold the position of the previous picture.
    SetScaling(100);
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
}

void TPictureViewFrame::SetScaling(double percent)
{
    FCurScaling = PictureScale::Clamped(percent);
    // Rounded to whole pixels: 1000x600 at 33.3 percent becomes 333x200.
    const int w = int(std::lround(m_picture.width() * FCurScaling / 100));
    const int h = int(std::lround(m_picture.height() * FCurScaling / 100));
    // A zoom of 0, a tiny result or no loaded picture leaves nothing to draw, so the label is
    // emptied instead of scaling to an empty size.
    if (w <= 0 || h <= 0) {
        m_image->setPixmap(QPixmap());
        m_image->resize(0, 0);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Scaling starts from the full picture and not from the shown pixmap, so zooming out and in
    // again loses no detail. The aspect ratio can be ignored because both sides come from the same
    // percentage.
    m_image->setPixmap(QPixmap::fromImage(m_picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_image->resize(w, h);
    QApplication::restoreOverrideCursor();
}

void TPictureViewFrame::FitWidth()
{
    // The viewport is the area inside the scroll bars, so bars visible at this moment reduce the
    // width that is fitted.
    SetScaling(PictureScale::FitWidth(m_picture.width(), m_scroll->viewport()->width(), FCurScaling));
}

void TPictureViewFrame::FitHeight()
{
    SetScaling(PictureScale::FitHeight(m_picture.height(), m_scroll->viewport()->height(), FCurScaling));
}

void TPictureViewFrame::FitToPage()
{
    SetScaling(PictureScale::FitToPage(m_picture.size(), m_scroll->viewport()->size(), FCurScaling));
}

void TPictureViewFrame::Printout(QPrinter& printer)
{
    // The caller's layout is kept because orientation and full-page mode are changed below.
    const QPageLayout kept = printer.pageLayout();
    const int dpi = printer.resolution();
    // Both orientations are worked out in advance: the placement chooses between them and needs
    // the printable size of each.
    QPageLayout portrait = kept;
    portrait.setOrientation(QPageLayout::Portrait);
    QPageLayout landscape = kept;
    landscape.setOrientation(QPageLayout::Landscape);
    const QRect fullPortrait = portrait.fullRectPixels(dpi);
    // The placement divides by the screen resolution, so a reported 0 is replaced by 96.
    const double screenX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const double screenY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    const PictureScale::TPrintPlacement placement = PictureScale::PlaceOnPaper(
        m_picture.size(), QSizeF(screenX, screenY), QSizeF(dpi, dpi), QSizeF(fullPortrait.size()),
        fullPortrait.width() - portrait.paintRectPixels(dpi).width(), QSizeF(portrait.paintRectPixels(dpi).size()),
        QSizeF(landscape.paintRectPixels(dpi).size()));
    // The target rectangle is measured from the corner of the paper, so the painter's origin must
    // be there and not at the margins. Mode and orientation are set before the painter begins, so
    // that they hold for the page being drawn.
    printer.setFullPage(true);
    printer.setPageOrientation(placement.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    {
        QPainter painter;
        if (!painter.begin(&printer))
            throw Exception(QStringLiteral("Не удалось начать печать документа"));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placement.target, m_picture);
        // Ending the painter finishes the print job; the layout may only be put back after that.
        painter.end();
    }
    printer.setPageLayout(kept);
}

bool TPictureViewFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_image)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_dragging = true;
        // Global positions are used because the label itself moves under the mouse while
        // scrolling, which would distort positions relative to it.
        m_down = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        m_image->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        m_image->setCursor(Qt::OpenHandCursor);
        return true;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const QPoint moved = now - m_down;
            // The scroll value runs against the mouse: dragging 30 pixels to the right lowers it
            // by 30, and the picture follows the hand.
            m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->value() - moved.x());
            m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->value() - moved.y());
            // Each move is measured from the last one, so the start point has to advance with it.
            m_down = now;
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TShowGraphicDocForm::TShowGraphicDocForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowGraphicDocForm"));
    setWindowTitle(QStringLiteral("Просмотр графического документа"));
    // The size the window returns to when the user leaves the maximized state that ShowGraphicDoc
    // sets.
    resize(900, 700);
    tbMain = new QToolBar(QStringLiteral("Панель инструментов"), this);
    tbScale = new QToolBar(QStringLiteral("Масштаб"), this);
    for (QToolBar* bar : {tbMain, tbScale})
        bar->setMovable(false);
    m_frame = new TPictureViewFrame(this);
    cbScale = new QComboBox(this);
    cbScale->setEditable(true);
    cbScale->addItems({"25%", "50%", "75%", "100%", "125%", "150%", "200%", "250%", "300%", "350%", "400%"});

    // Adds a command whose exceptions are caught here, since they must not pass through Qt's event
    // loop. The zoom box is refreshed after a failure too, which also replaces a typed text that
    // was never applied.
    const auto add = [this](const QString& text, const QString& hint, auto slot) {
        QAction* action = tbMain->addAction(text);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        connect(action, &QAction::triggered, this, [this, slot] {
            try {
                slot();
            } catch (const std::exception& e) {
                ReportException(e);
            }
            ShowScaling();
        });
        return action;
    };
    add(QStringLiteral("Печать"), QStringLiteral("Печать документа"), [this] { Print(); });
    add(QStringLiteral("Документ целиком"), QStringLiteral("Показывать документ целиком"), [this] { m_frame->FitToPage(); });
    add(QStringLiteral("Действительный размер"), QStringLiteral("Показывать документ в натуральную величину"),
        [this] { m_frame->SetScaling(100); });
    add(QStringLiteral("По ширине"), QStringLiteral("Масштабировать документ по ширине экрана"), [this] { m_frame->FitWidth(); });
    add(QStringLiteral("По высоте"), QStringLiteral("Масштабировать документ по высоте экрана"), [this] { m_frame->FitHeight(); });
    add(QStringLiteral("Увеличить"), QStringLiteral("Увеличить размер документа на 10%"),
        [this] { m_frame->SetScaling(m_frame->Scaling() + 10); });
    add(QStringLiteral("Уменьшить"), QStringLiteral("Уменьшить размер документа на 10%"),
        [this] { m_frame->SetScaling(m_frame->Scaling() - 10); });
    // The zoom box and the closing get a row of their own: a window as narrow
    // as 800 pixels shows every command whole.
    tbScale->addWidget(new QLabel(QStringLiteral("Масштаб: "), tbScale));
    tbScale->addWidget(cbScale);
    tbScale->addSeparator();
    QAction* close = tbScale->addAction(QStringLiteral("Закрыть"));
    close->setToolTip(QStringLiteral("Закрыть окно просмотра отчета"));
    connect(close, &QAction::triggered, this, &QDialog::accept);

    // Shared by picking an entry and pressing Enter. A text that is no number is reported and
    // stays in the box to be corrected.
    const auto apply = [this](const QString& text) {
        try {
            ApplyZoomText(text);
        } catch (const std::exception& e) {
            ReportException(e);
        }
    };
    // This signal comes only from the user's choice, so the text set by ShowScaling does not start
    // another zoom.
    connect(cbScale, &QComboBox::textActivated, this, apply);
    connect(cbScale->lineEdit(), &QLineEdit::returnPressed, this, [this, apply] { apply(cbScale->currentText()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tbMain);
    layout->addWidget(tbScale);
    layout->addWidget(m_frame, 1);
}

TShowGraphicDocForm::~TShowGraphicDocForm() = default;

void TShowGraphicDocForm::ShowScaling()
{
    cbScale->setEditText(PictureScale::Text(m_frame->Scaling()));
}

void TShowGraphicDocForm::ApplyZoomText(const QString& text)
{
    // Parse raises before the zoom is touched. The box is then rewritten in the standard form, so
    // " 80 " becomes "80%".
    m_frame->SetScaling(PictureScale::Parse(text));
    ShowScaling();
}

void TShowGraphicDocForm::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // Set after the dialog, so that it applies to the printer and paper chosen there.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    m_frame->Printout(printer);
}

void TShowGraphicDocForm::ShowGraphicDoc(const QString& fileName)
{
    // The active window becomes the parent; it may be null, and the dialog then stands alone.
    TShowGraphicDocForm form(QApplication::activeWindow());
    form.Frame()->SetGraphicFileName(fileName);
    // Without this the box would show its first entry, 25%, although the picture was loaded at
    // 100%.
    form.ShowScaling();
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    ExecDialog(form);
}
