#pragma once

// Depository messages as the tests of the XML report importers receive them:
// the tax-disclosure forms in their ISO 20022 layout and the NFX reports.

#include "XmlReportTestSupport.h"

inline const char* const kSender = "NDC000000000";
inline const char* const kReceiver = "MC0000000000";

// The namespace of each form's Document as the depository writes it.
QString DocumentNamespace(const QString& form);
// The message of a form: its application header and the content of its Document.
QByteArray TaxMessage(const QString& form, const QString& messageId, const QString& document,
                      const QString& relatedId = QString(), const QString& definition = QStringLiteral("seev.031.002.06"));
// The Document content of a GS651 confirmation for the safekeeping account.
QString GS651Document(const QString& account);
// The parts GS642 and GS652 share: the event, the security and the issuer.
QString GeneralInfo();
// The Document content of a GS642 notice.
QString GS642Document();
// An NFX report; a null date leaves doc_date out.
QByteArray NfxReport(const QString& type, const QString& number, const QString& date,
                     const QString& sender = QStringLiteral("NDC000000000"));
