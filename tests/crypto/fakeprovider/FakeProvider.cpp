// A provider library for tests only: it answers the result code a test chose
// for each entry point, knows one own certificate, and lacks VCERT_HashFile and
// every entry point the workstation does not call. Tests steer it through the
// extra exports FakeVcert*. Built only into that library: the test program
// itself compiles this file to nothing.

#ifdef ZELT_FAKE_PROVIDER

#include "crypto/VcertAbi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

// C linkage keeps the names unmangled, so they can be looked up by name in the loaded library. The
// visibility attribute exports them even when the build hides symbols by default.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Guards the variables below that tests change. It is not recursive, so a function holding it must
// not call resultOf, which locks it too.
std::mutex g_mutex;
std::map<std::string, uint32_t> g_results;
// How many more calls answer the chosen result (absent: every call).
std::map<std::string, int> g_remaining;
// Counted in resultOf, so only entry points that go through it appear here.
std::map<std::string, int> g_calls;
uint16_t g_version[4] = {5, 2, 350, 0};
uint32_t g_statuses[4] = {};
int g_freedCerts = 0;
int g_closedContexts = 0;
uint8_t g_encoded[] = {0x30, 0x03, 0x02, 0x01, 0x01};

// Counts the call and answers the code chosen for the entry, or 0 when none was chosen. The call
// is counted whatever the answer.
uint32_t resultOf(const char* entry)
{
    std::lock_guard lock(g_mutex);
    ++g_calls[entry];
    const auto it = g_results.find(entry);
    if (it == g_results.end())
        return 0;
    const auto left = g_remaining.find(entry);
    // The count drops after the comparison. With times 2 the first two calls see 2 and 1 and get
    // the code; the third sees 0 and gets 0, as do later ones.
    if (left != g_remaining.end() && left->second-- <= 0)
        return 0;
    return it->second;
}

// The own certificate: identified by its key identifier, its private key valid now.
void fillOwnRecord(TCertificate& r)
{
    // Clears the record first, so members not named in the fields mask are null or zero.
    std::memset(&r, 0, sizeof r);
    r.fields = VCERT_FIELD_SUBJECT | VCERT_FIELD_KEYID | VCERT_FIELD_ALGORITHM | VCERT_FIELD_CERTENCODED |
               VCERT_FIELD_NOTBEFOREPRIVATE | VCERT_FIELD_NOTAFTERPRIVATE;
    // The texts and the encoded bytes are heap copies, because VCERT_FreeCert passes each of them
    // to free.
    r.subject = strdup("CN=Fake");
    r.keyId = strdup("FA4E");
    r.algorithm = strdup("GOST R 34.10-2001");
    const uint32_t now = uint32_t(std::time(nullptr));
    // Valid from one day ago until 365 days ahead, so a clock read a little earlier or later still
    // falls inside.
    r.notBeforePrivate = now - 86400;
    r.notAfterPrivate = now + 86400 * 365;
    r.certEncoded.size = sizeof g_encoded;
    r.certEncoded.data = static_cast<uint8_t*>(std::malloc(sizeof g_encoded));
    std::memcpy(r.certEncoded.data, g_encoded, sizeof g_encoded);
}

} // namespace

FAKE_EXPORT void FakeVcertReset()
{
    // The state lives as long as the library stays loaded, so without this call one test's choices
    // and counts reach the next. The version here repeats the initial value of g_version, and the
    // two must be kept equal.
    std::lock_guard lock(g_mutex);
    g_results.clear();
    g_remaining.clear();
    g_calls.clear();
    const uint16_t version[4] = {5, 2, 350, 0};
    std::memcpy(g_version, version, sizeof g_version);
    std::memset(g_statuses, 0, sizeof g_statuses);
    g_freedCerts = 0;
    g_closedContexts = 0;
}

FAKE_EXPORT void FakeVcertSetResult(const char* entry, uint32_t code)
{
    std::lock_guard lock(g_mutex);
    g_results[entry] = code;
    // Drops a count left by FakeVcertSetResultTimes, which would otherwise still limit the new
    // code.
    g_remaining.erase(entry);
}

