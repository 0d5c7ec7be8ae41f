/*
 * Drives an order page with two securities lists and three sets of depositor, account and section
 * fields. The constructor finds the controls by name; the rules object then reacts to page and
 * control events by filling the third depositor and binding lookups to the codes typed so far. The
 * lists and the body are checked, saved, cancelled and closed together, and a failed save restores
 * the lists' pending changes. The second list's line count goes to DocParamStore when the lists
 * are opened and again when the page is left.
 */
#include "pages/orders-accounts/Order174Page.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "editing/frames/SecList.h"
#include "pages/orders-accounts/Order10Rules.h"

#include <type_traits>

namespace {

const QString kAccountSql_Order174Page = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql_Order174Page =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");

class TOrder174PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The cast is unchecked, so these rules may be attached just to pages built as
        // TfrmOrder174BaseView.
        auto& page = static_cast<TfrmOrder174BaseView&>(described);
        if (event == TControlEvent::Entered) {
            const std::tuple<const char*, TDBCodeEdit*, TDBCodeEdit*, TDBCodeEdit*> sides[] = {
                {"Out", page.ceDEPONENT1, page.CEDepoOut, page.CESchetOut},
                {"In", page.ceDEPONENT2, page.CEDepoIn, page.CESchetIn},
                {"3", page.ceDeponent3, page.CESchetNum, page.CEZalogRazdel},
            };
            // Lookups are bound on entering the field, not once at start, because the depositor or
            // account they filter by may have been changed since.
            for (const auto& [side, depositor, account, section] : sides) {
                if (control == account->objectName())
                    TfrmOrder174BaseView::SetAccountLookup(depositor, account);
                if (control == section->objectName())
                    TfrmOrder174BaseView::SetSectionLookup(depositor, account, section);
            }
        }
        // On a 175_1 page the third depositor follows the counterparty, whose code is known once
        // its edit is left. Other pages take it from the initiator in PageEntered, so the two
        // sources do not compete.
        if (event == TControlEvent::Left && control == QLatin1String("CEKontrAgent") && page.FromCounterparty())
            page.SetFieldDefault(QStringLiteral("DEPONENT3"), page.CEKontrAgent->Text());
    }

    void PageEntered(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder174BaseView&>(described);
        page.SetDepositorLookups();
        if (!page.FromCounterparty() && page.DocParamStore)
            page.SetFieldDefault(QStringLiteral("DEPONENT3"), page.DocParamStore->GetPBNS(QStringLiteral("Initiator")));
    }
};

} // namespace

const IPageRules& Order174PageRules()
{
    // One constant instance serves each page that asks for it, so the rules must keep no per-page
    // data.
    static const TOrder174PageRules rules;
    return rules;
}

TfrmOrder174BaseView::TfrmOrder174BaseView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The control type is deduced from the member pointer being filled, so changing a member's
    // declared type also changes the type looked up under its name.
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    find(CEKontrAgent, "CEKontrAgent");
    find(ceDeponent3, "ceDeponent3");
    find(CESchetNum, "CESchetNum");
    find(CEZalogRazdel, "CEZalogRazdel");
    find(ceDEPONENT1, "ceDEPONENT1");
    find(CEDepoOut, "CEDepoOut");
    find(CESchetOut, "CESchetOut");
    find(ceDEPONENT2, "ceDEPONENT2");
    find(CEDepoIn, "CEDepoIn");
    find(CESchetIn, "CESchetIn");
    find(frmSecList1, "frmSecList1");
    find(frmSecList2, "frmSecList2");
}

