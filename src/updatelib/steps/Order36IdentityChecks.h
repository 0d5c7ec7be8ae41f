#pragma once

#include <QList>
#include <QString>

// The checks that an order 36 names its holder's identity document (the
// cross-field CH2 checks REKV_CHECK_1 to REKV_CHECK_5 of orders 36, 38 and
// 38/1). Versions 20 and 21 write them with opposite conditions.

// Removes the checks: their links from descriptors 80, 81 and 82 and their
// stored texts (every SQL_ID between 'REKV_CHECK_' and 'REKV_CHECK_6').
void DeleteOrder36IdentityChecks();

// Stores the five checks, each "SELECT * from order36 where doc_id = %d and ("
// + holderCondition + " and  (" + the test that the identity field is empty +
// "))" with its description, and links each to the descriptors as CH2, NUM 0.
// The first check uses firstHolderCondition, the others holderCondition.
void AddOrder36IdentityChecks(const QString& firstHolderCondition, const QString& holderCondition,
                              const QList<int>& orderDescIds);
