// Version steps of the test library KestrinFake (built only there: the test
// program itself compiles this file to nothing). Each step stamps its version
// and records itself in table fake_steps, which the test creates.
//
// Present: 42, 43, 43_1, 43_2, 44, 44_1, 45, 46, 48, 49, 50, 51, 181, 181_1, 181_2.
// Missing: 42_1, 43_3, 44_2, 47. Step 50 fails after its first statements.
#ifdef ZELT_FAKE_KESTRIN

#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"

namespace {

void fakeStep(const char* version)
{
    const QString v = QString::fromLatin1(version);
    SetSchemaVersion(v, true);
    ExecuteStatementFmt(QStringLiteral("insert into fake_steps (version) values ('%s')"), {v});
}

} // namespace

ZELT_VERSION_STEP(42) { fakeStep("42"); }
ZELT_VERSION_STEP(43) { fakeStep("43"); }
ZELT_VERSION_STEP(43, 1) { fakeStep("43.1"); }
ZELT_VERSION_STEP(43, 2) { fakeStep("43.2"); }
ZELT_VERSION_STEP(44, 0) { fakeStep("44"); }
ZELT_VERSION_STEP(44, 1) { fakeStep("44.1"); }
ZELT_VERSION_STEP(45) { fakeStep("45"); }
ZELT_VERSION_STEP(46) { fakeStep("46"); }
ZELT_VERSION_STEP(48) { fakeStep("48"); }
ZELT_VERSION_STEP(49) { fakeStep("49"); }
ZELT_VERSION_STEP(50)
{
    fakeStep("50");
    ExecuteStatement(QStringLiteral("insert into no_such_table (id) values (1)"));
}
ZELT_VERSION_STEP(51) { fakeStep("51"); }
ZELT_VERSION_STEP(181) { fakeStep("181"); }
ZELT_VERSION_STEP(181, 1) { fakeStep("181.1"); }
ZELT_VERSION_STEP(181, 2) { fakeStep("181.2"); }

#endif
