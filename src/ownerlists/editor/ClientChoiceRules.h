#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

class TDBOrder62;

// What the dialogs that put an owner into the open owner list decide about
// the current shareholder row, apart from their windows: the owner taken
// from the directory of owners and the owner taken from a registered list.

// Where an issue is shown in the dialog.
enum TClientIssueTarget {
    ctNone,          // no control
    ctClient,        // the client code edit
    ctFrozenGrid,    // the list of securities in delivery
    ctBlockedGrid,   // the list of encumbered securities
    ctCurrency,      // the currency code of the currency requisites
    ctPayAccount,    // the account of the ruble requisites
};

struct TClientIssue
{
    QString text;
    TClientIssueTarget target = ctNone;
    int pageIndex = -1;         // the dialog's page; -1: none
    bool failsCheck = true;     // advice only when False

    bool operator==(const TClientIssue&) const = default;
};

// The pages of the directory dialog: the choice, then the base dialog's.
constexpr int kChoicePage = 0;
constexpr int kAnketaPage = 1;
constexpr int kAccountPage = 2;
constexpr int kBankPage = 3;

// What the directory dialog's check looks at besides the document.
struct TDirectoryCheckState
{
    bool visible = false;       // shown, not only checking the document
    bool frozenShown = true;    // the list of securities in delivery is shown
};

// The issues of the current shareholder of the document that the dialog
// taking an owner from the directory finds beyond its frames: quantities in
// delivery and encumbered over the owner's total, the currency of the
// requisites (when shown), the same owner twice, an owner already
// registered in the corporate action, and the two pay-account advices.
QList<TClientIssue> DirectoryChoiceIssues(TDBOrder62& doc, const TDirectoryCheckState& state);

// The validity text of the directory dialog: the required fields, and in a
// change the need to choose at least one part of the data to change.
QString DirectoryChoiceValidText(const QString& inherited, const QString& clientCode, const QString& accountType,
                                 const QString& accountCode, bool accountCodeRequired, bool changePartData,
                                 bool anySwitchChanged);

// The issues of the current (DEL) shareholder taken from a registered list:
// missing from the source list (when there is one), or removed twice.
// Duplicates within one change folder are told only by a shown dialog.
QList<TClientIssue> RegisteredChoiceIssues(TDBOrder62& doc, TDBOrder62* source, bool visible);

// The caption of the directory dialog by its mode and the current list.
QString DirectoryDialogCaption(bool changePartData, bool replaceList);

extern const QString kCheckQuantityText;
extern const QString kNoCorpActionText;
extern const QString kEmptyRegisteredListText;
extern const QString kReadOnlyCaptionSuffix;
extern const QString kAddClientCaption;

class TAccountTypeCollection;

// A lookup statement of literal rows with its values bound in order (:p0, :p1 ...).
struct TBoundRows
{
    QString sql;
    std::vector<QVariant> values;
};
// The owner's account types with their names (columns code, name).
TBoundRows AccountTypeLookup(const TAccountTypeCollection& accounts);
// The owner's accounts of that type, each named by the type's name; none
// for a type the owner has not.
TBoundRows AccountCodeLookup(const TAccountTypeCollection& accounts, const QString& accountType);
