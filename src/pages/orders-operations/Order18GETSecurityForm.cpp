/*
 * Edits one security of a selection and checks it against the other rows of the list. The
 * constructor binds a code edit with its look-up, a name shown for that code and a whole-number
 * quantity to the row's fields. SyntaxCheck runs the checks declared in SetChecks first, then adds
 * the repeated security and the quantity errors, whose rules and texts come from
 * Order18CollateralRules. Whoever opens the editor must pass the quantity flag before the check
 * runs; until then quantities are required.
 */
#include "pages/orders-operations/Order18GETSecurityForm.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "pages/orders-operations/Order18CollateralRules.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

const QString kCode_Order18GETSecurity = QStringLiteral("security_c");
const QString kQuantity_Order18GETSecurity = QStringLiteral("security_q");
const QString kCodeCaption_Order18GETSecurity = QStringLiteral("Код ценной бумаги");
// The quantity's caption in two lines as the editor shows it; the checks name it in one.
const QString kQuantityCaption_Order18GETSecurity = QStringLiteral("Количество / лимит подбора");
// The dialog's columns after the code and the name.
const PageBuilder::TLookupColumn kSecurityColumns_Order18GETSecurity[] = {{.field = "isin_code", .caption = "Код ISIN"}};

} // namespace

TOrder18GETSecurityForm::TOrder18GETSecurityForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order18GETSecurityForm"));
    setWindowTitle(QStringLiteral("Ценные бумаги"));
    auto* grid = new QGridLayout();
    // The look-up's statement offers only securities with isactive = 'Y', sorted by code.
    SecurityCodeEdit = PageBuilder::CodeEdit(
        pnBody, QStringLiteral("SecurityCodeEdit"), kCode_Order18GETSecurity,
        {.length = 12,
         .codeField = QStringLiteral("security_c"),
         .nameField = QStringLiteral("short_name"),
         .dialogCaption = QStringLiteral("Депозитарные коды ценных бумаг"),
         .sql = QStringLiteral("select security_c, short_name, isin_code from securities where isactive = 'Y' "
                               "order by security_c"),
         .notFound = QString(),
         .codeCaption = kCodeCaption_Order18GETSecurity,
         .columns = kSecurityColumns_Order18GETSecurity});
    SecurityNameEdit = PageBuilder::NameEdit(pnBody, QStringLiteral("SecurityNameEdit"), SecurityCodeEdit, 300);
    QuantityEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("QuantityEdit"), kQuantity_Order18GETSecurity, 30, 0);
    PageBuilder::GridRow(*grid, kCodeCaption_Order18GETSecurity, SecurityCodeEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Краткое наименование"), SecurityNameEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Количество /\nлимит подбора"), QuantityEdit);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Prepare();
}

TOrder18GETSecurityForm::~TOrder18GETSecurityForm() = default;

void TOrder18GETSecurityForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kCode_Order18GETSecurity, kCodeCaption_Order18GETSecurity);
    SetCheck(kCode_Order18GETSecurity, kCodeCaption_Order18GETSecurity, ctCodeEditFound);
    MarkEdits();
}

// Collects the codes of all rows in order, finds the position of the edited row and asks
// Order18EarlierRowHolds about it. With the codes "A", "B", "A" the third row is a repeat, while
// editing the first one reports nothing.
bool TOrder18GETSecurityForm::SecurityHeldBefore() const
{
    TDataSet* d = DataSource()->DataSet();
    if (!d || !d->Active())
        return false;
    // The rows in the list's order, the edited one with the code it holds now.
    TDataSetClone clone(*d);
    // The bookmark ties the two data sets together: the row of the copy that carries it is the one
    // being edited.
    const TBookmark current = d->GetBookmark();
    const int column = clone.FieldByName(kCode_Order18GETSecurity).Index();
    const QString own = d->FieldByName(kCode_Order18GETSecurity).AsString();
    QStringList codes;
    int at = -1;
    for (int row = 0; row < clone.RecordCount(); ++row) {
        if (clone.BookmarkAt(row) == current) {
            at = row;
            codes << own;
        } else {
            // A row without a code still takes its place as an empty string, so that positions in
            // codes stay equal to row numbers. An empty key never matches a filled one.
            codes << (clone.IsNullAt(row, column) ? QString() : clone.ValueAt(row, column).toString());
        }
    }
    if (at < 0) {
        // A row being added comes after the others.
        at = int(codes.size());
        codes << own;
    }
    return Order18EarlierRowHolds(codes, at);
}

bool TOrder18GETSecurityForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The checker's list may already hold errors from elsewhere, so the result is judged by
    // whether the count has grown since this point.
    const int before = checker.ListError().Count();
    TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* d = DataSource()->DataSet();
    // With no open data set there is no row to read, and the base's checks alone decide.
    if (!d || !d->Active())
        return checker.ListError().Count() == before;
    if (SecurityHeldBefore())
        checker.AddErrorInList(etError, Order18SameSecurityMessage(), kNoPage, SecurityCodeEdit);
    // Trimmed, so that a quantity of blanks counts as missing.
    const QString quantity = d->FieldByName(kQuantity_Order18GETSecurity).AsString().trimmed();
    if (FQuantityRequired && quantity.isEmpty())
        checker.AddErrorInList(etError, Order18QuantityRequiredMessage(kQuantityCaption_Order18GETSecurity), kNoPage,
                               QuantityEdit);
    // An empty quantity gives no number and passes here, so a missing one is listed once at most,
    // by the test above.
    if (const auto error = Order18SelectionQuantityError(quantity))
        checker.AddErrorInList(etError, *error, kNoPage, QuantityEdit);
    return checker.ListError().Count() == before;
}
