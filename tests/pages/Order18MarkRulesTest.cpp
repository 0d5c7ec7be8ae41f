// The decisions of the resource marking order over plain values, for its
// three formats: the fields a distribution requires or locks, the row's and
// the list's checks with their texts, the deal groups of a row and the
// workbook import's checks.
#include "pages/orders-operations/marking/Order18MarkRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// An absent error becomes an empty string, so a case states "no error" as QString(). The two are
// compared as strings, which means that an error carrying an empty text would count as no error
// too.
QString Text_Order18MarkRulesTest(const std::optional<QString>& error)
{
    return error.value_or(QString());
}

// The text and the columns at fault are joined into one string, for example "...
// @acc_code,mark_section_id", so that a single comparison covers the wording, the set of columns
// and their order. No error gives an empty string here as well.
QString Text_Order18MarkRulesTest(const std::optional<TMarkFieldError>& error)
{
    return error ? error->text + QStringLiteral(" @") + error->columns.join(QLatin1Char(',')) : QString();
}

// The values fill TMarkRow by position, so the parameters have to keep the order the row expects.
// Eight of them are plain strings: two swapped ones would still compile and only show up as a
// wrong result.
TMarkRow Row(const char* priority, const char* type, const char* rule, const char* account, const char* section,
             const char* identifier, const char* security, const char* quantity, QStringList groups)
{
    return {QString::fromUtf8(priority), QString::fromUtf8(type),       QString::fromUtf8(rule),
            QString::fromUtf8(account),  QString::fromUtf8(section),    QString::fromUtf8(identifier),
            QString::fromUtf8(security), QString::fromUtf8(quantity), std::move(groups)};
}

} // namespace

// The answer's six flags are folded into one string, required fields before the space and locked
// ones after it. A failure then shows the whole state of the fields at once instead of a single
// wrong flag.
TEST(Order18MarkRulesTest, TheAccountChecksFollowTheQuantityAndWhatIsGiven)
{
    struct Case
    {
        const char* what;
        TMarkFormat format;
        // These say whether each field is filled; the decision gets no values, so nothing here
        // depends on what was typed.
        bool quantity, account, identifier;
        // required: account, section, security; locked: identifier, account, section
        const char* expected;
    };
    // With a quantity, formats 1 and 2 require account, section and security ("ASQ") and lock
    // nothing. Format 3 with a quantity and an account requires the security alone and locks the
    // identifier, giving "..Q I..". In format 3 the locks come from account and identifier: one
    // given locks the other, and with neither the section is locked.
    const Case cases[] = {
        {"format 1 without a quantity", TMarkFormat::V1, false, false, false, "A.. ..."},
        {"format 1: a quantity needs section and security", TMarkFormat::V1, true, true, false, "ASQ ..."},
        {"format 2 as format 1", TMarkFormat::V2, true, false, false, "ASQ ..."},
        {"format 3: nothing given locks the section", TMarkFormat::V3, false, false, false, "... ..S"},
        {"format 3: an account locks the identifier", TMarkFormat::V3, true, true, false, "..Q I.."},
        {"format 3: an identifier locks account and section", TMarkFormat::V3, false, false, true, "... .AS"},
    };
    for (const Case& c : cases) {
        const TMarkAccountChecks k = Order18MarkAccountChecks(c.format, c.quantity, c.account, c.identifier);
        // The first piece has to be wrapped in QString: two string literals cannot be added, and
        // the wrapping makes each following + a concatenation.
        const QString got = QString(k.accountRequired ? "A" : ".") + (k.sectionRequired ? "S" : ".") +
                            (k.securityRequired ? "Q" : ".") + " " + (k.identifierDisabled ? "I" : ".") +
                            (k.accountDisabled ? "A" : ".") + (k.sectionDisabled ? "S" : ".");
        // The case's own words go into the failure message, since the loop gives every case the
        // same line number. EXPECT lets the remaining cases run after a failure.
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.what;
    }
}

