/*
 * Narrows the lookups of the order 03 page to the parties of the document. Accounts and operators
 * are set on entering the page, while sections wait until their edit is entered, because they
 * depend on the account chosen by then.
 */
#include "pages/orders-accounts/Order03Page.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "pages/orders-accounts/QuestionnaireOrderRules.h"

TfrmOrder03Page::TfrmOrder03Page(TPageDescription description, QWidget* parent)
    : TfrmAnketChoicePage(std::move(description), parent)
{
    CESchet = Control<TDBCodeEdit>(QStringLiteral("CESchet"));
    CESchetIn = Control<TDBCodeEdit>(QStringLiteral("CESchetIn"));
    connect(CESchetIn, &TCodeEdit::Entered, this, &TfrmOrder03Page::CESchetInEnter);
}

TfrmOrder03Page::~TfrmOrder03Page()
{
    Unhook();
}

void TfrmOrder03Page::OnPageEnter()
{
    TfrmAnketChoicePage::OnPageEnter();
    const QString initiator = Param(QStringLiteral("Initiator"));
    // The statement's :p0 takes the initiator; without a value bound here the lookup would lack
    // its parameter.
    CESchet->SetBoundLookup(QStringLiteral("select * from accounts where person_code = :p0"), {initiator});
    CESchet->CaptionDialog = QStringLiteral("Счета депонента %1").arg(initiator);
    const TOperatorLookup operators = Order03OperatorLookup(Param(QStringLiteral("Receiver")));
    edPersonCode->SetBoundLookup(QStringLiteral("select person_code, short_name from %1").arg(operators.view), {});
    edPersonCode->CaptionDialog = operators.caption;
}

// Runs on each entry into the section edit, so an account changed since the last visit is picked
// up. The bound values follow the placeholders: :p0 is the initiator, :p1 the account.
void TfrmOrder03Page::CESchetInEnter()
{
    const QString initiator = Param(QStringLiteral("Initiator"));
    const QString account = CESchet->Text();
    CESchetIn->SetBoundLookup(QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1"),
                              {initiator, account});
    CESchetIn->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(initiator, account);
}
