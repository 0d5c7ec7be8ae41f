// The dialog that starts a new transit order to the bank edition's
// depository, on the database, offscreen, through the dialogs the main
// window installs as the document manager opens them.
#include "core/Clock.h"
#include "documents/manager/DocManager.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "import/NewFMQDoc.h"
#include "import/dialogs/NewFMQDocDialog.h"
#include "mainwindow/neworder/NewDocDialogsHost.h"

#include "../documents/DocManagerTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Has to be the code that TNewFMQDoc::FMQRecipient() looks for, because the tests expect it as the
// preset of both recipients. The table of the field check writes the same code out as a literal.
const char kCentre_NewFMQDocDialogTest[] = "QX0006100000";

// Fixture that prepares the rights and participants the dialog reads, and counts what it writes.
// The tests drive the dialog's own widgets, so input passes through the same checks as a user's. A
// dialog takes a number from the TRZT_NUM counter when it opens; tests that do not create a
// document end with reject(), which returns it.
class NewFMQDocDialogTest : public CreatingDocManagerTest
{
protected:
    void SetUp() override
    {
        CreatingDocManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The login may make the edition's first two order types; the FMQ
        // centre and one more participant take part in the transit.
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) select f_current_user_code(), "
                            "'login', 'A' where not exists (select 1 from s_users where user_code = f_current_user_code());"
                            "insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select u.user_id, r.rec_id "
                            "from s_users u, doc_type_code_reference r where u.user_code = f_current_user_code() "
                            "and r.doc_type = 'TRANZIT' and r.order_type_id in ('3FMQ01', '3FMQ02')"));
        // Deletes first, so that rows already in the database neither clash with the insert nor
        // bring other names; the tests compare the name 'Центр FMQ' literally.
        Exec(QStringLiteral("delete from tranzit_contragents where person_code in ('%1', 'MC0000100000');"
                            "insert into tranzit_contragents (person_code, name) values ('%1', 'Центр FMQ'), "
                            "('MC0000100000', 'Участник')")
                 .arg(QLatin1String(kCentre_NewFMQDocDialogTest)));
    }

    int TrztNum() { return CounterValue(QStringLiteral("TRZT_NUM")); }
    int Count(const QString& sql) { return Scalar(sql).toInt(); }
    // Counts the whole table, so the tests that expect 0 rely on starting without transit
    // documents.
    int TranzitDocs() { return Count(QStringLiteral("select count(*) from documents where doc_type = 'TRANZIT'")); }

    // A dialog as the document manager prepares it.
    std::unique_ptr<TfrmNewFMQDoc> Dialog()
    {
        // Has no parent widget, so the unique_ptr is its only owner. The kind of transit and of
        // order are set before a test looks at any field or shows the dialog.
        auto dialog = std::make_unique<TfrmNewFMQDoc>(nullptr);
        dialog->SetTranzitType(ttFMQ);
        dialog->SetExtType(dteOrder);
        return dialog;
    }
};

