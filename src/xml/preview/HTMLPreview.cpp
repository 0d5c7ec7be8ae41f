/*
 * Shows a print form in a dialog and prints or saves it, with FHTMLFileName as the shared working
 * file. LoadDocument or OpenFile sets the name, ShowFile puts the text into Browser, the HTML and
 * PDF saves read the file again from disk, and the destructor deletes it. Orientation and margins
 * come from the same file, so they stay at their defaults while it does not exist. Printing works
 * on a clone of the document in Browser. Zoom changes go through the slider, whose signal leads to
 * ZoomChanged, and the save buttons meet in SaveDocumentAs, which picks the format by filter
 * index.
 */
#include "xml/preview/HTMLPreview.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/files/FileUtils.h"
#include "xml/GarbageFileList.h"
#include "xml/XMLDocHelper.h"
#include "xml/preview/Html2Pdf.h"
#include "xml/preview/HtmlPrinting.h"
#include "xml/preview/PagePainter.h"
#include "xml/preview/PageSetupDialog.h"
#include "xml/preview/PageSetupStore.h"
#include "xml/preview/PreviewChoices.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSlider>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The source's folder and name with another extension, made unique.
QString UniqueNameBeside(const QString& source, const QString& extension)
{
    // completeBaseName drops only the last extension, so "a.b.xml" with ".html" asks for
    // "a.b.html" in the same folder.
    const QFileInfo info(source);
    return GetUniqueFileName(QDir(info.path()).filePath(info.completeBaseName() + extension));
}

void CopyReplacing(const QString& source, const QString& target)
{
    // Must come before the removal: saving a file onto itself would otherwise delete the only copy
    // and leave nothing to copy from.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return;
    // QFile::copy does not overwrite, so an old target has to go first. If it cannot be removed,
    // the copy fails and raises the exception below.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw Exception(QStringLiteral("Не удалось сохранить файл %1 как %2").arg(source, target));
}

// Runs a button's work; a failure is shown, never thrown back into the event loop.
template <typename F>
void Guarded(F&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        MsgWarning(QString::fromUtf8(e.what()));
    }
}

// Without a hint the action keeps Qt's default tip, made from its text. The object name is the
// handle by which findChild can look the action up.
QAction* AddButton(QToolBar* bar, const char* name, const QString& text, const QString& hint = QString())
{
    QAction* action = bar->addAction(text);
    action->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        // A hint "short|long": the short part on the button's tip, the long one in the status line.
        const QStringList parts = hint.split(QLatin1Char('|'));
        // A hint without a bar splits into one part, which then serves as both the tip and the
        // status text.
        action->setToolTip(parts.first());
        action->setStatusTip(parts.last());
    }
    return action;
}

QToolBar* NewBar(QWidget* parent, const char* name)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

} // namespace

TfrmHTMLPreview::TfrmHTMLPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHTMLPreview"));
    setWindowTitle(QStringLiteral("Просмотр документа"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    SetSaveFilter(QString::fromUtf8(kPreviewSaveFilter));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpperDock = new QWidget(this);
    UpperDock->setObjectName(QStringLiteral("UpperDock"));
    layout->addWidget(UpperDock);
    // The zoom signals are connected in here while Browser is still null, so nothing may move the
    // slider before Browser is created below.
    BuildToolBars();

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // A click on a link must not navigate away, since printing takes whatever document Browser
    // holds.
    Browser->setOpenLinks(false);
    // The unzoomed font. ZoomChanged scales from it and PrintTo goes back to it, so it is not
    // changed by zooming.
    FBaseFont = QFont(QStringLiteral("Times New Roman"));
    Browser->document()->setDefaultFont(FBaseFont);
    layout->addWidget(Browser, 1);

    FindBar = new QWidget(this);
    FindBar->setObjectName(QStringLiteral("FindBar"));
    auto* findLayout = new QHBoxLayout(FindBar);
    findLayout->setContentsMargins(4, 2, 4, 2);
    findLayout->addWidget(new QLabel(QStringLiteral("Найти:"), FindBar));
    FindEdit = new QLineEdit(FindBar);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    findLayout->addWidget(FindEdit, 1);
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { FindNext(FindEdit->text()); });
    FindBar->hide();
    layout->addWidget(FindBar);
}

// Whatever name FHTMLFileName holds is deleted, including one handed to OpenFile, so a caller that
// still needs its file has to pass a copy.
TfrmHTMLPreview::~TfrmHTMLPreview()
{
    if (!FHTMLFileName.isEmpty())
        DeleteFileSafe(FHTMLFileName);
}

