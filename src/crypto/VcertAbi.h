#pragma once

// The binary interface between the workstation and the crypto provider library
// (libtalvpki.so, libtalvpki-legacy.so): the records both sides exchange, the
// entry points' signatures and the result codes the workstation reacts to.
// The library and the binding include this one header, so the two cannot
// drift apart; the static_asserts below fix every size and offset the
// workstation relies on.
//
// Layout rule: the fields in the documented order, natural alignment, 64-bit
// pointers. Texts are zero-terminated Windows-1251 ("ANSI"); times are 32-bit
// seconds since 1970-01-01 UTC. Every record and text the library hands out is
// allocated with malloc: VCERT_FreeMem releases a block, VCERT_FreeCert the texts,
// arrays and blocks that one certificate record points to.

#include <cstddef>
#include <cstdint>

// An open context of the library (one crypto session).
typedef void* TVcertContext;

// A memory block: size in bytes and its data.
struct TMemBlk {
    uint32_t size;
    uint8_t* data;
};

// Kinds of certificate identifier.
enum : uint32_t {
    CERTID_ISSUER_SERIAL = 0, // first: issuer text, second: serial-number text
    CERTID_KEYID = 1,         // first: key-identifier text
    CERTID_HASH = 2,          // first: hash size, second: hash data
    CERTID_ALIAS = 3,         // first: alias text (searches only)
};

// A certificate identifier.
struct TCertId {
    uint32_t kind;
    uintptr_t first;
    uintptr_t second;
};

// One alternative-name block. Both generations read it through this layout;
// the current generation's block is one field longer. The holder's
// organisation and surname are what the workstation reads.
struct TAltNameLegacy {
    const char* email;
    const char* dnsName;
    const char* uri;
    const char* ipAddress;
    const char* organization;
    const char* organizationUnit;
    const char* surname;      // surname followed by the given names
    const char* givenName;
    const char* title;
    const char* locality;
    const char* stateOrProvince;
    const char* country;
    const char* street;
    const char* postalCode;
};

// The current generation's alternative-name block.
struct TAltName {
    TAltNameLegacy names;
    const char* commonName;
};

// One certificate policy.
struct TPolicy {
    const char* oid;
    const char* cpsUri;
    const char* userNotice;
    uint32_t qualifiers; // number of qualifiers the policy carries
};

// One extended key usage.
struct TExtKeyUsage {
    const char* oid;
};

// One certificate extension.
struct TCertExtension {
    const char* oid;
    const char* name;
    uint32_t critical;
    TMemBlk value; // DER of the extension's value
};

// The certificate record; AltName is the generation's alternative-name block.
template <class AltName>
struct TCertificateRecord {
    uint32_t fields; // set of TCertField bits: which fields are filled
    const char* issuer;
    const char* serialNumber;
    const char* subject;
    const char* algorithm;
    uint32_t notBefore;
    uint32_t notAfter;
    const char* issuerUID;
    const char* subjectUID;
    uint16_t keyUsage; // set of TKeyUsage bits
    uint32_t notBeforePrivate;
    uint32_t notAfterPrivate;
    AltName issuerAltName;
    AltName subjectAltName;
    const char* keyId;
    uint32_t policyNum;
    TPolicy* policies;
    uint32_t extKeyUsageNum;
    TExtKeyUsage* extKeyUsage;
    uint32_t extensionNum;
    TCertExtension* extensions;
    TMemBlk certEncoded;
    TMemBlk certHash;
};

// The current generation's record and the older generation's.
typedef TCertificateRecord<TAltName> TCertificate;
typedef TCertificateRecord<TAltNameLegacy> TCertificateLegacy;

// Information-mask bits (TCertField order).
enum : uint32_t {
    VCERT_FIELD_SERIAL = 1u << 0,
    VCERT_FIELD_ISSUER = 1u << 1,
    VCERT_FIELD_SUBJECT = 1u << 2,
    VCERT_FIELD_ISSUERUID = 1u << 3,
    VCERT_FIELD_SUBJECTUID = 1u << 4,
    VCERT_FIELD_NOTBEFORE = 1u << 5,
    VCERT_FIELD_NOTAFTER = 1u << 6,
    VCERT_FIELD_KEYUSAGE = 1u << 7,
    VCERT_FIELD_ISSUERALTNAME = 1u << 8,
    VCERT_FIELD_SUBJECTALTNAME = 1u << 9,
    VCERT_FIELD_EXTKEYUSAGE = 1u << 10,
    VCERT_FIELD_POLICY = 1u << 11,
    VCERT_FIELD_EXTENSIONS = 1u << 12,
    VCERT_FIELD_NOTBEFOREPRIVATE = 1u << 13,
    VCERT_FIELD_NOTAFTERPRIVATE = 1u << 14,
    VCERT_FIELD_KEYID = 1u << 15,
    VCERT_FIELD_CERTENCODED = 1u << 16,
    VCERT_FIELD_CERTHASH = 1u << 17,
    VCERT_FIELD_ALGORITHM = 1u << 18,
    VCERT_FIELDS_ALL = 0x7FFFF,
};

