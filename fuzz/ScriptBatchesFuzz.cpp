// The script batch splitter: the input is a script (UTF-8). The executor fails
// every batch with an odd number of apostrophes (a string cut by a "go"), as a
// server would. Every batch handed over must be the script's own text, each
// starting where the last one that ran ended (after its separator), and a run
// that ends without an error must have handed over the whole script.

#include "FuzzSupport.h"

#include "updatelib/ScriptBatches.h"
#include "updatelib/UpdateContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype start = 0; // where the next batch begins: the end of the last one that ran, past its "go"
    int handed = 0;
    bool raised = false;
    try {
        ForEachScriptBatch(script, [&](const QString& batch) {
            if (++handed > script.size() + 1)
                fuzz::Fail(QStringLiteral("more batches than characters"));
            if (QStringView(script).mid(start, batch.size()) != batch)
                fuzz::Fail(QStringLiteral("a batch that is not the script's text at %1").arg(start));
            if (batch.count(QLatin1Char('\'')) % 2 != 0)
                throw EUpdateSqlError(QStringLiteral("unterminated string"), QStringLiteral("42601"));
            start += batch.size() + 2;
        });
    } catch (const EUpdateSqlError&) {
        raised = true;
    }
    if (!raised && !QStringView(script).mid(std::min(start, script.size())).trimmed().isEmpty())
        fuzz::Fail(QStringLiteral("text after %1 never ran").arg(start));
    return 0;
}
