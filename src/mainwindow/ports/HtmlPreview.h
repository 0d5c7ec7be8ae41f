#pragma once

#include <QString>

// The HTML preview window with printing ("Просмотр документа") as the windows
// of the main window use it. The XML documents subsystem installs it at start;
// until then every call fails naming what is missing.
class IHtmlPreview
{
public:
    virtual ~IHtmlPreview() = default;
    // Shows the HTML file in the preview window, from which it can be printed.
    virtual void ShowHTMLFilePreview(const QString& fileName) = 0;
    // Shows the XML file through its XSL print form, modally, printed with the
    // footer (page-code notation) on every page.
    virtual void ShowXMLPreview(const QString& sourceFile, const QString& xslFile, const QString& footer) = 0;
};

// The installed preview, or the stand-in that fails.
IHtmlPreview& HtmlPreview();
// Installs the preview (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IHtmlPreview* SetHtmlPreview(IHtmlPreview* preview);
