/*
 * Lists the packages waiting at the web service and gives them to the receive run by message
 * index. OpenMessages comes first: it asks for missed packages, then for each day up to today,
 * drops those whose hash is already processed and keeps the rest in FPackageCollection. FListed
 * runs parallel to that collection, so one index serves both. MarkMessageProcessed moves
 * FLastSequenceId forward, and CloseMessages leaves that id alone, so that the next opening can
 * continue today's list.
 */
#include "exchange/receivers/WSReceiver.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "exchange/receivers/ReceiverErrors.h"
#include "exchange/web/SoapLayer.h"
#include "exchange/web/WSUtils.h"
#include "exchange/web/WSXmlUtils.h"
#include "xml/XMLDocHelper.h"

#include <QFileInfo>
#include <QMap>

#include <libxml/tree.h>

namespace {

const QString kVersionAskedParam = QStringLiteral("WS_LAST_APP_VERSION_REQUEST_DATETIME");
const QString kRemoteVersionParam = QStringLiteral("RemoteAppVersion");
constexpr qint64 kVersionIntervalSecs = 2 * 60;
constexpr int kDaysBack = 14;


QString ShortDate(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

// One "package" element of the list read into the item; a missing element or
// a size that is not a decimal integer fails naming the package.
void ReadPackage(TXMLDocHelper& doc, xmlNodePtr node, int number, TPackageItem& item)
{
    QString name = doc.GetText(node, QStringLiteral("name"));
    if (name.isEmpty())
        name = QStringLiteral("№%1").arg(number);
    // An absent element raises; the text of a present one is returned unchecked, and only the size
    // is tested further.
    const auto text = [&](const char* element) {
        const QString elementName = QString::fromLatin1(element);
        if (!doc.NodeByName(node, elementName, 1))
            throw Exception(QStringLiteral("В списке пакетов веб-канала у пакета %1 нет элемента \"%2\"")
                                .arg(name, elementName));
        return doc.GetText(node, elementName);
    };
    item.SequenceId = text("sequence_id");
    item.PackageId = text("package_id");
    item.FileName = text("name");
    const QString size = text("size");
    bool ok = false;
    // " 2048 " passes as 2048. "12.5", an empty text and "2147483648", too big for an int, clear
    // ok; "-1" parses and is caught by the sign test.
    item.FileSize = size.trimmed().toInt(&ok, 10);
    if (!ok || item.FileSize < 0)
        throw Exception(QStringLiteral("В списке пакетов веб-канала у пакета %1 размер \"%2\" не целое число")
                            .arg(name, size));
    item.Hash = text("hash");
}

} // namespace

TWSReceiver::TWSReceiver() : TOrderReceiver(TZeltTransportType::ttWeb) {}

TWSReceiver::~TWSReceiver() = default;

QDate TWSReceiver::StartDay(const QDateTime& lastSuccessfulImport, const QDateTime& now)
{
    // With now on 20 June the earliest day is 6 June: a last import on 1 June gives 6 June, one on
    // 18 June gives 18 June.
    const QDate earliest = now.addSecs(-qint64(kDaysBack) * 24 * 3600).date();
    const QDate last = lastSuccessfulImport.isValid() ? lastSuccessfulImport.date() : now.date();
    return std::max(last, earliest);
}

void TWSReceiver::OpenMessages()
{
    CheckApplicationVersion();
    LogStr(QStringLiteral("Просмотр входящих документов (веб-канал) ..."));
    FPackageCollection = std::make_unique<TPackageCollection>();
    FListed.clear();
    RetriedAs<ESOAPHTTPException>([&] { ListPackages(); });
}

void TWSReceiver::CheckApplicationVersion()
{
    // The version is a side matter: a failure here is logged and the packages are listed all the
    // same.
    try {
        TParamStore* params = ParamStore();
        const QDateTime now = Clock::now();
        if (params->IndexOfName(kVersionAskedParam) < 0) {
            // Backdated by 7200 seconds, the first time passes the 120-second test below, so the
            // first opening asks at once.
            params->SetPBNDT(kVersionAskedParam, now.addSecs(-120 * 60));
            params->SetPersistent(kVersionAskedParam, false);
        }
        if (params->GetPBNDT(kVersionAskedParam).secsTo(now) > kVersionIntervalSecs) {
            // The time is set after the answer came, so a failed request is repeated at the next
            // opening.
            params->SetPBNS(kRemoteVersionParam, GetWebService().GetApplicationVersion());
            params->SetPBNDT(kVersionAskedParam, now);
        }
    } catch (const std::exception&) {
        LogMsg(QStringLiteral("Ошибка при получении версии приложения"));
    }
}

void TWSReceiver::ListPackages()
{
    // One clock reading serves the whole listing, so passing midnight midway does not change which
    // day counts as today.
    const QDateTime now = Clock::now();
    const std::unique_ptr<TKVBQuery> last =
        OpenParamQuery(QStringLiteral("select max(import_date) as datemax from imports where success = 'Y'"), {});
    const QDate start = StartDay(last->FBND(QStringLiteral("datemax")), now);
    ListMissedPackages(start);
    for (QDate day = start; day <= now.date(); day = day.addDays(1)) {
        // An earlier day is listed whole. The reset stays in force when the loop reaches today, so
        // the kept id is used only when the start day is today itself.
        if (day < now.date())
            FLastSequenceId = QStringLiteral("0");
        ListDay(day, day == now.date());
    }
}

void TWSReceiver::ListMissedPackages(const QDate& start)
{
    FMissedHashes.clear();
    QMap<QDate, QSet<QString>> missed;
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select package_date, package_hash from ed_missed_package"), {});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString hash = rows->FBNS(QStringLiteral("package_hash")).toLower();
        FMissedHashes.insert(hash);
        const QDate day = rows->FBND(QStringLiteral("package_date")).date();
        // Days from the start day on need no request of their own: ListDay lists them anyway.
        // Their hashes are still in FMissedHashes, so their rows get settled too.
        if (day < start)
            missed[day].insert(hash);
    }
    for (auto it = missed.cbegin(); it != missed.cend(); ++it) {
        LogMsg(QStringLiteral("Receive missed package for ") + ShortDate(it.key()));
        const std::unique_ptr<TPackageCollection> list = PackageList(it.key(), QStringLiteral("0"));
        for (int i = 0; i < list->Count(); ++i) {
            const TPackageItem& item = list->Items(i);
            if (!it.value().contains(item.Hash.toLower()))
                continue;
            if (AlreadyReceived(item))
                continue;
            LogFmt(QStringLiteral("%s will receive"), {item.FileName});
            Keep(item, false);
        }
    }
}

