/*
 * Turns rows into tab-separated COPY lines held in memory and passes them to a sending thread in
 * lots. Put looks up the layout of a row, which names the buffer its line is appended to. Once the
 * bytes held reach the limit, SendHeld empties the buffers in order of table rank and hands the
 * lot over. Flush has to follow the last Put, since it sends the remainder and waits for the
 * sender.
 */
#include "ownerlists/unloader/CopyRowSink.h"

#include "core/data/PgCopy.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

TCopyRowSink::TCopyRowSink(qsizetype flushBytes) : FFlushBytes(flushBytes)
{
}

TCopyRowSink::~TCopyRowSink() = default;

namespace {

bool SameColumns(const std::vector<QString>& columns, const std::vector<std::pair<QString, QVariant>>& values)
{
    // Equal sizes are needed before the loop, which indexes both lists with the same i.
    if (columns.size() != values.size())
        return false;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != values[i].first)
            return false;
    return true;
}

} // namespace

// The reference points into FLayouts and is good only until the next new layout is added, so Put
// uses it at once.
const TCopyRowSink::TLayout& TCopyRowSink::LayoutOf(const TOwnerListRow& row)
{
    const auto& values = row.Values();
    for (const TLayout& layout : FLayouts)
        if (layout.table == row.Table() && SameColumns(layout.columns, values))
            return layout;
    TLayout layout;
    layout.table = row.Table();
    // The key holds only the kept columns: table t with columns A and B, where t lacks B, gives
    // "t,A". Layouts that differ only in dropped columns therefore share one buffer.
    QString key = layout.table;
    for (const auto& [name, value] : values) {
        const bool kept = OwnerListTableHasColumn(layout.table, name);
        layout.columns.push_back(name);
        layout.kept.push_back(kept);
        if (kept)
            key += QLatin1Char(',') + name;
    }
    // A key no longer than the table name means that no column was kept; buffer stays -1 and Put
    // drops such rows.
    if (key.size() > layout.table.size())
        layout.buffer = BufferOf(layout.table, key);
    FLayouts.push_back(std::move(layout));
    return FLayouts.back();
}

int TCopyRowSink::BufferOf(const QString& table, const QString& key)
{
    auto found = FBufferOf.find(key);
    if (found != FBufferOf.end())
        return *found;
    // The rank is the number of tables met before this one: 0 for the first, 1 for the second.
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
    return *FBufferOf.insert(key, int(FBuffers.size()) - 1);
}

void TCopyRowSink::Put(const TOwnerListRow& row)
{
    const TLayout& layout = LayoutOf(row);
    if (layout.buffer < 0)
        return;
    // The line goes straight into its buffer.
    QByteArray& lines = FBuffers[size_t(layout.buffer)].lines;
    const qsizetype before = lines.size();
    const auto& values = row.Values();
    bool first = true;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!layout.kept[i])
            continue;
        // The flag is needed because leading columns may be dropped, so i == 0 does not mark the
        // first field written.
        if (!first)
            lines += '\t';
        first = false;
        AppendCopyField(lines, values[i].second);
    }
    lines += '\n';
    // The count runs over all buffers together, so the limit applies to their sum.
    FHeld += lines.size() - before;
    if (FHeld >= FFlushBytes)
        SendHeld();
}

void TCopyRowSink::SendHeld()
{
    std::vector<size_t> order(FBuffers.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Positions are sorted, not FBuffers itself, because the layouts and FBufferOf refer to
    // buffers by index.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return FBuffers[a].tableRank < FBuffers[b].tableRank; });
    std::vector<TPgCopySender::TBatch> batches;
    for (const size_t i : order) {
        TBuffer& buffer = FBuffers[i];
        if (buffer.lines.isEmpty())
            continue;
        // Taken out first: a refused copy must not be sent again.
        batches.push_back({buffer.copySql, std::move(buffer.lines)});
        buffer.lines = QByteArray();
    }
    FHeld = 0;
    if (batches.empty())
        return;
    if (!FSender)
        FSender = std::make_unique<TPgCopySender>();
    FSender->Send(std::move(batches));
}

void TCopyRowSink::Flush()
{
    SendHeld();
    if (!FSender)
        return;
    // The sender goes with its last rows, so that no other sink of the
    // thread finds it in flight.
    const std::unique_ptr<TPgCopySender> sender = std::move(FSender);
    // The sender is already out of FSender, so it is destroyed even if Wait throws.
    sender->Wait();
}
