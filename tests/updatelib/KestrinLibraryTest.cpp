// The update library as the workstation uses it: loaded with dlopen, its
// exports found by name, UpdateVersion run on a connection named in Qt's
// registry. KestrinFake is the real entry and engine with the fake steps of
// fakelib/FakeSteps.cpp; Kestrin is the library the build delivers.
#include "StepChain.h"
#include "UpdateTestSupport.h"

#include "core/startup/KestrinApi.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <dlfcn.h>

namespace {

// What the library told its host.
struct HostRecord
{
    QStringList protocol;
    QStringList errorBoxes;
};

void recordLine(void* context, const char16_t* line)
{
    static_cast<HostRecord*>(context)->protocol << QString::fromUtf16(line);
}

void recordErrorBox(void* context, const char16_t* text)
{
    static_cast<HostRecord*>(context)->errorBoxes << QString::fromUtf16(text);
}

// The closing steps load every form of the run's versions into its row: the
// database is the one the real chain makes at the highest version, where
// every row is there, with the table the fake steps record their runs in.
class KestrinLibraryTest : public VersionStepsFixture
{
protected:
    QString templateName() const override { return ChainTemplate(server(), 181); }

    void SetUp() override
    {
        DatabaseTest::SetUp(); // the template is made by the chain, not by the initial scripts
        if (IsSkipped() || HasFatalFailure())
            return;
        execDirect(db(), QStringLiteral("create table fake_steps (id serial primary key, version text)"));
    }
    void TearDown() override
    {
        if (m_library)
            dlclose(m_library);
        VersionStepsFixture::TearDown();
    }

    // Loads the library and installs the recording host.
    void load(const char* path)
    {
        m_library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        updateVersion = reinterpret_cast<UpdateVersionProc>(dlsym(m_library, "UpdateVersion"));
        ASSERT_NE(updateVersion, nullptr);
        const auto setHost = reinterpret_cast<KestrinSetHostProc>(dlsym(m_library, "KestrinSetHost"));
        ASSERT_NE(setHost, nullptr);
        const KestrinHost host{&record, &recordLine, &recordErrorBox, nullptr};
        setHost(&host);
    }

    void* symbol(const char* name) { return dlsym(m_library, name); }

    bool run(const QString& target, const QString& current, const QString& connectionName)
    {
        return updateVersion(reinterpret_cast<const char16_t*>(target.utf16()),
                             reinterpret_cast<const char16_t*>(current.utf16()), connectionName.toUtf8().constData());
    }

    HostRecord record;
    UpdateVersionProc updateVersion = nullptr;

private:
    void* m_library = nullptr;
};

TEST_F(KestrinLibraryTest, FakeLibraryFindsItsStepsByName)
{
    load(KESTRIN_FAKE_LIBRARY_PATH);
    const QString badComposition = QStringLiteral("Некорректный состав обновления.");
    struct Case
    {
        const char* name;
        QString current;
        QString target;
        QStringList run;
        QStringList stamped; // run, and a failing step stamps before it fails
        bool result;
        QString error;
        QString stored;
        bool jetColumnsCrossed = false; // the run crosses a version whose text columns Jet had to fix
    };
    const Case cases[] = {
        {"181 to 181.1", "181", "181.1", {"181.1"}, {"181.1"}, true, {}, "181.1"},
        {"42 to 44", "42", "44", {"43", "43.1", "43.2", "44"}, {"43", "43.1", "43.2", "44"}, true, {}, "44", true},
        {"equal versions", "44", "44", {}, {}, true, {}, "44"},
        {"a missing major", "44", "48", {"44.1", "45", "46"}, {"44.1", "45", "46"}, false, badComposition, "46"},
        {"a failing step", "48", "51", {"49"}, {"49", "50"}, false,
         QStringLiteral("SQL statement: \rinsert into no_such_table (id) values (1)\rError info: \rERROR:  relation"), "49"},
    };
    for (const Case& c : cases) {
        setStoredVersion(c.current);
        clearStepsRun();
        record = {};
        EXPECT_EQ(run(c.target, c.current, db().connectionName()), c.result) << c.name;
        EXPECT_EQ(stepsRun(), c.run) << c.name;
        EXPECT_EQ(storedVersion(), c.stored) << c.name;
        QStringList stamps;
        for (const QString& v : c.stamped)
            stamps << QStringLiteral("Обновление базы данных до %1 версии ...").arg(v);
        // A run that ends well ends with the closing steps' lines; the counts of
        // what this build does not carry yet show as N.
        if (c.result) {
            if (c.jetColumnsCrossed)
                stamps << QStringLiteral("Разрешение пустых строк в текстовых полях не требуется: "
                                         "PostgreSQL хранит пустые строки в любом текстовом поле.");
            stamps << QStringLiteral("Обновление категорий документов ...")
                   << QStringLiteral("Обновление шаблонов ...")
                   << QStringLiteral("[предупреждение] Форм, которых эта сборка ещё не содержит, оставлено в базе как было: N.");
        }
        QStringList protocol = record.protocol;
        protocol.replaceInStrings(QRegularExpression(QStringLiteral("^(\\[предупреждение\\] .*: )\\d+\\.$")),
                                  QStringLiteral("\\1N."));
        EXPECT_EQ(protocol, stamps) << c.name;
        if (c.error.isEmpty()) {
            EXPECT_TRUE(record.errorBoxes.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(record.errorBoxes.size(), 1) << c.name;
            EXPECT_TRUE(record.errorBoxes.at(0).startsWith(c.error)) << c.name << ": " << record.errorBoxes.at(0).toStdString();
        }
    }
}

TEST_F(KestrinLibraryTest, LibraryShowsOnlyItsEntryAndSteps)
{
    load(KESTRIN_FAKE_LIBRARY_PATH);
    EXPECT_NE(symbol("UpdateVersion43_1"), nullptr);
    // The engine and the core code inside stay private to the library.
    EXPECT_EQ(symbol("_Z17InitUpdateContextRK12QSqlDatabase"), nullptr);
    EXPECT_EQ(symbol("_Z16ExecuteStatementRK7QString"), nullptr);
}

TEST_F(KestrinLibraryTest, UnknownConnectionIsAnError)
{
    load(KESTRIN_FAKE_LIBRARY_PATH);
    setStoredVersion(QStringLiteral("181"));
    EXPECT_FALSE(run(QStringLiteral("181.1"), QStringLiteral("181"), QStringLiteral("no such connection")));
    EXPECT_EQ(record.errorBoxes, QStringList{QStringLiteral("Нет открытого соединения с базой данных.")});
    EXPECT_EQ(storedVersion(), QStringLiteral("181"));
}

// The delivered library has no gap: a run stopped at a missing step is shown
// on the fake library above.
TEST_F(KestrinLibraryTest, DeliveredLibraryHasEveryStepAndLeavesTheConnectionUsable)
{
    load(KESTRIN_LIBRARY_PATH);
    for (int major = 2; major <= 181; ++major)
        EXPECT_NE(symbol(QStringLiteral("UpdateVersion%1").arg(major).toLatin1().constData()), nullptr) << major;
    EXPECT_NE(symbol("UpdateVersion181_1"), nullptr);

    // A run from the version the database has to itself.
    EXPECT_TRUE(run(QStringLiteral("181.1"), QStringLiteral("181.1"), db().connectionName()));
    EXPECT_TRUE(record.errorBoxes.isEmpty());
    // The connection is left open and usable, with no transaction of the library's.
    EXPECT_TRUE(db().isOpen());
    execDirect(db(), QStringLiteral("begin"));
    execDirect(db(), QStringLiteral("rollback"));
}

} // namespace
