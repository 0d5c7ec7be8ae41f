/*
 * Edits one changed parameter and checks it against the parameter directory. The user picks a
 * code, which fills in the name and narrows the values offered. OrderType comes from outside, from
 * the page when the editor is opened or from the list when it checks its rows, and it must be set
 * before the form is shown or checked. The lookups follow what is typed in the controls, while the
 * checks read the fields of the current row.
 */
#include "pages/orders-accounts/Order530ParamForm.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "pages/orders-accounts/Order530Rules.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

const QString kCode_Order530ParamForm = QStringLiteral("param_code");
const QString kValue_Order530ParamForm = QStringLiteral("param_value");
const QString kCodeCaption_Order530ParamForm = QStringLiteral("Код параметра");
const QString kValueCaption_Order530ParamForm = QStringLiteral("Новое значение параметра");
const QString kNotFound_Order530ParamForm = QStringLiteral("Значение в справочнике не найдено");

bool Found_Order530ParamForm(const QString& sql, const QVariantList& values)
{
    return !OpenParamQuery(sql, values)->IsEmpty();
}

} // namespace

TfrmOrder530Param::TfrmOrder530Param(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmOrder530Param"));
    setWindowTitle(QStringLiteral("Изменяемый параметр поручения"));
    auto* grid = new QGridLayout();
    // The code's lookup statement is not given here but by SetCodeLookup, since OrderType is still
    // empty during construction.
    edParamCode = PageBuilder::DialogCodeEdit(pnBody, QStringLiteral("edParamCode"), kCode_Order530ParamForm,
                                              QStringLiteral("Параметры поручения"), QString(),
                                              {{.field = "param_code", .caption = "Код"},
                                               {.field = "param_name", .caption = "Наименование"}},
                                              12);
    edParamName = PageBuilder::Named<QLineEdit>(pnBody, QStringLiteral("edParamName"));
    edParamName->setReadOnly(true);
    edParamName->setMinimumWidth(300);
    edParamValue = PageBuilder::DialogCodeEdit(pnBody, QStringLiteral("edParamValue"), kValue_Order530ParamForm,
                                               QStringLiteral("Новое значение параметра"), QString(),
                                               {{.field = "param_value", .caption = "Значение"},
                                                {.field = "param_code", .caption = "Код параметра"}},
                                               12);
    edParamValue->Columns.GetColumn(1).SetVisible(false);
    edParamValue->NameNotFoundStr = kNotFound_Order530ParamForm;
    PageBuilder::GridRow(*grid, kCodeCaption_Order530ParamForm, edParamCode);
    PageBuilder::GridRow(*grid, QStringLiteral("Наименование параметра"), edParamName);
    PageBuilder::GridRow(*grid, kValueCaption_Order530ParamForm, edParamValue);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    // A new code refreshes the name at once, but the value's lookup is renewed only when the user
    // enters the value field, by which time the code has been settled.
    edParamCode->OnCodeChange = [this](QObject*, TChangeCircumstances) { ShowName(); };
    connect(edParamValue, &TCodeEdit::Entered, this, [this] { SetValueLookup(); });
    Prepare();
}

TfrmOrder530Param::~TfrmOrder530Param()
{
    // The code edit is a child widget and is destroyed after this destructor has run. Its handler
    // captures this, so it is removed first; a late change would otherwise call ShowName on a
    // partly destroyed form.
    edParamCode->OnCodeChange = nullptr;
}

void TfrmOrder530Param::FormShow()
{
    // Both lookups are set before the base shows the form, so the first list the user opens is
    // already limited to the operation and to the row's code.
    SetCodeLookup();
    SetValueLookup();
    TfrmDirectoryItemBase::FormShow();
}

// Without an operation code every parameter in use is offered, the same leniency ParameterTest
// applies.
void TfrmOrder530Param::SetCodeLookup()
{
    if (OrderType.isEmpty())
        edParamCode->SetBoundLookup(QStringLiteral("select * from order530_params where in_use = 'Y'"), {});
    else
        edParamCode->SetBoundLookup(
            QStringLiteral("select * from order530_params where in_use = 'Y' and order_type = :p0 "), {OrderType});
}

