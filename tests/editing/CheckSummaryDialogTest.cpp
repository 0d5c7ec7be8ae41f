// The question after a check run as the program shows it: the extended
// message dialog with the sorted error list in its details, from which the
// user already reaches the lines, and the error window after "Исправить".
#include "coreui/DialogRunner.h"
#include "editing/ExtDialog.h"
#include "editing/checks/ErrorListFrames.h"
#include "editing/checks/ErrorListWindow.h"
#include "editing/checks/SyntaxChecker.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrinter.h"

namespace {

// Stands in for the form whose pages the checker opens. Each call is kept in order, so comparing
// the whole list shows both which pages were opened and that nothing was opened twice.
class RecordingForm : public ICheckedForm
{
public:
    void OpenPage(int PageIndex) override { pages << PageIndex; }
    QList<int> pages;
};

QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Every test here works on the checker shared by the whole process, so the fixture clears its
// window and starts a run of its own both before and after.
class CheckSummary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrderSyntaxChecker().FreeErrorListWindow();
        OrderSyntaxChecker().BeginChecking(&form);
    }
    void TearDown() override
    {
        OrderSyntaxChecker().FreeErrorListWindow();
        // This run is begun without a form, because the recording form is a member of the fixture
        // and is destroyed right after this.
        OrderSyntaxChecker().BeginChecking();
    }

    // Runs the question; the runner sees the dialog's list, chooses its
    // first line and presses the button.
    bool Ask(bool correct)
    {
        // The lambda takes the place of the user while the dialog is up. It captures by reference,
        // which holds because the runner lives no longer than this call.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto& ext = dynamic_cast<TfrmExtDialog&>(dialog);
            TfrmErrorList* frame = nullptr;
            // The walk goes over plain widgets and tests each with dynamic_cast, so finding the
            // frame does not depend on its own meta-object.
            for (QWidget* child : ext.DetailsPanel->findChildren<QWidget*>())
                if (auto* list = dynamic_cast<TfrmErrorList*>(child))
                    frame = list;
            // An ASSERT would return without a value, which this lambda cannot do, so a failed
            // expectation is followed by the null test below.
            EXPECT_NE(frame, nullptr);
            if (frame) {
                dialogLines = Lines(frame->lbErrorList);
                // The row has to be current before the key is sent, since Space acts on the
                // current line.
                frame->lbErrorList->setCurrentRow(0);
                QTest::keyClick(frame->lbErrorList, Qt::Key_Space);
            }
            // A picture is saved only when the variable names a folder; an ordinary run writes no
            // file.
            const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
            if (!folder.isEmpty())
                ext.grab().save(folder + QStringLiteral("/check-summary.png"));
            (correct ? ext.OKBtn : ext.CancelBtn)->click();
            // A click runs its handlers before it returns, so the result is already the one the
            // button set.
            return dialog.result();
        });
        return OrderSyntaxChecker().ShowErrorListAndContinue();
    }

    RecordingForm form;
    TExtDialogMessageService service;
    // Declared after the service it refers to, so it is destroyed first.
    ScopedMessageService scoped{service};
    QStringList dialogLines;
};

TEST_F(CheckSummary, TheDialogHoldsTheListAndCorrectingLeavesItOpenInTheErrorWindow)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The warning is added first and the error second, so the expected order can only come from
    // sorting. It also decides the page: the first line is then the error, and 1 is recorded, not
    // 2.
    checker.AddErrorInList(etWarning, QStringLiteral("Дата в прошлом"), 2, nullptr);
    checker.AddErrorInList(etError, QStringLiteral("Не заполнен счёт"), 1, nullptr);
    const QStringList sorted{QStringLiteral("[Ошибка] Не заполнен счёт"), QStringLiteral("[Предупреждение] Дата в прошлом")};

    EXPECT_FALSE(Ask(true));
    EXPECT_EQ(dialogLines, sorted);
    EXPECT_EQ(form.pages, QList<int>{1}) << "a line chosen in the dialog opens its page";
    auto* window = static_cast<TErrorListWindow*>(checker.ErrorForm());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* frame = dynamic_cast<TfrmErrorList*>(window->Frame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Lines(frame->lbErrorList), sorted);
    EXPECT_EQ(checker.ErrorListForm(), frame);

    // Going on after the next run: the old window goes, none is opened.
    QPointer<QWidget> old = window;
    checker.BeginChecking(&form);
    checker.AddErrorInList(etError, QStringLiteral("Раздел неверен"), kNoPage, nullptr);
    EXPECT_TRUE(Ask(false));
    EXPECT_EQ(dialogLines, QStringList{QStringLiteral("[Ошибка] Раздел неверен")});
    // No event loop runs in the test, so a widget released with deleteLater would still exist; its
    // deferred deletion is delivered by hand before the pointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(checker.ErrorForm(), nullptr);
    EXPECT_EQ(checker.ErrorListForm(), nullptr);
    // The dialog's first line was chosen in this run too. The list still holds the single 1 of the
    // first run, so the line with kNoPage added nothing.
    EXPECT_EQ(form.pages, QList<int>{1}) << "a line without a page opens none";
}

} // namespace
