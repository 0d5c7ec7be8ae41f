#pragma once

#include "UpdateTestSupport.h"

#include <QString>
#include <QStringList>

// A fresh database with the initial tables and the update context open on it,
// plus stand-ins for what later version steps add to the registration tables.
// The stand-ins are written to sit beside whatever the initial scripts of the
// other catalogs already make (if not exists), so they stay valid as those grow.
class FormatTablesFixture : public UpdateContextFixture
{
protected:
    void SetUp() override;

    // Runs a text of statements separated by "go" lines on the update context.
    static void run(const QString& script);

    // xml_templates as versions 23 to 43 leave it, and the descriptor columns
    // that point into it.
    static void addXmlTemplates();
    // order_views as version 85 leaves it: doc_version_id and ux_order_views
    // instead of the primary key.
    static void addPageVersions();
    // check_type of both check tables (version 30).
    static void addCheckTypes();
    // The counters table (version 18).
    static void addCounters();

    // Every row of the select as one text, columns separated by "|", NULL as "<null>".
    QStringList rows(const QString& sql) const;
};
