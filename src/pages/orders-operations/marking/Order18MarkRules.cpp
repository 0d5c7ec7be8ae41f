/*
 * Decides which fields of a distribution are required or locked, finds errors in one row or across
 * the list, and supplies the workbook's columns and the import's messages. The functions work on
 * plain values and touch neither controls nor the database; the format passed in picks the
 * variant. A check answers nullopt or an empty list when the data holds, otherwise the text to
 * show, in some cases with the names of the fields concerned. Checks across rows join fields into
 * a text key and count equal keys.
 */
#include "pages/orders-operations/marking/Order18MarkRules.h"

#include <QMap>

#include <algorithm>

namespace {

// Text of blanks alone counts as empty throughout the checks below.
bool Filled_Order18MarkRules(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// The three labels come in the order the caller wants them read, which differs between formats 2
// and 3.
QString ExcludeText(const QString& first, const QString& second, const QString& third)
{
    return QStringLiteral("Для правила \"Исключить из подбора\" поля \"%1\", \"%2\" и \"%3\" должны быть пустыми")
        .arg(first, second, third);
}

// The keys in the order they first occur, with their counts.
class TKeyCounts
{
public:
    void Add(const QString& key)
    {
        // Must run before the count is raised: the increment creates the map entry, after which a
        // new key would look known and never enter m_order. The list is kept because QMap sorts
        // its keys and would lose the order of the rows.
        if (!m_counts.contains(key))
            m_order.append(key);
        ++m_counts[key];
    }
    // The keys counted more than once, in their order.
    QStringList Repeated() const
    {
        QStringList keys;
        // Walks the distinct keys, so a key met three times is still answered once: b, a, b, c, b
        // gives just b.
        for (const QString& key : m_order)
            if (m_counts.value(key) > 1)
                keys.append(key);
        return keys;
    }

private:
    QStringList m_order;
    QMap<QString, int> m_counts;
};

} // namespace

// The comparison is exact; a value not among the choices comes back unchanged, so an unknown rule
// is shown as it is stored.
QString Order18MarkRuleText(const QString& rule)
{
    for (const TMarkChoice& choice : kOrder18MarkRulesChoice)
        if (rule == QLatin1String(choice.value))
            return QString::fromUtf8(choice.text);
    return rule;
}

// A filled quantity makes the security required in every format. Formats 1 and 2 always need the
// account, and the section only along with a quantity. Format 3 requires neither here, since an
// identifier may stand in for them; Order18MarkSourceError checks that one of the two is given.
TMarkAccountChecks Order18MarkAccountChecks(TMarkFormat format, bool quantityFilled, bool accountFilled,
                                            bool identifierFilled)
{
    TMarkAccountChecks checks;
    checks.securityRequired = quantityFilled;
    if (format != TMarkFormat::V3) {
        checks.accountRequired = true;
        checks.sectionRequired = quantityFilled;
        return checks;
    }
    // The account with its section, or the section's identifier: the one given locks the other.
    checks.identifierDisabled = accountFilled;
    // A section has no meaning without its account, so with nothing filled it is locked while
    // account and identifier are both open. Filling the account opens the section and locks the
    // identifier; filling the identifier instead locks account and section.
    checks.sectionDisabled = !accountFilled || identifierFilled;
    checks.accountDisabled = identifierFilled;
    return checks;
}

// Format 1 locks nothing. In format 2 the exclude rule locks account, section and quantity; in
// format 3 it locks account, section and identifier and leaves the quantity open. These sets match
// the fields Order18MarkExcludeRuleError wants empty, so the two must change together.
TMarkDeliveryChecks Order18MarkDeliveryChecks(TMarkFormat format, const QString& rule, bool accountFilled,
                                              bool identifierFilled)
{
    TMarkDeliveryChecks checks;
    const bool excluding = rule == kOrder18MarkExcludeRule;
    switch (format) {
    case TMarkFormat::V1:
        break;
    case TMarkFormat::V2:
        checks.accountDisabled = checks.sectionDisabled = checks.quantityDisabled = excluding;
        break;
    case TMarkFormat::V3:
        if (excluding) {
            checks.accountDisabled = checks.sectionDisabled = checks.identifierDisabled = true;
            // Leaves before the lines below, which would overwrite the locks: with all fields
            // empty they would open account and identifier again.
            break;
        }
        // Without the exclude rule the delivery side follows the same either-or as the source
        // account: account with section, or identifier.
        checks.identifierDisabled = accountFilled;
        checks.sectionDisabled = !accountFilled || identifierFilled;
        checks.accountDisabled = identifierFilled;
        break;
    }
    return checks;
}

std::optional<QString> Order18MarkPriorityError(const QString& priority)
{
    const QString text = priority.trimmed();
    // The empty test is needed because all_of is true for an empty range; an empty priority is no
    // error here. "0" and "00" are refused, "10" passes because of its 1.
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'0'; }))
        return std::nullopt;
    return QStringLiteral("Поле \"Приоритет\" должно быть не менее 1");
}

