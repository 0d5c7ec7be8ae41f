#pragma once

// How the workstation calls the update library.
//
// The library is the file KESTRIN_LIBRARY_FILE_NAME in the program's own folder.
// The program loads it with dlopen, looks up the exports below with dlsym, calls
// KestrinSetHost (optional) and then UpdateVersion or KestrinRefreshResources
// once, and unloads it with dlclose: one such call per load.
//
// The connection: the caller registers its open PostgreSQL connection in Qt's
// connection registry (QSqlDatabase::addDatabase with the "QPSQL" driver) and
// passes its name. The registry lives in the QtSql library that the program and
// the update library share, so the library reaches the caller's very
// connection. It borrows it: it runs every statement and every step
// transaction on it and never opens, closes, removes or frees it. The caller
// passes it open, with no transaction of its own, and calls from the thread
// that owns it.
//
// Texts: the version texts are zero-terminated UTF-16 ("181.1", "42"), owned by
// the caller and only read during the call; the connection name is
// zero-terminated UTF-8.

#define KESTRIN_LIBRARY_FILE_NAME "libKestrin.so"
// The control variable (system id "SYS") in which the library keeps the digest
// of the resources the database has taken (KestrinResourceDigest).
#define KESTRIN_RESOURCE_DIGEST_VARIABLE "RESOURCES_DIGEST"

extern "C" {

// What the library asks of its host while it runs. Every member may be null.
// The texts passed are zero-terminated UTF-16, valid only during the call.
struct KestrinHost
{
    // Passed back unchanged to the callbacks.
    void* context;
    // One line of the update protocol ("Протокол действий"). Lines beginning
    // "[Ошибка]"/"[error]" are errors, "[предупреждение]"/"[warning]" warnings
    // (any letter case). Without it the protocol is not shown.
    void (*protocolLine)(void* context, const char16_t* line);
    // The error box with an OK button, shown when a run stops on an error, after
    // the last protocol line. Without it the library's own message service is
    // used (which, with nothing installed, writes the text to stderr).
    void (*errorBox)(void* context, const char16_t* text);
    // Where the step loop is, for a progress display: called as each version
    // step starts (elapsedNs -1) and once it has been committed (elapsedNs the
    // time it took, in nanoseconds). index counts from 1 to count, the number
    // of steps this run runs; version is the version the step stamps ("43.1").
    void (*stepProgress)(void* context, int index, int count, const char16_t* version, long long elapsedNs);
};

// Export "KestrinSetHost": installs the host (copied; null removes it). Call
// before UpdateVersion.
typedef void (*KestrinSetHostProc)(const KestrinHost* host);

// Export "UpdateVersion": brings the database of the named connection from the
// current version to the target version, one version step after the other,
// each in its own transaction, then runs the closing steps. True when all of
// it succeeded; false when the run stopped on an error, which has then been
// shown in the error box. The stored version is that of the last committed step.
typedef bool (*UpdateVersionProc)(const char16_t* targetVersion, const char16_t* currentVersion,
                                  const char* connectionName);

// Export "KestrinResourceDigest": the digest of the library's resources, 64
// lower-case hexadecimal digits (SHA-256) of everything the closing steps
// write (the catalogs' statements, templates and category list queries, the
// print forms, style sheets, DBF templates, schemas, help pages and control
// templates) and of the revision of the step that makes the relations the
// program needs. Zero-terminated ASCII, owned by the library, valid until it is
// unloaded; empty when the resources cannot be read. Every UpdateVersion and
// KestrinRefreshResources that succeeds keeps it in control as
// SYS/KESTRIN_RESOURCE_DIGEST_VARIABLE.
typedef const char* (*KestrinResourceDigestProc)();

// Export "KestrinRefreshResources": the closing refresh of a database already at
// the program's version whose kept digest differs from KestrinResourceDigest.
// On the borrowed connection (as for UpdateVersion), in one transaction: the
// closing steps run again, each writing a text only into a record that holds
// none (NULL, empty, the marker of a text not written) or the text the program
// stored there, never one a user changed, and saying in the protocol how many
// it kept; the relations the program needs are made; the digest is kept.
// True when all of it succeeded; false when it stopped on an error, which has
// been shown in the error box, with nothing of it left in the database.
typedef bool (*KestrinRefreshResourcesProc)(const char* connectionName);

// Every version step is an export without arguments and result, named
// "UpdateVersion<major>" or "UpdateVersion<major>_<minor>".
typedef void (*VersionStepProc)();

} // extern "C"
