// The workstation as a user meets it, through InstallProgram() on a copy of
// the database the real chain makes: the real start-up, login and main window,
// with only the answers of message boxes and file dialogs scripted.
#include "ProgramWalkSupport.h"

#include "core/files/ZipUtils.h"
#include "editing/window/BaseOrderView.h"
#include "editing/window/EditOrder.h"
#include "mainwindow/doclist/DocListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

TEST_F(ProgramWalk, LoadingAnOrderFileMakesTheDocumentWhichItsCategoryLists)
{
    dialogs.openFiles = {Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("W-63-1")))};
    const int before = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    int listed = 0;
    Walk([&](TfrmMain& window) {
        Trigger(window, "acLoadFromFile");
        const int loaded = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
        ASSERT_GT(loaded, before) << MessageTexts().join(QLatin1Char('/')).toStdString();
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(loaded, CategoryOf63(db()));
        listed = view->CurrentDocID() == loaded ? loaded : 0;
        // The list's count follows its first page on a connection of its own.
        QElapsedTimer waited;
        waited.start();
        while (!view->Model()->Counted() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(view->Model()->Counted());
        EXPECT_GE(view->Model()->rowCount(), 1);
    });
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num || ' ' || doc_type from documents where doc_id = %1").arg(listed)).toString(),
              QStringLiteral("W-63-1 ORDER"));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

// A report archive chosen by hand is received like a package from the
// depository, without the signature check: what no importer knows becomes a
// file document of an unknown kind, and the archive, taken in, is deleted.
TEST_F(ProgramWalk, LoadingAReportArchiveReceivesItAsAPackage)
{
    const QString text = Write(QStringLiteral("zip/notes.txt"), "не отчет");
    const QString archive = m_folder->dir().file(QStringLiteral("reports.zip"));
    ZipFiles({text}, archive);
    dialogs.openFiles = {archive};
    const int before = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    Walk([&](TfrmMain& window) { Trigger(window, "acLoadFromFile"); });
    EXPECT_EQ(Column(QStringLiteral("select d.doc_type || ' ' || d.doc_status || ' ' || f.file_name from documents d "
                                    "join doc_file df on df.doc_id = d.doc_id join files f on f.file_id = df.file_id "
                                    "where d.doc_id > %1").arg(before)),
              QStringLiteral("FILES RCVD notes.txt"));
    EXPECT_FALSE(QFile::exists(archive));
    // The run's summary, with its protocol under it.
    ASSERT_EQ(MessageTexts().size(), 1) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(MessageTexts().first().startsWith(QStringLiteral("Обработка входящих документов завершена")));
    EXPECT_TRUE(MessageTexts().first().contains(QStringLiteral("Файл - notes.txt\r\n[Ошибка] Неизвестный документ")))
        << MessageTexts().first().toStdString();
}

// The preview pane on an order whose pages cannot be shown says why inside
// the pane, once: the refresh timer asks nothing again while the document stays.
TEST_F(ProgramWalk, ThePreviewPaneShowsTheOrdersPage)
{
    const QString file = Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("W-63-2")));
    QString reason;
    bool pageShown = false;
    Walk([&](TfrmMain& window) {
        ASSERT_GT(LoadAndSelect(window, *this, file, CategoryOf63(db())), 0);
        Trigger(window, "acViewPreview");
        QTest::qWait(700);
        window.ActiveListView()->RefreshDocSt();
        window.ActiveListView()->RefreshDocSt();
        if (auto* label = window.ActiveListView()->findChild<QLabel*>(QStringLiteral("lbPreviewRefusal")))
            reason = label->isVisible() ? label->text() : QString();
        pageShown = window.ActiveListView()->findChild<TfrmBaseOrderView*>() != nullptr;
    });
    EXPECT_TRUE(pageShown);
    EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

// "Закончить обработку" on a signed order either finishes it or says why.
TEST_F(ProgramWalk, FinishingASignedOrderWorksOrSaysWhy)
{
    const QString file = Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("W-63-3")));
    int doc = 0;
    Walk([&](TfrmMain& window) {
        doc = LoadAndSelect(window, *this, file, CategoryOf63(db()));
        ASSERT_GT(doc, 0);
        Exec(QStringLiteral("update documents set doc_status = 'SIGN' where doc_id = %1").arg(doc));
        // The cursor rests on it again: its commands follow its new status.
        window.ActiveListView()->RefreshDocSt();
        Trigger(window, "acProcessingDone");
    });
    const QString status = Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(doc)).toString();
    if (status == QLatin1String("SIGN")) {
        ASSERT_FALSE(MessageTexts().isEmpty()) << "unchanged, so a box must say why";
        const QString why = MessageTexts().last();
        // Checked in the edit window, it stops at its signature (no crypto
        // profile is set up here), or, while the order's own page is not
        // built, at its check, which a page the program lacks never passes.
        EXPECT_TRUE((why.contains(QStringLiteral("W-63-3")) && why.contains(QStringLiteral("Не удалось")))
                    || why.contains(QStringLiteral("Программная ошибка: закладка «63_01» недоступна")))
            << MessageTexts().join(QLatin1Char('/')).toStdString();
    } else {
        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
    }
}