// Local initialisation record (mode VCERT_MODE_LOCAL).
struct TInitLocalParams {
    uint32_t size; // sizeof(TInitLocalParams)
    uint32_t flags; // 4: no LDAP directory
    const char* pse;       // "pse://signed/" and the personal store's file
    const char* localStore; // "file://" and the local store's file
    const char* ldap;      // "ldap://host[:port]/base", or empty
};

// Crypto-server initialisation record (mode VCERT_MODE_SERVER).
struct TInitServerParams {
    uint32_t size; // sizeof(TInitServerParams)
    uint32_t flags;
    uint32_t rpcTimeout;
    uint32_t serverCount;
    const char* const* servers; // each "ncacn_ip_tcp:" and an address
};

enum : uint32_t { VCERT_MODE_SERVER = 0, VCERT_MODE_LOCAL = 1 };

// Sign record. Flags: 1 PKCS#7 (the library writes CMS in any case),
// 2 detached signature, 8 the signer's certificate goes into the signature.
struct TSignParams {
    uint32_t flags;
    const TCertId* signer;
};

enum : uint32_t {
    VCERT_SIGN_PKCS7 = 1,
    VCERT_SIGN_DETACHED = 2,
    VCERT_SIGN_ADD_CERT = 8,
};

// Verify record. Flags: 2 the data comes apart from the signature (detached
// check), 4 the data is written without its signature to the output;
// removeSignature is -1 when the signature is to be removed, else 0.
struct TVerifyParams {
    uint32_t flags;
    const TCertId* signer;
    uint16_t version; // 1
    uint16_t reserved1;
    uint32_t reserved2[4];
    int32_t removeSignature;
    uint32_t reserved3;
    uint32_t mask;
};

enum : uint32_t {
    VCERT_VERIFY_PKCS7 = 1,
    VCERT_VERIFY_DETACHED = 2,
    VCERT_VERIFY_REMOVE_SIGN = 4,
};

// Encrypt record: the recipients are `count` consecutive certificate records
// of the library's generation. In container calls `sender` points at one
// identifier per context.
struct TEncryptParams {
    uint32_t flags;
    const TCertId* sender;
    uint32_t count;
    const void* recipients;
};

// Decrypt record.
struct TDecryptParams {
    uint32_t flags;
    const TCertId* id;
    uint32_t mask;
};

// Add record (certificates and revocation lists).
struct TAddParams {
    uint32_t flags;
    const TCertId* id;
};

// Find record. Flags: 1 own certificates (the personal store) instead of the
// local store, 4 and 0x80 together also the LDAP directory of the context.
template <class Record>
struct TFindParamsOf {
    uint32_t flags;
    const TCertId* id; // CERTID_ALIAS: only the certificate of that alias
    Record templ;      // the fields named in templ.fields must be equal
    uint32_t mask;
};
typedef TFindParamsOf<TCertificate> TFindParams;
typedef TFindParamsOf<TCertificateLegacy> TFindParamsLegacy;

enum : uint32_t {
    VCERT_FIND_OWN = 1,
    VCERT_FIND_REMOTE = 4,
    VCERT_FIND_LDAP = 0x80,
};

// Find result: `count` consecutive certificate records of the generation.
struct TFindResult {
    uint32_t count;
    void* certs;
};

// One checked signature.
struct TVerifyItem {
    uint32_t status; // 0 for a valid signature
    uint32_t signTime;
    void* cert;      // the signer's certificate record, or empty when unknown
};

struct TVerifyResult {
    uint32_t count;
    TVerifyItem* items;
};

// One signature of a signed file: kind points at 2 for CMS (PKCS#7).
struct TSignedInfoItem {
    uint32_t index;
    const uint32_t* kind;
    uint32_t signTime;
};

struct TSignedInfoResult {
    uint32_t reserved;
    uint32_t count;
    TSignedInfoItem* items;
};

enum : uint32_t { VCERT_SIGNATURE_PKCS7 = 2 };

// Crypto-server functions opened by VCERT_Authorize.
enum : uint32_t { CRSRV_FUNC_ENCRYPT = 1, CRSRV_FUNC_DECRYPT = 2, CRSRV_FUNC_SIGN = 3 };

