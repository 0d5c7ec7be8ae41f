/*
 * Tests order editing at three levels: the rule functions on plain values, a single window mostly
 * over a database, and the ruler that creates, shows and frees a window for a check or a view. A
 * typical window test adds a document, opens it, types on the first page or flips a switch of the
 * second, then saves or closes. It compares the window's state with the stored row, the change log
 * and the recorded messages, because a save must change all of them together or none. A modal run
 * blocks its caller, so the ruler tests queue a timer beforehand that acts from inside the run.
 */
#include "EditOrderSupport.h"

#include "core/log/ZeltLogFile.h"
#include "documents/manager/DocManager.h"
#include "documents/orderlist/ProxyQuery.h"
#include "editing/window/EditOrderRules.h"
#include "editing/window/EditingPorts.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// ---------------------------------------------------------------------------
// Rules without a window

TEST(EditOrderRules, ReadOnlyRule)
{
    struct Case
    {
        TDocStatus status;
        bool archive;
        bool canCreate;
        TDocType kind;
        TDocTypeExt refined;
        bool readOnly;
    };
    // The first row is the editable case, and most others differ from it in one respect that is
    // enough to make the document read-only. The two dteRepozitDoc rows share status, right and
    // refined kind, so their different results come from dtRepozit2 against dtRepozit.
    const Case cases[] = {
        {TDocStatus::dsEdit, false, true, dtOrder, dteOrder, false},
        {TDocStatus::dsCheck, false, true, dtOrder, dteOrder, true},
        {TDocStatus::dsSign, false, true, dtTranzit, dteTranzit, true},
        {TDocStatus::dsEdit, true, true, dtOrder, dteOrder, true},
        {TDocStatus::dsEdit, false, false, dtOrder, dteOrder, true},
        {TDocStatus::dsEdit, false, true, dtRepozit2, dteRepozitDoc, true},
        {TDocStatus::dsEdit, false, true, dtRepozit, dteRepozitDoc, false},
        {TDocStatus::dsEdit, false, true, dtOrder, dteIsoUneditableOrderDocument, true},
        {TDocStatus::dsEdit, false, true, dtOrder, dteIsoUneditableOrderDocumentWithAdd, true},
        {TDocStatus::dsEdit, false, true, dtOrder, dteIsoOrderDocument, false},
    };
    // The calls are chained: the first decides by status, archive, right and kind, the second
    // takes that result and the refined kind. In the dteIsoUneditableOrderDocument row the first
    // four inputs equal those of the editable row, so the second call alone turns it read-only.
    for (const Case& c : cases)
        EXPECT_EQ(EditOrderReadOnlyByKind(EditOrderReadOnly(c.status, c.archive, c.canCreate, c.kind), c.refined),
                  c.readOnly)
            << DocStatusCodes.Code(c.status).toStdString() << " archive " << c.archive << " create " << c.canCreate
            << " kind " << int(c.kind) << " refined " << int(c.refined);
}

TEST(EditOrderRules, CaptionByKind)
{
    TEditOrderCaptionFacts f;
    f.docNum = QStringLiteral("17");
    f.docDate = QStringLiteral("01.03.2024");
    f.orderType = QStringLiteral("16/1");
    f.kind = dtOrder;
    f.refinedKind = dteOrder;
    EXPECT_EQ(EditOrderCaption(f), QStringLiteral("Поручение №17 от 01.03.2024, операция 16/1  [Редактирование]"));
    // The kind is still dtOrder, but with this refined kind the order type picks the title instead
    // of being printed: CA042 has a title of its own, XX1 gets the one for an incorrect code.
    f.refinedKind = dteIsoUneditableOrderDocument;
    f.orderType = QStringLiteral("CA042");
    // The facts build up from step to step and are not reset, so readOnly stays true to the end.
    // The dtRepozit caption further down shows no mark in spite of it.
    f.readOnly = true;
    EXPECT_EQ(EditOrderCaption(f),
              QStringLiteral("Список раскрывшихся, но не голосовавших владельцев №17 от 01.03.2024  [Только просмотр]"));
    f.orderType = QStringLiteral("XX1");
    EXPECT_EQ(EditOrderCaption(f), QStringLiteral("Некорректный код поручения ISO №17 от 01.03.2024  [Только просмотр]"));
    f.refinedKind = dteAgreement;
    EXPECT_THROW(EditOrderCaption(f), Exception) << "an order of a refined kind the window does not know";

    // The refined kind is still dteAgreement, which has just thrown for an order. Here the title
    // comes from tranzitCaption, the order type is left out, and agreed adds the ending after the
    // read-only mark.
    f.kind = dtTranzit;
    f.tranzitCaption = QStringLiteral("Договор");
    f.agreed = true;
    EXPECT_EQ(EditOrderCaption(f), QStringLiteral("Договор №17 от 01.03.2024,  [Только просмотр] . Заключен"));
    f.kind = dtRepozit;
    f.orderType = QStringLiteral("RM007");
    EXPECT_EQ(EditOrderCaption(f), QStringLiteral("Уведомление из Репозитария №17 от 01.03.2024"));
    f.kind = dtReport;
    EXPECT_EQ(EditOrderCaption(f), QString()) << "other kinds keep the caption";
}

