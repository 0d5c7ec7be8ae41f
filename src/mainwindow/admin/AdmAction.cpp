/*
 * Writes rows of the administrator journal and finds out who and where the user is. A record
 * collects its fields, then Write inserts them together with the time, user, computer and client
 * address. The connection and the three identity values are shared by all records of the process:
 * they are fetched on first need, and the connection goes back when the last record is destroyed.
 * The address comes from the database server if that names a real remote client, otherwise from
 * the local network interfaces.
 */
#include "mainwindow/admin/AdmAction.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/AdditionalConnections.h"
#include "mainwindow/admin/AdmObjects.h"

#include <QSqlDatabase>

#include <optional>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace {

// Process-wide, without locking: the journal is written from the main thread.
int gLiveCount = 0;
QSqlDatabase gConnection;
// Doubles as the "connection taken" flag: null means there is nothing to give back.
TConnectionCollection* gConnectionOwner = nullptr;
// An optional tells "not read yet" from "read and empty", so an empty answer is cached too and not
// asked for again.
std::optional<QString> gUserName;
std::optional<QString> gComputerName;
std::optional<QString> gIPAddress;

QString StoreValue(const char* name)
{
    return ParamStore() ? ParamStore()->GetPBNS(QString::fromLatin1(name)) : QString();
}

// The address when the text is a dotted IPv4 address (network order); nothing otherwise.
std::optional<in_addr> DottedIPv4(const QString& text)
{
    in_addr address{};
    // inet_pton returns 1 only for a complete dotted address; an empty text or an IPv6 address
    // such as "::1" gives 0.
    if (inet_pton(AF_INET, text.trimmed().toLatin1().constData(), &address) != 1)
        return std::nullopt;
    return address;
}

bool IsLoopback(const in_addr& address)
{
    return (ntohl(address.s_addr) >> 24) == 127;
}

QString DottedText(const in_addr& address)
{
    // INET_ADDRSTRLEN is 16: fifteen characters for the longest dotted address and the closing
    // zero.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return QString::fromLatin1(text);
}

// The answer of the server about the journal connection's client; empty on any error.
QString ServerClientAddress()
{
    // A failed lookup must not stop the journal row; the empty answer makes ChooseClientAddress
    // turn to the local addresses.
    try {
        TKVBQuery query(TAdmAction::DbConnection());
        query.SetSQLText(QStringLiteral("select host(inet_client_addr()) ca"));
        query.Open();
        return query.FieldByName(QStringLiteral("ca")).AsString();
    } catch (const std::exception&) {
        return QString();
    }
}

QString Cut(const QString& text, int length)
{
    return text.left(length);
}

// An invalid QVariant is written as NULL, so a missing old or new value is not stored as an empty
// string.
QVariant TextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

TAdmAction::TAdmAction()
{
    ++gLiveCount;
}

TAdmAction::~TAdmAction()
{
    // DbConnection can also be called with no record alive; the connection then stays taken until
    // a later record brings the count back to zero.
    if (--gLiveCount == 0 && gConnectionOwner) {
        gConnectionOwner->FreeConnection(gConnection);
        gConnectionOwner = nullptr;
        gConnection = QSqlDatabase();
    }
}

void TAdmAction::Clear()
{
    FTypeID = -1;
    FActionID = -1;
    FDescription.clear();
    FActionObject.clear();
    FOldValue.clear();
    FNewValue.clear();
    FActionResult = QStringLiteral("Y");
}

void TAdmAction::SetOldValue(const QString& value)
{
    FOldValue = Cut(value, MaxValueLength);
}

void TAdmAction::SetNewValue(const QString& value)
{
    FNewValue = Cut(value, MaxValueLength);
}

void TAdmAction::Assign(const TAdmObject& subject)
{
    subject.AssignTo(*this);
}

