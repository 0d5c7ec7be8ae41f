#pragma once

#include "editing/controls/Frame.h"

#include <QString>

#include <memory>
#include <utility>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCodeEdit;
class TDataSet;
class TDataSource;
class TDBCodeEdit;
class TDBMemo;
class TKVBBatchQuery;
class TkvbDBEdit;

// The kind of party a registrar's transit document names.
enum TPgRoleType { pgRegistrator, pgEntrustor, pgRegPerson, PgContragent };

// What the party frame shows for a kind: its label, its group caption, the
// statement its code is chosen from and the dialog's caption.
struct TPgPartyKind
{
    QString typeCaption;
    QString groupCaption;
    QString lookupSql;
    QString dialogCaption;
};
// The kind's captions and lookup; the counterparty's by the role ("S" the
// sender, "R" the receiver). The registered person's lookup takes the
// initiator as its one bound value.
TPgPartyKind PgPartyKind(TPgRoleType kind, const QString& role);

// The particulars of a party row that its requisites memo shows.
struct TPartyRequisites
{
    QString firmOrPerson;
    QString regNum, dateOfIncorporation, dateOfRegistration, regOrg;
    QString docType, docPart, docNum, whoROut, ratODate;
};
// The memo's text and its group caption: the registration of a firm, the
// identity document of a person, "Нет данных." for anything else.
std::pair<QString, QString> PartyRequisitesText(const TPartyRequisites& party);
// What firm_or_person becomes for the directory's person kind: a natural
// person ("I", or "INDV" as the directory keeps it now) "person", a legal
// entity ("J" or "LEGL") "firm"; any other kind leaves the current value.
QString FirmOrPersonOf(const QString& directoryKind, const QString& current);

// The code found: the field takes the directory's name when it differs. Not
// found: the field takes "Код не найден в справочнике". Only while the edit
// is showing and the dataset can take the change.
void SyncNameFromCodeEdit(TCodeEdit& edit, TDataSet& dataSet, const QString& fieldName);

// One party of a registrar's transit document (its row of
// pg_person_dtl_info, the role's code and account type read under
// role-prefixed names), with its requisites from the counterparties'
// directory. The page opens it, calls OnPageEnter when its tab is entered and
// UpdateEdit when it saves.
class TfrmPg_AuthorizationDoc : public TFrame
{
    Q_OBJECT

public:
    explicit TfrmPg_AuthorizationDoc(QWidget* parent = nullptr);
    ~TfrmPg_AuthorizationDoc() override;

    QGroupBox* rgbType = nullptr;
    QLabel* lbType = nullptr;
    TDBCodeEdit* cePersonCode = nullptr;
    TDBMemo* DBMemo1 = nullptr;
    QLabel* lbAccNumber = nullptr;
    TkvbDBEdit* edAccNumber = nullptr;
    QLabel* lbOwnerType = nullptr;
    TDBCodeEdit* edOwnerType = nullptr;
    QLineEdit* edOwnerTypeName = nullptr;
    QGroupBox* rgbRekvName = nullptr;
    QPlainTextEdit* mmRekv = nullptr;

    TKVBBatchQuery& qPersonDtl() const { return *FPersonDtl; }
    TDataSource* ds() const { return m_ds.get(); }
    bool ReadOnly() const { return FReadOnly; }
    TPgRoleType PgRoleType() const { return FpgRoleType; }
    const QString& Role() const { return FRole; }

    // Reads the party row of the role (a new one appended when there is none).
    void OpenBodyOrder(int TranzitDocID, const QString& Security, TPgRoleType pgRoleType, bool ReadOnly,
                       const QString& Role);
    // Captions and lookup by kind, then the requisites memo.
    void OnPageEnter(const QString& Initiator);
    // Writes the party row.
    void UpdateEdit();
    bool IsModified() const;
    // Fills the row from the directory (unless read-only) and shows the memo.
    void ShowPartyRequisites();

    // The party code changed.
    void cePersonCodeChange(int circumstances);

private:
    // The field names under which the role's code and account type are read.
    QString PrefixedField(const char* column) const;

    bool FReadOnly = false;
    TPgRoleType FpgRoleType = PgContragent;
    QString FSecurity;
    QString FRole;
    std::unique_ptr<TKVBBatchQuery> FPersonDtl;
    std::unique_ptr<TDataSource> m_ds;
};
