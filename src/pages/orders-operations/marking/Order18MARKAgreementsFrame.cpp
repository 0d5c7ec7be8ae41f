/*
 * Shows the deal groups of one distribution as a one-column list and edits a single group in a
 * small form. The list hands its rows to the form through the edit dialog class, and both work on
 * the order_agr_id rows of the dataset they are given. Each of the two syntax checks adds its
 * findings to the shared order checker and judges itself by whether that list has grown.
 */
#include "pages/orders-operations/marking/Order18MARKAgreementsFrame.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PageBuilder.h"
#include "pages/orders-operations/marking/Order18MarkRules.h"

#include <QGridLayout>

namespace {

const QString kCode_Order18MARKAgreements = QStringLiteral("code");
const QString kCaption_Order18MARKAgreements = QStringLiteral("Группа сделок СУО");

} // namespace

TOrder18MARKAgreementsFrame::TOrder18MARKAgreementsFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("AgreementsFrame"));
    SetLabelCaption(QStringLiteral("Группы сделок"));
    SetHeaderMinRowCount(1);
    AddColumn(kCode_Order18MARKAgreements, QStringLiteral("Группы сделок СУО"), ftString, 100);
}

TOrder18MARKAgreementsFrame::~TOrder18MARKAgreementsFrame() = default;

void TOrder18MARKAgreementsFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder18MARKAgreementForm>());
    SetIDFieldName(QStringLiteral("order_agr_id"));
}

bool TOrder18MARKAgreementsFrame::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The list may already hold errors of other checks, so only growth counts: with 3 entries
    // before and 4 after, the result is false. This also covers what the base check adds, which is
    // why its return value is not used.
    const int before = checker.ListError().Count();
    TfrmCustomList::SyntaxCheck();
    TDataSet* d = ds()->DataSet();
    // A missing dataset, a closed one and an empty one are all reported as a list without groups.
    if (!d || !d->Active() || d->RecordCount() == 0)
        checker.AddErrorInList(etError, Order18MarkNoGroupsMessage(), kNoPage, grid);
    return checker.ListError().Count() == before;
}

TOrder18MARKAgreementForm::TOrder18MARKAgreementForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order18MARKAgreementForm"));
    setWindowTitle(QStringLiteral("Группы сделок"));
    auto* grid = new QGridLayout();
    // The code edit has to exist before the grid row below, because the name edit is created for
    // it.
    CodeEd = PageBuilder::CodeEdit(
        pnBody, QStringLiteral("CodeEd"), kCode_Order18MARKAgreements,
        {.length = 4,
         .codeField = QStringLiteral("agreem_rule_code"),
         .nameField = QStringLiteral("agreem_rule_name"),
         .dialogCaption = QStringLiteral("Группы сделок СУО"),
         .sql = QStringLiteral("select r.* from suo_agreem_rule r where r.in_use = 'Y' order by r.agreem_rule_code"),
         .notFound = QString(),
         .codeCaption = QStringLiteral("Группа сделок"),
         .nameCaption = QStringLiteral("Наименование")});
    PageBuilder::GridRow(*grid, kCaption_Order18MARKAgreements, CodeEd,
                         PageBuilder::NameEdit(pnBody, QStringLiteral("CodeName"), CodeEd, 240));
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    Prepare();
}

TOrder18MARKAgreementForm::~TOrder18MARKAgreementForm() = default;

void TOrder18MARKAgreementForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kCode_Order18MARKAgreements, kCaption_Order18MARKAgreements);
    SetCheck(kCode_Order18MARKAgreements, kCaption_Order18MARKAgreements, ctCodeEditFound);
    MarkEdits();
}

bool TOrder18MARKAgreementForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    const int before = checker.ListError().Count();
    const bool result = TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* d = DataSource()->DataSet();
    // Without an open dataset or a code there is nothing to compare, so the base result stands; an
    // empty code is the matter of the required check from SetChecks.
    if (!d || !d->Active() || d->FieldByName(kCode_Order18MARKAgreements).AsString().trimmed().isEmpty())
        return result;
    // The same group twice in one distribution; the same group in two distributions is fine.
    FKeyFields = QStringLiteral("order_markup_id;code");
    // The key fields are set just for this call and cleared right after it, so the two-column key
    // does not stay behind in FKeyFields. For example, code A under distribution 5 and again under
    // 6 gives two different keys.
    const bool unique = IsKeyUnique();
    FKeyFields.clear();
    if (unique)
        return result;
    checker.AddErrorInList(etError, Order18MarkSameGroupMessage(), kNoPage, CodeEd);
    return checker.ListError().Count() == before;
}
