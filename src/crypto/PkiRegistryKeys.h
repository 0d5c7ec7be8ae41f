#pragma once

#include "crypto/PkiType.h"

#include <QString>

// Where the crypto provider keeps its settings in the settings store (current
// user), per provider kind: its crypto profiles, its extended key usages and
// its stores (the LDAP directories among them). When the alternative provider
// installation is detected, the keys of pkiRovuriro read "zpki" for "xpki"
// (and "zcs" for "xcs").

// The provider's own key of the kind ("\Software\Rovuriro\xpki\" ...).
QString PkiProviderKey(TPkiType kind);
// Its crypto profiles: "\Software\Rovuriro\xpki\Profiles\" ...
QString PkiProfilesKey(TPkiType kind);
// Its extended key usages: "\Software\Rovuriro\xpki\OIDs\" ...
QString PkiOIDsKey(TPkiType kind);
// Its stores: "\Software\Rovuriro\xpki\store" ...
QString PkiStoreKey(TPkiType kind);
// The key name with the alternative installation's names put in when it is
// detected and the kind is pkiRovuriro.
QString PkiKeyName(TPkiType kind, const QString& key);
// The three kinds in kind order.
inline constexpr TPkiType AllPkiTypes[] = {pkiLegacy, pkiRovuriro, pkiMicrosoft};