void TfrmOrder530Param::SetValueLookup()
{
    // The code is taken from the control, not from the row, so the values offered match what the
    // user sees even if the code has not reached the row yet.
    const QString code = edParamCode->Text().trimmed();
    if (code.isEmpty())
        edParamValue->SetBoundLookup(QStringLiteral("select * from order530_param_values where in_use = 'Y'"), {});
    else
        edParamValue->SetBoundLookup(
            QStringLiteral("select * from order530_param_values where in_use = 'Y' and param_code = :p0 "), {code});
}

// There is no in_use condition here, so a stored row whose parameter was since taken out of use
// still shows its name; rejecting such a code is left to ParameterTest.
QString TfrmOrder530Param::ParameterName(const QString& code)
{
    const auto q = OpenParamQuery(QStringLiteral("select param_name from order530_params where param_code = :P0"), {code});
    return q->IsEmpty() ? QString() : q->FBNS(QStringLiteral("param_name"));
}

void TfrmOrder530Param::ShowName()
{
    // While rows are being checked in a batch the name is not needed, and the directory query is
    // spared for each of them.
    if (InBatchSyntaxCheck())
        return;
    const QString name = ParameterName(edParamCode->Text().trimmed());
    edParamName->setText(name.isEmpty() ? kNotFound_Order530ParamForm : name);
}

void TfrmOrder530Param::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kCode_Order530ParamForm, kCodeCaption_Order530ParamForm);
    AddRequiredCheck(kValue_Order530ParamForm, kValueCaption_Order530ParamForm);
    // Called after both checks are added, so that the marking can take them into account.
    MarkEdits();
}

// Gives an empty text when there is no dataset, it is closed or it has no row, so callers can
// treat all of these as a missing value.
QString TfrmOrder530Param::FieldText(const QString& field) const
{
    const TDataSet* d = DataSource()->DataSet();
    return d && d->Active() && !d->IsEmpty() ? d->FieldByName(field).AsString().trimmed() : QString();
}

QString TfrmOrder530Param::ValidCheck()
{
    return Order530ParamValidText(TfrmDirectoryItemBase::ValidCheck(), FieldText(kCode_Order530ParamForm),
                                  FieldText(kValue_Order530ParamForm));
}

bool TfrmOrder530Param::SyntaxCheck()
{
    // Both results are taken before they are combined; writing the calls directly into && would
    // skip the parameter test, and its messages, once a declared check failed.
    const bool declared = TfrmDirectoryItemBase::SyntaxCheck();
    const bool parameter = ParameterTest();
    return declared && parameter;
}

bool TfrmOrder530Param::ParameterTest()
{
    const QString code = FieldText(kCode_Order530ParamForm);
    const QString value = FieldText(kValue_Order530ParamForm);
    // A missing code or value is already reported by the required checks, so it passes here and
    // does not produce a second error.
    if (code.isEmpty() || value.isEmpty())
        return true;
    const QString name = Order530ShownParameterName(ParameterName(code), code);
    bool passed = true;
    // With a known operation the code must be in use for that very operation; a code in use only
    // for another one is refused. With OrderType empty that condition is dropped and being in use
    // is enough.
    const bool known = OrderType.isEmpty()
                           ? Found_Order530ParamForm(QStringLiteral("select * from order530_params where in_use = 'Y' "
                                                                    "and param_code = :P0"),
                                                     {code})
                           : Found_Order530ParamForm(QStringLiteral("select * from order530_params where in_use = 'Y' "
                                                                    "and param_code = :P0 and order_type = :P1"),
                                                     {code, OrderType});
    if (!known) {
        OrderSyntaxChecker().AddErrorInList(etError, Order530BadParameterMessage(OrderType, name), kNoPage, edParamCode);
        passed = false;
    }
    // Tested whether or not the code was accepted, so one row can report two errors, each on its
    // own control. The operation plays no part: values belong to the parameter code alone.
    if (!Found_Order530ParamForm(QStringLiteral("select * from order530_param_values where param_code = :P0 and "
                                                "param_value = :P1 and in_use = 'Y'"),
                                 {code, value})) {
        OrderSyntaxChecker().AddErrorInList(etError, Order530BadValueMessage(name, value), kNoPage, edParamValue);
        passed = false;
    }
    return passed;
}
