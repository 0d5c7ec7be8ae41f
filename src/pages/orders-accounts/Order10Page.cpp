/*
 * Drives a page whose controls come from a description: a rules object answers the page's events,
 * and the page class opens, checks, saves and cancels the embedded blocks along with the body. The
 * constructor looks controls up by name, and a null pointer is how later code tells that a version
 * lacks a feature. Changes in the edits narrow the lookups and declare the conditional checks anew
 * from the current texts. CrossCheck covers what needs several fields at once. A save that fails
 * puts the batches of the lines and encumbrances back as they were.
 */
#include "pages/orders-accounts/Order10Page.h"

#include "core/MsgDialogs.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/EncumbranceRules.h"
#include "editing/frames/EncumbrancesFlag.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/OrderPackInfo.h"
#include "editing/frames/SecList.h"
#include "pages/orders-accounts/Order10Pages.h"
#include "pages/orders-accounts/Order10Rules.h"

#include <QLineEdit>

#include <type_traits>
#include <vector>

namespace {

const QString kCountRecDTL = QStringLiteral("CountRecDTL");
// The placeholders are filled by position: the depositor is :p0 and the account :p1, so the values
// given to SetBoundLookup must keep that order.
const QString kAccountSql = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionSql = QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
const QString kSectionTypeField = QStringLiteral("section_type");
// Account 12 with section 34 is shown as "12 / 34". The alias section_id_name is the name field of
// the identifier edits in 10_5, so the two must be renamed together.
const QString kIdentifiersSql = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");
const QString kIdentifierCaption = QStringLiteral("Идентификатор раздела");

// Text made of blanks counts as empty in the checks built on this.
QString Trimmed(QWidget* edit)
{
    return GetTextFromComponent(edit).trimmed();
}

// A code chosen by the user: in the dialog or as he typed.
bool ChosenByUser(TChangeCircumstances circumstances)
{
    return circumstances == ccAfterDialog || circumstances == ccDueToFastFind;
}

// The code of the participant's depo account of type "S"; empty when it has none.
QString SAccountOf(const QString& participant)
{
    // Sorting before LIMIT 1 makes the choice repeatable: of the accounts S02 and S01 the
    // participant gets S01, whatever order the rows are stored in.
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(QStringLiteral("select account_code from accounts where person_code = :P0 "
                                                  "and account_type = 'S' order by account_code LIMIT 1"),
                                   {participant});
    return query.IsEmpty() ? QString() : query.FBNS(QStringLiteral("account_code"));
}

// --- the rules the descriptions hand their code to ---

class TOrder10PageRules final : public IPageRules
{
public:
    // The base page narrows the dictionaries when the account and section
    // edits are entered; the versions as soon as a depositor or account changes.
    explicit TOrder10PageRules(bool narrowOnEntry) : m_narrowOnEntry(narrowOnEntry) {}

    // The cast holds because these rules are attached to the tables of this page, which are
    // registered with TfrmOrder10Page as their class. Attaching them to a table of another page
    // class would break it.
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmOrder10Page&>(described);
        switch (event) {
        case TControlEvent::Entered:
            // The lookup is bound at the moment of entry, so it takes whatever depositor code
            // stands in the edit by then. The base page needs no reaction to each change for this.
            if (m_narrowOnEntry && control == QLatin1String("edDeponent1"))
                page.SetDeponent1AccountLookup();
            if (m_narrowOnEntry && control == QLatin1String("edAccount1_part2"))
                page.SetAccount1SectionLookup();
            break;
        case TControlEvent::Changed:
            if (!m_narrowOnEntry)
                Changed(page, control);
            break;
        case TControlEvent::CodeChosen:
            // Codes that arrive in another way, such as while a body is read, leave the list
            // alone; OpenFrames gives it the same values itself.
            if (page.EncumbrancesListFrame && ChosenByUser(circumstances)) {
                // A new section alone changes the section code and type. A new account or
                // depositor changes the account type as well, because GetAccountType works from
                // those two edits.
                if (control == QLatin1String("edAccount2_part2") || control == QLatin1String("edDeponent2")
                    || control == QLatin1String("edDeponent2_code"))
                    SetEncumbranceSection(page);
                if (control == QLatin1String("edDeponent2") || control == QLatin1String("edDeponent2_code"))
                    SetEncumbranceAccountType(page);
            }
            break;
        case TControlEvent::Left:
            // The endings are compared with case: edSellBic and edSellName match, while
            // edDeponent1_name does not. The sections count too, because they decide which final
            // parties are required.
            if (page.pnSellDecu
                && (control == QLatin1String("edAccount1_part2") || control == QLatin1String("edAccount2_part2")
                    || control.endsWith(QLatin1String("Bic")) || control.endsWith(QLatin1String("Name"))))
                SetFinalPartiesChecks(page);
            break;
        case TControlEvent::Clicked:
            // The flag object exists whenever this box does, since 10_4 brings the box and the
            // list together and the constructor makes the flag when it finds the list.
            if (control == QLatin1String("EncumbrancesFrameEnableCheckBox"))
                page.EncumbrancesFlag->Clicked();
            break;
        }
    }

