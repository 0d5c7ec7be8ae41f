#pragma once

// The tables and rows the closing steps load forms into, as the version steps
// leave them (tests/fixtures/print_form_tables.sql and print_form_rows.sql).
// To be replaced by the real chain once those steps are built.

#include "UpdateTestSupport.h"

#include <QFile>

inline void execFixtureFile(const QSqlDatabase& db, const char* name)
{
    QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("no fixture ") + name);
    execDirect(db, QString::fromUtf8(file.readAll()));
}

// Adds to the initial database what the version steps would have added:
// rpt_templates' style sheet, archive flag and file names; XML_Schemas and
// help_files.
inline void CreatePrintFormTables(const QSqlDatabase& db)
{
    execFixtureFile(db, "print_form_tables.sql");
}

// Empty rows for every key a run to the highest version loads into.
inline void AnnounceAllForms(const QSqlDatabase& db)
{
    execFixtureFile(db, "print_form_rows.sql");
}