// The same folding as for the account checks, but with locks only: no flag of the delivery checks
// makes a field required.
TEST(Order18MarkRulesTest, TheDeliveryChecksFollowTheRule)
{
    struct Case
    {
        const char* what;
        TMarkFormat format;
        const char* rule;
        // Whether the delivery's own account and identifier are filled, as opposed to the source
        // fields of the previous test.
        bool account, identifier;
        // locked: account, section, identifier, quantity
        const char* expected;
    };
    // Excluding, "N", outweighs what is filled: in format 3 it locks all three delivery fields
    // even with an account given. Including, "Y", leaves format 3 with the either-or choice: an
    // account locks the identifier, an identifier locks account and section, and with neither the
    // section waits for its account. The quantity is locked in format 2 alone, when excluding.
    const Case cases[] = {
        {"format 1 has no delivery", TMarkFormat::V1, "N", false, false, "...."},
        {"format 2 including", TMarkFormat::V2, "Y", false, false, "...."},
        {"format 2 excluding locks delivery and quantity", TMarkFormat::V2, "N", false, false, "AS.Q"},
        {"format 3 excluding locks delivery, not the quantity", TMarkFormat::V3, "N", true, false, "ASI."},
        {"format 3 with a delivery account", TMarkFormat::V3, "Y", true, false, "..I."},
        {"format 3 with nothing", TMarkFormat::V3, "Y", false, false, ".S.."},
        {"format 3 with a delivery identifier", TMarkFormat::V3, "Y", false, true, "AS.."},
    };
    for (const Case& c : cases) {
        const TMarkDeliveryChecks k = Order18MarkDeliveryChecks(c.format, c.rule, c.account, c.identifier);
        const QString got = QString(k.accountDisabled ? "A" : ".") + (k.sectionDisabled ? "S" : ".") +
                            (k.identifierDisabled ? "I" : ".") + (k.quantityDisabled ? "Q" : ".");
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.what;
    }
}

// Checks that return a plain text are compared as they are; those that also name columns are
// compared with the " @" tail that the helper adds.
TEST(Order18MarkRulesTest, EachRowCheckGivesItsTextOnTheFieldsAtFault)
{
    const QString priority = QStringLiteral("Поле \"Приоритет\" должно быть не менее 1");
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkPriorityError("0")), priority);
    // "000" is refused like "0", so zero is recognised however many digits it is written with,
    // while the zero in "10" does no harm.
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkPriorityError("000")), priority);
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkPriorityError("10")), QString());
    // An empty priority is no error of this check, which judges only a value that is there.
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkPriorityError("")), QString());
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkRuleMissingError("")), "Необходимо выбрать \"Правило\"");
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkRuleMissingError("Y")), QString());

    // Format 2's text ends with the quantity and the delivery account and section. All three
    // columns are named whichever of them was filled, as the cases with only a quantity and only a
    // section show.
    const QString v2 = QStringLiteral("Для правила \"Исключить из подбора\" поля \"Количество\", \"Счёт депо "
                                      "поставки\" и \"Раздел счёта депо поставки\" должны быть пустыми "
                                      "@quantity1,acc_delivery,sec_delivery");
    // Format 3 names the delivery identifier where format 2 names the quantity, in the text and in
    // the columns alike.
    const QString v3 = QStringLiteral("Для правила \"Исключить из подбора\" поля \"Счёт депо поставки\", \"Раздел "
                                      "счёта депо поставки\" и \"Идентификатор раздела поставки\" должны быть пустыми "
                                      "@acc_delivery,sec_delivery,mark_corr_sec_id");
    struct Case
    {
        const char* what;
        TMarkFormat format;
        const char* rule;
        // The positional case {"10", "A1", "S1", ""} relies on the member order quantity, delivery
        // account, delivery section, delivery identifier. The designated ones leave the unnamed
        // members at their defaults.
        TMarkExcludeFields fields;
        QString expected;
    };
    // Each format is given the field that only the other one minds: format 2 passes with a
    // delivery identifier, format 3 with a quantity. Format 1 stays silent even for "N" with a
    // quantity, because it has no such rule.
    const Case cases[] = {
        {"format 2: excluding with a quantity", TMarkFormat::V2, "N", {.quantity = "10"}, v2},
        {"format 2: excluding with a delivery section", TMarkFormat::V2, "N", {.deliverySection = "S1"}, v2},
        {"format 2: excluding with nothing", TMarkFormat::V2, "N", {.deliveryIdentifier = "12345678"}, QString()},
        {"format 2: including with all", TMarkFormat::V2, "Y", {"10", "A1", "S1", ""}, QString()},
        {"format 3: excluding with a delivery identifier", TMarkFormat::V3, "N", {.deliveryIdentifier = "12345678"}, v3},
        {"format 3: excluding with a quantity only", TMarkFormat::V3, "N", {.quantity = "10"}, QString()},
        {"format 1 has no rule", TMarkFormat::V1, "N", {.quantity = "10"}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkExcludeRuleError(c.format, c.rule, c.fields)), c.expected)
            << c.what;

    // A section without its account is refused, and the section's column comes first in the list
    // of columns.
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkDeliverySectionError("", "S1")),
              "Поле \"Раздел счёта депо поставки\" может быть заполнено только, если указан \"Счёт депо поставки\" "
              "@sec_delivery,acc_delivery");
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkDeliverySectionError("A1", "S1")), QString());
    // The identifier is a single space here and still counts as empty, so blanks do not satisfy
    // the either-or rule. The next two checks show that one filled field of the two is enough.
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkSourceError("", " ")),
              "Должен быть заполнен либо идентификатор раздела, либо счет депо @acc_code,mark_section_id");
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkSourceError("", "12345678")), QString());
    EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkSourceError("A1", "")), QString());
}

