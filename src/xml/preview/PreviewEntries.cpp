/*
 * Opens previews for the rest of the program: from a source with a stylesheet, from a ready HTML
 * file, or from an ISO document. Each entry sets the form's file names and options first, then
 * loads, then shows or prints. The ISO path makes its own files in a temporary folder before
 * handing the HTML to the form. An adapter at the end offers these functions through the
 * IXmlPreviews port, which works once InstallHtmlPreviewPorts() has been called.
 */
#include "xml/preview/PreviewEntries.h"

#include "core/Exceptions.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/iso/XmlDomDocument.h"
#include "documents/ports/XmlPreviews.h"
#include "unloaders/ISOSourceXML.h"
#include "xml/XslTransform.h"
#include "xml/preview/PreviewChoices.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QTextBrowser>
#include <QStringDecoder>
#include <QToolBar>

#include <libxml/tree.h>

#include <memory>

namespace {

// Docks the caller's tool bar after the main one while the window lives and
// gives it back to where it was.
class TBorrowedToolBar
{
public:
    // A null bar is allowed and makes both constructor and destructor do nothing. Parent and
    // visibility must be noted before docking, which may change both.
    TBorrowedToolBar(QToolBar* bar, TfrmHTMLPreview& form) : FBar(bar)
    {
        if (!FBar)
            return;
        FOwner = FBar->parentWidget();
        FWasVisible = FBar->isVisible();
        form.DockToolBar(FBar);
    }
    ~TBorrowedToolBar()
    {
        // The pointer clears itself if the bar was deleted while the preview was open, and then
        // there is nothing to return.
        if (!FBar)
            return;
        if (auto* window = qobject_cast<QMainWindow*>(FOwner.data())) {
            window->addToolBar(FBar);
        } else {
            // If the former owner is gone, FOwner is null and the bar is left without a parent.
            // Otherwise it goes to the end of the owner's layout, if there is one.
            FBar->setParent(FOwner);
            if (FOwner && FOwner->layout())
                FOwner->layout()->addWidget(FBar);
        }
        // Comes last because changing a widget's parent hides it.
        FBar->setVisible(FWasVisible);
    }
    // A copy would return the same bar twice.
    TBorrowedToolBar(const TBorrowedToolBar&) = delete;
    TBorrowedToolBar& operator=(const TBorrowedToolBar&) = delete;

private:
    // Guarded pointers, since neither the bar nor its former parent belongs to this class.
    QPointer<QToolBar> FBar;
    QPointer<QWidget> FOwner;
    bool FWasVisible = false;
};

QString DecodeTransformOutput(const QByteArray& bytes, const QString& encoding)
{
    if (encoding.isEmpty() || encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    // An encoding name the decoder does not know falls through to UTF-8 below.
    QStringDecoder decoder(encoding.toUtf8().constData());
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromUtf8(bytes);
}

} // namespace

void ShowHTMLPreview(const QString& sourceFile, const QString& xslFile, bool modal,
                     const TPreviewPrintCallback& onPrint, const QString& footer, const QString& header,
                     QToolBar* extraToolBar)
{
    {
        TfrmHTMLPreview form;
        form.FXMLFileName = sourceFile;
        form.FXSLFileName = xslFile;
        form.FOnPrint = onPrint;
        form.FFooter = footer;
        form.FHeader = header;
        // Declared after the form so that it is destroyed first: the bar is handed back before the
        // form can delete it as a child.
        TBorrowedToolBar borrowed(extraToolBar, form);
        form.LoadDocument();
        // FHTMLFileName is read only after LoadDocument(), because nothing here sets it
        // beforehand.
        form.OpenFile(form.FHTMLFileName, modal);
    }
    // Runs after the inner block has destroyed the form, so pending events, such as repaints of
    // the windows beneath it, are handled before returning.
    QApplication::processEvents();
}

TfrmHTMLPreview* CreateEmbeddedHTMLPreview(const QString& sourceFile, const QString& xslFile)
{
    // Held by a smart pointer so that an exception while loading deletes the form; release() then
    // passes ownership to the caller.
    auto form = std::make_unique<TfrmHTMLPreview>();
    form->UpperDock->hide();
    form->Browser->setFrameShape(QFrame::NoFrame);
    form->FXMLFileName = sourceFile;
    form->FXSLFileName = xslFile;
    form->LoadDocument();
    form->ShowFile();
    return form.release();
}

void ShowHTMLFilePreview(const QString& fileName, bool modal, const TPreviewPrintCallback& onPrint,
                         bool fullSaveFilter)
{
    {
        TfrmHTMLPreview form;
        if (!fullSaveFilter) {
            // With a single pair in the filter, index 1 is the only valid choice, and
            // SaveActionOfFilterIndex() maps it to HTML.
            form.SetSaveFilter(QString::fromUtf8(kPreviewHtmlOnlyFilter));
            form.SetSaveFilterIndex(1);
        }
        form.FOnPrint = onPrint;
        form.OpenFile(fileName, modal);
    }
    QApplication::processEvents();
}

TISOPreviewFiles WriteISOPreviewFiles(const QString& orderTypeId, int docId)
{
    const TZELTParamStore* params = ParamStore();
    // A missing parameter store is treated like an unset TempDir, and both end in the exception
    // below.
    const QString tempDir = params ? params->GetPBNS(QStringLiteral("TempDir")) : QString();
    if (tempDir.isEmpty())
        throw Exception(QStringLiteral("Не задан параметр TempDir: некуда записать файлы просмотра документа"));
    // The two files have fixed names, so the folder's name has to keep one preview apart from
    // another.
    const QString folder = AddPathDelimiter(MakeUniqueFileName(AddPathDelimiter(tempDir) + QStringLiteral("PRINT")));
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Не удалось создать папку %1").arg(folder));

    TISOPreviewFiles files;
    files.XmlFileName = folder + QStringLiteral("~file.xml");
    files.HtmlFileName = folder + QStringLiteral("~file.html");
    // The DOM serves twice: it is written out as the XML file and then transformed directly,
    // without reading that file back.
    std::unique_ptr<TXmlDomDocument> source = LoadISODocFileToDOM(GetISOSourceFileKind(orderTypeId), docId);
    SaveAnsiToFile(files.XmlFileName, source->IndentedFileText());

    std::unique_ptr<TXmlDomDocument> form = LoadISOPrintForm(orderTypeId, docId);
    // The print form is itself the stylesheet; it is compiled from its text.
    const TXslStylesheet stylesheet(QString::fromUtf8(form->XmlText()));
    const QByteArray output = stylesheet.TransformToBytes(static_cast<xmlDocPtr>(source->Handle()));
    // The bytes are in the encoding the stylesheet declares, so they are decoded to text first and
    // then saved as UTF-8.
    files.Html = DecodeTransformOutput(output, stylesheet.OutputEncoding());
    SaveAnsiToFile(files.HtmlFileName, files.Html.toUtf8());
    return files;
}

void ShowISODocumentPreview(const QString& orderTypeId, int docId, bool modal)
{
    TfrmHTMLPreview form;
    // An exception here leaves before anything is shown or printed.
    const TISOPreviewFiles files = WriteISOPreviewFiles(orderTypeId, docId);
    form.FXMLFileName = files.XmlFileName;
    form.FHTMLFileName = files.HtmlFileName;
    form.ShowHtmlText(files.Html);
    if (modal)
        form.exec();
    else
        form.PrintDocument();
}

namespace {

// The document manager's previews: with preview the window is shown, without
// it the document is printed at once.
class TDocumentModelPreviews final : public IXmlPreviews
{
public:
    // The leading :: calls the free function, which this method's name would otherwise hide. The
    // preview flag is passed as modal, and an object that is no tool bar becomes null, meaning no
    // bar to borrow.
    void ShowHTMLPreview(const QString& fileName, const QString& xslFileName, bool preview, const QString& footer,
                         const QString& header, QObject* toolBar) override
    {
        ::ShowHTMLPreview(fileName, xslFileName, preview, {}, footer, header, qobject_cast<QToolBar*>(toolBar));
    }
    void ShowHTMLFilePreview(const QString& fileName) override { ::ShowHTMLFilePreview(fileName, true); }
    void CreateEmbeddedHTMLPreview(const QString& fileName, const QString& secondFile, QObject* host) override
    {
        auto* panel = qobject_cast<QWidget*>(host);
        // Checked before the form is created, so a host that is no widget leaves nothing to clean
        // up.
        if (!panel)
            return;
        TfrmHTMLPreview* form = ::CreateEmbeddedHTMLPreview(fileName, secondFile);
        // Qt::Widget drops the window flags, so the form becomes a plain child that the panel owns
        // and deletes. Changing the parent also hides it, hence the show() at the end.
        form->setParent(panel, Qt::Widget);
        if (panel->layout())
            panel->layout()->addWidget(form);
        else
            form->resize(panel->size());
        form->show();
    }
    // The port takes the flag before the document id, the free function after it; since bool and
    // int convert silently, a mix-up would still compile.
    void ShowISODocumentPreview(const QString& isoType, bool preview, int docId) override
    {
        ::ShowISODocumentPreview(isoType, docId, preview);
    }
};

// Static storage keeps the object alive after InstallHtmlPreviewPorts() has handed out its
// address.
TDocumentModelPreviews gDocumentModelPreviews;

} // namespace

void InstallHtmlPreviewPorts()
{
    // The main window's preview is connected by the program itself.
    SetXmlPreviews(&gDocumentModelPreviews);
}
