#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QByteArray;

// The texts the closing steps write into rows (print forms, style sheets,
// templates, schemas, help pages, category list queries, catalog statements)
// as the program stored them. Per record, table zelt_stored_texts keeps the
// digest of the text the program wrote there, so that a later build tells its
// own text, which it may replace, from one a user changed, which it keeps.
// A record is named by its kind (the table and column it lives in,
// "rpt_templates.rpt_template") and its key in lower case.

// The digest of a text as stored: the hex SHA-256 of its bytes (the text of a
// text column in UTF-8).
QString StoredTextDigest(const QByteArray& bytes);

// What a row holds now.
struct TRowText
{
    // NULL, empty, blanks only, or the marker of a catalog text not written yet.
    bool unwritten = false;
    // The digest of what it holds: StoredTextDigest of its bytes (a category
    // has its own digest, CategoryDigest).
    QString digest;
};
// By lower-case key.
using TRowTexts = QHash<QString, TRowText>;

// What the rows of a select hold: each row of it gives the key, whether the
// row is unwritten (true or false) and the digest.
TRowTexts ReadKeyedTexts(const QString& select);
// What the rows of the table hold, in one query: keyExpression gives the key,
// bytesExpression the bytes (a bytea expression: the column itself, or
// convert_to(column, 'UTF8') for text); condition, when given, picks the rows.
TRowTexts ReadRowTexts(const QString& table, const QString& keyExpression, const QString& bytesExpression,
                       const QString& condition = QString());

enum class TTextFate {
    Same,  // the row holds this build's text already
    Write, // it may take this build's text
    Keep,  // it holds a text of somebody else's: it stays
};

// What becomes of a row that holds `now`, where this build's text has the
// digest `wanted`: it may take it when it holds no text, or the text the
// program stored there (`stored`, when a digest is kept for the record;
// otherwise one of `earlier`, the texts earlier builds held for it).
TTextFate DecideTextFate(const TRowText& now, const QString& wanted, const QString& stored,
                         const QStringList& earlier);

// The digests of one kind of record: those kept in the database, the earlier
// builds' ones (the resource "closing/EARLIER_TEXTS", lines of a kind, a key
// and a digest between tabs), and what a closing step records in their place.
class TStoredTexts
{
public:
    // Reads the kept digests of the kind (none while the table is missing);
    // the earlier builds' texts are those listed under earlierKind (the kind
    // itself when empty: by record; "printforms": by the resource's name).
    explicit TStoredTexts(const QString& kind, const QString& earlierKind = QString());

    // DecideTextFate for the record; earlierKey names its earlier texts when
    // they are not listed by the record's key.
    TTextFate Fate(const QString& key, const TRowText& now, const QString& wanted,
                   const QString& earlierKey = QString()) const;
    // The record holds the program's text of that digest now.
    void Remember(const QString& key, const QString& digest);
    // Writes what was remembered, making the table when it is missing.
    void Save();

private:
    QString m_kind;
    QHash<QString, QString> m_kept;
    QHash<QString, QStringList> m_earlier;
    QHash<QString, QString> m_remembered;
};

// The protocol's warning that so many records of the kind (what, in the
// genitive plural: "Печатных форм") hold a text the program does not know and
// were left as they are; nothing for none.
void LogKeptTexts(const QString& what, int kept);