TEST(EditOrderRules, ToolBarsByKindAndStatus)
{
    // The checks come in pairs. The first two differ in status alone, so the status decides about
    // the order bar; the next two differ in kind alone, with the last argument true in both.
    EXPECT_TRUE(EditOrderToolBars(dtOrder, TDocStatus::dsNeedCurrCtrl, QStringLiteral("16/1"), false).order);
    EXPECT_FALSE(EditOrderToolBars(dtOrder, TDocStatus::dsEdit, QStringLiteral("16/1"), false).order);
    EXPECT_TRUE(EditOrderToolBars(dtCrdDead, TDocStatus::dsEdit, QString(), true).repo);
    EXPECT_FALSE(EditOrderToolBars(dtOrder, TDocStatus::dsEdit, QString(), true).repo) << "credit deals only";
    EXPECT_TRUE(EditOrderToolBars(dtOLCorpActions, TDocStatus::dsOLNew, QString(), false).corpAction);
}

// ---------------------------------------------------------------------------
// The window over a database

TEST_F(EditOrderTest, AnEditableOrderOpensWithItsParametersPagesAndCaption)
{
    const int doc = AddOrder();
    const auto w = Open(doc);
    const TParamStore& p = w->GetDocParamStore();
    EXPECT_EQ(p.GetPBNI(QStringLiteral("DocID")), doc);
    EXPECT_EQ(p.GetPBNS(QStringLiteral("DocNum")), QStringLiteral("17"));
    EXPECT_EQ(p.GetPBNS(QStringLiteral("DocDate")), QStringLiteral("01.03.2024"));
    EXPECT_EQ(p.GetPBNS(QStringLiteral("DocStatus")), QStringLiteral("EDIT"));
    EXPECT_EQ(p.GetPBNS(QStringLiteral("OrderType")), QStringLiteral("ZT01"));
    EXPECT_EQ(p.GetPBNI(QStringLiteral("OrderDescID")), descId);
    EXPECT_FALSE(p.GetPBNB(QStringLiteral("ReadOnly")));
    ASSERT_EQ(w->PageControl1->count(), 2);
    EXPECT_EQ(w->PageControl1->tabText(0), QStringLiteral("Реквизиты"));
    EXPECT_EQ(Second(*w).PageIndex, 1);
    // Compared by address: the page works on the window's own store and not on a copy, so both see
    // the same values.
    EXPECT_EQ(Second(*w).DocParamStore, &w->GetDocParamStore());
    EXPECT_EQ(First(*w).regNumber->text(), QStringLiteral("R-1"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Поручение №17 от 01.03.2024, операция ZT01  [Редактирование]"));
    // The whole list is compared, so opening must refresh the main window's actions for this
    // document exactly once.
    EXPECT_EQ(mainWindow.refreshed, QList<int>{doc});
    EXPECT_TRUE(w->tbCorpAction->isHidden());
    EXPECT_TRUE(w->tbOrder->isHidden());
    // The button carries the main window's action itself, so its text and enabled state follow
    // that action.
    EXPECT_EQ(w->btnSyntaxCheck->defaultAction(), mainWindow.Action(QStringLiteral("acSyntaxCheck")));
}

TEST_F(EditOrderTest, ReadOnlyByStatusRightAndRefinedKind)
{
    const int checked = AddOrder(QStringLiteral("CHECK"));
    auto w = Open(checked);
    EXPECT_TRUE(w->GetDocParamStore().GetPBNB(QStringLiteral("ReadOnly")));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" [Только просмотр]")));

    // The uneditable ISO order is read-only though it is in EDIT.
    const int iso = AddOrder(QStringLiteral("EDIT"), OrderDescriptor(QStringLiteral("ND004"), {}));
    // Open finishes before the assignment destroys the previous window, so two windows exist for a
    // moment.
    w = Open(iso);
    EXPECT_TRUE(w->GetDocParamStore().GetPBNB(QStringLiteral("ReadOnly")));
    EXPECT_EQ(w->PageControl1->count(), 0) << "a format without pages opens as an empty window";

    // Status and descriptor are those of an editable order again, which leaves the missing grant
    // as the one reason for read-only. SetUp grants the right anew for the next test.
    Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId));
    w = Open(AddOrder());
    EXPECT_TRUE(w->GetDocParamStore().GetPBNB(QStringLiteral("ReadOnly"))) << "without the right CREATE";
}

