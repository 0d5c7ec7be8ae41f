// The workstation as a user meets it, through InstallProgram() on a copy of
// the database the real chain makes: the real start-up, login and main window,
// with only the answers of message boxes and file dialogs scripted.
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/files/ZipUtils.h"
#include "core/settings/SystemFoldersLib.h"
#include "coreui/ZeltStartup.h"
#include "documents/ports/FileDialogs.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/doclist/MainView.h"
#include "program/InstallProgram.h"
#include "program/ProgramWindow.h"
#include "updatelib/InitialDatabase.h"

#include "../core/DmTestSupport.h"
#include "ChainTemplates.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QApplication>
#include <QTest>

#include <functional>

namespace {

// The file dialogs answer what the test chose.
class ScriptedFileDialogs final : public IFileDialogs
{
public:
    QStringList OpenFiles(const QString&, const QString&, bool) override { return openFiles; }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, int& filterIndex) override
    {
        filterIndex = 1;
        return saveName;
    }
    QString SelectFolder(const QString&, const QString&) override { return folder; }

    QStringList openFiles;
    QString saveName;
    QString folder;
};

class ProgramWalk : public ChainDatabaseTest
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallProgram();
        m_folder = std::make_unique<dmtest::ProgramFolder>();
        m_folder->writeUdl(dmtest::ConnectionString(server(), database().name(), true));
        // The operating-system user works here as an administrator.
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values (lower('%1'), '%1', 'A');"
                            "insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users u, "
                            "s_groups g where u.user_code = lower('%1') and g.group_name = 'Все разрешения'")
                 .arg(GetWindowsUserName()));
        m_previousDialogs = SetFileDialogs(&dialogs);
    }

    void TearDown() override
    {
        if (m_folder) {
            SetFileDialogs(m_previousDialogs);
            m_folder.reset();
        }
        ChainDatabaseTest::TearDown();
    }

    // Starts the program as the workstation does and runs the scenario in its
    // shown main window; the window then closes and the session ends.
    void Walk(const std::function<void(TfrmMain&)>& scenario)
    {
        ScopedMessageService scoped(messages);
        TStartupOptions options;
        options.exeFileName = m_folder->exe();
        options.arguments = {QStringLiteral("log")};
        options.prepareDatabase = [](const QSqlDatabase& db) { return CreateInitialDatabase(db); };
        bool ran = false;
        options.runMainWindow = [&] {
            ran = true;
            TProgramWindow program;
            program.window().show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&program.window()));
            QApplication::processEvents();
            m_firstOfScenario = int(messages.Messages().size());
            scenario(program.window());
            return 0;
        };
        TZeltStartup(std::move(options)).Run();
        ASSERT_TRUE(ran) << MessageTexts().join(QLatin1Char('/')).toStdString();
    }

    // Runs one of the main window's commands as its menu item does.
    static void Trigger(TfrmMain& window, const char* action)
    {
        QAction* a = window.AL().Action(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        QApplication::processEvents();
    }

    // The texts of the boxes shown since the main window opened.
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (size_t i = size_t(m_firstOfScenario); i < messages.Messages().size(); ++i)
            texts << messages.Messages()[i].text;
        return texts;
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        return m_folder->dir().write(name, bytes);
    }

    int LastDocId() { return Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt(); }

    // Loads the order file through the main window and makes the new order the
    // list's current document in its category; its id.
    static int LoadAndSelect(TfrmMain& window, ProgramWalk& walk, const QString& file, int categoryId)
    {
        walk.dialogs.openFiles = {file};
        Trigger(window, "acLoadFromFile");
        const int loaded = walk.LastDocId();
        TfrmMainView* view = window.ActiveListView();
        if (!view)
            return 0;
        view->SetPosition(loaded, categoryId);
        QTest::qWait(400); // the cursor rests: the document becomes current
        return view->CurrentDocID() == loaded ? loaded : 0;
    }

    // The server's own log (the private cluster writes it beside its data
    // folder), and what it holds after the offset.
    QString ServerLogFile()
    {
        return Scalar(QStringLiteral("select current_setting('data_directory') || '/../server.log'")).toString();
    }
    qint64 ServerLogSize() { return Scalar(QStringLiteral("select size from pg_stat_file('%1')").arg(ServerLogFile())).toLongLong(); }
    QString ServerLogSince(qint64 offset)
    {
        return Scalar(QStringLiteral("select pg_read_file('%1', %2, %3)")
                          .arg(ServerLogFile())
                          .arg(offset)
                          .arg(ServerLogSize() - offset))
            .toString();
    }

    // The statements the program's main connection sent, as its log traces them.
    QStringList TracedStatements() const
    {
        QStringList statements;
        for (const QString& line : m_folder->logTexts())
            if (line.startsWith(QLatin1Char('|')))
                statements << line;
        return statements;
    }

    RecordingMessageService messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<dmtest::ProgramFolder> m_folder;

