#pragma once

#include <QString>
#include <QVariant>

class TDU;
class TKVBQuery;

// A pooled query of the calling thread's module (DU) for one scope, given
// back when the scope ends, however it ends.
class TPooledQuery
{
public:
    TPooledQuery();
    ~TPooledQuery();
    TPooledQuery(const TPooledQuery&) = delete;
    TPooledQuery& operator=(const TPooledQuery&) = delete;

    // The query opened anew on the statement with its values bound as P0, P1 ...
    TKVBQuery& Open(const QString& sql, const QVariantList& values);
    // The query as it stands.
    TKVBQuery& Query() const;

private:
    TDU& m_du;
    int m_index;
};
