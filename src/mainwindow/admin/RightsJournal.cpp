#include "mainwindow/admin/RightsJournal.h"

#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"

#include <QDateTime>

namespace {

QString Text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value.left(120);
}

} // namespace

void WriteAdmEntry(const TAdmEntry& entry)
{
    if (entry.typeId <= 0)
        return;
    const TZELTParamStore* params = ParamStore();
    const QString user = params ? params->GetPBNS(QStringLiteral("UserName")) : QString();
    const QString computer = params ? params->GetPBNS(QStringLiteral("ComputerName")) : QString();
    ExecParamSQL(QStringLiteral("insert into adm_actions (aat_id, aa_description, aa_object, aa_datetime, aa_user_name, "
                                "aa_old_value, aa_new_value, aa_result, aa_comp_name, aa_ip_address) "
                                "values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)"),
                 {entry.typeId, Text(entry.description), Text(entry.object), QDateTime::currentDateTime(), Text(user),
                  entry.oldValue.left(120), entry.newValue.left(120),
                  entry.ok ? QStringLiteral("Y") : QStringLiteral("N"), Text(computer), QStringLiteral("")},
                 {ftInteger, ftString, ftString, ftDateTime});
}
