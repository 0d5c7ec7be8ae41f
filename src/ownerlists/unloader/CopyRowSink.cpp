#include "ownerlists/unloader/CopyRowSink.h"

#include "core/data/PgCopy.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

TCopyRowSink::TCopyRowSink(qsizetype flushBytes) : FFlushBytes(flushBytes)
{
}

void TCopyRowSink::Put(const TOwnerListRow& row)
{
    const QString& table = row.Table();
    QString key = table;
    FLine.clear();
    bool first = true;
    for (const auto& [name, value] : row.Values()) {
        if (!OwnerListTableHasColumn(table, name))
            continue;
        key += QLatin1Char(',') + name;
        if (!first)
            FLine += '\t';
        first = false;
        AppendCopyField(FLine, value);
    }
    if (first)
        return;
    FLine += '\n';
    auto found = FBufferOf.find(key);
    if (found == FBufferOf.end()) {
        auto rank = FTableRank.find(table);
        if (rank == FTableRank.end())
            rank = FTableRank.insert(table, int(FTableRank.size()));
        TBuffer buffer;
        buffer.tableRank = *rank;
        // The names as the file's blocks spell them; "index" is an ordinary
        // name to PostgreSQL only when quoted.
        QStringList columns = key.split(QLatin1Char(','));
        columns.removeFirst();
        for (QString& column : columns)
            column = QLatin1Char('"') + column.toLower() + QLatin1Char('"');
        buffer.copySql = QStringLiteral("copy %1 (%2) from stdin").arg(table, columns.join(QStringLiteral(", ")));
        FBuffers.push_back(std::move(buffer));
        found = FBufferOf.insert(key, int(FBuffers.size()) - 1);
    }
    FBuffers[size_t(*found)].lines += FLine;
    FHeld += FLine.size();
    if (FHeld >= FFlushBytes)
        Flush();
}

void TCopyRowSink::Flush()
{
    std::vector<size_t> order(FBuffers.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return FBuffers[a].tableRank < FBuffers[b].tableRank; });
    for (const size_t i : order) {
        TBuffer& buffer = FBuffers[i];
        if (buffer.lines.isEmpty())
            continue;
        // Taken out first: a refused copy must not be sent again.
        const QByteArray lines = std::move(buffer.lines);
        buffer.lines = QByteArray();
        FHeld -= lines.size();
        CopyPgRows(buffer.copySql, lines);
    }
    FHeld = 0;
}