    // The depositor dictionary of the receiver; the initiator's defaults.
    void PageEntered(TfrmDescribedPage& described) const override
    {
        // The base page keeps the statement from its description and gets no defaults here.
        if (m_narrowOnEntry)
            return;
        auto& page = static_cast<TfrmOrder10Page&>(described);
        // Without a parameter store both codes are empty, and the source is then chosen for an
        // empty receiver.
        const QString receiver =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
        const QString initiator =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
        const TOrder10DepositorSource source = Order10DepositorSource(receiver);
        // The view name goes into the text itself because SQL cannot bind the name of a table or
        // view as a parameter.
        page.edDeponent1_code->SetSQLText(QStringLiteral("select person_code, short_name from %1").arg(source.view));
        page.edDeponent1_code->CaptionDialog = source.caption;
        // The account is looked up just when the field still wants a default, which spares a query
        // for an order already filled in. An initiator without a type "S" account leaves the field
        // as it was.
        if (source.initiatorDefaults && page.NeedDefaultValue(QStringLiteral("DEP_ACC_C"))) {
            const QString account = SAccountOf(initiator);
            if (!account.isEmpty())
                page.tblOrder().FieldByName(QStringLiteral("DEP_ACC_C")).SetAsString(account);
        }
        // The depositor default does not depend on initiatorDefaults, which governs the account
        // alone.
        page.SetFieldDefault(QStringLiteral("DEPONENT_C"), initiator);
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder10Page&>(described);
        // The two tests are independent because versions build on each other: 10_5 has the
        // identifiers and also the final parties that came with 10_3.
        if (page.SectionIdentCodeEdit) {
            SetTargetSideChecks(page);
            SetSourceSideChecks(page);
        }
        if (page.pnSellDecu)
            SetFinalPartiesChecks(page);
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder10Page&>(described);
        page.CheckBasePage();
        if (page.pnSellDecu) {
            // CheckFinalPartySide reads both lists by position, so each must be given as account,
            // BIC, name. The depository comes first and the party second.
            CheckFinalPartySide(page, {page.edDecuAcc, page.edDecuBic, page.edDecuName},
                                {page.edSellAcc, page.edSellBic, page.edSellName}, QStringLiteral("Отправитель"));
            CheckFinalPartySide(page, {page.edRecuAcc, page.edRecuBic, page.edRecuName},
                                {page.edBuyrAcc, page.edBuyrBic, page.edBuyrName}, QStringLiteral("Получатель"));
        }
        if (page.EncumbrancesListFrame)
            CheckEncumbrances(page);
        if (page.SectionIdentCodeEdit) {
            CheckSide(page, page.SectionIdentCodeEdit, page.edDeponent1, page.edAccount1_part2);
            CheckSide(page, page.CorSectionIdentCodeEdit, page.edDeponent2, page.edAccount2_part2);
        }
    }

    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder10Page&>(described);
        // What is required or excluded follows from the texts in the edits, and those have just
        // come from the body, so the checks are worked out again.
        if (page.pnSellDecu)
            SetFinalPartiesChecks(page);
    }

