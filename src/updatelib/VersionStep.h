#pragma once

// Defines one version step of the update library, exported by name for the
// step loop, which finds it in the library's exports. The body follows:
//
//   ZELT_VERSION_STEP(43)    { SetSchemaVersion(QStringLiteral("43"), true); ... }
//   ZELT_VERSION_STEP(43, 1) { SetSchemaVersion(QStringLiteral("43.1"), true); ... }
//
// define `extern "C" void UpdateVersion43()` and `UpdateVersion43_1()`;
// ZELT_VERSION_STEP(43, 0) is the same as ZELT_VERSION_STEP(43) (minors 0 to 20).
// Each step goes in a file of its own under src/updatelib/steps/ and starts by
// stamping its own version, so that the stamp is part of its transaction.

#define ZELT_VERSION_STEP_EXPORT extern "C" __attribute__((visibility("default"), used))

#define ZELT_VERSION_STEP_NAME_0(major) UpdateVersion##major
#define ZELT_VERSION_STEP_NAME_1(major) UpdateVersion##major##_1
#define ZELT_VERSION_STEP_NAME_2(major) UpdateVersion##major##_2
#define ZELT_VERSION_STEP_NAME_3(major) UpdateVersion##major##_3
#define ZELT_VERSION_STEP_NAME_4(major) UpdateVersion##major##_4
#define ZELT_VERSION_STEP_NAME_5(major) UpdateVersion##major##_5
#define ZELT_VERSION_STEP_NAME_6(major) UpdateVersion##major##_6
#define ZELT_VERSION_STEP_NAME_7(major) UpdateVersion##major##_7
#define ZELT_VERSION_STEP_NAME_8(major) UpdateVersion##major##_8
#define ZELT_VERSION_STEP_NAME_9(major) UpdateVersion##major##_9
#define ZELT_VERSION_STEP_NAME_10(major) UpdateVersion##major##_10
#define ZELT_VERSION_STEP_NAME_11(major) UpdateVersion##major##_11
#define ZELT_VERSION_STEP_NAME_12(major) UpdateVersion##major##_12
#define ZELT_VERSION_STEP_NAME_13(major) UpdateVersion##major##_13
#define ZELT_VERSION_STEP_NAME_14(major) UpdateVersion##major##_14
#define ZELT_VERSION_STEP_NAME_15(major) UpdateVersion##major##_15
#define ZELT_VERSION_STEP_NAME_16(major) UpdateVersion##major##_16
#define ZELT_VERSION_STEP_NAME_17(major) UpdateVersion##major##_17
#define ZELT_VERSION_STEP_NAME_18(major) UpdateVersion##major##_18
#define ZELT_VERSION_STEP_NAME_19(major) UpdateVersion##major##_19
#define ZELT_VERSION_STEP_NAME_20(major) UpdateVersion##major##_20
#define ZELT_VERSION_STEP_NAME_(major, minor) ZELT_VERSION_STEP_NAME_##minor(major)

#define ZELT_VERSION_STEP_MAJOR_(major) ZELT_VERSION_STEP_EXPORT void ZELT_VERSION_STEP_NAME_0(major)()
#define ZELT_VERSION_STEP_MINOR_(major, minor) ZELT_VERSION_STEP_EXPORT void ZELT_VERSION_STEP_NAME_(major, minor)()
#define ZELT_VERSION_STEP_PICK_(_1, _2, name, ...) name

#define ZELT_VERSION_STEP(...) \
    ZELT_VERSION_STEP_PICK_(__VA_ARGS__, ZELT_VERSION_STEP_MINOR_, ZELT_VERSION_STEP_MAJOR_, unused)(__VA_ARGS__)
