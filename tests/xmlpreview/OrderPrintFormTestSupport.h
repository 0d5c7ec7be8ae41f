#pragma once

// What a print-form test of a transfer order on the chain's database
// installs: the signer of the print, the program's document writer and
// previews that render the page to PDF, each put back afterwards; and a
// fixture order (tests/fixtures/<name>/<name>.sql) under a descriptor.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/XmlPreviews.h"
#include "xml/docs/DocumentWriterPort.h"

class OrderPrintFormTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Петров П. П."));
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Главный специалист"));
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        m_previousPreviews = SetXmlPreviews(&m_previews);
    }
    void TearDown() override
    {
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        CountersXmlDocsTest::TearDown();
    }

    // The fixture order under the descriptor; its document id.
    int AddFixtureOrder(const QString& name, int descriptor)
    {
        const int doc = AddOrder(descriptor);
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/%1/%1.sql").arg(name));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
        return doc;
    }

    // The active print form of the descriptor other than the common list form 195.
    QString PrintFormOf(int descriptor)
    {
        return Column(QStringLiteral("select print_form_id from rpt_rel_od where order_desc_id = %1 and "
                                     "isactive = 'Y' and print_form_id <> 195")
                          .arg(descriptor));
    }

    // The document's print form as the document manager shows it, rendered to
    // the PDF file named; the files the preview was given are in m_previews.
    QString PrintedText(int doc, const QString& pdfName)
    {
        m_previews.PdfFile = m_dir.file(pdfName);
        TDocManager manager;
        manager.ShowXMLPrintForm(doc, true);
        return PdfFlowText(m_previews.PdfFile);
    }

    TRenderingPreviews m_previews;

private:
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
};
