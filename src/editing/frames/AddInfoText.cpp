/*
 * Converts add_info between its stored text and its parts, and checks the parts. Two formats are
 * handled: a code followed by optional BIC and delivery marks, and a row of "//tag/value" pairs
 * for nine fields. One table of tags and captions, indexed by field, serves composing, parsing and
 * the error texts. The functions keep no state between calls and return errors as text with the
 * field concerned, leaving it to the caller to show them.
 */
#include "editing/frames/AddInfoText.h"

#include "core/text/Bcd.h"
#include "editing/controls/BcdText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kBicTag = QStringLiteral("/BIC/");
const QString kGtdlTag = QStringLiteral("/GTDL/");

// Indexed by TAddInfoField, so the rows must stand in the enum's order; ComposeAddInfo() also
// writes the tags in this order. The count marker aifCount is not a valid index.
const struct
{
    const char* tag;
    const char* caption;
} kFields[aifCount] = {
    {"name", "Лицо, внесенное в список"},
    {"tp", "Тип лица"},
    {"dnum", "Номер документа"},
    {"snum", "Серия документа"},
    {"AO", "Количество акций обыкновенных"},
    {"AP", "Количество акций привилегированных"},
    {"OB", "Количество облигаций"},
    {"IP", "Количество паев"},
    {"BASE", "Дополнительная информация"},
};

QStringList SplitLines(const QString& text)
{
    // "\r\n" comes first in the pattern, so the pair counts as one break and gives no empty line
    // between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

bool IsGroup(const QString& group, const char* code)
{
    return group == QLatin1String(code);
}

// Whether the security group admits the quantity.
bool GroupAdmits(const QString& group, TAddInfoField quantity)
{
    // Group "1" admits only the two share quantities, "2" only bonds and "5" only fund units. Any
    // other group, an empty one included, admits all four.
    switch (quantity) {
    case aifAO:
    case aifAP:
        return !IsGroup(group, "2") && !IsGroup(group, "5");
    case aifOB:
        return !IsGroup(group, "1") && !IsGroup(group, "5");
    case aifIP:
        return !IsGroup(group, "1") && !IsGroup(group, "2");
    default:
        return true;
    }
}

// The error of the group when no quantity is given (noneGiven) or none is
// above zero, on the edit the group mainly asks for.
TAddInfoError GroupQuantityError(const QString& group, bool noneGiven)
{
    if (IsGroup(group, "1"))
        return {noneGiven ? QStringLiteral("Должно быть заполнено хотя бы одно из полей \"Количество акций "
                                           "обыкновенных\" и \"Количество акций привилегированных\"")
                          : QStringLiteral("Значения хотя бы одного из полей \"Количество акций обыкновенных\" и "
                                           "\"Количество акций привилегированных\" должно быть больше нуля"),
                aifAO};
    if (IsGroup(group, "2"))
        return {noneGiven ? QStringLiteral("Должно быть заполнено поле \"Количество облигаций\"")
                          : QStringLiteral("Значение поля \"Количество облигаций\" должно быть больше нуля"),
                aifOB};
    if (IsGroup(group, "5"))
        return {noneGiven ? QStringLiteral("Должно быть заполнено поле \"Количество паев\"")
                          : QStringLiteral("Значение поля \"Количество паев\" должно быть больше нуля"),
                aifIP};
    return {noneGiven ? QStringLiteral("Должно быть заполнено хотя бы одно поле с количеством ценных бумаг")
                      : QStringLiteral("Значение хотя бы одного поля с количеством ценных бумаг должно быть больше "
                                       "нуля"),
            aifAO};
}

} // namespace

QString AssembleAddInfo(const TAddInfoCounterparty& parts)
{
    QString text = parts.code;
    // A blank BIC writes no tag. Code "AB1" with BIC "12345" and the mark gives
    // "AB1/BIC/12345/GTDL/"; the code alone gives "AB1".
    if (!parts.bic.trimmed().isEmpty())
        text += kBicTag + parts.bic;
    if (parts.gtdl)
        text += kGtdlTag;
    return text;
}

TAddInfoCounterparty DisassembleAddInfo(const QString& text)
{
    TAddInfoCounterparty parts;
    const int bic = text.indexOf(kBicTag);
    const int gtdl = text.indexOf(kGtdlTag);
    parts.gtdl = gtdl >= 0;
    // The code runs up to whichever tag comes first, or to the end when there is none. In
    // "AB1/GTDL//BIC/12345" the tags stand at 3 and 9, so the code is "AB1"; the BIC starts at 14,
    // after the mark, and runs to the end.
    int codeEnd = text.size();
    if (bic >= 0)
        codeEnd = bic;
    if (gtdl >= 0 && gtdl < codeEnd)
        codeEnd = gtdl;
    parts.code = text.left(codeEnd);
    if (bic >= 0) {
        const int from = bic + kBicTag.size();
        // The mark closes the BIC only when it stands after it.
        const int to = gtdl >= from ? gtdl : text.size();
        parts.bic = text.mid(from, to - from);
    }
    return parts;
}

QString AddInfoTag(TAddInfoField field)
{
    return QString::fromLatin1(kFields[field].tag);
}

