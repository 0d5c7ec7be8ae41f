/*
 * Runs the pages of orders 16 and 16/1 on top of the transfer order page. The stage, derived once
 * from the description's id, decides which rules apply. The rules object passes most events to the
 * shared version rules and adds default accounts, the initiator and the cross-checks. The page
 * object keeps the required fields in step with the basis and deal block, and the encumbrance list
 * in step with the section. For 16/1 a newly chosen debit code is compared with a remembered one,
 * so a refused change can be put back.
 */
#include "pages/orders-accounts/Order16Page.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/GlobalVars.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/EncumbranceRules.h"
#include "editing/frames/EncumbrancesFlag.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-accounts/Order10Pages.h"
#include "pages/orders-accounts/Order16Pages.h"
#include "pages/orders-accounts/OrderRegView.h"

#include <QLineEdit>

namespace {

using enum TOrder16Family;

const QString kRegForm_Order16Page = QStringLiteral("regform");

// A control the page does not have reads as empty text, so callers need no null test of their own.
QString Trimmed_Order16Page(QWidget* edit)
{
    return edit ? GetTextFromComponent(edit).trimmed() : QString();
}

// Only a choice from a dialog or by fast find counts as the user's. CodeChosen events of 16/1 with
// another circumstance are dropped, so they raise no question about encumbrances.
bool ChosenByUser_Order16Page(TChangeCircumstances circumstances)
{
    return circumstances == ccAfterDialog || circumstances == ccDueToFastFind;
}

bool IsOneOf_Order16Page(const QString& control, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (control == QLatin1String(name))
            return true;
    return false;
}

// The rules of both families: what the transfer order page's versions do,
// with the depositors of order 16, the deal block, the client's characters,
// the pool and the type-"05" rules of 16/1 besides.
class TOrder16PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmOrder16Page&>(described);
        const TOrder16Stage stage = page.Stage();
        // With the list present, 16/1 handles CodeChosen entirely in this branch: whichever
        // control it names, the event never reaches the shared version rules.
        if (stage.family == Order161 && event == TControlEvent::CodeChosen && page.EncumbrancesListFrame) {
            // The list follows the debit side; a debit change may cost the encumbrances.
            if (!ChosenByUser_Order16Page(circumstances))
                return;
            // A choice on the debit side may be refused and undone, so it goes through
            // DebitCodeChosen. One on the receiving side only refreshes what the list knows.
            if (IsOneOf_Order16Page(control, {"edDeponent1", "edDeponent1_code", "edAccount1_part2"}))
                page.DebitCodeChosen(page.Control<TDBCodeEdit>(control));
            else if (IsOneOf_Order16Page(control, {"edDeponent2", "edDeponent2_code", "edAccount2_part2"}))
                page.SetEncumbranceSide();
            return;
        }
        // From 161_5 the sections' exits recompute nothing.
        if (stage.family == Order161 && stage.version >= 5 && event == TControlEvent::Left
            && IsOneOf_Order16Page(control, {"edAccount1_part2", "edAccount2_part2"}))
            return;
        // The shared rules run first, and the defaults below then fill only what still needs a
        // value. While the body is opening nothing is defaulted, so loading an order does not
        // count as typing a code.
        Order10VersionRules().ControlEvent(described, control, event, circumstances);
        if (event != TControlEvent::Changed || page.OpeningBody())
            return;
        if (control == QLatin1String("edDeponent1_code"))
            DefaultLAccount(page, QStringLiteral("DEP_ACC_C"), page.edDeponent1_code->Text());
        else if (control == QLatin1String("edDeponent2_code"))
            DefaultLAccount(page, QStringLiteral("COR_ACC_C"), page.edDeponent2_code->Text());
        else if (control == QLatin1String("edBase"))
            page.OnBaseBlockChange();
    }

    // The initiator is the debit depositor of 16 and the credit one of 16/1.
    void PageEntered(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder16Page&>(described);
        const QString initiator =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
        page.SetFieldDefault(page.Stage().family == Order16 ? QStringLiteral("DEPONENT_C")
                                                            : QStringLiteral("CORR_CODE"),
                             initiator);
    }

    void ChecksDeclared(TfrmDescribedPage& page) const override { Order10VersionRules().ChecksDeclared(page); }
    void BodyOpened(TfrmDescribedPage& page) const override { Order10VersionRules().BodyOpened(page); }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder16Page&>(described);
        // 16/1's list checks its encumbrances against the debit side as it is now.
        if (page.Stage().family == Order161)
            page.SetEncumbranceSide();
        Order10VersionRules().CrossCheck(described);
        const TOrder16Stage stage = page.Stage();
        const TOrder16DealInput input = page.DealInput();
        const TOrder16BasisFault basis = Order16BasisFault(stage, input);
        if (!basis.message.isEmpty()) {
            // The three basis edits are marked for either kind of fault; the deal date joins them
            // only when the fault says it lies there.
            QList<QWidget*> edits{page.edBase, page.DBEdit1, page.kvbDBDateEdit1};
            if (basis.atDealDate)
                edits << page.FrameOrderDealInfo->edDateDeal;
            page.AddErrorForControls(basis.message, edits);
        }
        // The client and pool edits are looked up by name and may be null on a page whose
        // description lacks them, in which case their checks are skipped.
        if (page.edLoroAccC)
            CheckAllowedChars(page.edLoroAccC, kLoroClientChars, QString(), LoroClientCharsMessage());
        if (page.edPoolReference)
            CheckPool(page);
        if (Order161HasType05Rules(stage) && input.debitType05)
            CheckNoOrderStatus(page);
    }

