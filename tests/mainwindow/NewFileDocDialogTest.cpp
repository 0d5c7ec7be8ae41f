// The dialog that starts a new file document, on the database, offscreen.
#include "core/Clock.h"
#include "documents/manager/DocManager.h"
#include "editing/controls/CodeEdit.h"
#include "mainwindow/neworder/NewDocDialogsHost.h"
#include "mainwindow/neworder/NewFileDoc.h"
#include "mainwindow/neworder/NewFileDocDialog.h"

#include "../documents/DocManagerTestSupport.h"
#include "ErrorOf.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class NewFileDocDialogTest : public CreatingDocManagerTest
{
protected:
    void SetUp() override
    {
        CreatingDocManagerTest::SetUp();
        // The rows below need a working database, so a skipped or failed base SetUp ends here. The
        // user is added only if missing, and the rights are taken from the reference rows of the
        // two types.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The session's login may make two of the file document types.
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) select f_current_user_code(), "
                            "'login', 'A' where not exists (select 1 from s_users where user_code = f_current_user_code());"
                            "insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select u.user_id, r.rec_id "
                            "from s_users u, doc_type_code_reference r where u.user_code = f_current_user_code() "
                            "and r.doc_type = 'FILES' and r.order_type_id in ('EXUVD', 'EXT_FILE')"));
    }

    // The table name is pasted into the SQL text, so pass a literal name of a table that has a
    // doc_id column.
    int Count(const QString& table, int docId)
    {
        return Scalar(QStringLiteral("select count(*) from %1 where doc_id = %2").arg(table).arg(docId)).toInt();
    }

    // The counter's present value, which is the number handed out last: while a dialog is open,
    // that is the one it offers.
    int FilesNum() { return CounterValue(QStringLiteral("FILES_NUM")); }
};

// Runs the answer on the file document dialog as soon as it is shown modally
// (for a few seconds at most).
void AnswerDialog(const std::function<void(TfrmNewFileDoc&)>& answer, int attempts = 500)
{
    // Call this before the code that opens the dialog, because a modal dialog blocks its caller
    // and only its event loop fires the timer. The answer is copied into the lambda, as the
    // caller's temporary is gone by then. Each miss plans one more try 10 ms later, so 500 retries
    // last about five seconds.
    QTimer::singleShot(10, [answer, attempts] {
        // The cast yields null both when nothing modal is open and when the modal widget is of
        // another kind; either way the wait goes on.
        if (auto* dialog = dynamic_cast<TfrmNewFileDoc*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else if (attempts > 0)
            AnswerDialog(answer, attempts - 1);
    });
}

TEST_F(NewFileDocDialogTest, ItOffersTheNextNumberTodayAndTheFirstTypeTheUserMayMake)
{
    // Building the dialog already takes a number from the counter, which is why FilesNum() read
    // afterwards matches the field.
    TfrmNewFileDoc dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Подготовка прочего документа"));
    EXPECT_TRUE(dialog.ed_contr_d_id->text().contains(QString::number(FilesNum()))) << dialog.ed_contr_d_id->text().toStdString();
    EXPECT_TRUE(dialog.ed_contr_d_id->isReadOnly());
    EXPECT_TRUE(dialog.ed_createdate->isReadOnly());
    EXPECT_EQ(dialog.ed_createdate->date(), Clock::now().date());
    // Of the two types granted in SetUp, EXT_FILE comes before EXUVD by code.
    EXPECT_EQ(dialog.ed_ORDER_T_ID->Text(), QStringLiteral("EXT_FILE"));
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("Внешний файл"));
    dialog.reject();
}

TEST_F(NewFileDocDialogTest, CancellingGivesTheNumberBackSoTheNextDialogOffersItAgain)
{
    QString offered;
    {
        // The inner block destroys the first dialog before the second is built, so the number has
        // to come back through the counter.
        TfrmNewFileDoc dialog(nullptr);
        offered = dialog.ed_contr_d_id->text();
        dialog.reject();
    }
    TfrmNewFileDoc again(nullptr);
    EXPECT_EQ(again.ed_contr_d_id->text(), offered);
    again.reject();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt(), 0);
}