// The result for the next `times` calls of the entry, then 0.
FAKE_EXPORT void FakeVcertSetResultTimes(const char* entry, uint32_t code, int times)
{
    std::lock_guard lock(g_mutex);
    g_results[entry] = code;
    g_remaining[entry] = times;
}

FAKE_EXPORT int FakeVcertCalls(const char* entry)
{
    std::lock_guard lock(g_mutex);
    // A name that was not called yet is added with 0, so asking about it is allowed.
    return g_calls[entry];
}

FAKE_EXPORT void FakeVcertSetVersion(uint16_t major, uint16_t minor, uint16_t release, uint16_t build)
{
    std::lock_guard lock(g_mutex);
    g_version[0] = major;
    g_version[1] = minor;
    g_version[2] = release;
    g_version[3] = build;
}

FAKE_EXPORT void TalvPkiVersion(uint16_t* major, uint16_t* minor, uint16_t* release, uint16_t* build)
{
    std::lock_guard lock(g_mutex);
    *major = g_version[0];
    *minor = g_version[1];
    *release = g_version[2];
    *build = g_version[3];
}

FAKE_EXPORT void FakeVcertSetStatuses(const uint32_t* statuses, uint32_t count)
{
    std::lock_guard lock(g_mutex);
    // Always fills all four places: two statuses {7, 8} become {7, 8, 0, 0}, and those past the
    // fourth are ignored.
    for (uint32_t i = 0; i < 4; ++i)
        g_statuses[i] = i < count ? statuses[i] : 0;
}

FAKE_EXPORT int FakeVcertFreedCerts()
{
    std::lock_guard lock(g_mutex);
    return g_freedCerts;
}

FAKE_EXPORT uint32_t VCERT_InitializeEx(uint32_t, const void*, TVcertContext* ctx)
{
    *ctx = reinterpret_cast<TVcertContext>(uintptr_t(0x1000));
    // The handle is set even when the chosen result is an error. It is only a nonzero mark that
    // this library never dereferences.
    return resultOf("VCERT_InitializeEx");
}

FAKE_EXPORT int FakeVcertClosedContexts()
{
    std::lock_guard lock(g_mutex);
    return g_closedContexts;
}

FAKE_EXPORT uint32_t VCERT_Uninitialize(TVcertContext)
{
    {
        // The inner block releases the mutex before resultOf takes it again; holding it there
        // would deadlock. The close is counted even if the result is an error.
        std::lock_guard lock(g_mutex);
        ++g_closedContexts;
    }
    return resultOf("VCERT_Uninitialize");
}

// Texts padded with blanks; a code it does not know has blanks only.
FAKE_EXPORT char* VCERT_GetErrorText(uint32_t code, char* buffer, uint32_t length)
{
    // Only codes whose upper half is E070 have a text: E0700001 gives "fake error E0700001"
    // between blanks, so callers have something to trim. snprintf cuts the text to the buffer's
    // length.
    if ((code & 0xFFFF0000u) == 0xE0700000u)
        std::snprintf(buffer, length, "  fake error %08X \t ", code);
    else
        std::snprintf(buffer, length, "   ");
    return buffer;
}

FAKE_EXPORT uint32_t VCERT_FindCert(TVcertContext, const void*, TFindResult* result)
{
    *result = TFindResult{0, nullptr};
    // The result was emptied above, so a failed search leaves no records to free. A successful one
    // finds the own certificate whatever was asked for.
    if (const uint32_t code = resultOf("VCERT_FindCert"))
        return code;
    auto* records = static_cast<TCertificate*>(std::calloc(1, sizeof(TCertificate)));
    fillOwnRecord(records[0]);
    *result = TFindResult{1, records};
    return 0;
}