// Runs the answer on the FMQ dialog as soon as it is shown modally; a few seconds at most.
void AnswerDialog(const std::function<void(TfrmNewFMQDoc&)>& answer, int attempts = 500)
{
    // Call this before the dialog is opened: a modal dialog blocks its caller, and the timer fires
    // from the event loop running inside it. Each try waits 10 ms and hands on one attempt fewer,
    // so 500 attempts make about five seconds. The answer is copied into the timer because this
    // function returns at once; whatever it holds by reference must live until then.
    QTimer::singleShot(10, [answer, attempts] {
        // No modal window and a modal window of another class both count as "not yet", so the
        // answer never runs on a wrong dialog.
        if (auto* dialog = dynamic_cast<TfrmNewFMQDoc*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else if (attempts > 0)
            AnswerDialog(answer, attempts - 1);
    });
}

// The fields are filled before the dialog is shown; only the title changes on show(), which is why
// it is checked twice.
TEST_F(NewFMQDocDialogTest, ItOffersTheEditionsTypesTheNextNumberTodayAndTheCentreAsBothRecipients)
{
    const auto dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Подготовка поручения депо"));
    EXPECT_EQ(dialog->DocId, -1);
    EXPECT_EQ(dialog->ed_ORDER_T_ID->Text(), QStringLiteral("3FMQ01"));
    EXPECT_EQ(dialog->Memo1->toPlainText(), QStringLiteral("Поручение на административную операцию"));
    // The counter is read after the dialog was made and equals the number offered, so opening has
    // already taken it.
    EXPECT_EQ(dialog->ed_contr_d_id->text(), QString::number(TrztNum()));
    EXPECT_EQ(dialog->ed_createdate->Date(), Clock::now().date());
    EXPECT_EQ(dialog->_RECIPIENT_CODE->Text(), QLatin1String(kCentre_NewFMQDocDialogTest));
    EXPECT_EQ(dialog->RECIPIENT_CODE_name->text(), QStringLiteral("Центр FMQ"));
    EXPECT_EQ(dialog->_depositary_code->Text(), QLatin1String(kCentre_NewFMQDocDialogTest));
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("Центр FMQ"));
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Подготовка распоряжения в депозитарий"));
    dialog->reject();
}

// The centre presets the recipients only when it is a transit participant.
TEST_F(NewFMQDocDialogTest, WithoutTheCentreAmongTheParticipantsBothRecipientsStartEmpty)
{
    // The participant must be gone before Dialog() is called, since the recipients are preset
    // while the dialog is being prepared.
    Exec(QStringLiteral("delete from tranzit_contragents where person_code = '%1'").arg(QLatin1String(kCentre_NewFMQDocDialogTest)));
    EXPECT_EQ(TNewFMQDoc::FMQRecipient(), QString());
    const auto dialog = Dialog();
    EXPECT_EQ(dialog->_RECIPIENT_CODE->Text(), QString());
    EXPECT_EQ(dialog->_depositary_code->Text(), QString());
    dialog->reject();
}

// Any participant may be the final recipient until the user enters the
// edit; from then on only a participant that is a distribution centre.
TEST_F(NewFMQDocDialogTest, EnteringTheFinalRecipientLimitsItToDistributionCentres)
{
    const auto dialog = Dialog();
    dialog->_depositary_code->SetText(QStringLiteral("MC0000100000"));
    EXPECT_TRUE(dialog->_depositary_code->Find());
    // The signal is raised by hand in place of a user moving into the edit. From here on the same
    // code that was found above is refused, while the centre still passes.
    emit dialog->_depositary_code->Entered();
    dialog->_depositary_code->SetText(QStringLiteral("MC0000100000"));
    EXPECT_FALSE(dialog->_depositary_code->Find());
    dialog->_depositary_code->SetText(QLatin1String(kCentre_NewFMQDocDialogTest));
    EXPECT_TRUE(dialog->_depositary_code->Find());
    EXPECT_TRUE(dialog->_RECIPIENT_CODE->Find()) << "the recipient stays any participant";
    dialog->reject();
}

// Reasons come in a fixed order, recipient, final recipient, operation code, each on a line ending
// in CR LF. The third case leaves out the middle one and must still keep that order.
TEST_F(NewFMQDocDialogTest, TheFieldCheckListsEveryReasonInOneWarningAndKeepsTheDialogOpen)
{
    const QString head = QStringLiteral("Операция неприменима, по причине: \r\n");
    const struct
    {
        const char* type;
        const char* recipient;
        const char* finalRecipient;
        const char* reasons;
    } cases[] = {
        {"3FMQ01", "", "", " - Не указан получатель поручения\r\n - Не указан конечный получатель поручения\r\n"},
        {"3FMQ03", "MC0000100000", "QX0006100000", " - Неправильный код операции\r\n"},
        {"XXX", "", "QX0006100000",
         " - Не указан получатель поручения\r\n - Неправильный код операции\r\n"},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so no text is left from the one before. The fields are set
        // after show(), replacing the presets; an empty string clears a recipient.
        const auto dialog = Dialog();
        dialog->show();
        dialog->ed_ORDER_T_ID->SetText(QString::fromUtf8(c.type));
        dialog->_RECIPIENT_CODE->SetText(QString::fromUtf8(c.recipient));
        dialog->_depositary_code->SetText(QString::fromUtf8(c.finalRecipient));
        dialog->btOk->click();
        EXPECT_TRUE(dialog->isVisible()) << c.type;
        // Messages add up over the cases, so only the last one belongs to this click.
        EXPECT_EQ(MessageTexts().last(), head + QString::fromUtf8(c.reasons)) << c.type;
        dialog->reject();
    }
    EXPECT_EQ(TranzitDocs(), 0);
}

