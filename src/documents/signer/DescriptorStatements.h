#pragma once

#include <QString>

#include <memory>

class TKVBQuery;

// A statement stored for an order descriptor (sqls.SQL_str) opened for one
// document: its "%d" takes the document id, and the text runs as it stands
// (a colon is never taken for a parameter). The caller owns the query.
std::unique_ptr<TKVBQuery> OpenDescriptorStatement(const QString& statement, int docId);
