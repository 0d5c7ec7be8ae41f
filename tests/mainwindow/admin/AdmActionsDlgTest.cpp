/*
 * Drives the administrative journal dialog over a database table with three rows of today and one
 * of yesterday. The tests set the filter controls, click the dialog's buttons or emit a header
 * click, and then read the rows of the dialog's current result in their order. A changed filter
 * shows up in the result after a click on btnRefresh, while btnReset restores the defaults and
 * queries by itself. File dialogs are answered by a scoped runner, and error messages are read
 * back through the base fixture.
 */
#include "core/Clock.h"
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "coreui/DialogRunner.h"
#include "mainwindow/admin/AdmActionsDlg.h"
#include "mainwindow/admin/DateRangeFrame.h"

#include "AdmJournalTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// The journal window over a few rows of today and one of the day before.
class AdmActionsDlgTest : public AdmJournalTest
{
protected:
    void SetUp() override
    {
        AdmJournalTest::SetUp();
        // The base set-up may skip or fail without leaving this method, so the insert has to be
        // held back here when the set-up did not complete.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows are dated by Clock, the source that the reset test also compares the default
        // begin date with. Rows 1 to 3 thus fall into the default day, and row 4, dated a day
        // earlier, falls outside it.
        const QString today = Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString yesterday = Clock::now().date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        Exec(QStringLiteral(
                 "insert into adm_actions (aa_id, aat_id, aa_description, aa_object, aa_datetime, aa_user_name, "
                 "aa_old_value, aa_new_value, aa_result, aa_comp_name, aa_ip_address) values "
                 "(1, 1, 'Создание пользователя', 'petrov', timestamp '%1 09:00', 'anna', null, 'petrov', 'Y', 'WS-1', '10.0.0.1'),"
                 "(2, 2, 'Изменение пользователя', 'petrov', timestamp '%1 10:00', 'boris', 'a', 'b', 'N', 'WS-2', '10.0.0.2'),"
                 "(3, 3, 'Удаление пользователя', 'petrov', timestamp '%1 11:00', 'anna', 'petrov', null, 'Y', 'WS-1', '10.0.0.1'),"
                 "(4, 1, 'Создание группы', 'Операторы', timestamp '%2 12:00', 'anna', null, 'x', 'Y', 'WS-1', '10.0.0.1')")
                 .arg(today, yesterday));
    }

    // Walks the result from First() to Eof() and joins one field's values in row order, so a
    // single string such as "3,2,1" checks the filter and the sort together. It dereferences
    // Result(), so the dialog must hold an open result, and it leaves the cursor at the end.
    static QString Column(TfrmAdmActionsDlg& dialog, const char* field)
    {
        QStringList values;
        TKVBQuery& result = *dialog.Result();
        for (result.First(); !result.Eof(); result.Next())
            values << result.FieldByName(QString::fromLatin1(field)).AsString();
        return values.join(QLatin1Char(','));
    }
};