TEST_F(EditOrderTest, SavingAReadOnlyDocumentRaises)
{
    const auto w = Open(AddOrder(QStringLiteral("CHECK")));
    w->SetModified(true);
    // Caught by hand instead of with EXPECT_THROW because the text is compared too.
    try {
        w->Save(true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Попытка сохранить документ только для чтения"));
    }
    // Closing never asks.
    w->show();
    // The window is still marked modified from above, yet no question may appear: being read-only
    // outweighs the mark.
    w->done(QDialog::Rejected);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(EditOrderTest, ClosingAChangedDocumentAsksYesNoCancel)
{
    struct Case
    {
        int answer;
        bool staysOpen;
        const char* stored;
        int changeEvents;
    };
    // Cancel leaves the window open with nothing written, No closes it and keeps R-1, Yes closes
    // it with R-2 stored and one CHANGE event.
    const Case cases[] = {{IDCANCEL, true, "R-1", 0}, {IDNO, false, "R-1", 0}, {IDYES, false, "R-2", 1}};
    for (const Case& c : cases) {
        // A new document for each answer, so the stored number starts at R-1 and the event count
        // at 0.
        const int doc = AddOrder();
        const auto w = Open(doc);
        // Without showing the window first, isVisible could not tell a closed window from one that
        // stayed open.
        w->show();
        First(*w).Type(QStringLiteral("R-2"));
        // Gives the check after Cancel a known control to look for.
        First(*w).regNumber->setFocus();
        // The answer has to be in place before done, which asks its question during the call.
        messages.Answer(c.answer);
        w->done(QDialog::Rejected);
        EXPECT_EQ(w->isVisible(), c.staysOpen) << c.answer;
        EXPECT_EQ(RegNumber(doc), QString::fromLatin1(c.stored)) << c.answer;
        EXPECT_EQ(ChangeEvents(doc), c.changeEvents) << c.answer;
        // Stops the test before back() is used on an empty list. The last message is the one to
        // compare, since the recorder still holds those of the earlier rounds.
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Данные были изменены. Сохранить?"));
        EXPECT_EQ(messages.Messages().back().flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (c.staysOpen) {
            EXPECT_TRUE(First(*w).IsModified()) << "the change is kept";
            EXPECT_EQ(w->focusWidget(), First(*w).regNumber) << "the control focused before";
        }
        if (c.answer == IDNO) {
            EXPECT_FALSE(First(*w).IsModified()) << "No undoes every page";
        }
    }
}

// A document opened new (the window marked modified by its caller) that
// nobody touched is cancelled without a question and nothing is written; OK
// still saves it.
TEST_F(EditOrderTest, CancellingAnUntouchedNewDocumentAsksNothing)
{
    const int doc = AddOrder();
    auto w = Open(doc);
    // Sets the window's own mark while no page holds a change. In the test above a page was
    // changed through Type, and there the question does come.
    w->SetModified(true);
    w->show();
    w->done(QDialog::Rejected);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages.Messages().empty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(ChangeEvents(doc), 0);

    // The same document again: the cancelled round left no event, so the count of 1 below belongs
    // to OK alone.
    w = Open(doc);
    w->SetModified(true);
    w->show();
    w->done(QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ChangeEvents(doc), 1) << "OK saves the new document";
}

TEST_F(EditOrderTest, AFailedValidityTestWritesNothing)
{
    const int doc = AddOrder();
    const auto w = Open(doc);
    First(*w).Type(QStringLiteral("R-2"));
    TestPageKnobs::failValidCheck = true;
    TestPageKnobs::validText = QStringLiteral("Не указан счет депо");
    // A refusal is reported by the return value and not by an exception; LastSaveFailedValidity
    // then tells the reason.
    EXPECT_FALSE(w->Save(true));
    EXPECT_TRUE(w->LastSaveFailedValidity());
    // The list is compared whole, so this also proves that a single message was shown. The
    // carriage return separates the fixed opening from the page's own text.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Документ невозможно сохранить.\rНе указан счет депо")});
    EXPECT_EQ(RegNumber(doc), QStringLiteral("R-1"));
    EXPECT_EQ(ChangeEvents(doc), 0);
    EXPECT_FALSE(w->DocSaved());
}

TEST_F(EditOrderTest, AFailingPageWriteTakesBackTheOtherPagesAndKeepsTheWindowOpen)
{
    const int doc = AddOrder();
    const auto w = Open(doc);
    First(*w).Type(QStringLiteral("R-2"));
    TestPageKnobs::failUpdate = true;
    // A page that fails while writing comes out of Save as an exception, unlike a refused validity
    // test. The call of done further down meets the same failure and turns it into a message.
    EXPECT_THROW(w->Save(true), Exception);
    EXPECT_EQ(RegNumber(doc), QStringLiteral("R-1")) << "the first page's write went back with the second's failure";
    EXPECT_EQ(ChangeEvents(doc), 0);
    EXPECT_TRUE(First(*w).IsModified()) << "the first page keeps its change to save again";
    EXPECT_FALSE(w->DocSaved());

    // Closing with OK shows the failure and leaves the window open.
    w->show();
    w->done(QDialog::Accepted);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(MessageTexts().join(QLatin1Char('|')).contains(QStringLiteral("Сбой записи второй закладки")));

    // Mended, the same change is saved whole, with its change-log event.
    TestPageKnobs::failUpdate = false;
    EXPECT_TRUE(w->Save(true));
    EXPECT_EQ(RegNumber(doc), QStringLiteral("R-2"));
    // One event after three attempts: the two failed ones left none behind.
    EXPECT_EQ(ChangeEvents(doc), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select user_id from s_change_log where doc_id = %1 and event_id = 'CHANGE'")
                         .arg(doc))
                  .toInt(),
              userId);
    EXPECT_TRUE(w->DocSaved());
    EXPECT_FALSE(First(*w).IsModified());
}

// The list columns' statements, failing.
class FailingListQueries final : public IOrderListQueries
{
public:
    std::vector<TFillerRow> Select(const QString&, const QVariantList&) override { Fail(); }
    void Execute(const QString&, const QVariantList&) override { Fail(); }

private:
    // The noreturn mark lets Select, which has to give back rows, end without a return statement.
    [[noreturn]] static void Fail() { throw Exception(QStringLiteral("Столбцы списка недоступны")); }
};

TEST_F(EditOrderTest, AFailingListColumnRefreshIsLoggedAndTheSaveStands)
{
    const int doc = AddOrder();
    const auto w = Open(doc);
    First(*w).Type(QStringLiteral("R-3"));
    // The factory is shared by the whole program, so the one in use is kept to be put back.
    const TOrderListQueriesFactory previous =
        SetOrderListQueriesFactory([] { return std::make_unique<FailingListQueries>(); });
    const bool saved = w->Save(true);
    // Restored ahead of the checks: the ASSERT below leaves the test early and would otherwise
    // leave the failing factory to later tests.
    SetOrderListQueriesFactory(previous);
    EXPECT_TRUE(saved);
    EXPECT_EQ(RegNumber(doc), QStringLiteral("R-3"));
    EXPECT_EQ(ChangeEvents(doc), 1);
    // The thrown text is looked for in the log, which ties the entry to this failure. Save itself
    // returned true, so the log is where the failure is expected to show.
    QFile log(m_dir.file(QStringLiteral("zelt.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Столбцы списка недоступны")));
}

TEST_F(EditOrderTest, TheDirectoryMenuHidesTheUpdateAndFollowsAPagesList)
{
    TestPageKnobs::secondPageMenu = {1};
    const auto w = Open(AddOrder());
    const QList<QAction*> items = w->pmDirectories->actions();
    ASSERT_EQ(items.size(), 6);
    // Reads the menu anew on each call, since switching pages changes the visibility of the same
    // six items in place.
    const auto shown = [&] {
        QList<bool> visible;
        for (const QAction* item : w->pmDirectories->actions())
            visible << item->isVisible();
        return visible;
    };
    EXPECT_EQ(shown(), (QList<bool>{true, true, true, false, false, false}))
        << "the copies as the main menu shows them, the update and its separator hidden";
    EXPECT_EQ(items[0]->text(), QStringLiteral("acDirClients"));

    // The second page lists 1, the tag of acDirSecurity, so the second item stays and the rest go,
    // the separator included. Going back to the first page does not bring them back.
    w->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(shown(), (QList<bool>{false, true, false, false, false, false})) << "only what the page lists";
    w->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(shown(), (QList<bool>{false, true, false, false, false, false}))
        << "a page with an empty list keeps the menu as it was";

    w->btnDirectoriesClick();
    EXPECT_EQ(mainWindow.updated, QList<bool>{true});
    // items[1] is the window's copy, so the click must be passed on to the main window's action,
    // as triggered shows. Both pages are told of it, including the second, which is not the
    // current one.
    w->miFakeItemClick(items[1]);
    EXPECT_EQ(mainWindow.triggered, QStringList{QStringLiteral("acDirSecurity")});
    EXPECT_EQ(TestPageKnobs::directoryChanges,
              (QStringList{QStringLiteral("first:acDirSecurity"), QStringLiteral("second:acDirSecurity")}));
}

TEST_F(EditOrderTest, ACorporateActionsStatusIsWrittenOnOkOnly)
{
    const int caDesc = OrderDescriptor(QStringLiteral("ZCA1"), {QStringLiteral("test_first")});
    const QString opened = DocStatusCodes.Code(TDocStatus::dsOLNew);
    const QString chosen = DocStatusCodes.Code(TDocStatus::dsOLNotRequired);
    const int action = AddDocument(QStringLiteral("CORPACT"), opened);
    const int advice = AddDocument(QStringLiteral("OLADVICE"), opened);
    // The action's document id serves as its corp_action_id as well, and the advice row points to
    // it. The next test leaves the advice out and cannot open the window.
    Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, order_desc_id) values (%1, %1, %2);"
                        "insert into ol_advice (doc_id, corp_action_id, report_id) values (%3, %1, 1)")
             .arg(action)
             .arg(caDesc)
             .arg(advice));
    const auto status = [&] {
        return Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(action)).toString();
    };
    // The order matters: Rejected must leave the status alone, so that the second round opens with
    // dsOLNew again. With Accepted first, the next window would start from the status just
    // written.
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        const auto w = Open(action);
        EXPECT_FALSE(w->tbCorpAction->isHidden());
        EXPECT_TRUE(w->tbActions->isHidden());
        EXPECT_EQ(w->CACurrDocStatus, TDocStatus::dsOLNew);
        // Sets the chosen status in the window alone; the documents row must not change before the
        // window is closed with OK.
        w->CANewDocStatus = TDocStatus::dsOLNotRequired;
        w->show();
        w->done(result);
        EXPECT_EQ(status(), result == QDialog::Accepted ? chosen : opened) << result;
    }
}

