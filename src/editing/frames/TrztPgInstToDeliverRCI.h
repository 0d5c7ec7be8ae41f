#pragma once

#include "editing/window/BaseOrderView.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QEvent;
class QLineEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBComboBox;
class TDBMemo;
class TIndexList;
class TKVBBatchQuery;
class TfrmBasedInfo;
class TfrmBlockInfo;
class TfrmPgAuthorizationDocRCI;
class TkvbDBEdit;
struct TBoundSql;

// --- rules of the instruction to deliver, apart from its widgets ---

// The description of a unit of a mutual fund shown under the security.
QString InstToDeliverSecurityText(const QString& stateRegNum, const QDate& stateRegDate, const QString& isinCode,
                                  const QString& fundRulesNum);

// The warning for an additional text that holds a tag delimiter but is no
// well-formed XML; empty when the text is fine.
QString AddInfoXmlWarning(const QString& addInfo);

// The captions of a pair of fields that must be filled together: both when
// either holds more than blanks, else none.
QStringList PairRequiredCaptions(const QString& first, const QString& second, const QString& firstCaption,
                                 const QString& secondCaption);

// The error for a management company not listed for the registrar working as
// transfer agent on the date; empty when it is listed.
QString TransferAgentIssuerError(const QString& registrarCode, const QString& issuerCode, const QString& issuerName,
                                 const QDate& date);

// The fund's rules number after a security was chosen: the security's, when
// the two differ ignoring case (a security not found gives an empty one).
QString FundRulesNumAfterSecurity(const QString& current, const QString& regulationNum);

// The management companies offered: with a recipient registrar, the issuers
// of its securities and those of its transfer-agent contract; else all issuers.
TBoundSql ManagementCompanyLookup(const QString& receiver);
// The funds' names of the registrar's securities of the company with that
// code (an empty statement without both).
TBoundSql FundNamesLookup(const QString& receiver, const QString& companyCode);
// The securities offered, of the fund when one is named.
TBoundSql InstToDeliverSecuritiesLookup(const QString& fundName);
// The security's registration data and its fund's rules number.
TBoundSql SecurityRegistrationLookup(const QString& securityCode);

// What the document's standard transit page shows, when it has one.
struct TStandardTranzitValues
{
    bool present = false;
    bool transferAgentContract = false;
    QDate createDate;
    QString recipient;
};
// When the list holds the page "trz_stnd": the values it published in the
// edit window's parameters (see TranzitHeaderParams.h); a page that has not
// published them raises its Exception. Without that page: not present.
TStandardTranzitValues ReadStandardTranzitPage(const TOrderViewList* pages, const TParamStore* params);

// The transit id of the open document: the parameter "TranzitDocId", else
// the document's current transit version.
int PageTranzitDocId(const TParamStore* params, int docId);

// The registrar's instruction to deliver units of a mutual fund: the body
// row of pg_InstToDeliver, the management company and the fund (rows of
// pg_person_dtl_info under "IDIR1"), the transferring and the receiving
// persons, the bases and the encumbrance. The nominee clients of the same
// row are edited on the page "trz_InfoClientsND"; a new row is saved here,
// with the fields that page holds.
class TfrmTrzt_PgInstToDeliverRCI : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmTrzt_PgInstToDeliverRCI(QWidget* parent = nullptr);
    ~TfrmTrzt_PgInstToDeliverRCI() override;

    QWidget* pnlSecurity = nullptr;
    TDBCodeEdit* ceIssuerOgrnCode = nullptr;
    TkvbDBEdit* edIssuerName = nullptr;
    TDBComboBox* cbPifName = nullptr;
    TDBCodeEdit* ceSecurity = nullptr;
    QLineEdit* edSecurityName = nullptr;
    TDBBCDStringEdit* edQuantityBCD = nullptr;
    TDBBCDStringEdit* edNumerator = nullptr;
    TDBBCDStringEdit* edDenominator = nullptr;
    TkvbDBEdit* DBSum = nullptr;
    TDBCodeEdit* edCurrency = nullptr;
    QGroupBox* gbSecurity = nullptr;
    QPlainTextEdit* mmSecurity = nullptr;
    QWidget* pnlSender = nullptr;
    TfrmPgAuthorizationDocRCI* frmPgAuthorizationDocRCISender = nullptr;
    QWidget* pnlReceiver = nullptr;
    TfrmPgAuthorizationDocRCI* frmPgAuthorizationDocRCIReceiver = nullptr;
    QWidget* pnlBased = nullptr;
    TfrmBasedInfo* frmBasedInfo = nullptr;
    QWidget* pnlAddInfo = nullptr;
    TDBMemo* mAddInfo = nullptr;
    QGroupBox* pnlBlockInfo = nullptr;
    TfrmBlockInfo* frmBlockInfo = nullptr;

    TKVBBatchQuery& qPersonDtlMC() const { return *FPersonDtlMC; }
    TKVBBatchQuery& qPersonDtlPIF() const { return *FPersonDtlPIF; }
    TKVBBatchQuery& qBasedInfo() const { return *FBasedInfo; }
    TIndexList& IndexList() const { return *FIndexList; }
    int TranzitDocId() const { return FTranzitDocId; }

    void OpenBodyOrder(int ADocID) override;
    QString SetSqlOrder() override;
    void UpdateEdit() override;
    TErrorType SyntaxCheck(int ADocID) override;
    bool IsModified() override;

    // The description memo shows the body's and the fund's data.
    void ShowSecurityDescription();
    // A security chosen: its registration data into the body, its rules
    // number into the fund.
    void ceSecurityCodeChange();
    // A company found: its name into the company row.
    void ceIssuerOgrnCodeChange();
    // The lookups follow the recipient, the company and the fund.
    void ceIssuerOgrnCodeEnter();
    void cbPifNameEnter();
    void ceSecurityEnter();
    // The pairs sum/currency and numerator/denominator are painted required
    // while either of them holds text.
    void UpdatePairColours();
    // A person frame changed its height: its panel follows, and the page
    // takes the sum of its parts.
    void PersonFrameResized(QObject* frame);

protected:
    // Entering the fund's box fills its list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenPersonDtl(TKVBBatchQuery& query, const QString& issuerType);
    bool Editable() const;

    int FTranzitDocId = 0;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TKVBBatchQuery> FPersonDtlMC;
    std::unique_ptr<TKVBBatchQuery> FPersonDtlPIF;
    std::unique_ptr<TKVBBatchQuery> FBasedInfo;
};
