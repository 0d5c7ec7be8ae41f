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
// The version comes from the description's identifier.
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
    // The user's changes.
    void RequestKindChanged();
    void PeriodClicked();
    void OutputFormClicked();
    // 40_4: the client's requisites from its questionnaire, when they differ and the user agrees.
    void OfferClientRequisites();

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
    bool CheckSectionTypeAllowed(QChar kind);

    int FVersion = 0;
    std::unique_ptr<TPageRowList> FEmails;
};

// The rules object of the request pages: hands the controls' events to the page.
const IPageRules& RequestPageRules();
