#pragma once

// The walk through the workstation as a user meets it, through InstallProgram()
// on a copy of the database the real chain makes: the real start-up, login and
// main window, with only the answers of message boxes and file dialogs scripted.
// A test file of its own derives a fixture of its own from ProgramWalk (a suite
// name belongs to one fixture class).
#include "core/MsgDialogs.h"
#include "core/settings/SystemFoldersLib.h"
#include "core/text/CodePages.h"
#include "coreui/ZeltStartup.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/FileDialogs.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/doclist/DocCategoryTree.h"
#include "mainwindow/doclist/ListTexts.h"
#include "mainwindow/doclist/MainView.h"
#include "program/InstallProgram.h"
#include "program/ProgramWindow.h"
#include "updatelib/InitialDatabase.h"
#include "xml/docs/DocToXML.h"

#include "../core/DmTestSupport.h"
#include "ChainTemplates.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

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
        PrepareUsers();
        m_previousDialogs = SetFileDialogs(&dialogs);
    }

    // The operating-system user works here as an administrator. A fixture on a
    // database the start-up makes itself has no users to add.
    virtual void PrepareUsers()
    {
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values (lower('%1'), '%1', 'A');"
                            "insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users u, "
                            "s_groups g where u.user_code = lower('%1') and g.group_name = 'Все разрешения'")
                 .arg(GetWindowsUserName()));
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

    // The category that lists documents of the kind and operation; 0 for none.
    int CategoryOf(const QString& kind, const QString& type)
    {
        return Scalar(QStringLiteral("select coalesce(min(cc.doc_category_id), 0) from doc_category_doc_type_codes cc "
                                     "join doc_type_code_reference r on r.rec_id = cc.doc_type_code_rec_id "
                                     "where r.doc_type = '%1' and r.order_type_id = '%2'")
                          .arg(kind, type))
            .toInt();
    }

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

    // The first category whose list, over all time, shows the document to
    // the program's administrator; 0 for none.
    int ListingCategory(int doc)
    {
        // The test's own session sees what the program's administrator sees.
        const QString login = QStringLiteral(
            "substr(f_current_user_code()::text, strpos(f_current_user_code()::text, '\\') + 1)::citext");
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) select %1, %1, 'A' where not exists "
                            "(select 1 from s_users where user_code = %1);"
                            "insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users u, "
                            "s_groups g where u.user_code = %1 and g.group_name = 'Все разрешения' on conflict do nothing")
                 .arg(login));
        for (const TDocCategoryItem& category : ReadDocCategories(db())) {
            if (category.SQL.trimmed().isEmpty())
                continue;
            QSqlQuery q(db());
            if (q.exec(QStringLiteral("select count(*) from (%1) as qq where qq.doc_id = %2")
                           .arg(ListStatement(category.SQL, QString(), QString(), true))
                           .arg(doc)) &&
                q.next() && q.value(0).toInt() > 0)
                return category.CategoryID;
        }
        return 0;
    }

    // Shows the category's list over all time (a document's own date may be
    // long past) in the main window and makes the document its current one;
    // True when it is.
    static bool ShowInList(TfrmMain& window, int doc, int category)
    {
        TfrmMainView* view = window.ActiveListView();
        if (!view)
            return false;
        view->SetPosition(0, category);
        view->DocPeriodBox()->setCurrentIndex(4);
        QApplication::processEvents();
        view->SetPosition(doc, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        return view->CurrentDocID() == doc;
    }

    // What a walk made of a transit file: the document loaded through the main
    // window and made current in its category, its copy, and its file written again.
    struct TLoadedCopied
    {
        int loaded = 0;
        int copied = 0;
        QString rewritten;
    };
    TLoadedCopied LoadCopyAndRewrite(const QString& file, int category)
    {
        TLoadedCopied made;
        Walk([&](TfrmMain& window) {
            made.loaded = LoadAndSelect(window, *this, file, category);
            if (!made.loaded) {
                ADD_FAILURE() << "last " << LastDocId() << " category " << category << " view "
                              << (window.ActiveListView() ? window.ActiveListView()->CurrentDocID() : -1);
                return;
            }
            const int beforeCopy = LastDocId();
            EXPECT_TRUE(DocManager().CopyDoc(made.loaded));
            made.copied = LastDocId() > beforeCopy ? LastDocId() : 0;
            made.rewritten = m_folder->dir().file(QStringLiteral("again.xml"));
            DocToXMLFile(made.loaded, made.rewritten, false, QStringLiteral("XML"));
        });
        return made;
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
    // The entries of the sessions that logged their statements (only the
    // test's own database logs them): the other tests share the server and
    // its log, and their errors quote their own statements there.
    QString OwnSessionsLogSince(qint64 offset)
    {
        static const QRegularExpression entryStart(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} [^\\[]*\\[(\\d+)\\] "));
        static const QRegularExpression logged(QStringLiteral("\\] LOG:  (statement|execute)"));
        QStringList entries;
        QStringList pids;
        for (const QString& line : ServerLogSince(offset).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch start = entryStart.match(line);
            if (start.hasMatch() || entries.isEmpty())
                entries << line;
            else
                entries.last() += QLatin1Char('\n') + line;
            if (start.hasMatch() && logged.match(line).hasMatch() && !pids.contains(start.captured(1)))
                pids << start.captured(1);
        }
        QString own;
        for (const QString& entry : entries) {
            const QRegularExpressionMatch start = entryStart.match(entry);
            if (start.hasMatch() && pids.contains(start.captured(1)))
                own += entry + QLatin1Char('\n');
        }
        return own;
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

// An owner list's file of version 3 as the depository's participant sends
// it, written to path: the header under the number, the account with its
// section, the holder and the record date, then the register lists given.
inline QString WriteOwnerListFile(const QString& path, const QString& number, const QString& registerLists = {})
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(UnicodeToAnsi(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n"
                       "<REGISTER_OF_SHAREHOLDERS><version>3</version>"
                       "<header><doc_num>%1</doc_num><doc_date><date>2026-03-10</date></doc_date></header>"
                       "<account_dtls><account_id><id>12345/KRZD/S01</id></account_id></account_dtls>"
                       "<account_holder><name>Держатель</name></account_holder>"
                       "<record_date>2026-03-10</record_date>%2</REGISTER_OF_SHAREHOLDERS>\n")
            .arg(number, registerLists)));
    return path;
}

#ifdef KESTRIN_LIBRARY_PATH
// A walk whose program finds the delivered update library beside it, as the
// installation puts it: the start updates and refreshes the database with it.
class ProgramWalkWithUpdateLibrary : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QFileInfo library(QStringLiteral(KESTRIN_LIBRARY_PATH));
        ASSERT_TRUE(QFile::link(library.absoluteFilePath(),
                                QFileInfo(m_folder->exe()).absoluteDir().filePath(library.fileName())));
    }

    // The schema the update gave the descriptor, written to path; the path.
    QString WriteDescriptorSchema(int descriptor, const QString& path)
    {
        const QByteArray bytes = Scalar(QStringLiteral("select s.xml_schema from xml_schemas s join order_descriptors d on "
                                                       "d.xml_schema_id = s.xml_schema_id where d.order_desc_id = %1")
                                            .arg(descriptor))
                                     .toByteArray();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};
#endif

// An order of type 63, dated today and to be executed today, as its
// descriptor's template reads it.
inline QByteArray Order63(const QString& number, const QDate& date = QDate::currentDate())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Batch><Documents_amount>1</Documents_amount>"
                          "<Document DOC_ID=\"1\" version=\"1\"><ORDER_HEADER><deposit_c>KVB000000000</deposit_c>"
                          "<contrag_c>MC0001200000</contrag_c><contr_d_id>%1</contr_d_id><createdate>%2</createdate>"
                          "<execute_dt>%2 09:00:00</execute_dt><expirat_dt>%2 23:59:59</expirat_dt>"
                          "<order_t_id>63</order_t_id></ORDER_HEADER><GF063><reference>R-1</reference>"
                          "<security_code>SEC1</security_code><fixing_date>%2</fixing_date>"
                          "<corp_type_code>MEET</corp_type_code><depo_acc_code>ACC1</depo_acc_code><base_on>B</base_on>"
                          "</GF063></Document></Batch>")
        .arg(number, date.toString(Qt::ISODate))
        .toUtf8();
}

// The category "Распоряжения по сбору списка" lists the orders 63.
inline int CategoryOf63(const QSqlDatabase& db)
{
    return DatabaseTest::Scalar(db, QStringLiteral("select doc_category_id from doc_categories where code = 'kvbCorpListOrders'"))
        .toInt();
}
