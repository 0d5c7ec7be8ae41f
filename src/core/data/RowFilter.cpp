/*
 * Turns the text of a row filter into a tree of comparisons joined by And and Or, and judges that
 * tree. ParseRowFilter hands the text to a reader that keeps one position in it; its methods take
 * their piece, move the position past it, and raise EDatabaseError through Fail when the piece
 * does not fit. Holds then walks the tree and leaves the verdict on a comparison to the caller's
 * function.
 */
#include "core/data/RowFilter.h"

#include "core/data/DataSet.h"

#include <algorithm>

namespace {

// A reader of a filter text by recursive descent:
//   or-list  := and-list { "or" and-list }
//   and-list := factor { "and" factor }
//   factor   := "(" or-list ")" | field "in" "(" value { "," value } ")" | comparison
class TFilterReader
{
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit TFilterReader(const QString& text) : m_text(text) {}

    TRowFilterExpr Read()
    {
        TRowFilterExpr expr = OrList();
        // Text left after a complete expression is an error: in "a = 1 b = 2" the reader stops at
        // b.
        SkipBlanks();
        if (m_pos < m_text.size())
            Fail();
        return expr;
    }

private:
    [[noreturn]] void Fail() const
    {
        throw EDatabaseError(QStringLiteral("Неверное условие фильтра: %1").arg(m_text));
    }

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    static bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // Takes the word (any case) when it stands whole at the position.
    bool TakeWord(QLatin1StringView word)
    {
        SkipBlanks();
        const qsizetype end = m_pos + word.size();
        if (end > m_text.size() || QStringView(m_text).mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // Without this check the start of "order" would pass for "or".
        if (end < m_text.size() && IsWordChar(m_text.at(end)))
            return false;
        m_pos = end;
        return true;
    }

    bool TakeChar(QChar c)
    {
        SkipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // A list of one operand collapses to that operand, so the reader makes And and Or nodes only
    // with two operands or more, and "((a = 1))" becomes a plain comparison.
    static TRowFilterExpr Joined(TRowFilterExpr::TKind kind, std::vector<TRowFilterExpr> operands)
    {
        if (operands.size() == 1)
            return std::move(operands.front());
        TRowFilterExpr e;
        e.kind = kind;
        e.operands = std::move(operands);
        return e;
    }

    // Taking whole and-lists as operands is what makes "and" bind tighter: "a = 1 or b = 2 and c =
    // 3" gives Or(a = 1, And(b = 2, c = 3)).
    TRowFilterExpr OrList()
    {
        std::vector<TRowFilterExpr> operands;
        operands.push_back(AndList());
        while (TakeWord(QLatin1StringView("or")))
            operands.push_back(AndList());
        return Joined(TRowFilterExpr::Or, std::move(operands));
    }

    TRowFilterExpr AndList()
    {
        std::vector<TRowFilterExpr> operands;
        operands.push_back(Factor());
        while (TakeWord(QLatin1StringView("and")))
            operands.push_back(Factor());
        return Joined(TRowFilterExpr::And, std::move(operands));
    }

    TRowFilterExpr Factor()
    {
        if (TakeChar(QLatin1Char('('))) {
            TRowFilterExpr inner = OrList();
            if (!TakeChar(QLatin1Char(')')))
                Fail();
            return inner;
        }
        const QString field = FieldName();
        if (TakeWord(QLatin1StringView("in")))
            return InList(field);
        TRowFilterExpr e;
        e.kind = TRowFilterExpr::Comparison;
        e.condition.field = field;
        e.condition.op = Operator();
        Value(e.condition);
        return e;
    }

    // The list of "field in (...)": the field equals one of the values.
    TRowFilterExpr InList(const QString& field)
    {
        if (!TakeChar(QLatin1Char('(')))
            Fail();
        std::vector<TRowFilterExpr> operands;
        do {
            TRowFilterExpr e;
            e.kind = TRowFilterExpr::Comparison;
            e.condition.field = field;
            // Must be set before Value runs, which reads the operator to decide on wildcards and
            // NULL; with "=" a "*" in a listed text works as a pattern too.
            e.condition.op = QStringLiteral("=");
            Value(e.condition);
            // Value accepts NULL after "=", so the list has to refuse it itself.
            if (e.condition.kind == TRowFilterCondition::Null)
                Fail();
            operands.push_back(std::move(e));
        } while (TakeChar(QLatin1Char(',')));
        if (!TakeChar(QLatin1Char(')')))
            Fail();
        // "a in (3, 7)" becomes Or(a = 3, a = 7), and "a in (3)" a single comparison.
        return Joined(TRowFilterExpr::Or, std::move(operands));
    }

    // The text up to the closing character; a doubled closing character stands for itself.
    QString Enclosed(QChar close, bool doubling)
    {
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c != close) {
                out += c;
                continue;
            }
            if (doubling && m_pos < m_text.size() && m_text.at(m_pos) == close) {
                out += c;
                ++m_pos;
                continue;
            }
            return out;
        }
        Fail();
    }