TEST_F(EditOrderTest, ACorporateActionWithoutAdviceCannotBeOpened)
{
    const int caDesc = OrderDescriptor(QStringLiteral("ZCA2"), {QStringLiteral("test_first")});
    const int action = AddDocument(QStringLiteral("CORPACT"), DocStatusCodes.Code(TDocStatus::dsOLNew));
    Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, order_desc_id) values (%1, %1, %2)")
             .arg(action)
             .arg(caDesc));
    // Made through the ruler and not with Open, because the point is that the ruler holds no
    // window after a failed opening.
    EXPECT_THROW(EditOrderRulerInstance().CreateEditOrder(action, true), Exception);
    EXPECT_FALSE(EditOrderRulerInstance().AssignedEditOrder()) << "the window is released";
}

// ---------------------------------------------------------------------------
// The keeper

TEST_F(EditOrderTest, TheHeadlessCheckSkipsExemptDocumentsAndSaysSo)
{
    // The descriptor needs exactly this id, which the second document refers to. If the row exists
    // already it is left as it is.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                        "values (221, 'CM015', 'Y') on conflict do nothing"));
    const int nonStandard = AddDocument(QStringLiteral("REPOZIT2"));
    const int exempt = AddDocument(QStringLiteral("REPOZIT2"));
    // The documents are exempt for different reasons: the first has non-standard terms and no
    // descriptor, the second has standard terms and descriptor 221.
    Exec(QStringLiteral("insert into rpz2_docs (doc_id, non_standard_terms) values (%1, 'Y');"
                        "insert into rpz2_docs (doc_id, order_desc_id, non_standard_terms) values (%2, 221, 'N')")
             .arg(nonStandard)
             .arg(exempt));
    for (const int doc : {nonStandard, exempt}) {
        // Counted for each document, so that each must add exactly one message of its own.
        const size_t before = messages.Messages().size();
        EXPECT_TRUE(EditOrderRulerInstance().SyntaxCheck(doc, true)) << doc;
        EXPECT_FALSE(EditOrderRulerInstance().AssignedEditOrder());
        ASSERT_EQ(messages.Messages().size(), before + 1);
        EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Ошибок не обнаружено."));
    }
}

