// Received reports opened in their views through the program as
// InstallProgram() installs it: an IS411 statement, an IS4A1 holdings report
// and a report of another form come from the depository ("dep1") as report
// archives, the receive run makes them documents, and "Открыть" on each in
// the document list shows the grid viewer and the holdings view, and
// "Предварительный просмотр" of the third its tables; "Печать" of the third
// prints them. Pictures of the three
// windows go where ZELT_TEST_PICTURES names.
#include "DepositoryPackages.h"
#include "DepositoryReports.h"
#include "KeyProfileSupport.h"
#include "KeyedProgramWalk.h"

#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/corporate-actions/reports/ReportTablesRenderer.h"
#include "pages/corporate-actions/reports/ReportView.h"
#include "pages/corporate-actions/reports/ReportViewIS4A1.h"
#include "program/PortInventory.h"
#include "xml/preview/HtmlPrinting.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>

namespace {

// Builds three report archives as DBF tables, packs them as packages from the depository and lets
// the program's receive run turn them into documents. One test then walks the list, opens or
// previews each document and prints one of them. A dialog runner answers the windows as they come
// and notes what each one showed, while a replaced printer factory sends the printing to a PDF.
// The key profile, the depository's key and the access rights are prepared in SetUp, and the
// packages and folder settings must be in place before the receive action is triggered. The
// comparisons follow after the walk has ended.
const QString kPassword_ReportViewsInProgramTest = QStringLiteral("ключ-1");
const QString kDepositoryKey_ReportViewsInProgramTest = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");

using TTables = TReportFiles;

// The package of the depository holding the report archive of the tables.
void WriteReportPackage(const QString& package, const TTables& tables)
{
    // The tables are zipped first and the archive goes into the package as a single file, so the
    // receive run has two layers to open before it reaches a table.
    WriteDepositoryPackage(package, {{QStringLiteral("report.zip"), ZippedFiles(tables)}});
}

// An account statement with one opening balance and two operations. The account and the period in
// hdsttds.dbf return in the window title, and the amounts 100, -40 and 15 are the rest, the debit
// and the credit whose colours are compared at the end.
TTables IS411(const TempDir&)
{
    // Each field is given as name, type, length and decimals, with C for text, D for a date and N
    // for a number. DBF limits field names to ten characters, which is why names such as
    // DEPO_ACC_C are cut short.
    return {ReportHeadTable({.form = QStringLiteral("IS411"), .reportId = 9101}),
            {QStringLiteral("hdsttds.dbf"),
             DbfTable({QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("START_DATE;D;8;0"), QStringLiteral("END_DATE;D;8;0")},
                   {{QStringLiteral("MS0123456789"), QDate(2026, 12, 1), QDate(2026, 12, 9)}})},
            {QStringLiteral("oprp.dbf"),
             DbfTable({QStringLiteral("OPRP_ID;N;10;0"), QStringLiteral("SECTION_CO;C;10;0"), QStringLiteral("SECURITY_C;C;12;0"),
                    QStringLiteral("SECURITY_S;C;20;0"), QStringLiteral("DEPO_OPER_;C;20;0"), QStringLiteral("BALANCE_TU;C;20;0"),
                    QStringLiteral("CONTRAGENT;C;20;0"), QStringLiteral("CREATE_DAT;D;8;0"), QStringLiteral("CVIT_CONTR;C;20;0"),
                    QStringLiteral("CVIT_CREAT;D;8;0"), QStringLiteral("OPERDAY;D;8;0"), QStringLiteral("TOPERDAY;C;8;0")},
                   {{1, QStringLiteral("00"), QStringLiteral("RU0009024277"), QStringLiteral("Лукойл ао"), QStringLiteral("Вх. ост"),
                     QStringLiteral("100"), QString(), QVariant(), QString(), QVariant(), QDate(2026, 12, 1), QString()},
                    {2, QStringLiteral("00"), QStringLiteral("RU0009024277"), QStringLiteral("Лукойл ао"), QStringLiteral("4711"),
                     QStringLiteral("-40"), QStringLiteral("П-17"), QDate(2026, 12, 2), QStringLiteral("В-3"), QDate(2026, 12, 2),
                     QDate(2026, 12, 3), QStringLiteral("11:00")},
                    {3, QStringLiteral("00"), QStringLiteral("RU0009024277"), QStringLiteral("Лукойл ао"), QStringLiteral("4712"),
                     QStringLiteral("15"), QStringLiteral("П-18"), QDate(2026, 12, 4), QString(), QVariant(), QDate(2026, 12, 4),
                     QStringLiteral("12:00")}})}};
}

// A holdings report in two tables: one row for each manager and one total. The total agrees with
// the details, 300 + 200 = 500, and the row counts 2 and 1 are what the view must show above and
// below.
TTables IS4A1(const TempDir&)
{
    // Both tables share this field list. In the total row the two manager fields stay empty,
    // because the sum belongs to no single manager.
    const QStringList fields = {QStringLiteral("ISSUER_NM;C;30;0"), QStringLiteral("ST_REG_NUM;C;20;0"),
                                QStringLiteral("FACE_VALUE;N;12;2"), QStringLiteral("NOM_CURR;C;3;0"),
                                QStringLiteral("DU_CODE;C;12;0"), QStringLiteral("DU_NAME;C;30;0"), QStringLiteral("REST;N;15;0")};
    return {ReportHeadTable({.form = QStringLiteral("IS4A1"), .reportId = 9102}),
            {QStringLiteral("GHKH_REPORT.dbf"),
             DbfTable(fields,
                   {{QStringLiteral("ПАО Эмитент"), QStringLiteral("1-01-00001-A"), QStringLiteral("1.00"), QStringLiteral("RUB"),
                     QStringLiteral("DU0001"), QStringLiteral("УК Первая"), 300},
                    {QStringLiteral("ПАО Эмитент"), QStringLiteral("1-01-00001-A"), QStringLiteral("1.00"), QStringLiteral("RUB"),
                     QStringLiteral("DU0002"), QStringLiteral("УК Вторая"), 200}})},
            {QStringLiteral("GHKH_REPORT_AGR.dbf"),
             DbfTable(fields,
                   {{QStringLiteral("ПАО Эмитент"), QStringLiteral("1-01-00001-A"), QStringLiteral("1.00"), QStringLiteral("RUB"),
                     QString(), QString(), 500}})}};
}

// A report whose form has no view of its own. Its single data row carries an account number that
// is later looked for in the printout, and the rpt file is a member of the archive that is not a
// table.
TTables OtherForm(const TempDir&)
{
    return {ReportHeadTable({.form = QStringLiteral("GS101"), .reportId = 9103}),
            {QStringLiteral("gs101.dbf"),
             DbfTable({QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("AMOUNT;N;12;2")},
                   {{QStringLiteral("MS0987654321"), QStringLiteral("1234.56")}})},
            {QStringLiteral("gs101.rpt"), "print form of another engine"}};
}

// Reads the text through the external pdftotext tool, where the final "-" sends the result to
// standard output. If the tool cannot be started, the text is empty and the caller's search fails.
QString PdfText(const QString& pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Adds to the keyed walk what receiving from the depository needs: a key profile, the owner of the
// sending key, and rights to the document types. The exchange folders live in a directory that
// belongs to the fixture.
class ReportViewsInProgram : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before the database and the key profile are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeExchangeKeyProfile(kPassword_ReportViewsInProgramTest);
        // Ties the depository's key name to its person code, so the key can be traced to a sender.
        Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000')").arg(kDepositoryKey_ReportViewsInProgramTest));
        // The order matters: the report type is added first so that the second insert, which gives
        // the group a right to every type in the reference, covers it too. Both tolerate rows that
        // are already there.
        Exec(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('REPORT', '13/0') "
                            "on conflict do nothing;"
                            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "on conflict do nothing"));
    }

    // The document the receive run made of the report of the form.
    int ReportOfForm(const QString& outForm)
    {
        // Gives 0 when no report of the form was received, which the walk treats as not listed. If
        // there are several, the newest counts.
        return Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from reports where out_form = '%1'").arg(outForm)).toInt();
    }

    TempDir m_exchange;
};

