// The grid viewer of statements and trading sessions on a fresh copy of the
// chain's database: its captions, IS411 colours and decimal order, the MS140
// rows of one report or of the whole trading day, its exports, its defaults
// and the view table that is gone once the view closes.
#include "core/MsgDialogs.h"
#include "core/text/CodePages.h"
#include "documents/files/StoredFiles.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/GridRowsModel.h"
#include "pages/corporate-actions/reports/ReportView.h"
#include "core/data/DataSetModel.h"

#include "../documents/DocumentsTestSupport.h"
#include "../documents/fakes/FakeFileDialogs.h"
#include "RecordingRenderer.h"
#include "ReportFolderSupport.h"

#include <QCheckBox>
#include <QStyleOptionViewItem>
#include <QTimer>

namespace {

// Drives TfrmReportView over report folders written as DBF tables, on top of the documents fixture
// and its database. A test sets the folder, and for MS140 also the document id, before BuildView,
// and then reads the grid through Lines or checks colours, captions and exported files. Message
// boxes and file dialogs are faked, so an answer or a file name has to be set before the call that
// asks for it. Tests of kept settings save from one view, destroy it and load into a second one on
// the same folder.
class ReportView : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A skip or a fatal failure inside the base's SetUp returns only from that method, so
        // without this check the lines below would go on with a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's temporary folder is moved under the test's own directory, and it is
        // created here so that it exists before a view needs it.
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("work")));
        QDir().mkpath(m_dir.file(QStringLiteral("work")));
        m_installed = std::make_unique<ScopedMessageService>(messages);
    }

    void TearDown() override
    {
        // The message service is taken out before the base is torn down, in the reverse order of
        // SetUp. After a skipped SetUp the pointer is still empty and the reset does nothing.
        m_installed.reset();
        DocumentsTest::TearDown();
    }

    QString Folder(const QString& name) const { return m_dir.file(name); }

    // An IS411 report folder: its header and four operations.
    QString IS411Folder()
    {
        const QString folder = Folder(QStringLiteral("is411"));
        WriteDbf(folder, QStringLiteral("hdsttds.dbf"),
                 {QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("START_DATE;D;8;0"), QStringLiteral("START_TIME;C;8;0"),
                  QStringLiteral("END_DATE;D;8;0"), QStringLiteral("END_TIME;C;8;0")},
                 {{QStringLiteral("MS0123456789"), QDate(2026, 3, 1), QStringLiteral("09:00"), QDate(2026, 3, 5),
                   QStringLiteral("18:00")}});
        // Quantities are text, chosen so that text and decimal order differ: as text "10" comes
        // before "9". The last two rows have SORT_ORDER 10 and 9, against their order in the file,
        // so a sort that ignores this field shows up.
        WriteDbf(folder, QStringLiteral("oprp.dbf"),
                 {QStringLiteral("OPRP_ID;N;10;0"), QStringLiteral("DEPO_OPER_;C;20;0"), QStringLiteral("BALANCE_TU;C;20;0"),
                  QStringLiteral("SECTION_CO;C;10;0"), QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("CONTRAGENT;C;20;0"),
                  QStringLiteral("SORT_ORDER;N;5;0")},
                 {{1, QStringLiteral("Вх. ост"), QStringLiteral("-5"), QStringLiteral("00"), QStringLiteral("A"), QString(), 1},
                  {2, QStringLiteral("15"), QStringLiteral("-3"), QStringLiteral("00"), QStringLiteral("A"), QString(), 2},
                  {3, QStringLiteral("16"), QStringLiteral("10"), QStringLiteral("00"), QStringLiteral("B"), QString(), 10},
                  {4, QStringLiteral("17"), QStringLiteral("9"), QStringLiteral("00"), QStringLiteral("B"), QString(), 9}});
        return folder;
    }

    // An IS401 report folder: holdings of two securities in two sections, out of order.
    QString IS401Folder()
    {
        const QString folder = Folder(QStringLiteral("is401"));
        WriteDbf(folder, QStringLiteral("hdsttds.dbf"), {QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("END_DATE;D;8;0")},
                 {{QStringLiteral("MS0123456789"), QDate(2026, 3, 5)}});
        // The rows are in neither section nor security order, and the amounts 1 to 4 are all
        // different, so the amounts alone tell the order of the lines: by section and then
        // security they read 3, 2, 4, 1.
        WriteDbf(folder, QStringLiteral("sttds.dbf"),
                 {QStringLiteral("SECTION_CO;C;10;0"), QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("SEQ_AMO;C;20;0")},
                 {{QStringLiteral("01"), QStringLiteral("B"), QStringLiteral("1")},
                  {QStringLiteral("00"), QStringLiteral("B"), QStringLiteral("2")},
                  {QStringLiteral("00"), QStringLiteral("A"), QStringLiteral("3")},
                  {QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("4")}});
        return folder;
    }

    // An MS140 report received as a document: its archive stored and linked,
    // its reports row; the folder it unpacks into.
    QString AddSessionReport(const QString& number, const QString& account, int& docId)
    {
        const QString folder = Folder(QStringLiteral("ms140_") + number);
        WriteDbf(folder, QStringLiteral("reporth.dbf"),
                 {QStringLiteral("PERSON_COD;C;12;0"), QStringLiteral("MAKER_CODE;C;12;0"), QStringLiteral("REG_DATE;D;8;0")},
                 {{QStringLiteral("MC0001200000"), QStringLiteral("KVB000000000"), QDate(2024, 3, 1)}});
        WriteDbf(folder, QStringLiteral("clirtr.dbf"),
                 {QStringLiteral("RPCLIR_ID;N;10;0"), QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("SEQ_AMO;C;20;0")},
                 {{1, account, QStringLiteral("1 500.25")}});
        // An empty table under the print form's name is enough, since the tests only need a file
        // with this extension to be found; the recording renderer notes its name.
        WriteDbf(folder, QStringLiteral("clirtr.rpt"), {QStringLiteral("X;C;1;0")}, {});
        const QString archive = Folder(number + QStringLiteral(".zip"));
        // The archive is made once all three files are in the folder, because it is what gets
        // stored as the received report.
        ZipFolder(folder, archive);
        // The document comes first: its id is handed back to the caller and used as the key of the
        // rows below. The reports row takes it for both doc_id and report_id, as "%1" stands twice
        // in the statement.
        docId = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QStringLiteral("WORK"), number);
        Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, person_code, maker_code) "
                            "values (%1, %1, 'MS140', 'MC0001200000', 'KVB000000000')")
                 .arg(docId));
        const int fileId = AddToFiles(archive, QStringLiteral("REPORT"), false, false);
        // The link needs both ids, so the file is stored before this row is written.
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'REPORT')").arg(docId).arg(fileId));
        return folder;
    }

    // The values of the field in the grid's lines, in order ("+" for a group's head).
    static QStringList Lines(const TfrmReportView& view, const QString& field)
    {
        QStringList lines;
        const TDataSet* ds = view.DataSet();
        // The field has to be in the data set, as the result of the search is used without a check
        // for null.
        const int index = ds->FindField(field)->Index();
        for (int line = 0; line < view.grdReport->model()->rowCount(); ++line) {
            // Lines are counted in the grid's model and not in the data set, so sorting and
            // grouping show in the result. A group's head belongs to no row and gives a negative
            // number here.
            const int row = view.grdReport->DataSetRow(line);
            lines << (row < 0 ? QStringLiteral("+") : ds->DisplayTextAt(row, index));
        }
        return lines;
    }

    // Declared before m_installed, so the service outlives the object that installs it, as members
    // are destroyed in reverse order.
    RecordingMessageService messages;
    FakeFileDialogs dialogs;

