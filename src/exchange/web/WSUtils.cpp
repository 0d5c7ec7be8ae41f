/*
 * Carries out the web service's operations for one participant and moves package files to and from
 * it. Most operations run as a lambda inside Call, which logs the name and turns exceptions into
 * texts for the user; GetOrderState and PutPackageExt go to the interface directly. An upload is a
 * single call for a small file, otherwise a transfer id is obtained first, the parts are sent
 * under it and the result is asked for last. Clients are reached through GetWebService, which
 * keeps one per thread and rebinds it when the address setting changes, so their fields need no
 * lock.
 */
#include "exchange/web/WSUtils.h"

#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/settings/SystemFoldersLib.h"
#include "crypto/CryptoManager.h"
#include "documents/reference/ParticipantLookups.h"
#include "exchange/web/KVBHTTPRIO.h"
#include "exchange/web/Wtv.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

const QString WSCommonErrorText = QStringLiteral(
    "Произошла ошибка при взаимодействии с КВБ по каналу Талв-онлайн. Повторите запрос через некоторое время. "
    "Если ошибка повторится, перешлите перешлите логи  в службу поддержки");

namespace {

void LogCall(const QString& name) { LogFmt(QStringLiteral("WS: %s"), {name}); }

// Gates the logging of whole answers, which can be large.
bool ExtendedLog() { return GetLogFile()->LogType() > ltOrdinary; }

QString ShortName(const QString& fileName) { return QFileInfo(fileName).fileName(); }

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(fileName, file.errorString()));
    return file.readAll();
}

} // namespace

QList<qint64> WSPartSizes(qint64 S)
{
    QList<qint64> sizes;
    if (S <= 0)
        return sizes;
    // For 250000 bytes n is 3 and c is 83334, giving parts of 83334, 83334 and 83332 bytes. Since
    // n is rounded up, c cannot exceed WSPartLimit. Upload and download both number their parts by
    // this list.
    const qint64 n = S / WSPartLimit + (S % WSPartLimit != 0 ? 1 : 0);
    const qint64 c = S / n + (S % n != 0 ? 1 : 0);
    // The inner maximum keeps a size from going negative if the rounded-up parts before it have
    // already used up all the bytes.
    for (qint64 i = 1; i <= n; ++i)
        sizes << std::min(c, std::max<qint64>(0, S - (i - 1) * c));
    return sizes;
}

TWebService::TWebService() : FPersonCode(GetOwnCode())
{
    SetWEBURL(ParamStore()->GetPBNS(QStringLiteral("WS_URL")));
}

// Defined here and not in the header, where Wtv is only declared: the unique_ptr needs the
// complete type to delete it.
TWebService::~TWebService() = default;

void TWebService::SetWEBURL(const QString& value)
{
    LogMsg(QStringLiteral("WS: initialize, url: ") + value);
    if (FWtvInterface && FWEBURL.compare(value, Qt::CaseInsensitive) == 0)
        return;
    // The old interface goes first and the address is stored before the new one is built. Should
    // building fail, the address already looks current, and it is HasInterface() returning false
    // that makes GetWebService try again.
    FWtvInterface.reset();
    FWEBURL = value;
    auto caller = std::make_unique<TKVBHTTPRIO>();
    caller->SetAgent(QStringLiteral("zelt/") + GetAppVersion());
    caller->SetURL(value);
    FWtvInterface = wtv::GetWtv(std::move(caller));
}

// Dereferences without a check, so SetWEBURL must have succeeded before any operation is called.
wtv::Wtv& TWebService::Intf() { return *FWtvInterface; }

// The order of the handlers matters: a service fault is caught first and passes its own
// description to the user, while other errors are logged in detail and shown as WSCommonErrorText.
// This also covers exceptions thrown by the body itself, such as the short part in GetPackage,
// whose text then appears only in the log.
template <class Result>
Result TWebService::Call(const QString& name, const std::function<Result()>& body, bool WarnFaults)
{
    FMethodName = name;
    LogCall(name);
    try {
        return body();
    } catch (const wtv::FaultInfo& e) {
        // In a parted upload the service's fault is also shown as a warning;
        // it stops the upload all the same, as the package was not delivered.
        if (WarnFaults)
            LogMsgWarning(e.errorDesc.value());
        throw Exception(e.errorDesc.value());
    } catch (Exception& e) {
        // Logs FMethodName and not name, because a body may change it on the way: PutPackageParts
        // sets it to PutPackage for each part.
        LogFmt(QStringLiteral("WS %s: Error = %s"), {FMethodName, e.message()});
        e.SetMessage(WSCommonErrorText);
        // Rethrows the same object, so callers can still catch it by its own type although its
        // text has been replaced.
        throw;
    } catch (const std::exception& e) {
        LogFmt(QStringLiteral("WS %s: Error = %s"), {FMethodName, QString::fromUtf8(e.what())});
        throw Exception(WSCommonErrorText);
    }
}

