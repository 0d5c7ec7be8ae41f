// The exchange mode on the database the real chain makes.
#include "exchange/OperModeUtils.h"
#include "exchange/ZELTTransportType.h"

#include "core/MsgDialogs.h"

#include "../documents/DocumentsTestSupport.h"
#include "ErrorOf.h"
#include "StatementLog.h"

#include <QFile>
#include <QSqlDatabase>

#include <gtest/gtest.h>


namespace {

// The statements among those sent that wrote to table control.
QStringList ControlWrites(const QStringList& commands)
{
    // simplified() folds line breaks and runs of spaces and toLower() drops case, so "INSERT\n
    // INTO control" counts like its one-line form. The name is matched as a substring, so an
    // insert or update that merely mentions control counts too. A delete does not count.
    QStringList writes;
    for (const QString& c : commands) {
        const QString lower = c.simplified().toLower();
        if ((lower.startsWith(QLatin1String("insert")) || lower.startsWith(QLatin1String("update"))) &&
            lower.contains(QLatin1String("control")))
            writes << c;
    }
    return writes;
}

// Every test starts without an OPERMODE row, so each one must create the row, through GetOperMode
// or SetOperMode, before an update of it can have any effect.
class OperMode : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the delete below would run without the preparation it relies on.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'OPERMODE'"));
    }

    // max() over no rows still gives one row, holding null, and coalesce turns that into '(none)'.
    // A missing row is therefore told apart from a row whose value is empty.
    QVariant Stored() { return Scalar(QStringLiteral("select coalesce(max(varvalue), '(none)') from control "
                                                     "where systemid = 'SYS' and varname = 'OPERMODE'")); }
};

// Reading is not free of side effects here: GetOperMode on a missing row stores USER. Stored()
// must therefore be asked before the first read, or '(none)' could no longer be seen.
TEST_F(OperMode, ANewDatabaseStoresAndReadsTheUserMode)
{
    EXPECT_EQ(Stored().toString(), QStringLiteral("(none)"));
    EXPECT_EQ(GetOperMode(), TZeltOperMode::omUser);
    EXPECT_EQ(Stored().toString(), QStringLiteral("USER"));
    EXPECT_TRUE(Scalar(QStringLiteral("select description is null or description = '' from control "
                                      "where systemid = 'SYS' and varname = 'OPERMODE'"))
                    .toBool())
        << "no description is written";

    // The row exists by now because the read above created it, so this update has a row to change.
    Exec(QStringLiteral("update control set varvalue = '' where systemid = 'SYS' and varname = 'OPERMODE'"));
    EXPECT_EQ(GetOperMode(), TZeltOperMode::omUser) << "an empty value reads as the user mode";
}

// Codes are compared exactly, case included: "online" and "User" are refused, while "ONLINE "
// passes because only blanks on the right are dropped.
TEST_F(OperMode, OnlyTheThreeCodesAsTheyAreWrittenAreModes)
{
    // For an invalid code the mode is left at {} and is not looked at, since that case ends in an
    // exception.
    const struct
    {
        const char* stored;
        bool valid;
        TZeltOperMode mode;
    } cases[] = {
        {"USER", true, TZeltOperMode::omUser},    {"AUTOIE", true, TZeltOperMode::omAutoIE},
        {"ONLINE", true, TZeltOperMode::omOnline}, {"online", false, {}},
        {"User", false, {}},                       {"AUTO_IE", false, {}},
        // The row is read right-trimmed, as the server compared it.
        {"ONLINE ", true, TZeltOperMode::omOnline},
    };
    // Called for its side effect of creating the row. Without it the updates below would match
    // nothing, and every case would read the default user mode.
    GetOperMode();
    for (const auto& c : cases) {
        Exec(QStringLiteral("update control set varvalue = '%1' where systemid = 'SYS' and varname = 'OPERMODE'")
                 .arg(QLatin1String(c.stored)));
        if (c.valid) {
            EXPECT_EQ(GetOperMode(), c.mode) << c.stored;
            continue;
        }
        EXPECT_EQ(ErrorOf([] { GetOperMode(); }),
                  QStringLiteral("Не определен режим обмена. Параметр OPERMODE может принимать значения: "
                                 "USER, AUTOIE, ONLINE"))
            << c.stored;
        // The recording service shows that the unknown code comes out as an exception and is not
        // turned into a message box or a plain false.
        RecordingMessageService boxes;
        ScopedMessageService scoped(boxes);
        EXPECT_THROW(CheckOperMode(TZeltOperMode::omUser), Exception) << c.stored << ": CheckOperMode lets it pass";
        EXPECT_TRUE(boxes.Messages().empty());
    }
}

