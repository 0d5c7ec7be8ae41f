#pragma once

#include <QString>

class QObject;

// The HTML previews of the XML documents subsystem as the document manager
// shows print forms, letters and reports. That subsystem installs them at
// start; until then every call fails naming what is missing.
class IXmlPreviews
{
public:
    virtual ~IXmlPreviews() = default;
    // "Просмотр документа" of the HTML or XML file (through the stylesheet
    // when given) with the page footer and header; without preview the file
    // is printed at once. A given tool bar is docked in while the window is
    // open and given back afterwards.
    virtual void ShowHTMLPreview(const QString& fileName, const QString& xslFileName, bool preview,
                                 const QString& footer, const QString& header, QObject* toolBar) = 0;
    // The same window for one HTML file.
    virtual void ShowHTMLFilePreview(const QString& fileName) = 0;
    // A borderless preview of the file (with its second file) docked into the host, filling it.
    virtual void CreateEmbeddedHTMLPreview(const QString& fileName, const QString& secondFile, QObject* host) = 0;
    // An ISO 20022 document shown (or printed) through the print form of its type.
    virtual void ShowISODocumentPreview(const QString& isoType, bool preview, int docId) = 0;
};

IXmlPreviews& XmlPreviews();
// Installs the previews (null: none) and returns the ones installed before.
IXmlPreviews* SetXmlPreviews(IXmlPreviews* previews);
