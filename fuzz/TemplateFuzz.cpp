// The reader of the stored templates' tags: the input is a template text
// (UTF-8). A text that breaks the tag syntax raises ETemplateTagError; a tag
// that is read must stand where the reader says, between "<#" and the first
// ">", and read back the same when written again from what was read, so that
// the writer and the loader, which both read tags this way, see the same tags.
// Every parameter's value is also read as a block condition, which must split
// the value without losing a character.

#include "FuzzSupport.h"

#include "xml/docs/TemplateTags.h"

namespace {

bool NeedsQuotes(const QString& value)
{
    for (QChar c : value)
        if (c.isSpace())
            return true;
    return false;
}

// The tag written from what was read.
QString Written(const TTemplateTag& tag)
{
    QString text = QStringLiteral("<#") + tag.name;
    for (const TTemplateTag::TParam& p : tag.params)
        text += QLatin1Char(' ') + p.key + QLatin1Char('=')
                + (NeedsQuotes(p.value) ? QLatin1Char('"') + p.value + QLatin1Char('"') : p.value);
    return text + QLatin1Char('>');
}

bool SameTag(const TTemplateTag& a, const TTemplateTag& b)
{
    if (a.name != b.name || a.params.size() != b.params.size())
        return false;
    for (size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].key != b.params[i].key || a.params[i].value != b.params[i].value)
            return false;
    return true;
}

void CheckCondition(const QString& value)
{
    TTemplateCondition condition;
    if (!ParseTemplateCondition(value, condition))
        return;
    const QString joined = condition.column + QLatin1String(condition.equal ? "==" : "!=") + condition.value;
    if (joined != value)
        fuzz::Fail(QStringLiteral("the condition «%1» was split into «%2»").arg(value, joined));
}

void CheckTags(const QString& text, const std::vector<TTemplateTag>& tags)
{
    qsizetype from = 0;
    for (const TTemplateTag& tag : tags) {
        if (tag.start < from || tag.length < 3 || tag.start + qsizetype(tag.length) > text.size())
            fuzz::Fail(QStringLiteral("a tag at %1 (length %2) out of place").arg(tag.start).arg(tag.length));
        if (text.indexOf(QLatin1String("<#"), from) != tag.start)
            fuzz::Fail(QStringLiteral("a tag passed over before %1").arg(tag.start));
        const QString inside = text.mid(tag.start + 2, tag.length - 3);
        if (text.mid(tag.start, 2) != QLatin1String("<#") || text.at(tag.start + tag.length - 1) != QLatin1Char('>')
            || inside.contains(QLatin1Char('>')))
            fuzz::Fail(QStringLiteral("the tag at %1 does not end at its first \">\"").arg(tag.start));
        std::vector<TTemplateTag> again;
        try {
            again = ScanTemplateTags(Written(tag));
        } catch (const ETemplateTagError& e) {
            fuzz::Fail(QStringLiteral("the tag %1 written again is refused: %2").arg(Written(tag), e.message()));
        }
        if (again.size() != 1 || !SameTag(again.front(), tag))
            fuzz::Fail(QStringLiteral("the tag %1 reads otherwise when written again").arg(Written(tag)));
        for (const TTemplateTag::TParam& p : tag.params)
            CheckCondition(p.value);
        from = tag.start + tag.length;
    }
    if (text.indexOf(QLatin1String("<#"), from) >= 0)
        fuzz::Fail(QStringLiteral("a tag after %1 passed over").arg(from));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<TTemplateTag> tags;
    try {
        tags = ScanTemplateTags(text);
    } catch (const ETemplateTagError&) {
        return 0;
    }
    CheckTags(text, tags);
    return 0;
}
