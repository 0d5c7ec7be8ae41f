/*
 * Each service operation becomes an operation name plus an ordered list of parameters, which is
 * handed to the owned caller's Invoke; the fields of the answer are then copied into a new struct
 * that belongs to whoever called. Most operations run through Data and ReadData, those answering
 * with bytes run through Attached, and GetTransferResult and GetDepoClients call Invoke themselves
 * because their answers have other fields. A handler registered when the first proxy is built
 * turns the service's own faults into FaultInfo exceptions, so a struct comes back only when
 * Invoke did not throw.
 */
#include "exchange/web/Wtv.h"

#include "exchange/web/SoapHTTPRIO.h"

#include <mutex>

namespace wtv {
namespace {

// The false flag and the empty byte array mark a value sent as text; Attachment_Wtv fills the same
// four members the other way round, with an empty text, true and the bytes.
TSoapParam Text_Wtv(const char* name, const QString& value) { return {name, value, false, {}}; }
// QString::number ignores the locale and writes no group separators, so 1500 goes out as "1500" on
// any workstation.
TSoapParam Integer(const char* name, qint32 value) { return {name, QString::number(value), false, {}}; }
TSoapParam Attachment_Wtv(const char* name, const QByteArray& bytes) { return {name, QString(), true, bytes}; }

// Registration happens once per process however many proxies are built. Threads that build their
// first proxies together wait in call_once until it is done, and if it throws, the flag stays
// unset and the next proxy tries again.
void RegisterFaultInfo()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The handler is found by namespace and detail name. It captures nothing, so it may
        // outlive the proxy that registered it, and it leaves by throwing, never by returning.
        RegisterSoapFaultType(soap::ServiceNamespace, "FaultInfo", [](const TSoapFaultDetail& fault) {
            FaultInfo e(fault.FaultString, fault.FaultCode);
            // A missing element gives an empty string, and toInt turns that, like any text that is
            // not a number, into 0: " 17 " becomes 17, "abc" becomes 0. A 0 here therefore does
            // not prove that the service sent one.
            e.errorCode = fault.Fields.value(QStringLiteral("errorCode")).trimmed().toInt();
            // The test keeps an empty description apart from an absent one: an empty element still
            // calls set, so specified() is true with an empty value, while an absent element
            // leaves it false.
            if (fault.Fields.contains(QStringLiteral("errorDesc")))
                e.errorDesc.set(fault.Fields.value(QStringLiteral("errorDesc")));
            throw e;
        });
    });
}

// The fault fields are copied but not judged: a faultcode other than 0 raises nothing here, and it
// is up to the caller to look at it.
std::unique_ptr<data> ReadData(const TSoapResult& result)
{
    auto out = std::make_unique<data>();
    out->faultcode = result.Integer("faultcode");
    out->faultstring = result.Text("faultstring");
    out->data = result.Text("data");
    return out;
}

// The quoted names are what the request carries, and the compiler cannot compare them with the
// argument names beside them, so a rename or a new operation needs both checked by eye. Arguments
// go into the list as given: an empty string is still added, not dropped.
class TWtvProxy : public Wtv
{
public:
    // Registering in the constructor puts the fault handler in place before any operation of this
    // proxy can reach Invoke.
    explicit TWtvProxy(std::unique_ptr<THTTPRIO> caller) : m_caller(std::move(caller)) { RegisterFaultInfo(); }

