/*
 * Edits one additional parameter row and checks it. A code typed or chosen goes through the
 * directory lookup, and the answer decides the name written to the row, whether the old value is
 * dropped, and which of two value editors is bound to param_value. The code last written or loaded
 * is remembered, so that a real change can be told from a repeated notification. The check reads
 * the row's fields rather than the editors, looks the parameter up again and leaves the judgement
 * to the crediting rules; its errors go to the shared syntax checker's list.
 */
#include "pages/orders-operations/crediting/Order3536AddInfoForm.h"

#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"
#include "editing/checks/CheckItem.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

const PageBuilder::TLookupColumn kParamColumns_Order3536AddInfoForm[] = {
    {.field = "code", .caption = "Код параметра", .width = -15},
    {.field = "item_name", .caption = "Наименование параметра", .width = -35},
    {.field = "link_codes", .caption = "Коды взаимосвязанных параметров", .width = -20},
    {.field = "use_area", .caption = "Область применения дополнительного параметра", .width = -30},
};

const QString kValueCaption_Order3536AddInfoForm = QStringLiteral("Значение параметра");

// Reads the first column of the answer into a list of its own. The query belongs to the helper,
// not to this function, so the values are copied out before returning.
QStringList Column_Order3536AddInfoForm(const QString& sql, const QVariantList& values)
{
    QStringList rows;
    TKVBQuery& query = OpenHelperQuery(sql, values);
    for (query.First(); !query.Eof(); query.Next())
        rows << query.Fields(0).AsString().trimmed();
    return rows;
}

bool Editing_Order3536AddInfoForm(const TDataSet* d)
{
    return d && (d->State() == dsEdit || d->State() == dsInsert);
}

} // namespace

// A blank code is answered without a query. The f_active flag is read and not filtered on, so the
// caller can tell an inactive parameter from an unknown one.
std::optional<TAddParam> ReadAddParam(const QString& code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select code, item_name, link_codes, f_multi, param_type, param_value_length, "
                       "f_check_swift_symb, f_active from order35_add_param where code = :P0 limit 1"),
        {code.trimmed()});
    if (query.IsEmpty())
        return std::nullopt;
    TAddParam param;
    param.code = query.FBNS(QStringLiteral("code")).trimmed();
    param.name = query.FBNS(QStringLiteral("item_name")).trimmed();
    param.linkCodes = AddParamLinkCodes(query.FBNS(QStringLiteral("link_codes")));
    param.multi = AddParamFlag(query.FBNS(QStringLiteral("f_multi")));
    param.type = AddParamType(query.FBNS(QStringLiteral("param_type")));
    // Text that is not a number, the empty one included, becomes 0 in toInt, and 0 means no length
    // limit.
    param.valueLength = query.FBNS(QStringLiteral("param_value_length")).trimmed().toInt();
    param.checkSwift = AddParamFlag(query.FBNS(QStringLiteral("f_check_swift_symb")));
    param.active = AddParamFlag(query.FBNS(QStringLiteral("f_active")));
    return param;
}

// Looks only at the parameter's type and, for type 1, its code, so a caller may pass a TAddParam
// with just these two set. inUseOnly has an effect for type 1 alone.
QStringList AddParamAllowedValues(const TAddParam& param, bool inUseOnly)
{
    switch (param.type) {
    case 1:
        // The editor offers values in use, while the check asks for all of them, so a value taken
        // out of use later is still found in the list when an older row is checked.
        return Column_Order3536AddInfoForm(
            QStringLiteral("select param_value from order35_add_param_values where param_code = :P0")
                + (inUseOnly ? QStringLiteral(" and in_use = 'Y'") : QString()),
            {param.code});
    case 3:
        // Codes differing only in case fold into one entry: "ru" and "RU" give a single "RU". The
        // entries "-" and "--" are kept out of the choice.
        return Column_Order3536AddInfoForm(QStringLiteral("select distinct upper(country_code) c from countries "
                                                          "where country_code not in ('-', '--') order by c"),
                                           {});
    case 4:
        return Column_Order3536AddInfoForm(
            QStringLiteral("select distinct upper(currency_code) c from currencies order by c"), {});
    default:
        return {};
    }
}

