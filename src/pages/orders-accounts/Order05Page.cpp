/*
 * Runs the order pages that send a questionnaire, with the differences between versions read from
 * a version record and not from subclasses. The user's choice decides the questionnaire type and
 * the lookup behind the code edit, and both are refreshed together whenever the choice changes.
 * The button opens the questionnaire after checking the code, while the syntax check applies the
 * code rules again and collects the findings in the shared error list. Saving first normalizes the
 * letters of the person code.
 */
#include "pages/orders-accounts/Order05Page.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/settings/ParamStores.h"
#include "core/text/StrUtils.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/window/AnketRules.h"

#include <QPushButton>

namespace {

const QString kPersonC_Order05Page = QStringLiteral("PERSON_C");

// Throws for an identifier without a version record. It is called from the constructor's
// initializer list, so such a page is never built.
const TQuestionnairePageVersion& VersionOf(const TPageDescription& description)
{
    const TQuestionnairePageVersion* version = QuestionnairePageVersion(description.id);
    if (!version)
        throw EPageDescriptionError(
            QStringLiteral("Страница \"%1\" не является страницей поручения с анкетой").arg(description.id));
    return *version;
}

bool WorkstationIsDepository()
{
    TZELTParamStore* store = ParamStore();
    // Without a parameter store the workstation counts as not being the depository.
    return store && store->GetPBNB(QStringLiteral("KVB"));
}

} // namespace

// The version is looked up through Description() because the parameter has already been moved into
// the base class.
TfrmOrder05Page::TfrmOrder05Page(TPageDescription description, QWidget* parent)
    : TfrmOrderAnketBaseView(std::move(description), parent), FVersion(VersionOf(Description()))
{
    edPersonCode = Control<TDBCodeEdit>(QStringLiteral("edPersonCode"));
    rgChange = Control<TDBRadioGroup>(QStringLiteral("rgChange"));
    BitBtnAnketa = Control<QPushButton>(QStringLiteral("BitBtnAnketa"));
    FChoices = QuestionnaireChoices(FVersion, WorkstationIsDepository());
    QStringList texts;
    QStringList values;
    for (const TAnketChoice& choice : FChoices) {
        texts << choice.text;
        values << choice.value;
    }
    rgChange->SetItems(texts, values);
    // Only a group of three or more choices is given a larger minimum height; two or fewer keep
    // the described one.
    if (FChoices.size() > 2)
        rgChange->setMinimumHeight(QuestionnaireChoicesHeight(int(FChoices.size())));
    FAnketType = QuestionnaireAnketType(FVersion, QString());
    connect(BitBtnAnketa, &QPushButton::clicked, this, &TfrmOrder05Page::BitBtnAnketaClick);
    // Only buttons that exist now are connected, so SetItems has to come first. The clicked signal
    // does not fire when code changes the value, which is why the methods below call
    // rgChangeChange themselves.
    for (QAbstractButton* button : rgChange->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &TfrmOrder05Page::rgChangeChange);
}

TfrmOrder05Page::~TfrmOrder05Page()
{
    Unhook();
}

QString TfrmOrder05Page::Choice() const
{
    return rgChange->Value();
}

QString TfrmOrder05Page::Initiator() const
{
    return DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
}

QString TfrmOrder05Page::Receiver() const
{
    return DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
}

void TfrmOrder05Page::OpenBodyOrder(int ADocID)
{
    TfrmOrderAnketBaseView::OpenBodyOrder(ADocID);
    FAnketVersion = FVersion.anketVersion;
    rgChange->SetReadOnly(OrderReadOnly());
    // The type is refreshed even for an empty choice, so nothing remains from a document opened
    // before. The lookup waits in that case until OnPageEnter has filled in the default.
    FAnketType = QuestionnaireAnketType(FVersion, Choice());
    if (!Choice().isEmpty())
        rgChangeChange();
}

void TfrmOrder05Page::OnPageEnter()
{
    TfrmOrderAnketBaseView::OnPageEnter();
    // A default is written only into an empty, editable order; a stored choice is left alone and a
    // read-only order is never put into edit mode.
    if (Choice().isEmpty() && !OrderReadOnly()) {
        tblOrder().Edit();
        tblOrder().FieldByName(QStringLiteral("CHANGE")).SetAsString(DefaultQuestionnaireChoice(FChoices));
        rgChangeChange();
    }
}

void TfrmOrder05Page::rgChangeChange()
{
    const QString choice = Choice();
    FAnketType = QuestionnaireAnketType(FVersion, choice);
    const std::optional<TAnketCodeLookup> lookup = QuestionnaireCodeLookup(FVersion, choice);
    // A choice without a lookup leaves the code edit's previous one in place, although the
    // questionnaire type has already changed.
    if (!lookup)
        return;
    // The initiator is passed only when the statement has a parameter for it; otherwise the list
    // of values stays empty.
    edPersonCode->SetBoundLookup(lookup->sql, lookup->boundToInitiator ? std::vector<QVariant>{Initiator()}
                                                                       : std::vector<QVariant>{});
    edPersonCode->CaptionDialog = lookup->caption;
}

