#pragma once

#include <QString>

// What the report processes record about a matched report and read from the
// registrar's DBF files.

// One row of matching: how the report matched the order. Every text is bound
// as it stands; an empty text is stored as NULL.
void AddMatching(int docId, int reportDocId, const QString& orderStatus, const QString& assignOrdReg,
                 const QString& counterOrdReg, const QString& message, const QString& reportNumber,
                 const QString& reportForm, const QString& potential, const QString& divergence,
                 const QString& relevance);
// True when the DBF file exists and its first record's IN_REG_DAT is a date on
// or after 01.01.2006; False otherwise, also when the file cannot be read.
bool IsDBFRegDateFrom2006(const QString& dbfFileName);