TOrder3536AddInfoForm::TOrder3536AddInfoForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order3536AddInfoForm"));
    setWindowTitle(QStringLiteral("Дополнительная информация"));
    auto* grid = new QGridLayout();
    PageBuilder::TCodeLookup params;
    params.length = 20;
    params.codeField = QStringLiteral("code");
    params.nameField = QStringLiteral("item_name");
    params.dialogCaption = QStringLiteral("Дополнительная информация");
    // The dialog offers active parameters only. ReadAddParam has no such condition, so a row
    // already holding an inactive code still gets its name and type.
    params.sql = QStringLiteral("select code, item_name, link_codes, use_area, f_multi, param_type, "
                                "param_value_length, f_check_swift_symb from order35_add_param where f_active = '1' "
                                "order by code");
    params.notFound = QStringLiteral("Указан недопустимый дополнительный параметр");
    params.codeCaption = QStringLiteral("Код параметра");
    params.nameCaption = QStringLiteral("Наименование параметра");
    params.keepCase = true;
    params.hideName = true;
    params.columns = kParamColumns_Order3536AddInfoForm;
    ceParamCode = PageBuilder::CodeEdit(pnBody, QStringLiteral("ceParamCode"), QStringLiteral("param_code"), params);
    edParamName = PageBuilder::TextEdit(pnBody, QStringLiteral("edParamName"), QStringLiteral("param_name"), 254);
    edParamName->setReadOnly(true);
    dbedParamFreeValue =
        PageBuilder::TextEdit(pnBody, QStringLiteral("dbedParamFreeValue"), QStringLiteral("param_value"), 254);
    // Created without a field name; ShowValueEditor binds it to param_value when the parameter's
    // type calls for a list.
    dbcbParamDictValue = PageBuilder::ComboBox(pnBody, QStringLiteral("dbcbParamDictValue"), QString(), {}, {});
    // Must come before the connect below: a combo box that is not editable has no line edit, and
    // lineEdit() would return null.
    dbcbParamDictValue->setEditable(true);
    dbcbParamDictValue->hide();
    // The country and currency codes are written in capitals as they are typed.
    connect(dbcbParamDictValue->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        QLineEdit* line = dbcbParamDictValue->lineEdit();
        if (text != text.toUpper()) {
            // setText moves the caret to the end and clears the modified flag, so both are put
            // back. With "UsD" and the caret at 2, the text becomes "USD" and the caret returns
            // from 3 to 2. setText does not emit textEdited, so this handler is not entered again.
            const int caret = line->cursorPosition();
            line->setText(text.toUpper());
            line->setModified(true);
            line->setCursorPosition(caret);
            Q_EMIT dbcbParamDictValue->editTextChanged(line->text());
        }
    });
    PageBuilder::GridRow(*grid, QStringLiteral("Код параметра"), ceParamCode);
    PageBuilder::GridRow(*grid, QStringLiteral("Наименование параметра"), edParamName);
    PageBuilder::GridRow(*grid, kValueCaption_Order3536AddInfoForm, dbedParamFreeValue);
    PageBuilder::GridRow(*grid, kValueCaption_Order3536AddInfoForm, dbcbParamDictValue);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    // Assigned after both value editors are built, because ParamCodeChanged rebinds and shows or
    // hides them.
    ceParamCode->OnCodeChange = [this](QObject*, TChangeCircumstances) { ParamCodeChanged(); };
    Prepare();
}

// The callback captures this form. The code edit, a child widget, is destroyed by the base class
// after FLastCode is gone, so the callback is dropped first.
TOrder3536AddInfoForm::~TOrder3536AddInfoForm()
{
    ceParamCode->OnCodeChange = nullptr;
}

void TOrder3536AddInfoForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The row's stored code becomes the one to compare with. If the row holds "A1", a later
    // notification with "A1" is no change, while "B2" is one. Without an active data set the code
    // is empty.
    FLastCode = DataSet && DataSet->Active() ? DataSet->FieldByName(QStringLiteral("param_code")).AsString().trimmed()
                                             : QString();
    const std::optional<TAddParam> param = ReadAddParam(FLastCode);
    // A code not found in the directory is shown as free text, type 2.
    ShowValueEditor(param ? param->type : 2, FLastCode);
}

void TOrder3536AddInfoForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(QStringLiteral("param_code"), QStringLiteral("Код параметра"));
    AddRequiredCheck(QStringLiteral("param_name"), QStringLiteral("Наименование параметра"));
    AddRequiredCheck(QStringLiteral("param_value"), kValueCaption_Order3536AddInfoForm);
    MarkEdits();
    // Set again after the base class and MarkEdits have handled the editors: the name comes from
    // the directory and is not to be typed.
    edParamName->setReadOnly(true);
}

