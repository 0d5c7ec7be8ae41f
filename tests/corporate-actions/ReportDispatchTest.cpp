// The report dispatch over a recording renderer: the generation and its
// conversion, the texts of its errors, the report's folder as the current
// directory; and the tables renderer the program shows in place of print forms.
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/dbf/HalcUtil.h"
#include "core/text/CodePages.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/corporate-actions/reports/ReportDispatch.h"
#include "pages/corporate-actions/reports/ReportTablesRenderer.h"
#include "xml/preview/HtmlPrinting.h"

#include "ErrorOf.h"
#include "QStringPrinter.h"
#include "RecordingRenderer.h"
#include "ReportFolderSupport.h"

#include <QPrinter>
#include <QProcess>
#include <QTabWidget>

namespace {

// Drives the dispatch functions against a renderer that records each call as text, so a test can
// compare the generation and flags that reached it. Every fixture test starts with a folder
// holding one CP866 table, and most add a header table, which steers the choice between
// generations 6 and 11. Errors come back as text through ErrorOf, or through the recording message
// service for the embedded preview. The last test leaves the fixture aside and runs the real
// tables renderer, reading its printout back from a PDF.
class ReportDispatch : public ::testing::Test
{
protected:
    // The table is written in CP866 (the last argument), so a conversion to Windows text shows up
    // as changed bytes. No header table is written here; a test that needs one adds it before its
    // first dispatch call.
    void SetUp() override { WriteDbf(folder(), QStringLiteral("data.dbf"), {QStringLiteral("NAME;C;20;0")}, {{QStringLiteral("Строка")}}, true); }

    QString folder() const { return m_dir.path(); }
    QString report() const { return m_dir.write(QStringLiteral("form.rpt"), "rpt"); }

