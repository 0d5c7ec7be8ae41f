#pragma once

#include "ownerlists/unloader/OwnerListRow.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class TPgCopySender;

// The sink of a big load: rows are kept, per table and set of columns, as
// lines of the COPY text format and sent with COPY ... FROM STDIN on the
// thread's connection (inside the load's transaction) once the lines held
// reach a fixed size, and at Flush; so the memory a load holds does not grow
// with the file. The lines go on a sending thread while the next ones are
// made (at most one lot in flight), and Flush waits for them all. The buffers go tables of masters first (in the order their
// first rows came), so that a row's master is always there before it.
// Columns a table lacks are left out, as the bound insert leaves them out.
// Rows not yet sent when the sink is destroyed are dropped: a load that
// failed sends nothing more (a lot already in flight is waited for).
class TCopyRowSink : public TOwnerListRowSink
{
public:
    explicit TCopyRowSink(qsizetype flushBytes = 4 * 1024 * 1024);
    ~TCopyRowSink() override;

    void Put(const TOwnerListRow& row) override;
    void Flush() override;

private:
    struct TBuffer
    {
        int tableRank = 0;
        QString copySql;
        QByteArray lines;
    };
    // The columns of rows as a block makes them (a table and its column
    // names in order), with those the table has and the buffer they go to:
    // found again for each row by comparing names, without building a key.
    struct TLayout
    {
        QString table;
        std::vector<QString> columns;
        std::vector<bool> kept;
        int buffer = -1; // -1: the table has none of the columns
    };

    const TLayout& LayoutOf(const TOwnerListRow& row);
    void SendHeld();
    int BufferOf(const QString& table, const QString& key);

    const qsizetype FFlushBytes;
    qsizetype FHeld = 0;
    std::vector<TBuffer> FBuffers;
    std::vector<TLayout> FLayouts;
    QHash<QString, int> FBufferOf; // table and columns -> buffer
    QHash<QString, int> FTableRank;
    std::unique_ptr<TPgCopySender> FSender;
};
