#pragma once

#include <QString>
#include <QStringList>

// List queries of the corporate-action branch of the document tree that
// several versions write again, each time with more document kinds.

// The corporate actions of one keep status: documents of the given kinds, and
// the documents with a registrar's report of the owner-list forms or of the
// collection orders 61 to 63; each row with its status, keep-status and kind
// descriptions. With consentNotices, the consent notices (orders ASADVICE)
// join them, described by their order name.
QString CorporateActionListSql(const QStringList& kinds, const QString& keepStatus, bool consentNotices = false);

// Writes CorporateActionListSql into "Корпоративные действия" under
// "Документооборот с КВБ" (keep status WORK) and into its "Архив" (ARCHIVE),
// each only when found.
void SetCorporateActionListsSql(const QStringList& workKinds, const QStringList& archiveKinds,
                                bool archiveConsentNotices);
