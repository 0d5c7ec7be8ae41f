/*
 * Clears the registrar flag with one update per code from FormerRegistrarCodes, so extending that
 * list is enough, and a repeated run finds no 'Y' rows left to change.
 */
#include "updatelib/steps/RegistrarFlags.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

QStringList FormerRegistrarCodes()
{
    return {QStringLiteral("ACTCAPI"), QStringLiteral("ACTCAPI/BG"), QStringLiteral("ACTCAPI/KA"), QStringLiteral("VESTA/PR"),
            QStringLiteral("YUGREESTR")};
}

void WithdrawRegistrarFlags()
{
    for (const QString& code : FormerRegistrarCodes())
        ExecuteStatement(QStringLiteral("update persons set is_registrator = 'N' where person_code = %1 and is_registrator = 'Y'")
                             .arg(StepLiteral(code)));
}