TEST(Order18MarkRulesTest, SamePrioritiesAreReportedOncePerPriorityAndType)
{
    // By priority alone 5 occurs three times and 3 twice. Within CRED both occur twice, while 5
    // with DEBT and 7 with ALL stand alone.
    const std::vector<TMarkRow> rows = {
        Row("5", "CRED", "Y", "A", "", "", "", "", {"G1"}),  Row("3", "CRED", "Y", "B", "", "", "", "", {"G1"}),
        Row("5", "DEBT", "Y", "C", "", "", "", "", {"G1"}),  Row("3", "CRED", "Y", "D", "", "", "", "", {"G1"}),
        Row("5", "CRED", "Y", "E", "", "", "", "", {"G1"}),  Row("7", "ALL", "Y", "F", "", "", "", "", {"G1"}),
    };
    // Format 1 ignores the type, so the DEBT row joins the other two of priority 5, and three
    // equal rows still give one text.
    EXPECT_EQ(Order18MarkSamePriorityErrors(TMarkFormat::V1, rows),
              QStringList({"Указано несколько записей с одинаковым приоритетом (5)",
                           "Указано несколько записей с одинаковым приоритетом (3)"}));
    const QStringList perType = {
        "Указано несколько записей с одинаковым приоритетом (5) для типа маркирования CRED",
        "Указано несколько записей с одинаковым приоритетом (3) для типа маркирования CRED"};
    // The order is part of the expectation. The second CRED row of priority 3 comes before the
    // second one of priority 5, yet 5 is reported first, as it appears first in the list.
    EXPECT_EQ(Order18MarkSamePriorityErrors(TMarkFormat::V2, rows), perType);
    EXPECT_EQ(Order18MarkSamePriorityErrors(TMarkFormat::V3, rows), perType);
    // The rows left are 5 CRED, 5 DEBT and 7 ALL: one priority under two types is allowed from
    // format 2 on.
    EXPECT_TRUE(Order18MarkSamePriorityErrors(TMarkFormat::V2, {rows[0], rows[2], rows[5]}).isEmpty());
}

