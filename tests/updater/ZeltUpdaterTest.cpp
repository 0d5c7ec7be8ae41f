// The updater driven in the test's process: command line, silent and dialog
// mode, the copies and what tmp and doc hold afterwards, and the failures.
#include "UpdaterTestSupport.h"

#include "updater/FormLogo.h"

#include <QFileDialog>
#include <QLabel>
#include <QProcess>

namespace {

// Tests compare this text as a whole, so the CRLF breaks, the indents and the tab before the last
// sentence are part of what is checked. ZELTUPDATE is derived from the program's file name and not
// a fixed word, as UsageNamesTheProgramFileInUpperCase shows.
const QString Usage = QStringLiteral("Утилита производит обновление ПО \"Талв\".\r\nПараметры запуска:\r\n  ZELTUPDATE "
                                     "[/silent]\r\n    silent\tЗапуск в автоматическом режиме.");
const QString NoDataLink = QStringLiteral(
    "Обновление предназначено для Rirod, работающего с MSSQL Server! Для перехода воспользуйтесь мастером Миграции.");
const QString NoFolder = QStringLiteral("Обновление ПО \"Талв\" не установлено");
const QString Running = QStringLiteral(
    "Закройте ПО \"Талв\", если приложение запущено, и нажмите кнопку \"OK\" для продолжения обновления.");

// The folder is appended exactly as given. Tests pass m_install, so the updater has to show the
// registered or chosen path in the same spelling, with no separator added at its end.
QString copyError(const QString& folder)
{
    return QStringLiteral("Ошибка копирования файлов в папку\r\n") + folder;
}
QString success(const QString& folder)
{
    return QStringLiteral("ПО \"Талв\" успешно обновлен в папке\r\n") + folder;
}

class ZeltUpdaterTest : public UpdaterFixture
{
protected:
    // A release with a runtime library beside the deliverables.
    static std::map<QString, QByteArray> releaseWithRuntime(const QByteArray& build = "new")
    {
        // The build word ends up in the file contents, so a later read tells which release a file
        // came from: the default gives "runtime new", which differs from the "runtime installed"
        // that a test may put there beforehand.
        auto files = release(build);
        files[QStringLiteral("libzeltrt.so.1")] = "runtime " + build;
        return files;
    }
    // The files of a successful update are in place.
    void expectInstalled(const std::map<QString, QByteArray>& files, const char* what)
    {
        // The lookups use at(), which throws when a name is missing from the map. Callers
        // therefore pass the full set they packed, not a reduced one.
        EXPECT_EQ(readBytes(installed(WorkstationFileName())), files.at(WorkstationFileName())) << what;
        EXPECT_EQ(readBytes(installed(UpdateLibraryFileName())), files.at(UpdateLibraryFileName())) << what;
        // The archive holds the manuals under their bare names, while the installation keeps them
        // in doc. The same name is thus a key in the map and a path below doc/ on disk.
        for (const QString& manual : ManualFileNames())
            EXPECT_EQ(readBytes(installed(QStringLiteral("doc/") + manual)), files.at(manual)) << what;
        // Equal bytes say nothing about the file mode. A workstation copied without the owner's
        // execute bit would pass the checks above and still not start.
        EXPECT_TRUE(QFileInfo(installed(WorkstationFileName())).permissions() & QFile::ExeOwner) << what;
    }
};

TEST_F(ZeltUpdaterTest, HelpSwitchShowsTheUsageAndChangesNothing)
{
    // Everything an update needs is prepared here, so an unchanged folder proves that the help
    // switch stopped the run, not that some precondition was absent.
    installOld();
    registerInstall(m_install);
    m_payload = pack(release());
    const auto before = snapshot(m_install);
    // The cases mix both switch characters, letter case and position. Help wins over silent in
    // either order: {"-SILENT", "-?"} still shows the usage in a dialog.
    const QStringList cases[] = {
        {"/?"}, {"-?"}, {"/help"}, {"-HELP"}, {"/Help", "/silent"}, {"-SILENT", "-?"}, {"other", "/hElP", "x"},
    };
    for (const QStringList& args : cases) {
        const std::string name = args.join(' ').toStdString();
        // The recorder collects messages across runs, so it is renewed for each case. Otherwise
        // the second case would already find two messages and the size check would fail.
        m_messages = RecordingMessageService();
        EXPECT_EQ(run(args), 0) << name;
        ASSERT_EQ(m_messages.Messages().size(), 1u) << name;
        EXPECT_EQ(m_messages.Messages()[0].text, Usage) << name;
        EXPECT_EQ(m_messages.Messages()[0].kind, TMessageKind::Info) << name;
        EXPECT_EQ(m_messages.Messages()[0].caption, QStringLiteral("Установка ПО \"Талв\"")) << name;
    }
    // The counter is not reset inside the loop, so one zero here covers all seven runs.
    EXPECT_EQ(m_payloadWrites, 0);
    EXPECT_EQ(snapshot(m_install), before);
}

TEST_F(ZeltUpdaterTest, WordsWithoutSwitchCharacterAreIgnored)
{
    // "help" and "silent" without "-" or "/", and "--help", are no switches: the
    // update runs with dialogs and, without an installation, asks for the folder.
    EXPECT_EQ(run({"help", "silent", "--help", "//silent"}), 0);
    // A list with one empty string is not an empty list: the folder dialog was opened once, and it
    // had no start folder because nothing is registered. The run still returns 0, as the user has
    // been told the outcome in a message.
    EXPECT_EQ(m_browsedFrom, QStringList{QString()});
    EXPECT_EQ(messageTexts(), QStringList{NoFolder});
    EXPECT_EQ(m_messages.Messages()[0].kind, TMessageKind::Warning);
}

TEST_F(ZeltUpdaterTest, UsageNamesTheProgramFileInUpperCase)
{
    EXPECT_EQ(UpdaterUsageText(QStringLiteral("/usr/local/bin/zeltUpdate")), Usage);
    // Folders and the last suffix are dropped, but earlier dots stay: "upd.v2.bin" becomes
    // "UPD.V2", not "UPD".
    EXPECT_TRUE(UpdaterUsageText(QStringLiteral("C:/x/upd.v2.bin")).contains(QStringLiteral("  UPD.V2 [/silent]")));
}

TEST_F(ZeltUpdaterTest, SilentWithoutInstallationEntryFailsWithoutDialog)
{
    // No folder is registered here. Silent mode may not ask for one, so the exit code 1 is how the
    // caller learns of the failure; dialog mode in the same state returns 0 after its warning.
    EXPECT_EQ(run({"/silent"}), 1);
    EXPECT_TRUE(m_messages.Messages().empty());
    EXPECT_TRUE(m_browsedFrom.isEmpty());
    EXPECT_EQ(m_payloadWrites, 0);
}

TEST_F(ZeltUpdaterTest, FolderWithoutDataLinkFileIsRefusedBeforeAnythingIsWritten)
{
    // The workstation is written by hand instead of through installOld(), which leaves the folder
    // without the data link file. The refusal therefore depends on that file and not on the
    // workstation, which is present.
    m_dir.write(QStringLiteral("Talv/") + WorkstationFileName(), "workstation old");
    registerInstall(m_install);
    m_payload = pack(release());
    const auto before = snapshot(m_install);

    EXPECT_EQ(run({"-silent"}), 1);
    EXPECT_TRUE(m_messages.Messages().empty());
    EXPECT_EQ(snapshot(m_install), before);

    // The recorder needs no reset, because the silent run was just shown to have left it empty.
    // The single message therefore belongs to this run.
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(messageTexts(), QStringList{NoDataLink});
    EXPECT_EQ(m_messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(snapshot(m_install), before);
    EXPECT_EQ(m_payloadWrites, 0);
}

TEST_F(ZeltUpdaterTest, SilentUpdateOfAFolderWithoutTheWorkstation)
{
    // The data link file alone is enough for a silent update. In dialog mode the same folder leads
    // to a warning and a question, see FolderWithoutWorkstationIsAskedForInDialogMode.
    writeUdl();
    registerInstall(m_install);
    const auto files = releaseWithRuntime();
    m_payload = pack(files);

    EXPECT_EQ(run({"/Silent"}), 0);
    EXPECT_TRUE(m_messages.Messages().empty());
    expectInstalled(files, "silent");
    EXPECT_EQ(readBytes(installed(QStringLiteral("libzeltrt.so.1"))), QByteArray("runtime new"));
    EXPECT_EQ(fileNames(installed(QStringLiteral("doc"))),
              QStringList({"corp_action.docx", "directory.docx", "install.docx", "zelt.docx"}));
    // Only the runtime library stays in tmp.
    EXPECT_EQ(fileNames(installed(QStringLiteral("tmp"))), QStringList{"libzeltrt.so.1"});
}

TEST_F(ZeltUpdaterTest, InstalledRuntimeLibraryIsNeverReplaced)
{
    struct Case
    {
        const char* name;
        bool installedBefore;
        QByteArray expected;
    };
    const Case cases[] = {
        {"installed before: kept", true, "runtime installed"},
        {"missing: added", false, "runtime new"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder. Without this, the "runtime installed" file of the
        // first case would survive into the second, be kept by the updater, and make the "missing:
        // added" expectation fail.
        QDir(m_install).removeRecursively();
        installOld();
        registerInstall(m_install);
        if (c.installedBefore)
            m_dir.write(QStringLiteral("Talv/libzeltrt.so.1"), "runtime installed");
        const auto files = releaseWithRuntime();
        m_payload = pack(files);

        EXPECT_EQ(run({"/silent"}), 0) << c.name;
        expectInstalled(files, c.name);
        EXPECT_EQ(readBytes(installed(QStringLiteral("libzeltrt.so.1"))), c.expected) << c.name;
        // The unpacked library stays in tmp whether or not it was copied, so its presence there
        // does not tell if the installation took it.
        EXPECT_EQ(fileNames(installed(QStringLiteral("tmp"))), QStringList{"libzeltrt.so.1"}) << c.name;
    }
}

TEST_F(ZeltUpdaterTest, StaleFilesOfAnEarlierRunAreClearedFromTmp)
{
    installOld();
    registerInstall(m_install);
    m_dir.write(QStringLiteral("Talv/tmp/leftover.txt"), "left");
    // The nested file makes sure that clearing tmp goes down into subfolders and does not stop at
    // the files on its top level.
    m_dir.write(QStringLiteral("Talv/tmp/old/nested.txt"), "left");
    m_dir.write(QStringLiteral("Talv/doc/notes.txt"), "mine");
    const auto files = release();
    m_payload = pack(files);

    EXPECT_EQ(run({"/silent"}), 0);
    expectInstalled(files, "stale files");
    // QDir::isEmpty() counts subfolders as well as files, so the folder old must be gone too. This
    // release has no runtime library, hence nothing of the new run remains either.
    EXPECT_TRUE(QDir(installed(QStringLiteral("tmp"))).isEmpty());
    // The manuals' folder is the user's too: what else lies there stays.
    EXPECT_EQ(fileNames(installed(QStringLiteral("doc"))),
              QStringList({"corp_action.docx", "directory.docx", "install.docx", "notes.txt", "zelt.docx"}));
}

TEST_F(ZeltUpdaterTest, DamagedArchiveFailsEvenWithAnEarlierRunsFilesInTmp)
{
    // An earlier failed run left a whole release in tmp; this run's archive is damaged.
    struct Case
    {
        const char* name;
        QByteArray payload;
    };
    // The archive is complete but built as "stale", a word that differs from the old files'
    // contents. If the updater fell back on what lies in tmp, the installed files would no longer
    // read "workstation old" and "library old".
    const QByteArray whole = readBytes(pack(release("stale")));
    const Case cases[] = {
        {"cut in half", whole.left(whole.size() / 2)},
        {"not an archive", "this is no archive at all"},
        {"empty", QByteArray("")},
    };
    for (const Case& c : cases) {
        QDir(m_install).removeRecursively();
        installOld();
        registerInstall(m_install);
        for (const auto& [name, bytes] : release("stale"))
            m_dir.write(QStringLiteral("Talv/tmp/") + name, bytes);
        m_rawPayload = c.payload;
        m_messages = RecordingMessageService();

        EXPECT_EQ(run({"/silent"}), 1) << c.name;
        EXPECT_EQ(readBytes(installed(WorkstationFileName())), QByteArray("workstation old")) << c.name;
        EXPECT_EQ(readBytes(installed(UpdateLibraryFileName())), QByteArray("library old")) << c.name;
        EXPECT_TRUE(fileNames(installed(QStringLiteral("doc"))).isEmpty()) << c.name;

        // The dialog run starts from whatever the silent run left behind. Exactly one message is
        // expected after both, which also shows that the silent run reported nothing.
        EXPECT_EQ(run({}), 0) << c.name;
        EXPECT_EQ(messageTexts(), QStringList{copyError(m_install)}) << c.name;
        EXPECT_EQ(readBytes(installed(WorkstationFileName())), QByteArray("workstation old")) << c.name;
    }
}

TEST_F(ZeltUpdaterTest, CopyFailureIsReportedAndEarlierCopiesStay)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        // Tells how far the copying got before it failed. The update library is copied before the
        // manuals, so a failure among the manuals leaves "library new" in place, and nothing is
        // rolled back.
        bool libraryReplaced;
    };
    const Case cases[] = {
        {"archive without the last manual",
         [this] {
             auto files = release();
             files.erase(QStringLiteral("install.docx"));
             m_payload = pack(files);
         },
         true},
        {"doc is a file",
         [this] {
             m_payload = pack(release());
             // A plain file takes the name of the manuals' folder, so the folder cannot be made
             // and the copying fails although the archive is complete.
             m_dir.write(QStringLiteral("Talv/doc"), "not a folder");
         },
         true},
        {"archive without the update library",
         [this] {
             auto files = release();
             files.erase(UpdateLibraryFileName());
             m_payload = pack(files);
         },
         false},
    };
    for (const Case& c : cases) {
        QDir(m_install).removeRecursively();
        QFile::remove(m_install);
        installOld();
        registerInstall(m_install);
        // This has to follow installOld(), because a case may write into the installation folder,
        // which the cleanup above has just removed.
        c.arrange();
        m_messages = RecordingMessageService();

        EXPECT_EQ(run({}), 0) << c.name;
        EXPECT_EQ(messageTexts(), QStringList{copyError(m_install)}) << c.name;
        EXPECT_EQ(m_messages.Messages()[0].kind, TMessageKind::Warning) << c.name;
        EXPECT_EQ(readBytes(installed(UpdateLibraryFileName())),
                  QByteArray(c.libraryReplaced ? "library new" : "library old"))
            << c.name;
        // The same arrangement fails again on the partly updated folder, this time with exit code
        // 1 in place of a message.
        EXPECT_EQ(run({"/silent"}), 1) << c.name;
    }
}

TEST_F(ZeltUpdaterTest, DialogModeWithRegisteredWorkstationReportsSuccess)
{
    installOld();
    registerInstall(m_install);
    const auto files = release();
    m_payload = pack(files);

    EXPECT_EQ(run({}), 0);
    // The registered folder holds a workstation, so it is taken without opening the folder dialog.
    EXPECT_TRUE(m_browsedFrom.isEmpty());
    EXPECT_EQ(messageTexts(), QStringList{success(m_install)});
    EXPECT_EQ(m_messages.Messages()[0].kind, TMessageKind::Info);
    expectInstalled(files, "dialog");
    EXPECT_TRUE(fileNames(installed(QStringLiteral("tmp"))).isEmpty());
}

TEST_F(ZeltUpdaterTest, RunningWorkstationQuestionCancelTouchesNothing)
{
    installOld();
    registerInstall(m_install);
    m_payload = pack(release());
    m_running = true;
    const auto before = snapshot(m_install);
    // The answer is set before the run, since the updater asks in the middle of it and the test
    // has no chance to step in.
    m_messages.Answer(IDCANCEL);

    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(messageTexts(), QStringList{Running});
    // MB_DEFBUTTON2 puts the default on Cancel, so pressing Enter without reading does not start
    // the update.
    EXPECT_EQ(m_messages.Messages()[0].flags, MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2);
    EXPECT_EQ(snapshot(m_install), before);
    EXPECT_EQ(m_payloadWrites, 0);
}

TEST_F(ZeltUpdaterTest, RunningWorkstationQuestionOkGoesOn)
{
    installOld();
    registerInstall(m_install);
    const auto files = release();
    m_payload = pack(files);
    // The flag stays true after OK. Exactly two messages are expected below, so the updater asks
    // once and goes on without checking again until the workstation is closed.
    m_running = true;
    m_messages.Answer(IDOK);

    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(messageTexts(), QStringList({Running, success(m_install)}));
    expectInstalled(files, "after OK");
}

TEST_F(ZeltUpdaterTest, SilentModeNeverAsksAboutARunningWorkstation)
{
    installOld();
    registerInstall(m_install);
    m_payload = pack(release());
    m_running = true;
    EXPECT_EQ(run({"/silent"}), 0);
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(ZeltUpdaterTest, FolderWithoutWorkstationIsAskedForInDialogMode)
{
    // Registered folder without the workstation: warning, folder dialog from it,
    // the chosen folder lacks the workstation too: install-anyway question.
    writeUdl();
    registerInstall(m_install);
    const auto files = release();
    m_payload = pack(files);
    m_browseAnswer = m_install;

    // Answers are used in the order they are queued: OK closes the warning about the registered
    // folder, then No declines the install-anyway question, which ends in the "not installed"
    // message.
    m_messages.Answer(IDOK);
    m_messages.Answer(IDNO);
    EXPECT_EQ(run({}), 0);
    const QString missing = QStringLiteral("Инсталляция ПО \"Талв\" обнаружена в папке \r\n") + m_install
                            + QStringLiteral("\r\nоднако самой программы там не найдено.");
    const QString anyway = QStringLiteral("В папке ") + m_install
                           + QStringLiteral("\r\nПО \"Талв\" не обнаружен.\r\nУстановить обновление в эту папку?");
    EXPECT_EQ(messageTexts(), QStringList({missing, anyway, NoFolder}));
    EXPECT_EQ(m_messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(m_messages.Messages()[1].kind, TMessageKind::YesNo);
    EXPECT_EQ(m_browsedFrom, QStringList{m_install});
    EXPECT_FALSE(QFileInfo::exists(installed(WorkstationFileName())));

    m_messages = RecordingMessageService();
    m_messages.Answer(IDOK);
    m_messages.Answer(IDYES);
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(messageTexts(), QStringList({missing, anyway, success(m_install)}));
    expectInstalled(files, "installed anyway");
}

TEST_F(ZeltUpdaterTest, FolderChosenInTheDialogIsUpdated)
{
    installOld();
    const auto files = release();
    m_payload = pack(files);

    // An empty answer stands for a folder dialog left without a choice. Nothing is registered in
    // this test, so the dialog is the updater's one source for the folder.
    m_browseAnswer.clear();
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(messageTexts(), QStringList{NoFolder});

    m_messages = RecordingMessageService();
    m_browseAnswer = m_install;
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(messageTexts(), QStringList{success(m_install)});
    expectInstalled(files, "chosen folder");
}

TEST_F(ZeltUpdaterTest, SplashFormFadesInFromInvisible)
{
    // The title is set before the form is built, because the form is expected to carry it as its
    // window title from the start.
    SetApplicationTitle(QStringLiteral("Установка ПО \"Талв\""));
    TfrmLogo form;
    EXPECT_EQ(form.AlphaBlendValue(), 0);
    EXPECT_EQ(form.windowOpacity(), 0.0);
    EXPECT_EQ(form.size(), QSize(793, 572));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Установка ПО \"Талв\""));
    ASSERT_NE(form.ImgLogo, nullptr);
    EXPECT_FALSE(form.ImgLogo->pixmap().isNull());
    form.show();
    form.SlowlyShow(0);
    // The blend value runs from 0 to 255 and the window opacity from 0.0 to 1.0. Both ends are
    // checked so that the two scales stay in step.
    EXPECT_EQ(form.AlphaBlendValue(), 255);
    EXPECT_EQ(form.windowOpacity(), 1.0);
}

TEST_F(ZeltUpdaterTest, FolderDialogStartsAtTheRegisteredFolderAndShowsFiles)
{
    installOld();
    const auto dialog = CreateFolderDialog(nullptr, m_install);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Обновление ПО \"Талв\""));
    EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), QStringLiteral("Выберите папку, в которую установлен ПО \"Талв\""));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // Directory mode lets the user pick a folder only, yet files remain visible, which helps to
    // recognise the right one.
    EXPECT_FALSE(dialog->testOption(QFileDialog::ShowDirsOnly));
    // Canonical paths resolve links, so a temporary folder reached through a link still compares
    // equal. They are empty for a missing folder, which is why installOld() has to create it
    // first.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(m_install).canonicalPath());
}

