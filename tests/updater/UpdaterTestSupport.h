#pragma once

#include "core/MsgDialogs.h"
#include "core/files/ZipUtils.h"
#include "core/settings/Registry.h"
#include "core/startup/InstallationPath.h"
#include "updater/ZeltUpdateConst.h"
#include "updater/ZeltUpdater.h"

#include "TempDir.h"
// Its PrintTo shows the texts of failed comparisons as text.
#include "../schemacheck/SchemaCheckTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <map>

inline QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below the folder with its contents, by path relative to it.
inline std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    const QDir root(folder);
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (e.isDir())
                walk(e.absoluteFilePath()), files[root.relativeFilePath(e.absoluteFilePath()) + "/"] = {};
            else
                files[root.relativeFilePath(e.absoluteFilePath())] = readBytes(e.absoluteFilePath());
        }
    };
    walk(folder);
    return files;
}

inline QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// An installation folder, a release archive built from named contents, the
// registry stand-in and a recording message service; the updater runs in the
// test's process with this fixture's environment.
class UpdaterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(TRegistry(TRootKey::HKEY_LOCAL_MACHINE).RootFileName());
        m_install = m_dir.file(QStringLiteral("Talv"));
        QDir().mkpath(m_install);
        m_previous = SetMessageService(&m_messages);
        previousHandler() = qInstallMessageHandler(&quietOpacity);
    }
    void TearDown() override
    {
        SetMessageService(m_previous);
        qInstallMessageHandler(previousHandler());
        QFile::remove(TRegistry(TRootKey::HKEY_LOCAL_MACHINE).RootFileName());
    }

    // The release: every file the updater installs, with recognisable contents.
    static std::map<QString, QByteArray> release(const QByteArray& build = "new")
    {
        std::map<QString, QByteArray> files{{WorkstationFileName(), "workstation " + build},
                                            {UpdateLibraryFileName(), "library " + build}};
        for (const QString& manual : ManualFileNames())
            files[manual] = "manual " + manual.toUtf8() + " " + build;
        return files;
    }

    // Packs the files into a plain archive without folders; its path.
    QString pack(const std::map<QString, QByteArray>& files)
    {
        const QString stage = m_dir.file(QStringLiteral("stage%1").arg(++m_packs));
        QDir().mkpath(stage);
        QStringList names;
        for (const auto& [name, bytes] : files)
            names << m_dir.write(QStringLiteral("stage%1/").arg(m_packs) + name, bytes);
        const QString archive = m_dir.file(QStringLiteral("release%1.zip").arg(m_packs));
        ZipFiles(names, archive);
        return archive;
    }

    // An installed workstation of an older build with its data-link file.
    void installOld()
    {
        m_dir.write(QStringLiteral("Talv/") + WorkstationFileName(), "workstation old");
        m_dir.write(QStringLiteral("Talv/") + UpdateLibraryFileName(), "library old");
        writeUdl();
    }
    void writeUdl() { m_dir.write(QStringLiteral("Talv/zelt.udl"), "[oledb]\r\nProvider=PostgreSQL;Data Source=/run/pg\r\n"); }
    void registerInstall(const QString& folder) { ASSERT_TRUE(RegisterZeltAppPath(folder)); }
    QString installed(const QString& name) const { return QDir(m_install).filePath(name); }

    // The environment: the archive at m_payload (raw bytes when set instead),
    // the running-workstation flag, the folder dialog's answer; the calls recorded.
    TZeltUpdateEnvironment environment(const QStringList& arguments)
    {
        TZeltUpdateEnvironment e;
        e.Arguments = arguments;
        e.ProgramFileName = QStringLiteral("/opt/talv/zeltUpdate");
        e.WritePayload = [this](const QString& fileName) {
            ++m_payloadWrites;
            QFile out(fileName);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fileName.toStdString();
            out.write(m_rawPayload.isNull() ? readBytes(m_payload) : m_rawPayload);
        };
        e.WorkstationRunning = [this] { return m_running; };
        e.BrowseForFolder = [this](QWidget*, const QString& initial) {
            m_browsedFrom << initial;
            return m_browseAnswer;
        };
        e.FadeStepDelayMs = 0;
        return e;
    }
    int run(const QStringList& arguments) { return TZeltUpdater::Run(environment(arguments)); }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& m : m_messages.Messages())
            texts << m.text;
        return texts;
    }

    TempDir m_dir;
    QString m_install;
    QString m_payload;
    QByteArray m_rawPayload;
    bool m_running = false;
    QString m_browseAnswer;
    QStringList m_browsedFrom;
    int m_payloadWrites = 0;
    int m_packs = 0;
    RecordingMessageService m_messages;

private:
    // The off-screen platform cannot fade windows and says so at every step of the splash.
    static void quietOpacity(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (!text.contains(QStringLiteral("does not support setting window opacity")) && previousHandler())
            previousHandler()(type, context, text);
    }

    static QtMessageHandler& previousHandler()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    IMessageService* m_previous = nullptr;
};