// Every variant is derived from one row and changes as little as possible, so that each case turns
// on a single difference.
TEST(Order18MarkRulesTest, DuplicateRowsShareTheirFieldsAndADealGroup)
{
    const QString v1 = QStringLiteral("Обнаружены несколько записей с одинаковыми полями \"Группа сделок СУО\", "
                                      "\"Счёт депо\", \"Раздел счёта\", \"Код ценной бумаги\" и \"Количество\"");
    const QString v2 = QStringLiteral("Обнаружены несколько записей с одинаковыми полями \"Группа сделок СУО\", "
                                      "\"Счёт депо\", \"Раздел счёта\", \"Идентификатор раздела\", \"Код ценной "
                                      "бумаги\", \"Количество\" и \"Тип маркирования\"");
    const TMarkRow a = Row("1", "CRED", "Y", "ACC1", "SEC1", "", "RU0001", "10", {"G1", "G2"});
    TMarkRow sharedGroup = a;
    // The priority differs in this copy, and it is still reported as a duplicate: the priority is
    // not among the compared fields.
    sharedGroup.priority = "2";
    // One common group, G2, is enough; the lists as wholes need not be equal.
    sharedGroup.groups = {"G3", "G2"};
    TMarkRow otherGroups = sharedGroup;
    otherGroups.groups = {"G3"};
    TMarkRow otherType = sharedGroup;
    otherType.markType = "DEBT";
    TMarkRow otherIdentifier = sharedGroup;
    otherIdentifier.identifier = "12345678";
    // Two rows without groups count as sharing one, otherwise equal rows with no group would go
    // unreported.
    TMarkRow noGroups = a, noGroupsToo = a;
    noGroups.groups.clear();
    noGroupsToo.groups.clear();
    struct Case
    {
        const char* what;
        TMarkFormat format;
        std::vector<TMarkRow> rows;
        QString expected;
    };
    // The pair differing in type is a duplicate in format 1 and none in format 2, matching the
    // fields that each format's text lists.
    const Case cases[] = {
        {"a shared group", TMarkFormat::V1, {a, sharedGroup}, v1},
        {"different groups", TMarkFormat::V1, {a, otherGroups}, QString()},
        {"format 1 does not see the type", TMarkFormat::V1, {a, otherType}, v1},
        {"format 2 sees the type", TMarkFormat::V2, {a, otherType}, QString()},
        {"format 2 with a shared group", TMarkFormat::V2, {a, sharedGroup}, v2},
        {"format 3 sees the identifier", TMarkFormat::V3, {a, otherIdentifier}, QString()},
        {"two rows without groups", TMarkFormat::V2, {noGroups, noGroupsToo}, v2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkDuplicateError(c.format, c.rows)), c.expected) << c.what;
}

// Unlike the duplicate check before, this one takes no format and looks at excluding rows only.
TEST(Order18MarkRulesTest, EqualExclusionsAreReportedEqualInclusionsAreNot)
{
    const QString text = QStringLiteral("Указано несколько записей исключения из подбора с одинаковыми значениеми "
                                        "\"Счёт депо\", \"Раздел счёта депо\", \"Идентификатор раздела\", \"Код "
                                        "ценной бумаги\", \"Тип маркирования\"");
    // The two exclusions differ in priority and in deal group and are still equal for this check,
    // so neither field may take part in the comparison.
    const TMarkRow out1 = Row("1", "ALL", "N", "", "", "12345678", "RU1", "", {"G1"});
    const TMarkRow out2 = Row("2", "ALL", "N", "", "", "12345678", "RU1", "", {"G2"});
    const TMarkRow in1 = Row("3", "ALL", "Y", "", "", "12345678", "RU1", "", {"G1"});
    const TMarkRow in2 = Row("4", "ALL", "Y", "", "", "12345678", "RU1", "", {"G2"});
    TMarkRow otherType = out2;
    otherType.markType = "CRED";
    // The equal rows are not neighbours, as an inclusion stands between them. The two inclusions
    // are equal to each other as well and add no second text.
    EXPECT_EQ(Order18MarkExcludeDuplicateErrors({out1, in1, out2, in2}), QStringList{text});
    EXPECT_TRUE(Order18MarkExcludeDuplicateErrors({in1, in2}).isEmpty());
    EXPECT_TRUE(Order18MarkExcludeDuplicateErrors({out1, otherType}).isEmpty());
}