TEST_F(EditOrderTest, TheHeadlessCheckShowsTheWindowWhenTheUserCorrects)
{
    const int doc = AddOrder();
    EXPECT_TRUE(EditOrderRulerInstance().SyntaxCheck(doc, true));
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Ошибок не обнаружено."));
    EXPECT_FALSE(EditOrderRulerInstance().AssignedEditOrder()) << "the hidden window is freed at once";

    TestPageKnobs::reportError = true;
    messages.Answer(IDNO); // go on
    // Answering No lets the check pass in spite of the reported error, and no window is left
    // behind.
    EXPECT_TRUE(EditOrderRulerInstance().SyntaxCheck(doc, true));
    EXPECT_FALSE(EditOrderRulerInstance().AssignedEditOrder());
    EXPECT_NE(MessageTexts().last(), QStringLiteral("Ошибок не обнаружено.")) << "a warning was found";

    messages.Answer(IDYES); // correct the errors
    bool shownWithList = false;
    // Queued before the call because the check now runs the window modally and returns after it is
    // closed. The timer fires inside that run and ends it with done; otherwise the test would wait
    // forever.
    QTimer::singleShot(0, [&] {
        TfrmEditOrder* w = EditOrderRulerInstance().EditOrder();
        shownWithList = w && w->isVisible();
        if (w)
            w->done(QDialog::Rejected);
    });
    // False this time: the user chose to correct, so the document does not count as checked.
    EXPECT_FALSE(EditOrderRulerInstance().SyntaxCheck(doc, true));
    EXPECT_TRUE(shownWithList);
    EXPECT_FALSE(EditOrderRulerInstance().AssignedEditOrder()) << "freed after its modal run";
    EXPECT_NE(MessageTexts().last(), QStringLiteral("Ошибок не обнаружено."));
}

