#pragma once

#include <QString>

// The stored print select of the marking order 18/MARK (SQL id "report18m_1"):
// one row per marking row with its agreement codes in agr_res. Version 120
// gathers the codes from order18m_agr; from version 120.2 on they are read from
// the row's codelist.
QString Order18MarkReportSql(bool fromCodeList);

// The stored print select of order 18/Y (SQL id "report18y_1"): one row per
// securities line, with the obligation's name from the agreements and their
// rules. Versions 121 and 123 write it.
QString Order18YReportSql();

// The stored XML select of order 18/Y (SQL id "XML18Y_v1"): the order's header
// and body with one row per securities line. Versions 121 and 132 write it.
QString Order18YXmlSql();
