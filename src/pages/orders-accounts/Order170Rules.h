#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// The rules of the counterparty transfer pages (body table order170: orders
// 16/2, 16/3 and the 17 family) over plain values: which depositor a new
// order takes from the initiator or the counterparty, which orders carry the
// deal questionnaire and its form variant, the money accounts checked by
// currency, the single instruction of 16/3 and its "/NZP" payment purpose,
// the characters of the later formats' codes and the section identifiers'
// interplay with the account and section of a side.

// The order types that carry the deal questionnaire, as one list the type is
// looked up in by its text.
inline const QString kOrder170QuestionnaireTypes = QStringLiteral("17/0;17/1;17/6;17/7");
// The order type carries the deal questionnaire (an empty type none).
bool Order170CarriesQuestionnaire(const QString& orderType);

// The depositors a new order of the type takes from a participant.
struct TOrder170Depositors
{
    bool sender = false;   // DEPONENT1
    bool receiver = false; // DEPONENT2
};
// From the initiator, when the page is entered.
TOrder170Depositors Order170InitiatorDefaults(const QString& orderType);
// From the counterparty, when its edit is left.
TOrder170Depositors Order170CounterpartyDefaults(const QString& orderType);

// The money accounts are checked against the bank only for roubles.
bool Order170MoneyAccountsChecked(const QString& currency);

// 17/0 and 17/1 carry the questionnaire exactly into a section of type 37.
bool Order170SectionCarriesQuestionnaire(const QString& receivingSection);
// The form variant an editable order takes: "2" with the questionnaire, "1"
// without; a variant neither empty nor the other one stays.
QString Order170RepForm(bool questionnaire, const QString& current);

// The credit-deal columns of the questionnaire, in the order they are copied.
const QStringList& DealQuestionnaireColumns();
// The order pages the questionnaire edits the row of, in the order looked for.
const QStringList& DealQuestionnaireSiblings();
inline const QString kDealQuestionnaireId = QStringLiteral("ANK_DEAL_1");

// --- 16/3: the single instruction with settlement in money ---

// The additional information with the payment purpose marked "/NZP" in
// front, unless the trimmed text already holds "NZP".
QString Order163NzpAddInfo(const QString& addInfo);

// The last three characters of the outgoing number are digits, not all zeros.
bool Order163OutgoingNumberTailValid(const QString& number);

// What the single instruction lacks, in the order reported.
struct TOrder163Instruction
{
    QString currency;
    // The registration page's dates and number; hasRegistration false: no such page.
    bool hasRegistration = false;
    QDate created;
    QDate expires;
    QString outgoingNumber;
    QString addInfo;
};
enum class TOrder163Fault { Currency, Period, OutgoingNumber, AddInfoEmpty, AddInfoWithoutNzp };
std::vector<TOrder163Fault> Order163InstructionFaults(const TOrder163Instruction& instruction);
QString Order163FaultMessage(TOrder163Fault fault, const TOrder163Instruction& instruction);

// --- the later formats' codes and section identifiers ---

inline const QString kOrder170AllowedChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?");
bool Order170TextAllowed(const QString& text);
QString Order170InvalidCharsMessage(const QString& caption);

// How one side's identifier, account and section are declared, given whether
// its account and identifier are filled.
struct TOrder170SideChecks
{
    bool identifierDisabled = false;
    bool accountLength = false;
    bool sectionLength = false;
    bool sectionRequired = false;
    bool sectionDisabled = false;
    bool accountDisabled = false;
};
// sectionRequired: the family requires the section beside a filled account;
// accountLength: it checks the account's length.
TOrder170SideChecks Order170SideChecks(bool accountFilled, bool identifierFilled, bool sectionRequired,
                                       bool accountLength);

// The texts of the pages.
QString Order170OneIssueMessage();
QString Order170EmptySecuritiesMessage();

// --- what a page version weighs beyond its fields ---

// The family and version of a page identifier ("162_4": 16/2, version 4;
// "1730_2": 17/30, version 2) and what they decide.
struct TOrder170Kind
{
    enum TFamily { Family162, Family163, Family17 };
    TFamily family = Family17;
    // The type's number as the identifier gives it ("170", "1730" ...).
    QString type;
    int version = 1;
    // 17/0, 17/1: the questionnaire by the receiving section; 17/6, 17/7 always.
    enum TQuestionnaire { NoQuestionnaire, BySection, Always, AlwaysOnAsking };
    TQuestionnaire questionnaire = NoQuestionnaire;
    // The page holds no securities (17/6, 17/7): nothing to check.
    bool securities = true;
    // At most one securities line (16/2 and 16/3, versions 4 and 5).
    bool oneIssue = false;
    // The BICs are the settlement organisation's (16/2 from 7, 16/3 from 6).
    bool settlementBics = false;
    // The payment amount and currency required together (17/0 to 17/3, version 4).
    bool amountWithCurrency = false;
    // The section identifiers' checks: the debit side's section required with
    // its account, its account's length, the debit side's either-or (16/2);
    // the credit side's account length (16/2).
    bool identifiers = false;
    bool debitSideRequired = false;
    bool depositorLengths = false;
};
TOrder170Kind Order170KindOf(const QString& pageId);
