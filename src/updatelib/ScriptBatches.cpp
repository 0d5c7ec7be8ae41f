#include "updatelib/ScriptBatches.h"

#include "updatelib/UpdateContext.h"

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The two letters at pos are a separator unless they are part of a word.
bool isSeparatorAt(const QString& text, qsizetype pos)
{
    if (pos > 0) {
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

void ForEachScriptBatch(const QString& script, const std::function<void(const QString&)>& execute)
{
    QString rest = script;
    QString batch;
    QString separator;
    qsizetype from = 0;
    while (!rest.trimmed().isEmpty()) {
        const qsizetype pos = rest.indexOf(QLatin1String("go"), from, Qt::CaseInsensitive);
        if (pos >= 0 && !isSeparatorAt(rest, pos)) {
            from = pos + 2;
            continue;
        }
        if (pos < 0) {
            batch += rest;
            rest.clear();
        } else {
            batch += rest.left(pos);
            separator = rest.mid(pos, 2);
            rest = rest.mid(pos + 2);
        }
        from = 0;
        try {
            execute(batch);
            batch.clear();
            separator.clear();
        } catch (const Exception& e) {
            if (rest.trimmed().isEmpty()) {
                const auto* sqlError = dynamic_cast<const EUpdateSqlError*>(&e);
                throw EUpdateSqlError(QStringLiteral("Ошибка: ") + e.message(),
                                      sqlError ? sqlError->sqlState() : QString());
            }
            batch += separator;
            separator.clear();
        }
    }
}
