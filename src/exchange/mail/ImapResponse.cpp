#include "exchange/mail/ImapResponse.h"

#include "exchange/mail/MailConnection.h"
#include "exchange/mail/MailErrors.h"

#include <QTimeZone>

namespace {

// The largest literal taken from a server: a message beyond it is refused.
constexpr qint64 kMaxLiteral = qint64(1) << 30;

// The size of the literal announced at the end of a line ("{123}" or "{123+}"), or -1.
qint64 TrailingLiteral(const QByteArray& line)
{
    if (!line.endsWith('}'))
        return -1;
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return -1;
    QByteArray digits = line.mid(open + 1, line.size() - open - 2);
    if (digits.endsWith('+'))
        digits.chop(1);
    if (digits.isEmpty() || digits.size() > 12)
        return -1;
    for (char c : digits)
        if (c < '0' || c > '9')
            return -1;
    return digits.toLongLong();
}

class Parser
{
public:
    explicit Parser(const QByteArray& raw) : m_raw(raw) {}

    bool atEnd() const { return m_pos >= m_raw.size(); }

    void skipBlanks()
    {
        while (!atEnd() && (m_raw[m_pos] == ' ' || m_raw[m_pos] == '\r' || m_raw[m_pos] == '\n'))
            ++m_pos;
    }

    QByteArray word()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (!atEnd() && m_raw[m_pos] != ' ' && m_raw[m_pos] != '\r' && m_raw[m_pos] != '\n')
            ++m_pos;
        return m_raw.mid(start, m_pos - start);
    }

    QByteArray restOfLine()
    {
        if (!atEnd() && m_raw[m_pos] == ' ')
            ++m_pos;
        QByteArray rest = m_raw.mid(m_pos);
        m_pos = m_raw.size();
        while (rest.endsWith('\n') || rest.endsWith('\r'))
            rest.chop(1);
        return rest;
    }

    // The next value; false at the end or at a closing parenthesis.
    bool value(TImapValue& out, int depth = 0)
    {
        skipBlanks();
        if (atEnd() || m_raw[m_pos] == ')')
            return false;
        const char c = m_raw[m_pos];
        out = TImapValue();
        if (c == '(') {
            ++m_pos;
            out.kind = TImapValue::Kind::List;
            TImapValue item;
            // Lists deeper than this are not IMAP's; the rest reads as atoms.
            while (depth < 64 && value(item, depth + 1))
                out.items.append(item);
            if (!atEnd() && m_raw[m_pos] == ')')
                ++m_pos;
            return true;
        }
        if (c == '"') {
            ++m_pos;
            out.kind = TImapValue::Kind::String;
            while (!atEnd() && m_raw[m_pos] != '"') {
                if (m_raw[m_pos] == '\\' && m_pos + 1 < m_raw.size())
                    ++m_pos;
                out.text += m_raw[m_pos++];
            }
            if (!atEnd())
                ++m_pos;
            return true;
        }
        if (c == '{') {
            const qsizetype close = m_raw.indexOf('}', m_pos);
            const qsizetype lineEnd = close < 0 ? -1 : m_raw.indexOf('\n', close);
            if (close > 0 && lineEnd > 0) {
                QByteArray digits = m_raw.mid(m_pos + 1, close - m_pos - 1);
                if (digits.endsWith('+'))
                    digits.chop(1);
                bool ok = false;
                const qint64 size = digits.toLongLong(&ok);
                if (ok && size >= 0) {
                    out.kind = TImapValue::Kind::String;
                    out.text = m_raw.mid(lineEnd + 1, qsizetype(size));
                    m_pos = qMin(m_raw.size(), lineEnd + 1 + qsizetype(size));
                    return true;
                }
            }
        }
        out.kind = TImapValue::Kind::Atom;
        int brackets = 0;
        while (!atEnd()) {
            const char a = m_raw[m_pos];
            if (brackets == 0 && (a == ' ' || a == '(' || a == ')' || a == '\r' || a == '\n'))
                break;
            if (a == '[')
                ++brackets;
            else if (a == ']' && brackets > 0)
                --brackets;
            out.text += a;
            ++m_pos;
        }
        if (out.text.isEmpty()) {
            // A character no value begins with: skip it.
            ++m_pos;
            out.text = QByteArray(1, c);
        }
        if (qstricmp(out.text.constData(), "NIL") == 0)
            out.kind = TImapValue::Kind::Nil;
        return true;
    }

private:
    const QByteArray& m_raw;
    qsizetype m_pos = 0;
};

} // namespace

bool TImapValue::isAtom(const char* word) const
{
    return kind == Kind::Atom && qstricmp(text.constData(), word) == 0;
}

qint64 TImapValue::number() const
{
    if (kind != Kind::Atom || text.isEmpty() || text.size() > 18)
        return -1;
    for (char c : text)
        if (c < '0' || c > '9')
            return -1;
    return text.toLongLong();
}

QByteArray ReadImapResponse(TMailConnection& connection)
{
    QByteArray raw = connection.ReadLine();
    for (;;) {
        const qint64 literal = TrailingLiteral(raw);
        if (literal < 0)
            return raw;
        if (literal > kMaxLiteral)
            throw EMailReplyError(QStringLiteral("Сервер IMAP передаёт слишком большие данные (%1 байт)").arg(literal));
        raw += "\r\n";
        raw += connection.Read(qsizetype(literal));
        raw += connection.ReadLine();
    }
}

TImapResponse ParseImapResponse(const QByteArray& raw)
{
    TImapResponse response;
    Parser parser(raw);
    response.Tag = parser.word();
    if (response.Tag == "+") {
        response.Text = parser.restOfLine();
        return response;
    }
    Parser look(raw);
    look.word();
    const QByteArray second = look.word().toUpper();
    if (second == "OK" || second == "NO" || second == "BAD" || second == "BYE" || second == "PREAUTH") {
        parser.word();
        response.Status = second;
        response.Text = parser.restOfLine();
        return response;
    }
    TImapValue value;
    while (parser.value(value))
        response.Data.append(value);
    return response;
}

QByteArray ImapQuoted(const QByteArray& text)
{
    QByteArray quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\r' || c == '\n')
            continue;
        quoted += c;
    }
    return quoted + '"';
}

QDateTime ParseImapDate(const QByteArray& text)
{
    // dd-Mon-yyyy hh:mm:ss +hhmm, the day possibly with a leading blank.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QList<QByteArray> parts = text.trimmed().split(' ');
    if (parts.size() != 3)
        return QDateTime();
    const QList<QByteArray> date = parts[0].split('-');
    if (date.size() != 3)
        return QDateTime();
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (qstricmp(date[1].constData(), months[i]) == 0)
            month = i + 1;
    const QDate day(date[2].toInt(), month, date[0].toInt());
    const QTime time = QTime::fromString(QString::fromLatin1(parts[1]), QStringLiteral("HH:mm:ss"));
    const QByteArray& zone = parts[2];
    if (!day.isValid() || !time.isValid() || zone.size() != 5 || (zone[0] != '+' && zone[0] != '-'))
        return QDateTime();
    bool ok = false;
    const int hhmm = zone.mid(1).toInt(&ok);
    if (!ok)
        return QDateTime();
    const int offset = (hhmm / 100 * 3600 + hhmm % 100 * 60) * (zone[0] == '-' ? -1 : 1);
    return QDateTime(day, time, QTimeZone(offset));
}

QList<QByteArray> ImapResponseCode(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    if (!trimmed.startsWith('['))
        return {};
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return {};
    return trimmed.mid(1, close - 1).simplified().split(' ');
}
