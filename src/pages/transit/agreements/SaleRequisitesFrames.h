#pragma once

#include "documents/codes/BankPropUtil.h"
#include "documents/transit/TranzitUtils.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TDBCodeEdit;
class TKVBBatchQuery;
class TkvbDBEdit;

// The bank requisites of one party of a transit agreement: a row of its own
// (trzt_agr_r_prop for ruble requisites, trzt_agr_c_prop for currency ones)
// chosen from or saved to the payment-requisites directory (bank_props; the
// clearing organisation's from clearing_organizations, never saved there),
// shown as numbered text.
class TTrzt_BankPropsF : public QWidget
{
    Q_OBJECT

public:
    explicit TTrzt_BankPropsF(QWidget* parent = nullptr);
    ~TTrzt_BankPropsF() override;

    QLabel* lbCode = nullptr;
    QLabel* lbRekvState = nullptr;
    TDBCodeEdit* edBankProps = nullptr;
    QPlainTextEdit* mmBankProps = nullptr;
    QToolButton* btnToDirectory = nullptr;

    TKVBBatchQuery& qrBankProps() const { return *FQuery; }
    // The party's counterparty row; -1 when there is none.
    int TrztContragentId() const { return FTrztContragentID; }
    bool EqualsDirectory() const { return FReqvInTableEqualDict; }

    // Opens the party's requisites row of the document (made when missing).
    void OpenBodyOrder(int TranzitDocId, TBankPropType CurType, bool ReadOnly, const QString& Prefix,
                       TRoleType RoleType);
    // The party of the block: the directory follows it; a single entry of an
    // empty row is taken without asking.
    void OnShow(const QString& PersonCode, const QString& INN);
    void ShowBankProps();
    void ShowDirectoryState();
    // The entry of the code copied into the row.
    void TakeFromDirectory();
    // The row saved into the directory under a code the user gives.
    void SaveToDirectory();
    void ClearBankProps();
    // Writes the row; IsModified: it holds unwritten changes.
    void UpdateEdit();
    bool IsModified() const;
    void CancelEdit();
    void CloseData();

private:
    // The lookup's statement and its values, with the code when asked.
    QString LookupSql(bool byCode) const;
    std::vector<QVariant> LookupValues() const;
    QVariantList LookupList() const;
    bool Clearing() const { return FRoleType == rtClearing; }

    std::unique_ptr<TKVBBatchQuery> FQuery;
    TBankPropType FCurType = bptRuble;
    TRoleType FRoleType = rtSeller;
    QString FPrefix;
    int FTranzitDocId = 0;
    bool FReadOnly = false;
    bool FShown = false;
    QString FPersonCode;
    QString FINN;
    int FTrztContragentID = -1;
    bool FReqvInTableEqualDict = false;
};

// One party's whole requisites block on the agreement row: the bank
// requisites, the account owner, depo account and section, and the address
// and location for delivery of documents, under the role's column stem.
class TTrzt_RekvF : public QWidget
{
    Q_OBJECT

public:
    TTrzt_RekvF(QWidget* parent, TRoleType role);
    ~TTrzt_RekvF() override;

    QGroupBox* gbRekv = nullptr;
    QLabel* lbRekvMoney = nullptr;
    QLabel* lbRekvSecurities = nullptr;
    QLabel* lbAddressAndLoc = nullptr;
    TTrzt_BankPropsF* TrztBankPropsF = nullptr;
    TDBCodeEdit* ceDeponent = nullptr;
    TkvbDBEdit* edAddress = nullptr;
    TkvbDBEdit* edLocation = nullptr;

    TRoleType RoleType() const { return FRoleType; }
    const QString& DataPrefix() const { return FDataPrefix; }

    // The captions numbered and the bank requisites opened; the row is the page's.
    void OpenBodyOrder(const QString& Prefix, bool ReadOnly, int TrztDocID, TBankPropType CurType);
    // The party whose requisites are shown.
    void OnPageEnter(const QString& PersCode, const QString& INN);
    // The counterparty's address and location, and its code as the account owner when none is set.
    void FillDeliveryRequisites();
    void UpdateEdit() { TrztBankPropsF->UpdateEdit(); }
    bool IsModified() const { return TrztBankPropsF->IsModified(); }

private:
    void DeponentChanged();
    class TDataSet* Row() const;

    TRoleType FRoleType;
    QString FDataPrefix;
    QString FPersCode;
    QString FINN;
    QList<QLabel*> FNumbered;
    QList<QString> FPatterns;
};
