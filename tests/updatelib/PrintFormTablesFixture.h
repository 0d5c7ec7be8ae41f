#pragma once

// The tables and rows the closing steps load forms into, as the version steps
// leave them: the form columns and tables that later steps add to the initial
// database, and one announced (empty) row for every form, DBF template, schema
// and help page. To be replaced by the real chain once those steps are built.

#include "UpdateTestSupport.h"

#include <QStringList>

// Adds to the initial database what the version steps would have added:
// rpt_templates' style sheet, archive flag and file names; XML_Schemas and
// help_files.
inline void CreatePrintFormTables(const QSqlDatabase& db)
{
    execDirect(db, QStringLiteral("alter table rpt_templates add column if not exists css_template bytea, "
                                  "add column if not exists archived char(1) default 'N', "
                                  "add column if not exists rpt_filename varchar(60), "
                                  "add column if not exists css_filename varchar(60)"));
    execDirect(db, QStringLiteral("create table if not exists XML_Schemas (xml_schema_id integer not null primary key, "
                                  "XML_Schema bytea, description varchar(254), schema_type varchar(20), "
                                  "version varchar(20), isactive char(1) default 'Y')"));
    execDirect(db, QStringLiteral("create table if not exists help_files (help_id varchar(50) not null primary key, "
                                  "help_file bytea)"));
}

// Empty rows for every key a run to the highest version loads into: print forms
// 1 to 300 and 3000, 3001, 4000, DBF templates 1 to 30, schemas 1 to 50, the
// help pages and the control template PRINT_TEMPLATE.
inline void AnnounceAllForms(const QSqlDatabase& db)
{
    execDirect(db, QStringLiteral("insert into rpt_templates (print_form_id) select g from generate_series(1, 300) g "
                                  "union all values (3000), (3001), (4000) on conflict do nothing"));
    execDirect(db, QStringLiteral("insert into dbf_templates (template_id) select g from generate_series(1, 30) g "
                                  "on conflict do nothing"));
    execDirect(db, QStringLiteral("insert into XML_Schemas (xml_schema_id) select g from generate_series(1, 50) g "
                                  "on conflict do nothing"));
    const QStringList help = {"REP_GRID", "MAIN_VIEW", "ORD36_VEXH", "ORD35_VEXH", "ORD163_NZP", "HELP_PERM",
                              "HELP_UNRG", "BANK_CLR", "REG_CLR", "O97_ORDER", "O97_RULE", "O97_SWIFT"};
    for (const QString& id : help)
        execDirect(db, QStringLiteral("insert into help_files (help_id) values ('%1') on conflict do nothing").arg(id));
    execDirect(db, QStringLiteral("insert into control (systemid, varname) values ('SYS', 'PRINT_TEMPLATE') "
                                  "on conflict do nothing"));
}
