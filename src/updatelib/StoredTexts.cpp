/*
 * Decides, record by record, whether a text held in the database may be replaced, by comparing
 * SHA-256 digests rather than the texts themselves. A TStoredTexts object loads the digests kept
 * for one kind, plus those listed in a resource for earlier builds; Fate weighs a row read by
 * ReadRowTexts or ReadKeyedTexts against both. Remember only collects new digests in memory, so
 * Save must follow for a later run to recognise them. Queries go through the shared update query,
 * so an update context must be open.
 */
#include "updatelib/StoredTexts.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace {

const QString kTable = QStringLiteral("zelt_stored_texts");

// The earlier builds' digests of the kind, by key.
QHash<QString, QStringList> earlierDigests(const QString& kind)
{
    QHash<QString, QStringList> digests;
    // A line that does not split into exactly three fields, a blank one included, is skipped;
    // several lines for one key add up to a list.
    const QString text = LoadScriptResource(QStringLiteral("closing/EARLIER_TEXTS"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.trimmed().split(QLatin1Char('\t'));
        if (fields.size() == 3 && fields.at(0) == kind)
            digests[fields.at(1).toLower()] << fields.at(2);
    }
    return digests;
}

} // namespace

QString StoredTextDigest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The server does the hashing, so the texts themselves never travel. A NULL is hashed as empty
// bytes and flagged unwritten.
TRowTexts ReadRowTexts(const QString& table, const QString& keyExpression, const QString& bytesExpression,
                       const QString& condition)
{
    // A short value is looked at as text: blanks or the marker alone count as no text.
    const QString sql =
        QStringLiteral("select k, b is null or (octet_length(b) <= 64 and btrim(encode(b, 'escape'), e' \\t\\r\\n') in "
                       "('', %1)), encode(sha256(coalesce(b, ''::bytea)), 'hex') from (select lower((%2)::text) as k, "
                       "%3 as b from %4%5) r")
            .arg(SqlLiteral(QString::fromLatin1(kCatalogTextNotWritten)), keyExpression, bytesExpression,
                 SqlName(table), condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
    return ReadKeyedTexts(sql);
}

// Should two rows give the same key, the later one replaces the earlier.
TRowTexts ReadKeyedTexts(const QString& select)
{
    TRowTexts rows;
    QSqlQuery& q = OpenQuery(select);
    while (q.next())
        rows.insert(q.value(0).toString(), {q.value(1).toBool(), q.value(2).toString()});
    CloseQuery();
    return rows;
}

TTextFate DecideTextFate(const TRowText& now, const QString& wanted, const QString& stored, const QStringList& earlier)
{
    if (now.digest == wanted)
        return TTextFate::Same;
    if (now.unwritten)
        return TTextFate::Write;
    // A kept digest outranks the earlier builds' list: with A stored, a row holding B is kept even
    // if B is in that list. The list counts only when nothing is stored.
    if (!stored.isEmpty())
        return now.digest == stored ? TTextFate::Write : TTextFate::Keep;
    return earlier.contains(now.digest) ? TTextFate::Write : TTextFate::Keep;
}

TStoredTexts::TStoredTexts(const QString& kind, const QString& earlierKind)
    : m_kind(kind), m_earlier(earlierDigests(earlierKind.isEmpty() ? kind : earlierKind))
{
    if (!TableExists(kTable))
        return;
    QSqlQuery& q = OpenQuery(QStringLiteral("select record_key, digest from %1 where kind = %2").arg(kTable, SqlLiteral(kind)));
    while (q.next())
        m_kept.insert(q.value(0).toString(), q.value(1).toString());
    CloseQuery();
}

TTextFate TStoredTexts::Fate(const QString& key, const TRowText& now, const QString& wanted,
                             const QString& earlierKey) const
{
    // A key with no kept digest yields an empty string, which DecideTextFate takes as nothing
    // stored.
    return DecideTextFate(now, wanted, m_kept.value(key.toLower()),
                          m_earlier.value((earlierKey.isEmpty() ? key : earlierKey).toLower()));
}

void TStoredTexts::Remember(const QString& key, const QString& digest)
{
    m_remembered.insert(key.toLower(), digest);
}

void TStoredTexts::Save()
{
    QStringList rows;
    for (auto it = m_remembered.cbegin(); it != m_remembered.cend(); ++it)
        if (m_kept.value(it.key()) != it.value())
            rows << QStringLiteral("(%1, %2, '%3')").arg(SqlLiteral(m_kind), SqlLiteral(it.key()), it.value());
    // When every digest matches what is kept, the table is neither created nor written.
    if (rows.isEmpty())
        return;
    ExecuteIfNotExists(QStringLiteral("create table %1 (kind text not null, record_key text not null, "
                                      "digest text not null, primary key (kind, record_key))")
                           .arg(kTable));
    // The same order on every run, so that two runs write alike.
    rows.sort();
    // One insert may not update the same row twice; the hash holds each key once, so the rows
    // cannot collide.
    ExecuteStatement(QStringLiteral("insert into %1 (kind, record_key, digest) values %2 on conflict (kind, record_key) "
                                    "do update set digest = excluded.digest")
                         .arg(kTable, rows.join(QStringLiteral(", "))));
    // Fate and a repeated Save on this object then work from the new digests without reading the
    // table again.
    for (auto it = m_remembered.cbegin(); it != m_remembered.cend(); ++it)
        m_kept.insert(it.key(), it.value());
    m_remembered.clear();
}

void LogKeptTexts(const QString& what, int kept)
{
    if (kept > 0)
        LogLine(QStringLiteral("[предупреждение] %1, текст которых в базе данных не известен программе (изменён "
                               "пользователем или записан прежней сборкой), оставлено как было: %2.")
                    .arg(what)
                    .arg(kept));
}
