// Version 111.3: the party roles of the repository's dictionary, archived print
// templates, the message a repository message answers, the currency swap
// product codes of format 3.0.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Messages.h"

ZELT_VERSION_STEP(111, 3)
{
    SetSchemaVersion(QStringLiteral("111.3"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_2.sql")));
    RenameRepozitProductType(QStringLiteral("ForeignExchange:Swap:Physical"), QStringLiteral("ForeignExchange:FXSwap:Physical"),
                             QStringLiteral("Своп валютный поставочный (ПФИ)"), 801);
    RenameRepozitProductType(QStringLiteral("ForeignExchange:Swap:Cash"), QStringLiteral("ForeignExchange:FXSwap:Cash"),
                             QStringLiteral("Своп валютный расчетный (ПФИ)"), 801);
    RenameRepozitProductType(QStringLiteral("ForeignExchange:Swap:NonDerivative"),
                             QStringLiteral("ForeignExchange:FXSwap:NonDerivative"),
                             QStringLiteral("Своп валютный поставочный (не ПФИ)"), 801);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_111_3.sql")));
}