void TfrmHTMLPreview::BuildToolBars()
{
    // Two rows, so that every button keeps its caption in a window of usual
    // width: the commands, then zoom and saving in a format.
    auto* rows = new QVBoxLayout(UpperDock);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Kept as a member because DockToolBar inserts callers' bars into this row later; the second
    // row is needed only during building.
    FMainRow = new QHBoxLayout();
    FMainRow->setSpacing(2);
    auto* secondRow = new QHBoxLayout();
    secondRow->setSpacing(2);
    rows->addLayout(FMainRow);
    rows->addLayout(secondRow);

    tbMain = NewBar(UpperDock, "tbMain");
    btnClose = AddButton(tbMain, "btnClose", QStringLiteral("&Закрыть"));
    btnSaveAs = AddButton(tbMain, "btnSaveAs", QStringLiteral("Сохранить"), QStringLiteral("Сохранить|Сохранить как файл"));
    PrintReportBtn = AddButton(tbMain, "PrintReportBtn", QStringLiteral("Печать"), QStringLiteral("Печать|Печать отчета"));
    connect(btnClose, &QAction::triggered, this, &QDialog::close);
    connect(btnSaveAs, &QAction::triggered, this, [this] { btnSaveAsClick(); });
    connect(PrintReportBtn, &QAction::triggered, this, [this] { PrintReportBtnClick(); });
    FMainRow->addWidget(tbMain);

    tbSetupPrn = NewBar(UpperDock, "tbSetupPrn");
    btnFaind = AddButton(tbSetupPrn, "btnFaind", QStringLiteral("Поиск"), QStringLiteral("Поиск"));
    btnSetupPrn = AddButton(tbSetupPrn, "btnSetupPrn", QStringLiteral("Параметры печати"),
                            QStringLiteral("Параметры печати"));
    btnSetupPage = AddButton(tbSetupPrn, "btnSetupPage", QStringLiteral("Параметры страницы"),
                             QStringLiteral("Параметры страницы"));
    btnPrintPreview = AddButton(tbSetupPrn, "btnPrintPreview", QStringLiteral("Предварительный просмотр"),
                                QStringLiteral("Предварительный просмотр печати"));
    connect(btnFaind, &QAction::triggered, this, [this] { btnFaindClick(); });
    connect(btnSetupPrn, &QAction::triggered, this, [this] { btnSetupPrnClick(); });
    connect(btnSetupPage, &QAction::triggered, this, [this] { btnSetupPageClick(); });
    connect(btnPrintPreview, &QAction::triggered, this, [this] { btnPrintPreviewClick(); });
    FMainRow->addWidget(tbSetupPrn);
    // The stretch takes the spare width, so the bars stay together at the left, as do bars docked
    // later, which are inserted before it.
    FMainRow->addStretch(1);

    BuildZoomBar();
    secondRow->addWidget(Toolbar971);
    BuildSaveBar();
    secondRow->addWidget(Toolbar972);
    secondRow->addStretch(1);
}

// A later bar lands nearer to tbMain: docking A and then B gives tbMain, B, A. Changing a widget's
// parent hides it, so the bar is shown explicitly.
void TfrmHTMLPreview::DockToolBar(QToolBar* bar)
{
    FMainRow->insertWidget(FMainRow->indexOf(tbMain) + 1, bar);
    bar->show();
}