TEST_F(EditOrderTest, TheDocumentManagerReachesTheWindowThroughItsPort)
{
    // Connects the document manager to the editing window. The other tests use the window or the
    // ruler directly and do without it.
    InstallEditingPorts();
    const int doc = AddOrder();
    bool sawWindow = false;
    // ViewDoc blocks until the window is closed, so the typing and the save must be queued ahead
    // of it.
    QTimer::singleShot(0, [&] {
        TfrmEditOrder* w = EditOrderRulerInstance().EditOrder();
        // The null test comes first, so a missing window gives false here instead of a crash.
        sawWindow = w && w->isVisible() && w->DocumentID() == doc;
        if (!w)
            return;
        First(*w).Type(QStringLiteral("R-5"));
        // The manager's save-and-close ends the modal run.
        EXPECT_TRUE(DocManager().SaveAndCloseEditForm(true));
    });
    EXPECT_TRUE(DocManager().ViewDoc(doc, false, false));
    EXPECT_TRUE(sawWindow);
    // Asked through the installed port, where the other tests go to EditOrderRulerInstance.
    EXPECT_FALSE(EditOrderRuler().AssignedEditOrder());
    EXPECT_EQ(RegNumber(doc), QStringLiteral("R-5"));
    EXPECT_EQ(CurrentDocID(), doc);

    EXPECT_TRUE(DocManager().SyntaxCheck(doc, true));
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Ошибок не обнаружено."));
    EXPECT_EQ(GetOpenDocParamStore(), nullptr) << "no window open";
    // These hooks last beyond the test, so they are cleared to keep later tests from starting with
    // them.
    SetEditOrderRuler(nullptr);
    SetOpenDocParams(nullptr);
    SetOrderEditorFactory(nullptr);
}

