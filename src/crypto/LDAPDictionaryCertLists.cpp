/*
 * Keeps a separate, lazily read certificate list for each LDAP directory of the crypto wrapper.
 * ReadDictList creates the lists empty, and ReadCertList later fetches the certificates of one
 * directory through the wrapper. The lists hold plain pointers to the directories and the wrapper,
 * which must outlive them.
 */
#include "crypto/LDAPDictionaryCertLists.h"

#include "crypto/LDAPDictionaries.h"
#include "crypto/VcertWrapper.h"

QString TLDAPDictionaryCertList::LDAPDictionaryDisplayName() const
{
    return FLDAPDictionary != nullptr ? FLDAPDictionary->DisplayName() : QString();
}

void TLDAPDictionaryCertList::ReadCertList(bool ForceReload)
{
    // Both pointers are checked before the loaded flag, so a missing one raises even when
    // certificates are already held.
    if (FVcertWrapper == nullptr)
        throw EAssertionFailed(QStringLiteral("Не инициализирован FVcertWrapper при вызове TLDAPDictionaryCertList.ReadCertList"));
    if (FLDAPDictionary == nullptr)
        throw EAssertionFailed(QStringLiteral("Не инициализирован FLDAPDictionary при вызове TLDAPDictionaryCertList.ReadCertList"));
    if (FCertListLoaded && !ForceReload)
        return;
    // The old list and the flag go before the fetch. If that throws, the list counts as not loaded
    // and the next call tries again.
    FCertList.reset();
    FCertListLoaded = false;
    FVcertWrapper->GetAllRemoteCertList(FCertList, FLDAPDictionary->Name());
    FCertListLoaded = true;
}

void TLDAPDictionaryCertList::ClearCertList()
{
    if (FCertList)
        FCertList->Clear();
    FCertListLoaded = false;
}

TRovuriroCertificate* TLDAPDictionaryCertList::GetCertificate(int index) const
{
    // CertCount is 0 without a list, so every index is refused then and the dereference below
    // never meets null. The message counts from one: index 3 of 3 certificates is reported as the
    // 4th.
    if (index < 0 || index >= CertCount())
        throw EListError(QStringLiteral("Неверный индекс при обрашении к TLDAPDictionaryCertList.GetCertificate. Всего "
                                        "сертификатов %1, запросили %2-й")
                             .arg(CertCount())
                             .arg(index + 1));
    return FCertList->CertAt(index);
}

void TLDAPDictionariesCertLists::ReadDictList()
{
    // Destroys the previous lists, so pointers handed out by Items or the lookups become invalid.
    FItems.clear();
    TLDAPDictionaries& directories = FVcertWrapper->LDAPDictionaries();
    for (int i = 0; i < directories.Count(); ++i)
        FItems.push_back(std::make_unique<TLDAPDictionaryCertList>(directories.DictionaryAt(i), FVcertWrapper));
}

TLDAPDictionaryCertList* TLDAPDictionariesCertLists::CertListByPath(const QString& LdapPath) const
{
    for (const auto& list : FItems)
        if (list->LDAPDictionary()->Name() == LdapPath)
            return list.get();
    return nullptr;
}

int TLDAPDictionariesCertLists::CountForPkiType(TPkiType kind) const
{
    int count = 0;
    for (const auto& list : FItems)
        if (list->LDAPDictionary()->PkiType() == kind)
            ++count;
    return count;
}

TLDAPDictionaryCertList* TLDAPDictionariesCertLists::CertListForPkiType(int n, TPkiType kind) const
{
    // The counter drops only on a list of the right kind, because && stops earlier otherwise. With
    // kinds A, B, A and n = 1, the first A lowers n to 0, B is passed over and the third list is
    // returned.
    for (const auto& list : FItems)
        if (list->LDAPDictionary()->PkiType() == kind && n-- == 0)
            return list.get();
    return nullptr;
}
