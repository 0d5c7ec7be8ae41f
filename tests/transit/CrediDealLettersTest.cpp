// The information letters on settlement REPO: the code each letter's file
// carries becomes its current DOC_CODE, and letters RK2 and RK3 record the
// state of the credit form they name, RK2 making it the one current form.

#include "CrediDealTestSupport.h"

#include "ErrorOf.h"
#include "transit/creditdeals/CrediDealCodes.h"
#include "transit/creditdeals/CrediDealLetters.h"

namespace {

using CrediDealLettersTest = CrediDealDatabaseTest;

// Reading a letter both answers its code and records it, so the test checks the return value, the
// code looked up afterwards and the rows underneath. The spaces around DEAL_REG in the letter must
// be gone in all three.
TEST_F(CrediDealLettersTest, TheLettersCodeBecomesItsCurrentCodeAndLeavesNoTemporaryFile)
{
    const int letter = AddLetter({{"DOC_CODE", "  DEAL_REG "}, {"DEAL_REFERENCE", "REF1"}});
    // Plants a code that is already current, so that the reading has something to demote.
    Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text, last_info) "
                        "values (%1, 'DOC_CODE', now(), 'OLD', 'Y')")
             .arg(letter));
    EXPECT_EQ(ReadLetterDocCode(letter), QStringLiteral("DEAL_REG"));
    EXPECT_EQ(GetDocCode(letter), QStringLiteral("DEAL_REG"));
    // The old row must stay with its flag turned to N, and one new row must follow it. A row
    // overwritten in place or written twice would change this string.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(info_text || ':' || last_info, ',' order by doc_info_id) "
                                    "from docs_info where doc_id = %1 and info_type = 'DOC_CODE'")
                         .arg(letter)),
              QStringLiteral("OLD:N,DEAL_REG:Y"));
    EXPECT_TRUE(QDir(m_dir.file(QStringLiteral("temp"))).entryList(QDir::Files).isEmpty());

    // A letter that carries no code answers an empty string and must not record that emptiness as
    // a code. A document with no letter file gets the same empty answer, not an error.
    const int uncoded = AddLetter({{"DEAL_REFERENCE", "REF1"}});
    EXPECT_EQ(ReadLetterDocCode(uncoded), QString());
    EXPECT_EQ(LatestInfo(uncoded, "DOC_CODE"), QStringLiteral("-"));
    const int fileless = AddDocument(QStringLiteral("INFOREPO"));
    EXPECT_EQ(ReadLetterDocCode(fileless), QString());
}

// The cases share the two forms and run in order, so each starts from the state the one before
// left. Reordering them changes the expected values.
TEST_F(CrediDealLettersTest, LettersRK2AndRK3RecordTheFormsStateAndOnlyOneFormIsCurrent)
{
    const int earlier = AddCrediForm(QStringLiteral("A-1"), QDate(2026, 11, 2), QStringLiteral("Зарегистрирована (действующая)"));
    const int form = AddCrediForm(QStringLiteral("A-2"), QDate(2026, 12, 1), QStringLiteral("Принята"));
    const auto letter = [&](const char* code, const char* number, const char* date, const char* status) {
        return AddLetter({{"DOC_CODE", code}, {"CREDIFORM_NUM", number}, {"CREDIFORM_DATE", date},
                          {"CREDIFORM_STATUS", status}});
    };

    const struct
    {
        const char* name;
        const char* code;
        const char* number;
        const char* date;
        const char* earlierState; // after the letter
        const char* formState;
    } cases[] = {
        {"RK3 records the state alone", "RK3", "A-2", "2026-12-01", "Зарегистрирована (действующая)", "Проверена"},
        {"a form of no such day", "RK2", "A-2", "2026-12-02", "Зарегистрирована (действующая)", "Проверена"},
        {"no date: nothing", "RK2", "A-2", "", "Зарегистрирована (действующая)", "Проверена"},
        {"RK2 moves the mark", "RK2", "A-2", "2026-12-01", "Зарегистрирована", "Зарегистрирована (действующая)"},
    };
    // Runs parallel to the cases, one state per letter. The second and third letters say
    // "Отклонена", which appears in no expected column: a letter with an unmatched or empty date
    // must leave both forms alone. In the last case the form gains the suffix "(действующая)" and
    // the earlier form loses it.
    const char* states[] = {"Проверена", "Отклонена", "Отклонена", "Зарегистрирована"};
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int doc = letter(c.code, c.number, c.date, states[i++]);
        // The letter's own code is recorded even when no form matches its number and date.
        EXPECT_EQ(ReadLetterDocCode(doc), QString::fromUtf8(c.code));
        EXPECT_EQ(LatestInfo(earlier, "INTR_STATUS"), QString::fromUtf8(c.earlierState));
        EXPECT_EQ(LatestInfo(form, "INTR_STATUS"), QString::fromUtf8(c.formState));
    }
    // An empty date is passed over, but a date in another notation than year-month-day is an
    // error.
    EXPECT_EQ(ErrorOf([&] { ReadLetterDocCode(letter("RK3", "A-2", "01.12.2026", "Проверена")); }),
              QStringLiteral("'01.12.2026' is not a valid date"));
}

TEST_F(CrediDealLettersTest, ADealHasALetterOfACodeOnlyThroughItsLinkAndTheLettersCurrentCode)
{
    const int deal = AddDocument(QStringLiteral("CRDDEAL"));
    const int linked = AddLetter({{"DOC_CODE", "RK10"}});
    const int other = AddLetter({{"DOC_CODE", "RK8"}});
    ReadLetterDocCode(linked);
    ReadLetterDocCode(other);
    AddCrediDealLink(deal, linked);
    // Linking the same pair again must add no second row, which the count below checks.
    AddCrediDealLink(deal, linked);
    EXPECT_EQ(Column(QStringLiteral("select count(*) from doc_doc where doc1_id = %1").arg(deal)), QStringLiteral("1"));
    EXPECT_TRUE(HasRepoLetter(deal, QStringLiteral("RK10")));
    // The RK8 letter exists and its code was read, but it has no link to the deal. The lower-case
    // query after it shows that codes are compared by case.
    EXPECT_FALSE(HasRepoLetter(deal, QStringLiteral("RK8")));
    EXPECT_FALSE(HasRepoLetter(deal, QStringLiteral("rk10")));
    Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text, last_info) "
                        "values (%1, 'DOC_CODE', now(), 'RK15_1', 'Y')")
             .arg(linked));
    // RK10 stays in the table as a past code of the linked letter. The deal must stop having it
    // once RK15_1 is the current one.
    Exec(QStringLiteral("update docs_info set last_info = 'N' where doc_id = %1 and info_text = 'RK10'").arg(linked));
    EXPECT_FALSE(HasRepoLetter(deal, QStringLiteral("RK10")));
}

} // namespace
