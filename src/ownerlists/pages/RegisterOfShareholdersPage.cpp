/*
 * Runs the two manual-entry pages of a registrar's owner list over three pieces of data: the body
 * row, the account holder frame and the current owner-list document, which other windows can
 * share. OpenBodyOrder settles the transit id and the owner list, and OpenFrames prepares the row
 * and hands the list's header its account holder tables. Saving and closing then take the list
 * along with the body. Control events go to a stateless rules object that copies lookup results
 * into body fields. SyntaxCheck gathers the findings on page, frame and list through one checker.
 */
#include "ownerlists/pages/RegisterOfShareholdersPage.h"

#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/window/OrderViewList.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/PgAuthorizationDoc2.h"
#include "editing/frames/TranzitHeaderParams.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "documents/transit/TranzitUtils.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/pages/RegisterOfShareholdersRules.h"

#include <QPushButton>

namespace {

// Returns a reference to the one stored hook, so the setter can replace it and the button's
// handler can read it; an empty function means the editor is run normally.
std::function<int(TfrmO62_OwnerList&)>& EditorShownHook()
{
    static std::function<int(TfrmO62_OwnerList&)> hook;
    return hook;
}

// A closed or empty body reads as an empty string, so the checks can ask for a field without first
// testing for a row.
QString BodyText(const TfrmBaseOrderView& page, const char* field)
{
    TDataSet& body = page.tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    return body.FieldByName(QLatin1String(field)).AsString().trimmed();
}

void SetBodyText(TfrmBaseOrderView& page, const char* field, const QString& value)
{
    TDataSet& body = page.tblOrder();
    // Writing an equal value would put the dataset into edit state for nothing, so the row is left
    // untouched.
    if (body.FieldByName(QLatin1String(field)).AsString() == value)
        return;
    // A row being inserted or edited already accepts values; only a browsed one has to be switched
    // to editing first.
    if (body.State() == dsBrowse)
        body.Edit();
    body.FieldByName(QLatin1String(field)).SetAsString(value);
}

// Reads a column of the row the lookup's dictionary stands on. A missing dictionary, no current
// row or an absent column all give an empty string, which the event handler then writes over the
// old body value.
QString LookupText(TDBCodeEdit& edit, const char* field)
{
    TDataSet* rows = edit.DictionarySQL();
    if (!rows || !rows->Active() || rows->Eof())
        return QString();
    TField* f = rows->FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// Serves both versions of the page with one object, which holds no state: whatever it needs comes
// from the page passed in. The cast in ControlEvent relies on these rules being attached to pages
// of class TFrameRegisterOfShareholders or derived from it.
class TRegisterOfShareholdersEvents final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& self = static_cast<TFrameRegisterOfShareholders&>(page);
        // The OGRN edit is described for the second version alone, so its presence tells the
        // versions apart.
        const bool second = page.Has(QStringLiteral("edOgrn"));
        if (control == QLatin1String("ceIssCode") && event == TControlEvent::Entered) {
            // The lookup's SQL is rebuilt at each entry, because it depends on the receiver held
            // in the document parameters at that moment.
            const QString receiver = page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
            SetBoundLookup(*self.ceIssCode, IssuerLookupSql(receiver));
        } else if (control == QLatin1String("ceIssCode") && event == TControlEvent::CodeChosen
                   && circumstances != ccOnAfterRefreshDictionary && page.CanEditBody()) {
            // A choice reported after a mere dictionary refresh is kept out by the condition
            // above, so refreshing does not overwrite issuer fields already in the body.
            const QString name = LookupText(*self.ceIssCode, "name");
            SetBodyText(page, "issuer_name", name);
            if (second)
                SetBodyText(page, "ogrn_code", LookupText(*self.ceIssCode, "ogrn"));
            // In the second version the lookup has no column of its own, so this write is what
            // carries the chosen code into the body.
            SetBodyText(page, "issuer_code", LookupText(*self.ceIssCode, "fcsm_code"));
        } else if (control == QLatin1String("edPifRegNum") && event == TControlEvent::Entered) {
            // The fund lookup is built from the issuer code and OGRN now in the body, so a change
            // of issuer takes effect the next time this control is entered.
            if (auto* fund = page.Control<TDBCodeEdit>(control))
                SetBoundLookup(*fund, FundLookupSql(BodyText(page, "issuer_code"), BodyText(page, "ogrn_code")));
        } else if (control == QLatin1String("edPifRegNum") && event == TControlEvent::CodeChosen
                   && circumstances != ccOnAfterRefreshDictionary && page.CanEditBody()) {
            if (auto* fund = page.Control<TDBCodeEdit>(control))
                SetBodyText(page, "pif_name", LookupText(*fund, "short_name"));
        } else if (control == QLatin1String("ceMessageFunction") && event == TControlEvent::Changed) {
            // Clearing the message function leaves the list's former destination in place; a code
            // is passed on at once, as btShowRegisterListClick will not open the editor while the
            // destination is unknown.
            const QString code = self.ceMessageFunction->Text().trimmed();
            if (TDBOrder62* doc = CurrentDBOrder62(); doc && !code.isEmpty())
                doc->SetDestinationStr(code);
        }
    }
};

} // namespace