void TfrmHTMLPreview::BuildZoomBar()
{
    Toolbar971 = NewBar(UpperDock, "Toolbar971");
    btnZOOMDown = AddButton(Toolbar971, "btnZOOMDown", QStringLiteral("−"), QStringLiteral("Уменьшить масштаб"));
    ZoomTrackBar = new QSlider(Qt::Horizontal, Toolbar971);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->setToolTip(QStringLiteral("Масштаб изображения"));
    ZoomTrackBar->setRange(kZoomMin, kZoomMax);
    // Set before valueChanged is connected at the end of this method, so the starting value does
    // not call ZoomChanged, which needs Browser.
    ZoomTrackBar->setValue(kZoomDefault);
    ZoomTrackBar->setTickPosition(QSlider::TicksBelow);
    ZoomTrackBar->setFixedWidth(120);
    Toolbar971->addWidget(ZoomTrackBar);
    btnZOOMUp = AddButton(Toolbar971, "btnZOOMUp", QStringLiteral("+"), QStringLiteral("Увеличить масштаб"));

    ZOOMPMenu = new QMenu(this);
    ZOOMPMenu->setObjectName(QStringLiteral("ZOOMPMenu"));
    // Action groups are exclusive by default, so the menu marks at most one zoom position at a
    // time.
    FZoomGroup = new QActionGroup(ZOOMPMenu);
    for (const TZoomItem& item : ZoomMenuItems()) {
        // An item with a null caption stands for a separator and has no action, tag or place in
        // the group.
        if (!item.Caption) {
            ZOOMPMenu->addSeparator();
            continue;
        }
        QAction* action = ZOOMPMenu->addAction(QString::fromUtf8(item.Caption));
        action->setCheckable(true);
        action->setData(item.Tag);
        action->setChecked(item.Tag == kZoomDefault);
        FZoomGroup->addAction(action);
        // The tag is captured by value because the lambda outlives the loop's item. Only a user's
        // choice emits triggered; the check marks set by ZoomChanged do not come back through
        // here.
        connect(action, &QAction::triggered, this, [this, tag = item.Tag] { SetZoomPosition(tag); });
    }
    tblZOOM100 = new QToolButton(Toolbar971);
    tblZOOM100->setObjectName(QStringLiteral("tblZOOM100"));
    tblZOOM100->setText(ZoomCaption(kZoomDefault));
    tblZOOM100->setMenu(ZOOMPMenu);
    tblZOOM100->setPopupMode(QToolButton::InstantPopup);
    Toolbar971->addWidget(tblZOOM100);

    connect(ZoomTrackBar, &QSlider::valueChanged, this, [this](int position) { ZoomChanged(position); });
    // Stepping past either end is harmless, as SetZoomPosition clamps the position.
    connect(btnZOOMUp, &QAction::triggered, this, [this] { SetZoomPosition(ZoomPosition() + 1); });
    connect(btnZOOMDown, &QAction::triggered, this, [this] { SetZoomPosition(ZoomPosition() - 1); });
}

void TfrmHTMLPreview::BuildSaveBar()
{
    Toolbar972 = NewBar(UpperDock, "Toolbar972");
    btnHTMLSave = AddButton(Toolbar972, "btnHTMLSave", QStringLiteral("HTML"),
                            QStringLiteral("Сохранить документ в формате HTML"));
    btnXMLSave = AddButton(Toolbar972, "btnXMLSave", QStringLiteral("XML"),
                           QStringLiteral("Сохранить документ в формате XML"));
    connect(btnHTMLSave, &QAction::triggered, this, [this] { btnHTMLSaveClick(); });
    connect(btnXMLSave, &QAction::triggered, this, [this] { btnXMLSaveClick(); });

    PDFConvertPMenu = new QMenu(this);
    PDFConvertPMenu->setObjectName(QStringLiteral("PDFConvertPMenu"));
    // A disabled entry serves as the heading of the menu.
    PDFConvertPMenu->addAction(QStringLiteral("Ориентация страницы"))->setEnabled(false);
    PDFConvertPMenu->addSeparator();
    BookMnu = PDFConvertPMenu->addAction(QStringLiteral("Книжная"));
    BookMnu->setObjectName(QStringLiteral("BookMnu"));
    LandMnu = PDFConvertPMenu->addAction(QStringLiteral("Альбомная"));
    LandMnu->setObjectName(QStringLiteral("LandMnu"));
    PDFConvertPMenu->setDefaultAction(BookMnu);
    connect(BookMnu, &QAction::triggered, this, [this] { PdfMenuClick(false); });
    connect(LandMnu, &QAction::triggered, this, [this] { PdfMenuClick(true); });

    btnPDFSave = new QToolButton(Toolbar972);
    btnPDFSave->setObjectName(QStringLiteral("btnPDFSave"));
    btnPDFSave->setText(QStringLiteral("PDF"));
    btnPDFSave->setToolTip(QStringLiteral("Сохранить документ в формате PDF"));
    btnPDFSave->setMenu(PDFConvertPMenu);
    // The button has two parts: a click on its face saves in portrait at once, while its arrow
    // opens the menu with both orientations.
    btnPDFSave->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnPDFSave, &QToolButton::clicked, this, [this] { PdfMenuClick(false); });
    Toolbar972->addWidget(btnPDFSave);
}

