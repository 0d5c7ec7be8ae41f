#pragma once

#include <QString>

// The stored print select of the marking order 18/MARK (SQL id "report18m_1"):
// one row per marking row with its agreement codes in agr_res. Version 120
// gathers the codes from order18m_agr; from version 120.2 on they are read from
// the row's codelist.
QString Order18MarkReportSql(bool fromCodeList);