// "Создать по образцу" opens the copy in the edit window; given up there
// untouched, it asks nothing and leaves no new document.
TEST_F(ProgramWalk, ACopyGivenUpInItsWindowLeavesNothing)
{
    const QString file = Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("W-63-4")));
    int loaded = 0;
    int afterLoad = 0;
    bool windowOpened = false;
    Walk([&](TfrmMain& window) {
        loaded = LoadAndSelect(window, *this, file, CategoryOf63(db()));
        ASSERT_GT(loaded, 0);
        afterLoad = Scalar(QStringLiteral("select count(*) from documents")).toInt();
        // Nothing was changed on its pages: cancelling gives it up without a question.
        QTimer::singleShot(0, [&] {
            auto* edit = qobject_cast<TfrmEditOrder*>(QApplication::activeModalWidget());
            windowOpened = edit != nullptr;
            if (edit)
                edit->done(QDialog::Rejected);
        });
        Trigger(window, "acCopyToNewDoc");
    });
    EXPECT_TRUE(windowOpened);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), afterLoad);
    EXPECT_FALSE(MessageTexts().contains(QStringLiteral("Данные были изменены. Сохранить?")))
        << MessageTexts().join(QLatin1Char('/')).toStdString();
}

// An order opens in the edit window with its pages (stand-ins while its
// format's pages are not registered), is saved with OK and closes.
TEST_F(ProgramWalk, AnOrderOpensInTheEditWindowAndIsSavedWithOk)
{
    const QString file = Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("W-63-6")));
    int doc = 0;
    QString caption;
    int pages = 0;
    Walk([&](TfrmMain& window) {
        doc = LoadAndSelect(window, *this, file, CategoryOf63(db()));
        ASSERT_GT(doc, 0);
        // A loaded order is kept as it came; one in input is edited.
        Exec(QStringLiteral("update documents set doc_status = 'EDIT' where doc_id = %1").arg(doc));
        QTimer::singleShot(0, [&] {
            auto* edit = qobject_cast<TfrmEditOrder*>(QApplication::activeModalWidget());
            if (!edit)
                return;
            caption = edit->windowTitle();
            pages = edit->PageControl1->count();
            edit->SetModified(true);
            edit->btnOk->click();
        });
        Trigger(window, "acOpenDoc");
    });
    EXPECT_GT(pages, 0);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Распоряжение по сбору списка №"))) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" [Редактирование]"))) << caption.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'CHANGE'")
                         .arg(doc))
                  .toInt(),
              1)
        << MessageTexts().join(QLatin1Char('/')).toStdString();
}

// Выгрузить of an order whose statement is not written names the statement,
// and the statement's marker never reaches the server.
TEST_F(ProgramWalk, SavingADocumentWhoseStatementIsNotWrittenNamesItAndSendsNothing)
{
    // A database made before the order's statement was written keeps its marker.
    Exec(QStringLiteral("update sqls set sql_str = '@NOT_WRITTEN_YET@' where sql_id = 'xml63_1'"));
    const QString file = Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("W-63-5")));
    dialogs.saveName = m_folder->dir().file(QStringLiteral("out/order63.xml"));
    // The program's sessions, opened from now on, have the server log every statement.
    Exec(QStringLiteral("alter database %1 set log_statement = 'all'").arg(database().name()));
    const qint64 logStart = ServerLogSize();
    Walk([&](TfrmMain& window) {
        ASSERT_GT(LoadAndSelect(window, *this, file, CategoryOf63(db())), 0);
        Trigger(window, "acSaveToFile");
    });
    ASSERT_EQ(MessageTexts().size(), 1) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(MessageTexts().first().contains(QStringLiteral("Текст «xml63_1» (запрос в sqls) в этой сборке ещё не написан")))
        << MessageTexts().first().toStdString();
    const QString serverLog = OwnSessionsLogSince(logStart);
    EXPECT_TRUE(serverLog.contains(QStringLiteral("sql_descriptors"))) << "the server logged the program's statements";
    EXPECT_FALSE(serverLog.contains(QStringLiteral("@NOT_WRITTEN_YET@")));
    const QStringList statements = TracedStatements();
    EXPECT_FALSE(statements.isEmpty()) << "the log traces the main connection's statements";
    for (const QString& statement : statements)
        EXPECT_FALSE(statement.contains(QLatin1Char('@'))) << statement.toStdString();
    EXPECT_FALSE(QFile::exists(dialogs.saveName));
}

} // namespace