FAKE_EXPORT void VCERT_FreeCert(TVcertContext, void* record)
{
    auto* r = static_cast<TCertificate*>(record);
    // Frees what fillOwnRecord allocated, but not the record itself, which belongs to the array
    // from VCERT_FindCert. Clearing it afterwards means a repeated call frees only null pointers.
    std::free(const_cast<char*>(r->subject));
    std::free(const_cast<char*>(r->keyId));
    std::free(const_cast<char*>(r->algorithm));
    std::free(r->certEncoded.data);
    std::memset(r, 0, sizeof *r);
    std::lock_guard lock(g_mutex);
    ++g_freedCerts;
}

// malloc(0) may return null, which would look like a failed allocation, so at least one byte is
// asked for.
FAKE_EXPORT void* VCERT_AllocMem(TVcertContext, uint32_t length) { return std::malloc(length ? length : 1); }

FAKE_EXPORT void VCERT_FreeMem(TVcertContext, void* data) { std::free(data); }

// One signature whose status is the chosen result, without a signer.
static uint32_t fakeVerify(const char* entry, TVerifyResult* result)
{
    const uint32_t code = resultOf(entry);
    auto* items = static_cast<TVerifyItem*>(std::calloc(1, sizeof(TVerifyItem)));
    // Any code other than VCERT_OK gives the same item status, VCERT_S_DATA_CHANGED, while the
    // code itself is returned. The item is allocated on failure too, so the caller has a result to
    // release in both cases.
    items[0] = TVerifyItem{code == VCERT_OK ? 0u : uint32_t(VCERT_S_DATA_CHANGED), 0, nullptr};
    *result = TVerifyResult{1, items};
    return code;
}

FAKE_EXPORT uint32_t VCERT_VerifyFile(TVcertContext, const TVerifyParams*, const char*, const char*, const char*,
                                      TVerifyResult* result)
{
    return fakeVerify("VCERT_VerifyFile", result);
}

FAKE_EXPORT uint32_t VCERT_VerifyMem(TVcertContext, const TVerifyParams*, const TMemBlk*, const TMemBlk*, TMemBlk*,
                                     TVerifyResult* result)
{
    return fakeVerify("VCERT_VerifyMem", result);
}

FAKE_EXPORT uint32_t VCERT_ContainerEncryptFile(const TVcertContext*, const TEncryptParams*, const char*, const char*,
                                                uint32_t* statuses)
{
    // The lock is held for the whole call, so the result is read straight from g_results. The call
    // is therefore not counted, and a limit on the number of times has no effect here.
    std::lock_guard lock(g_mutex);
    // Copies all four statuses whatever the result, so the caller's array must have room for four.
    std::memcpy(statuses, g_statuses, sizeof g_statuses);
    return g_results["VCERT_ContainerEncryptFile"];
}

FAKE_EXPORT uint32_t VCERT_ContainerDecryptFile(const TVcertContext*, const TDecryptParams*, const char*, const char*,
                                                void*, uint32_t* statuses)
{
    std::lock_guard lock(g_mutex);
    // As in encryption, four statuses are written even on failure. The decrypt result parameter is
    // left untouched, which is why VCERT_FreeDecryptResult has nothing to do.
    std::memcpy(statuses, g_statuses, sizeof g_statuses);
    return g_results["VCERT_ContainerDecryptFile"];
}

FAKE_EXPORT void VCERT_FreeDecryptResult(TVcertContext, void*) {}

// Writes the two outputs when it succeeds.
FAKE_EXPORT uint32_t VCERT_DetachSignFile(TVcertContext, const char*, const char* dataFile, const char* signFile)
{
    const uint32_t code = resultOf("VCERT_DetachSignFile");
    // Leaves before any file is opened, so a chosen failure creates no output.
    if (code != 0)
        return code;
    for (const char* file : {dataFile, signFile})
        if (FILE* f = std::fopen(file, "wb")) {
            // Compares the pointers, not the paths, to tell the outputs apart. The different
            // contents let a test see which file ended up where.
            std::fputs(file == dataFile ? "data" : "sign", f);
            std::fclose(f);
        }
    return 0;
}

#endif // ZELT_FAKE_PROVIDER