// Does not go through Call: faults and transport errors reach the caller with their original type
// and text.
QString TWebService::GetOrderState(const QString& DepositCode, const QString& RegNo)
{
    FMethodName = QStringLiteral("GetOrderState");
    LogCall(FMethodName);
    return Intf().GetOrderState(FPersonCode, DepositCode, RegNo)->data;
}

QString TWebService::GetRests(const QString& DepositCode, const QString& SearchPersonCode, const QString& AccountCode,
                              const QString& SectionCode, const QString& SecurityCode)
{
    return Call<QString>(QStringLiteral("GetRests"), [&] {
        const QString result =
            Intf().GetRests(FPersonCode, DepositCode, SearchPersonCode, AccountCode, SectionCode, SecurityCode)->data;
        if (ExtendedLog())
            LogMsg(QStringLiteral("WS GetRests: Result = ") + result);
        return result;
    });
}

QString TWebService::GetRestsRepo(const QString& AccountCode, const QString& CorrSecTypeCode)
{
    return Call<QString>(QStringLiteral("GetRestsRepo"),
                         [&] { return Intf().GetRestsRepo(FPersonCode, AccountCode, CorrSecTypeCode)->data; });
}

// Only the day of ADate is sent; its time of day is dropped.
QString TWebService::GetPackageList(const QDateTime& ADate, const QString& ALastSequenceId, int ARecordCount)
{
    return Call<QString>(QStringLiteral("GetPackageList"), [&] {
        return Intf()
            .GetPackageListExt(FPersonCode, ADate.toString(QStringLiteral("dd.MM.yyyy")), ALastSequenceId, ARecordCount)
            ->data;
    });
}

QString TWebService::GetRcCreditorAssets(const QString& DebitorCode, const QString& CreditorCode,
                                         const QString& FiCode, const QString& RateNoMore)
{
    return Call<QString>(QStringLiteral("GetRcCreditorAssets"), [&] {
        const QString result =
            Intf().GetRcCreditorAssets(FPersonCode, DebitorCode, CreditorCode, FiCode, RateNoMore)->data;
        if (ExtendedLog())
            LogMsg(QStringLiteral("WS GetRcCreditorAssets: Result: ") + result);
        return result;
    });
}

QString TWebService::GetDepoClients(const QString& AKvbCode, int APageNum, bool& ALastPage)
{
    return Call<QString>(QStringLiteral("GetDepoClients"), [&] {
        const std::unique_ptr<wtv::pageData> page = Intf().GetDepoClients(FPersonCode, AKvbCode, APageNum);
        if (ExtendedLog()) {
            LogMsg(QStringLiteral("WS GetDepoClients: lastPage = ") + page->lastPage);
            LogMsg(QStringLiteral("WS GetDepoClients: data = ") + page->data);
        }
        // Anything but "N" or "n", an empty value included, counts as the last page, so a caller
        // that loops over pages stops on an unexpected answer. If the call throws, ALastPage keeps
        // its old value.
        ALastPage = page->lastPage.compare(QStringLiteral("N"), Qt::CaseInsensitive) != 0;
        return page->data;
    });
}

QString TWebService::GetApplicationVersion()
{
    return Call<QString>(QStringLiteral("GetApplicationVersion"),
                         [&] { return Intf().GetApplicationVersion(FPersonCode, QStringLiteral("ZELT"))->data; });
}