// Only the recipient is changed; the final recipient keeps the preset centre. The two therefore
// differ, and a mix-up between recipient_code and depositary_code would be seen.
TEST_F(NewFMQDocDialogTest, OkMakesTheDocumentAndItsVersionToTheChosenRecipients)
{
    const auto dialog = Dialog();
    dialog->show();
    // Read before OK, to compare the number the user saw with the one stored.
    const QString number = dialog->ed_contr_d_id->text();
    dialog->ed_ORDER_T_ID->SetText(QStringLiteral("3FMQ02"));
    dialog->_RECIPIENT_CODE->SetText(QStringLiteral("MC0000100000"));
    dialog->ed_createdate->SetDate(QDate(2026, 12, 1));
    dialog->btOk->click();
    ASSERT_FALSE(dialog->isVisible()) << MessageTexts().join(QLatin1Char('/')).toStdString();
    const int docId = dialog->DocId;
    // DocId is -1 until a document exists, so a value above 0 shows that OK has made one; the
    // queries below depend on it.
    ASSERT_GT(docId, 0);
    EXPECT_EQ(Column(QStringLiteral("select d.doc_type || '/' || d.doc_status || '/' || d.doc_read || '/' || "
                                    "d.user_created || '/' || d.doc_num || '/' || d.doc_date::date from documents d "
                                    "where d.doc_id = %1")
                         .arg(docId)),
              QStringLiteral("TRANZIT/EDIT/N/Y/%1/2026-12-01").arg(number));
    // YNYY reads store_in_kvb, encrypted, delivery_timed_out, is_current. The delivery time falls
    // on the current day and not on the chosen document date of 2026-12-01. In the expected text
    // the first arg() takes %1, and the call with two arguments fills %2 and %3.
    EXPECT_EQ(Column(QStringLiteral("select t.tranzit_doc_id || '/' || (t.originator_code = (select own_code from "
                                    "q_own_code)) || '/' || t.recipient_code || '/' || t.depositary_code || '/' || "
                                    "od.order_type_id || '/' || od.isactive || '/' || t.store_in_kvb || t.encrypted || "
                                    "t.delivery_timed_out || t.is_current || '/' || t.max_delivery_time::date || '/' "
                                    "|| length(t.conversation_id) from tranzit_docs t join order_descriptors od on "
                                    "od.order_desc_id = t.order_desc_id where t.doc_id = %1")
                         .arg(docId)),
              QStringLiteral("%1/true/MC0000100000/%2/3FMQ02/Y/YNYY/%3/36")
                  .arg(dialog->TranzitDocId)
                  .arg(QLatin1String(kCentre_NewFMQDocDialogTest), Clock::now().date().toString(Qt::ISODate)));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

// The first dialog is rejected and destroyed before the second is made; with both open at once the
// number would still be taken.
TEST_F(NewFMQDocDialogTest, CancellingGivesTheNumberBackSoTheNextDialogOffersItAgain)
{
    QString offered;
    {
        const auto dialog = Dialog();
        offered = dialog->ed_contr_d_id->text();
        dialog->reject();
    }
    const auto again = Dialog();
    EXPECT_EQ(again->ed_contr_d_id->text(), offered);
    again->reject();
    EXPECT_EQ(TranzitDocs(), 0);
}

// A creation that fails says why, writes nothing and keeps the dialog open
// with its number, so that OK may be tried again.
TEST_F(NewFMQDocDialogTest, AFailedCreationShowsItsTextAndKeepsTheDialogOpen)
{
    const auto dialog = Dialog();
    dialog->show();
    const QString number = dialog->ed_contr_d_id->text();
    // The type is switched off after the dialog opened with it, so the field check still passes
    // and the failure comes from the creation itself.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '3FMQ01'"));
    dialog->btOk->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->DocId, -1);
    EXPECT_EQ(MessageTexts(),
              QStringList{QStringLiteral("Тип поручения \"3FMQ01\" в базе данных не зарегистрирован либо не активен.")});
    EXPECT_EQ(TranzitDocs(), 0);
    // Looks for versions without a document, which a half-done creation would leave and the count
    // of documents would not show.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from tranzit_docs where doc_id not in (select doc_id from documents)")), 0);

    Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_type_id = '3FMQ01'"));
    // The second OK uses the same dialog and must store the number offered at the start: the
    // failed attempt may neither spend nor change it.
    dialog->btOk->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(dialog->DocId)).toString(),
              number);
}

