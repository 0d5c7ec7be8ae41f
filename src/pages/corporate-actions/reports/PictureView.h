#pragma once

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QString>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;

// A picture in a scrollable frame with zoom, the fit modes and dragging to
// pan; the decoded picture is kept whole for printing.
class TPictureViewFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TPictureViewFrame(QWidget* parent = nullptr);
    ~TPictureViewFrame() override;

    const QString& GraphicFileName() const { return FGraphicFileName; }
    // Loads the file (any format the installed image plugins read, told by its
    // content) at 100%; raises "Не удалось определить формат графического
    // файла." for a file that is no readable picture, the frame unchanged.
    void SetGraphicFileName(const QString& file);
    double Scaling() const { return FCurScaling; }
    // The zoom in percent, never below 0.
    void SetScaling(double percent);
    void FitWidth();
    void FitHeight();
    void FitToPage();
    // Prints the picture on the printer (see PictureScale::PlaceOnPaper), its
    // orientation restored afterwards.
    void Printout(QPrinter& printer);

    QSize PictureSize() const { return m_picture.size(); }
    QScrollArea* ScrollBox() const { return m_scroll; }
    QLabel* Image() const { return m_image; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString FGraphicFileName;
    QImage m_picture;
    double FCurScaling = 100;
    QPoint m_down;
    bool m_dragging = false;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
};

// "Просмотр графического документа": the picture with its zoom, fit and
// print commands.
class TShowGraphicDocForm : public QDialog
{
    Q_OBJECT

public:
    explicit TShowGraphicDocForm(QWidget* parent = nullptr);
    ~TShowGraphicDocForm() override;

    // Loads the file and shows the viewer modally; a file that is no picture
    // raises before anything is shown.
    static void ShowGraphicDoc(const QString& fileName);

    // The zoom typed or picked in the combo box.
    void ApplyZoomText(const QString& text);
    // The print dialog, then the picture on the chosen printer.
    void Print();

    TPictureViewFrame* Frame() const { return m_frame; }
    QComboBox* cbScale = nullptr;
    // The commands; under them the zoom box and the closing.
    QToolBar* tbMain = nullptr;
    QToolBar* tbScale = nullptr;

private:
    void ShowScaling();

    TPictureViewFrame* m_frame = nullptr;
};