TEST(Order18MarkRulesTest, TheDealGroupsOfARowAndOfAWorkbookCell)
{
    // An empty group is dropped when joining, so no doubled comma can appear.
    EXPECT_EQ(Order18MarkGroupsText({"G1", "", "G2"}), "G1, G2");
    EXPECT_EQ(Order18MarkGroupsText({}), QString());
    // Blanks around a code are trimmed, the non-breaking space before G3 included, and the empty
    // piece between two commas vanishes. The letter case stays as typed: "g1" is not raised here.
    EXPECT_EQ(Order18MarkSplitGroups(" g1 , G2,,\u00a0G3 "), QStringList({"g1", "G2", "G3"}));
    EXPECT_TRUE(Order18MarkSplitGroups(" , ").isEmpty());

    struct Case
    {
        const char* what;
        QString code;
        QStringList active;
        QString expected;
    };
    // The row number 7 passed below reappears in the texts. With active groups the code must be
    // among them, regardless of case. Without any, only the length is checked: "ABCD" with four
    // characters passes, "ABCDE" with five does not. The "%3" case guards the way the text is
    // built: with chained arg calls a placeholder inside the cell's value would be replaced by a
    // later argument.
    const Case cases[] = {
        {"an active group", "G001", {"G001", "G002"}, QString()},
        {"in lower case", "g001", {"G001"}, QString()},
        {"not active", "G003", {"G001"},
         "Несоответствие загружаемых данных со справочником \"Группы сделок СУО\": \"G003\"\nСтолбец \"Группы "
         "сделок СУО\", строка 7. "},
        {"an apostrophe is only a bad code", "G'1", {"G001"},
         "Несоответствие загружаемых данных со справочником \"Группы сделок СУО\": \"G'1\"\nСтолбец \"Группы "
         "сделок СУО\", строка 7. "},
        {"a placeholder in the cell stays text", "%3", {"G001"},
         "Несоответствие загружаемых данных со справочником \"Группы сделок СУО\": \"%3\"\nСтолбец \"Группы "
         "сделок СУО\", строка 7. "},
        {"no active groups: four characters pass", "ABCD", {}, QString()},
        {"no active groups: five do not", "ABCDE", {},
         "Некорректный формат загружаемых данных.\nСтолбец \"Группы сделок СУО\", строка 7, максимальная длина 4."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_Order18MarkRulesTest(Order18MarkAgreementCodeError(c.code, 7, c.active)), c.expected)
            << c.what;
}

TEST(Order18MarkRulesTest, TheWorkbookLayoutAndTheImportTexts)
{
    QStringList headers;
    double widths = 0;
    // The headers are collected in the table's order, so moving a column fails the comparison
    // below even if its header is unchanged.
    for (const TMarkExcelColumn& c : kOrder18MarkExcelColumns) {
        headers.append(QString::fromUtf8(c.header));
        widths += c.width;
    }
    EXPECT_EQ(headers, QStringList({"Приоритет", "Тип маркирования", "Правило", "Группы сделок СУО", "Счёт депо",
                                    "Раздел счёта депо", "Код ценной бумаги", "Краткое наименование ц/б",
                                    "Счёт депо поставки", "Раздел счёта депо поставки", "Количество"}));
    // Only the sum, 180.5, is compared. A changed width is noticed; two widths exchanged between
    // columns are not.
    EXPECT_DOUBLE_EQ(widths, 11 + 14 + 10 + 20 + 13 + 20 + 18.5 + 30 + 13 + 20 + 11);
    EXPECT_EQ(Order18MarkUnknownSecurityMessage("RU1", 3),
              "Несоответствие загружаемых данных со справочником \"Ценные бумаги\": \"RU1\"\nСтолбец \"Код ценной "
              "бумаги\", строка 3. ");
    // With true the message follows the heading directly; with false a "Подробнее:" line comes
    // between them.
    EXPECT_EQ(Order18MarkImportFailure("X", true), "Ошибка при загрузке из Excel.\nX");
    EXPECT_EQ(Order18MarkImportFailure("X", false), "Ошибка при загрузке из Excel.\nПодробнее: \nX");
    EXPECT_EQ(Order18MarkRuleText("N"), "Исключить из подбора");
    EXPECT_EQ(Order18MarkRuleText("Y"), "Включить в подбор");
    EXPECT_EQ(Order18MarkDropQuestion("/tmp/a.xlsx"), "Загрузить файл?\n/tmp/a.xlsx");
}
