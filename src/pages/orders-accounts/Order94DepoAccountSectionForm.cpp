/*
 * Edits a single section type of an account row. Binding narrows the type lookup by the depositor,
 * the account and the all-accounts flag, which the section list must set beforehand. The check
 * then adds to the base's checks a search for the same type under the same account of the same
 * order.
 */
#include "pages/orders-accounts/Order94DepoAccountSectionForm.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "pages/orders-accounts/Order94Rules.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

const QString kSectionType_Order94Section = QStringLiteral("sec_c");
const QString kSectionCaption_Order94Section = QStringLiteral("Тип раздела");

// Turns the lookup's strings into the variants that SetBoundLookup is given, keeping their order,
// as they are bound to the SQL by position.
std::vector<QVariant> Bound_Order94Section(const std::vector<QString>& values)
{
    return {values.begin(), values.end()};
}

} // namespace

TOrder94DepoAccountSectionForm::TOrder94DepoAccountSectionForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order94DepoAccountSectionForm"));
    setWindowTitle(QStringLiteral("Тип раздела"));
    auto* grid = new QGridLayout();
    SectionCodeEdit = PageBuilder::BareCodeEdit(pnBody, QStringLiteral("SectionCodeEdit"), kSectionType_Order94Section, 2);
    PageBuilder::SetLookupColumns(*SectionCodeEdit,
                                  {{.field = "section_type", .caption = "Тип"},
                                   {.field = "description", .caption = "Наименование"}});
    SectionNameEdit = PageBuilder::NameEdit(pnBody, QStringLiteral("SectionNameEdit"), SectionCodeEdit, 300);
    PageBuilder::GridRow(*grid, kSectionCaption_Order94Section, SectionCodeEdit, SectionNameEdit);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    Prepare();
}

TOrder94DepoAccountSectionForm::~TOrder94DepoAccountSectionForm() = default;

void TOrder94DepoAccountSectionForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The lookup serves a user choosing a type; a batch check only needs the row bound.
    if (InBatchSyntaxCheck())
        return;
    const TOrder94Lookup lookup = Order94SectionTypeLookup(Depositor, Account, AllAccounts);
    SectionCodeEdit->SetBoundLookup(lookup.sql, Bound_Order94Section(lookup.values));
    SectionCodeEdit->CaptionDialog = lookup.caption;
}

void TOrder94DepoAccountSectionForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kSectionType_Order94Section, kSectionCaption_Order94Section);
    MarkEdits();
}

bool TOrder94DepoAccountSectionForm::SyntaxCheck()
{
    // The error list is shared, so success means that this call added nothing to it. With 3 errors
    // before, 3 after is a pass and 4 a failure.
    const int before = OrderSyntaxChecker().ListError().Count();
    TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* d = DataSource()->DataSet();
    if (d && d->Active() && !d->IsEmpty()) {
        const QString type = d->FieldByName(kSectionType_Order94Section).AsString().trimmed();
        // The account id is part of the key, so two accounts of one order may hold the same type.
        FKeyFields = QStringLiteral("doc_id;depo_account_id;sec_c");
        // An empty type is left to the required check and gets no second error for repetition.
        const bool unique = type.isEmpty() || IsKeyUnique();
        FKeyFields.clear();
        if (!unique)
            OrderSyntaxChecker().AddErrorInList(etError, Order94RepeatedSectionMessage(type), kNoPage,
                                                SectionCodeEdit);
    }
    return OrderSyntaxChecker().ListError().Count() == before;
}