    QString FieldName()
    {
        SkipBlanks();
        // The bare-name branch reads the character at m_pos, so the end of the text must be ruled
        // out first.
        if (m_pos >= m_text.size())
            Fail();
        QString name;
        if (TakeChar(QLatin1Char('[')))
            name = Enclosed(QLatin1Char(']'), false);
        else if (TakeChar(QLatin1Char('"')))
            name = Enclosed(QLatin1Char('"'), false);
        else {
            const qsizetype start = m_pos;
            if (m_text.at(m_pos).isDigit())
                Fail();
            while (m_pos < m_text.size() && IsWordChar(m_text.at(m_pos)))
                ++m_pos;
            name = m_text.mid(start, m_pos - start);
        }
        if (name.trimmed().isEmpty())
            Fail();
        return name;
    }

    QString Operator()
    {
        SkipBlanks();
        // Two-character operators come first: were "<" tried before "<=", the "=" would be left
        // for Value to fail on.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            const QLatin1StringView v(op);
            if (QStringView(m_text).mid(m_pos).startsWith(v)) {
                m_pos += v.size();
                return QString(v);
            }
        }
        Fail();
    }

    // The value of a comparison whose field and operator are read.
    void Value(TRowFilterCondition& c)
    {
        SkipBlanks();
        if (TakeChar(QLatin1Char('\''))) {
            c.kind = TRowFilterCondition::Text;
            c.text = Enclosed(QLatin1Char('\''), true);
            c.wildcard = (c.op == QLatin1String("=") || c.op == QLatin1String("<>")) && c.text.contains(QLatin1Char('*'));
            return;
        }
        if (TakeWord(QLatin1StringView("null"))) {
            if (c.op != QLatin1String("=") && c.op != QLatin1String("<>"))
                Fail();
            c.kind = TRowFilterCondition::Null;
            return;
        }
        const qsizetype start = m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('-'))
            ++m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
            ++m_pos;
        // A letter right after the digits is refused, so "12abc" and "1e5" are errors.
        if (m_pos < m_text.size() && IsWordChar(m_text.at(m_pos)))
            Fail();
        bool ok = false;
        c.kind = TRowFilterCondition::Number;
        c.number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            Fail();
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

void TRowFilterExpr::ForEachCondition(const std::function<void(const TRowFilterCondition&)>& f) const
{
    if (kind == Comparison)
        f(condition);
    for (const TRowFilterExpr& e : operands)
        e.ForEachCondition(f);
}

bool TRowFilterExpr::Holds(const std::function<bool(const TRowFilterCondition&)>& holds) const
{
    switch (kind) {
    case None:
        return true;
    case Comparison:
        return holds(condition);
    case And:
        // all_of and any_of stop at the first operand that decides, so holds may not be called for
        // every comparison.
        return std::all_of(operands.begin(), operands.end(), [&](const TRowFilterExpr& e) { return e.Holds(holds); });
    case Or:
        return std::any_of(operands.begin(), operands.end(), [&](const TRowFilterExpr& e) { return e.Holds(holds); });
    }
    return false;
}

TRowFilterExpr ParseRowFilter(const QString& filter)
{
    if (filter.trimmed().isEmpty())
        return {};
    return TFilterReader(filter).Read();
}

// Splits the pattern at "*": the first piece must open the text, the last must close it, and the
// middle ones are found in order, each at its leftmost place after the one before.
bool MatchesWildcard(const QString& text, const QString& pattern)
{
    const QStringList pieces = pattern.split(QLatin1Char('*'));
    if (pieces.size() == 1)
        return text.compare(pattern, Qt::CaseInsensitive) == 0;
    if (!text.startsWith(pieces.first(), Qt::CaseInsensitive))
        return false;
    qsizetype pos = pieces.first().size();
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        const qsizetype found = text.indexOf(pieces.at(i), pos, Qt::CaseInsensitive);
        if (found < 0)
            return false;
        pos = found + pieces.at(i).size();
    }
    const QString& last = pieces.last();
    // The length check keeps the last piece from overlapping what is already matched: for "aba"
    // and "ab*ba" pos is 2, one character is left, and the two of "ba" do not fit.
    return text.size() - pos >= last.size() && text.endsWith(last, Qt::CaseInsensitive);
}