TEST_F(ReportViewsInProgram, ReceivedReportsOpenInTheirViewsAndPrintTheirTables)
{
    const TempDir work;
    // Both folders are made first, as the packages are written straight into "in" and the settings
    // further down point at the two paths.
    QDir().mkpath(m_exchange.file(QStringLiteral("in")));
    QDir().mkpath(m_exchange.file(QStringLiteral("out")));
    WriteReportPackage(m_exchange.file(QStringLiteral("in/P0001.CRY")), IS411(work));
    WriteReportPackage(m_exchange.file(QStringLiteral("in/P0002.CRY")), IS4A1(work));
    WriteReportPackage(m_exchange.file(QStringLiteral("in/P0003.CRY")), OtherForm(work));
    const QString pictures = qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath());
    const QString pdf = work.file(QStringLiteral("printed.pdf"));
    // The factory captures the pdf path by reference, so it must not stay installed after this
    // test. The call returns the previous factory, which is put back once the walk is over.
    const TPrinterFactory previousPrinter = SetPreviewPrinterFactory([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });

    QStringList shown;
    QStringList unexpected;
    QStringList is411Tones;
    // -1 means that the holdings view never came or had no table, which stays distinct from a
    // table with 0 rows.
    int is4a1Upper = -1;
    int is4a1Lower = -1;
    QStringList tabs;
    // The runner stands in for the user. It fills in a password dialog and accepts it at once
    // without noting it; any other dialog is shown, pictured, examined by its type and accepted.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
            password->setText(kPassword_ReportViewsInProgramTest);
            return int(QDialog::Accepted);
        }
        const QString name = QString::fromLatin1(dialog.metaObject()->className());
        dialog.show();
        // The window has to be on screen and its pending events handled before it is grabbed,
        // otherwise the picture could miss parts not painted yet.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        dialog.grab().save(pictures + QStringLiteral("/report-view-") + name + QStringLiteral(".png"));
        shown << name + QLatin1Char(' ') + dialog.windowTitle();
        if (auto* view = qobject_cast<TfrmReportView*>(&dialog)) {
            // Grid lines without a data row report a negative number and are passed over, so the
            // list holds one colour for each statement row.
            for (int line = 0; line < view->grdReport->model()->rowCount(); ++line)
                if (view->grdReport->DataSetRow(line) >= 0)
                    is411Tones << view->LineColour(line).name();
        } else if (auto* holdings = qobject_cast<TfrmReportViewIS4A1*>(&dialog)) {
            is4a1Upper = holdings->Table1() ? holdings->Table1()->RecordCount() : -1;
            is4a1Lower = holdings->Table2() ? holdings->Table2()->RecordCount() : -1;
        } else if (auto* tables = qobject_cast<TfrmReportTables*>(&dialog)) {
            for (int i = 0; i < tables->pcTables->count(); ++i)
                tabs << tables->pcTables->tabText(i);
        } else {
            // A window of some other type is still accepted so that the walk can go on, but its
            // name is kept and fails the test at the end.
            unexpected << name;
        }
        dialog.hide();
        return int(QDialog::Accepted);
    });

    // The indexes follow the forms array and not the order of opening, so reports[2] is the GS101
    // document although it is visited first.
    int reports[3] = {};
    QStringList steps;
    Walk([&](TfrmMain& window) {
        // The exchange settings are stored before the receive action runs, since they tell it to
        // use folders and which one to read.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        Trigger(window, "acReceiveDocs");
        const char* forms[] = {"IS411", "IS4A1", "GS101"};
        // GS101 comes first, then IS411 and IS4A1. The expected window list further down has the
        // same order: the tables, the statement, the holdings.
        const int order[] = {2, 0, 1};
        for (const int i : order) {
            reports[i] = ReportOfForm(QLatin1String(forms[i]));
            const bool listed = reports[i] && ShowInList(window, reports[i], ListingCategory(reports[i]));
            // The line records the document, whether it was listed and whether opening was
            // enabled, and appears only when the comparison of shown windows fails.
            steps << QStringLiteral("%1 doc=%2 listed=%3 enabled=%4")
                         .arg(QLatin1String(forms[i]))
                         .arg(reports[i])
                         .arg(listed)
                         .arg(window.AL().Action(QStringLiteral("acOpenDoc"))->isEnabled())
                  + Column(QStringLiteral("select doc_status || keep_status || doc_read from documents where doc_id = %1").arg(reports[i]));
            if (!listed)
                continue;
            // A report of another form has no view of its own: its print form is previewed.
            Trigger(window, i == 2 ? "acPreviewDoc" : "acOpenDoc");
        }
        // The report is selected in the list again, because the loop ended on IS4A1 and the print
        // action works on the current document. The id is tested first, so nothing is looked up
        // for a report that was not received.
        if (reports[2] && ShowInList(window, reports[2], ListingCategory(reports[2])))
            Trigger(window, "acPrintDoc");
    });
    // Restored before the assertions, since a fatal one would leave the test early with the
    // factory still in place.
    SetPreviewPrinterFactory(previousPrinter);

    const QString texts = MessageTexts().join(QLatin1Char('/'));
    // These three are fatal because the later comparisons mean nothing without the documents; the
    // program's own messages are printed to show why one is absent.
    ASSERT_GT(reports[0], 0) << texts.toStdString();
    ASSERT_GT(reports[1], 0) << texts.toStdString();
    ASSERT_GT(reports[2], 0) << texts.toStdString();
    // Order, window class and title are compared together. The statement's title proves that the
    // account and both dates were read from its table, and a fourth window, for instance one
    // raised by printing, would also fail here.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TfrmReportTables Просмотр отчета"),
                                  QStringLiteral("TfrmReportView Отчет об операциях по счету MS0123456789 с 1 декабря 2026  по 9 декабря 2026 "),
                                  QStringLiteral("TfrmReportViewIS4A1  Отчет об остатках ценных бумаг на счетах депо доверительных управляющих")}))
        << texts.toStdString() << steps.join(QLatin1Char('/')).toStdString();
    // The rest, the debit and the credit in their colours.
    EXPECT_EQ(is411Tones, (QStringList{QColor(254, 255, 255).name(), QColor(212, 213, 255).name(), QColor(254, 187, 175).name()}));
    EXPECT_EQ(is4a1Upper, 2);
    EXPECT_EQ(is4a1Lower, 1);
    // Only the dbf members get a tab; the rpt file in the same archive must not appear among them.
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("gs101.dbf"), QStringLiteral("reporth.dbf")}));
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('/')).toStdString();
    const QString printed = PdfText(pdf);
    // The number is a cell value of gs101.dbf, so finding it shows that the table's data reached
    // the printer and not just a heading.
    EXPECT_TRUE(printed.contains(QStringLiteral("MS0987654321"))) << printed.toStdString() << texts.toStdString();
    // Stays false when the inventory has no IReportViews entry. Otherwise the entry must both name
    // TReportViewsPort in its subsystem and report itself as installed.
    bool named = false;
    for (const TPortEntry& entry : PortInventory())
        if (QLatin1String(entry.interfaceName) == QLatin1String("IReportViews"))
            named = QString::fromUtf8(entry.subsystem).contains(QStringLiteral("TReportViewsPort")) && entry.installed();
    EXPECT_TRUE(named);
}

} // namespace
