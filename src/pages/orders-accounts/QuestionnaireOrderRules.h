#pragma once

#include "directories/items/AnketaForms.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the orders that carry a person's questionnaire over plain
// values: the questionnaire orders of legal entities and individuals (05 and
// 06) with their action choices, the account and operator orders with a
// questionnaire (01 and 03), the section opening order (90) and its
// settlement-service variant (90/ECS) with its bank accounts.

// --- orders 05 and 06 ---

// One format version of the 05 or 06 page: what it offers and which rules it adds.
struct TQuestionnairePageVersion
{
    QString id;
    // 5: a legal entity's questionnaire; 6: an individual's.
    int order = 5;
    // The questionnaire format version the editor is made for.
    int anketVersion = 1;
    // The clearing member's two choices ("6", "7") and the clearing-client test.
    bool clearing = false;
    // The coding rule of clearing clients' codes.
    bool clearingCodeRule = false;
    // A client's code may not be the initiator's own.
    bool ownInitiatorRule = false;
    // The questionnaire of the first choice is checked in its editor.
    bool firstChoiceCheck = false;
    // The code's characters are tested on save.
    bool codeCharsOnSave = false;
    // The warning of "Анкета >>" for an empty code; empty: the editor opens without the test.
    QString emptyCodeWarning;
};
// The versions "05_1" ... "05_6", "06_1" ... "06_5" in order.
const std::vector<TQuestionnairePageVersion>& QuestionnairePageVersions();
// The version of the identifier; null for another.
const TQuestionnairePageVersion* QuestionnairePageVersion(const QString& id);

// An action choice of the page: its text and the value stored in CHANGE.
struct TAnketChoice
{
    QString text;
    QString value;
    bool operator==(const TAnketChoice&) const = default;
};
// The choices the version offers; without the workstation's KVB parameter
// the depository's own choices are left out.
std::vector<TAnketChoice> QuestionnaireChoices(const TQuestionnairePageVersion& page, bool kvb);
// The height of the choices' group: 25 pixels a choice.
int QuestionnaireChoicesHeight(int choiceCount);
// The choice an order without one starts on: the second of the list.
QString DefaultQuestionnaireChoice(const std::vector<TAnketChoice>& choices);

// The questionnaire editor's role for a stored choice.
TAnketPersonType QuestionnairePersonType(const QString& choice);
// The questionnaire kind for a stored choice: the clearing kind for the
// clearing member's choices on the versions that offer them.
TAnketType QuestionnaireAnketType(const TQuestionnairePageVersion& page, const QString& choice);

// The code lookup a choice gives: its statement (a view named, or the
// initiator's code bound as :p0) and the dialog's caption.
struct TAnketCodeLookup
{
    QString sql;
    QString caption;
    // The statement's :p0 takes the initiator's code.
    bool boundToInitiator = false;
};
// No value: the choice leaves the lookup as it was.
std::optional<TAnketCodeLookup> QuestionnaireCodeLookup(const TQuestionnairePageVersion& page, const QString& choice);

// The first seven characters of the initiator and of a clearing client's
// code are both given and differ.
bool BreaksClearingCodeRule(TAnketType type, const QString& initiator, const QString& code);
QString ClearingCodeRuleMessage();
// A client's choice ("3", "5", "6", "7") naming the initiator's own code.
bool IsClientCodeOwnInitiator(const QString& choice, const QString& code, const QString& initiator);
QString OwnInitiatorCodeMessage();
QString NotClearingClientMessage();
// The one error that replaces the questionnaire editor's own lines.
QString AnketHasErrorsMessage();
// The same, as the first choice's check words it.
QString AnketHasErrorsMessageFirstChoice();

// --- orders 01 and 03 ---

// The questionnaire kind of a stored F_OR_P: "J" a legal entity, else an individual.
TAnketType OrderAnketKind(const QString& fOrP);
// Order 01's person view: the participant's depositors, or its clients when
// the order goes to the participant itself.
QString Order01PersonView(const QString& receiver, const QString& ownCode);
// Whether a new order 01 to the depository names the participant itself.
bool Order01PersonIsOwnCode(const QString& receiver);
// Order 03's operator view and its dialog's caption.
struct TOperatorLookup
{
    QString view;
    QString caption;
};
TOperatorLookup Order03OperatorLookup(const QString& receiver);
// From 01.06.2009: an investor's code must begin as the initiator's or the
// receiver's (seven characters); an empty code is not tested.
bool BreaksInvestorCodeRule(const QString& code, const QString& initiator, const QString& receiver,
                            const QDate& today);
QString InvestorCodeRuleMessage(const QString& code);

// --- order 90 ---

// The number the next section takes: one more than the document's highest.
int NextSectionId(std::optional<int> highestStored);
// A section code holds digits and capital Latin letters only (an empty one passes).
bool SectionCodeCharsValid(const QString& code);
QString SectionCodeCharsMessage();
QString NoSectionMessage();
QString DeleteSectionQuestion(const QString& sectionCode);
// The grid's "Анкета" and "Тип анкеты" columns.
QString SectionAnketModeText(const QString& change);
QString SectionAnketKindText(const QString& change, const QString& fOrP);

// --- order 90/ECS ---

inline const QString kEcsOpening = QStringLiteral("1");
inline const QString kEcsClosing = QStringLiteral("2");
// The section type a section code names: its first two characters, trimmed first.
QString EcsSectionType(const QString& sectionCode);
QString EcsSectionTypeMessage(const QString& sectionType);
// The section type is looked up in group CAAR, the type bound as :p0.
QString EcsSectionTypeSql();
// The bank accounts are edited only while the section is being opened.
bool EcsBankAccountsEditable(const QString& action, bool readOnly);
QString EcsClosingQuestion();
QString DeleteBankAccountQuestion(const QString& account);
inline constexpr int kBankAccountLength = 20;
// A number of 20 characters; the text of one of another length.
bool BankAccountLengthValid(const QString& account);
QString BankAccountLengthMessage(const QString& account);
// The numbers that occur more than once, each once, in the order first repeated.
QStringList RepeatedBankAccounts(const QStringList& accounts);
QString RepeatedBankAccountMessage(const QString& account);
QString NoBankAccountMessage();
// The open-section dialog's section: required, 17 characters.
inline constexpr int kSectionCodeLength = 17;
QString EcsSectionRequiredMessage();
QString EcsSectionLengthQuestion();