// VCERT_Ctrl command 4: fetch the revocation lists; a failure leaves its message
// (Windows-1251, zero-terminated) in the block, whose size becomes its length.
enum : uint32_t { VCERT_CTRL_UPDATE_CRLS = 4 };

// Result codes.
enum : uint32_t {
    VCERT_OK = 0,
    VCERT_E_INVALID_PARAMETER = 0xE0700001,
    VCERT_E_INVALID_CONTEXT = 0xE0700002,
    VCERT_E_READ_FILE = 0xE0700004,
    VCERT_E_WRITE_FILE = 0xE0700005,
    VCERT_E_BAD_FORMAT = 0xE0700006,
    VCERT_E_NO_PRIVATE_KEY = 0xE0700010,
    VCERT_E_NOT_RECIPIENT = 0xE0700011,
    VCERT_E_SIGN_FAILED = 0xE0700012,
    VCERT_E_ENCRYPT_FAILED = 0xE0700013,
    VCERT_E_UNSUPPORTED_ALGORITHM = 0xE0700014,
    VCERT_E_SOME_SIGNATURES_INVALID = 0xE0700019,
    VCERT_E_NO_SIGNATURES = 0xE070001A,
    // Per-signature statuses of a check.
    VCERT_S_DATA_CHANGED = 0xE0700020,
    VCERT_S_SIGNER_UNKNOWN = 0xE0700021,
    VCERT_S_CHAIN_UNTRUSTED = 0xE0700022,
    VCERT_S_SIGNER_REVOKED = 0xE0700023,
    VCERT_S_CRL_MISSING = 0xE0700024,
    VCERT_S_CERT_EXPIRED = 0xE0700025,
    // A certificate whose public key does not decode: as a signature's status,
    // the signature cannot be checked; as a result, the certificate's key (a
    // recipient's, a sender's, an own one) cannot be used.
    VCERT_E_KEY_UNREADABLE = 0xE0700026,
    VCERT_E_PSE_NOT_FOUND = 0xE070002D,
    VCERT_E_LOCAL_STORE_NOT_FOUND = 0xE070002E,
    VCERT_E_CHAIN_UNTRUSTED = 0xE0700035,
    VCERT_E_CERT_NOT_IN_STORE = 0xE0700036,
    VCERT_E_CERT_EXPIRED = 0xE0700039,
    VCERT_E_CERT_NOT_FOUND = 0xE0700046,
    VCERT_E_STORE_EMPTY = 0xE070004C,
    VCERT_E_SERVER_UNREACHABLE = 0xE0700050,
    VCERT_E_WRONG_PASSWORD = 0xE0700051,
    VCERT_E_NOT_AUTHORIZED = 0xE0700052,
    // The own key is kept under a password that this session has not been given
    // (VCERT_Authorize opens it), and the password given does not open it.
    VCERT_E_KEY_LOCKED = 0xE0700053,
    VCERT_E_WRONG_KEY_PASSWORD = 0xE0700054,
    VCERT_E_CRL_FETCH_FAILED = 0xE0700060,
    VCERT_E_CRL_INVALID = 0xE0700061,
    VCERT_E_LDAP = 0xE0700063,
    VCERT_E_UNKNOWN_COMMAND = 0xE0700064,
    VCERT_E_CRL_OLDER = 0xE0700087,
    VCERT_E_FILE_BUSY = 0xE070008C,
    VCERT_E_EMPTY_PATH = 0xE071002A,
};

// Entry points (the library exports these names with "VCERT_" before them).
typedef uint32_t TVcertInitializeEx(uint32_t mode, const void* params, TVcertContext* ctx);
typedef uint32_t TVcertUninitialize(TVcertContext ctx);
typedef char* TVcertGetErrorText(uint32_t code, char* buffer, uint32_t length);
typedef uint32_t TVcertFindCert(TVcertContext ctx, const void* findParams, TFindResult* result);
typedef uint32_t TVcertParseCert(TVcertContext ctx, const TMemBlk* encoded, uint32_t mask, void* record);
typedef void TVcertFreeCert(TVcertContext ctx, void* record);
typedef void* TVcertAllocMem(TVcertContext ctx, uint32_t length);
typedef void TVcertFreeMem(TVcertContext ctx, void* data);
typedef uint32_t TVcertSignFile(TVcertContext ctx, const TSignParams* params, const char* dataFile,
                                const char* addToFile, const char* outFile);
typedef uint32_t TVcertSignedInfoFile(TVcertContext ctx, const char* file, TSignedInfoResult* result);
typedef void TVcertFreeSignedInfoResult(TVcertContext ctx, TSignedInfoResult* result);
typedef uint32_t TVcertVerifyFile(TVcertContext ctx, const TVerifyParams* params, const char* dataFile,
                                  const char* signedFile, const char* outFile, TVerifyResult* result);
