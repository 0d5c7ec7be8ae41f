#pragma once

#include <QSet>
#include <QString>

// The provider kinds and the library file each one loads. Only pkiLegacy uses
// the older library generation (its shorter certificate record).
enum TPkiType { pkiLegacy, pkiRovuriro, pkiMicrosoft };
using TpkiTypes = QSet<TPkiType>;

// The library file of a kind: "libtalvpki-legacy.so" for pkiLegacy, "libtalvpki.so"
// for the others, for local and crypto-server sessions alike.
QString ProviderLibraryFile(TPkiType kind, bool local);
// Where that file is loaded from: the program's folder when it is there, else
// the bare name (the system's search for libraries).
QString ProviderLibraryPath(TPkiType kind, bool local);
// True for the kind of the older generation.
inline bool IsLegacyKind(TPkiType kind) { return kind == pkiLegacy; }
