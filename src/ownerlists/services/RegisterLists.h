#pragma once

#include <QString>

// Deletes the register lists of the document (the corporate action's or an
// owner-list order's) with their shareholders and every row that hangs on a
// shareholder: security balances with their blocked rows and block types,
// phones, registration documents, tax exemptions, extra codes and bank
// requisites; only the lists of the depo account when one is given. Runs inside whatever transaction the caller has open.
void DeleteRegisterLists(int docId, const QString& accountCode = QString());
