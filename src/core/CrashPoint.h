#pragma once

// A named moment at which a crash must not lose or double anything (a message
// committed and not yet marked read, a package handed over and not yet
// committed). The crash drivers of the tests stop the process dead there, by
// SIGKILL, to show that the next run finds everything in order.
//
// Inert unless the environment variable ZELT_CRASH_POINT names the point; with
// ZELT_CRASH_SKIP=N the first N passes through it are let by. The environment
// is read on the first pass of any point.
void CrashPoint(const char* name);