std::optional<QString> Order18MarkRuleMissingError(const QString& rule)
{
    if (Filled_Order18MarkRules(rule))
        return std::nullopt;
    return QStringLiteral("Необходимо выбрать \"Правило\"");
}

// Applies to the exclude rule in formats 2 and 3 only; for other rules and for format 1 it answers
// nullopt. One filled field is enough for the error, which then names all three, filled or not, in
// the same order as their labels in the text.
std::optional<TMarkFieldError> Order18MarkExcludeRuleError(TMarkFormat format, const QString& rule,
                                                           const TMarkExcludeFields& fields)
{
    if (format == TMarkFormat::V1 || rule != kOrder18MarkExcludeRule)
        return std::nullopt;
    const QString account = QStringLiteral("Счёт депо поставки");
    const QString section = QStringLiteral("Раздел счёта депо поставки");
    // Account and section are barred in both formats; the third field is the quantity in format 2
    // and the section identifier in format 3.
    const bool delivery = Filled_Order18MarkRules(fields.deliveryAccount) || Filled_Order18MarkRules(fields.deliverySection);
    if (format == TMarkFormat::V2) {
        if (!delivery && !Filled_Order18MarkRules(fields.quantity))
            return std::nullopt;
        return TMarkFieldError{ExcludeText(QStringLiteral("Количество"), account, section),
                               {"quantity1", "acc_delivery", "sec_delivery"}};
    }
    if (!delivery && !Filled_Order18MarkRules(fields.deliveryIdentifier))
        return std::nullopt;
    return TMarkFieldError{ExcludeText(account, section, QStringLiteral("Идентификатор раздела поставки")),
                           {"acc_delivery", "sec_delivery", "mark_corr_sec_id"}};
}

// Only a section without its account is an error; an account alone, or both empty, passes.
std::optional<TMarkFieldError> Order18MarkDeliverySectionError(const QString& deliveryAccount,
                                                               const QString& deliverySection)
{
    if (!Filled_Order18MarkRules(deliverySection) || Filled_Order18MarkRules(deliveryAccount))
        return std::nullopt;
    return TMarkFieldError{QStringLiteral("Поле \"%1\" может быть заполнено только, если указан \"%2\"")
                               .arg(QStringLiteral("Раздел счёта депо поставки"), QStringLiteral("Счёт депо поставки")),
                           {"sec_delivery", "acc_delivery"}};
}

// Either one is enough. Both filled also pass, as this check looks only for a missing source.
std::optional<TMarkFieldError> Order18MarkSourceError(const QString& account, const QString& identifier)
{
    if (Filled_Order18MarkRules(account) || Filled_Order18MarkRules(identifier))
        return std::nullopt;
    return TMarkFieldError{QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет депо"),
                           {"acc_code", "mark_section_id"}};
}

// Drops empty codes so that no stray commas appear: "A1", "", "B2" gives "A1, B2". Codes are not
// trimmed, and a list of empty ones gives an empty text.
QString Order18MarkGroupsText(const QStringList& codes)
{
    QStringList filled;
    for (const QString& code : codes)
        if (!code.isEmpty())
            filled.append(code);
    return filled.join(QStringLiteral(", "));
}

QString Order18MarkNoGroupsMessage()
{
    return QStringLiteral("В блоке \"Коды групп сделок\" должны быть указаны группы сделок, для которых будет "
                          "использоваться маркирование");
}

QString Order18MarkSameGroupMessage()
{
    return QStringLiteral("Значение поля \"Группа сделок СУО\" должно быть уникально для записи распределения ресурсов");
}