TEST_F(AdmActionsDlgTest, OpensOnTodaysRowsNewestFirstWithTheJournalsColumnsAndEveryTypeChecked)
{
    TfrmAdmActionsDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Журнал административных действий"));
    EXPECT_EQ(Column(dialog, "id"), QStringLiteral("3,2,1"));
    // The constructor accounts for exactly one run, so filling the controls with their defaults
    // must not start further queries.
    EXPECT_EQ(dialog.QueryRuns(), 1);

    auto* model = static_cast<TDataSetModel*>(dialog.grdActions->model());
    QStringList captions;
    for (int c = 0; c < model->columnCount(); ++c)
        captions << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"ИД", "Дата и время", "Имя пользователя", "Тип действия", "Описание события",
                                     "Старое значение", "Новое значение", "Объект изменения", "Результат",
                                     "Имя компьютера", "Протокол/Адрес"}));
    EXPECT_EQ(Column(dialog, "Result"), QStringLiteral("Успешное,Неуспешное,Успешное"));
    // Section 1 is the second caption, date and time: the indicator has to show the order the
    // opening query used.
    EXPECT_EQ(dialog.grdActions->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(dialog.grdActions->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    QTreeWidget& types = *dialog.clbActionTypes;
    // Nine action types plus the "Все" item at index 0 make ten.
    ASSERT_EQ(types.topLevelItemCount(), 10);
    EXPECT_EQ(types.topLevelItem(0)->text(0), QStringLiteral("Все"));
    EXPECT_EQ(types.topLevelItem(1)->text(0), QStringLiteral("Создание"));
    for (int i = 0; i < types.topLevelItemCount(); ++i)
        EXPECT_EQ(types.topLevelItem(i)->checkState(0), Qt::Checked) << i;
}

TEST_F(AdmActionsDlgTest, TheTypeListAndTheSearchTextsNarrowTheResultAndResetWidensItAgain)
{
    TfrmAdmActionsDlg dialog;
    QTreeWidget& types = *dialog.clbActionTypes;
    types.topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    for (int i = 1; i < types.topLevelItemCount(); ++i)
        EXPECT_EQ(types.topLevelItem(i)->checkState(0), Qt::Unchecked) << i;
    dialog.btnRefresh->click();
    EXPECT_EQ(Column(dialog, "id"), QString()) << "only type 0 would be shown";

    // With "Все" at index 0, items 2 and 3 are types 2 and 3, which belong to rows 2 and 3.
    // Checking single types must leave "Все" unchecked.
    types.topLevelItem(2)->setCheckState(0, Qt::Checked);
    types.topLevelItem(3)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(types.topLevelItem(0)->checkState(0), Qt::Unchecked);
    dialog.btnRefresh->click();
    EXPECT_EQ(Column(dialog, "id"), QStringLiteral("3,2"));

    // The text is matched as a part of the name: "ann" finds anna in row 3 and drops row 2 of
    // boris. Row 1 is also anna's, but its type 1 is still unchecked.
    dialog.edUserName->setText(QStringLiteral("ann"));
    dialog.btnRefresh->click();
    EXPECT_EQ(Column(dialog, "id"), QStringLiteral("3"));

    // Blanking the dates first gives the reset something to restore. No refresh click follows the
    // reset, so the rows read below come from the query it runs itself.
    dialog.frDateRange->Clear();
    dialog.btnReset->click();
    EXPECT_TRUE(dialog.edUserName->text().isEmpty());
    EXPECT_EQ(dialog.frDateRange->DateFrom(), Clock::now().date());
    EXPECT_EQ(types.topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(Column(dialog, "id"), QStringLiteral("3,2,1"));

    // Without date bounds yesterday's row 4 joins the result, and the newest-first order puts it
    // last.
    dialog.frDateRange->Clear();
    dialog.btnRefresh->click();
    EXPECT_EQ(Column(dialog, "id"), QStringLiteral("3,2,1,4")) << "blank dates: no date condition";
}

TEST_F(AdmActionsDlgTest, AHeaderClickedThreeTimesSortsByTheServerEachTime)
{
    TfrmAdmActionsDlg dialog;
    QHeaderView& header = *dialog.grdActions->horizontalHeader();
    const char* expected[] = {"anna,anna,boris", "boris,anna,anna", "anna,anna,boris"};
    // Starts from the count left by the constructor; the pre-increment in the loop then demands
    // exactly one more query for each click.
    int runs = dialog.QueryRuns();
    for (const char* users : expected) {
        // Emitting the signal directly skips the header's mouse handling, which would flip the
        // indicator. The section and order checked here therefore have to be set by whatever is
        // connected to the signal.
        header.sectionClicked(2);
        EXPECT_EQ(dialog.QueryRuns(), ++runs);
        EXPECT_EQ(Column(dialog, "UserName"), QString::fromLatin1(users));
        EXPECT_EQ(header.sortIndicatorSection(), 2);
    }
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(AdmActionsDlgTest, TheExportsWriteTheChosenFiles)
{
    TfrmAdmActionsDlg dialog;
    TempDir dir;
    QStringList titles;
    QStringList suffixes;
    QString chosen;
    // The runner answers the dialogs shown by the export buttons. It reads chosen by reference, so
    // the path must be set before each click, and the cast requires that nothing but a QFileDialog
    // is shown while the runner lives.
    ScopedDialogRunner runner([&](QDialog& shown) {
        auto& fileDialog = static_cast<QFileDialog&>(shown);
        titles << fileDialog.windowTitle();
        suffixes << fileDialog.defaultSuffix();
        fileDialog.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    chosen = dir.file(QStringLiteral("journal.xml"));
    dialog.btnXml->click();
    chosen = dir.file(QStringLiteral("journal.xls"));
    dialog.btnExcel->click();
    EXPECT_EQ(titles, QStringList(2, QStringLiteral("Укажите имя файла для сохранения")));
    EXPECT_EQ(suffixes, (QStringList{"xml", "xls"}));

    QFile xml(dir.file(QStringLiteral("journal.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QString text = QString::fromLocal8Bit(xml.readAll());
    // Line breaks are dropped so that neighbouring elements can be searched for as one string.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // The export follows the default filter of today, so yesterday's row is not among the three.
    EXPECT_EQ(text.count(QStringLiteral("<row>")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("<id>3</id><Date_Time>"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("aat_id")));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("journal.xls"))));
}

TEST_F(AdmActionsDlgTest, AFailingQueryIsShownAndTheFilterStaysAsEntered)
{
    TfrmAdmActionsDlg dialog;
    // The dialog has already opened with a valid result; renaming the table makes the next refresh
    // fail on the server.
    Exec(QStringLiteral("alter table adm_actions rename to adm_actions_gone"));
    dialog.edUserName->setText(QStringLiteral("anna"));
    dialog.btnRefresh->click();
    EXPECT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts().value(0).contains(QStringLiteral("adm_actions"))) << MessageTexts().join('/').toStdString();
    EXPECT_EQ(dialog.edUserName->text(), QStringLiteral("anna"));
    // A failed refresh leaves no result behind, so Column() must not be called from here on.
    EXPECT_EQ(dialog.Result(), nullptr);
}

} // namespace
