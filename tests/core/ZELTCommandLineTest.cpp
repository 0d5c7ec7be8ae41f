/*
 * Feeds lists of words to TZELTCommandLine and checks which switches it finds, the values it takes
 * from the words after them, the log type and the warnings shown. Each table row gets its own
 * recording message service while the command line is built and queried, so warnings of one row
 * cannot reach the next. The second test covers switch positions and the dropping of the program
 * path.
 */
#include "core/startup/ZELTCommandLine.h"

#include "core/MsgDialogs.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// parameters leaves out the program path, which the loop puts in front. An empty {} record is what
// a switch that was not given must return.
struct CommandLineCase
{
    const char* name;
    QStringList parameters;
    TComplexParamRec dictUpdate;
    TComplexParamRec lastUpdate;
    TComplexParamRec scriptFile;
    TLogType logType;
    QStringList warnings;
};

TEST(ZELTCommandLine, SwitchesAndTheirValues)
{
    const QString noDictFile = QStringLiteral("Не указан файл, содержащий обновление справочников");
    const QString noScript = QStringLiteral("Не указан файл, содержащий исполняемый скрипт");
    // A following word that is itself a switch is not swallowed as a value: in "-du file -log" the
    // centre falls back to KVB and -log still sets the log type.
    const CommandLineCase cases[] = {
        {"directory update with its centre", {"/DU", "/tmp/update7.xml", "NRC"},
         {true, "/tmp/update7.xml", "NRC"}, {}, {}, ltNone, {}},
        {"directory update followed by a switch", {"-du", "/tmp/update7.xml", "-log"},
         {true, "/tmp/update7.xml", "KVB"}, {}, {}, ltOrdinary, {}},
        {"directory update as the last word", {"dictupdate"}, {true, "", "KVB"}, {}, {}, ltNone, {noDictFile}},
        {"last update alone", {"lu"}, {}, {true, "", ""}, {}, ltNone, {}},
        {"last update from a version", {"-LastUpdate", "175.2", "-li"}, {}, {true, "", "175.2"}, {}, ltNone, {}},
        {"last update followed by a switch", {"\\lu", "-es", "/tmp/a.sql"}, {}, {true, "", ""},
         {true, "/tmp/a.sql", ""}, ltNone, {}},
        {"script as the last word", {"-li", "-es"}, {}, {}, {true, "", ""}, ltNone, {noScript}},
        {"both log switches", {"-logext", "log"}, {}, {}, {}, ltOrdinary, {}},
        {"extended log", {"/LOGEXT"}, {}, {}, {}, ltExtended, {}},
        {"only one leading mark is removed", {"--du", "x", "//lu"}, {}, {}, {}, ltNone, {}},
    };
    TempDir dir;
    // GetLogFile() is shared by the whole process, so it gets a file in the temporary folder
    // before a row can cause anything to be logged.
    GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before scoped, which refers to it, so that it is destroyed after it.
        RecordingMessageService messages;
        ScopedMessageService scoped(messages);
        const TZELTCommandLine commandLine(QStringList{QStringLiteral("/opt/zelt/zelt")} + c.parameters);
        const TComplexParamRec dictUpdate = commandLine.DictUpdate();
        const TComplexParamRec lastUpdate = commandLine.LastUpdate();
        const TComplexParamRec scriptFile = commandLine.ScriptFile();
        for (const auto& [got, wanted] : {std::pair{dictUpdate, c.dictUpdate}, std::pair{lastUpdate, c.lastUpdate},
                                          std::pair{scriptFile, c.scriptFile}}) {
            EXPECT_EQ(got.Present, wanted.Present);
            EXPECT_EQ(got.FileName, wanted.FileName);
            EXPECT_EQ(got.Value, wanted.Value);
        }
        EXPECT_EQ(commandLine.LogType(), c.logType);
        QStringList warnings;
        for (const RecordingMessageService::Message& m : messages.Messages()) {
            EXPECT_EQ(m.kind, TMessageKind::Warning);
            warnings << m.text;
        }
        // Comparing whole lists also fails a row that shows an unexpected or repeated warning.
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST(ZELTCommandLine, SwitchPositionsCountFromTheFirstParameter)
{
    // Element 0 is dropped although it reads like a switch, so -nu has position 0 and KVBUPDATE
    // position 1. Case is ignored in the match.
    const TZELTCommandLine commandLine({QStringLiteral("li"), QStringLiteral("-nu"), QStringLiteral("KVBUPDATE")});
    // The program's own path is never taken for a switch.
    EXPECT_EQ(commandLine.FindSwitch(QStringLiteral("lockignore"), QStringLiteral("li")), -1);
    EXPECT_FALSE(commandLine.LockIgnore());
    EXPECT_EQ(commandLine.FindSwitch(QStringLiteral("kvbupdate"), QStringLiteral("nu")), 1);
    EXPECT_TRUE(commandLine.KVBUpdate());
    EXPECT_EQ(commandLine.Arguments(), (QStringList{QStringLiteral("-nu"), QStringLiteral("KVBUPDATE")}));
}

} // namespace