private:
    // Three conditions must hold before the record is written: the column needs a default, the
    // depositor is given and an "L" account is found for it.
    static void DefaultLAccount(TfrmOrder16Page& page, const QString& column, const QString& depositor)
    {
        if (!page.NeedDefaultValue(column) || depositor.isEmpty())
            return;
        const QString account = GetPersonAccountCode(depositor, QStringLiteral("L"));
        if (!account.isEmpty())
            page.tblOrder().FieldByName(column).SetAsString(account);
    }

    // The caller tests edPoolReference alone, yet cbPoolType is dereferenced here, so a page that
    // has the first must have the second too.
    static void CheckPool(TfrmOrder16Page& page)
    {
        const TOrder16Pool pool{Trimmed_Order16Page(page.edPoolReference), page.cbPoolType->currentText().trimmed(),
                                Trimmed_Order16Page(page.edPoolOrderNum), Trimmed_Order16Page(page.edPoolOrderCount)};
        for (const TOrder16PoolFault& fault : Order16PoolFaults(pool)) {
            QList<QWidget*> controls;
            // Order16PoolFaults works on plain text and names controls by enum value; this loop
            // turns those values into the page's widgets so that the error can point at them.
            for (TPoolControl control : fault.controls) {
                switch (control) {
                case TPoolControl::Reference: controls << page.edPoolReference; break;
                case TPoolControl::Type: controls << page.cbPoolType; break;
                case TPoolControl::OrderNum: controls << page.edPoolOrderNum; break;
                case TPoolControl::OrderCount: controls << page.edPoolOrderCount; break;
                }
            }
            // The characters' fault names no page, as the depository's own check.
            if (fault.controls.size() == 1 && fault.controls.front() == TPoolControl::Reference)
                OrderSyntaxChecker().AddErrorInList(etError, fault.message, kNoPage, controls.front());
            else
                page.AddErrorForControls(fault.message, controls);
        }
    }

    // An order from a type-"05" section carries no status of the registration page.
    static void CheckNoOrderStatus(TfrmOrder16Page& page)
    {
        // Without the registration view there is no status to object to, so the check passes
        // silently. The same holds if the view is of another class or has no status box.
        if (!page.BodyList || !page.BodyList->ViewExists(kRegForm_Order16Page))
            return;
        auto* regform = dynamic_cast<TfrmOrderRegView*>(page.BodyList->VBN(kRegForm_Order16Page));
        QWidget* status = regform ? regform->OrderStatusBox() : nullptr;
        if (status && !Trimmed_Order16Page(status).isEmpty())
            OrderSyntaxChecker().AddErrorInList(etError, Order161StatusMessage(), 0, status);
    }
};

} // namespace

const IPageRules& Order16PageRules()
{
    static const TOrder16PageRules rules;
    return rules;
}

// --- the page ---

TfrmOrder16Page::TfrmOrder16Page(TPageDescription description, QWidget* parent)
    : TfrmOrder10Page(std::move(description), parent), FStage(Order16Stage(Description().id))
{
    edLoroAccC = Control<TkvbDBEdit>(QStringLiteral("edLoroAccC"));
    edPoolReference = Control<TkvbDBEdit>(QStringLiteral("edPoolReference"));
    cbPoolType = Control<TDBComboBox>(QStringLiteral("cbPoolType"));
    edPoolOrderNum = Control<TkvbDBEdit>(QStringLiteral("edPoolOrderNum"));
    edPoolOrderCount = Control<TkvbDBEdit>(QStringLiteral("edPoolOrderCount"));
    cbPriority = Control<TDBComboBox>(QStringLiteral("cbPriority"));
    if (EncumbrancesListFrame)
        EncumbrancesListFrame->SetOrderType(FStage.family == Order16 ? QStringLiteral("16") : QStringLiteral("16/1"));
    // The basis number and date report changes through these signals, while edBase reaches the
    // same handler through the Changed event in the rules.
    if (Order16HasDealBlock(FStage)) {
        connect(DBEdit1, &QLineEdit::textChanged, this, &TfrmOrder16Page::OnBaseBlockChange);
        connect(kvbDBDateEdit1, &QLineEdit::textChanged, this, &TfrmOrder16Page::OnBaseBlockChange);
    }
}

