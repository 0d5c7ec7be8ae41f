// The report opener: working folders, the viewer by output form, hostile
// archive entries; the report-engine print of an order.
#include "core/files/ZipComponent.h"
#include "documents/manager/ReportViewerChoice.h"

#include "DocViewingTestSupport.h"

#include <QCoreApplication>

namespace {

// Points the report_templates parameter at a folder inside the test's own directory, so the
// working folders made for the reports can be listed and checked there.
class ReportOpener : public DocViewingTest
{
protected:
    void SetUp() override
    {
        DocViewingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only the path is set here; a test that puts its own file into the folder creates it
        // first.
        templates = m_dir.file(QStringLiteral("templates"));
        ParamStore()->SetPBNS(QStringLiteral("report_templates"), templates);
    }

    QString templates;
};

// IS401 appears twice: with useReportViews it has its own viewer, without it the files are walked.
// CA014 goes to the HTML preview even without an XML report, GS037 only with one, and XX001 not
// even then. The lower-case "ca343" shows that the case of the form's code does not matter.
TEST(ReportViewerChoice, TheOutputFormChoosesTheViewer)
{
    struct Case
    {
        const char* outForm;
        bool useReportViews;
        bool hasRepXml;
        TReportViewer viewer;
    };
    const Case cases[] = {
        {"IS401", true, false, TReportViewer::TradeSession0},
        {"IS411", true, false, TReportViewer::TradeSession1},
        {"MS140", true, true, TReportViewer::TradeSession2},
        {"IS4A1", true, false, TReportViewer::IS4A1},
        {"IS401", false, false, TReportViewer::FileWalk},
        {"CA014", false, false, TReportViewer::HtmlPreview},
        {"ca343", true, false, TReportViewer::HtmlPreview},
        {"GS037", false, true, TReportViewer::HtmlPreview},
        {"GS037", false, false, TReportViewer::FileWalk},
        {"XX001", false, true, TReportViewer::FileWalk},
    };
    // The inputs are streamed into the failure text, since the loop would otherwise not tell which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseReportViewer(QString::fromUtf8(c.outForm), c.useReportViews, c.hasRepXml), c.viewer)
            << c.outForm << " " << c.useReportViews << " " << c.hasRepXml;
}

TEST_F(ReportOpener, WorkingFoldersAreNamedByTheProcessThenNumbered)
{
    // For process 4242 the names are tmp_4242 and then tmp_4242_1.
    const QString first = QStringLiteral("tmp_%1").arg(QCoreApplication::applicationPid());
    const QList<ZipEntry> pdf = {{QStringLiteral("r.pdf"), "%PDF"}};
    // A PDF keeps its folder, so the second report gets the next name.
    manager.OpenReportDoc(AddReport(QStringLiteral("XX001"), pdf), true, false, nullptr);
    manager.OpenReportDoc(AddReport(QStringLiteral("XX001"), pdf), true, false, nullptr);
    EXPECT_EQ(Folders(templates), (QStringList{first, first + QStringLiteral("_1")}));
    // Both reports hold a file of the same name. Separate folders keep the second from overwriting
    // the one already opened.
    EXPECT_EQ(desktop.calls, (QStringList{QStringLiteral("Open r.pdf exists=1"), QStringLiteral("Open r.pdf exists=1")}));
}

// The same output form takes two paths by the archive's contents: with repxml.xml it is previewed
// as HTML, with just an .rpt file it goes to the report engine.
TEST_F(ReportOpener, GS037GoesToTheHtmlPreviewOnlyWithItsXmlReport)
{
    const int withXml = AddReport(QStringLiteral("GS037"), {{QStringLiteral("repxml.xml"), "<report/>"},
                                                            {QStringLiteral("formxml.xslt"), "<xsl/>"}});
    const int withoutXml = AddReport(QStringLiteral("GS037"), {{QStringLiteral("form.rpt"), "rpt"}});
    // The second argument comes out as the preview flag: false gives preview=0 here, true gives
    // preview=1 for the other report.
    manager.OpenReportDoc(withXml, false, false, nullptr);
    EXPECT_EQ(previews.calls, QStringList{QStringLiteral("ShowHTMLPreview repxml.xml formxml.xslt preview=0")});
    EXPECT_EQ(previews.footer, QStringLiteral("&d&b&bСтр. &p из &P"));
    manager.OpenReportDoc(withoutXml, true, false, nullptr);
    ASSERT_EQ(reportViews.calls.size(), 1);
    // Only the beginning is compared; whatever the fake records after host=0 is left open.
    EXPECT_TRUE(reportViews.calls.first().startsWith(
        QStringLiteral("ShowReportFile form.rpt Отчет об исполнении/неисполнении поручения депо preview=1 host=0")));
    // The report engine ran in the report's folder; both folders are gone.
    EXPECT_TRUE(reportViews.currentFolder.contains(QStringLiteral("tmp_")));
    EXPECT_TRUE(Folders(templates).isEmpty());
}

// The archive mixes both kinds of file. Every PDF is opened, "B.PDF" included, so the extension is
// matched without regard to case, but of the two .rpt files only the first reaches the report
// engine.
TEST_F(ReportOpener, ThePdfsOfAnArchiveAreOpenedBeforeTheFirstReportFileAndKeepTheFolder)
{
    const int docId = AddReport(QStringLiteral("XX001"), {{QStringLiteral("a.pdf"), "%PDF"},
                                                          {QStringLiteral("B.PDF"), "%PDF"},
                                                          {QStringLiteral("first.rpt"), "rpt"},
                                                          {QStringLiteral("second.rpt"), "rpt"}});
    // With this parameter set, opening the report also moves the document to PRCSD, which the last
    // check reads back.
    ParamStore()->SetPBNS(QStringLiteral("AutoMarkReportsAsProcessed"), QStringLiteral("yes"));
    manager.OpenReportDoc(docId, true, false, nullptr);
    EXPECT_EQ(desktop.calls, (QStringList{QStringLiteral("Open a.pdf exists=1"), QStringLiteral("Open B.PDF exists=1")}));
    ASSERT_EQ(reportViews.calls.size(), 1);
    EXPECT_TRUE(reportViews.calls.first().startsWith(QStringLiteral("ShowReportFile first.rpt")));
    // The PDFs are handed to the desktop and may be read after the call returns, so their folder
    // has to stay, although a report shown by the engine alone would let it go.
    EXPECT_EQ(Folders(templates).size(), 1);
    EXPECT_EQ(Status(docId), QStringLiteral("PRCSD"));
}

// The first entry is harmless and the second climbs out of the folder. The whole archive has to be
// refused: nothing is opened, not even fine.pdf.
TEST_F(ReportOpener, AnEntryReachingOutsideTheFolderIsRefusedBeforeAnythingIsWritten)
{
    const int docId = AddReport(QStringLiteral("XX001"), {{QStringLiteral("fine.pdf"), "%PDF"},
                                                          {QStringLiteral("../x"), "hostile"}});
    EXPECT_THROW(manager.OpenReportDoc(docId, true, false, nullptr), EZipUnsafeEntry);
    // A working folder lies directly under templates, so "../x" taken from it would land exactly
    // here.
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral("/x")));
    EXPECT_TRUE(desktop.calls.isEmpty());
    // The working folder went with the refusal.
    EXPECT_TRUE(Folders(templates).isEmpty());
}

