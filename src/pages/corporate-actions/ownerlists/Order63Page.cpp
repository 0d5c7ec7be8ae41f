/*
 * Runs the page of owner-list order 63: a corporate action's reference fills the order body, and
 * each lookup is narrowed to what that action covers. A stateless rules object receives the
 * control events and passes them to the page, which keeps no data of its own and rereads the
 * edits, the body fields and the database each time. Choosing a reference writes the body first,
 * then refreshes the security lookup and the section lock, which depend on those values. Account
 * and section lookups are rebuilt on entering their edits, so they follow later changes. The
 * syntax check gathers plain facts and leaves the judgement to Order63Findings.
 */
#include "pages/corporate-actions/ownerlists/Order63Page.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "ownerlists/services/CorpActionQueries.h"
#include "pages/corporate-actions/ownerlists/OwnerListOrderPages.h"
#include "pages/corporate-actions/ownerlists/OwnerListOrderRules.h"
#include "pages/corporate-actions/ownerlists/OwnerListPageSupport.h"

#include <memory>

namespace {

// Holds no state, so one instance can serve every page of this kind. Controls are matched by name,
// and a name or event not listed in ControlEvent is ignored.
class TOrder63PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The cast is unchecked: these rules may be attached only to a TfrmOrder63View.
        auto& page = static_cast<TfrmOrder63View&>(described);
        if (control == QLatin1String("edReferenceKD") && event == TControlEvent::CodeChosen)
            page.ReferenceChanged();
        else if (control == QLatin1String("edSECURITY_C") && event == TControlEvent::Entered)
            page.SetSecurityLookup();
        else if (control == QLatin1String("edDepoAcc") && event == TControlEvent::Entered)
            page.SetAccountLookup();
        else if (control == QLatin1String("edDepoSectionCode") && event == TControlEvent::Entered)
            page.SetSectionLookup();
        else if (control == QLatin1String("edDepoAcc") && event == TControlEvent::CodeChosen)
            page.SetDepoSectionCodeAvailability();
    }

    // The section lock depends on the account stored in the body, so it is worked out again once a
    // body is open, before any account is chosen by hand.
    void BodyOpened(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrder63View&>(described).SetDepoSectionCodeAvailability();
    }
};

QString Initiator_Order63Page(const TfrmBaseOrderView& page)
{
    return page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")).trimmed() : QString();
}

} // namespace

// The object is built on the first call and lives until the program ends, so callers may keep the
// reference.
const IPageRules& Order63PageRules()
{
    static const TOrder63PageRules rules;
    return rules;
}

TfrmOrder63View::TfrmOrder63View(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    edReferenceKD = Control<TDBCodeEdit>(QStringLiteral("edReferenceKD"));
    edTypeKD = Control<TDBCodeEdit>(QStringLiteral("edTypeKD"));
    edSECURITY_C = Control<TDBCodeEdit>(QStringLiteral("edSECURITY_C"));
    edDepoAcc = Control<TDBCodeEdit>(QStringLiteral("edDepoAcc"));
    edDepoSectionCode = Control<TDBCodeEdit>(QStringLiteral("edDepoSectionCode"));
    // This lookup depends on no other field, so it is set once here; those of account, section and
    // security are set again as the order changes.
    SetOwnerListLookup(*edReferenceKD, Order63ReferenceLookup());
}

TfrmOrder63View::~TfrmOrder63View()
{
    // Called here, while this class's part of the page still exists, because the events lead to
    // its methods.
    Unhook();
}

void TfrmOrder63View::OpenFrames(int)
{
    // The starting choice, before any reference is taken into account; SetAccountLookup replaces
    // it when the edit is entered.
    SetOwnerListLookup(*edDepoAcc, AllAccountsLookup());
    edDepoAcc->CaptionDialog = QStringLiteral("Счета депонента %1 и доверителей").arg(Initiator_Order63Page(*this));
}

void TfrmOrder63View::SetChecks()
{
    TfrmDescribedPage::SetChecks();
    AddCheck(QStringLiteral("corp_type_code"), QStringLiteral("Тип корпоративного действия"), ctCodeEditFound);
}

