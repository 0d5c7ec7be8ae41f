#pragma once

#include "crypto/PkiType.h"
#include "crypto/RovuriroCertificate.h"

#include <QString>

#include <memory>
#include <vector>

class TLDAPDictionary;
class TVcertWrapper;

// The certificates of one LDAP directory, read on demand through the crypto
// wrapper and kept until cleared.
class TLDAPDictionaryCertList
{
public:
    TLDAPDictionaryCertList(TLDAPDictionary* dictionary, TVcertWrapper* wrapper)
        : FLDAPDictionary(dictionary), FVcertWrapper(wrapper) {}

    TLDAPDictionary* LDAPDictionary() const { return FLDAPDictionary; }
    TVcertWrapper* VcertWrapper() const { return FVcertWrapper; }
    bool CertListLoaded() const { return FCertListLoaded; }
    void SetCertListLoaded(bool value) { FCertListLoaded = value; }
    // The number of certificates read (0 before the list was ever read).
    int CertCount() const { return FCertList ? FCertList->Count() : 0; }
    // The directory's display name, empty without a directory.
    QString LDAPDictionaryDisplayName() const;
    // Reads the directory's certificates unless they are loaded and not forced.
    void ReadCertList(bool ForceReload);
    // Empties the list and marks it not loaded.
    void ClearCertList();
    // The certificate at the index; EListError "Неверный индекс при обрашении к
    // TLDAPDictionaryCertList.GetCertificate. Всего сертификатов %d, запросили %d-й".
    TRovuriroCertificate* GetCertificate(int index) const;

private:
    TLDAPDictionary* FLDAPDictionary;
    std::unique_ptr<TRovuriroCertificates> FCertList;
    TVcertWrapper* FVcertWrapper;
    bool FCertListLoaded = false;
};

// One certificate list per LDAP directory of the wrapper, in the directories' order.
class TLDAPDictionariesCertLists
{
public:
    explicit TLDAPDictionariesCertLists(TVcertWrapper* VcertWrapper) : FVcertWrapper(VcertWrapper) {}

    int Count() const { return int(FItems.size()); }
    TLDAPDictionaryCertList* Items(int index) const { return FItems.at(size_t(index)).get(); }
    // Makes the lists anew from the wrapper's directories (none read yet).
    void ReadDictList();
    // The first list whose directory is named exactly so, or null.
    TLDAPDictionaryCertList* CertListByPath(const QString& LdapPath) const;
    // How many lists are of the kind.
    int CountForPkiType(TPkiType kind) const;
    // The n-th list of the kind (from 0), or null.
    TLDAPDictionaryCertList* CertListForPkiType(int n, TPkiType kind) const;

private:
    TVcertWrapper* FVcertWrapper;
    std::vector<std::unique_ptr<TLDAPDictionaryCertList>> FItems;
};