const IPageRules& RegisterOfShareholdersEvents()
{
    // Built on first call and kept for the program's life, so the page table can hold its address.
    static const TRegisterOfShareholdersEvents events;
    return events;
}

TFrameRegisterOfShareholders::TFrameRegisterOfShareholders(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent), FIndexList(std::make_unique<TIndexList>())
{
    // Controls are found by the names in the page description, and the strings must match it. The
    // tests for null elsewhere allow for a description that lacks a control.
    ceIssCode = Control<TDBCodeEdit>(QStringLiteral("ceIssCode"));
    ceMessageFunction = Control<TDBCodeEdit>(QStringLiteral("ceMessageFunction"));
    ceCorporateActionCode = Control<TDBCodeEdit>(QStringLiteral("ceCorporateActionCode"));
    ceInformationIndicator = Control<TDBCodeEdit>(QStringLiteral("ceInformationIndicator"));
    frmAccountHolderInfo = Control<TfrmPg_AuthorizationDoc2>(QStringLiteral("frmAccountHolderInfo"));
    btShowRegisterList = Control<QPushButton>(QStringLiteral("btShowRegisterList"));
    if (btShowRegisterList)
        connect(btShowRegisterList, &QPushButton::clicked, this, [this] { btShowRegisterListClick(); });
}

TFrameRegisterOfShareholders::~TFrameRegisterOfShareholders()
{
    Unhook();
    // The base's destructor closes only what the base opened: the owner list
    // this page made goes with it, or the next list opened would be shown
    // this one's owners.
    FreeMadeOrder();
}

void TFrameRegisterOfShareholders::FreeMadeOrder()
{
    if (!FMadeOrder)
        return;
    // Another list may have become current since this one was made; only a pointer to this one is
    // cleared, and before the object goes, so that it is not left dangling.
    if (CurrentDBOrder62() == FMadeOrder.get())
        SetCurrentDBOrder62(nullptr);
    FMadeOrder.reset();
}

void TFrameRegisterOfShareholders::SetEditorShownHook(std::function<int(TfrmO62_OwnerList&)> hook)
{
    EditorShownHook() = std::move(hook);
}

QString TFrameRegisterOfShareholders::SetSqlOrder()
{
    // The transit id is an integer the page read itself.
    return QStringLiteral("select * from %1 where Tranzit_Doc_id = '%2'").arg(TableName).arg(FTranzitDocId);
}

void TFrameRegisterOfShareholders::OpenBodyOrder(int ADocID)
{
    // Set before the base opens the body, because SetSqlOrder, SetDefaultValue and OpenFrames all
    // use this id.
    FTranzitDocId = PageTranzitDocId(DocParamStore, ADocID);
    // The current owner list of this document is worked on whoever made it.
    // One of another document belongs to the window that made it and may
    // still be in its hands: it is put aside, never shown, saved or freed
    // here, and the page makes its own.
    if (TDBOrder62* current = CurrentDBOrder62(); !current || current->DocId() != ADocID) {
        // When the page is reopened, say for document 8 after 7, the list made for 7 is first
        // withdrawn as the current one. Leaving that to the assignment below would destroy it
        // while it could still be current.
        FreeMadeOrder();
        FMadeOrder = std::make_unique<TDBOrder62>(ADocID);
        // The list and its header work on the page's own body table rather than a copy, so the
        // list must not outlive that table.
        FMadeOrder->SettblOrder62(&tblOrder());
        FMadeOrder->RESTRHeader().MainTable = &tblOrder();
        SetCurrentDBOrder62(FMadeOrder.get());
    }
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

void TFrameRegisterOfShareholders::SetDefaultValue()
{
    TDataSet& body = tblOrder();
    // An id already present is kept; only a new row without one is filled.
    if (body.State() == dsInsert && body.FieldByName(QStringLiteral("tranzit_doc_id")).IsNull())
        body.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(FTranzitDocId);
    TfrmDescribedPage::SetDefaultValue();
}

void TFrameRegisterOfShareholders::OpenFrames(int ADocID)
{
    const bool readOnly = OrderReadOnly();
    // The controls and SetBodyText need a row to write to, so an editable page with no row gets
    // one. A read-only page stays empty.
    if (!readOnly && tblOrder().IsEmpty()) {
        tblOrder().Append();
        tblOrder().FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(FTranzitDocId);
    }
    TabName = QStringLiteral("Ввод списка вручную");
    if (frmAccountHolderInfo) {
        frmAccountHolderInfo->SetUseExpand(false);
        // The account holder is opened by the transit id, not by the document id this method
        // receives.
        frmAccountHolderInfo->OpenBodyOrder(FTranzitDocId, readOnly, kAccountHolderRole);
        // These tables go to whichever list is current, including one made by another window for
        // the same document.
        if (TDBOrder62* doc = CurrentDBOrder62()) {
            doc->RESTRHeader().AccountHolderTable = &frmAccountHolderInfo->qPersonDtl();
            doc->RESTRHeader().AccountHolderDocumentTable = &frmAccountHolderInfo->qPersonRegDocs();
        }
    }
    FIndexList->SetIndex(QStringLiteral("tranzit_doc_id"), FTranzitDocId);
    const QString schemaType = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("SchemaType")) : QString();
    const QString version = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Version")) : QString();
    // Pairs each coded control with the edit that shows its name, its dialog caption and its
    // dictionary. The loop below skips a control that the description lacks.
    const struct
    {
        TDBCodeEdit* edit;
        const char* nameEdit;
        const char* caption;
        const char* dictionary;
    } partad[] = {
        {ceInformationIndicator, "edInformationIndicatorName", "Тип списка", "INFR"},
        {ceCorporateActionCode, "edCorporateActionCodeName", "Типы корпоративных действий", "EVNT"},
    };
    for (const auto& p : partad)
        if (p.edit)
            SetupPartadCodeEdit(*p.edit, Control<QLineEdit>(QLatin1String(p.nameEdit)), QString::fromUtf8(p.caption),
                                QLatin1String(p.dictionary), 0, schemaType, version, QString(), pctPartadCode, true, 12);
    (void)ADocID;
}

