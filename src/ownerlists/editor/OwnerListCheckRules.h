#pragma once

#include "ownerlists/model/Order62Kinds.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// What the owner-list editor's check and commands say, apart from the window:
// the list-wide issues, the prefix of an owner's issues, the securities
// blocked for debit that no owner delivers, and the questions of the
// commands.

struct TOwnerListIssue
{
    QString text;
    bool warning = false;

    bool operator==(const TOwnerListIssue&) const = default;
};

// The list as a whole, as the check sees it.
struct TOwnerListState
{
    bool visible = false;         // the window is shown, not only checking
    TRegisterListType listType = rltO62;
    bool hasCorpAction = false;   // the order's corporate action is known
    bool hasShareholders = false;
};

// The list-wide issues raised before the owners are checked: an unknown
// corporate action of an order 62 (only while the window is shown), a list
// without shareholders.
QList<TOwnerListIssue> ListIssues(const TOwnerListState& state);
// After the owners: a list that discloses no client (no ADD shareholder).
QList<TOwnerListIssue> DisclosureIssues(bool anyAdded);

// "Клиент <code> (<account>). ", put before every issue of an owner.
QString ClientIssuePrefix(const QString& shCode, const QString& accountCode);

// The owner's ruble requisites name another person than the owner.
extern const QString kInnNotOwnerText;
// "Валюта банковских реквизитов владельца (<currency>, код владельца:
// <code>) не соответствует валюте КД (<document's currency>)".
QString CurrencyMismatchText(const QString& requisiteCurrency, const QString& shCode, const QString& docCurrency);

// The check's progress is shown on every fifth owner.
bool ShowsCheckProgress(int shareholderIndex);

// A rest of the corporate action that is blocked for debit by a delivery.
struct TBlockedRest
{
    QString regNo;
    QString securityCode;
    QString contrDId;
    QString createDate;
};
// The warnings for the blocked rests whose delivery number no owner of the
// list and no owner of the corporate action's own order has among its
// securities in delivery.
QList<TOwnerListIssue> BlockedForDebitIssues(const QList<TBlockedRest>& rests, const QSet<QString>& ownFrozen,
                                             const QSet<QString>& corpActionFrozen);

// The answer of "Ошибки, обнаруженные в КВБ в предыдущем распоряжении".
QString PreviousErrorsText(const QString& errors);

// The question of "Перенести данные в справочник": for changes it names the
// added and the replaced folders.
QString PutOwnersQuestion(TO62Destination destination, const QString& addFolder, const QString& replaceFolder);

extern const QString kEditorCaption;
extern const QString kReadOnlySuffix;
extern const QString kNoRestsText;
extern const QString kDeleteQuestion;
extern const QString kGetOwnersQuestion;
extern const QString kManualEditCloseQuestion;
extern const QString kCheckProgressText;
