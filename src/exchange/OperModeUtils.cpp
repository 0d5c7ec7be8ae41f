/*
 * Stores the exchange mode as a text code in one control variable and converts between code and
 * enum by array position. Reading, writing and the command check all go through that variable with
 * nothing cached here, so a changed mode takes effect at the next check.
 */
#include "exchange/OperModeUtils.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/log/ZeltLogFile.h"

#include <QStringList>

namespace {

const QString kSystemId = QStringLiteral("SYS");
const QString kVarName = QStringLiteral("OPERMODE");

} // namespace

// The order must follow TZeltOperMode, since GetOperMode casts the index it finds straight to the
// enum.
const std::array<QString, kOperModeCount> ZeltOperModeCodes{QStringLiteral("USER"), QStringLiteral("AUTOIE"),
                                                            QStringLiteral("ONLINE")};

const std::array<QString, kOperModeCount> ZeltOperModeNames{
    QStringLiteral("Пользовательский"), QStringLiteral("Авто экспорт-импорт"), QStringLiteral("Фоновый")};

TZeltOperMode GetOperMode()
{
    const QString value = GetControlVar(kSystemId, kVarName, QString(), true, ZeltOperModeCodes[0]);
    for (int i = 0; i < kOperModeCount; ++i)
        if (value == ZeltOperModeCodes[size_t(i)])
            return TZeltOperMode(i);
    const QStringList codes(ZeltOperModeCodes.begin(), ZeltOperModeCodes.end());
    throw Exception(QStringLiteral("Не определен режим обмена. Параметр %1 может принимать значения: %2")
                        .arg(kVarName, codes.join(QStringLiteral(", "))));
}

void SetOperMode(TZeltOperMode mode) { SetControlVar(kSystemId, kVarName, ZeltOperModeCodes[size_t(mode)]); }

// Raises as GetOperMode does on an unknown code, so false means a valid but different mode.
bool CheckOperMode(TZeltOperMode required)
{
    if (GetOperMode() == required)
        return true;
    LogMsgInfoFmt(QStringLiteral("Команда доступна только для режима обмена '%s'."),
                  {ZeltOperModeNames[size_t(required)]});
    return false;
}
