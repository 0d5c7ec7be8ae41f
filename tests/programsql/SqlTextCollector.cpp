#include "SqlTextCollector.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Reads C++ source as a sequence of string literals and what lies between them.
class LiteralReader
{
public:
    explicit LiteralReader(const QString& source) : m_s(source) {}

    // The next string literal from the current position: its value, its line
    // and the source text between the previous literal and it (comments left
    // out). False at the end of the source.
    bool next(QString& value, int& line, QString& between)
    {
        between.clear();
        const qsizetype n = m_s.size();
        while (m_i < n) {
            const QChar c = m_s.at(m_i);
            if (c == QLatin1Char('\n'))
                ++m_line;
            if (c == QLatin1Char('/') && m_i + 1 < n && m_s.at(m_i + 1) == QLatin1Char('/')) {
                while (m_i < n && m_s.at(m_i) != QLatin1Char('\n'))
                    ++m_i;
                between += QLatin1Char(' ');
                continue;
            }
            if (c == QLatin1Char('/') && m_i + 1 < n && m_s.at(m_i + 1) == QLatin1Char('*')) {
                m_i += 2;
                while (m_i < n && !(m_s.at(m_i) == QLatin1Char('*') && m_i + 1 < n && m_s.at(m_i + 1) == QLatin1Char('/'))) {
                    if (m_s.at(m_i) == QLatin1Char('\n'))
                        ++m_line;
                    ++m_i;
                }
                m_i += 2;
                between += QLatin1Char(' ');
                continue;
            }
            if (c == QLatin1Char('\'')) {
                if (isDigitSeparator()) {
                    ++m_i;
                    continue;
                }
                skipQuoted(QLatin1Char('\''));
                between += QLatin1String("' '");
                continue;
            }
            if (c == QLatin1Char('"')) {
                const QString prefix = identifierBefore(m_i);
                line = m_line;
                if (prefix.endsWith(QLatin1Char('R')))
                    value = readRaw();
                else
                    value = readQuoted();
                between.chop(prefix.size());
                return true;
            }
            between += c;
            ++m_i;
        }
        return false;
    }

private:
    // The identifier characters right before position i.
    QString identifierBefore(qsizetype i) const
    {
        qsizetype b = i;
        while (b > 0 && isIdentChar(m_s.at(b - 1)))
            --b;
        return m_s.mid(b, i - b);
    }

    // A quote inside a number (1'000) rather than a character literal (u'x').
    bool isDigitSeparator() const
    {
        const QString before = identifierBefore(m_i);
        return !before.isEmpty() && before.at(0).isDigit();
    }

    void skipQuoted(QChar quote)
    {
        ++m_i;
        while (m_i < m_s.size() && m_s.at(m_i) != quote && m_s.at(m_i) != QLatin1Char('\n')) {
            if (m_s.at(m_i) == QLatin1Char('\\'))
                ++m_i;
            ++m_i;
        }
        ++m_i;
    }

    QString readQuoted()
    {
        QString value;
        ++m_i;
        while (m_i < m_s.size() && m_s.at(m_i) != QLatin1Char('"') && m_s.at(m_i) != QLatin1Char('\n')) {
            QChar c = m_s.at(m_i++);
            if (c == QLatin1Char('\\') && m_i < m_s.size()) {
                c = m_s.at(m_i++);
                switch (c.unicode()) {
                case 'n': c = QLatin1Char('\n'); break;
                case 'r': c = QLatin1Char('\r'); break;
                case 't': c = QLatin1Char('\t'); break;
                case '\n': ++m_line; continue;
                default: break; // \" \\ \' and the rare others stand for themselves
                }
            }
            value += c;
        }
        ++m_i;
        return value;
    }

    QString readRaw()
    {
        const qsizetype open = m_s.indexOf(QLatin1Char('('), m_i);
        const QString close = QLatin1Char(')') + m_s.mid(m_i + 1, open - m_i - 1) + QLatin1Char('"');
        const qsizetype end = m_s.indexOf(close, open);
        const qsizetype stop = end < 0 ? m_s.size() : end;
        const QString value = m_s.mid(open + 1, stop - open - 1);
        m_line += value.count(QLatin1Char('\n'));
        m_i = stop + close.size();
        return value;
    }

    const QString& m_s;
    qsizetype m_i = 0;
    int m_line = 1;
};

// What follows one piece of a text up to the next literal: the constants it
// appends (names defined earlier in the file as literal texts, each after a
// "+") and whether the next literal goes on the same text, which it does when
// nothing but blanks, ")", "+", those constants and the wrappers
// QStringLiteral(, QLatin1String(, QLatin1StringView( lie between.
struct Continuation
{
    QString appended;
    bool joinsNext = false;
    // The next literal follows a comma: the next line of a statement kept as
    // a list of lines (a code edit's SetSQL({...})), or another argument.
    bool afterComma = false;
};

