// The Help menu as a user meets it, through InstallProgram() on a copy of the
// database the real chain makes: the user guides in "doc" beside the program
// and the depository's web site.
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "coreui/ShellOpen.h"
#include "coreui/ZeltStartup.h"
#include "mainwindow/actions/ActionList.h"
#include "program/InstallProgram.h"
#include "program/ProgramWindow.h"
#include "updatelib/InitialDatabase.h"

#include "../core/DmTestSupport.h"
#include "ChainTemplates.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

namespace {

class HelpWalk : public ChainDatabaseTest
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
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values (lower('%1'), '%1', 'A');"
                            "insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users u, "
                            "s_groups g where u.user_code = lower('%1') and g.group_name = 'Все разрешения'")
                 .arg(GetWindowsUserName()));
        m_previousOpener = SetShellOpener([this](const QString& fileName, QString&) {
            opened << fileName;
            return true;
        });
    }

    void TearDown() override
    {
        if (m_folder) {
            SetShellOpener(m_previousOpener);
            m_folder.reset();
        }
        ChainDatabaseTest::TearDown();
    }

    // Starts the program and runs the menu items in its shown main window.
    void Walk(const QStringList& actions)
    {
        ScopedMessageService scoped(messages);
        TStartupOptions options;
        options.exeFileName = m_folder->exe();
        options.prepareDatabase = [](const QSqlDatabase& db) { return CreateInitialDatabase(db); };
        bool ran = false;
        options.runMainWindow = [&] {
            ran = true;
            TProgramWindow program;
            program.window().show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&program.window()));
            QApplication::processEvents();
            m_firstOfWalk = messages.Messages().size();
            for (const QString& name : actions) {
                QAction* action = program.window().AL().Action(name);
                EXPECT_NE(action, nullptr) << name.toStdString();
                if (action)
                    action->trigger();
                QApplication::processEvents();
            }
            return 0;
        };
        TZeltStartup(std::move(options)).Run();
        ASSERT_TRUE(ran);
    }

    // The boxes shown since the main window opened.
    QStringList Texts() const
    {
        QStringList texts;
        for (size_t i = m_firstOfWalk; i < messages.Messages().size(); ++i)
            texts << messages.Messages()[i].text;
        return texts;
    }

    QString ProgramFile(const QString& name) const { return m_folder->dir().file(QStringLiteral("bin/") + name); }

    RecordingMessageService messages;
    QStringList opened;
    std::unique_ptr<dmtest::ProgramFolder> m_folder;

private:
    TShellOpener m_previousOpener;
    size_t m_firstOfWalk = 0;
};

TEST_F(HelpWalk, TheGuidesTheBuildPutsBesideTheProgramOpenAndAMissingOneIsNamed)
{
    // The build's own program folder holds the guides as the updater installs them.
    const QDir built(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/doc"));
    for (const char* name : {"zelt.docx", "directory.docx", "corp_action.docx", "install.docx"})
        ASSERT_TRUE(built.exists(QString::fromLatin1(name))) << built.absolutePath().toStdString() << "/" << name;
    QDir().mkpath(ProgramFile(QStringLiteral("doc")));
    ASSERT_TRUE(QFile::copy(built.filePath(QStringLiteral("zelt.docx")), ProgramFile(QStringLiteral("doc/zelt.docx"))));

    Walk({QStringLiteral("acHelpUserGuide"), QStringLiteral("acHelpCorpActions")});

    EXPECT_EQ(opened, QStringList{ProgramFile(QStringLiteral("doc/zelt.docx"))});
    ASSERT_EQ(Texts().size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(Texts()[0].startsWith(
        QStringLiteral("Руководство не найдено: нет файла «%1».").arg(ProgramFile(QStringLiteral("doc/corp_action.docx")))))
        << Texts()[0].toStdString();
}

TEST_F(HelpWalk, TheSiteWithoutItsAddressSaysWhereToSetIt)
{
    Walk({QStringLiteral("acKVBSite")});

    ASSERT_EQ(Texts().size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(Texts()[0].contains(QStringLiteral("Адрес сайта КВБ не задан.")));
    EXPECT_TRUE(Texts()[0].contains(QStringLiteral("KVB_SITE_URL раздела [Params] файла настроек «%1»")
                                        .arg(m_folder->dir().file(QStringLiteral("profile/zelt.ini")))))
        << Texts()[0].toStdString();
}

} // namespace