// Printing a bulletin opens the report linked to it, and the viewer follows the report's output
// form, not the bulletin's kind.
TEST_F(ReportOpener, ALinkedReportOpensByItsOutputForm)
{
    const int bulletin = AddDocument(QStringLiteral("BULLETIN"), QStringLiteral("RCVD"));
    const int report = AddReport(QStringLiteral("CA014"), {{QStringLiteral("repxml.xml"), "<r/>"}});
    // A second report without a link; if it were picked up, the list of previews below would
    // differ.
    AddReport(QStringLiteral("GS642"), {{QStringLiteral("repxml.xml"), "<r/>"}});
    // The report is doc1_id and the bulletin doc2_id. The relation type is simply the smallest one
    // in dd_rel_types, so the row holds a type the table knows.
    Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) select %1, %2, min(relation_type) from dd_rel_types")
             .arg(report)
             .arg(bulletin));
    manager.PrintDoc(bulletin, true, true);
    // The two blanks enclose an empty style sheet name, as this archive has no formxml.xslt.
    EXPECT_EQ(previews.calls, QStringList{QStringLiteral("ShowHTMLPreview repxml.xml  preview=1")});
    previews.calls.clear();
    // A document without a linked report: PrintDoc() must not fall back on some other stored
    // report.
    manager.PrintDoc(AddDocument(QStringLiteral("TAX_DISC"), QStringLiteral("RCVD")), true, true);
    EXPECT_TRUE(previews.calls.isEmpty());
}

// Printing an order needs a working folder under templates too, and cleaning it up must not reach
// the files the user keeps beside it.
TEST_F(ReportOpener, TheReportEnginePrintOfAnOrderLeavesTheUsersFilesInTheTemplatesFolder)
{
    // The folder has to exist before notes.txt can be written into it.
    QDir().mkpath(templates);
    const QString users = WriteFile(QStringLiteral("templates/notes.txt"), "the user's own");
    const int descriptor = Descriptor(QStringLiteral("ZV_RPT"), QStringLiteral("ORDER"));
    AddPrintForm(descriptor, "rpt");
    const int order = AddOrder(QStringLiteral("EDIT"), descriptor);
    manager.PrintOrderByCrystal(order, true);
    ASSERT_EQ(reportViews.calls.size(), 1);
    EXPECT_TRUE(reportViews.calls.first().startsWith(QStringLiteral("ShowReportFile report.rpt Поручение депо preview=1")));
    // The names are those the fake saw while the report was being shown; by the end of the test
    // the folder is gone.
    EXPECT_TRUE(reportViews.folderFiles.contains(QStringLiteral("report.rpt")));
    EXPECT_EQ(ReadFile(users), QByteArray("the user's own"));
    EXPECT_TRUE(Folders(templates).isEmpty());
}

} // namespace
