// Version 111.9: the currency swap and equity REPO product codes, the purpose
// of a repository message tied to the event models, the dictionaries made
// again.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Messages.h"

// Renames three product codes, rewords a fourth product's name and then lets two scripts rework
// the message tables and dictionaries. The version is set first, as in the neighbouring steps.
ZELT_VERSION_STEP(111, 9)
{
    SetSchemaVersion(QStringLiteral("111.9"), true);
    RenameRepozitProductType(QStringLiteral("ForeignExchange:FXSwap:Physical"), QStringLiteral("ForeignExchange:FXSwap"),
                             QStringLiteral("Сделка валютный своп поставочный"), 801);
    RenameRepozitProductType(QStringLiteral("ForeignExchange:FXSwap:Cash"),
                             QStringLiteral("ForeignExchange:FXSwap:NonDeliverable"),
                             QStringLiteral("Сделка валютный своп расчетный"), 801);
    // This product keeps its code and changes its name alone. The filter uses descriptor 801
    // together with the code, so a row with the same code under another descriptor stays as it is.
    ExecuteStatement(QStringLiteral("update rpz2_product_type set name = 'Сделка валютный своп поставочный (не ПФИ)' "
                                    "where order_desc_id = 801 and code = 'ForeignExchange:FXSwap:NonDerivative'"));
    RenameRepozitProductType(QStringLiteral("InterestRate:Repo:EquityRepo"), QStringLiteral("Equity:Repo:EquityRepo"),
                             QStringLiteral("Репо с акциями / корзиной акций"), 802);
    // The default constraint of events_model goes before the scripts, so they run against a column
    // that no longer carries it.
    DropColumnDefaultConstraint(QStringLiteral("rpz2_docs"), QStringLiteral("events_model"));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_3.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
}