private:
    // A new depositor narrows both accounts and sections, because the section statement binds the
    // depositor as well as the account. A new account narrows the sections alone. The side checks
    // follow the account and the identifier, so a change of depositor code does not redo them
    // here.
    static void Changed(TfrmOrder10Page& page, const QString& control)
    {
        if (control == QLatin1String("edDeponent1")) {
            page.SetAccount1SectionLookup();
            SourceChanged(page);
        } else if (control == QLatin1String("edDeponent1_code")) {
            page.SetDeponent1AccountLookup();
            page.SetAccount1SectionLookup();
        } else if (control == QLatin1String("edDeponent2")) {
            page.SetAccount2SectionLookup();
            TargetChanged(page);
        } else if (control == QLatin1String("edDeponent2_code")) {
            page.SetDeponent2AccountLookup();
            page.SetAccount2SectionLookup();
        } else if (control == QLatin1String("edAccount1_part2") || control == QLatin1String("SectionIdentCodeEdit")) {
            SourceChanged(page);
        } else if (control == QLatin1String("edAccount2_part2")
                   || control == QLatin1String("CorSectionIdentCodeEdit")) {
            TargetChanged(page);
        }
    }

    // --- the section identifiers: a side's checks declared again once the body is read ---

    static void SourceChanged(TfrmOrder10Page& page)
    {
        // While the body is being read the edits change one after another, and checks declared
        // then would rest on a mix of old and new texts.
        if (!page.SectionIdentCodeEdit || page.OpeningBody())
            return;
        SetSourceSideChecks(page);
        page.MarkEdits();
    }

    static void TargetChanged(TfrmOrder10Page& page)
    {
        if (!page.SectionIdentCodeEdit || page.OpeningBody())
            return;
        SetTargetSideChecks(page);
        page.MarkEdits();
    }

    // The rules see just two facts, whether the account and the identifier are filled. The
    // section's own text has no say in what is required or disabled, although it does count in
    // CheckSide.
    static void SetSideChecks(TfrmOrder10Page& page, TDBCodeEdit* identifier, const QString& identifierField,
                              TDBCodeEdit* account, const QString& accountField, const QString& sectionField)
    {
        // The earlier checks of all three fields go first. Otherwise each change would add to
        // them, and a field could stay required by one state and disabled by another.
        page.DeleteChecksOfFields({identifierField, accountField, sectionField});
        const TSectionSideRules rules = SectionSideRules(!Trimmed(account).isEmpty(), !Trimmed(identifier).isEmpty());
        const QString sectionCaption = QStringLiteral("Раздел счета депо");
        if (rules.identifierDisabled)
            page.AddDisabledCheck(identifierField, kIdentifierCaption);
        if (rules.sectionRequired)
            page.AddRequiredCheck(sectionField, sectionCaption);
        if (rules.sectionDisabled)
            page.AddDisabledCheck(sectionField, sectionCaption);
        if (rules.accountDisabled)
            page.AddDisabledCheck(accountField, QStringLiteral("Счет депо"));
        // Added whatever the rules say, because the deletion above has also removed the numerals
        // check of this field.
        page.AddOnlyNumeralsCheck(identifierField, kIdentifierCaption);
    }

    static void SetSourceSideChecks(TfrmOrder10Page& page)
    {
        // Each edit must be paired with its own column: the emptiness is read from the edit, but
        // the checks are deleted and added by column name.
        SetSideChecks(page, page.SectionIdentCodeEdit, QStringLiteral("section_id"), page.edDeponent1,
                      QStringLiteral("DEP_ACC_C"), QStringLiteral("SEC_C"));
    }

    static void SetTargetSideChecks(TfrmOrder10Page& page)
    {
        SetSideChecks(page, page.CorSectionIdentCodeEdit, QStringLiteral("corr_sec_id"), page.edDeponent2,
                      QStringLiteral("COR_ACC_C"), QStringLiteral("COR_SEC_C"));
    }

    static void CheckSide(TfrmOrder10Page& page, TDBCodeEdit* identifier, TDBCodeEdit* account,
                          TDBCodeEdit* section)
    {
        // One filled edit is enough to pass. With an account but no identifier and no section
        // there is no error here; whether the section is then required is left to the declared
        // checks.
        if (Trimmed(identifier).isEmpty() && Trimmed(account).isEmpty() && Trimmed(section).isEmpty())
            page.AddErrorForControls(SectionSideEmptyMessage(), {identifier, account, section});
    }

    // --- the final parties ---

    static QList<TkvbDBEdit*> FinalPartyEdits(const TfrmOrder10Page& page)
    {
        // The order is part of the contract, because ExcludedFinalPartyColumns receives bare texts
        // and can tell them apart only by position. Counting from zero, the sender's BIC is the
        // fifth text, index 4. It is also the order of the blocks in the field table of 10_3.
        return {page.edDecuAcc, page.edDecuBic, page.edDecuName, page.edSellAcc, page.edSellBic, page.edSellName,
                page.edRecuAcc, page.edRecuBic, page.edRecuName, page.edBuyrAcc, page.edBuyrBic, page.edBuyrName};
    }

    // The final parties required by the sections; in each block the BIC and
    // the name exclude each other.
    static void SetFinalPartiesChecks(TfrmOrder10Page& page)
    {
        const std::vector<TFinalPartyField>& fields = FinalPartyFields();
        QStringList columns;
        for (const TFinalPartyField& field : fields)
            columns << field.column;
        // Columns of every final party are cleared, not just those that will get a check below, so
        // that a requirement that no longer applies disappears.
        page.DeleteChecksOfFields(columns);

        const QStringList required =
            RequiredFinalPartyColumns(page.edAccount1_part2->Text(), page.edAccount2_part2->Text());
        QStringList texts;
        for (TkvbDBEdit* edit : FinalPartyEdits(page))
            texts << Trimmed(edit);
        const QStringList excluded = ExcludedFinalPartyColumns(texts);
        // A column may get both checks, one or none; the two lists are computed separately, the
        // first from the sections and the second from the final party texts.
        for (const TFinalPartyField& field : fields) {
            if (required.contains(field.column))
                page.AddRequiredCheck(field.column, field.caption);
            if (excluded.contains(field.column))
                page.AddDisabledCheck(field.column, field.caption);
        }
        page.MarkEdits();
    }

    // Both lists must hold three edits, since they are indexed without a size check. The faults
    // are judged from trimmed texts.
    static void CheckFinalPartySide(TfrmOrder10Page& page, const QList<TkvbDBEdit*>& depository,
                                    const QList<TkvbDBEdit*>& party, const QString& blockName)
    {
        const TFinalPartyFaults faults =
            FinalPartySideFaults({Trimmed(depository[0]), Trimmed(depository[1]), Trimmed(depository[2]),
                                  Trimmed(party[0]), Trimmed(party[1]), Trimmed(party[2])});
        if (faults.partyBlockMissing)
            page.AddErrorForControls(FinalPartyBlockMessage(blockName), {party[0], party[1], party[2]});
        // The account edit is left out of this error, because filling in either the BIC or the
        // name is what settles it.
        if (faults.bicOrNameMissing)
            page.AddErrorForControls(FinalPartyBicOrNameMessage(blockName), {party[1], party[2]});
    }

    // --- the encumbrances ---

    static void SetEncumbranceSection(TfrmOrder10Page& page)
    {
        const QString section = page.edAccount2_part2->Text();
        // Code and type are set together, the type being derived from the same text, so the list
        // does not keep the type of a previous section.
        page.EncumbrancesListFrame->SetSectionCode(section);
        page.EncumbrancesListFrame->SetSectionType(DepoAccountPrefix(section));
    }

    static void SetEncumbranceAccountType(TfrmOrder10Page& page)
    {
        page.EncumbrancesListFrame->SetAccountType(
            GetAccountType(page.edDeponent2_code->Text(), page.edDeponent2->Text()));
    }

    // The list checks itself; a set mark wants one encumbrance at least.
    static void CheckEncumbrances(TfrmOrder10Page& page)
    {
        page.EncumbrancesListFrame->SetBACOCode(QString());
        page.EncumbrancesFlag->Check();
    }

    // True for the base page: lookups are narrowed on entry, and the Changed event and PageEntered
    // do nothing. False for the versions, where it is the other way round.
    bool m_narrowOnEntry;
};

} // namespace