// In format 1 a priority may occur once in the whole list; in the later formats once per marking
// type, so priority 1 may stand under two types. Each repeated key gives one message however many
// rows share it, in the order the keys first occur.
QStringList Order18MarkSamePriorityErrors(TMarkFormat format, const std::vector<TMarkRow>& rows)
{
    TKeyCounts counts;
    for (const TMarkRow& row : rows)
        counts.Add(format == TMarkFormat::V1 ? row.priority : row.priority + QLatin1Char('|') + row.markType);
    QStringList errors;
    for (const QString& key : counts.Repeated()) {
        if (format == TMarkFormat::V1) {
            errors.append(QStringLiteral("Указано несколько записей с одинаковым приоритетом (%1)").arg(key));
            continue;
        }
        // Takes the key apart at its first bar: "3|T1" gives priority 3 and type T1. This relies
        // on the priority itself holding no bar.
        const qsizetype bar = key.indexOf(QLatin1Char('|'));
        errors.append(QStringLiteral("Указано несколько записей с одинаковым приоритетом (%1) для типа маркирования %2")
                          .arg(key.left(bar), key.mid(bar + 1)));
    }
    return errors;
}

// Counts a row once for each of its deal groups, so rows overlap as soon as they share one: groups
// A, B and groups B, C with all other fields equal collide on B. A group listed twice in one row
// collides with itself. The answer is a single message, however many duplicates there are.
std::optional<QString> Order18MarkDuplicateError(TMarkFormat format, const std::vector<TMarkRow>& rows)
{
    TKeyCounts counts;
    for (const TMarkRow& row : rows) {
        // A row without groups is counted under one empty group; otherwise the inner loop would
        // not run and two equal rows without groups would go unnoticed.
        const QStringList groups = row.groups.isEmpty() ? QStringList{QString()} : row.groups;
        for (const QString& group : groups) {
            const QStringList fields =
                format == TMarkFormat::V1
                    ? QStringList{row.account, row.section, row.security, row.quantity, group}
                    : QStringList{row.account,  row.section,  row.identifier, row.security,
                                  row.quantity, row.markType, group};
            // The bar keeps neighbouring fields apart: without it "1" and "23" would make the same
            // key as "12" and "3".
            counts.Add(fields.join(QLatin1Char('|')) + QLatin1Char('|'));
        }
    }
    if (counts.Repeated().isEmpty())
        return std::nullopt;
    if (format == TMarkFormat::V1)
        return QStringLiteral("Обнаружены несколько записей с одинаковыми полями \"Группа сделок СУО\", \"Счёт депо\", "
                              "\"Раздел счёта\", \"Код ценной бумаги\" и \"Количество\"");
    return QStringLiteral("Обнаружены несколько записей с одинаковыми полями \"Группа сделок СУО\", \"Счёт депо\", "
                          "\"Раздел счёта\", \"Идентификатор раздела\", \"Код ценной бумаги\", \"Количество\" и "
                          "\"Тип маркирования\"");
}

// Looks at exclude rows only and compares them by type, account, section, identifier and security;
// priority and groups play no part, so rows that differ only in those are still repeats.
QStringList Order18MarkExcludeDuplicateErrors(const std::vector<TMarkRow>& rows)
{
    TKeyCounts counts;
    for (const TMarkRow& row : rows)
        if (row.rule == kOrder18MarkExcludeRule)
            counts.Add(QStringList{row.markType, row.account, row.section, row.identifier, row.security}.join(
                           QLatin1Char('|')) +
                       QLatin1Char('|'));
    QStringList errors;
    // One message per repeated combination, not per row: three equal rows give one, two separate
    // pairs give two. The text is the same each time, as it carries no values.
    for (qsizetype i = 0; i < counts.Repeated().size(); ++i)
        errors.append(QStringLiteral("Указано несколько записей исключения из подбора с одинаковыми значениеми "
                                     "\"Счёт депо\", \"Раздел счёта депо\", \"Идентификатор раздела\", \"Код ценной "
                                     "бумаги\", \"Тип маркирования\""));
    return errors;
}

