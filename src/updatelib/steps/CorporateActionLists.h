#pragma once

#include <QString>
#include <QStringList>

// The list queries of the corporate-action categories of the depository's
// document exchange: a union of selects of documents, each with the
// descriptions of its status, keep status and kind (doc_status_desc,
// keep_status_desc, doc_type_desc), wrapped as "select * from( ... ) as d
// where 1=1" so that the list can add its own conditions.

// Which documents one select of the union takes.
enum class CorpActionDocs {
    // Rows of q_docs_corp_acts of the given kinds.
    Kinds,
    // Orders whose descriptor has order type 62 or 63.
    Orders62And63,
    // Documents with a report of order type 62.
    ReportsOf62,
    // Documents with a report of the forms GS610, IS062 or GS070.
    ReportForms,
    // Documents with a report of those forms or of order type 61, 62 or 63.
    ReportFormsOrOrders,
};

// One select of the union; source is the document list it reads
// (q_docs_corp_acts or documents), kinds the quoted kind list of Kinds, keep
// the keep status.
QString CorpActionDocsSelect(CorpActionDocs which, const QString& source, const QString& kinds, const QString& keep);

// The selects joined by "union" and wrapped.
QString CorpActionDocsList(const QStringList& selects);