// The page tables ask for this object while globals are being initialised. A local static is built
// on the first call, so the order of the source files does not matter. The constructor must
// therefore not use the QString constants above, which may not exist yet.
const IPageRules& Order10BaseRules()
{
    static const TOrder10PageRules rules(true);
    return rules;
}

const IPageRules& Order10VersionRules()
{
    // One object serves every page that uses these rules, so anything that belongs to a single
    // page has to be kept on the page passed in.
    static const TOrder10PageRules rules(false);
    return rules;
}

// --- the page ---

TfrmOrder10Page::TfrmOrder10Page(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // Marking the page's edits leaves the embedded blocks to mark their own.
    Checks().MarkInnerFrames = false;
    // The type asked of Control is taken from the member itself, so changing a member's
    // declaration changes the lookup with it.
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    // Each string must equal a name in the page tables. A misspelt one still compiles and leaves
    // the member null, which the rules then read as a feature this version does not have.
    find(pnSource1, "pnSource1");
    find(edSource1, "edSource1");
    find(edSource1_code, "edSource1_code");
    find(edAccount1_part1, "edAccount1_part1");
    find(pnSectionIdent, "pnSectionIdent");
    find(SectionIdentCodeEdit, "SectionIdentCodeEdit");
    // Not a field of its own in the tables: it is named there as the nameEdit of the identifier's
    // code edit.
    find(SectionIdentEdit, "SectionIdentEdit");
    find(pnDeponent1, "pnDeponent1");
    find(edDeponent1, "edDeponent1");
    find(edDeponent1_code, "edDeponent1_code");
    find(edAccount1_part2, "edAccount1_part2");
    find(pnTarget1, "pnTarget1");
    find(edTarget1, "edTarget1");
    find(edTarget1_code, "edTarget1_code");
    find(pnAccount2_part1, "pnAccount2_part1");
    find(edAccount2_part1, "edAccount2_part1");
    find(pnCorSectionIdent, "pnCorSectionIdent");
    find(CorSectionIdentCodeEdit, "CorSectionIdentCodeEdit");
    find(CorSectionIdentEdit, "CorSectionIdentEdit");
    find(edDeponent2, "edDeponent2");
    find(edDeponent2_code, "edDeponent2_code");
    find(edAccount2_part2, "edAccount2_part2");
    find(pnLoroAcc, "pnLoroAcc");
    find(pnSellDecu, "pnSellDecu");
    find(pnBuyrRecu, "pnBuyrRecu");
    find(edDecuAcc, "edDecuAcc");
    find(edDecuBic, "edDecuBic");
    find(edDecuName, "edDecuName");
    find(edSellAcc, "edSellAcc");
    find(edSellBic, "edSellBic");
    find(edSellName, "edSellName");
    find(edRecuAcc, "edRecuAcc");
    find(edRecuBic, "edRecuBic");
    find(edRecuName, "edRecuName");
    find(edBuyrAcc, "edBuyrAcc");
    find(edBuyrBic, "edBuyrBic");
    find(edBuyrName, "edBuyrName");
    find(edBase, "edBase");
    find(DBEdit1, "DBEdit1");
    find(kvbDBDateEdit1, "kvbDBDateEdit1");
    find(frmSecList1, "frmSecList1");
    find(EncumbrancesFrameEnableCheckBox, "EncumbrancesFrameEnableCheckBox");
    find(EncumbrancesListFrame, "EncumbrancesListFrame");
    find(pnlOrderPackInfo, "pnlOrderPackInfo");
    find(FrameOrderPackInfo, "FrameOrderPackInfo");
    find(pnlOrderDealInfo, "pnlOrderDealInfo");
    find(FrameOrderDealInfo, "FrameOrderDealInfo");
    find(cbAutoBorr, "cbAutoBorr");
    find(edAddInfo, "edAddInfo");
    if (EncumbrancesListFrame) {
        EncumbrancesListFrame->SetOrderType(QStringLiteral("10"));
        // The box is dereferenced without a test because the table of 10_4 adds it together with
        // the list. Separating them would break this line.
        EncumbrancesFlag =
            std::make_unique<TEncumbrancesFlag>(*this, *EncumbrancesFrameEnableCheckBox, *EncumbrancesListFrame);
        // A cleared mark is stored as a blank, which the body must read as it
        // is to tell it from a mark never set.
        tblOrder().SetTrimStringFields(false);
    }
}

