#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/orders-operations/requests/RequestRules.h"

#include <memory>

class TKVBBatchQuery;
class TOrderEmailFrame;
class TPageRowList;
class TRequestRadioGroup;

// The request base page and order 40's versions over the body row of
// order40: the request kind with the kinds offered to the receiver, the
// output form and periodicity (radio groups mapped to the stored codes), the
// report period derived from the registration page's execution period, the
// controls and checks each kind leaves open (RequestRules), and from 40_5 on
// the report addresses, saved after the body in the window's one transaction.
// Order 41's versions are the same page: its report on movements, its
// balances and its own kinds' rules come from RequestRules too. The order
// type and version come from the description's identifier.
class TfrmOrder40BaseView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder40BaseView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder40BaseView() override;

    TRequestRadioGroup* rgFULL = nullptr;
    TRequestRadioGroup* rgPERIOD = nullptr;
    TDBCodeEdit* edREP_FORM = nullptr;
    // From 40_5 on; null before.
    TOrderEmailFrame* OrderEmailFrame = nullptr;
    int FReportOutFormGroupItemIndex = -1;

    TRequestPage Page() const;
    // The first character of the request kind; the null character when none.
    QChar RequestKind() const;
    int OutputItem() const;
    int PeriodItem() const;
    void SetOutputItem(int item);
    void SetPeriodItem(int item);
    TKVBBatchQuery* EmailsQuery() const;

    void SetupRequestKindControls();
    void AdjustReportPeriod();
    // The checks of RequestRules for the values now shown.
    void DeclareRequestChecks();
    // Leaving e-mail with addresses: asks, clears on Yes, puts e-mail back on No.
    bool ConfirmClearEmails();
    void RefreshSectionLookup();
    // Entering the account: order 48 looks up the accounts of the deponent entered.
    void AccountEntered();
    // Entering the security: from order 41's second page the list "G" offers
    // only the securities of type 8.
    void SecurityEntered();
    // The user's changes.
    void RequestKindChanged();
    void PeriodClicked();
    void OutputFormClicked();
    // 40_4: the client's requisites from its questionnaire, when they differ and the user agrees.
    void OfferClientRequisites();
    // Order 41 from version 4: the balances box and the periodicity renew the kind's controls.
    void InclBalClicked();

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;
    void OnPageEnter() override;
    void Showing() override;
    TErrorType SyntaxCheck(int ADocID) override;
    bool ValidCheck(QString& ErrorText) override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString Param(const QString& name) const;
    QString BodyValue(const QString& column) const;
    QDateTime ExecuteDt() const;
    void FillCombo(const QString& control, const QString& sql);
    void CheckOrder40(QChar kind);
    void CheckOrder41_6(QChar kind);
    bool Is40() const { return FOrderType.isEmpty() || FOrderType == QLatin1String("40"); }
    bool Is41() const { return FOrderType == QLatin1String("41"); }
    // Orders 40 and 41 share their versions' lists, lookups and checks.
    bool OwnLine() const { return Is40() || Is41(); }
    bool Is42() const { return FOrderType == QLatin1String("42"); }
    bool Is43() const { return FOrderType == QLatin1String("43"); }
    bool Is44() const { return FOrderType == QLatin1String("44"); }
    // Orders 42 to 44 open and close their panels by the kind's lists.
    bool ByPanels() const { return (Is42() || Is43() || Is44()) && FVersion >= 1; }
    // The panels and edits a kind closes: disabled, their fields emptied.
    void CloseControls(const QStringList& names);
    void CheckOrder42(QChar kind);
    bool CheckSectionTypeAllowed(QChar kind);

    int FVersion = 0;
    // Of a version's description; empty for the base page (the document's order type).
    QString FOrderType;
    std::unique_ptr<TPageRowList> FEmails;
};

// The rules object of the request pages: hands the controls' events to the page.
const IPageRules& RequestPageRules();