// No row is stored at first, so the mode in force is the default user mode: asking for it passes
// silently, while asking for another mode gives false and one message.
TEST_F(OperMode, CheckOperModeNamesTheModeTheCommandNeeds)
{
    RecordingMessageService boxes;
    ScopedMessageService scoped(boxes);
    EXPECT_TRUE(CheckOperMode(TZeltOperMode::omUser));
    EXPECT_TRUE(boxes.Messages().empty());

    // The message names the mode asked for, not the one in force: omOnline gives 'Фоновый'
    // although the user mode is set.
    EXPECT_FALSE(CheckOperMode(TZeltOperMode::omOnline));
    // ASSERT and not EXPECT, because the next lines index element 0.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].kind, TMessageKind::Info);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("Команда доступна только для режима обмена 'Фоновый'."));
    QFile log(m_dir.file(QStringLiteral("zelt.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Команда доступна только для режима обмена")))
        << "the message is logged";

    // The opposite direction: with AUTOIE in force the user mode is the one refused. The earlier
    // message is still in the list, hence back().
    SetOperMode(TZeltOperMode::omAutoIE);
    EXPECT_FALSE(CheckOperMode(TZeltOperMode::omUser));
    EXPECT_EQ(boxes.Messages().back().text,
              QStringLiteral("Команда доступна только для режима обмена 'Пользовательский'."));
}

TEST_F(OperMode, SetOperModeWritesOnlyAChangeAndAnotherSessionSeesItAtOnce)
{
    // Opened before the first SetOperMode, so that its log holds the statements of that first
    // write.
    StatementLog statements;
    SetOperMode(TZeltOperMode::omAutoIE);
    EXPECT_EQ(GetOperMode(), TZeltOperMode::omAutoIE);
    EXPECT_EQ(Stored().toString(), QStringLiteral("AUTOIE"));
    // The log keeps growing, so this count is the baseline for the repeated call. How many
    // statements a first write takes is left open; only that there is at least one matters.
    const int writes = int(ControlWrites(statements.Commands()).size());
    EXPECT_GE(writes, 1);
    SetOperMode(TZeltOperMode::omAutoIE);
    EXPECT_EQ(ControlWrites(statements.Commands()).size(), writes) << "the same mode again writes nothing";

    // Another workstation changes the mode: the next read sees it, nothing is kept in memory.
    QSqlDatabase other = Other();
    // "returning 1" makes the update give back a row, which is what Scalar reads.
    Scalar(other, QStringLiteral("update control set varvalue = 'ONLINE' where systemid = 'SYS' "
                                 "and varname = 'OPERMODE' returning 1"));
    EXPECT_EQ(GetOperMode(), TZeltOperMode::omOnline);
    // The value is read back through the other connection, which would not see a change left
    // uncommitted in this one.
    SetOperMode(TZeltOperMode::omUser);
    EXPECT_EQ(Scalar(other, QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = 'OPERMODE'"))
                  .toString(),
              QStringLiteral("USER"));
}

// Both tables are indexed by the enum's numeric value, so a mode that is added or moved must be
// added or moved at the same place in each table. Otherwise a mode would be stored under another
// mode's code.
TEST(OperModeNames, CodesAndNamesInTheModesOrder)
{
    EXPECT_EQ(ZeltOperModeCodes[size_t(TZeltOperMode::omUser)], QStringLiteral("USER"));
    EXPECT_EQ(ZeltOperModeCodes[size_t(TZeltOperMode::omAutoIE)], QStringLiteral("AUTOIE"));
    EXPECT_EQ(ZeltOperModeCodes[size_t(TZeltOperMode::omOnline)], QStringLiteral("ONLINE"));
    EXPECT_EQ(ZeltOperModeNames[size_t(TZeltOperMode::omUser)], QStringLiteral("Пользовательский"));
    EXPECT_EQ(ZeltOperModeNames[size_t(TZeltOperMode::omAutoIE)], QStringLiteral("Авто экспорт-импорт"));
    EXPECT_EQ(ZeltOperModeNames[size_t(TZeltOperMode::omOnline)], QStringLiteral("Фоновый"));
}

// The setting values are compared exactly, with their uneven case: "MAPI" and "CommFolders" next
// to "pop3smtp" and "web".
TEST(TransportTypes, SettingValuesAndNamesOfTheChannels)
{
    const struct
    {
        TZeltTransportType type;
        const char* value;
        const char* name;
    } cases[] = {
        {TZeltTransportType::ttOutlook, "MAPI", "по электронной почте"},
        {TZeltTransportType::ttPOP3SMTP, "pop3smtp", "по электронной почте"},
        {TZeltTransportType::ttDir, "CommFolders", "через папки"},
        {TZeltTransportType::ttWeb, "web", "через веб-канал"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TransportTypeValue(c.type), QString::fromUtf8(c.value));
        EXPECT_EQ(TransportTypeName(c.type), QString::fromUtf8(c.name));
    }
    // A display name therefore cannot be turned back into a channel type; only the setting value
    // tells the two apart.
    EXPECT_EQ(TransportTypeName(TZeltTransportType::ttOutlook), TransportTypeName(TZeltTransportType::ttPOP3SMTP))
        << "both mail channels show as mail";
}

} // namespace
