#pragma once

#include "../unloaders/ReestrTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/ports/DocumentWriter.h"
#include "documents/ports/RegistrarDocErrors.h"
#include "documents/ports/XSDContainer.h"
#include "documents/ports/XsdFileCheck.h"
#include "documents/ports/XmlPreviews.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocumentWriterPort.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>
#include <QStringList>

// What a print-form test of a stored document installs in the program's
// place: its own writer, previews that render the page to PDF, the schemas of
// the program's cache and its schema check (every fault kept), and no check
// results; each put back afterwards.

// The format's schema from the program's cache, as the program copies it.
class TCachedSchemas final : public IXSDContainer
{
public:
    void Copy(const TDocumentDescId& format, const QString& fileName, bool) override
    {
        GetXSDContainer().CopyByFormat(format.UseDocVersion, format.Id, fileName, true);
    }
};

// The program's check of a file against its schema: a fault fails the print
// and is kept here.
class TRecordingSchemaCheck final : public IXsdFileCheck
{
public:
    void CheckXMLFileAgainstXSD(const QString& fileName, const QString& xsdFileName) override
    {
        ++Checks;
        try {
            ::CheckXMLFileAgainstXSD(fileName, xsdFileName);
        } catch (const EValidateErorr& e) {
            Faults << e.Reason;
            throw;
        }
    }
    int Checks = 0;
    QStringList Faults;
};

// The documents made here have no check results.
class TNoCheckResults final : public IRegistrarDocErrors
{
public:
    int WriteTo(int, const QString&, TXMLDocHelper&, _xmlNode*) override { return 0; }
};

class PrintFormTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        m_previousPreviews = SetXmlPreviews(&m_previews);
        m_previousSchemas = SetXSDContainer(Schemas());
        m_previousCheck = SetXsdFileCheck(&m_check);
        m_previousResults = SetRegistrarDocErrors(&m_results);
        m_installed = true;
    }
    void TearDown() override
    {
        if (m_installed) {
            SetRegistrarDocErrors(m_previousResults);
            SetXsdFileCheck(m_previousCheck);
            SetXSDContainer(m_previousSchemas);
            SetXmlPreviews(m_previousPreviews);
            SetDocumentWriter(m_previousWriter);
        }
        ReestrTest::TearDown();
    }

    // The schemas the print checks the document against: the program's own
    // unless a test lays its own.
    virtual IXSDContainer* Schemas() { return &m_cachedSchemas; }

    TRenderingPreviews m_previews;
    TRecordingSchemaCheck m_check;

private:
    bool m_installed = false;
    TCachedSchemas m_cachedSchemas;
    TNoCheckResults m_results;
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
    IXSDContainer* m_previousSchemas = nullptr;
    IXsdFileCheck* m_previousCheck = nullptr;
    IRegistrarDocErrors* m_previousResults = nullptr;
};