private:
    IFileDialogs* m_previousDialogs = nullptr;
    int m_firstOfScenario = 0;
};

// An order of type 63, dated today, as its descriptor's template reads it.
QByteArray Order63(const QString& number)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Batch><Documents_amount>1</Documents_amount>"
                          "<Document DOC_ID=\"1\" version=\"1\"><ORDER_HEADER><deposit_c>KVB000000000</deposit_c>"
                          "<contrag_c>MC0001200000</contrag_c><contr_d_id>%1</contr_d_id><createdate>%2</createdate>"
                          "<order_t_id>63</order_t_id></ORDER_HEADER><GF063><reference>R-1</reference>"
                          "<security_code>SEC1</security_code><fixing_date>%2</fixing_date>"
                          "<corp_type_code>MEET</corp_type_code><depo_acc_code>ACC1</depo_acc_code><base_on>B</base_on>"
                          "</GF063></Document></Batch>")
        .arg(number, QDate::currentDate().toString(Qt::ISODate))
        .toUtf8();
}

// The category "Распоряжения по сбору списка" lists the orders 63.
int CategoryOf63(const QSqlDatabase& db)
{
    return DatabaseTest::Scalar(db, QStringLiteral("select doc_category_id from doc_categories where code = 'kvbCorpListOrders'"))
        .toInt();
}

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
TEST_F(ProgramWalk, ThePreviewPaneShowsItsReasonOnceInsideThePane)
{
    const QString file = Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("W-63-2")));
    QString reason;
    Walk([&](TfrmMain& window) {
        ASSERT_GT(LoadAndSelect(window, *this, file, CategoryOf63(db())), 0);
        Trigger(window, "acViewPreview");
        QTest::qWait(700);
        window.ActiveListView()->RefreshDocSt();
        window.ActiveListView()->RefreshDocSt();
        if (auto* label = window.ActiveListView()->findChild<QLabel*>(QStringLiteral("lbPreviewRefusal")))
            reason = label->text();
    });
    EXPECT_TRUE(reason.contains(QStringLiteral("не подключен к программе"))) << reason.toStdString();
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
        ASSERT_EQ(MessageTexts().size(), 1) << "unchanged, so a box must say why";
        EXPECT_TRUE(MessageTexts().first().contains(QStringLiteral("W-63-3"))) << MessageTexts().first().toStdString();
        EXPECT_TRUE(MessageTexts().first().contains(QStringLiteral("не подключено к программе")))
            << MessageTexts().first().toStdString();
    } else {
        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
    }
}

// "Создать по образцу" where no edit window can open leaves no new document
// and gives the number back.
TEST_F(ProgramWalk, ACopyWhoseWindowCannotOpenLeavesNothing)
{
    const QString file = Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("W-63-4")));
    int loaded = 0;
    int afterLoad = 0;
    QString counter;
    Walk([&](TfrmMain& window) {
        loaded = LoadAndSelect(window, *this, file, CategoryOf63(db()));
        ASSERT_GT(loaded, 0);
        afterLoad = Scalar(QStringLiteral("select count(*) from documents")).toInt();
        counter = Column(QStringLiteral("select counter_id || '=' || counter_value from s_counters order by 1"));
        Trigger(window, "acCopyToNewDoc");
    });
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), afterLoad);
    EXPECT_EQ(Column(QStringLiteral("select counter_id || '=' || counter_value from s_counters order by 1")).toStdString(),
              counter.toStdString());
    ASSERT_EQ(MessageTexts().size(), 1) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(MessageTexts().first().contains(QStringLiteral("не подключено к программе"))) << MessageTexts().first().toStdString();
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
    const QString serverLog = ServerLogSince(logStart);
    EXPECT_TRUE(serverLog.contains(QStringLiteral("sql_descriptors"))) << "the server logged the program's statements";
    EXPECT_FALSE(serverLog.contains(QStringLiteral("@NOT_WRITTEN_YET@")));
    const QStringList statements = TracedStatements();
    EXPECT_FALSE(statements.isEmpty()) << "the log traces the main connection's statements";
    for (const QString& statement : statements)
        EXPECT_FALSE(statement.contains(QLatin1Char('@'))) << statement.toStdString();
    EXPECT_FALSE(QFile::exists(dialogs.saveName));
}

} // namespace