// The headers also serve the import's error messages through Order18MarkExcelHeader, so a column
// renamed here is renamed there too. There is no column for the section identifiers of format 3.
const std::vector<TMarkExcelColumn> kOrder18MarkExcelColumns = {
    {TMarkColumn::Priority, "Приоритет", 11},
    {TMarkColumn::MarkType, "Тип маркирования", 14},
    {TMarkColumn::Rule, "Правило", 10},
    {TMarkColumn::Groups, "Группы сделок СУО", 20},
    {TMarkColumn::Account, "Счёт депо", 13},
    {TMarkColumn::Section, "Раздел счёта депо", 20},
    {TMarkColumn::Security, "Код ценной бумаги", 18.5},
    {TMarkColumn::SecurityName, "Краткое наименование ц/б", 30},
    {TMarkColumn::DeliveryAccount, "Счёт депо поставки", 13},
    {TMarkColumn::DeliverySection, "Раздел счёта депо поставки", 20},
    {TMarkColumn::Quantity, "Количество", 11},
};

QString Order18MarkExcelHeader(TMarkColumn column)
{
    for (const TMarkExcelColumn& c : kOrder18MarkExcelColumns)
        if (c.column == column)
            return QString::fromUtf8(c.header);
    // A column missing from the table yields an empty text, and a message built from it would name
    // no column.
    return {};
}

// Removes spaces, tabs and no-break spaces (0xA0) everywhere, inside a code too, before splitting.
// As blanks go first, a part made only of them is skipped like an empty one: "A 1, ,B2" gives A1
// and B2, and a blank cell gives an empty list.
QStringList Order18MarkSplitGroups(const QString& cell)
{
    QString compact = cell;
    compact.remove(QLatin1Char(' '));
    compact.remove(QLatin1Char('\t'));
    compact.remove(QChar(0xA0));
    return compact.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// With active codes at hand the code must be among them, in any letter case, and its length is not
// looked at. With none to compare against, length is the only test: "AB12" passes, "AB123" is
// refused.
std::optional<QString> Order18MarkAgreementCodeError(const QString& code, int row, const QStringList& activeCodes)
{
    constexpr int kMaxCodeLength = 4;
    const QString column = Order18MarkExcelHeader(TMarkColumn::Groups);
    if (activeCodes.isEmpty()) {
        if (code.size() <= kMaxCodeLength)
            return std::nullopt;
        return QStringLiteral("Некорректный формат загружаемых данных.\nСтолбец \"%1\", строка %2, максимальная длина %3.")
            .arg(column)
            .arg(row)
            .arg(kMaxCodeLength);
    }
    if (activeCodes.contains(code, Qt::CaseInsensitive))
        return std::nullopt;
    // All three values go in through one arg() call, so a "%2" inside a code read from the
    // workbook is not taken for a place to fill.
    return QStringLiteral("Несоответствие загружаемых данных со справочником \"Группы сделок СУО\": \"%1\"\nСтолбец "
                          "\"%2\", строка %3. ")
        .arg(code, column, QString::number(row));
}

QString Order18MarkUnknownSecurityMessage(const QString& code, int row)
{
    return QStringLiteral("Несоответствие загружаемых данных со справочником \"Ценные бумаги\": \"%1\"\nСтолбец "
                          "\"%2\", строка %3. ")
        .arg(code, Order18MarkExcelHeader(TMarkColumn::Security), QString::number(row));
}

// A format error's text follows the heading directly; any other gets the "Подробнее" line before
// it. The parentheses are needed because + binds tighter than the conditional operator.
QString Order18MarkImportFailure(const QString& message, bool formatError)
{
    return QStringLiteral("Ошибка при загрузке из Excel.\n") +
           (formatError ? QString() : QStringLiteral("Подробнее: \n")) + message;
}

QString Order18MarkDroppedFieldsMessage()
{
    return QStringLiteral("Загрузка из Excel завершена с ошибками.\nДля записей со значением N (Исключить из подбора) "
                          "в столбце \"Правило\" недопустимо указывать \"Счёт депо поставки\", \"Раздел счёта депо "
                          "поставки\" или \"Количество\".\nПоля не загружены.");
}

QString Order18MarkNoFileMessage()
{
    return QStringLiteral("Не указан файл для загрузки в Excel");
}

QString Order18MarkFileMissingMessage(const QString& file)
{
    return QStringLiteral("Не найден файл \"%1\" для загрузки в Excel").arg(file);
}

QString Order18MarkDropQuestion(const QString& file)
{
    // The file name goes in last, with no further arg() call after it, so a percent sign in the
    // path stays as it is.
    return QStringLiteral("Загрузить файл?\n%1").arg(file);
}
