#pragma once

#include <QString>

// The question asked when the depository's list of the documents it sent
// does not match what was received (TListMismatchQuestionMessageForm). The
// document windows install it at start; until then every call fails naming
// what is missing.
class IListMismatchQuestion
{
public:
    virtual ~IListMismatchQuestion() = default;
    // Shows the question with the mismatches' HTML at hand; True when the user answered Yes.
    virtual bool Ask(const QString& mismatchHtml) = 0;
};

IListMismatchQuestion& ListMismatchQuestion();
// Installs the question (null: none) and returns the one installed before.
IListMismatchQuestion* SetListMismatchQuestion(IListMismatchQuestion* question);

// The question's text.
inline constexpr char kListMismatchQuestionText[] =
    "Опись проверена – есть расхождения. Сформировать запрос в КВБ по расхождениям?";