TfrmOrder16Page::~TfrmOrder16Page()
{
    // The closing body empties the edits; their handlers must not hear of it.
    if (Order16HasDealBlock(FStage)) {
        // This must happen in this destructor's body: the base class is destroyed afterwards, when
        // the slots of this class may no longer be called.
        disconnect(DBEdit1, nullptr, this, nullptr);
        disconnect(kvbDBDateEdit1, nullptr, this, nullptr);
        // The callback set in OpenFrames captures this page, so it is dropped along with the
        // connections.
        FrameOrderDealInfo->BlockDataChange = nullptr;
    }
}

// Takes a snapshot of what the deal rules depend on, read afresh at each call. The basis counts as
// empty only if text, number and date all are: a date alone makes basisEmpty false, while blanks
// in the text or number do not.
TOrder16DealInput TfrmOrder16Page::DealInput() const
{
    TOrder16DealInput input;
    input.basisEmpty = Trimmed_Order16Page(edBase).isEmpty() && Trimmed_Order16Page(DBEdit1).isEmpty() && kvbDBDateEdit1->IsEmpty();
    if (Order16HasDealBlock(FStage)) {
        input.referenceFilled = !Trimmed_Order16Page(FrameOrderDealInfo->edDealReference).isEmpty();
        input.dealDateFilled = !FrameOrderDealInfo->edDateDeal->IsEmpty();
    }
    input.debitType05 = IsType05Section(edAccount1_part2->Text());
    // The global setting is read only for stages with section ids; for the others the input keeps
    // its initial value.
    if (Order16HasSectionIds(FStage))
        input.setting = GetGlobalVarValue(kDealDateSetting);
    return input;
}

// Changes that arrive while the body opens are ignored, as OpenFrames sets the deal checks itself
// at its end.
void TfrmOrder16Page::OnBaseBlockChange()
{
    if (State() == ovsPresent && !OpeningBody())
        SetChecks();
}

// The base class declares its checks first. The deal checks come last, because they replace those
// on the basis fields according to the present input.
void TfrmOrder16Page::SetChecks()
{
    TfrmOrder10Page::SetChecks();
    if (Order161HasType05Rules(FStage))
        UpdateEncumbranceAvailability();
    SetDealChecks();
}

// May be called any number of times, as it does after each change of the basis or the deal block.
// It derives the requirements from the current input and replaces the previous ones.
void TfrmOrder16Page::SetDealChecks()
{
    if (!Order16HasDealBlock(FStage))
        return;
    const TOrder16DealChecks checks = Order16DealChecks(FStage, DealInput());
    // The old checks go first, since a field that has stopped being required must lose its check.
    // If basisRequired turns from true to false, all three are removed here and none comes back.
    DeleteChecksOfFields({QStringLiteral("BASE_ON"), QStringLiteral("BASED_NUMB"), QStringLiteral("BASED_DATE")});
    if (checks.basisRequired) {
        AddRequiredCheck(QStringLiteral("BASE_ON"), QStringLiteral("Основание"));
        AddRequiredCheck(QStringLiteral("BASED_NUMB"), QStringLiteral("Номер документа основания перевода"));
        AddRequiredCheck(QStringLiteral("BASED_DATE"), QStringLiteral("Дата документа основания перевода"));
    }
    // 16/1 leaves the priority to the depository.
    if (cbPriority && FStage.family == Order161)
        AddReadOnlyCheck(QStringLiteral("priority"), QStringLiteral("Приоритет"));
    TFrameOrderDealInfo& deal = *FrameOrderDealInfo;
    deal.DeleteChecksOfFields({QStringLiteral("date_deal"), QStringLiteral("deal_reference")});
    for (const TDealFieldRequirement& requirement : checks.dealBlock)
        deal.AddCheck(requirement.field, requirement.caption, ctRequired, QString(), requirement.message);
    MarkEdits();
    if (!OrderReadOnly())
        deal.MarkEdits();
    deal.edDateDeal->SetRequired(checks.dealDateMarked);
    // Painting follows the marking above, so basisPainted has the last word on the look of the
    // three edits. It is separate from basisRequired, which decides whether the checks exist.
    for (QWidget* edit : {static_cast<QWidget*>(edBase), static_cast<QWidget*>(DBEdit1),
                          static_cast<QWidget*>(kvbDBDateEdit1)})
        SetRequiredColor(edit, checks.basisPainted);
}

