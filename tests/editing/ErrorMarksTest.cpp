// The list with marks: lines the user marks as processed are kept under the
// list code when the list closes, and come back marked the next time the same
// texts appear.
#include "CheckResultsSupport.h"
#include "EditingTestSupport.h"
#include "ProgramLogCapture.h"

#include "core/log/ZeltLogFile.h"
#include "editing/controls/CodeEdit.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/ErrorListFrames.h"
#include "editing/checks/ErrorListWindow.h"

#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Nine characters of prefix and 300 letters make 309, past the 255 that are stored, so this text
// is cut to the prefix and 246 letters.
const QString kLongText = QStringLiteral("[Ошибка] ") + QString(300, QChar(0x0416));

// A filled list with marks of the code.
std::unique_ptr<TfrmErrorListGrid> MarkList(const QString& code, const QStringList& lines)
{
    // The code comes before the lines, and the marks are read after EndAddErrors, when lines found
    // under that code are already marked.
    auto frame = std::make_unique<TfrmErrorListGrid>();
    frame->BeginAddErrors(code);
    for (const QString& line : lines)
        frame->AddError(line);
    frame->EndAddErrors();
    return frame;
}

QStringList MarksOf(const TfrmErrorListGrid& frame)
{
    QStringList marks;
    for (const TErrorMarkRow& row : frame.Marks().Rows())
        marks << row.mark;
    return marks;
}

class ErrorMarks : public EditingDatabaseTest
{
protected:
    // Gives the rows as index, mark and text, joined by commas, for example "1 Y a,2 Y b" for two
    // stored lines.
    QString Stored(const QString& code) const
    {
        return Column(QStringLiteral("select error_index || ' ' || error_mark || ' ' || error_text from error_list "
                                     "where error_list_code = '%1' order by error_index")
                          .arg(code));
    }
};