// FXMLFileName must be set first; an empty FXSLFileName means the source is shown untransformed.
// An exception from the fallback copy is not caught here and reaches the caller.
void TfrmHTMLPreview::LoadDocument()
{
    try {
        TXMLDocHelper document;
        document.SetValidateOnParse(false);
        // The source is loaded even when there is no print form, because a failure here is what
        // sends a broken source to the fallback copy.
        document.LoadFromFile(FXMLFileName, true);
        if (FXSLFileName.isEmpty()) {
            // The extension decides the display: ShowFile shows an ".xml" file as plain text, with
            // its tags visible, and anything else as HTML.
            FHTMLFileName = UniqueNameBeside(FXMLFileName, QStringLiteral(".xml"));
            CopyReplacing(FXMLFileName, FHTMLFileName);
        } else {
            FHTMLFileName = UniqueNameBeside(FXMLFileName, QStringLiteral(".html"));
            // FHTMLFileName is assigned before the transformation, so that the handler below can
            // delete a half-written result.
            document.TransformWithXSL(FXSLFileName, FHTMLFileName);
        }
    } catch (const std::exception&) {
        // What cannot be loaded or transformed is shown as it is.
        if (!FHTMLFileName.isEmpty())
            DeleteFileSafe(FHTMLFileName);
        FHTMLFileName = UniqueNameBeside(FXMLFileName, QStringLiteral(".html"));
        CopyReplacing(FXMLFileName, FHTMLFileName);
    }
    ReadFormLayout();
}

void TfrmHTMLPreview::ReadFormLayout()
{
    // Defaults are set first, so that nothing from a previously shown file survives when the new
    // one is missing or names no orientation.
    FOrientation = QStringLiteral("portrait");
    FMargins = THtmlMargins();
    if (!QFileInfo::exists(FHTMLFileName))
        return;
    const QString orientation = ReadHtmlOrientation(FHTMLFileName);
    if (!orientation.isEmpty())
        FOrientation = orientation;
    FMargins = ReadHtmlMargins(FHTMLFileName);
}

void TfrmHTMLPreview::ShowFile()
{
    ReadFormLayout();
    Browser->clear();
    // The slash at the end makes the URL a folder; without it, relative picture names would be
    // resolved one level too high.
    Browser->document()->setBaseUrl(
        QUrl::fromLocalFile(QFileInfo(FHTMLFileName).absolutePath() + QLatin1Char('/')));
    const QString text = ReadHtmlFileText(FHTMLFileName);
    if (QFileInfo(FHTMLFileName).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        Browser->setPlainText(text);
    else
        Browser->setHtml(text);
    // Called directly because the slider has not moved and so emits no signal, yet the new text
    // needs the current zoom.
    ZoomChanged(ZoomPosition());
}

// The text is taken as HTML whatever the extension of FHTMLFileName, and the base URL is left as
// it was. The HTML and PDF saves still read the file, so the caller keeps the two in step.
void TfrmHTMLPreview::ShowHtmlText(const QString& html)
{
    ReadFormLayout();
    Browser->clear();
    Browser->setHtml(html);
    ZoomChanged(ZoomPosition());
}

void TfrmHTMLPreview::OpenFile(const QString& fileName, bool modal)
{
    FHTMLFileName = fileName;
    ShowFile();
    if (modal) {
        exec();
        return;
    }
    // Direct printing bypasses FOnPrint, which is asked only by the print button. Events are
    // processed first so that the window can appear before printing occupies the thread.
    UpperDock->hide();
    show();
    QApplication::processEvents();
    PrintDocument();
}

// Only a print that could not start is handled here, by offering a PDF. Other exceptions go to the
// caller; for the print button that is Guarded, which shows them.
void TfrmHTMLPreview::PrintDocument()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Takes the override cursor off on every way out, exceptions included.
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    std::unique_ptr<QPrinter> printer = MakePreviewPrinter();
    try {
        PrintTo(*printer);
    } catch (const EPrintNotStarted& e) {
        // The form need not be lost: a PDF file prints anywhere later.
        QApplication::restoreOverrideCursor();
        // The hourglass is swapped for an arrow while the question is open. One override stays on
        // the stack for the destructor to take off, so the calls remain balanced.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        if (MsgYesNo(e.message() + QStringLiteral("\r\rСохранить документ в файл PDF, чтобы напечатать его позже?"),
                     nullptr, MB_YESNO | MB_ICONWARNING))
            PdfMenuClick(FOrientation.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0);
    }
}

