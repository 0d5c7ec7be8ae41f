// The Help menu as a user meets it, through InstallProgram() on a copy of the
// database the real chain makes: the user guides in "doc" beside the program
// and the depository's web site.
#include "core/settings/ParamStores.h"
#include "documents/reference/HelpFiles.h"
#include "coreui/ShellOpen.h"

#include "ProgramWalkSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

class HelpWalk : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previousOpener = SetShellOpener([this](const QString& fileName, QString&) {
            opened << fileName;
            return true;
        });
    }

    void TearDown() override
    {
        if (m_folder)
            SetShellOpener(m_previousOpener);
        ProgramWalk::TearDown();
    }

    // Starts the program and runs the menu items in its shown main window.
    void Walk(const QStringList& actions)
    {
        ProgramWalk::Walk([&](TfrmMain& window) {
            for (const QString& name : actions)
                Trigger(window, name.toLatin1().constData());
        });
    }

    // The boxes shown since the main window opened.
    QStringList Texts() const { return MessageTexts(); }

    QString ProgramFile(const QString& name) const { return m_folder->dir().file(QStringLiteral("bin/") + name); }

    QStringList opened;

private:
    TShellOpener m_previousOpener;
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

// "Подсказка" of a page this version does not ship says so and opens no
// empty window; a shipped page opens through the desktop's program.
TEST_F(HelpWalk, AHelpPageNotShippedIsNamedAndAShippedOneOpens)
{
    ProgramWalk::Walk([&](TfrmMain& window) {
        Trigger(window, "acHelpContent");
        ShowHelpFile(QStringLiteral("HELP_DB"));
    });

    ASSERT_EQ(Texts().size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Texts()[0], QStringLiteral("Текст подсказки «MAIN_VIEW» в эту версию программы не входит."));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".htm"))) << opened[0].toStdString();
    QFile page(opened[0]);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_FALSE(page.readAll().trimmed().isEmpty());
}

} // namespace