TEST_F(ZeltUpdaterTest, AppendedArchiveIsFoundBehindTheProgram)
{
    const QByteArray archive = readBytes(pack(release()));
    QByteArray program(70000, '\x7f');
    // Four bytes replace four, so the length stays 70000. A ZIP end record starts at most 65557
    // bytes before the end of its file (22 bytes and a comment of up to 65535), so this one, 69900
    // bytes before the end, cannot be a real one even without an archive behind it.
    program.replace(100, 4, QByteArray("PK\x05\x06", 4)); // an end-record look-alike inside the program
    const QString withArchive = m_dir.write(QStringLiteral("with"), program + archive);
    const QString without = m_dir.write(QStringLiteral("without"), program);

    WriteAppendedArchive(withArchive, m_dir.file(QStringLiteral("out1.zip")));
    EXPECT_EQ(readBytes(m_dir.file(QStringLiteral("out1.zip"))), archive);
    WriteAppendedArchive(without, m_dir.file(QStringLiteral("out2.zip")));
    // Without an archive an empty file is still written. Its existence is checked apart from its
    // contents, since empty contents alone would not prove that the file was made.
    EXPECT_TRUE(QFileInfo::exists(m_dir.file(QStringLiteral("out2.zip"))));
    EXPECT_EQ(readBytes(m_dir.file(QStringLiteral("out2.zip"))), QByteArray());
}

TEST_F(ZeltUpdaterTest, RunningWorkstationIsRecognisedByItsProcess)
{
    // A copy of a harmless system program gets the workstation's file name, so the process is
    // recognised by that name and not by what it does.
    const QString fake = m_dir.file(WorkstationFileName());
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), fake));
    QProcess process;
    process.start(fake, {QStringLiteral("30")});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(IsWorkstationProcessRunning());
    process.kill();
    // Waiting after the kill makes sure that the process has ended before its QProcess object and
    // the temporary folder with its program file go away.
    process.waitForFinished();
}

} // namespace