bool TFrameRegisterOfShareholders::RegisterListIsEmpty() const
{
    TDBOrder62* doc = CurrentDBOrder62();
    return !doc || !doc->ShareHolderExists();
}

bool TFrameRegisterOfShareholders::StandsAside() const
{
    const bool hasTransitPage = BodyList && BodyList->ViewExists(QStringLiteral("trz_stnd"));
    const bool holdsFiles = DocParamStore && DocParamStore->GetPBNB(TranzitRegisterParam::HeaderHoldsFiles);
    return ManualEntryStandsAside(hasTransitPage, holdsFiles);
}

void TFrameRegisterOfShareholders::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    // Without a body list there is no transit page, and without document parameters no files are
    // held.
    const bool hasTransitPage = BodyList && BodyList->ViewExists(QStringLiteral("trz_stnd"));
    const bool holdsFiles = DocParamStore && DocParamStore->GetPBNB(TranzitRegisterParam::HeaderHoldsFiles);
    // An empty result means the enabled state is left as it was.
    if (const auto enabled = PageEnabledOnEnter(OrderReadOnly(), hasTransitPage, holdsFiles))
        setEnabled(*enabled);
}

void TFrameRegisterOfShareholders::UpdateEdit()
{
    ScopedProgressWindow progress;
    ShowProgressWindow(-1, QStringLiteral("Идет сохранение распоряжения"));
    // The body is saved first, then the account holder, then the owner list; an exception in one
    // step leaves the later ones unsaved.
    TfrmDescribedPage::UpdateEdit();
    if (frmAccountHolderInfo)
        frmAccountHolderInfo->UpdateEdit();
    if (TDBOrder62* doc = CurrentDBOrder62())
        doc->UpdateChange();
}

void TFrameRegisterOfShareholders::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (TDBOrder62* doc = CurrentDBOrder62())
        doc->CancelChange();
}

bool TFrameRegisterOfShareholders::IsModified()
{
    // The same three parts that UpdateEdit saves are asked in turn, so a change in any one of them
    // marks the page as modified.
    if (TfrmDescribedPage::IsModified())
        return true;
    if (frmAccountHolderInfo && frmAccountHolderInfo->IsModified())
        return true;
    TDBOrder62* doc = CurrentDBOrder62();
    return doc && doc->Modified();
}

void TFrameRegisterOfShareholders::CloseData()
{
    // The page frees the owner list it made; one another window made stays
    // that window's to free.
    FreeMadeOrder();
    // The base closes last, because the list freed above was given pointers to the body's table.
    TfrmDescribedPage::CloseData();
}

