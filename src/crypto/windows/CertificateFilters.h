#pragma once

#include <QString>

#include <memory>
#include <vector>

class TCertificateFilterCollection;
class TRovuriroCertificate;
class TVcertWrapper;

// A filter of the certificate list window, switched on by a Boolean setting
// of the program's settings store.
class TCertificateFilter
{
public:
    TCertificateFilter(TCertificateFilterCollection* Collection, const QString& ASwitchParamName)
        : FCollection(Collection), FSwitchParamName(ASwitchParamName) {}
    virtual ~TCertificateFilter() = default;
    TCertificateFilter(const TCertificateFilter&) = delete;
    TCertificateFilter& operator=(const TCertificateFilter&) = delete;

    const QString& SwitchParamName() const { return FSwitchParamName; }
    TCertificateFilterCollection* Collection() const { return FCollection; }
    // Whether the certificate passes the filter (its switch is not looked at).
    virtual bool Accept(const TRovuriroCertificate* Cert) = 0;

private:
    TCertificateFilterCollection* FCollection;
    QString FSwitchParamName;
};

// Passes the certificates that are valid now and whose private key is too.
class TOnlyValidCertificateFilter final : public TCertificateFilter
{
public:
    using TCertificateFilter::TCertificateFilter;
    bool Accept(const TRovuriroCertificate* Cert) override;
};

// Passes the certificates whose subject occurs in the text (case counts).
class TOnlyTheseFilter final : public TCertificateFilter
{
public:
    TOnlyTheseFilter(TCertificateFilterCollection* Collection, const QString& ASwitchParamName,
                     const QString& TheseCertificateSubj)
        : TCertificateFilter(Collection, ASwitchParamName), FTheseCertificateSubj(TheseCertificateSubj) {}
    bool Accept(const TRovuriroCertificate* Cert) override;

private:
    QString FTheseCertificateSubj;
};

// The window's filters in order: "only valid" switched by ShowOnlyValidCerts,
// then, only when CertificatesForShow holds subjects at creation, "only these"
// switched by ShowOnlyTheseCerts with those subjects.
class TCertificateFilterCollection
{
public:
    explicit TCertificateFilterCollection(TVcertWrapper* VCertWrapper);
    ~TCertificateFilterCollection();

    TVcertWrapper* VCertWrapper() const { return FVCertWrapper; }
    int Count() const { return int(FItems.size()); }
    TCertificateFilter* Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    // Logs the certificate, then asks every switched-on filter in order; the
    // first refusal answers false.
    bool Accept(const TRovuriroCertificate* Cert);

private:
    TVcertWrapper* FVCertWrapper;
    std::vector<std::unique_ptr<TCertificateFilter>> FItems;
};