TfrmOrder10Page::~TfrmOrder10Page()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception that left a destructor would end the program, so a failure to close stops here.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// --- lookups ---

void TfrmOrder10Page::SetDeponent1AccountLookup()
{
    // The identifiers are narrowed by depositor and not by account, so that one can be picked
    // while the account is still empty.
    const QString depositor = edDeponent1_code->Text();
    edDeponent1->SetBoundLookup(kAccountSql, {depositor});
    edDeponent1->CaptionDialog = QStringLiteral("Счета депонента %1").arg(depositor);
    if (SectionIdentCodeEdit)
        SectionIdentCodeEdit->SetBoundLookup(kIdentifiersSql, {depositor});
}

void TfrmOrder10Page::SetDeponent2AccountLookup()
{
    const QString depositor = edDeponent2_code->Text();
    edDeponent2->SetBoundLookup(kAccountSql, {depositor});
    edDeponent2->CaptionDialog = QStringLiteral("Счета депонента %1").arg(depositor);
    if (CorSectionIdentCodeEdit)
        CorSectionIdentCodeEdit->SetBoundLookup(kIdentifiersSql, {depositor});
}

void TfrmOrder10Page::SetAccount1SectionLookup()
{
    const QString depositor = edDeponent1_code->Text();
    const QString account = edDeponent1->Text();
    // The name column is one the narrowed statement has.
    edAccount1_part2->SetFieldName(kSectionTypeField);
    edAccount1_part2->SetBoundLookup(kSectionSql, {depositor, account});
    // Both values are put in with one call. Chained calls would search the result again, and a
    // "%2" inside the depositor's text would then be replaced too.
    edAccount1_part2->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, account);
}

