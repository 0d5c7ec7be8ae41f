#include "updatelib/ScriptBatches.h"

#include "updatelib/UpdateContext.h"

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The two letters at pos are a separator unless they are part of a word. The
// text before them counts from restStart only: what came before it was cut off
// at the previous separator.
bool isSeparatorAt(const QString& text, qsizetype restStart, qsizetype pos)
{
    if (pos > restStart) {
        const QChar before = text.at(pos - 1);
        if (isWordChar(before) || before == QLatin1Char('['))
            return false;
    }
    if (pos + 2 < text.size()) {
        const QChar after = text.at(pos + 2);
        if (isWordChar(after) || after == QLatin1Char(']'))
            return false;
    }
    return true;
}

} // namespace

// One pass over the script: positions into it mark the batch being built and the
// text not yet split, so that no step copies or rescans what lies behind it.
void ForEachScriptBatch(const QString& script, const std::function<void(const QString&)>& execute)
{
    qsizetype lastText = script.size() - 1; // the last character that is not white space
    while (lastText >= 0 && script.at(lastText).isSpace())
        --lastText;
    qsizetype batchStart = 0; // the batch runs from here (a failed one grows over its separator) ...
    qsizetype restStart = 0;  // ... to the next separator found from here
    qsizetype from = 0;
    while (restStart <= lastText) {
        const qsizetype pos = script.indexOf(QLatin1String("go"), from, Qt::CaseInsensitive);
        if (pos >= 0 && !isSeparatorAt(script, restStart, pos)) {
            from = pos + 2;
            continue;
        }
        const qsizetype batchEnd = pos < 0 ? script.size() : pos;
        restStart = pos < 0 ? script.size() : pos + 2;
        from = restStart;
        try {
            execute(script.mid(batchStart, batchEnd - batchStart));
            batchStart = restStart;
        } catch (const Exception& e) {
            if (restStart > lastText) {
                const auto* sqlError = dynamic_cast<const EUpdateSqlError*>(&e);
                throw EUpdateSqlError(QStringLiteral("Ошибка: ") + e.message(),
                                      sqlError ? sqlError->sqlState() : QString());
            }
            // The failed batch, its separator and the next piece are tried as one.
        }
    }
}
