#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// Rows sent to a table in one go with COPY ... FROM STDIN on the calling
// thread's connection (inside its transaction when one is open): the bulk load
// of rows that are many and all new.

// Runs the statement ("copy <table> (<columns>) from stdin") and sends the
// rows, each a line of the COPY text format (CopyTextLine). A refusal raises
// ESqlError as the dataset layer's statements do; a thread without a data
// module raises EAssertionFailed.
void CopyPgRows(const QString& copySql, const QByteArray& rows);

// Appends the value as one field of the COPY text format: \N for NULL (no
// value, a null text), a date-time as "yyyy-MM-dd HH:mm:ss", a date as
// "yyyy-MM-dd", anything else as its text, with backslash, tab, line feed and
// carriage return escaped.
void AppendCopyField(QByteArray& line, const QVariant& value);

// Waits for the COPY statements the calling thread's sender has in flight.
// With raise, their failure is raised as ESqlError (once); without, it is
// left for the sender's next Send or Wait. Nothing without a sender.
void AwaitPgCopyInFlight(bool raise = true);

// COPY statements sent on a thread of their own, so that the caller goes on
// making the next rows while the server takes the last ones. The thread
// works on the calling thread's connection, inside its transaction; while
// statements are in flight, every other statement and transaction step the
// calling thread starts on the data layer first waits for them
// (AwaitPgCopyInFlight), so the connection is never used by two threads at
// once. One sender a thread at a time.
class TPgCopySender
{
public:
    struct TBatch
    {
        QString copySql;
        QByteArray rows;
    };

    TPgCopySender();
    // Waits for what is in flight; a failure not yet raised is dropped (the
    // caller's transaction carries it).
    ~TPgCopySender();
    TPgCopySender(const TPgCopySender&) = delete;
    TPgCopySender& operator=(const TPgCopySender&) = delete;

    // Waits for the batches sent before (raising their failure as ESqlError),
    // then starts these, in their order; the first refused stops the rest.
    void Send(std::vector<TBatch> batches);
    // Waits for the batches in flight and raises their failure.
    void Wait();

private:
    friend void AwaitPgCopyInFlight(bool raise);
    struct TState;
    std::unique_ptr<TState> d;
};