void TfrmOrder63View::ReferenceChanged()
{
    // Nothing is written without a present, editable order and a found reference, so a mistyped
    // reference leaves the values taken earlier in place.
    if (State() != ovsPresent || !CanEditBody() || !edReferenceKD->Found())
        return;
    const int corpActionId = OwnerListFoundValue(*edReferenceKD, QStringLiteral("corp_action_id")).toInt();
    SetOwnerListBodyValue(*this, QStringLiteral("corp_type_code"),
                          OwnerListFoundText(*edReferenceKD, QStringLiteral("corp_action_code")));
    SetOwnerListBodyValue(*this, QStringLiteral("fixing_date"),
                          OwnerListFoundValue(*edReferenceKD, QStringLiteral("fixing_dat")));
    SetOwnerListBodyValue(*this, QStringLiteral("security_code"), GetCorpActionSecurityCode(corpActionId));
    // Must be written before the section lock is refreshed below, which reads the account back
    // from the body.
    SetOwnerListBodyValue(*this, QStringLiteral("depo_acc_code"), GetCorpActionSingleAccount(corpActionId));
    SetOwnerListBodyValue(*this, QStringLiteral("issuer_code"),
                          OwnerListFoundText(*edReferenceKD, QStringLiteral("issuer_cod")));
    SetOwnerListBodyValue(*this, QStringLiteral("issuer_name"),
                          OwnerListFoundText(*edReferenceKD, QStringLiteral("issuer_nam")));
    SetSecurityLookup();
    SetDepoSectionCodeAvailability();
}

void TfrmOrder63View::SetSecurityLookup()
{
    // Only a corporate action's own reference restricts the securities; a
    // security-level reference does not.
    const int corpActionId = GetCorpActionIdByReference(edReferenceKD->Text().trimmed());
    // An action without listed securities is treated like no action: both give an empty list, and
    // the user is offered all securities instead of none.
    const QStringList codes = corpActionId == -1 ? QStringList() : UnquotedCodes(GetCorpActionRestSecurities(corpActionId));
    if (codes.isEmpty())
        SetOwnerListLookup(*edSECURITY_C, {QStringLiteral("select * from v_kvb_securities"), {}});
    else
        SetOwnerListLookup(*edSECURITY_C, SecuritiesAmongLookup(codes));
}

void TfrmOrder63View::SetAccountLookup()
{
    const QString reference = edReferenceKD->Text().trimmed();
    // Both tests are needed: a security-level reference gives -1 here yet is found by the edit,
    // and must still go on to the corporate action's accounts.
    if (GetCorpActionIdByReference(reference) == -1 && !edReferenceKD->Found()) {
        SetOwnerListLookup(*edDepoAcc, AllAccountsLookup());
        edDepoAcc->CaptionDialog = QStringLiteral("Счета депонента %1 и доверителей").arg(Initiator_Order63Page(*this));
        return;
    }
    // A row of type SECURITY passes the reference on to narrow the accounts to it; any other type
    // passes an empty string, leaving the action id alone to select them.
    const bool security = OwnerListFoundText(*edReferenceKD, QStringLiteral("corp_action_type")) == QLatin1String("SECURITY");
    SetOwnerListLookup(*edDepoAcc,
                       CorpActionAccountsLookup(OwnerListFoundValue(*edReferenceKD, QStringLiteral("corp_action_id")).toInt(),
                                                security ? reference : QString()));
    edDepoAcc->CaptionDialog = QStringLiteral("Счет депо (данные из КД ") + reference + QLatin1Char(')');
}

// Branches as SetAccountLookup does, but both outcomes also depend on the account in the body.
// Running on each entry keeps the list in step with an account changed since.
void TfrmOrder63View::SetSectionLookup()
{
    const QString reference = edReferenceKD->Text().trimmed();
    const QString account = OwnerListBodyText(*this, QStringLiteral("depo_acc_code"));
    if (GetCorpActionIdByReference(reference) == -1 && !edReferenceKD->Found()) {
        SetOwnerListLookup(*edDepoSectionCode, AccountSectionsLookup(account));
        edDepoSectionCode->CaptionDialog = QStringLiteral("Субсчета счета депонента %1").arg(Initiator_Order63Page(*this));
        return;
    }
    const bool security = OwnerListFoundText(*edReferenceKD, QStringLiteral("corp_action_type")) == QLatin1String("SECURITY");
    SetOwnerListLookup(*edDepoSectionCode,
                       CorpActionSectionsLookup(OwnerListFoundValue(*edReferenceKD, QStringLiteral("corp_action_id")).toInt(),
                                                account, security ? reference : QString()));
    edDepoSectionCode->CaptionDialog = QStringLiteral("Субсчета счета депо (данные из КД ") + reference + QLatin1Char(')');
}