void TfrmOrder10Page::SetAccount2SectionLookup()
{
    const QString depositor = edDeponent2_code->Text();
    const QString account = edDeponent2->Text();
    // The versions' own section statement takes its name from DESCRIPTION in section_types. The
    // narrowed one reads sections alone, so the name field has to change along with the statement.
    edAccount2_part2->SetFieldName(kSectionTypeField);
    edAccount2_part2->SetBoundLookup(kSectionSql, {depositor, account});
    edAccount2_part2->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, account);
}

void TfrmOrder10Page::WriteCountRecDTL()
{
    // The count is a snapshot, written on opening and again when the page is left; lines added in
    // between do not reach the parameter until then.
    if (DocParamStore)
        DocParamStore->SetPBNI(kCountRecDTL, frmSecList1->CountRec());
}

// --- the frames ---

void TfrmOrder10Page::OpenFrames(int ADocID)
{
    // The lines have to be open before CountRecDTL is written, as the number is taken from them.
    frmSecList1->OpenSecList(ADocID, slNormal, QString(), qrPositive);
    WriteCountRecDTL();
    if (OrderReadOnly())
        frmSecList1->ReadOnlyMode();
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // window is not yet on screen, and the block would then stay unbound.
    if (!pnlOrderPackInfo->isHidden())
        FrameOrderPackInfo->SetDataSet(&tblOrder());
    if (!pnlOrderDealInfo->isHidden())
        FrameOrderDealInfo->SetDataSet(&tblOrder());
    if (EncumbrancesListFrame) {
        TEncumbrancesListFrame& list = *EncumbrancesListFrame;
        list.SetBACOCode(QString());
        // The target's codes are set before the flag opens the list. They are given directly
        // because the CodeChosen event reacts to the user's own choices and not to a body being
        // read.
        list.SetSectionCode(edAccount2_part2->Text());
        list.SetSectionType(DepoAccountPrefix(edAccount2_part2->Text()));
        list.SetAccountType(GetAccountType(edDeponent2_code->Text(), edDeponent2->Text()));
        EncumbrancesFlag->Open(ADocID);
    }
}

