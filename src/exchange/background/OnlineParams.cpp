/*
 * Keeps the background exchange settings as text in control variables of the SYS section and
 * converts them on the way in and out: YES or NO to a bool, a stored user id to a user code,
 * seconds to milliseconds. The object caches nothing, so the one shared instance holds no state
 * and a changed variable is picked up at the next call.
 */
#include "exchange/background/OnlineParams.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "documents/rights/DocRights.h"

namespace {

const QString kSys_OnlineParams = QStringLiteral("SYS");
const QString kAutoStart = QStringLiteral("ONLINE_AUTOSTART");
const QString kComputer = QStringLiteral("ONLINE_ACTIVE_COMP");
const QString kUserId = QStringLiteral("ONLINE_USER_ID");
const QString kUserName = QStringLiteral("ONLINE_USER_NAME");
const QString kInterval = QStringLiteral("ONLINE_INTERVAL");

} // namespace

bool TOnlineParams::AutoStart() const
{
    return GetControlVar(kSys_OnlineParams, kAutoStart).compare(QStringLiteral("YES"), Qt::CaseInsensitive) == 0;
}

void TOnlineParams::SetAutoStart(bool value)
{
    SetControlVar(kSys_OnlineParams, kAutoStart, value ? QStringLiteral("YES") : QStringLiteral("NO"));
}

QString TOnlineParams::Computer() const
{
    return GetControlVar(kSys_OnlineParams, kComputer);
}

void TOnlineParams::SetComputer(const QString& value)
{
    SetControlVar(kSys_OnlineParams, kComputer, value);
}

QString TOnlineParams::UserCode() const
{
    const QString id = GetControlVar(kSys_OnlineParams, kUserId).trimmed();
    if (id.isEmpty())
        return QString();
    bool ok = false;
    const int userId = id.toInt(&ok);
    // An id that is not a number answers the same empty code as a missing one.
    return ok ? GetUserCode(userId) : QString();
}

void TOnlineParams::SetUserCode(const QString& value)
{
    // An empty code skips the lookup; -1 then takes the clearing branch, as does an id that is not
    // above zero, so the id and the name are written or cleared as a pair.
    const int userId = value.isEmpty() ? -1 : GetActiveUserId(value);
    if (userId > 0) {
        SetControlVar(kSys_OnlineParams, kUserId, QString::number(userId));
        SetControlVar(kSys_OnlineParams, kUserName, value);
    } else {
        SetControlVar(kSys_OnlineParams, kUserId, QString());
        SetControlVar(kSys_OnlineParams, kUserName, QString());
    }
}

int TOnlineParams::Interval() const
{
    const QString text = GetControlVar(
        kSys_OnlineParams, kInterval,
        QStringLiteral("Период ожидания между двумя запусками приема/передачи документов в фоновом режиме обмена (c)"),
        true, QStringLiteral("300"));
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // A stored "300" is answered as 300000.
    return seconds * 1000;
}

TOnlineParams& GetOnlineParams()
{
    static TOnlineParams params;
    return params;
}