void TfrmOrder63View::SetDepoSectionCodeAvailability()
{
    const QString account = OwnerListBodyText(*this, QStringLiteral("depo_acc_code"));
    // The group is queried only for a non-empty account; with none, SubAccountEditable decides
    // from two empty strings.
    const bool editable =
        SubAccountEditable(account, account.isEmpty() ? QString() : GetAccountGroupOfAccount(account, {kSubAccountGroup}));
    // A section that no longer fits the account is cleared, but only while the dataset is being
    // edited or inserted. Opening an order just to view it therefore leaves its stored section
    // untouched.
    if (!editable && (tblOrder().State() == dsEdit || tblOrder().State() == dsInsert))
        SetOwnerListBodyValue(*this, QStringLiteral("section_code"), QVariant());
    // Either reason locks the edit: an account that allows a section does not unlock it in a
    // read-only order.
    edDepoSectionCode->SetReadOnly(!editable || OrderReadOnly());
}

TErrorType TfrmOrder63View::SyntaxCheck(int ADocID)
{
    // The result of the inherited check is not used here; the outcome is read from the checker at
    // the end, after this page's own findings are added.
    TfrmDescribedPage::SyntaxCheck(ADocID);
    TOrder63Facts facts;
    const QString reference = OwnerListBodyText(*this, QStringLiteral("reference"));
    // The action is looked up again by the reference in the body, so these facts do not depend on
    // whether the reference edit has found its row.
    const std::unique_ptr<TKVBQuery> found =
        OpenParamQuery(Order63CorpActionOfReference(reference).sql, {reference});
    int corpActionId = -1;
    if (!found->Eof()) {
        facts.corpActionFound = true;
        facts.corpActionDate = found->FieldByName(QStringLiteral("fixing_dat")).AsDateTime();
        facts.corpActionType = found->FieldByName(QStringLiteral("corp_action_code")).AsString();
        corpActionId = found->FieldByName(QStringLiteral("corp_action_id")).AsInteger();
    }
    TField& date = tblOrder().FieldByName(QStringLiteral("fixing_date"));
    // An empty date leaves fixingDate at its initial value, so no date is read from a null field.
    if (!date.IsNull())
        facts.fixingDate = date.AsDateTime();
    facts.typeCode = OwnerListBodyText(*this, QStringLiteral("corp_type_code"));
    facts.typeName = edTypeKD->Found() ? edTypeKD->NameStr() : QString();
    facts.security = OwnerListBodyText(*this, QStringLiteral("security_code"));
    // Both facts need a real action id and a security. Without a matching row corpActionId is
    // still -1, and the two facts keep their initial values.
    if (facts.corpActionFound && !facts.security.isEmpty()) {
        facts.securityAmongRests = CorpActionHasRestSecurity(corpActionId, facts.security);
        // A non-empty code from the same query that fills the security in ReferenceChanged is what
        // counts as a notification of one non-share.
        facts.notificationOfOneNonShare = !GetCorpActionSecurityCode(corpActionId).isEmpty();
    }
    const QString account = OwnerListBodyText(*this, QStringLiteral("depo_acc_code"));
    // A different group from the one that governs the section lock: this one only feeds the
    // findings.
    facts.accountGroup = GetAccountGroupOfAccount(account, {kOrder63AccountGroup});
    // Each finding names its control, which ties the error to that edit; the names used by the
    // rules must match those in the page description.
    for (const TOwnerListFinding& finding : Order63Findings(facts))
        AddError(finding.text, Control(finding.control));
    return OrderSyntaxChecker().CheckResult();
}