private:
    // Held by pointer so that the installation starts in SetUp and ends in TearDown, and not with
    // the fixture's constructor and destructor.
    std::unique_ptr<ScopedMessageService> m_installed;
};

TEST_F(ReportView, IS411RowsTakeTheirColoursAndQuantitiesSortAsDecimals)
{
    TfrmReportView view;
    view.SetPathName(IS411Folder());
    view.BuildView(rtIS411);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Отчет об операциях по счету MS0123456789 с 1 марта 2026 09:00 по 5 марта 2026 18:00"));
    // PathName ends in a separator although the folder was set without one, so the file name is
    // appended directly.
    EXPECT_TRUE(QFile::exists(view.PathName() + QStringLiteral("rep.dbf")));
    EXPECT_TRUE(view.acColours->isVisible());
    EXPECT_FALSE(view.acDbf->isVisible());
    const TReportColours defaults;
    EXPECT_EQ(Lines(view, QStringLiteral("DEPO_OPER_")),
              (QStringList{QStringLiteral("Вх. ост"), QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17")}));
    // The opening balance has the quantity -5 and still takes the colour of the rest: for this
    // line the sign does not decide. The next two lines go by their sign, -3 and 10.
    EXPECT_EQ(view.LineColour(0), defaults.rest);
    EXPECT_EQ(view.LineColour(1), defaults.negative);
    EXPECT_EQ(view.LineColour(2), defaults.positive);
    // Index 0 is the positive colour, 1 the negative and 2 the rest. Pure white is not kept as
    // given: its red part drops from 255 to 254, and the lines are painted with the changed
    // colour.
    view.SetColour(0, QColor(255, 255, 255));
    EXPECT_EQ(view.Colours().positive, QColor(254, 255, 255));
    EXPECT_EQ(view.LineColour(2), QColor(254, 255, 255));

    const int balance = view.grdReport->DataSetModel()->ColumnOfField(QStringLiteral("BALANCE_TU"));
    // The first part of an ordering is the single sort column, the second the groups, empty here.
    // Sorted as text, "10" would come before "9"; by value the order is -5, -3, 9, 10.
    view.grdReport->SetOrdering({{balance, soAscending}, {}});
    EXPECT_EQ(Lines(view, QStringLiteral("BALANCE_TU")),
              (QStringList{QStringLiteral("-5"), QStringLiteral("-3"), QStringLiteral("9"), QStringLiteral("10")}));
}

// The defaults sort by the section, the security and (IS411) the
// depository's order of the operations, each key after the one before.
TEST_F(ReportView, DefaultsSortByEachKeyInTurn)
{
    // For IS401 section 00 gives A "3" and B "2", then section 01 gives A "4" and B "1". In IS411
    // there is one section: security A keeps operations 1 and 2, and in B "17" with SORT_ORDER 9
    // comes before "16" with 10.
    const struct
    {
        TReportType mode;
        const char* field;
        QStringList lines;
    } cases[] = {
        {rtIS401, "SEQ_AMO", {"+", "3", "2", "+", "4", "1"}},
        {rtIS411, "DEPO_OPER_", {"+", "Вх. ост", "15", "17", "16"}},
    };
    for (const auto& c : cases) {
        TfrmReportView view;
        view.SetPathName(c.mode == rtIS401 ? IS401Folder() : IS411Folder());
        view.BuildView(c.mode);
        // With false the defaults are applied at once, without the question that true brings up.
        view.SetDefaults(false);
        EXPECT_EQ(Lines(view, QLatin1String(c.field)), c.lines) << c.field;
    }
    // A decimal amount orders by value also as a later key.
    TfrmReportView view;
    view.SetPathName(IS411Folder());
    view.BuildView(rtIS411);
    const TDataSetModel* model = view.grdReport->DataSetModel();
    // The third part of an ordering holds the keys after the first one. Both B rows are equal by
    // security, so only the second key decides between 10 and 9, and by value 9 comes first.
    view.grdReport->SetOrdering({{model->ColumnOfField(QStringLiteral("SECURITY_C")), soAscending},
                                 {},
                                 {{model->ColumnOfField(QStringLiteral("BALANCE_TU")), soAscending}}});
    EXPECT_EQ(Lines(view, QStringLiteral("BALANCE_TU")),
              (QStringList{QStringLiteral("-5"), QStringLiteral("-3"), QStringLiteral("9"), QStringLiteral("10")}));
}

// The view opened again finds its rows in the order it left them, by every
// sort column (the depository's order is a hidden column).
TEST_F(ReportView, TheOrderOfSeveralColumnsIsKeptInTheModesSettings)
{
    const QString folder = IS411Folder();
    const QStringList lines{QStringLiteral("+"), QStringLiteral("Вх. ост"), QStringLiteral("15"), QStringLiteral("17"),
                            QStringLiteral("16")};
    {
        TfrmReportView view;
        view.SetPathName(folder);
        view.BuildView(rtIS411);
        // Nothing is saved for this mode yet, so loading gives the default order, with its group
        // head and "17" before "16".
        view.LoadViewSettings();
        ASSERT_EQ(Lines(view, QStringLiteral("DEPO_OPER_")), lines);
        view.SaveViewSettings();
    }
    TfrmReportView view;
    view.SetPathName(folder);
    view.BuildView(rtIS411);
    view.LoadViewSettings();
    // "17" stands before "16" only through SORT_ORDER. If saving lost the key of the hidden
    // column, these two lines could come back in the order of the file.
    EXPECT_EQ(Lines(view, QStringLiteral("DEPO_OPER_")), lines);
    const int order = view.grdReport->DataSetModel()->ColumnOfField(QStringLiteral("SORT_ORDER"));
    // The column has to exist before its hidden state says anything, hence the assertion that
    // stops the test.
    ASSERT_GE(order, 0);
    EXPECT_TRUE(view.grdReport->isColumnHidden(order));
}

// Amounts are each row's own: the rows are never grouped by them, also
// after the defaults are set again.
TEST_F(ReportView, AmountsAreNotGroupedBy)
{
    const struct
    {
        TReportType mode;
        const char* amount;
    } cases[] = {
        {rtIS401, "SEQ_AMO"},
        {rtIS411, "BALANCE_TU"},
    };
    for (const auto& c : cases) {
        TfrmReportView view;
        view.SetPathName(c.mode == rtIS401 ? IS401Folder() : IS411Folder());
        view.BuildView(c.mode);
        view.SetDefaults(false);
        const TDataSetModel* model = view.grdReport->DataSetModel();
        const int amount = model->ColumnOfField(QLatin1String(c.amount));
        ASSERT_GE(amount, 0);
        EXPECT_FALSE(view.grdReport->GroupableColumn(amount)) << c.amount;
        // The security column is the control: it stays groupable, so the refusal above is about
        // the amount and not about the whole grid.
        EXPECT_TRUE(view.grdReport->GroupableColumn(model->ColumnOfField(QStringLiteral("SECURITY_C"))));
        const TGridOrdering defaults = view.grdReport->Ordering();
        // Asking for the group directly must change nothing, so the ordering is compared whole,
        // with its sort column, groups and further keys.
        view.grdReport->GroupByColumn(amount);
        EXPECT_EQ(view.grdReport->Ordering(), defaults) << c.amount;
        // Setting the defaults a second time must not make the amount groupable again.
        view.SetDefaults(false);
        EXPECT_FALSE(view.grdReport->GroupableColumn(amount)) << c.amount;
    }
}

// A selected cell reads bold in the window's text colour on its line's own
// colour; a selected group's head keeps the grid's group colour.
TEST_F(ReportView, ASelectedCellIsBoldInTheWindowsTextColour)
{
    TfrmReportView view;
    view.SetPathName(IS411Folder());
    view.BuildView(rtIS411);
    const TDataSetModel* model = view.grdReport->DataSetModel();
    view.grdReport->SetOrdering({{-1, soNone}, {{model->ColumnOfField(QStringLiteral("SECTION_CD")), soAscending}}});
    const QColor text = view.grdReport->palette().color(QPalette::WindowText);
    const TReportColours colours;
    const struct
    {
        int line;
        bool selected;
        QColor background;
    } cases[] = {
        {1, false, colours.rest},
        {1, true, colours.rest},
        {2, true, colours.negative},
        {0, true, view.grdReport->GroupColor()},
    };
    for (const auto& c : cases) {
        QStyleOptionViewItem option;
        option.initFrom(view.grdReport);
        // The flag is set after initFrom, which fills the state from the widget and would wipe it
        // out.
        option.state.setFlag(QStyle::State_Selected, c.selected);
        view.StyleCell(option, view.grdReport->model()->index(c.line, 1));
        EXPECT_EQ(option.font.bold(), c.selected) << c.line;
        // A selected cell is drawn from the palette's highlight colours, so the line's own colour
        // has to be put there; for a cell that is not selected it goes into the background brush.
        if (c.selected) {
            EXPECT_EQ(option.palette.color(QPalette::HighlightedText), text) << c.line;
            EXPECT_EQ(option.palette.color(QPalette::Highlight), c.background) << c.line;
        } else {
            EXPECT_EQ(option.backgroundBrush.color(), c.background) << c.line;
        }
    }
}

TEST_F(ReportView, DefaultsAreSetOnlyAfterYes)
{
    TfrmReportView view;
    view.SetPathName(IS411Folder());
    view.BuildView(rtIS411);
    view.SetColour(1, QColor(1, 2, 3));
    // The answer is given beforehand, because SetDefaults(true) asks its question and reads the
    // reply within the one call.
    messages.Answer(IDNO);
    view.SetDefaults(true);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Установить настройки по умолчанию ?")});
    // After "No" both halves of the settings are untouched: the grid still has no groups and the
    // colour set above is still there.
    EXPECT_TRUE(view.grdReport->Ordering().groups.empty());
    EXPECT_EQ(view.Colours().negative, QColor(1, 2, 3));
    messages.Answer(IDYES);
    view.SetDefaults(true);
    EXPECT_EQ(view.Colours().negative, TReportColours().negative);
    // After "Yes" the grid is grouped again. All four rows are in section 00, so there is one
    // head, followed by the securities in order.
    EXPECT_EQ(Lines(view, QStringLiteral("SECURITY_C")),
              (QStringList{QStringLiteral("+"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")}));
}

TEST_F(ReportView, TheViewTableIsGoneAfterCloseAndAfterAFailingSourceTable)
{
    const QString folder = IS411Folder();
    {
        TfrmReportView view;
        view.SetPathName(folder);
        // ShowGrigReport runs the window modally and returns only when it closes. The timer is
        // queued before the call and fires in the window's own event loop; without it the test
        // would hang.
        QTimer::singleShot(0, &view, [&] { view.accept(); });
        view.ShowGrigReport(rtIS411);
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/rep.dbf")));
    // A view table left behind by an earlier view goes when the source fails.
    QFile::remove(folder + QStringLiteral("/oprp.dbf"));
    // The leftover table has a field of its own and no rows, so it stands for an older view's file
    // and not for anything this call builds.
    WriteDbf(folder, QStringLiteral("rep.dbf"), {QStringLiteral("X;C;1;0")}, {});
    TfrmReportView view;
    view.SetPathName(folder);
    // The error has to reach the caller and the leftover still has to go, so the file is looked
    // for only after the throw.
    EXPECT_THROW(view.ShowGrigReport(rtIS411), EDbfError);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/rep.dbf")));
}

TEST_F(ReportView, TheColoursAreKeptInTheModesSettings)
{
    const QString folder = IS411Folder();
    {
        TfrmReportView view;
        view.SetPathName(folder);
        view.BuildView(rtIS411);
        view.SetColour(2, QColor(10, 20, 30));
        view.SaveViewSettings();
    }
    TfrmReportView view;
    view.SetPathName(folder);
    view.BuildView(rtIS411);
    view.LoadViewSettings();
    // Index 2 comes back as the rest colour, while the positive colour, which was never changed,
    // keeps its default.
    EXPECT_EQ(view.Colours().rest, QColor(10, 20, 30));
    EXPECT_EQ(view.Colours().positive, TReportColours().positive);
}

TEST_F(ReportView, ShowReportOpensTheFoldersFirstPrintFormInItsFolder)
{
    const QString folder = IS411Folder();
    TfrmReportView view;
    view.SetPathName(folder);
    view.BuildView(rtIS411);
    RecordingRenderer renderer;
    // The current folder is noted because the report is shown with its own folder as the current
    // one; the checks at the end want that during the call and the old folder after it.
    const QString before = QDir::currentPath();
    // This call comes before any .rpt file is written, which is why the first recorded line has no
    // name.
    view.ShowReport();
    WriteDbf(folder, QStringLiteral("b.rpt"), {QStringLiteral("X;C;1;0")}, {});
    // Written second, yet expected to be chosen: the first form is taken by name and not by the
    // time of writing, and the extension is matched without regard to case.
    WriteDbf(folder, QStringLiteral("a.RPT"), {QStringLiteral("X;C;1;0")}, {});
    view.ShowReport();
    // Without a print form the dispatch gets no name and shows the folder's tables all the same.
    EXPECT_EQ(renderer.calls, (QStringList{QStringLiteral("ShowModal  gen=6 tree=1 verify=0"),
                                           QStringLiteral("ShowModal a.RPT gen=6 tree=1 verify=0")}));
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link and then be spelled in two ways.
    EXPECT_EQ(QFileInfo(renderer.currentFolder).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(ReportView, IS401ExportsItsRowsUnderItsCaption)
{
    const QString folder = Folder(QStringLiteral("is401"));
    WriteDbf(folder, QStringLiteral("hdsttds.dbf"), {QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("END_DATE;D;8;0")},
             {{QStringLiteral("MS0123456789"), QDate(2026, 3, 5)}});
    WriteDbf(folder, QStringLiteral("sttds.dbf"),
             {QStringLiteral("SECTION_CO;C;10;0"), QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("SEQ_AMO;C;20;0")},
             {{QStringLiteral("00"), QStringLiteral("RU000A0JX0J2"), QStringLiteral("1 234.50")}});
    TfrmReportView view;
    view.SetPathName(folder);
    view.BuildView(rtIS401);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Отчет/Выписка по счету MS0123456789 на 5 марта 2026г."));
    // The fake dialog returns this name, so it has to be set before the export asks where to save.
    dialogs.saveName = Folder(QStringLiteral("out.xls"));
    view.ExportToExcel();
    EXPECT_EQ(dialogs.calls, QStringList{QStringLiteral("Save  Файлы Excel(*.xls)|*.xls|Все файлы (*.*)|*.* xls")});
    const QByteArray xls = FileBytes(dialogs.saveName);
    // The file holds its texts in the ANSI code page, so the caption is converted before the bytes
    // are searched. The column's title is looked for in the same way, since the export writes
    // titles for the reader.
    EXPECT_TRUE(xls.contains(UnicodeToAnsi(view.windowTitle())));
    EXPECT_TRUE(xls.contains("RU000A0JX0J2"));
    EXPECT_TRUE(xls.contains(UnicodeToAnsi(QStringLiteral("Код ценной бумаги"))));
}

TEST_F(ReportView, IS401GroupsOfASecuritySumTheirHoldings)
{
    const QString folder = Folder(QStringLiteral("is401sum"));
    WriteDbf(folder, QStringLiteral("hdsttds.dbf"), {QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("END_DATE;D;8;0")},
             {{QStringLiteral("MS0123456789"), QDate(2026, 3, 5)}});
    // Security A has 1000.25 and 0.75 in section 00 and 5 in section 01, with the section 01 row
    // between the other two, so a sum has to collect rows that are not neighbours in the file.
    WriteDbf(folder, QStringLiteral("sttds.dbf"),
             {QStringLiteral("SECTION_CO;C;10;0"), QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("SEQ_AMO;C;20;0")},
             {{QStringLiteral("00"), QStringLiteral("A"), QStringLiteral("1 000.25")},
              {QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("5")},
              {QStringLiteral("00"), QStringLiteral("A"), QStringLiteral("0.75")}});
    TfrmReportView view;
    view.SetPathName(folder);
    view.BuildView(rtIS401);
    const TDataSetModel* model = view.grdReport->DataSetModel();
    const int section = model->ColumnOfField(QStringLiteral("SECTION_CD"));
    const int security = model->ColumnOfField(QStringLiteral("SECURITY_C"));
    const int amount = model->ColumnOfField(QStringLiteral("SEQ_AMO"));
    // The footers' sums in the amount column, and whether any head says more than its value.
    const auto footers = [&] {
        QStringList sums;
        const QAbstractItemModel* lines = view.grdReport->model();
        for (int line = 0; line < lines->rowCount(); ++line) {
            // Footers are picked out first, and only the remaining lines without a row are taken
            // as heads. A head must not carry the word for the balance, since the sum belongs to
            // the footer.
            if (view.grdReport->RowsModel()->GroupFooter(line))
                sums << lines->index(line, amount).data().toString();
            else if (view.grdReport->DataSetRow(line) < 0) {
                EXPECT_FALSE(lines->index(line, 0).data().toString().contains(QStringLiteral("Остаток")));
            }
        }
        return sums;
    };
    view.grdReport->SetOrdering({{-1, soNone}, {{section, soAscending}}});
    // A section can hold different securities, whose amounts do not add up to anything, so
    // grouping by section alone has no footers and no summary field.
    EXPECT_EQ(footers(), QStringList());
    EXPECT_EQ(view.grdReport->RowsModel()->SummaryField(), QString());
    // Inside each section the security's holdings of that section only; each group ends in its sum.
    view.grdReport->SetOrdering({{-1, soNone}, {{section, soAscending}, {security, soAscending}}});
    const QString sum = NormalizeAmount(QStringLiteral("1001.00"));
    // The security group and the section around it each end in a footer, so every sum comes twice:
    // 1000.25 + 0.75 = 1001.00 for section 00 and 5 for section 01.
    EXPECT_EQ(footers(), (QStringList{sum, sum, QStringLiteral("5"), QStringLiteral("5")}));
    view.grdReport->SetOrdering({{-1, soNone}, {{security, soAscending}}});
    // Without the section all three holdings of A fall into one group: 1000.25 + 5 + 0.75 =
    // 1006.00.
    EXPECT_EQ(footers(), QStringList{NormalizeAmount(QStringLiteral("1006.00"))});
    // Grouped by the section alone again, the summary is gone.
    view.grdReport->SetOrdering({{-1, soNone}, {{section, soAscending}}});
    EXPECT_EQ(footers(), QStringList());
    EXPECT_EQ(view.grdReport->RowsModel()->SummaryField(), QString());
}

TEST_F(ReportView, MS140ShowsItsOwnRowsOrTheWholeDaysAndExportsWithoutTheNumber)
{
    int first = 0;
    int second = 0;
    // Only the first report's folder is kept, as the view opens on it; the second report is known
    // to the test by its document id alone.
    const QString folder = AddSessionReport(QStringLiteral("R-1"), QStringLiteral("MS0000000001"), first);
    AddSessionReport(QStringLiteral("R-2"), QStringLiteral("MS0000000002"), second);
    // The stored choice is switched off before the view is made, so that it opens with the rows of
    // its own report.
    ParamStore()->SetPBNB(QStringLiteral("ShowAllMS140ForDay"), false);
    TfrmReportView view;
    view.SetDocId(first);
    view.SetPathName(folder);
    view.BuildView(rtNetto);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Перевод по результатам торговой сессии"));
    EXPECT_EQ(Lines(view, QStringLiteral("DEPO_ACC_C")), QStringList{QStringLiteral("MS0000000001")});
    // Ticking the box fills the open view with the rows of both reports, without another call of
    // BuildView.
    view.cbAllSessions->setChecked(true);
    EXPECT_EQ(Lines(view, QStringLiteral("DEPO_ACC_C")), (QStringList{QStringLiteral("MS0000000001"), QStringLiteral("MS0000000002")}));
    EXPECT_EQ(Lines(view, QStringLiteral("REP_NO")), (QStringList{QStringLiteral("R-1"), QStringLiteral("R-2")}));
    // The table bound anew keeps its amount out of the grouping.
    EXPECT_FALSE(view.grdReport->GroupableColumn(view.grdReport->DataSetModel()->ColumnOfField(QStringLiteral("SEQ_AMO"))));
    EXPECT_EQ(Lines(view, QStringLiteral("SEQ_AMO")).first(), NormalizeAmount(QStringLiteral("1500.25")));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('/')).toStdString();

    dialogs.saveName = Folder(QStringLiteral("out.dbf"));
    view.ExportReportToDbf();
    EXPECT_EQ(DbfFields(dialogs.saveName),
              (QStringList{QStringLiteral("RPCLIR_ID;N;10;0"), QStringLiteral("DEPO_ACC_C;C;12;0"), QStringLiteral("SEQ_AMO;C;20;0"),
                           QStringLiteral("DOC_ID;N;12;0")}));
    EXPECT_EQ(DbfRowsText(dialogs.saveName).size(), 2);
    // DOC_ID is the last field of the export, so the end of the last row shows that it belongs to
    // the second report.
    EXPECT_TRUE(DbfRowsText(dialogs.saveName).last().endsWith(QStringLiteral("|%1").arg(second)));
    view.SaveViewSettings();
    // The box ticked above is written back to the parameter that was false at the start of the
    // test.
    EXPECT_TRUE(ParamStore()->GetPBNB(QStringLiteral("ShowAllMS140ForDay")));

    // "Показать отчет" shows the print form of the current row's report.
    RecordingRenderer renderer;
    view.grdReport->setCurrentIndex(view.grdReport->model()->index(1, 0));
    view.ShowReport();
    EXPECT_EQ(renderer.calls, QStringList{QStringLiteral("ShowModal clirtr.rpt gen=6 tree=1 verify=0")});
    // The view's folder now holds the table of the second report. The amount reads "1 500.25" with
    // its space and point, so it is the report's own table and not the normalised view table.
    EXPECT_EQ(DbfRowsText(folder + QStringLiteral("/clirtr.dbf")).first(), QStringLiteral("1|MS0000000002|1 500.25"));
}

} // namespace