TEST_F(NewFileDocDialogTest, OkMakesTheDocumentOfTheTypeAndRollbackRemovesEverything)
{
    TfrmNewFileDoc dialog(nullptr);
    const QString number = dialog.ed_contr_d_id->text();
    dialog.ed_ORDER_T_ID->SetText(QStringLiteral("EXUVD"));
    dialog.accept();
    // A failed save leaves the result unaccepted, and the recorded messages then tell why. The
    // checks below need a real document id, so the test stops here.
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted)) << MessageTexts().join(QLatin1Char('/')).toStdString();
    const int docId = dialog.DocId();
    // Joins the document and its file row into one string, so a single comparison covers both
    // tables. QString::arg fills the lowest placeholder first, so docId goes to %1 although %2
    // stands earlier in the text.
    EXPECT_EQ(Column(QStringLiteral("select d.doc_type || '/' || d.doc_status || '/' || d.doc_read || '/' || "
                                    "d.user_created || '/' || d.doc_num || '/' || d.doc_date::date || '/' || "
                                    "(f.order_desc_id = %2) from documents d join document_file f on f.doc_id = d.doc_id "
                                    "where d.doc_id = %1")
                         .arg(docId)
                         .arg(ActiveDescriptor(QStringLiteral("EXUVD")))),
              QStringLiteral("FILES/EDIT/N/Y/%1/%2/true").arg(number, Clock::now().date().toString(Qt::ISODate)));

    // Read after the save and before the rollback, so the difference of one below is the
    // rollback's own work.
    const int value = FilesNum();
    // Works on a dialog already accepted: it deletes the rows of both tables and steps the counter
    // back.
    dialog.Rollback();
    EXPECT_EQ(Count(QStringLiteral("document_file"), docId), 0);
    EXPECT_EQ(Count(QStringLiteral("documents"), docId), 0);
    EXPECT_EQ(FilesNum(), value - 1);
}

// The field check passes whatever the type: a type that cannot be made says
// why, keeps the dialog open with its number and writes nothing.
TEST_F(NewFileDocDialogTest, ATypeThatCannotBeMadeKeepsTheDialogOpenAndSaysWhy)
{
    TfrmNewFileDoc dialog(nullptr);
    // Shown without a modal loop, so the test goes on and can see whether OK closes the dialog.
    dialog.show();
    const QString number = dialog.ed_contr_d_id->text();
    dialog.ed_ORDER_T_ID->SetText(QStringLiteral("REQCER"));
    dialog.btOk->click();
    EXPECT_TRUE(dialog.isVisible());
    // DocId() stays -1 until a document has been made.
    EXPECT_EQ(dialog.DocId(), -1);
    EXPECT_EQ(MessageTexts(),
              QStringList{QStringLiteral("Тип поручения \"REQCER\" в базе данных не зарегистрирован либо не активен.")});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt(), 0);

    // The same dialog is tried again with a permitted type. It must save under the number offered
    // at the start and not take a new one.
    dialog.ed_ORDER_T_ID->SetText(QStringLiteral("EXT_FILE"));
    dialog.btOk->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(dialog.DocId())).toString(),
              number);
}

// Through the dialogs the main window installs: a new file document whose
// edit window is cancelled or cannot open leaves no row and no spent number.
TEST_F(NewFileDocDialogTest, TheDocumentManagerUndoesAFileDocumentItCouldNotOpen)
{
    InstallNewDocDialogs(nullptr);
    QStringList offered;
    // Notes the offered number before pressing OK, so the two runs can be compared after both
    // dialogs are gone.
    const auto ok = [&offered](TfrmNewFileDoc& dialog) {
        offered << dialog.ed_contr_d_id->text();
        dialog.btOk->click();
    };
    editWindow.whileOpen = [&](int docId) { editWindow.cancelled = {docId}; };
    AnswerDialog(ok);
    // The call returns true even though the edit was cancelled. The one recorded call shows that
    // the window was really reached.
    EXPECT_TRUE(manager.CreateNewDoc(dtFiles, ttNone, dteOrder));
    ASSERT_EQ(editWindow.calls.size(), 1);

    // With no edit window set, opening fails after the dialog has been accepted, when the rows
    // already exist. This is the second way in which they must be undone.
    SetEditOrderRuler(nullptr);
    AnswerDialog(ok);
    EXPECT_EQ(ErrorOf([&] { manager.CreateNewDoc(dtFiles, ttNone, dteOrder); }),
              QStringLiteral("Окно редактирования документов (TEditOrderRuler) не подключено к программе"));
    SetEditOrderRuler(&editWindow);
    UninstallNewDocDialogs();

    // Counting documents alone would miss half a clean-up, so the next query looks for file rows
    // whose document is gone.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from document_file f "
                                    "where not exists (select 1 from documents d where d.doc_id = f.doc_id)"))
                  .toInt(),
              0);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[1], offered[0]) << "the number came back";
    // Comparing the two offers only proves that the first number came back; a third dialog proves
    // it for the second.
    TfrmNewFileDoc next(nullptr);
    EXPECT_EQ(next.ed_contr_d_id->text(), offered[0]);
    next.reject();
    // The missing edit window is reported by the exception alone, with no message box on top.
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

} // namespace