TfrmOrder174BaseView::~TfrmOrder174BaseView()
{
    Unhook();
    // An exception leaving a destructor would end the program. The call to CloseData resolves to
    // this class's version here, even if the object was of a derived class.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

bool TfrmOrder174BaseView::FromCounterparty() const
{
    return Description().id == QLatin1String("175_1");
}

void TfrmOrder174BaseView::SetDepositorLookups()
{
    const QString receiver = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
    QString sql;
    QString caption;
    // Without a store the receiver is empty. The test for that in the second branch keeps an empty
    // receiver from matching an empty own code and offering the clients.
    if (receiver == kDepositoryReceiver) {
        sql = QStringLiteral("select person_code, short_name from q_deponents");
        caption = QStringLiteral("Депоненты");
    } else if (!receiver.isEmpty() && receiver == GetOwnCode()) {
        sql = QStringLiteral("select person_code, short_name from q_clients");
        caption = QStringLiteral("Клиенты и инвесторы");
    }
    // An order to another participant offers no dictionary: codes stay as typed.
    for (TDBCodeEdit* edit : {ceDEPONENT1, ceDEPONENT2, ceDeponent3}) {
        edit->SetSQLText(sql);
        edit->CaptionDialog = caption;
    }
}

void TfrmOrder174BaseView::SetAccountLookup(TDBCodeEdit* depositor, TDBCodeEdit* account)
{
    // The depositor's text is read now, so a later edit reaches the query just when the lookup is
    // bound again.
    account->SetBoundLookup(kAccountSql_Order174Page, {depositor->Text()});
    account->CaptionDialog = QStringLiteral("Счета депонента %1").arg(depositor->Text());
}

void TfrmOrder174BaseView::SetSectionLookup(TDBCodeEdit* depositor, TDBCodeEdit* account, TDBCodeEdit* section)
{
    // The values stand in parameter order, depositor for :p0 and account for :p1; swapping them
    // would search under the wrong person.
    section->SetBoundLookup(kSectionSql_Order174Page, {depositor->Text(), account->Text()});
    section->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor->Text(), account->Text());
}

void TfrmOrder174BaseView::WriteCountRecDTL()
{
    if (DocParamStore)
        DocParamStore->SetPBNI(QStringLiteral("CountRecDTL"), frmSecList2->CountRec());
}

void TfrmOrder174BaseView::OpenFrames(int ADocID)
{
    frmSecList1->OpenSecList(ADocID, slNormal, QStringLiteral("C"), qrPositive);
    frmSecList2->OpenSecList(ADocID, slNormal, QStringLiteral("D"), qrPositive);
    // Has to follow the opening of the second list, whose lines it counts.
    WriteCountRecDTL();
    if (OrderReadOnly()) {
        frmSecList1->ReadOnlyMode();
        frmSecList2->ReadOnlyMode();
    }
}

bool TfrmOrder174BaseView::CheckTabular(TListError&)
{
    // Both results are taken before they are combined; calling the checks inside the && would skip
    // the second list when the first fails. Just etError blocks, other results pass.
    const TErrorType first = frmSecList1->SyntaxCheck(PageIndex, QStringLiteral("1"));
    const TErrorType second = frmSecList2->SyntaxCheck(PageIndex, QStringLiteral("1"));
    return first != etError && second != etError;
}

void TfrmOrder174BaseView::CancelEdit()
{
    // An open list drops its batch before it is closed. The modified flag is cleared for a closed
    // list too, so that IsModified does not go on reporting it.
    for (TfrmSecList* list : {frmSecList1, frmSecList2}) {
        if (list->tblSecList().Active()) {
            list->tblSecList().CancelBatch();
            list->tblSecList().Close();
        }
        list->SetModified(false);
    }
    TfrmDescribedPage::CancelEdit();
}

void TfrmOrder174BaseView::UpdateEdit()
{
    // Both lists before the body; a failed save puts their pending changes back.
    std::vector<TKVBBatchQuery*> details;
    for (TfrmSecList* list : {frmSecList1, frmSecList2})
        if (list->tblSecList().Active())
            details.push_back(&list->tblSecList());
    // Captured before the first Store, as are the two flags below, so that the handler can return
    // to the state before the attempt. Lists that are not open take no part.
    TBatchState pending(details);
    const bool modified1 = frmSecList1->IsModified();
    const bool modified2 = frmSecList2->IsModified();
    try {
        for (TfrmSecList* list : {frmSecList1, frmSecList2})
            if (list->tblSecList().Active())
                list->Store();
        TfrmDescribedPage::UpdateEdit();
    } catch (...) {
        // Also covers a failure of the body after both lists were stored. The exception is passed
        // on, so the caller still learns that the save failed.
        pending.Restore();
        frmSecList1->SetModified(modified1);
        frmSecList2->SetModified(modified2);
        throw;
    }
}

bool TfrmOrder174BaseView::IsModified()
{
    return TfrmDescribedPage::IsModified() || frmSecList1->IsModified() || frmSecList2->IsModified();
}

void TfrmOrder174BaseView::CloseData()
{
    // Accepts a missing or already closed list, so a repeated call, such as the destructor's after
    // an earlier close, does nothing more to the lists.
    for (TfrmSecList* list : {frmSecList1, frmSecList2})
        if (list && list->tblSecList().Active())
            list->tblSecList().Close();
    TfrmDescribedPage::CloseData();
}

void TfrmOrder174BaseView::OnPageExit()
{
    TfrmDescribedPage::OnPageExit();
    // Written again because the number of lines may have changed since OpenFrames.
    WriteCountRecDTL();
}