// Writes to the row only while the data set is being edited or inserted into and the form is not
// read-only. Otherwise just the value editor follows the code, and FLastCode stays as it was.
void TOrder3536AddInfoForm::ParamCodeChanged()
{
    TDataSet* d = DataSource()->DataSet();
    const QString code = ceParamCode->Text().trimmed();
    const std::optional<TAddParam> param = ReadAddParam(code);
    if (Editing_Order3536AddInfoForm(d) && !ReadOnly()) {
        // An unknown code empties the name, so a name from the previous parameter cannot stay
        // beside it.
        d->FieldByName(QStringLiteral("param_name")).SetAsString(param ? param->name : QString());
        // Compared before FLastCode is overwritten below; in the other order the two codes would
        // be equal and the old parameter's value would remain.
        if (AddParamValueEmptied(FLastCode, code))
            d->FieldByName(QStringLiteral("param_value")).SetAsString(QString());
        FLastCode = code;
    }
    ShowValueEditor(param ? param->type : 2, code);
}

// Binds one of the two editors to param_value and releases the other. A type outside 1 to 4
// changes nothing. The list is read anew on each call, since two parameters of type 1 have
// different values.
void TOrder3536AddInfoForm::ShowValueEditor(int type, const QString& code)
{
    if (type < 1 || type > 4)
        return;
    const bool list = type != 2;
    TDataSet* d = DataSource()->DataSet();
    if (list) {
        TAddParam param;
        param.code = code;
        param.type = type;
        const QStringList values = AddParamAllowedValues(param, true);
        dbcbParamDictValue->clear();
        dbcbParamDictValue->addItems(values);
        dbcbParamDictValue->Values = values;
    }
    // The hidden editor gets neither data set nor field, so that two editors do not write to the
    // same param_value.
    dbedParamFreeValue->SetDataSource(list ? nullptr : d, list ? QString() : QStringLiteral("param_value"));
    dbcbParamDictValue->SetDataSource(list ? d : nullptr, list ? QStringLiteral("param_value") : QString());
    dbedParamFreeValue->setVisible(!list);
    dbcbParamDictValue->setVisible(list);
    FListShown = list;
    // The value's check finds the editor now bound.
    if (TCustomCheckItem* required =
            SetCheck(QStringLiteral("param_value"), kValueCaption_Order3536AddInfoForm, ctRequired))
        required->SetFieldName(QStringLiteral("param_value"));
    // During a batch check rows pass through the form only to be checked, so the marking is left
    // out.
    if (!InBatchSyntaxCheck())
        MarkEdits();
}

// Read from the row, so the answer does not depend on which editor is shown. The text is left
// untrimmed and the rules see it as stored.
QString TOrder3536AddInfoForm::Value() const
{
    TDataSet* d = DataSource()->DataSet();
    return d && d->Active() ? d->FieldByName(QStringLiteral("param_value")).AsString() : QString();
}

// A value of spaces alone counts as empty, and then the base class is not asked.
QString TOrder3536AddInfoForm::ValidCheck()
{
    if (Value().trimmed().isEmpty())
        return QStringLiteral("Необходимо заполнить поле \"Значение параметра\"");
    return TfrmDirectoryItemBase::ValidCheck();
}

// The base class puts its errors in the shared list, so its return value is not used: success
// means the list has not grown. With 3 errors before and 3 after, the answer is true even though
// earlier errors stand.
bool TOrder3536AddInfoForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    const int before = checker.ListError().Count();
    TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* d = DataSource()->DataSet();
    const QString code = d && d->Active() ? d->FieldByName(QStringLiteral("param_code")).AsString().trimmed() : QString();
    const std::optional<TAddParam> param = ReadAddParam(code);
    const QStringList allowed = param ? AddParamAllowedValues(*param, false) : QStringList();
    if (const auto fault = AddParamRowFault(param, code, Value(), allowed)) {
        // The rules name a control as text. Any name other than "ceParamCode" leads to the value
        // editor now shown, so the error does not point at a hidden one.
        QWidget* control = fault->control == QLatin1String("ceParamCode") ? static_cast<QWidget*>(ceParamCode)
                           : FListShown ? static_cast<QWidget*>(dbcbParamDictValue)
                                        : static_cast<QWidget*>(dbedParamFreeValue);
        checker.AddErrorInList(etError, fault->text, kNoPage, control);
    }
    return checker.ListError().Count() == before;
}
