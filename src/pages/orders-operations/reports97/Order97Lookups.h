#pragma once

#include "pages/orders-operations/reports97/Order97Rules.h"

#include <QString>

class TDataSet;
class TDBCodeEdit;

// What the order-97 pages read from the database: the configuration rows in
// use, the lookups of its editors and the statements of the names shown in
// its lists. Every typed code is bound, never put into a statement's text.

// The rows of o97_report_config in use.
TO97Config ReadO97Config();

// Names by one bound code (":code").
QString O97ReportTypeNameSql();
QString O97OrderTypeNameSql();
QString O97ReceiverNameSql();
QString O97SwiftTypeNameSql();

// The participants ("Клиенты КВБ", "Возможные получатели").
QString O97PersonsSql();
// The initiator's accounts (:p0) and his sections on one account (:p0, :p1).
QString O97AccountsSql();
QString O97SectionsSql();
// The configured report types, restricted to the order type (:p0) when one is entered.
QString O97ReportTypesSql(bool byOrderType);
// The configured order types, restricted to the report type (:p0) when one is entered.
QString O97OrderTypesSql(bool byReportType);
// The editors' lookups, bound to what the editor shows: the initiator's
// sections on the account, the report types of the order type and the order
// types of the report type (every configured one when it is empty).
void BindO97SectionLookup(TDBCodeEdit& edit, const QString& initiator, const QString& account);
void BindO97ReportTypeLookup(TDBCodeEdit& edit, const QString& orderType);
void BindO97OrderTypeLookup(TDBCodeEdit& edit, const QString& reportType);
// All SWIFT message types; those that some configuration row in use lets be replaced.
QString O97SwiftTypesSql();
QString O97SubstituteSwiftTypesSql();

// Deletes every address of the rule from the page's address dataset; the
// filter, when the dataset had one, stays as it was.
void DeleteO97Emails(TDataSet& emails, int ruleId);