typedef uint32_t TVcertVerifyMem(TVcertContext ctx, const TVerifyParams* params, const TMemBlk* data,
                                 const TMemBlk* signedData, TMemBlk* out, TVerifyResult* result);
typedef uint32_t TVcertEncryptFile(TVcertContext ctx, const TEncryptParams* params, const char* inFile,
                                   const char* outFile);
typedef uint32_t TVcertDecryptFile(TVcertContext ctx, const TDecryptParams* params, const char* inFile,
                                   const char* outFile, void* senderRecord);
typedef void TVcertFreeDecryptResult(TVcertContext ctx, void* senderRecord);
typedef uint32_t TVcertContainerEncryptFile(const TVcertContext* contexts, const TEncryptParams* params,
                                            const char* inFile, const char* outFile, uint32_t* statuses);
typedef uint32_t TVcertContainerDecryptFile(const TVcertContext* contexts, const TDecryptParams* params,
                                            const char* inFile, const char* outFile, void* senderRecord,
                                            uint32_t* statuses);
typedef uint32_t TVcertHashFile(TVcertContext ctx, const char* file, TMemBlk* hash);
typedef uint32_t TVcertHashMem(TVcertContext ctx, const TMemBlk* data, TMemBlk* hash);
typedef uint32_t TVcertAddCertificate(TVcertContext ctx, const TAddParams* params, const TMemBlk* encoded);
typedef uint32_t TVcertAddCRL(TVcertContext ctx, const TAddParams* params, const TMemBlk* encoded);
typedef uint32_t TVcertUpdateCRLs(TVcertContext ctx);
typedef uint32_t TVcertCtrl(TVcertContext ctx, uint32_t command, TMemBlk* block);
typedef uint32_t TVcertAuthorize(TVcertContext ctx, const TCertId* id, uint32_t function, const TMemBlk* password);
typedef uint32_t TVcertDetachSignFile(TVcertContext ctx, const char* signedFile, const char* dataFile,
                                      const char* signFile);
typedef uint32_t TVcertAttachSignFile(TVcertContext ctx, const char* dataFile, const char* signFile,
                                      const char* outFile);

// The library's own version, four numbers (exported as "TalvPkiVersion").
typedef void TTalvPkiVersion(uint16_t* major, uint16_t* minor, uint16_t* release, uint16_t* build);


// The records' sizes and the offsets the workstation reads.
static_assert(sizeof(TMemBlk) == 16);
static_assert(sizeof(TCertId) == 24);
static_assert(sizeof(TAltNameLegacy) == 112 && sizeof(TAltName) == 120);
static_assert(offsetof(TAltNameLegacy, organization) == 32 && offsetof(TAltNameLegacy, surname) == 48);
static_assert(sizeof(TPolicy) == 32 && sizeof(TExtKeyUsage) == 8 && sizeof(TCertExtension) == 40);
static_assert(sizeof(TCertificate) == 408 && sizeof(TCertificateLegacy) == 392);
static_assert(offsetof(TCertificate, issuerAltName) == 80 && offsetof(TCertificateLegacy, issuerAltName) == 80);
static_assert(offsetof(TCertificate, subjectAltName) == 200 && offsetof(TCertificateLegacy, subjectAltName) == 192);
static_assert(offsetof(TCertificate, keyId) == 320 && offsetof(TCertificateLegacy, keyId) == 304);
static_assert(offsetof(TCertificate, certEncoded) == 376 && offsetof(TCertificateLegacy, certEncoded) == 360);
static_assert(offsetof(TCertificate, certHash) == 392 && offsetof(TCertificateLegacy, certHash) == 376);
static_assert(sizeof(TInitLocalParams) == 32 && sizeof(TInitServerParams) == 24);
static_assert(sizeof(TSignParams) == 16 && sizeof(TVerifyParams) == 48 && offsetof(TVerifyParams, removeSignature) == 36);
static_assert(offsetof(TVerifyParams, mask) == 44);
static_assert(sizeof(TEncryptParams) == 32 && sizeof(TDecryptParams) == 24 && sizeof(TAddParams) == 16);
static_assert(sizeof(TFindParams) == 432 && offsetof(TFindParams, mask) == 424);
static_assert(sizeof(TFindParamsLegacy) == 416 && offsetof(TFindParamsLegacy, mask) == 408);
static_assert(sizeof(TFindResult) == 16 && sizeof(TVerifyItem) == 16 && sizeof(TVerifyResult) == 16);
static_assert(sizeof(TSignedInfoItem) == 24 && sizeof(TSignedInfoResult) == 16);
