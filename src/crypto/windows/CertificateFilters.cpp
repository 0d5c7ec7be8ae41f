/*
 * Decides which certificates the list window may show by running them through filters that
 * settings switch on. The switches are read on every Accept call, so changing one takes effect at
 * the next check, whereas the list of subjects is read once, at construction.
 */
#include "crypto/windows/CertificateFilters.h"

#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "crypto/FacadeSupport.h"
#include "crypto/VcertWrapper.h"

bool TOnlyValidCertificateFilter::Accept(const TRovuriroCertificate* Cert)
{
    return Collection()->VCertWrapper()->CertAndPrivateKeyNotExpired(Cert);
}

bool TOnlyTheseFilter::Accept(const TRovuriroCertificate* Cert)
{
    // The search runs from the certificate to the setting: its whole subject must appear somewhere
    // within the stored text.
    return FTheseCertificateSubj.contains(Cert->Subject(), Qt::CaseSensitive);
}

TCertificateFilterCollection::TCertificateFilterCollection(TVcertWrapper* VCertWrapper) : FVCertWrapper(VCertWrapper)
{
    FItems.push_back(std::make_unique<TOnlyValidCertificateFilter>(this, QStringLiteral("ShowOnlyValidCerts")));
    const QString these = FacadeParams().GetPBNS(QStringLiteral("CertificatesForShow"));
    if (!these.isEmpty())
        FItems.push_back(std::make_unique<TOnlyTheseFilter>(this, QStringLiteral("ShowOnlyTheseCerts"), these));
}

TCertificateFilterCollection::~TCertificateFilterCollection() = default;

bool TCertificateFilterCollection::Accept(const TRovuriroCertificate* Cert)
{
    LogFmt(QStringLiteral("CertFilter: %s/%s"), {Cert->Subject(), Cert->Algorithm()});
    for (const std::unique_ptr<TCertificateFilter>& filter : FItems)
        if (FacadeParams().GetPBNB(filter->SwitchParamName()) && !filter->Accept(Cert))
            return false;
    return true;
}