// The count gives a row even when no client matches, so CNT can be read without an emptiness test.
// Coalesce makes a null client_law count like an empty one.
bool TfrmOrder05Page::IsClearingClientWithLaw(const QString& code) const
{
    TPooledQuery pooled;
    TKVBQuery& found = pooled.Open(QStringLiteral("select count(*) as CNT from q_clients where person_code = :P0 "
                                                  "and clr_client_member = 'Y' and coalesce(client_law, '') <> ''"),
                                   {code});
    return found.FBNI(QStringLiteral("CNT")) > 0;
}

void TfrmOrder05Page::BitBtnAnketaClick()
{
    const QString code = edPersonCode->Text();
    // An empty code stops here only in versions that have a warning text; in the others it goes on
    // to the checks below.
    if (code.isEmpty() && !FVersion.emptyCodeWarning.isEmpty()) {
        MsgWarning(FVersion.emptyCodeWarning, edPersonCode);
        return;
    }
    if (IsClearingAnketType(FAnketType)) {
        if (!IsClearingClientWithLaw(code)) {
            MsgWarning(NotClearingClientMessage(), edPersonCode);
            return;
        }
        if (FVersion.clearingCodeRule && BreaksClearingCodeRule(FAnketType, Initiator(), code)) {
            MsgWarning(ClearingCodeRuleMessage(), edPersonCode);
            return;
        }
    }
    OpenAnket(code, FAnketType, GetPersonType(), false);
}

TAnketPersonType TfrmOrder05Page::GetPersonType()
{
    return QuestionnairePersonType(Choice());
}

TAnketType TfrmOrder05Page::GetAnketType()
{
    return FAnketType;
}

// Tells whether the questionnaire itself added errors by comparing the shared list's count: 2
// before and 5 after means it did.
bool TfrmOrder05Page::CheckAnkets()
{
    // The block below destroys the editor before the errors are counted. The comparison then comes
    // ahead of SummarizeAnketErrors, so that whatever the summary does to the list cannot affect
    // the result.
    const int before = OrderSyntaxChecker().ListError().Count();
    {
        std::unique_ptr<TfrmDirectoryItemAnketa> editor =
            CreateAnketForm(FAnketType, EditorPersonType(Receiver(), GetPersonType()));
        editor->SyntaxCheck();
    }
    const bool found = OrderSyntaxChecker().ListError().Count() > before;
    SummarizeAnketErrors(before, AnketHasErrorsMessage(), BitBtnAnketa);
    return found;
}

TErrorType TfrmOrder05Page::SyntaxCheck(int ADocID)
{
    const QString code = edPersonCode->Text();
    if (FVersion.firstChoiceCheck && !FChoices.empty() && Choice() == FChoices.front().value
        && !dsAnkets().IsEmpty()) {
        const int before = OrderSyntaxChecker().ListError().Count();
        OpenAnketThis(code, FAnketType, GetPersonType());
        SummarizeAnketErrors(before, AnketHasErrorsMessageFirstChoice(), BitBtnAnketa);
    }
    // The base class's result is dropped because the rules below may still add errors; the value
    // returned is taken from the checker after them.
    TfrmOrderAnketBaseView::SyntaxCheck(ADocID);
    // An empty code is skipped here, so a missing code is not also reported as a client that does
    // not clear.
    if (FVersion.clearing && IsClearingAnketType(FAnketType) && !code.isEmpty() && !IsClearingClientWithLaw(code))
        AddError(NotClearingClientMessage(), edPersonCode);
    if (FVersion.clearingCodeRule && BreaksClearingCodeRule(FAnketType, Initiator(), code))
        AddError(ClearingCodeRuleMessage(), edPersonCode);
    if (FVersion.ownInitiatorRule && IsClientCodeOwnInitiator(Choice(), code, Initiator()))
        AddError(OwnInitiatorCodeMessage(), edPersonCode);
    return OrderSyntaxChecker().CheckResult();
}

bool TfrmOrder05Page::ValidCheck(QString& ErrorText)
{
    if (FVersion.codeCharsOnSave && !CheckAnketCode(edPersonCode)) {
        // The caller gets a refusal without a text on this path, even if ErrorText held something
        // before.
        ErrorText.clear();
        return false;
    }
    return TfrmOrderAnketBaseView::ValidCheck(ErrorText);
}

void TfrmOrder05Page::UpdateEdit()
{
    if (tblOrder().Active()) {
        TField& person = tblOrder().FieldByName(kPersonC_Order05Page);
        const QString latin = CyrToLatLookAlike(person.AsString());
        // Comparing first keeps an unchanged record out of edit mode. A code typed with Cyrillic
        // look-alikes of A and B is stored with the Latin letters, and this has to happen before
        // the base class saves.
        if (latin != person.AsString()) {
            tblOrder().Edit();
            person.SetAsString(latin);
        }
    }
    TfrmOrderAnketBaseView::UpdateEdit();
}