// Returns the page count from PrintHtmlDocument. Each call makes its own clone, so the preview can
// ask for the pages repeatedly without disturbing the document on screen.
int TfrmHTMLPreview::PrintTo(QPrinter& printer)
{
    // The document as it is shown, at its own size whatever the zoom.
    std::unique_ptr<QTextDocument> copy(Browser->document()->clone());
    // The clone carries the zoomed font of the window, so the base font is put back before layout.
    copy->setDefaultFont(FBaseFont);
    TPrintJob job;
    job.Frame = PrintFrameOf(FOrientation, FMargins, ReadIEPageSetup());
    job.Header = FHeader;
    job.Footer = FFooter;
    job.Title = Browser->documentTitle();
    return PrintHtmlDocument(printer, *copy, job);
}

void TfrmHTMLPreview::SaveAsPdf(const QString& fileName, bool landscape)
{
    const TIEMargin setup = ReadIEPageSetup();
    const QMarginsF inch = PageSetupMarginsInch(setup);
    // Loaded afresh from the file, so the zoom of the window has no effect. The document must
    // outlive pdf, which holds only a bare pointer to it.
    std::unique_ptr<QTextDocument> viewer = LoadHtmlDocument(FHTMLFileName);
    THtml2Pdf pdf;
    pdf.Viewer = viewer.get();
    // The page setup is in inches and THtml2Pdf takes centimetres: 0.75 inch becomes 1.905 cm. The
    // form's own FMargins are not used for PDF.
    pdf.LeftMarginCm = inch.left() * 2.54;
    pdf.TopMarginCm = inch.top() * 2.54;
    pdf.RightMarginCm = inch.right() * 2.54;
    pdf.BottomMarginCm = inch.bottom() * 2.54;
    pdf.FitToWidth = PageSetupFitsToWidth(setup);
    // May come before the paper size, since SetPaperSize keeps the orientation already chosen.
    pdf.SetLandscape(landscape);
    pdf.SetPaperSize(QPageSize::A4);
    // The stored footer only switches the page numbers on or off here; its text is not written
    // into the PDF. A footer of blanks counts as none.
    pdf.ShowPageNumbers = !setup.Footer.trimmed().isEmpty();
    pdf.Render(fileName);
}

// The orientation matters only for PDF; the other two formats are plain file copies. Failures are
// raised, and the button handlers show them through Guarded.
void TfrmHTMLPreview::SaveDocumentAs(int filterIndex, const QString& fileName, bool landscape)
{
    const TPreviewSaveAction action = SaveActionOfFilterIndex(filterIndex);
    const QString target = WithDefaultExtension(fileName, action);
    QDir().mkpath(QFileInfo(target).absolutePath());
    switch (action) {
    case TPreviewSaveAction::Pdf:
        SaveAsPdf(target, landscape);
        break;
    case TPreviewSaveAction::Html:
        CopyReplacing(FHTMLFileName, target);
        break;
    case TPreviewSaveAction::SourceXml:
        CopyReplacing(FXMLFileName, target);
        break;
    }
}

void TfrmHTMLPreview::SetSaveFilter(const QString& filter)
{
    FSaveFilter = filter;
}

void TfrmHTMLPreview::SetSaveFilterIndex(int index)
{
    FSaveFilterIndex = index;
}

