#pragma once

#include "xml/preview/HTMLPreview.h"

#include <QString>

class QToolBar;

// The ways into "Просмотр документа" that the document manager, the
// administration, the reports and the transit windows use. Each makes the
// window, shows (modal) or prints at once (not modal, tool bars hidden), and
// lets it go, its shown file with it.

// The source (XML) through its print form (XSL; empty: shown as it is), the
// footer and header printed on every page; an extra tool bar is docked right
// after the main one while the window is open and given back afterwards.
void ShowHTMLPreview(const QString& sourceFile, const QString& xslFile, bool modal,
                     const TPreviewPrintCallback& onPrint = {}, const QString& footer = QString(),
                     const QString& header = QString(), QToolBar* extraToolBar = nullptr);
// The same window without tool bars and border, for the caller to embed and free.
TfrmHTMLPreview* CreateEmbeddedHTMLPreview(const QString& sourceFile, const QString& xslFile);
// An HTML file (deleted with the window); unless fullSaveFilter, the save
// dialog offers HTML only.
void ShowHTMLFilePreview(const QString& fileName, bool modal, const TPreviewPrintCallback& onPrint = {},
                         bool fullSaveFilter = false);
// A stored ISO 20022 document through the print form of its message version:
// its source and the form's result are written as "~file.xml" and
// "~file.html" (UTF-8) into a new folder "<TempDir>/PRINT..." and shown.
void ShowISODocumentPreview(const QString& orderTypeId, int docId, bool modal);

// The folder and the two files ShowISODocumentPreview writes; the HTML text is
// what it shows.
struct TISOPreviewFiles
{
    QString XmlFileName;
    QString HtmlFileName;
    QString Html;
};
TISOPreviewFiles WriteISOPreviewFiles(const QString& orderTypeId, int docId);

// Installs the four ways behind the ports of the document model, replacing
// their failing defaults.
void InstallHtmlPreviewPorts();
