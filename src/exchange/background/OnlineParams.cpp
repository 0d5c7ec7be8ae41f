#include "exchange/background/OnlineParams.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "documents/rights/DocRights.h"

namespace {

const QString kSys = QStringLiteral("SYS");
const QString kAutoStart = QStringLiteral("ONLINE_AUTOSTART");
const QString kComputer = QStringLiteral("ONLINE_ACTIVE_COMP");
const QString kUserId = QStringLiteral("ONLINE_USER_ID");
const QString kUserName = QStringLiteral("ONLINE_USER_NAME");
const QString kInterval = QStringLiteral("ONLINE_INTERVAL");

} // namespace

bool TOnlineParams::AutoStart() const
{
    return GetControlVar(kSys, kAutoStart).compare(QStringLiteral("YES"), Qt::CaseInsensitive) == 0;
}

void TOnlineParams::SetAutoStart(bool value)
{
    SetControlVar(kSys, kAutoStart, value ? QStringLiteral("YES") : QStringLiteral("NO"));
}

QString TOnlineParams::Computer() const
{
    return GetControlVar(kSys, kComputer);
}

void TOnlineParams::SetComputer(const QString& value)
{
    SetControlVar(kSys, kComputer, value);
}

QString TOnlineParams::UserCode() const
{
    const QString id = GetControlVar(kSys, kUserId).trimmed();
    if (id.isEmpty())
        return QString();
    bool ok = false;
    const int userId = id.toInt(&ok);
    return ok ? GetUserCode(userId) : QString();
}

void TOnlineParams::SetUserCode(const QString& value)
{
    const int userId = value.isEmpty() ? -1 : GetActiveUserId(value);
    if (userId > 0) {
        SetControlVar(kSys, kUserId, QString::number(userId));
        SetControlVar(kSys, kUserName, value);
    } else {
        SetControlVar(kSys, kUserId, QString());
        SetControlVar(kSys, kUserName, QString());
    }
}

int TOnlineParams::Interval() const
{
    const QString text = GetControlVar(
        kSys, kInterval,
        QStringLiteral("Период ожидания между двумя запусками приема/передачи документов в фоновом режиме обмена (c)"),
        true, QStringLiteral("300"));
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return seconds * 1000;
}

TOnlineParams& GetOnlineParams()
{
    static TOnlineParams params;
    return params;
}
