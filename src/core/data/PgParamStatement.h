#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// Runs one statement on the calling thread's connection (inside its transaction
// when one is open) through the client library, with the parameters $1, $2 ...
// sent as they are: a byte array as binary bytea, NULL for no value or a null
// text or byte array (as the driver binds them), anything else as its text. A
// large body so travels at its own size, where the driver's text form escapes
// it to twice its size, and nothing of it comes back. Answers the first column
// of the first row the statement returns, as text (an invalid variant when it
// returns none or NULL). A refusal raises ESqlError as the dataset layer's
// statements do; a thread without a data module raises EAssertionFailed.
QVariant ExecPgStatement(const QString& sql, const QVariantList& values);