Continuation continuation(const QString& between, const QHash<QString, QString>& constants)
{
    static const QRegularExpression token(
        QStringLiteral(R"(\s+|\)|\+|,|(QStringLiteral|QLatin1String|QLatin1StringView)\s*\(|[A-Za-z_]\w*)"));
    Continuation c;
    bool plus = false;
    qsizetype i = 0;
    while (i < between.size()) {
        const QRegularExpressionMatch m =
            token.match(between, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return c;
        i = m.capturedEnd();
        const QString t = m.captured(0);
        if (t == QLatin1String("+")) {
            plus = true;
        } else if (t == QLatin1String(",")) {
            if (c.afterComma || plus)
                return c;
            c.afterComma = true;
        } else if (t.at(0).isLetter() || t.at(0) == QLatin1Char('_')) {
            if (!m.captured(1).isEmpty())
                continue; // a wrapper
            const auto constant = constants.constFind(t);
            if (!plus || constant == constants.constEnd())
                return c;
            c.appended += *constant;
            plus = false;
        }
    }
    c.joinsNext = true;
    return c;
}

// The name a text is given where it begins: "kName[] = ", "name = QStringLiteral(",
// "QString name(QStringLiteral(".
QString definedName(const QString& before)
{
    static const QRegularExpression definition(
        QStringLiteral(R"((?:\b([A-Za-z_]\w*)\s*(?:\[\s*\])?\s*=|\bQString\s+([A-Za-z_]\w*)\s*[({])\s*)"
                       R"((?:(?:QStringLiteral|QLatin1String|QLatin1StringView)\s*\(\s*)?$)"));
    const QRegularExpressionMatch m = definition.match(before);
    return m.hasMatch() ? m.captured(1) + m.captured(2) : QString();
}

bool beginsStatement(const QString& text)
{
    static const QRegularExpression statement(
        QStringLiteral(R"(^\s*(select\s|insert\s+into\s|update\s+\S+\s+(\w+\s+)?set\s|delete\s+from\s|with\s+(recursive\s+)?\w+(\s*\([^)]*\))?\s+as\s*\())"),
        QRegularExpression::CaseInsensitiveOption);
    return statement.match(text).hasMatch();
}

// A line that goes on a statement begun on an earlier line: it opens with a
// clause, a join, a condition or a parenthesis (a caption beside a statement
// does not).
bool continuesStatement(const QString& text)
{
    static const QRegularExpression clause(
        QStringLiteral(R"(^\s*([(),]|(from|where|and|or|not|order|group|having|join|left|right|inner|full|cross|on|)"
                       R"(union|limit|offset|set|values|case|when|then|else|end|in|exists)\b))"),
        QRegularExpression::CaseInsensitiveOption);
    return clause.match(text).hasMatch();
}

} // namespace

QList<TSourceSqlText> CollectSqlTexts(const QString& file, const QString& source)
{
    QList<TSourceSqlText> texts;
    QHash<QString, QString> constants;
    LiteralReader reader(source);
    QString value, between, text, name;
    int line = 0, textLine = 0;
    bool open = false;
    const auto close = [&] {
        if (!open)
            return;
        if (!name.isEmpty())
            constants.insert(name, text);
        if (beginsStatement(text))
            texts.push_back({file, textLine, text});
        open = false;
    };
    while (reader.next(value, line, between)) {
        if (open) {
            const Continuation c = continuation(between, constants);
            text += c.appended;
            // A statement's lines in a list are one text; a list of anything
            // else, or an argument that is a statement of its own, is not.
            if (c.joinsNext && c.afterComma && beginsStatement(text) && continuesStatement(value)) {
                text += QLatin1Char('\n') + value;
                continue;
            }
            if (c.joinsNext && !c.afterComma) {
                text += value;
                continue;
            }
            close();
        }
        open = true;
        text = value;
        textLine = line;
        name = definedName(between);
    }
    close();
    return texts;
}

QList<TSourceSqlText> CollectSqlTextsUnder(const QString& folder, const QStringList& excludedSubfolders)
{
    const QDir root(folder);
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        const bool excluded = std::any_of(excludedSubfolders.begin(), excludedSubfolders.end(),
                                          [&](const QString& sub) { return relative.startsWith(sub + QLatin1Char('/')); });
        if (!excluded)
            files << relative;
    }
    files.sort();
    QList<TSourceSqlText> texts;
    for (const QString& relative : std::as_const(files)) {
        QFile f(root.filePath(relative));
        if (f.open(QIODevice::ReadOnly))
            texts += CollectSqlTexts(relative, QString::fromUtf8(f.readAll()));
    }
    return texts;
}

TStandIns WithStandIns(const QString& sql, const QString& standIn)
{
    // One place-holder: Qt's %1, C's and Delphi's %s, %d, %0:s, %5.2f, and the
    // bind parameters :name (not a :: cast), ? and $1.
    static const QRegularExpression placeholder(QStringLiteral(
        R"(%(\d+:)?-?\d*(\.\d+)?[sdufgexSDUFGEX](?!\w)|%\d{1,2}|(?<![:\w]):[A-Za-z_]\w*|\?|\$\d+)"));
    // What comes before a place-holder that stands for a name: a relation or a
    // subquery, the column that "set" writes, a column of an insert's list, a
    // qualified name.
    static const QRegularExpression nameBefore(
        QStringLiteral(R"((\b(from|join|into|update|table)\s*\(?|\bset|\binsert\s+into\s+\S+\s*\([^)]*|\.)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // ... or after it: a qualifier or a function's name.
    static const QRegularExpression nameAfter(QStringLiteral(R"(\s*[.(])"));
    QString out;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted literal or name goes as it is, place-holders and all.
            qsizetype end = i + 1;
            while (end < n && sql.at(end) != c)
                ++end;
            out += sql.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += sql.mid(i, stop - i);
            i = stop;
            continue;
        }
        const QRegularExpressionMatch m = placeholder.match(sql, i, QRegularExpression::NormalMatch,
                                                            QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) {
            out += c;
            ++i;
            continue;
        }
        if (nameBefore.match(out).hasMatch() || nameAfter.match(sql, m.capturedEnd(), QRegularExpression::NormalMatch,
                                                                     QRegularExpression::AnchorAtOffsetMatchOption)
                                                         .hasMatch())
            return {sql, true};
        out += standIn;
        i = m.capturedEnd();
    }
    return {out, false};
}
