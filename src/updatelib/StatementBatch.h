#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

// The statements of a registration, sent to the server as one unit: one text,
// one round trip, run in the order they were added, each with the tolerance it
// was added with. Plain statements travel as they are (the server parses and
// plans them as it would one by one); those that need PL/pgSQL (a duplicate
// tolerated, a block) travel in DO blocks, one for each run of them. Should the unit fail, the savepoint of the
// update context (or, outside a transaction, the unit's own atomicity) undoes
// all of it, and the statements run once more one by one through the runners
// of the update context: what stays and what is raised, with its text, is then
// exactly what running them one by one gives. Only statements that return no
// rows belong in a batch.
class TStatementBatch
{
public:
    // What the statements may do to the schema is told to the schema probes
    // by whoever adds them (the update context keeping its statements): the
    // unit that sends them then makes the probes forget nothing more.
    enum TSchemaEffects { seToldWhenRun, seToldWhenAdded };
    explicit TStatementBatch(TSchemaEffects effects = seToldWhenRun)
        : m_effects(effects)
    {
    }

    // ExecuteStatement of the text (one statement or several).
    void Statement(const QString& sql);
    void StatementFmt(const QString& format, const QVariantList& args);
    // Statements (or none) that change rows only, where running them one by
    // one means more than running them: should the unit fail, replay runs in
    // their place (a check that raises, a message of its own).
    void Replayed(const QString& sql, std::function<void()> replay);
    // ExecuteInsertOrUpdate of the two texts: the insert, and on a duplicate
    // key the update, or nothing when the update is empty.
    void InsertOrUpdate(const QString& insertSql, const QString& updateSql);
    void InsertOrUpdateFmt(const QString& insertFormat, const QVariantList& insertArgs, const QString& updateFormat,
                           const QVariantList& updateArgs);
    void InsertOrUpdateSameArgs(const QString& insertFormat, const QString& updateFormat, const QVariantList& args);
    // A piece of PL/pgSQL that does what replay does one statement at a time
    // (and raises where replay would raise). Without PL/pgSQL, replay runs in
    // its place between the units before and after it. With leavesSchema the
    // piece only reads and changes rows.
    void Block(const QString& plpgsql, std::function<void()> replay, bool leavesSchema = false);
    // Something to do in its place among the statements (a protocol line): after
    // the unit it belongs to, or, when the statements run one by one, between them.
    void Note(std::function<void()> action);

    bool IsEmpty() const { return m_entries.empty(); }
    // How long the statements' text is, in characters.
    qsizetype TextSize() const { return m_textSize; }
    // Runs what was added, then empties the batch; raises what running the
    // statements one by one raises. Statements of the update context run one
    // by one meanwhile (TExactStatements).
    void Run();

    // The statements as one text that may travel in front of another (ending
    // in a line feed): when they make one unit (no entry runs alone) whose
    // effects on the schema were told when added. Empty otherwise.
    QString UnitText() const;
    // After UnitText ran whole: shows the notes, in order, and empties the batch.
    void UnitRan();
    // After UnitText failed and was undone: runs every entry one by one,
    // raising what they raise, and empties the batch.
    void RunOneByOne();

private:
    struct Entry
    {
        enum Kind { Sql, Alone, Note };
        Kind kind;
        QString plpgsql;
        // plpgsql is plain SQL, which runs as well outside PL/pgSQL.
        bool plain = false;
        std::function<void()> replay;
        // The entry cannot change the schema (LeavesSchemaAsItIs).
        bool leavesSchema = false;
    };
    // One text of the statements and then the notes, or, should it fail
    // (or hold one statement only), every entry one by one.
    // What was added, leaving the batch empty (and its text size nothing).
    std::vector<Entry> takeEntries();
    void runUnit(std::vector<Entry>::const_iterator from, std::vector<Entry>::const_iterator to) const;
    // LeavesSchemaAsItIs, where the unit is to tell the schema probes.
    bool leavesSchema(const QString& sql) const;
    // The statements of the entries as one text, how many, and whether they all leave the schema.
    static QString unitText(std::vector<Entry>::const_iterator from, std::vector<Entry>::const_iterator to,
                            int& statements, bool& leavesSchema);

    // Adds the entry and counts its text.
    void add(Entry entry);

    TSchemaEffects m_effects;
    std::vector<Entry> m_entries;
    qsizetype m_textSize = 0;
};

// The DO block that runs the PL/pgSQL statements (each ending in ";"), under a
// dollar-quote tag that the statements do not contain.
QString PlpgsqlUnit(const QString& body);