TErrorType TFrameRegisterOfShareholders::SyntaxCheck(int ADocID)
{
    // While the transit page holds the list as files, the manual entry is not checked at all, so
    // its empty required fields raise no errors.
    if (StandsAside())
        return etSuccess;
    TErrorType result = TfrmDescribedPage::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    bool failed = false;
    if (frmAccountHolderInfo && !frmAccountHolderInfo->SyntaxCheck())
        failed = true;
    if (CurrentDBOrder62()) {
        // Marks where the list's own errors begin: with 3 errors found so far, first is 3 and the
        // fourth error is the first to be redirected.
        const int first = checker.ListError().Count();
        // The editor is created without being shown, just to run its checks over the current list.
        TfrmO62_OwnerList editor(this);
        if (!editor.CheckOnly())
            failed = true;
        // The editor is destroyed at the end of this block, so its errors are tied to the button
        // on this page, which remains and leads back to the list.
        checker.ChangeResponsibleControl(first, btShowRegisterList, 1);
    }
    if (failed)
        result = etError;
    const TTranzitHeaderValues header = DocParamStore ? PublishedTranzitHeader(*DocParamStore) : TTranzitHeaderValues{};
    // Under a transfer agent contract the issuer must be valid for the recipient on the document's
    // creation date.
    if (header.transferAgentContract) {
        const QString issuerCode = BodyText(*this, "issuer_code");
        if (!TTAUtils::CheckValidTaIssuer(issuerCode, header.recipient, header.createDate))
            AddError(TransferAgentIssuerText(issuerCode, BodyText(*this, "issuer_name"), header.recipient), ceIssCode);
    }
    if (const auto issue = LinkedMessageIssue(BodyText(*this, "linked_out_doc_num"), BodyText(*this, "linked_in_doc_num")))
        AddError(issue->text, Control(issue->field));
    // Runs before the checker's result is read, so that errors added by the second version count
    // too.
    CheckVersion(checker);
    (void)result;
    return checker.CheckResult();
}

// The first version has no further checks.
void TFrameRegisterOfShareholders::CheckVersion(TOrderSyntaxChecker&)
{
}

void TFrameRegisterOfShareholders::btShowRegisterListClick()
{
    try {
        // The message function decides the list's destination, so the user is asked for it before
        // the editor opens.
        if (NeedsDestination(OrderReadOnly(), BodyText(*this, "message_function"))) {
            MsgWarning(kNeedDestinationText, this);
            return;
        }
        TDBOrder62* doc = CurrentDBOrder62();
        if (!doc || doc->Destination() == o62dUnknown)
            return;
        // Taken before the editor can change anything; these points are what a cancelled session
        // returns to.
        const QVector<int> points = doc->SaveDataPoints();
        TfrmO62_OwnerList editor(this);
        editor.SetFormReadOnly(OrderReadOnly());
        editor.SetContragC(DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString());
        // With a hook set, its return value stands in for the dialog's and the editor is not run
        // here.
        const int result = EditorShownHook() ? EditorShownHook()(editor) : editor.exec();
        // The editor works on the open list directly, so leaving it without accepting has to undo
        // the changes; an unmodified list needs no restoring.
        if (result != QDialog::Accepted && editor.Modified())
            doc->RestoreDataToPoints(points);
        // Published after acceptance and cancellation alike, since it reflects the list as it now
        // stands.
        if (DocParamStore)
            DocParamStore->SetPBNB(TranzitRegisterParam::RegisterHasRows, !RegisterListIsEmpty());
    } catch (const Exception& e) {
        // Handled here because Qt does not support exceptions leaving a slot.
        MsgWarning(e.message(), this);
    }
}

void TFrameRegisterOfShareholders2::CheckVersion(TOrderSyntaxChecker&)
{
    TDBOrder62* doc = CurrentDBOrder62();
    const QString rulesNumber = BodyText(*this, "pif_reg_num");
    // Without a rules number on the page there is nothing to compare the rests with.
    if (doc && !rulesNumber.isEmpty()) {
        TKVBADOClientDataSet& rests = doc->tblOrderRest();
        // The walk moves the cursor of the shared rests table, so its place is remembered and
        // restored, and attached controls are held still meanwhile.
        const TBookmark kept = rests.GetBookmark();
        doc->DisableControls();
        QStringList numbers;
        for (rests.First(); !rests.Eof(); rests.Next())
            numbers << rests.FieldByName(QStringLiteral("state_regi")).AsString().trimmed();
        rests.GotoBookmark(kept);
        doc->EnableControls();
        // Zero is a valid find, the very first rest, hence >= 0. One error is added however many
        // rests differ.
        if (FirstRestWithOtherRules(numbers, rulesNumber) >= 0)
            AddError(kRulesNumberMismatchText, Control(QStringLiteral("edPifRegNum")));
    }
    // Checked even when no owner list is open or the rules number is empty.
    if (const auto issue = IssuerIdentityIssue(BodyText(*this, "issuer_code"), BodyText(*this, "ogrn_code")))
        AddError(issue->text, Control(QStringLiteral("edIssuerCode")));
}
