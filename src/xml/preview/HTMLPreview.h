#pragma once

#include "xml/HtmlMeta.h"

#include <QDialog>
#include <QFont>
#include <QString>

#include <functional>

class QAction;
class QBoxLayout;
class QActionGroup;
class QLineEdit;
class QMenu;
class QPrinter;
class QSlider;
class QTextBrowser;
class QToolBar;
class QToolButton;

class TfrmHTMLPreview;
// Asked before printing from the window; printing happens only when it is
// empty or answers true.
using TPreviewPrintCallback = std::function<bool(TfrmHTMLPreview& form)>;

// "Просмотр документа": an HTML print form (an XML source transformed by its
// XSL print form, or an HTML file) shown, zoomed, searched, printed with the
// form's orientation and margins and the caller's header and footer, and
// saved as HTML, as its source XML or as PDF. The file shown is deleted with
// the window (a link of that name is removed, never what it leads to).
class TfrmHTMLPreview : public QDialog
{
public:
    explicit TfrmHTMLPreview(QWidget* parent = nullptr);
    ~TfrmHTMLPreview() override;

    // The holder of the tool bars (hidden for embedding and direct printing).
    QWidget* UpperDock = nullptr;
    QToolBar* tbMain = nullptr;
    QToolBar* tbSetupPrn = nullptr;
    QToolBar* Toolbar971 = nullptr;
    QToolBar* Toolbar972 = nullptr;
    QAction* btnClose = nullptr;
    QAction* btnSaveAs = nullptr;
    QAction* PrintReportBtn = nullptr;
    QAction* btnFaind = nullptr;
    QAction* btnSetupPrn = nullptr;
    QAction* btnSetupPage = nullptr;
    QAction* btnPrintPreview = nullptr;
    QAction* btnZOOMDown = nullptr;
    QSlider* ZoomTrackBar = nullptr;
    QAction* btnZOOMUp = nullptr;
    QToolButton* tblZOOM100 = nullptr;
    QMenu* ZOOMPMenu = nullptr;
    QAction* btnHTMLSave = nullptr;
    QAction* btnXMLSave = nullptr;
    QToolButton* btnPDFSave = nullptr;
    QMenu* PDFConvertPMenu = nullptr;
    QAction* BookMnu = nullptr;
    QAction* LandMnu = nullptr;
    QTextBrowser* Browser = nullptr;
    // The find bar under the document (Ctrl+F).
    QWidget* FindBar = nullptr;
    QLineEdit* FindEdit = nullptr;

    // What the caller gives.
    QString FXMLFileName;
    QString FXSLFileName;
    QString FHTMLFileName;
    QString FOrientation = QStringLiteral("portrait");
    THtmlMargins FMargins;
    QString FHeader;
    QString FFooter;
    TPreviewPrintCallback FOnPrint;

    // Transforms the source with the print form into a unique ".html" next to
    // it; without a print form, or when the source cannot be loaded or
    // transformed, copies it to a unique ".xml" (no form) or ".html" (failure).
    // Then reads the orientation and margins of the result.
    void LoadDocument();
    // Reads the orientation and margins of FHTMLFileName and shows it.
    void ShowFile();
    // Shows the file; modal: runs the window until it is closed; otherwise
    // hides the tool bars, shows the window and prints at once.
    void OpenFile(const QString& fileName, bool modal);
    // Shows an HTML text directly, with the orientation and margins of
    // FHTMLFileName, where it was written.
    void ShowHtmlText(const QString& html);
    // Prints to the preview's printer without asking, hourglass meanwhile.
    void PrintDocument();
    // Prints the document shown onto the printer with the form's page layout.
    int PrintTo(QPrinter& printer);
    // Writes the shown file as PDF with the stored page setup's margins.
    void SaveAsPdf(const QString& fileName, bool landscape);
    // What the save dialog does with the chosen file at the filter index
    // (1 HTML, 2 and others source XML, 3 PDF), the folder created first.
    void SaveDocumentAs(int filterIndex, const QString& fileName, bool landscape = false);
    // Docks a caller's tool bar right after tbMain.
    void DockToolBar(QToolBar* bar);
    // The row of tool bars that holds tbMain.
    QBoxLayout* MainToolBarRow() const { return FMainRow; }
    void SetSaveFilter(const QString& filter);
    void SetSaveFilterIndex(int index);
    const QString& SaveFilter() const { return FSaveFilter; }
    int SaveFilterIndex() const { return FSaveFilterIndex; }

    int ZoomPosition() const;
    void SetZoomPosition(int position);
    // The zoom factor applied to the document shown (position / 6).
    double ZoomFactorShown() const { return FZoomFactor; }
    // Searches the text of the find bar onward from the cursor, from the start again at the end.
    bool FindNext(const QString& text);

    // Handlers of the buttons.
    void btnSaveAsClick();
    void btnHTMLSaveClick();
    void btnXMLSaveClick();
    void PdfMenuClick(bool landscape);
    void PrintReportBtnClick();
    void btnFaindClick();
    void btnSetupPrnClick();
    void btnSetupPageClick();
    void btnPrintPreviewClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildToolBars();
    void BuildZoomBar();
    void BuildSaveBar();
    void ZoomChanged(int position);
    void ReadFormLayout();
    QString RunSaveDialog();

    QString FSaveFilter;
    int FSaveFilterIndex = 1;
    QActionGroup* FZoomGroup = nullptr;
    QBoxLayout* FMainRow = nullptr;
    QFont FBaseFont;
    double FZoomFactor = 1.0;
};