QString TfrmHTMLPreview::RunSaveDialog()
{
    const QStringList filters = DialogFiltersOf(FSaveFilter);
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // The index counts from 1 and the list from 0, so index 3 selects filters.at(2). An index out
    // of range leaves the dialog's own choice.
    if (FSaveFilterIndex >= 1 && FSaveFilterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(FSaveFilterIndex - 1));
    dialog.setDefaultSuffix(DefaultExtensionOf(SaveActionOfFilterIndex(FSaveFilterIndex)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Remembers the user's filter for the save and for the next dialog: the second filter has
    // position 1 and gives 2, and one not in the list gives -1 + 1 = 0.
    FSaveFilterIndex = filters.indexOf(dialog.selectedNameFilter()) + 1;
    return dialog.selectedFiles().first();
}

void TfrmHTMLPreview::btnSaveAsClick()
{
    Guarded([this] {
        const QString fileName = RunSaveDialog();
        if (!fileName.isEmpty())
            SaveDocumentAs(FSaveFilterIndex, fileName);
    });
}

void TfrmHTMLPreview::btnHTMLSaveClick()
{
    // Only preselects the format. The user may pick another filter in the dialog, and
    // btnSaveAsClick then saves by that one.
    SetSaveFilterIndex(1);
    btnSaveAsClick();
}

void TfrmHTMLPreview::btnXMLSaveClick()
{
    SetSaveFilterIndex(2);
    btnSaveAsClick();
}

void TfrmHTMLPreview::PdfMenuClick(bool landscape)
{
    Guarded([this, landscape] {
        SetSaveFilterIndex(3);
        const QString fileName = RunSaveDialog();
        // Index 3 is passed whatever filter was picked in the dialog, so this path writes PDF in
        // the given orientation.
        if (!fileName.isEmpty())
            SaveDocumentAs(3, fileName, landscape);
    });
}

void TfrmHTMLPreview::PrintReportBtnClick()
{
    // An empty callback does not stand in the way; one that answers false cancels the print
    // without a message.
    if (FOnPrint && !FOnPrint(*this))
        return;
    Guarded([this] { PrintDocument(); });
}

void TfrmHTMLPreview::btnFaindClick()
{
    FindBar->show();
    FindEdit->setFocus();
    // The previous search text is selected, so typing replaces it and Enter repeats it.
    FindEdit->selectAll();
}

bool TfrmHTMLPreview::FindNext(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (Browser->find(text))
        return true;
    // Nothing was found from the cursor to the end, so the search wraps once. When the text is
    // absent altogether, the cursor is left at the start.
    Browser->moveCursor(QTextCursor::Start);
    return Browser->find(text);
}

void TfrmHTMLPreview::btnSetupPrnClick()
{
    try {
        std::unique_ptr<QPrinter> printer = MakePreviewPrinter();
        QPrintDialog dialog(printer.get(), this);
        // The printer and copies chosen in the dialog are used, but PrintHtmlDocument sets the
        // orientation and margins again from the form and the page setup.
        if (dialog.exec() == QDialog::Accepted)
            PrintTo(*printer);
    } catch (const std::exception&) {
        // The printer's own dialogs report their faults; nothing more to say here.
    }
}

void TfrmHTMLPreview::btnSetupPageClick()
{
    try {
        TPageSetupDialog dialog(this);
        dialog.SetSetup(ReadIEPageSetup());
        // Nothing has to be refreshed afterwards, since PrintTo and SaveAsPdf read the stored
        // setup anew on each run.
        if (dialog.exec() == QDialog::Accepted)
            TPageSetupStore::Write(dialog.Setup());
    } catch (const std::exception&) {
        // As the print dialog: faults of the page setup are not reported.
    }
}

void TfrmHTMLPreview::btnPrintPreviewClick()
{
    try {
        std::unique_ptr<QPrinter> printer = MakePreviewPrinter();
        QPrintPreviewDialog dialog(printer.get(), this);
        // The dialog emits this whenever it needs the pages drawn again, for instance after a
        // change of layout, so PrintTo may run many times here.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintTo(*p); });
        dialog.exec();
    } catch (const std::exception&) {
        // As the print dialog.
    }
}

int TfrmHTMLPreview::ZoomPosition() const
{
    return ZoomTrackBar->value();
}

void TfrmHTMLPreview::SetZoomPosition(int position)
{
    // When the clamped value equals the current one, the slider emits nothing and ZoomChanged does
    // not run.
    ZoomTrackBar->setValue(ClampZoomPosition(position));
}

void TfrmHTMLPreview::ZoomChanged(int position)
{
    FZoomFactor = ZoomFactor(position);
    QFont font = FBaseFont;
    // Scaled from the base font and not from the current one, so repeated changes do not multiply:
    // with a factor of 1.5, a 10-point base gives 15 points however often it is applied.
    font.setPointSizeF(FBaseFont.pointSizeF() * FZoomFactor);
    Browser->document()->setDefaultFont(font);
    // A position without an entry of its own, reached by the slider or the buttons, leaves the
    // menu with no mark.
    for (QAction* action : FZoomGroup->actions())
        action->setChecked(action->data().toInt() == position);
    tblZOOM100->setText(ZoomCaption(position));
}

void TfrmHTMLPreview::keyPressEvent(QKeyEvent* event)
{
    // Keys of the numeric keypad carry a modifier of their own, which would make the comparison
    // with Ctrl alone fail. It is stripped here and kept apart in the next variable.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (modifiers == Qt::ControlModifier) {
        if (event->key() == Qt::Key_F) {
            btnFaindClick();
            return;
        }
        // Only the keypad's plus and minus zoom; the same signs on the main keys go on to QDialog.
        if (keypad && event->key() == Qt::Key_Plus) {
            SetZoomPosition(ZoomPosition() + 1);
            return;
        }
        if (keypad && event->key() == Qt::Key_Minus) {
            SetZoomPosition(ZoomPosition() - 1);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
