#pragma once

#include <QStringList>

// The tables the depository's directory updates may write, as rows of
// distr_center_tables for the centre "KVB": the directory updater asks the
// same table for every centre, the depository included, so a table without
// its row is never written by an update. The depository sends its
// securities, participants and their transit certificates, its own signature
// keys, certificates and revocation lists, the document-type codes, the
// PARTAD dictionaries, the classifiers of countries, currencies and regions,
// and the collateral, income-refund and economic-activity dictionaries.
//
// A closing step of every update run that reaches the version the table is
// written for: a missing row is added (only for a table the schema has), a
// row that is there is kept, nothing is removed. A second run changes nothing.
void GrantDepositoryUpdateTables();

// The tables named, in the order the rows are added.
const QStringList& DepositoryUpdateTables();

// Raised whenever what GrantDepositoryUpdateTables adds changes, so that the
// resources' digest changes and databases already at the program's version
// take it at their next start.
constexpr int kDepositoryUpdateTablesRevision = 1;