    std::unique_ptr<data> GetRests(const QString& PersonCode, const QString& DepositCode,
                                   const QString& SearchPersonCode, const QString& AccountCode,
                                   const QString& SectionCode, const QString& SecurityCode) override
    {
        return Data("GetRests", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("DepositCode", DepositCode),
                                 Text_Wtv("SearchPersonCode", SearchPersonCode), Text_Wtv("AccountCode", AccountCode),
                                 Text_Wtv("SectionCode", SectionCode), Text_Wtv("SecurityCode", SecurityCode)});
    }
    std::unique_ptr<data> GetOrderState(const QString& PersonCode, const QString& DepositCode,
                                        const QString& RegNo) override
    {
        return Data("GetOrderState",
                    {Text_Wtv("PersonCode", PersonCode), Text_Wtv("DepositCode", DepositCode), Text_Wtv("RegNo", RegNo)});
    }
    std::unique_ptr<data> GetPackageList(const QString& PersonCode, const QString& Date) override
    {
        return Data("GetPackageList", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("Date", Date)});
    }
    std::unique_ptr<data> GetPackageListExt(const QString& PersonCode, const QString& Date,
                                            const QString& LastSequenceId, qint32 RecordCount) override
    {
        // LastSequenceId is passed on as text exactly as received, without a check that it is a
        // number; only RecordCount is converted.
        return Data("GetPackageListExt", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("Date", Date),
                                          Text_Wtv("LastSequenceId", LastSequenceId), Integer("RecordCount", RecordCount)});
    }
    std::unique_ptr<InAttachment> GetPackage(const QString& PersonCode, const QString& PackageId, qint32 PartNumber,
                                             qint32 PartsQuantity) override
    {
        // One call brings the bytes of one answer. The part numbers are not compared with each
        // other here, so counting through the parts and joining them is left to the caller.
        return Attached("GetPackage", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("PackageId", PackageId),
                                       Integer("PartNumber", PartNumber), Integer("PartsQuantity", PartsQuantity)});
    }
    std::unique_ptr<data> InitTransferIn(const QString& PersonCode, const QString& PackageFileName) override
    {
        return Data("InitTransferIn", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("PackageFileName", PackageFileName)});
    }
    std::unique_ptr<data> PutPackage(const QString& PersonCode, const QString& PackageId, qint32 PartNumber,
                                     qint32 PartsQuantity, const QByteArray& PackageBody) override
    {
        // The body travels as an attachment beside four plain parameters, yet the answer is the
        // usual text one, hence Data and not Attached.
        return Data("PutPackage", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("PackageId", PackageId),
                                   Integer("PartNumber", PartNumber), Integer("PartsQuantity", PartsQuantity),
                                   Attachment_Wtv("PackageBody", PackageBody)});
    }
    std::unique_ptr<data> PutPackageExt(const QString& PersonCode, const QString& PackageFileName,
                                        const QByteArray& PackageBody) override
    {
        return Data("PutPackageExt", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("PackageFileName", PackageFileName),
                                      Attachment_Wtv("PackageBody", PackageBody)});
    }
    std::unique_ptr<outObj> GetTransferResult(const QString& PersonCode, const QString& PackageId) override
    {
        // This answer carries errorCode and errorDesc in place of the three fields ReadData looks
        // for, so it is read here. An errorCode other than 0 is returned to the caller, not
        // raised.
        const TSoapResult result =
            m_caller->Invoke({"GetTransferResult", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("PackageId", PackageId)}});
        auto out = std::make_unique<outObj>();
        out->errorCode = result.Integer("errorCode");
        out->errorDesc = result.Text("errorDesc");
        return out;
    }
    std::unique_ptr<data> GetRestsRepo(const QString& PersonCode, const QString& AccountCode,
                                       const QString& CorrSecTypeCode) override
    {
        return Data("GetRestsRepo", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("AccountCode", AccountCode),
                                     Text_Wtv("CorrSecTypeCode", CorrSecTypeCode)});
    }
    std::unique_ptr<data> GetMarkedRests(const QString& PersonCode, const QString& DepositCode,
                                         const QString& SearchPersonCode, const QString& AccountCode,
                                         const QString& SectionCode, const QString& SecurityCode,
                                         const QString& ActiveType) override
    {
        return Data("GetMarkedRests", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("DepositCode", DepositCode),
                                       Text_Wtv("SearchPersonCode", SearchPersonCode), Text_Wtv("AccountCode", AccountCode),
                                       Text_Wtv("SectionCode", SectionCode), Text_Wtv("SecurityCode", SecurityCode),
                                       Text_Wtv("ActiveType", ActiveType)});
    }
    std::unique_ptr<data> GetRcCreditorAssets(const QString& PersonCode, const QString& DebitorCode,
                                              const QString& CreditorCode, const QString& CreditorFiCode,
                                              const QString& RateNoMore) override
    {
        return Data("GetRcCreditorAssets",
                    {Text_Wtv("PersonCode", PersonCode), Text_Wtv("DebitorCode", DebitorCode), Text_Wtv("CreditorCode", CreditorCode),
                     Text_Wtv("CreditorFiCode", CreditorFiCode), Text_Wtv("RateNoMore", RateNoMore)});
    }
    std::unique_ptr<data> GetSUOPrices(const QString& PersonCode, const QString& AccountCode,
                                       const QString& SecurityCode) override
    {
        return Data("GetSUOPrices", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("AccountCode", AccountCode),
                                     Text_Wtv("SecurityCode", SecurityCode)});
    }
    std::unique_ptr<InAttachment> ConvertReposDoc(const QString& mode, const QByteArray& inputPackage,
                                                  const QString& partId) override
    {
        // The attachment stands between two texts; the list keeps the order of the operation's
        // arguments.
        return Attached("ConvertReposDoc",
                        {Text_Wtv("mode", mode), Attachment_Wtv("inputPackage", inputPackage), Text_Wtv("partId", partId)});
    }
    std::unique_ptr<pageData> GetDepoClients(const QString& PersonCode, const QString& KvbCode,
                                             qint32 PageNum) override
    {
        const TSoapResult result = m_caller->Invoke(
            {"GetDepoClients", {Text_Wtv("PersonCode", PersonCode), Text_Wtv("KvbCode", KvbCode), Integer("PageNum", PageNum)}});
        auto out = std::make_unique<pageData>();
        // The cast assigns only the base part of the page: ReadData yields a plain data object,
        // which cannot be assigned to a pageData directly. The temporary object is freed at the
        // end of this statement, and lastPage is then read from the same result.
        static_cast<data&>(*out) = *ReadData(result);
        out->lastPage = result.Text("lastPage");
        return out;
    }
    std::unique_ptr<data> GetApplicationVersion(const QString& PersonCode, const QString& ApplicationName) override
    {
        return Data("GetApplicationVersion",
                    {Text_Wtv("PersonCode", PersonCode), Text_Wtv("ApplicationName", ApplicationName)});
    }

private:
    // An exception from Invoke passes straight through, before any struct has been created.
    std::unique_ptr<data> Data(const char* operation, const QList<TSoapParam>& params)
    {
        return ReadData(m_caller->Invoke({operation, params}));
    }
    // Only the attachment named "data" is taken from the answer; fault fields, if it has any, are
    // not looked at here.
    std::unique_ptr<InAttachment> Attached(const char* operation, const QList<TSoapParam>& params)
    {
        const TSoapResult result = m_caller->Invoke({operation, params});
        auto out = std::make_unique<InAttachment>();
        out->data = result.Attachment("data");
        return out;
    }

    // The one caller serves every operation of this proxy and is freed with it.
    std::unique_ptr<THTTPRIO> m_caller;
};

} // namespace

// The caller must not be null: it is not tested here, and the first operation would dereference
// it.
std::unique_ptr<Wtv> GetWtv(std::unique_ptr<THTTPRIO> caller) { return std::make_unique<TWtvProxy>(std::move(caller)); }

} // namespace wtv