QString AddInfoCaption(TAddInfoField field)
{
    return QString::fromUtf8(kFields[field].caption);
}

bool IsAddInfoPersonType(const QString& value)
{
    // The comparison is case-sensitive, unlike that of the tags: "d" is not a person type.
    return value == QLatin1String("S") || value == QLatin1String("D") || value == QLatin1String("L");
}

QString ComposeAddInfo(const TAddInfoFields& values)
{
    QString text;
    for (int i = 0; i < aifCount; ++i) {
        // Values are trimmed and blank ones leave out their tag too: type "D" and 100 ordinary
        // shares give "//tp/D//AO/100".
        const QString value = values[size_t(i)].trimmed();
        if (!value.isEmpty())
            text += QStringLiteral("//") + AddInfoTag(TAddInfoField(i)) + QLatin1Char('/') + value;
    }
    return text;
}

TAddInfoFields ParseAddInfo(const QString& text)
{
    // Every tag is brought to the start of a line, so one split serves both slashes and real line
    // breaks. Three slashes must be replaced before two: "//name/A///tp/D" becomes the lines
    // "name/A/" and "tp/D", and the name keeps its closing slash.
    QString lines = text;
    // A value that ends in "/" meets the next tag's "//": the first slash is the value's.
    lines.replace(QStringLiteral("///"), QStringLiteral("/\n"));
    lines.replace(QStringLiteral("//"), QStringLiteral("\n"));
    TAddInfoFields values;
    std::array<bool, aifCount> seen{};
    for (const QString& line : SplitLines(lines)) {
        // Only the first slash divides tag from value, so "dnum/12/34" gives "12/34". A line
        // without a slash is skipped.
        const int slash = line.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        const QString tag = line.left(slash);
        for (int i = 0; i < aifCount; ++i) {
            // The first occurrence of a tag wins and later ones are ignored, as are unknown tags.
            // Letter case does not matter here.
            if (seen[size_t(i)] || tag.compare(AddInfoTag(TAddInfoField(i)), Qt::CaseInsensitive) != 0)
                continue;
            seen[size_t(i)] = true;
            values[size_t(i)] = line.mid(slash + 1);
        }
    }
    if (!IsAddInfoPersonType(values[aifPersonType]))
        values[aifPersonType].clear();
    return values;
}

QString MemoLinesText(const QString& memoText)
{
    if (memoText.isEmpty())
        return QString();
    QStringList lines = SplitLines(memoText);
    // A closing line break would otherwise add an empty line: "a\n" and "a" both give "a\r\n", and
    // "a\nb" gives "a\r\nb\r\n".
    if (lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString AddInfoLengthError(const QString& storedText)
{
    const int excess = int(storedText.size()) - kAddInfoMaxLength;
    if (excess <= 0)
        return QString();
    return QStringLiteral("\rМаксимальное количество символов превышено на %1. Необходимо сократить указанные "
                          "значения в блоке \"Дополнительная информация\"")
        .arg(excess);
}

QList<TAddInfoError> AddInfoDestination08Errors(const TAddInfoFields& values, const QString& group,
                                                const QString& groupName)
{
    QList<TAddInfoError> errors;
    for (TAddInfoField required : {aifPerson, aifPersonType, aifDocNum})
        if (values[required].trimmed().isEmpty())
            errors.append({QStringLiteral("Обязательное поле \"%1\" должно быть заполнено").arg(AddInfoCaption(required)),
                           required});

    const TAddInfoField quantities[] = {aifAO, aifAP, aifOB, aifIP};
    bool anyGiven = false;
    for (TAddInfoField quantity : quantities)
        anyGiven = anyGiven || !values[quantity].trimmed().isEmpty();
    // With no quantity at all, a single group error is enough and the checks of each value have
    // nothing to look at.
    if (!anyGiven) {
        errors.append(GroupQuantityError(group, true));
        return errors;
    }

    bool anyAboveZero = false;
    for (TAddInfoField quantity : quantities) {
        const QString text = values[quantity].trimmed();
        if (text.isEmpty())
            continue;
        // A quantity the group does not admit is reported and then left out of the test for a
        // value above zero. Group "1" with only 5 bonds therefore gives two errors: the bonds must
        // be empty, and one of the share quantities must be above zero.
        if (!GroupAdmits(group, quantity)) {
            errors.append({QStringLiteral("При указании группы ценных бумаг ") + group + QLatin1Char(' ') + groupName
                               + QStringLiteral(" поле \"%1\" не должно заполняться").arg(AddInfoCaption(quantity)),
                           quantity});
            continue;
        }
        TBcd value;
        BcdTextToValue(text, value);
        if (value.sign() < 0)
            errors.append(
                {QStringLiteral("Не допускается указывать отрицательное значение в поле \"%1\"").arg(AddInfoCaption(quantity)),
                 quantity});
        else if (value.sign() > 0)
            anyAboveZero = true;
    }
    // One positive admitted quantity is enough, so zeros beside it pass. A lone negative value
    // gets this error as well as its own.
    if (!anyAboveZero)
        errors.append(GroupQuantityError(group, false));
    return errors;
}
