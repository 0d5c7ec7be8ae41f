#pragma once

#include "TestDatabase.h"

#include <QMap>
#include <QString>

// What a database holds, object by object, in a form that is small enough to
// keep under version control and tells where two databases differ: the plain
// dump of the server's own pg_dump (without owners), cut at its object
// headers, each object's text reduced to a digest. A table's rows are sorted
// before they are digested (the order a table returns them in is no content),
// and their number is kept beside the digest.
//
//   TABLE DATA<TAB>public.control<TAB>12 rows<TAB>9f2c...
//   INDEX<TAB>public.i_documents_doc_date<TAB>0c1e...

// The digest lines of the database, keyed by type and name.
QMap<QString, QString> DumpDigest(const TestServer& server, const QString& database);

// The major version of the server (15 for 15.4).
int ServerMajorVersion(const QSqlDatabase& connection);