void TWSReceiver::ListDay(const QDate& day, bool today)
{
    LogMsg(QStringLiteral("Receive package for ") + ShortDate(day));
    const std::unique_ptr<TPackageCollection> list = PackageList(day, FLastSequenceId);
    LogFmt(QStringLiteral("%d packages"), {list->Count()});
    for (int i = 0; i < list->Count(); ++i) {
        const TPackageItem& item = list->Items(i);
        // A package skipped here gets no entry in FListed, so it neither advances today's sequence
        // id nor holds it back.
        if (AlreadyReceived(item))
            continue;
        LogFmt(QStringLiteral("%s will receive"), {item.FileName});
        Keep(item, today);
    }
}

bool TWSReceiver::AlreadyReceived(const TPackageItem& item)
{
    if (!IsHashProcessed(item.Hash, ImportJournal::THashKind::Either))
        return false;
    LogFmt(QStringLiteral("%s already received"), {item.FileName});
    SettleMissed(item.Hash);
    return true;
}

void TWSReceiver::Keep(const TPackageItem& item, bool today)
{
    // Both lists grow together; an entry in one alone would shift the index that
    // MarkMessageProcessed uses for both.
    FPackageCollection->Add().Assign(item);
    FListed.append({today, false});
}

void TWSReceiver::SettleMissed(const QString& hash)
{
    const QString key = hash.toLower();
    // Ordinary packages are not in the set and cost no statement. For a missed one the delete
    // ignores letter case, as the set does.
    if (!FMissedHashes.remove(key))
        return;
    ExecParamSQL(QStringLiteral("delete from ed_missed_package where lower(package_hash) = :P0"), {key});
}

std::unique_ptr<TPackageCollection> TWSReceiver::PackageList(const QDate& day, QString lastSequenceId)
{
    auto list = std::make_unique<TPackageCollection>();
    // With 2300 packages the pages hold 1000, 1000 and 300, and the short one ends the loop; with
    // exactly 2000 a third, empty page does. The id is a by-value parameter, so paging does not
    // move FLastSequenceId.
    for (;;) {
        TXMLDocHelper doc;
        doc.LoadFromString(GetWebService().GetPackageList(QDateTime(day, QTime(0, 0)), lastSequenceId, kPageSize));
        int onPage = 0;
        xmlNodePtr node = doc.Root() ? doc.NodeByName(doc.Root(), QStringLiteral("package")) : nullptr;
        for (; node; node = xmlNextElementSibling(node)) {
            if (xmlStrcmp(node->name, BAD_CAST "package") != 0)
                break;
            TPackageItem& item = list->Add();
            ReadPackage(doc, node, list->Count(), item);
            lastSequenceId = item.SequenceId;
            ++onPage;
        }
        if (onPage < kPageSize)
            return list;
    }
}

int TWSReceiver::GetMessageCount()
{
    // Zero before OpenMessages and after CloseMessages; the methods taking an index need the
    // collection open.
    return FPackageCollection ? FPackageCollection->Count() : 0;
}

QString TWSReceiver::GetAttachmentName(int MessageIndex, int)
{
    return QFileInfo(FPackageCollection->Items(MessageIndex).FileName).fileName();
}

void TWSReceiver::SaveAttachment(int MessageIndex, int, const QString& TargetPath)
{
    const TPackageItem& item = FPackageCollection->Items(MessageIndex);
    RetriedAs<ESOAPHTTPException>([&] { GetWebService().GetPackage(item.PackageId, TargetPath, item.FileSize); });
}

// If today's ids are 11, 12 and 13 and only 11 and 13 are processed, the id stops at 11; once 12
// is marked as well, it goes to 13. Packages of earlier days are passed over.
void TWSReceiver::MarkMessageProcessed(int MessageIndex)
{
    FListed[MessageIndex].processed = true;
    SettleMissed(FPackageCollection->Items(MessageIndex).Hash);
    // Today's list goes on after the last package with none failed before it,
    // so that a package that failed is listed again by the next run.
    for (int i = 0; i < FListed.size(); ++i) {
        if (!FListed[i].today)
            continue;
        if (!FListed[i].processed)
            break;
        FLastSequenceId = FPackageCollection->Items(i).SequenceId;
    }
}

QString TWSReceiver::MessageIdentity(int MessageIndex)
{
    return FPackageCollection->Items(MessageIndex).PackageId.trimmed();
}

void TWSReceiver::CloseMessages()
{
    FPackageCollection.reset();
    FListed.clear();
}
