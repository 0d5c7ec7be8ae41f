/*
 * Lays out the fields of a bank account to be removed and checks them together. The constructor
 * ties the edits to their field names and gives the code edits their lookups. SetChecks declares
 * the one check that stands on a single field, and SyntaxCheck gathers the texts for
 * DeregistrationRequisiteErrors, whose rules are kept apart from the controls. The errors come
 * back by field and are led to the edits through a small mapping.
 */
#include "editing/frames/DeregistrationRequisition.h"

#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClearingRequisiteRules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The same field name is given to the depo account edit in the constructor; the two must stay
// equal, or the required check names a field the edit does not show.
const QString kDepoAccDel = QStringLiteral("depo_acc_del");

// The accounts of the participant and of those it gives orders for.
const QStringList kAccountsSql_DeregistrationRequisition{
    QStringLiteral("select a.account_code, p.short_name"),
    QStringLiteral("from accounts a"),
    QStringLiteral("join persons p on p.person_code = a.person_code"),
    QStringLiteral("where a.person_code in (select q.person_code from q_contrag q)"),
    QStringLiteral("order by a.account_code"),
};
// The sections of those accounts.
const QStringList kSectionsSql{
    QStringLiteral("select s.section_code, t.description"),
    QStringLiteral("from sections s"),
    QStringLiteral("left join section_types t on t.section_type = s.section_type"),
    QStringLiteral("where s.account_code in (select a.account_code from accounts a"),
    QStringLiteral("  where a.person_code in (select q.person_code from q_contrag q))"),
    QStringLiteral("order by s.section_code"),
};
// This lookup, like the two above, has no parameters, so it can be set once in the constructor and
// needs no refresh when another edit changes.
const QStringList kCurrenciesSql{QStringLiteral("select currency_code, name"), QStringLiteral("from currencies"),
                                 QStringLiteral("order by currency_code")};

// A code edit of the statement with the box showing the name of its code.
TDBCodeEdit* CodeEdit_DeregistrationRequisition(QWidget* parent, const char* name, const char* field, int length, const QStringList& sql,
                      QLineEdit*& nameEdit)
{
    // The name box is returned through the reference parameter, so one call fills both members of
    // a pair. The lookup text is set before the box is attached.
    TDBCodeEdit* edit =
        PageBuilder::BareCodeEdit(parent, QString::fromLatin1(name), QString::fromLatin1(field), length);
    edit->SetSQL(sql);
    nameEdit = PageBuilder::NameEdit(parent, QString(), edit);
    return edit;
}

} // namespace

TfrmDeregistrationRequisition::TfrmDeregistrationRequisition(QWidget* parent) : TframeCustomBankRequisition(parent)
{
    setObjectName(QStringLiteral("frmDeregistrationRequisition"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(2, 1);
    ceDepoAccCode = CodeEdit_DeregistrationRequisition(this, "ceDepoAccCode", "depo_acc_del", 12, kAccountsSql_DeregistrationRequisition, edDepoAccName);
    ceDepoAccCode->CaptionDialog = QStringLiteral("Счета депо");
    ceDepoAccCode->NameNotFoundStr = QStringLiteral("Номер счета депо не найден");
    PageBuilder::GridRow(*grid, QStringLiteral("Номер счета депо"), ceDepoAccCode, edDepoAccName);
    // The page replaces the section query by its own.
    ceSection = CodeEdit_DeregistrationRequisition(this, "ceSection", "sec_del", 17, kSectionsSql, edSectionName);
    ceSection->CaptionDialog = QStringLiteral("Разделы счетов депо");
    ceSection->NameNotFoundStr = QStringLiteral("Номер раздела/субсчета депо не найден");
    PageBuilder::GridRow(*grid, QStringLiteral("Раздела счета депо"), ceSection, edSectionName);
    ceCurrencyCode = CodeEdit_DeregistrationRequisition(this, "ceCurrencyCode", "currency_del", 3, kCurrenciesSql, edCurrencyName);
    PageBuilder::GridRow(*grid, QStringLiteral("Код валюты"), ceCurrencyCode, edCurrencyName);
    // The length of 11 leaves room for the longer form of a BIC; a Russian BIK has 9 digits.
    edBankBIC = PageBuilder::TextEdit(this, QStringLiteral("edBankBIC"), QStringLiteral("bic_bik_del"), 11);
    PageBuilder::GridRow(*grid, QStringLiteral("БИК / BIC"), edBankBIC);
    edBankAccount = PageBuilder::TextEdit(this, QStringLiteral("edBankAccount"), QStringLiteral("bank_acc_del"), 20);
    PageBuilder::GridRow(*grid, QStringLiteral("№ банковского счета"), edBankAccount);
    // rowCount is the index just past the last row, so the spare height gathers below the fields
    // instead of spreading them apart.
    grid->setRowStretch(grid->rowCount(), 1);
}

TfrmDeregistrationRequisition::~TfrmDeregistrationRequisition() = default;

// The override is deliberately empty of work: calling it neither writes nor discards anything.
void TfrmDeregistrationRequisition::FixChanges()
{
}

void TfrmDeregistrationRequisition::SetChecks(TDataSet* DataSet)
{
    // The base sets up its checks first, then the depo account's is added, and MarkEdits runs
    // last, when the added check is already in place.
    TframeCustomBankRequisition::SetChecks(DataSet);
    AddCheck(kDepoAccDel, QStringLiteral("Номер счета депо"), ctRequired);
    MarkEdits();
}

bool TfrmDeregistrationRequisition::SyntaxCheck()
{
    // The base result is kept, not returned at once, so the rules below run even after a base
    // failure and the user sees both sets of errors in one go.
    bool result = TframeCustomBankRequisition::SyntaxCheck();
    // The rules get the texts from the controls, not from the dataset, so they judge what is on
    // the screen.
    TDeregistrationValues v;
    v.depoAcc = GetTextFromComponent(ceDepoAccCode);
    v.section = GetTextFromComponent(ceSection);
    v.currency = GetTextFromComponent(ceCurrencyCode);
    v.bicBik = GetTextFromComponent(edBankBIC);
    v.bankAcc = GetTextFromComponent(edBankAccount);
    // Leads an error to the edit it belongs to. A field added to the rules for this frame needs a
    // case here, since the default gives no control.
    const auto controlOf = [this](TRequisiteField field) -> QWidget* {
        switch (field) {
        case TRequisiteField::DepoAcc:
            return ceDepoAccCode;
        case TRequisiteField::Section:
            return ceSection;
        case TRequisiteField::Currency:
            return ceCurrencyCode;
        case TRequisiteField::BicBik:
            return edBankBIC;
        case TRequisiteField::BankAcc:
            return edBankAccount;
        default:
            return nullptr;
        }
    };
    // The result can only be lowered here: a clean set of rules does not turn a failed base check
    // into success.
    if (!ReportRequisiteErrors(DeregistrationRequisiteErrors(v), controlOf))
        result = false;
    return result;
}
