#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>
#include <QStringList>

#include <vector>

class QGroupBox;
class QLabel;
class TCodeEdit;
class TDBCodeEdit;
class TDBMemo;
struct TBoundSql;

// The fourteen columns of a transit document's body that name the clients of
// nominee holders: the debit group ("exp_") and the credit group ("inc_"),
// each with the first-level account and the holders of the second and third
// level with their accounts.
const QStringList& InfoClientsNDFields();

// A field that the typed texts of a group make required, with the caption of
// its error.
struct TInfoClientsNDRequirement
{
    QString field;
    QString caption;
    bool operator==(const TInfoClientsNDRequirement& other) const
    {
        return field == other.field && caption == other.caption;
    }
};

// What one group ("exp" or "inc") requires: any text of the second or third
// level wants the first-level account and the second level's name and
// account; a text of the third level wants its name and account too. The
// holder codes are never required.
std::vector<TInfoClientsNDRequirement> InfoClientsNDRequirements(const QString& group, const QString& nameSecond,
                                                                 const QString& accountSecond,
                                                                 const QString& nameTertiary,
                                                                 const QString& accountTertiary);

// Whether any of the texts holds more than blanks.
bool InfoClientsNDTextsFilled(const QStringList& texts);

// The accounts of the counterparty with the holder's code offered for an
// account edit; no holder gives an empty statement: nothing is offered.
TBoundSql InfoClientsNDAccountsLookup(const QString& holderCode);

// The clients of nominee holders on whose accounts a registrar transit
// document debits and credits the securities, in the columns of the body
// row. The page binds it to the body (SetDataSet) and sets PersonCode, the
// first-level holder whose accounts the first-level edits offer.
class TfrmInfoClientsND : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmInfoClientsND(QWidget* parent = nullptr);
    ~TfrmInfoClientsND() override;

    QGroupBox* gbExp = nullptr;
    QGroupBox* gbInc = nullptr;
    TDBCodeEdit* ceExpAccount = nullptr;
    TDBCodeEdit* ceExpAccountSecond = nullptr;
    TDBCodeEdit* ceExpAccountTertiary = nullptr;
    TDBCodeEdit* ceIncAccount = nullptr;
    TDBCodeEdit* ceIncAccountSecond = nullptr;
    TDBCodeEdit* ceIncAccountTertiary = nullptr;
    TDBCodeEdit* edExpPersonCodeSecond = nullptr;
    TDBCodeEdit* edExpPersonCodeTertiary = nullptr;
    TDBCodeEdit* edIncPersonCodeSecond = nullptr;
    TDBCodeEdit* edIncPersonCodeTertiary = nullptr;
    TDBMemo* mExpNameSecond = nullptr;
    TDBMemo* mExpNameTertiary = nullptr;
    TDBMemo* mIncNameSecond = nullptr;
    TDBMemo* mIncNameTertiary = nullptr;

    // The first-level nominee holder.
    QString PersonCode;

    // The dataset is open on a row and the fourteen controls hold more than blanks.
    bool IsFilled() const;
    // Clears the fourteen columns of the current row, then the requirements follow.
    void DeleteInfoClientsNDBlock();
    // The base checks, then the requirements.
    void SetChecks(TDataSet* DataSet) override;
    void FixChanges() override;

    // Each group's requirements follow what its controls show; the edits are
    // marked again only when a requirement came or went.
    void UpdateRequiredChecks();
    // The account edit's lookup: the accounts of its level's holder.
    void InitializeAccountEdit(TDBCodeEdit* accountEdit);
    // A found holder code brings the counterparty's name into its level's memo.
    void edPersonCodeChange(TDBCodeEdit* personEdit);

private:
    struct TLevel
    {
        TDBCodeEdit* account;
        TDBCodeEdit* holder; // null for the first level
        TDBMemo* name;       // null for the first level
    };
    // The levels of a group, first to third.
    std::vector<TLevel> Levels(bool debit) const;
    QList<QWidget*> Controls() const;
};
