// Version 130: erasing documents for good (the right and the procedures), the
// accounts of payment orders, two lookup indexes, and version 3.6 of the
// repository schema registered but not yet active.
#include "updatelib/VersionStep.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/EraseDocumentRoutines.h"
#include "updatelib/steps/RepositorySchemaSwitch.h"

ZELT_VERSION_STEP(130)
{
    SetSchemaVersion(QStringLiteral("130"), true);

    // Who issued an identity document: room for long names of the issuers.
    SetNVarCharColumnLength(QStringLiteral("ankets"), QStringLiteral("who_r_out"), 120, true);
    SetNVarCharColumnLength(QStringLiteral("persons"), QStringLiteral("who_r_out"), 120, true);

    RegisterXmlSchemaVersion(37, 36, QStringLiteral("REPOZIT2"), QStringLiteral("3.6"), 206);
    RegisterRepozitMessageSet1(37, 206, 1251);
    // 3.6 waits; 3.5 stays the active schema until version 131.
    SetXmlSchemaActive(37, false);
    SetXmlSchemaActive(36, true);

    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v130/REPOZIT2_DICT_V3_6.sql")));

    InstallEraseDocumentRight();
    CreateEraseDocumentProcedures();

    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v130/UPDATE_2252.sql")));

    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%d, '%s')"),
                             {92, QStringLiteral("11")},
                             QStringLiteral("update rpt_templates set version_cr = '%s' where print_form_id = %d"),
                             {QStringLiteral("11"), 92});
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report97_v1"));

    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v130/UPDATE_RM_57362.sql")));
}
