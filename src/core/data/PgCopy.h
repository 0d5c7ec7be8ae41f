#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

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
