/*
 * Checks how the inbox and outbox objects behave with a plug-in library that is absent, works,
 * fails, throws or lacks entry points. ProgramFolderWith builds a program folder holding one
 * plug-in variant, and the objects are then made with that folder and called. An absent library
 * counts as success with one log line per object, while a loaded library that fails gives false
 * and an error text. The fixture captures the program log around each test.
 */
#include "../../editing/ProgramLogCapture.h"
#include "TempDir.h"
#include "exchange/autoie/ParseAIEModule.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

const QString missingErrorEntry =
    QStringLiteral("Не найдена точка входа GetLastError в модуле plugins/ParseAIEFolders.so");

// A program folder with the plug-in variant placed where the program looks for it.
QString ProgramFolderWith(const TempDir& dir, const char* variant)
{
    // The plugins folder is made even when no variant is given. QFile::copy does not replace an
    // existing file, so every variant needs a program folder of its own.
    QDir().mkpath(dir.file(QStringLiteral("plugins")));
    if (variant)
        QFile::copy(QString::fromUtf8(variant), dir.file(QStringLiteral("plugins/ParseAIEFolders.so")));
    return dir.path();
}

class ParseAIEModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { log.Start(); }
    void TearDown() override { log.Stop(); }

    ProgramLogCapture log;
    TempDir dir;
};

TEST_F(ParseAIEModuleTest, WithoutTheLibraryEveryCallSucceeds)
{
    const QString folder = ProgramFolderWith(dir, nullptr);
    TParseAIEOutbox outbox(folder);
    TParseAIEInbox inbox(folder);
    EXPECT_FALSE(outbox.IsLibraryLoaded());
    EXPECT_TRUE(outbox.Execute());
    EXPECT_TRUE(outbox.Execute());
    EXPECT_TRUE(inbox.Execute(dir.path() + QLatin1Char('/')));
    EXPECT_TRUE(outbox.GetLastError().isEmpty());
    // One load line per object, none per call.
    EXPECT_EQ(log.Text().count(QStringLiteral("Ошибка загрузки модуля plugins/ParseAIEFolders.so")), 2);
}

TEST_F(ParseAIEModuleTest, ASucceedingLibraryIsCalledWithTheFolder)
{
    const QString folder = ProgramFolderWith(dir, PARSEAIE_PLUGIN_SUCCEEDS);
    TParseAIEInbox inbox(folder);
    TParseAIEOutbox outbox(folder);
    ASSERT_TRUE(inbox.IsLibraryLoaded());
    EXPECT_TRUE(outbox.Execute());
    // The plug-in appends "parsed.txt" straight to the path it gets, so the trailing slash is
    // needed for the file to land inside the folder.
    const QString filled = dir.file(QStringLiteral("INBOX/doc-1")) + QLatin1Char('/');
    QDir().mkpath(filled);
    EXPECT_TRUE(inbox.Execute(filled));
    EXPECT_TRUE(inbox.GetLastError().isEmpty());
    QFile parsed(filled + QStringLiteral("parsed.txt"));
    ASSERT_TRUE(parsed.open(QIODevice::ReadOnly));
    // The plug-in writes each non-ASCII character as "?", so this equality holds only while the
    // temporary path is plain ASCII.
    EXPECT_EQ(QString::fromUtf8(parsed.readAll()), filled);
    EXPECT_FALSE(log.Text().contains(QStringLiteral("Ошибка загрузки модуля")));
}

TEST_F(ParseAIEModuleTest, FailuresAnswerFalseWithTheirText)
{
    struct Case
    {
        const char* variant;
        QString outboxError;
        QString inboxError;
    };
    const QString failure = QStringLiteral("Папка не разобрана: нет описи");
    const QString thrown = QStringLiteral("Сбой разбора папки");
    // Without an exported GetLastError, the text names that missing entry. Without the two parse
    // entries, each object names the one it needed itself, so the outbox and inbox texts differ.
    const Case cases[] = {
        {PARSEAIE_PLUGIN_FAILS, failure, failure},
        {PARSEAIE_PLUGIN_NO_ERROR_TEXT, missingErrorEntry, missingErrorEntry},
        {PARSEAIE_PLUGIN_THROWS, thrown, thrown},
        {PARSEAIE_PLUGIN_NO_ENTRIES,
         QStringLiteral("Не найдена точка входа ParseOutboxFolders в модуле plugins/ParseAIEFolders.so"),
         QStringLiteral("Не найдена точка входа ParseInboxFolders в модуле plugins/ParseAIEFolders.so")},
    };
    for (const Case& c : cases) {
        TempDir program;
        const QString folder = ProgramFolderWith(program, c.variant);
        TParseAIEOutbox outbox(folder);
        TParseAIEInbox inbox(folder);
        ASSERT_TRUE(outbox.IsLibraryLoaded()) << c.variant;
        EXPECT_FALSE(outbox.Execute()) << c.variant;
        EXPECT_EQ(outbox.GetLastError(), c.outboxError);
        EXPECT_FALSE(inbox.Execute(program.path() + QLatin1Char('/'))) << c.variant;
        EXPECT_EQ(inbox.GetLastError(), c.inboxError);
        // A failure stays a failure on the next call, with the same text.
        EXPECT_FALSE(outbox.Execute());
        EXPECT_EQ(outbox.GetLastError(), c.outboxError);
    }
}

TEST_F(ParseAIEModuleTest, EachClassHasOneObject)
{
    // The folder is set before Instance() is asked for, so an object first made here sees a
    // program folder with no library.
    SetParseAIEProgramFolder(ProgramFolderWith(dir, nullptr));
    TParseAIEOutbox& outbox = TParseAIEOutbox::Instance();
    EXPECT_EQ(&outbox, &TParseAIEOutbox::Instance());
    EXPECT_NE(static_cast<void*>(&outbox), static_cast<void*>(&TParseAIEInbox::Instance()));
    // The setting is shared by the whole process. Clearing it keeps later code from pointing at
    // this test's temporary folder, and the existing object must still answer true.
    SetParseAIEProgramFolder(QString());
    EXPECT_TRUE(outbox.Execute());
}

} // namespace