void TfrmOrder10Page::CheckBasePage()
{
    // A hidden edit holding a wrong code is reported all the same.
    for (QWidget* edit : {static_cast<QWidget*>(edDeponent1), static_cast<QWidget*>(edDeponent2),
                          static_cast<QWidget*>(edSource1), static_cast<QWidget*>(edTarget1)}) {
        // An empty account is passed over here; whether it may be empty is for the required checks
        // to say.
        const QString text = GetTextFromComponent(edit);
        if (!text.isEmpty() && !IsValidDepoAccount(text))
            AddError(QStringLiteral("Неверно указан счет депо \"%1\"").arg(text), edit);
    }
    // The blocks report under no page; their errors are this page's.
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The two block checks must stay between this call and ChangePageIndex, so that the errors
    // they add are the ones moved to this page.
    checker.RememberErrorIndex();
    if (!pnlOrderPackInfo->isHidden())
        FrameOrderPackInfo->SyntaxCheck();
    if (!pnlOrderDealInfo->isHidden())
        FrameOrderDealInfo->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
}

bool TfrmOrder10Page::CheckTabular(TListError&)
{
    // Any result other than etError lets the page pass.
    return frmSecList1->SyntaxCheck(PageIndex, QStringLiteral("1")) != etError;
}

void TfrmOrder10Page::CancelEdit()
{
    if (frmSecList1->tblSecList().Active())
        frmSecList1->tblSecList().CancelBatch();
    // The mark is cleared separately from the batch because IsModified reads it; left set, the
    // page would still count as changed after a cancel.
    frmSecList1->SetModified(false);
    TfrmDescribedPage::CancelEdit();
    if (EncumbrancesListFrame)
        EncumbrancesListFrame->CancelEdit();
}

void TfrmOrder10Page::UpdateEdit()
{
    // The lines are written before the body row, always in this order, and
    // the encumbrances after it. The window puts the body back when the save
    // fails; the lines and encumbrances are put back here, so that lines
    // written before a failing encumbrance are still the user's pending
    // changes once the transaction has taken them back.
    std::vector<TKVBBatchQuery*> details;
    // Queries that are not open have no pending changes to keep, so they are left out of the
    // snapshot, here and for the encumbrances below.
    if (frmSecList1->tblSecList().Active())
        details.push_back(&frmSecList1->tblSecList());
    if (EncumbrancesListFrame)
        for (TKVBBatchQuery* query : {&EncumbrancesListFrame->DataSet(), &EncumbrancesListFrame->OrderDocBasesQuery(),
                                      &EncumbrancesListFrame->PersonRegDocsQuery()})
            if (query->Active())
                details.push_back(query);
    // The snapshot has to be taken before Store, the first step that writes.
    TBatchState pending(details);
    // The mark of the lines frame is not part of the batches, so it is kept apart and put back by
    // hand.
    const bool linesModified = frmSecList1->IsModified();
    try {
        if (frmSecList1->tblSecList().Active())
            frmSecList1->Store();
        TfrmDescribedPage::UpdateEdit();
        if (EncumbrancesListFrame)
            EncumbrancesListFrame->FixChanges();
    } catch (...) {
        // The state is put back first and the same exception then goes on, so the caller still
        // learns that the save failed.
        pending.Restore();
        frmSecList1->SetModified(linesModified);
        throw;
    }
}

bool TfrmOrder10Page::IsModified()
{
    // The lines and encumbrances live outside the body row, so a change in them alone must also
    // count as a change of the page.
    return TfrmDescribedPage::IsModified() || frmSecList1->IsModified()
        || (EncumbrancesListFrame && EncumbrancesListFrame->Modified());
}

void TfrmOrder10Page::CloseData()
{
    // The destructor comes here too, possibly after the data has been closed already, hence the
    // test for an open dataset.
    if (frmSecList1 && frmSecList1->tblSecList().Active())
        frmSecList1->tblSecList().Close();
    TfrmDescribedPage::CloseData();
}

void TfrmOrder10Page::OnPageExit()
{
    TfrmDescribedPage::OnPageExit();
    WriteCountRecDTL();
}

void TfrmOrder10Page::Showing()
{
    if (!pnlOrderPackInfo->isHidden())
        FrameOrderPackInfo->UpdateChecks(QStringList());
    TfrmDescribedPage::Showing();
}
