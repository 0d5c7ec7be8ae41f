#pragma once

// Certificate records of either generation: filled from a certificate with
// texts in Windows-1251 allocated by the library, and freed again.

#include "Ossl.h"
#include "crypto/VcertAbi.h"

#include <string>

namespace talvpki {

// Fills the record (zeroed first) with the fields of mask that the certificate has.
template <class Record>
void fillRecord(Record& record, X509* cert, uint32_t mask);

// Frees every text, array and block the record points to and zeroes it.
template <class Record>
void freeRecord(Record& record);

// The certificate a record carries in its encoded block; null when it has none
// or it does not parse.
template <class Record>
X509Ptr recordCertificate(const Record& record);

// A malloc'd copy of a text; null for an empty one.
char* dupText(const std::string& text);

} // namespace talvpki