void TAdmAction::Write()
{
    // A cleared record has type -1 and is skipped silently; ActionID then keeps its former value.
    if (FTypeID <= 0)
        return;
    // The columns are named and the id comes back from the insert itself: the row
    // never depends on the table's column order or on another session's insert.
    TKVBQuery query(DbConnection());
    query.SetSQLText(QStringLiteral(
        "insert into adm_actions (aat_id, aa_description, aa_object, aa_datetime, aa_user_name, aa_old_value, "
        "aa_new_value, aa_result, aa_comp_name, aa_ip_address) "
        "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9) returning aa_id"));
    // The order must follow :p0 to :p9 and the types array below. On the first Write, IPAddress()
    // runs its own query on the journal connection while this list is built, before the insert is
    // opened.
    const QVariantList values{FTypeID,
                              Cut(FDescription, 120),
                              Cut(FActionObject, 120),
                              Clock::now(),
                              Cut(CurrentUser(), 60),
                              TextOrNull(FOldValue),
                              TextOrNull(FNewValue),
                              FActionResult,
                              Cut(ComputerName(), 120),
                              Cut(IPAddress(), 15)};
    // The type is given explicitly because a NULL value carries none of its own: an empty
    // FOldValue still goes out as a string parameter, p5.
    const TFieldType types[] = {ftInteger, ftString, ftString, ftDateTime, ftString,
                                ftString,  ftString, ftString, ftString,   ftString};
    for (int i = 0; i < values.size(); ++i) {
        TParam& param = query.ParamByName(QStringLiteral("p%1").arg(i));
        param.DataType = types[i];
        param.Value = values[i];
    }
    // Opened like a select because "returning" yields a row. If it throws, FActionID is left
    // unchanged.
    query.Open();
    FActionID = query.FieldByName(QStringLiteral("aa_id")).AsInteger();
    query.Close();
}

QString TAdmAction::CurrentUser()
{
    if (!gUserName)
        gUserName = StoreValue("UserName");
    return *gUserName;
}

QString TAdmAction::ComputerName()
{
    if (!gComputerName)
        gComputerName = StoreValue("ComputerName");
    return *gComputerName;
}

QString TAdmAction::IPAddress()
{
    if (!gIPAddress)
        gIPAddress = ChooseClientAddress(ServerClientAddress(), LocalIPv4Addresses());
    return *gIPAddress;
}

QSqlDatabase TAdmAction::DbConnection()
{
    // The owner is remembered only after GetConnection has succeeded, so a failed attempt is
    // simply repeated at the next call.
    if (!gConnectionOwner || !gConnection.isValid()) {
        TConnectionCollection* connections = AdditionalConnections();
        if (!connections)
            throw Exception(QStringLiteral("Не удалось создать дополнительный connection"));
        gConnection = connections->GetConnection(false);
        gConnectionOwner = connections;
    }
    return gConnection;
}

int TAdmAction::LiveCount()
{
    return gLiveCount;
}

void TAdmAction::ResetCachedIdentity()
{
    gUserName.reset();
    gComputerName.reset();
    gIPAddress.reset();
}

QString ChooseClientAddress(const QString& serverAnswer, const QStringList& localAddresses)
{
    const std::optional<in_addr> server = DottedIPv4(serverAnswer);
    // A loopback answer only says that the server runs on this machine, which does not identify
    // the workstation, so the local addresses are tried.
    if (server && !IsLoopback(*server))
        return DottedText(*server);
    QString last;
    for (const QString& local : localAddresses) {
        const std::optional<in_addr> address = DottedIPv4(local);
        if (!address)
            continue;
        if (!IsLoopback(*address))
            return DottedText(*address);
        // Remembered in case no better one follows: with nothing but loopback addresses the last
        // of them is the result.
        last = DottedText(*address);
    }
    return last.isEmpty() ? serverAnswer : last;
}

QStringList LocalIPv4Addresses()
{
    QStringList addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come first.
        if (item->ifa_addr && item->ifa_addr->sa_family == AF_INET)
            addresses << DottedText(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr);
    }
    // The list belongs to the caller of getifaddrs; the texts were copied out before it is freed.
    freeifaddrs(list);
    return addresses;
}
