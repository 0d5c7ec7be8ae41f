/*
 * Finds tags of the form <#name key=value ...> in a template and splits simple conditions into
 * column and value. ScanTemplateTags cuts out each tag, breaks its inside into words and has
 * ReadParam turn every word after the name into a parameter. A malformed tag ends the whole scan
 * with ETemplateTagError. The positions kept in a tag refer to the scanned text, so they hold only
 * while that text is unchanged.
 */
#include "xml/docs/TemplateTags.h"

#include <QStringList>

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool IsName(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!IsNameChar(c))
            return false;
    return true;
}

[[noreturn]] void Fail(const QString& tag, const QString& reason)
{
    throw ETemplateTagError(QStringLiteral("Неправильный тег шаблона %1: %2").arg(tag, reason));
}

// The words of a tag's inside, split at blanks outside double quotes.
QStringList SplitAtBlanks(const QString& inside, const QString& tagText)
{
    QStringList words;
    QString current;
    bool quoted = false;
    for (QChar c : inside) {
        // The quotes stay in the word, because ReadParam needs them to check and strip the value.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace()) {
            if (!current.isEmpty())
                words << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted)
        Fail(tagText, QStringLiteral("не закрыта кавычка"));
    if (!current.isEmpty())
        words << current;
    return words;
}

TTemplateTag::TParam ReadParam(const QString& word, const QString& tagText)
{
    // Only the first '=' separates, so a=b=c gives key "a" and value "b=c".
    const qsizetype eq = word.indexOf(QLatin1Char('='));
    if (eq < 0)
        Fail(tagText, QStringLiteral("у параметра «%1» нет знака «=»").arg(word));
    TTemplateTag::TParam param{word.left(eq), word.mid(eq + 1)};
    if (!IsName(param.key))
        Fail(tagText, QStringLiteral("недопустимое имя параметра «%1»").arg(param.key));
    if (param.value.startsWith(QLatin1Char('"'))) {
        // Quotes must enclose the whole value: title="A b" yields A b, while a lone quote or one
        // in the middle is refused.
        if (param.value.size() < 2 || !param.value.endsWith(QLatin1Char('"'))
            || param.value.mid(1, param.value.size() - 2).contains(QLatin1Char('"')))
            Fail(tagText, QStringLiteral("неправильные кавычки в значении параметра «%1»").arg(param.key));
        param.value = param.value.mid(1, param.value.size() - 2);
    } else if (param.value.contains(QLatin1Char('"'))) {
        Fail(tagText, QStringLiteral("неправильные кавычки в значении параметра «%1»").arg(param.key));
    }
    return param;
}

} // namespace

// Keys match in any letter case and the first match wins. A missing key gives a null string; Has
// tells it from an empty value.
QString TTemplateTag::Value(const QString& key) const
{
    for (const TParam& p : params)
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return p.value;
    return {};
}

bool TTemplateTag::Has(const QString& key) const
{
    for (const TParam& p : params)
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TTemplateTag::IsTrue(const QString& key) const
{
    return Value(key).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

std::vector<TTemplateTag> ScanTemplateTags(const QString& text)
{
    std::vector<TTemplateTag> tags;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(QLatin1String("<#"), from);
        if (start < 0)
            break;
        // The first '>' closes the tag even inside quotes, so a value cannot contain that
        // character.
        const qsizetype end = text.indexOf(QLatin1Char('>'), start + 2);
        if (end < 0)
            Fail(text.mid(start, 40), QStringLiteral("нет закрывающего символа «>»"));
        const QString tagText = text.mid(start, end - start + 1);
        const QStringList words = SplitAtBlanks(text.mid(start + 2, end - start - 2), tagText);
        TTemplateTag tag;
        tag.start = int(start);
        tag.length = int(end - start + 1);
        // The name begins right after "<#".
        tag.name = text.at(start + 2).isSpace() ? QString() : words.value(0);
        // Also rejects "<#>", where there are no words and the name is empty.
        if (!IsName(tag.name))
            Fail(tagText, QStringLiteral("недопустимое имя тега"));
        for (qsizetype i = 1; i < words.size(); ++i)
            tag.params.push_back(ReadParam(words[i], tagText));
        tags.push_back(std::move(tag));
        from = end + 1;
    }
    return tags;
}

// Looks for "==" first and "!=" only without it. Blanks are kept: "A == 1" gives "A " and " 1". On
// false, column and value are untouched.
bool ParseTemplateCondition(const QString& text, TTemplateCondition& condition)
{
    qsizetype at = text.indexOf(QLatin1String("=="));
    condition.equal = at >= 0;
    if (at < 0)
        at = text.indexOf(QLatin1String("!="));
    if (at < 0)
        return false;
    condition.column = text.left(at);
    condition.value = text.mid(at + 2);
    return true;
}