// Through the dialogs the main window installs: the document manager opens
// the new order; one it could not open leaves no row and no spent number.
TEST_F(NewFMQDocDialogTest, TheDocumentManagerOpensTheNewOrderAndUndoesOneItCouldNotOpen)
{
    // As the program assembles it: the main window's host with the import's dialog.
    InstallNewDocDialogs(nullptr);
    // The factory and the host stay set for the process until the test clears them below.
    SetNewFMQDocDialogFactory(MakeNewFMQDocDialog);
    QStringList offered;
    // Holds the list by reference, as the answer runs later from a timer; the list therefore has
    // to stay alive until both dialogs have closed.
    const auto ok = [&offered](TfrmNewFMQDoc& dialog) {
        offered << dialog.ed_contr_d_id->text();
        dialog.btOk->click();
    };
    // Armed first, because CreateNewDoc() does not return until the dialog has been answered.
    AnswerDialog(ok);
    EXPECT_TRUE(manager.CreateNewDoc(dtTranzit, ttFMQ, dteOrder));
    ASSERT_EQ(editWindow.calls.size(), 1);
    const int kept = Scalar(QStringLiteral("select max(doc_id) from documents where doc_type = 'TRANZIT'")).toInt();
    EXPECT_EQ(editWindow.calls[0], QStringLiteral("ViewOrderForm %1").arg(kept));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'CREATEDOC'")
                        .arg(kept)),
              1);

    // While the edit window is open for the second order, that order is reported as cancelled. The
    // manager then has to take the created document back.
    editWindow.whileOpen = [&](int docId) { editWindow.cancelled = {docId}; };
    AnswerDialog(ok);
    manager.CreateNewDoc(dtTranzit, ttFMQ, dteOrder);
    // Both are taken out before the next ASSERT, which leaves the test at once when it fails.
    UninstallNewDocDialogs();
    SetNewFMQDocDialogFactory({});
    ASSERT_EQ(editWindow.calls.size(), 2);

    // Only the first order is left. The next query makes sure that the undone one did not leave
    // its version behind either.
    EXPECT_EQ(TranzitDocs(), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from tranzit_docs t where not exists "
                                   "(select 1 from documents d where d.doc_id = t.doc_id)")),
              0);
    ASSERT_EQ(offered.size(), 2);
    // The first order was kept and its number spent, so the second dialog offered the next one.
    // After the undo a third dialog offers that again: with 7 at first, the sequence is 7, 8, 8.
    EXPECT_EQ(offered[1].toInt(), offered[0].toInt() + 1);
    const auto next = Dialog();
    EXPECT_EQ(next->ed_contr_d_id->text(), offered[1]) << "the number came back";
    next->reject();
}

} // namespace