void TfrmOrder16Page::OpenFrames(int ADocID)
{
    TfrmOrder10Page::OpenFrames(ADocID);
    if (Order16HasDealBlock(FStage)) {
        // The callback is attached only after the base class has opened the frames.
        FrameOrderDealInfo->BlockDataChange = [this](QObject*) { OnBaseBlockChange(); };
        FrameOrderDealInfo->CheckDateDeal = false;
    }
    if (FStage.family == Order161 && EncumbrancesListFrame) {
        // The opened values are the starting point for DebitCodeChosen. Without them a refused
        // first change would restore an empty text instead of the order's own code.
        for (TDBCodeEdit* edit : {edDeponent1, edDeponent1_code, edAccount1_part2})
            FRemembered.insert(edit, edit->Text());
        SetEncumbranceSide();
    }
    // Opening the frames declared their own checks afresh: the deal block's are given again.
    SetDealChecks();
    if (Order161HasType05Rules(FStage))
        UpdateEncumbranceAvailability();
}

// Tells the list which section and account it works for: the debit side for 16/1, the receiving
// side for 16. The edits edDeponent1 and edDeponent2 hold the accounts, and the depositors' codes
// are in the _code edits beside them.
void TfrmOrder16Page::SetEncumbranceSide()
{
    if (!EncumbrancesListFrame)
        return;
    const bool debit = FStage.family == Order161;
    TDBCodeEdit* section = debit ? edAccount1_part2 : edAccount2_part2;
    TDBCodeEdit* depositor = debit ? edDeponent1_code : edDeponent2_code;
    TDBCodeEdit* account = debit ? edDeponent1 : edDeponent2;
    EncumbrancesListFrame->SetSectionCode(section->Text());
    EncumbrancesListFrame->SetSectionType(DepoAccountPrefix(section->Text()));
    EncumbrancesListFrame->SetAccountType(GetAccountType(depositor->Text(), account->Text()));
}

// Lets encumbrances be given only for a type-"05" debit section. An order whose body cannot be
// edited is left as it is, so merely viewing it does not change its record.
void TfrmOrder16Page::UpdateEncumbranceAvailability()
{
    if (!EncumbrancesListFrame || !CanEditBody())
        return;
    const bool type05 = IsType05Section(edAccount1_part2->Text());
    EncumbrancesFrameEnableCheckBox->setEnabled(type05);
    // A mark left over from an earlier type-"05" section is withdrawn in the record itself, and
    // the box is then told to take up the new value.
    if (!type05 && EncumbrancesFlag->Set()) {
        tblOrder().FieldByName(QStringLiteral("promise_ch")).SetAsString(QStringLiteral(" "));
        EncumbrancesFrameEnableCheckBox->DataChange();
    }
    // The list is open for editing only if the order is editable and the mark is set. This line
    // comes after the mark may have been withdrawn, so the list follows the final state.
    EncumbrancesListFrame->SetReadOnly(OrderReadOnly() || !EncumbrancesFlag->Set());
}

// Returns true if the change may go ahead. The edit already holds the new code when this runs, so
// the question is decided by the new section and the number of encumbrances listed. The second
// button is the default, and any answer but yes keeps the list.
bool TfrmOrder16Page::ConfirmEncumbranceLoss()
{
    if (!Order161ChangeNeedsConfirmation(edAccount1_part2->Text(), EncumbrancesListFrame->EncumCount()))
        return true;
    if (MsgBox(Order161EncumbranceLossQuestion(), EncumbrancesListFrame, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDYES)
        return false;
    EncumbrancesListFrame->Clear();
    return true;
}

void TfrmOrder16Page::DebitCodeChosen(TDBCodeEdit* edit)
{
    // FRestoring stops the handler from treating its own restoring of the old code, a few lines
    // below, as another choice by the user.
    if (FRestoring || !edit || State() != ovsPresent || !Order161HasType05Rules(FStage))
        return;
    // Choosing the same code again changes nothing and must not put the encumbrances at risk.
    if (edit->Text() == FRemembered.value(edit))
        return;
    // With A remembered and B chosen, a refusal puts A back and leaves the list alone. Consent has
    // already cleared the list, and B becomes the value to return to next time.
    if (!ConfirmEncumbranceLoss()) {
        FRestoring = true;
        edit->SetCodeStr(FRemembered.value(edit));
        FRestoring = false;
        return;
    }
    FRemembered.insert(edit, edit->Text());
    SetEncumbranceSide();
    // The section's type decides the mark and the deal block's fields.
    SetChecks();
}
