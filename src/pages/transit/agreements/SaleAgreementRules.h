#pragma once

#include "documents/codes/BankPropUtil.h"
#include "documents/transit/TranzitUtils.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class TDataSet;

// The decisions of a transit sale agreement's pages (the agreement text, the
// subject with its parties, the requisites), taken on a row of the agreement
// that needs no window: the pages hand them their body, the tests a plain row.

// A row of the agreement as the rules read and write it. An empty text is
// stored as NULL.
class IAgreementRow
{
public:
    virtual ~IAgreementRow() = default;
    virtual QString Value(const QString& column) const = 0;
    virtual void SetValue(const QString& column, const QString& value) = 0;
    // The row takes writes: it is edited or inserted.
    virtual bool Writable() const = 0;
};

// The current row of a dataset.
class TDataSetAgreementRow final : public IAgreementRow
{
public:
    explicit TDataSetAgreementRow(TDataSet& dataSet) : m_dataSet(dataSet) {}
    QString Value(const QString& column) const override;
    void SetValue(const QString& column, const QString& value) override;
    bool Writable() const override;

private:
    TDataSet& m_dataSet;
};

// A row kept in memory.
class TPlainAgreementRow final : public IAgreementRow
{
public:
    QString Value(const QString& column) const override { return m_values.value(column.toLower()); }
    void SetValue(const QString& column, const QString& value) override { m_values[column.toLower()] = value; }
    bool Writable() const override { return writable; }
    bool writable = true;

private:
    QHash<QString, QString> m_values;
};

// Writes the value only when it differs from the stored one.
void SetIfDiffers(IAgreementRow& row, const QString& column, const QString& value);

// A text with whether it is shown as a warning (red).
struct TAgreementStatus
{
    QString text;
    bool warning = false;

    bool operator==(const TAgreementStatus&) const = default;
};

// --- the parties ---

// The column stem of a seller or buyer block; any other role raises
// "Неизвестный тип роли!".
QString SellerOrBuyerStem(TRoleType role);
// The role whose stem names the "За счет" INN and name of the party's block.
TRoleType AccountHolderRole(TRoleType role);

// How a person's INN and name edits stand after its code changed.
enum class TPartyDetails { Unchanged, Editable, Locked };

// A participant found by its code.
struct TFoundPerson
{
    QString inn;
    QString name;
};

// The person's code (in codeColumn) changed: an empty code frees the INN and
// name to be typed (unless the block is locked); a code fills them from the
// participant found (emptied when none was) unless the document is read-only,
// and locks them.
TPartyDetails PartyCodeChanged(IAgreementRow& row, const QString& stem, const QString& code,
                               const std::optional<TFoundPerson>& person, bool readOnly, bool formReadOnly);
// A person named by INN alone takes the full name of the counterparty found
// with that INN; True when it was written.
bool PartyInnChanged(IAgreementRow& row, const QString& stem, const QString& code, const QString& inn,
                     const std::optional<QString>& counterpartyName, bool readOnly);

// How the "За счет" person and the guarantor box stand after the representative changed.
struct TRepresentativeState
{
    bool accountEditable = false;
    bool guarantorEnabled = false;
    bool guarantorTicked = false;
};

// The representative of the party (stem) changed: none empties "За счет" and
// takes the guarantor away; another participant acts on the party's own
// account, so "За счет" is the party itself; the party acting itself may act
// for a third person, typed in "За счет". The guarantor follows. Nothing is
// written to a row that takes no writes.
TRepresentativeState UpdateRepresentative(IAgreementRow& row, const QString& stem, bool guarantorTicked,
                                          const QString& representativeName);
// The representative as the party's guarantor, or no guarantor.
void ApplyGuarantor(IAgreementRow& row, const QString& stem, bool ticked, const QString& representativeName,
                    const QString& representativeCode);

// --- the agreement text ---

inline const char* const kTextNotIncluded = "Соглашение не будет отправлено";
inline const char* const kUnknownText = "Не опознанный документ";

// The directory status of the document's text: empty without a text file;
// the directory's name of the code (empty: the code is not in the directory).
TAgreementStatus DirectoryStatus(bool hasFile, const std::optional<QString>& directoryName, const QString& code);
// The caption under the text file's icon.
QString TextFileCaption(bool included, const std::optional<QString>& directoryName);

// The client whose admission to the agreement is checked.
struct TCounterpartyChoice
{
    QString code;
    // False: the choice fell on a represented client whose code is empty.
    bool checkable = true;
};
TCounterpartyChoice CounterpartyToCheck(const IAgreementRow& row, const QString& ownCode,
                                        const QString& contragentCode, const QString& recipientCode);
// The counterparty status: listed tells whether the client is among the agreement's participants.
TAgreementStatus CounterpartyStatus(const QString& agreementCode, const TCounterpartyChoice& choice, bool listed);
// Texts of the directory that come from the depository (their code begins with a digit) are not overwritten.
bool DepositoryText(const QString& agreementCode);
inline const char* const kDepositoryTextRefusal = "Обновление соглашений, распространяемых КВБ не производиться!";

// --- the subject ---

// "2SELL_RU" and "2SELL4RU" are ruble agreements, the other sale types currency ones.
bool RubleSaleType(const QString& orderType);
// What entering the subject of an editable agreement sets: the requisites
// type, both currencies, the quantity and price types, and the parties from
// the transit header while their names are empty.
void EnterSubjectDefaults(IAgreementRow& row, bool ruble, const QString& originatorCode, const QString& recipientCode);

// --- the requisites ---

// The section number of a requisites block; empty for a role without one.
QString RequisitesSectionPrefix(bool laterForm, TBankPropType type, TRoleType role);
// The requisites text of the row (column: its trimmed values by name); an empty code "Реквизиты не указаны".
QString BankPropsText(TBankPropType type, const QString& prefix, const QString& caption, const QString& code,
                      const std::function<QString(const QString&)>& column);
// The state label: by client (INN) or by code, or a row that differs from the directory.
TAgreementStatus DirectoryStateText(bool codeEmpty, bool equalsDirectory, const QString& personCode,
                                    const QString& inn);
// The prompt asking the code to save the requisites under.
QString SaveRequisitesPrompt(bool entryExists, const QString& code);
// Whose requisites a party's block shows: the person on whose account it
// acts, or the party itself when none is named.
struct TRequisitesParty
{
    QString code;
    QString inn;
};
TRequisitesParty RequisitesParty(const IAgreementRow& row, const QString& stem);