    TempDir m_dir;
    RecordingRenderer renderer;
    RecordingMessageService messages;
    // Must stay below messages: members are destroyed in reverse order, so this one goes before
    // the service it was built on.
    ScopedMessageService installed{messages};
};

TEST_F(ReportDispatch, TheFolderOfTheOlderGenerationIsShownAsItIs)
{
    WriteReportHeader(folder(), QString(), QStringLiteral("Отчет"), true);
    // Taken before both calls, so the comparison below covers the preview and the print together.
    const QByteArray data = FileBytes(m_dir.file(QStringLiteral("data.dbf")));
    // The fourth argument forces the newer generation; the last two reach the renderer as tree and
    // verify.
    OpenReportPreviewModal(report(), QStringLiteral("Т"), QString(), false, true, true);
    PrintReportFile(report(), QStringLiteral("Т"), QString(), false, false);
    EXPECT_EQ(renderer.calls, (QStringList{QStringLiteral("ShowModal form.rpt gen=6 tree=1 verify=1"),
                                           QStringLiteral("Print form.rpt gen=6 tree=0 verify=0")}));
    EXPECT_EQ(FileBytes(m_dir.file(QStringLiteral("data.dbf"))), data);
    // The XML export has no path for generation 6: with the same header that let the preview and
    // the print through, it ends in this error.
    EXPECT_EQ(ErrorOf([&] { ExportReportFile(report(), m_dir.file(QStringLiteral("out.xml")), QString(), false, false, QString()); }),
              QStringLiteral("Версия Crystal Report не поддерживается!"));
}

TEST_F(ReportDispatch, ForcingTheNewerGenerationOntoCp866TablesConvertsEveryTableFirst)
{
    // No version and CP866 text: for such a header ReportViewRulesTest expects 6 from
    // GetReportCrystalVersion even when forced. Here the export is expected with gen=11, together
    // with tables turned into Windows text.
    WriteReportHeader(folder(), QString(), QStringLiteral("Отчет"), true);
    ExportReportFile(report(), m_dir.file(QStringLiteral("out.xml")), QString(), true, false, QString());
    EXPECT_EQ(renderer.calls, QStringList{QStringLiteral("ExportXml out.xml form.rpt gen=11 tree=0 verify=0")});
    // Searches the raw bytes instead of reading through the DBF layer, so the result does not
    // depend on the code page the file's header names.
    EXPECT_TRUE(FileBytes(m_dir.file(QStringLiteral("data.dbf"))).contains(UnicodeToAnsi(QStringLiteral("Строка"))));
    EXPECT_TRUE(FileBytes(m_dir.file(QStringLiteral("reporth.dbf"))).contains(UnicodeToAnsi(QStringLiteral("Отчет"))));
}

// The order's print tables are written in the Windows page with no header
// table beside them, and a received folder may be opened more than once: the
// forced conversion must not take Windows text for DOS text.
TEST_F(ReportDispatch, ForcedTablesReadTheirCyrillicBackWhateverPageTheyCameInAndHowOftenOpened)
{
    const QString name = QStringLiteral("Депонент один");
    for (const bool oem : {false, true}) {
        // Each page gets a folder of its own, so converting the CP866 table cannot touch the
        // Windows one.
        const QString sub = folder() + (oem ? QStringLiteral("/oem") : QStringLiteral("/ansi"));
        const QString table = WriteDbf(sub, QStringLiteral("order.dbf"), {QStringLiteral("NAME;C;30;0")}, {{name}}, oem);
        const QString form = m_dir.write(QFileInfo(sub).fileName() + QStringLiteral("/report.rpt"), "rpt");
        // The first pass converts the CP866 table and must leave the Windows one alone; the second
        // pass finds Windows text in both. Reading back after each pass tells which opening
        // spoiled the name.
        for (int time = 1; time <= 2; ++time) {
            OpenReportPreviewModal(form, QString(), QString(), true, false, false);
            const std::unique_ptr<TDbfTable> read = OpenDbfFile(table);
            ASSERT_NE(read, nullptr);
            // Trimmed because the field is 30 wide and the name has only 13 characters.
            EXPECT_EQ(read->FieldByName(QStringLiteral("NAME")).AsString().trimmed(), name) << oem << " " << time;
        }
    }
}

TEST_F(ReportDispatch, TheNewerGenerationOfItsOwnOrOverWindowsTextConvertsNothing)
{
    // Two ways to reach generation 11 without a conversion: the header names 11 and nothing is
    // forced, or it names no version, holds Windows text and the call is forced. In the second
    // case data.dbf is still CP866 and must stay so.
    for (const bool own : {true, false}) {
        WriteReportHeader(folder(), own ? QStringLiteral("11") : QString(), QStringLiteral("Отчет"), own);
        const QByteArray data = FileBytes(m_dir.file(QStringLiteral("data.dbf")));
        OpenReportPreviewModal(report(), QString(), QString(), !own, false, false);
        EXPECT_EQ(FileBytes(m_dir.file(QStringLiteral("data.dbf"))), data) << own;
    }
    EXPECT_EQ(renderer.calls, (QStringList{QStringLiteral("ShowModal form.rpt gen=11 tree=0 verify=0"),
                                           QStringLiteral("ShowModal form.rpt gen=11 tree=0 verify=0")}));
}

TEST_F(ReportDispatch, TheNewerGenerationNamesAMissingFileOrComponent)
{
    // The header names 11, so both errors below belong to the newer generation.
    WriteReportHeader(folder(), QStringLiteral("11"));
    const QString missing = m_dir.file(QStringLiteral("none.rpt"));
    EXPECT_EQ(ErrorOf([&] { OpenReportPreviewModal(missing, QString(), QString(), false, true, false); }),
              QStringLiteral("Не найден файл с отчетом: ") + missing);
    // Set only after the first check, so the missing file is reported while the component is
    // available, and the missing component while the report exists.
    renderer.newerAvailable = false;
    EXPECT_EQ(ErrorOf([&] { PrintReportFile(report(), QString(), QString(), false, false); }),
              QStringLiteral("Не установлен необходимый компонент для просмотра отчетов Crystal Reports 11!"));
    EXPECT_TRUE(renderer.calls.isEmpty());
}

TEST_F(ReportDispatch, TheReportsFolderIsCurrentDuringTheCallAndTheOldOneAfterItAlsoOnError)
{
    const QString before = QDir::currentPath();
    OpenReportPreviewModal(report(), QString(), QString(), false, true, false);
    // Canonical paths on both sides, since the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(renderer.currentFolder).canonicalFilePath(), QFileInfo(folder()).canonicalFilePath());
    EXPECT_EQ(QDir::currentPath(), before);
    // The exception starts inside the renderer, while the report's folder is current; it must
    // reach the caller and the old folder must still come back.
    renderer.fail = [] { throw Exception(QStringLiteral("движок упал")); };
    EXPECT_EQ(ErrorOf([&] { PrintReportFile(report(), QString(), QString(), false, false); }), QStringLiteral("движок упал"));
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(ReportDispatch, AnEmbeddedPreviewThatFailsIsShownNotSwallowed)
{
    std::unique_ptr<QWidget> prepared(OpenReportPreview(report(), QString(), false, true, false, QString()));
    EXPECT_NE(prepared, nullptr);
    EXPECT_TRUE(messages.Texts().isEmpty());
    renderer.fail = [] { throw Exception(QStringLiteral("Таблица отчета не открылась")); };
    // Unlike the modal preview and the print, the embedded one does not pass the exception on: the
    // caller gets null and the user sees the text once.
    EXPECT_EQ(OpenReportPreview(report(), QString(), false, true, false, QString()), nullptr);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Таблица отчета не открылась")});
}

// --- the tables renderer ---

QString PdfText(const QString& pdf)
{
    // Needs pdftotext on the path; the final "-" sends the text to standard output. If the tool
    // cannot start, the result is empty and the caller's checks fail.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST(ReportTablesRenderer, ShowsATabPerTablePrintsThemAndRefusesTheXmlExport)
{
    const TempDir dir;
    // This table is in Windows text while the header table below is in CP866, so the two tabs
    // cover both pages.
    WriteDbf(dir.path(), QStringLiteral("clirtr.dbf"), {QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("SEQ_AMO;N;12;2")},
             {{QStringLiteral("MS0123456789"), QStringLiteral("15.50")}, {QStringLiteral("MS0000000002"), QStringLiteral("3")}});
    WriteReportHeader(dir.path(), QString(), QStringLiteral("Отчет"), true);
    TReportTablesRenderer renderer;
    const TReportFormRequest request{dir.file(QStringLiteral("clirtr.rpt")), QStringLiteral("Перевод"), QString(), 6, true, false};
    std::unique_ptr<QWidget> embedded(renderer.PrepareEmbedded(request));
    auto* form = qobject_cast<TfrmReportTables*>(embedded.get());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->pcTables->count(), 2);
    EXPECT_EQ(form->pcTables->tabText(0), QStringLiteral("clirtr.dbf"));
    EXPECT_EQ(form->pcTables->tabText(1), QStringLiteral("reporth.dbf"));
    EXPECT_EQ(form->Grids.front()->model()->rowCount(), 2);
    // Column 2 is ORD_TYPE_N, the third field WriteReportHeader defines and the one that takes its
    // text.
    EXPECT_EQ(form->Grids.back()->model()->index(0, 2).data().toString(), QStringLiteral("Отчет"));

    const QString pdf = dir.file(QStringLiteral("printed.pdf"));
    // Sends the print to a PDF file so that it can be read back without a printer. The lambda
    // holds pdf by reference, so the previous factory is put back before this test ends.
    const TPrinterFactory previous = SetPreviewPrinterFactory([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    renderer.Print(request);
    SetPreviewPrinterFactory(previous);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("MS0123456789"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Перевод"))) << text.toStdString();
    EXPECT_EQ(ErrorOf([&] { renderer.ExportXml(request, dir.file(QStringLiteral("x.xml"))); }),
              QStringLiteral("Не установлен необходимый компонент для просмотра отчетов Crystal Reports 11!"));
}

} // namespace