TEST_F(EditOrderTest, TheWindowsPositionIsKeptUnderItsOrderType)
{
    const int doc = AddOrder();
    {
        // The inner block destroys the window before the store is read, so what is read below is
        // what closing has saved.
        const auto w = Open(doc);
        w->show();
        w->setGeometry(40, 50, 700, 500);
        w->done(QDialog::Rejected);
    }
    // The key ends with the order type of the fixture's descriptor, ZT01.
    TWindowPositionStore store(QStringLiteral("order_view_ZT01"));
    store.ReadData();
    ASSERT_TRUE(store.PositionStored());
    // setGeometry takes a width and a height, TRect holds the right and bottom edges: 40 + 700 =
    // 740 and 50 + 500 = 550.
    EXPECT_EQ(store.WindowPosition(), (TRect{40, 50, 740, 550}));
    // A second window is placed on opening, before it is ever shown.
    const auto again = Open(doc);
    EXPECT_EQ(again->geometry(), QRect(40, 50, 700, 500));
}

TEST(EditOrderWindow, OnlyTheFirstDroppedFileReachesTheHandlerWhenDropsAreOn)
{
    TfrmEditOrder w;
    QStringList received;
    // Drops need both the switch and a handler; with the switch alone the window still refuses
    // them.
    w.SetDropFileEnable(true);
    EXPECT_FALSE(w.acceptDrops()) << "no handler yet";
    w.SetOnDropFileExecute([&](const QString& file) { received << file; });
    EXPECT_TRUE(w.acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/first.xml")), QUrl::fromLocalFile(QStringLiteral("/tmp/second.xml"))});
    // The events are built by hand and sent straight to the window. They keep a pointer to data,
    // which must therefore outlive them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    EXPECT_EQ(received, QStringList{QStringLiteral("/tmp/first.xml")});
    // The handler is still set, so turning the switch off is enough to refuse drops.
    w.SetDropFileEnable(false);
    EXPECT_FALSE(w.acceptDrops());
}

} // namespace

TEST_F(EditOrderTest, APageTallerThanItsTabScrollsInsteadOfSqueezingItsList)
{
    const auto w = Open(AddOrder());
    TfrmBaseOrderView& page = Second(*w);
    auto* list = static_cast<TestSecondPage&>(page).list;
    auto* block = list->parentWidget();
    // Layouts leave hidden widgets out of their size hints, so the page starts short enough for a
    // window 240 high.
    block->hide(); // a block the page's rules show later
    w->PageControl1->setCurrentIndex(1);
    w->resize(700, 240);
    w->show();
    // Sizes and scroll ranges are settled once the window is exposed and the pending layout events
    // have run; read earlier, they could be out of date.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::processEvents();
    // The tab holds a scroll area around the page, so widget(1) is not the page itself.
    auto* scroll = qobject_cast<QScrollArea*>(w->PageControl1->widget(1));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "without its list the page fits";

    block->show();
    QApplication::processEvents();
    // List and page must get at least the height they ask for instead of being pressed into the
    // tab. What does not fit becomes scroll range, hence a maximum above 0.
    EXPECT_GE(list->height(), list->sizeHint().height());
    EXPECT_GE(page.height(), page.sizeHint().height());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);

    // Given room, the page fills its tab again.
    w->resize(700, 900);
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    // A scroll maximum of 0 would also hold for a page that stayed short at the top, so its height
    // is compared with the viewport as well.
    EXPECT_GE(page.height(), scroll->viewport()->height());
}