// FileSize must be the package's real size: both the number of parts requested and the length
// expected of each are computed from it. The parts are gathered in memory and the file is touched
// only after the last one has arrived.
void TWebService::GetPackage(const QString& PackageId, const QString& FileName, qint64 FileSize)
{
    Call<bool>(QStringLiteral("GetPackage"), [&] {
        const QList<qint64> sizes = WSPartSizes(FileSize);
        QByteArray package;
        for (int i = 1; i <= sizes.size(); ++i) {
            const std::unique_ptr<wtv::InAttachment> part = Intf().GetPackage(FPersonCode, PackageId, i, int(sizes.size()));
            const qint64 expected = sizes[i - 1];
            // A short part would shift all that follows, so it ends the download; surplus bytes of
            // a longer one are cut off below. The result therefore has exactly FileSize bytes.
            if (part->data.size() < expected)
                throw Exception(QStringLiteral("Ошибка чтения потока: часть %1 пакета %2 короче %3 байт")
                                    .arg(i)
                                    .arg(PackageId)
                                    .arg(expected));
            package.append(part->data.left(expected));
        }
        if (sizes.isEmpty())
            return true;
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves an existing file of that name as it was.
        QSaveFile file(FileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size() || !file.commit())
            throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(FileName, file.errorString()));
        return true;
    });
}

void TWebService::SendPackage(const QString& FileName)
{
    // A missing file has size 0 and so takes the single-call path, where ReadWholeFile reports
    // that it cannot be opened. A file of exactly 100000 bytes already takes the other path, with
    // one part.
    const qint64 size = QFileInfo(FileName).size();
    if (size < WSPartLimit) {
        PutPackageExt(FileName);
        return;
    }
    const QString packageId = Call<QString>(QStringLiteral("InitTransferIn"), [&] {
        return Intf().InitTransferIn(FPersonCode, ShortName(FileName))->data;
    }, true);
    PutPackageParts(packageId, FileName);
    // The returned value is not used; what counts is whether the call throws.
    Call<bool>(QStringLiteral("GetTransferResult"), [&] {
        Intf().GetTransferResult(FPersonCode, packageId);
        return true;
    }, true);
}

// Has handlers of its own in place of Call's: a fault is shown with both its message and its
// description, and other errors keep their own text, for example that the file could not be
// opened.
void TWebService::PutPackageExt(const QString& FileName)
{
    FMethodName = QStringLiteral("PutPackageExt");
    LogCall(FMethodName);
    try {
        Intf().PutPackageExt(FPersonCode, ShortName(FileName), ReadWholeFile(FileName));
    } catch (const wtv::FaultInfo& e) {
        LogFmt(QStringLiteral("WS %s: Error = %s; ErrorDesc = %s"), {FMethodName, e.message(), e.errorDesc.value()});
        throw Exception(QStringLiteral("Ошибка: %1; Описание: %2").arg(e.message(), e.errorDesc.value()));
    } catch (const Exception& e) {
        LogFmt(QStringLiteral("WS %s: Error = %s"), {FMethodName, e.message()});
        throw;
    }
}

void TWebService::PutPackageParts(const QString& PackageId, const QString& FileName)
{
    Call<bool>(QStringLiteral("PutPackageParts"), [&] {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(FileName, file.errorString()));
        // The sizes are taken from the file now open, and each read continues where the last one
        // ended, so only one part is held in memory at a time.
        const QList<qint64> sizes = WSPartSizes(file.size());
        for (int i = 1; i <= sizes.size(); ++i) {
            const QByteArray part = file.read(sizes[i - 1]);
            // Catches a read error as well as a file that shrank during the upload; the part is
            // then not sent.
            if (part.size() != sizes[i - 1])
                throw Exception(QStringLiteral("Ошибка чтения файла «%1»").arg(FileName));
            FMethodName = QStringLiteral("PutPackage");
            LogCall(FMethodName);
            Intf().PutPackage(FPersonCode, PackageId, i, int(sizes.size()), part);
        }
        return true;
    }, true);
}

namespace {
thread_local std::unique_ptr<TWebService> t_webService;
} // namespace

// The settings are checked before the client is made or rebound, because its constructor binds to
// WS_URL at once. The reference stays valid until FreeThreadWebService or the end of the thread
// and belongs to the calling thread alone.
TWebService& GetWebService()
{
    if (ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")) != QLatin1String("web"))
        throw Exception(QStringLiteral("Параметр Web-канал должен быть установлен."));
    const QString url = ParamStore()->GetPBNS(QStringLiteral("WS_URL"));
    if (url.trimmed().isEmpty())
        throw Exception(QStringLiteral("Не указан адрес вебсервиса (параметр WS_URL)."));
    if (!t_webService)
        t_webService = std::make_unique<TWebService>();
    else if (!t_webService->HasInterface() || t_webService->WEBURL().compare(url, Qt::CaseInsensitive) != 0)
        t_webService->SetWEBURL(url);
    TCryptoManager::Instance().Initialize(true, false);
    return *t_webService;
}

void FreeThreadWebService() { t_webService.reset(); }