TEST_F(ErrorMarks, MarkedLinesAreStoredAtCloseAndComeBackMarked)
{
    const QString code = QStringLiteral("Реестр владельцев 2026 года"); // stored by its first 20 characters
    // Twenty characters end inside the year, giving "Реестр владельцев 20"; codes alike up to
    // there share their marks.
    const QString stored = code.left(20);
    // An earlier mark whose text is not in the new list: it marks nothing there, and it must give
    // way when the list closes.
    Exec(QStringLiteral("insert into error_list (error_list_code, error_index, error_mark, error_text) values "
                        "('%1', 1, 'Y', 'прежняя отметка')")
             .arg(stored));
    auto frame = MarkList(code, {QStringLiteral("[Ошибка] Счёт 'AB0000000130' закрыт"), kLongText,
                                 QStringLiteral("[Предупреждение] не отмечена")});
    EXPECT_EQ(MarksOf(*frame), (QStringList{QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")}));
    frame->ToggleMark(0);
    frame->ToggleMark(1);
    // Toggled twice, the third line is unmarked again, so the close stores two rows.
    frame->ToggleMark(2);
    frame->ToggleMark(2);
    EXPECT_EQ(Stored(stored), QStringLiteral("1 Y прежняя отметка")) << "nothing is written before the list closes";
    frame->CloseList();
    // Closing replaces the rows of the code: the planted one is gone, and the two marked lines are
    // numbered from 1.
    EXPECT_EQ(Stored(stored), QStringLiteral("1 Y [Ошибка] Счёт 'AB0000000130' закрыт,2 Y ") + kLongText.left(255));

    frame->ToggleMark(2);
    frame->CloseList();
    frame.reset();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from error_list where error_list_code = '%1'").arg(stored)).toInt(),
              2)
        << "a list is written once, never again when it goes";

    // Matched without regard to case, a long text by its first 255 characters.
    auto again = MarkList(code, {QStringLiteral("[Предупреждение] не отмечена"),
                                 QStringLiteral("  [ошибка] счёт 'ab0000000130' ЗАКРЫТ "),
                                 kLongText.left(255) + QStringLiteral("другой хвост"), QStringLiteral("прежняя отметка")});
    // The second line matches in spite of the blanks around it, too. The first was marked only
    // after the close and the last was replaced by it, so both come back unmarked.
    EXPECT_EQ(MarksOf(*again), (QStringList{QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("Y"),
                                            QStringLiteral("N")}));
    auto otherCode = MarkList(QStringLiteral("другой список"), {kLongText});
    EXPECT_EQ(MarksOf(*otherCode), QStringList{QStringLiteral("N")});
}

TEST_F(ErrorMarks, MarkedLinesHideAndAllMarksChangeAtOnce)
{
    auto frame = MarkList(QStringLiteral("скрытие"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    frame->ToggleMark(1);
    frame->lbHideShowMark->setFocus();
    QTest::mouseClick(frame->lbHideShowMark, Qt::LeftButton);
    EXPECT_EQ(frame->lbHideShowMark->text(), QStringLiteral("Показать все"));
    EXPECT_EQ(frame->miHideShowMark->text(), QStringLiteral("Показать все"));
    EXPECT_TRUE(frame->grErrorList->isRowHidden(1));
    // The text follows what is shown: line b is marked and hidden, so a and c remain.
    EXPECT_EQ(frame->GetErrorsText(), QStringLiteral("a\nc"));

    // Marking lines while marked ones are hidden hides the new ones at once, which leaves no text.
    frame->miMarkAll->trigger();
    EXPECT_EQ(frame->GetErrorsText(), QString());
    frame->miHideShowMark->trigger();
    EXPECT_EQ(frame->lbHideShowMark->text(), QStringLiteral("Спрятать отмеченные"));
    EXPECT_EQ(frame->GetErrorsText(), QStringLiteral("a\nb\nc"));
    frame->N2->trigger();
    EXPECT_EQ(MarksOf(*frame), (QStringList{QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")}));
    frame->CloseList();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from error_list where error_list_code = 'скрытие'")).toInt(), 0);
}

// Records the pages the list opens.
class PageRecorder : public ICheckedForm
{
public:
    void OpenPage(int PageIndex) override { pages << PageIndex; }
    QList<int> pages;
};

TEST_F(ErrorMarks, TheCheckersListWithMarksKeepsThemWhenItsWindowCloses)
{
    PageRecorder form;
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Fills and shows the same list from the start, so that the second run can find the marks of
    // the first. Gives null when there is no window or its frame is of another kind.
    const auto run = [&] {
        checker.BeginChecking(&form);
        checker.AddErrorInList(etWarning, QStringLiteral("Поле «ИНН» желательно к заполнению"), 2, nullptr);
        checker.AddErrorInList(etError, QStringLiteral("Счёт 'AB1' неверен"), 1, nullptr);
        checker.SetErrorListWindowType(elwtWithCheckBox, QStringLiteral("OL62"));
        checker.ShowErrorListWindow();
        auto* window = static_cast<TErrorListWindow*>(checker.ErrorForm());
        return window ? dynamic_cast<TfrmErrorListGrid*>(window->Frame()) : nullptr;
    };
    TfrmErrorListGrid* frame = run();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(MarksOf(*frame), (QStringList{QStringLiteral("N"), QStringLiteral("N")}));
    frame->grErrorList->setCurrentCell(1, 1);
    // Space opens the line's page and leaves its mark alone, as the warning is not among the
    // stored lines below.
    QTest::keyClick(frame->grErrorList, Qt::Key_Space);
    EXPECT_EQ(form.pages, QList<int>{2}) << "the second line is the warning of page 2";
    frame->ToggleMark(0);

    QTest::keyClick(frame->grErrorList, Qt::Key_Escape);
    // Runs a deletion that Escape may have left for the event loop, so that ErrorForm can be
    // checked at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(checker.ErrorForm(), nullptr);
    EXPECT_EQ(Column(QStringLiteral("select error_text from error_list where error_list_code = 'OL62'")),
              QStringLiteral("[Ошибка] Счёт 'AB1' неверен"));

    frame = run();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(MarksOf(*frame), (QStringList{QStringLiteral("Y"), QStringLiteral("N")}));
    // Closes the window from the program instead of by a key; the mark that came back must still
    // be in the table afterwards.
    checker.FreeErrorListWindow();
    // The checker outlives the test, so its window type and list code are set back to normal and
    // empty.
    checker.SetErrorListWindowType(elwtNormal, QString());
    EXPECT_EQ(Column(QStringLiteral("select error_text from error_list where error_list_code = 'OL62'")),
              QStringLiteral("[Ошибка] Счёт 'AB1' неверен"));
}

class CodeEditCheck : public EditingDatabaseTest
{
};

TEST_F(CodeEditCheck, ACodeItsDirectoryLacksIsReported)
{
    QWidget page;
    auto* edit = new TCodeEdit(&page);
    edit->SetSQLText(QStringLiteral("select * from (values ('RUB', 'Рубль'), ('USD', 'Доллар')) as t(code, name)"));
    // The ampersand marks the shortcut letter; the report is expected to name the field without
    // it.
    auto* label = new QLabel(QStringLiteral("&Валюта"), &page);
    EXPECT_TRUE(CheckCodeEditFound(edit, label)) << "an empty edit passes";
    // Lower case is accepted although the directory holds USD.
    edit->SetText(QStringLiteral("usd"));
    EXPECT_TRUE(CheckCodeEditFound(edit, label));
    edit->SetText(QStringLiteral("EUR"));
    EXPECT_FALSE(CheckCodeEditFound(edit, label));
    EXPECT_EQ(ReportedTexts(),
              QStringList{QStringLiteral("Введенное в поле \"Валюта\" значение на найдено в справочнике. @-1")});
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), edit);
}

// A list whose writing fails, on a database of its own.
class ErrorMarksFailure : public ErrorMarks
{
protected:
    // The test below alters a column of error_list, which would spoil the table for tests sharing
    // a database.
    bool sharesDatabase() const override { return false; }
    void SetUp() override
    {
        m_log.Start();
        ErrorMarks::SetUp();
    }
    void TearDown() override
    {
        ErrorMarks::TearDown();
        m_log.Stop();
    }
    QString ProgramLog() const { return m_log.Text(); }
    ProgramLogCapture m_log;
};

TEST_F(ErrorMarksFailure, IsLoggedAndLeavesTheEarlierMarks)
{
    Exec(QStringLiteral("insert into error_list (error_list_code, error_index, error_mark, error_text) values "
                        "('СБОЙ', 1, 'Y', 'прежняя')"));
    auto frame = MarkList(QStringLiteral("СБОЙ"), {QStringLiteral("прежняя"), QStringLiteral("слишком длинная")});
    EXPECT_EQ(MarksOf(*frame), (QStringList{QStringLiteral("Y"), QStringLiteral("N")}));
    frame->ToggleMark(1);
    // Eight characters take "прежняя" with its 7 but not "слишком длинная" with its 15, so the
    // save fails on the second line.
    Exec(QStringLiteral("alter table error_list alter column error_text type varchar(8)"));
    EXPECT_FALSE(frame->Marks().Closed());
    frame->CloseList();
    // The failure does not leave CloseList as an exception, and the list counts as closed all the
    // same.
    EXPECT_TRUE(frame->Marks().Closed());
    EXPECT_EQ(Column(QStringLiteral("select error_text from error_list where error_list_code = 'СБОЙ'")),
              QStringLiteral("прежняя"))
        << "the delete went back with the failed insert";
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("Не удалось сохранить отметки списка ошибок \"СБОЙ\"")))
        << ProgramLog().toStdString();
}

} // namespace
