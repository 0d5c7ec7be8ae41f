/*
 * Edits and lists the operations of an extract. The list fills a new row from settings saved after
 * the last accepted edit, and the editor completes it from the operation type: code,
 * classification code and purpose. While a row is open, the editor compares each data change with
 * the values it saw last, to tell a moved type or contract from a purpose typed by the user.
 * FInFill marks the editor's own writes, so that they are not taken for the user's. The sum
 * bypasses the data binding and is loaded and stored by hand.
 */
#include "pages/transit/fkextract/FkotchOperations.h"

#include "core/data/DataSet.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/PageBuilder.h"
#include "pages/transit/fkextract/FkExtractRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

namespace {

using namespace FkExtractRules;

const QString kFormatError_FkOperations = QStringLiteral("Значение поля не соответствует допустимому формату поля <%1>");

// The dialog's captions, by field, and the list's: these broken where their
// header wraps, so that each column is as wide as its longest line.
struct TOperationField
{
    const char* column;
    const char* caption;
    const char* header;
};

// The order here is the order of the list's columns; the dialog has its own order in the
// constructor. The captions also name the fields in check messages, so a new column needs its
// entry here.
const TOperationField kOperationFields[] = {
    {"doc_num", "Номер документа (по операции)", "Номер\nдокумента\n(по операции)"},
    {"corr_acc", "Номер корреспондирующего счета", "Номер\nкорреспондирующего\nсчета"},
    {"oper_sum", "Сумма операции", "Сумма\nоперации"},
    {"line_code", "Код операции", "Код\nоперации"},
    {"line_type", "Тип операции", "Тип\nоперации"},
    {"kbk_code", "КБК", "КБК"},
    {"separate_acc", "Лицевой счет", "Лицевой\nсчет"},
    {"dep_docnum", "Номер депозитного договора", "Номер\nдепозитного\nдоговора"},
    {"dep_docdate", "Дата депозитного договора", "Дата\nдепозитного\nдоговора"},
    {"oper_purpose", "Назначение платежа (по операции)", "Назначение\nплатежа\n(по операции)"},
};

QString CaptionOf_FkOperations(const char* column)
{
    for (const TOperationField& field : kOperationFields)
        if (qstrcmp(field.column, column) == 0)
            return QString::fromUtf8(field.caption);
    // A column without an entry is shown under its own name.
    return QString::fromLatin1(column);
}

// The settings that carry the last operation to the next new one.
struct TCarriedColumn
{
    const char* column;
    const char* setting;
};

// Read by FillOtherFields and written by EditItem, so a column added here is carried in both
// directions. The sum, document number, codes and purpose are not carried.
const TCarriedColumn kCarriedOperation[] = {
    {"corr_acc", kLastCorrAccount},
    {"line_type", kLastOperationType},
    {"separate_acc", kLastSeparateAccount},
    {"dep_docnum", kLastDepositDocNum},
    {"dep_docdate", kLastDepositDocDate},
};

// The format must stay the one FillOtherFields parses, because the contract date is kept in the
// settings as this text. The same text goes into the purpose.
QString DateText_FkOperations(const TField& field)
{
    return field.IsNull() ? QString() : field.AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// --- the editor ---

TFkotchAccountOperationForm::TFkotchAccountOperationForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("FkotchAccountOperationForm"));
    setWindowTitle(QStringLiteral("Операция по кредитной организации"));

    DocumentNumberEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("DocumentNumberEdit"), QStringLiteral("doc_num"), 5);
    CorrAccountEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("CorrAccountEdit"), QStringLiteral("corr_acc"), 20);
    // Unlike the other edits, this one is given no column. SetDataSet and DataSourceDataChange
    // load it from oper_sum, and OperationSumEditExit writes it back.
    OperationSumEdit = new TBCDStringEdit(pnBody);
    OperationSumEdit->setObjectName(QStringLiteral("OperationSumEdit"));
    OperationSumEdit->SetPrecision(14);
    OperationSumEdit->SetScale(2);
    OperationSumEdit->SetPositiveOnly(true);
    OperationSumEdit->BCDThousandSeparator = QLatin1Char(' ');
    OperationSumEdit->SetShowGroupSeparated(true);
    OperationCodeEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("OperationCodeEdit"), QStringLiteral("line_code"), 2);
    // Two parallel lists from the one type table: the text the user picks and the text line_type
    // holds. They must stay in the same order.
    QStringList items;
    QStringList values;
    for (const TOperationType& type : OperationTypes()) {
        items << QString::fromUtf8(type.item);
        values << QString::fromUtf8(type.lineType);
    }
    OperationTypeComboBox =
        PageBuilder::ComboBox(pnBody, QStringLiteral("OperationTypeComboBox"), QStringLiteral("line_type"), items, values);
    KbkEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("KbkEdit"), QStringLiteral("kbk_code"), 20);
    SeparateAccountEdit =
        PageBuilder::TextEdit(pnBody, QStringLiteral("SeparateAccountEdit"), QStringLiteral("separate_acc"), 11);
    DepositDocNumEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("DepositDocNumEdit"), QStringLiteral("dep_docnum"), 8);
    DepositDocDateEdit = PageBuilder::DateEdit(pnBody, QStringLiteral("DepositDocDateEdit"), QStringLiteral("dep_docdate"));
    OperationPurposeMemo = PageBuilder::Memo(pnBody, QStringLiteral("OperationPurposeMemo"), QStringLiteral("oper_purpose"));
    OperationPurposeMemo->setMinimumHeight(60);

    auto* grid = new QGridLayout();
    // The type stands before the code here, because choosing the type determines the code.
    const std::pair<const char*, QWidget*> rows[] = {
        {"doc_num", DocumentNumberEdit},     {"corr_acc", CorrAccountEdit},  {"oper_sum", OperationSumEdit},
        {"line_type", OperationTypeComboBox}, {"line_code", OperationCodeEdit}, {"kbk_code", KbkEdit},
        {"separate_acc", SeparateAccountEdit}, {"dep_docnum", DepositDocNumEdit}, {"dep_docdate", DepositDocDateEdit},
        {"oper_purpose", OperationPurposeMemo},
    };
    for (const auto& [column, edit] : rows)
        PageBuilder::GridRow(*grid, CaptionOf_FkOperations(column), edit);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);

    // This signal comes only from the user's choice, also when the same item is picked again, and
    // not from a change made by the program. Type changes that reach the field another way are
    // caught in DataSourceDataChange.
    connect(OperationTypeComboBox, &QComboBox::activated, this, [this] { OperationTypeComboBoxChange(); });
    connect(OperationSumEdit, &TCustomBCDEdit::Exited, this, [this] { OperationSumEditExit(); });
    Prepare();
}

TFkotchAccountOperationForm::~TFkotchAccountOperationForm()
{
    // The installed handler captures this form. Putting the earlier one back keeps a later change
    // notice from calling into a form that is being destroyed.
    if (DataSource())
        DataSource()->OnDataChange = FBaseDataChange;
}

QString TFkotchAccountOperationForm::FieldText(const char* column) const
{
    // With no data source, an inactive set or no rows the text is empty, so callers can ask
    // without checking first.
    TDataSet* rows = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!rows || !rows->Active() || rows->IsEmpty())
        return QString();
    const TField& field = rows->FieldByName(QLatin1String(column));
    // The date is given as the user sees it, because this text is both compared for changes and
    // put into the purpose.
    if (qstrcmp(column, "dep_docdate") == 0)
        return DateText_FkOperations(field);
    return field.AsString();
}

void TFkotchAccountOperationForm::SetField(const char* column, const QString& value)
{
    TDataSet* rows = DataSource() ? DataSource()->DataSet() : nullptr;
    // An equal value is not written, so a fill that changes nothing does not switch the row into
    // editing.
    if (!rows || !rows->Active() || rows->IsEmpty() || FieldText(column) == value)
        return;
    // Only a row being browsed needs this; one already being edited or inserted accepts values as
    // it is.
    if (rows->State() == dsBrowse)
        rows->Edit();
    rows->FieldByName(QLatin1String(column)).SetAsString(value);
}

QString TFkotchAccountOperationForm::DepDocDateShown() const
{
    return FieldText("dep_docdate");
}

void TFkotchAccountOperationForm::SetDataSet(TDataSet* DataSet)
{
    // The base class goes first, because the code below uses the data source and reads the fields
    // through it.
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Hooked once: the check's hidden editor is bound to every row in turn.
    if (!FHooked) {
        FHooked = true;
        // Saving the handler a second time would store the lambda below as its own predecessor,
        // and each notice would then call itself without end.
        FBaseDataChange = DataSource()->OnDataChange;
        DataSource()->OnDataChange = [this] {
            if (FBaseDataChange)
                FBaseDataChange();
            DataSourceDataChange();
        };
    }
    const bool hasRow = DataSet && DataSet->Active() && !DataSet->IsEmpty();
    // A purpose already present when the row is opened is treated as the user's, so a later change
    // of type or contract leaves it alone. A null one may be filled.
    FPurposeMemoEdited = hasRow && !DataSet->FieldByName(QStringLiteral("oper_purpose")).IsNull();
    // These starting values keep the first change notice from looking like a moved type, contract
    // or purpose.
    FSeenType = FieldText("line_type");
    FSeenDocNum = FieldText("dep_docnum");
    FSeenDocDate = FieldText("dep_docdate");
    FSeenPurpose = FieldText("oper_purpose");
    // This is the new row whose type came from the settings through FillOtherFields: it has a type
    // but neither code, so no choice by the user would trigger the fill. A row with either code
    // set is left as it was stored. The step needs the purpose flag set above.
    if (hasRow && !ReadOnly() && !FSeenType.isEmpty() && DataSet->FieldByName(QStringLiteral("line_code")).IsNull()
        && DataSet->FieldByName(QStringLiteral("kbk_code")).IsNull())
        OperationTypeComboBoxChange();
    const std::optional<TBcd> sum = AmountOf(FieldText("oper_sum"));
    // An empty or unreadable sum shows as zero; the field itself is not changed here.
    OperationSumEdit->SetBcdValue(sum.value_or(TBcd()));
    if (ReadOnly())
        OperationSumEdit->setReadOnly(true);
}

void TFkotchAccountOperationForm::DataSourceDataChange()
{
    // Our own SetField calls can raise this notice too. Without the guard a filled purpose would
    // be marked as the user's, and the next change of type would no longer update it.
    if (FInFill)
        return;
    const QString type = FieldText("line_type");
    const QString docNum = FieldText("dep_docnum");
    const QString docDate = FieldText("dep_docdate");
    const QString purpose = FieldText("oper_purpose");
    // A purpose that moved without us is the user's.
    if (purpose != FSeenPurpose && !purpose.isEmpty())
        FPurposeMemoEdited = true;
    // The last seen values are brought up to date before any fill, so that one change is handled
    // once. An emptied purpose is remembered as well, but does not mark the text as the user's.
    FSeenPurpose = purpose;
    const bool typeMoved = type != FSeenType;
    const bool contractMoved = docNum != FSeenDocNum || docDate != FSeenDocDate;
    FSeenType = type;
    FSeenDocNum = docNum;
    FSeenDocDate = docDate;
    // A moved type refills everything, including the purpose with the current contract, so a
    // contract that moved at the same time needs no step of its own.
    if (typeMoved)
        OperationTypeComboBoxChange();
    else if (contractMoved)
        FillPurpose();
    const std::optional<TBcd> sum = AmountOf(FieldText("oper_sum"));
    // What is typed reaches the field only when the edit is left, so reloading it while it has the
    // focus would wipe out the unfinished amount.
    if (!OperationSumEdit->hasFocus())
        OperationSumEdit->SetBcdValue(sum.value_or(TBcd()));
}

void TFkotchAccountOperationForm::OperationTypeComboBoxChange()
{
    // The type is read from the field, not from the combo box, so this works the same for the
    // user's choice, a data change and a newly opened row. An unknown or empty type leaves the
    // fields as they are.
    const TOperationType* type = OperationTypeOf(FieldText("line_type"));
    if (!type || ReadOnly())
        return;
    FInFill = true;
    // Type "DR - Возврат" with an empty classification code yields code DR and
    // 10001061001010001610, plus a purpose unless the user has typed one.
    const TOperationFill fill =
        FillForType(type, {FieldText("line_code"), FieldText("kbk_code"), FieldText("dep_docnum"), DepDocDateShown(),
                           FPurposeMemoEdited});
    SetField("line_code", fill.lineCode);
    SetField("kbk_code", fill.kbk);
    if (fill.purpose)
        SetField("oper_purpose", *fill.purpose);
    // Read back after the writes, so that the next notice compares with the text just filled in
    // and does not take it for the user's.
    FSeenPurpose = FieldText("oper_purpose");
    FSeenType = FieldText("line_type");
    FInFill = false;
}

void TFkotchAccountOperationForm::FillPurpose()
{
    const TOperationType* type = OperationTypeOf(FieldText("line_type"));
    // Only the purpose depends on the contract, so the two codes stay untouched here. Contract 15
    // of 01.02.2024 puts "от 01.02.2024 № 15" into the type's template.
    if (FPurposeMemoEdited || ReadOnly() || !type)
        return;
    FInFill = true;
    SetField("oper_purpose", Purpose(type, DepDocDateShown(), FieldText("dep_docnum")));
    FSeenPurpose = FieldText("oper_purpose");
    FInFill = false;
}

void TFkotchAccountOperationForm::OperationSumEditExit()
{
    if (ReadOnly())
        return;
    const QString value = StoredAmount(OperationSumEdit->BcdValue());
    // Compared as decimals, not as texts: a stored "1400" equals 1400.00 and is not rewritten, so
    // merely passing through the edit does not modify the row. An empty or unreadable stored sum
    // is replaced, even by zero.
    const std::optional<TBcd> stored = AmountOf(FieldText("oper_sum"));
    if (!stored || *stored != OperationSumEdit->BcdValue())
        SetField("oper_sum", value);
}

void TFkotchAccountOperationForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // line_code is left out of the required fields and checked as read-only below, because it
    // follows from the type.
    for (const char* column : {"doc_num", "corr_acc", "oper_sum", "line_type", "kbk_code", "separate_acc",
                               "dep_docnum", "dep_docdate", "oper_purpose"})
        AddRequiredCheck(QLatin1String(column), CaptionOf_FkOperations(column));
    SetCheck(QStringLiteral("line_code"), CaptionOf_FkOperations("line_code"), ctReadOnly);
}

bool TFkotchAccountOperationForm::SyntaxCheck()
{
    // The base checks run first and their result is kept; a wrong length can only turn it to
    // false.
    bool passed = TfrmDirectoryItemBase::SyntaxCheck();
    // These fields need an exact length: a separate_acc of 10 characters is an error, one of 11
    // passes.
    const struct
    {
        const char* column;
        int length;
        QWidget* edit;
    } fixed[] = {
        {"corr_acc", 20, CorrAccountEdit},
        {"line_code", 2, OperationCodeEdit},
        {"kbk_code", 20, KbkEdit},
        {"separate_acc", 11, SeparateAccountEdit},
    };
    for (const auto& item : fixed) {
        // An empty field passes here, so a missing value is not reported as a badly formed one as
        // well; SetChecks requires all of these but line_code.
        if (!WrongLength(FieldText(item.column), item.length))
            continue;
        // The loop goes on after an error, so the user gets every wrong field in one check, each
        // tied to its edit.
        OrderSyntaxChecker().AddErrorInList(etError, kFormatError_FkOperations.arg(CaptionOf_FkOperations(item.column)),
                                            kNoPage, item.edit);
        passed = false;
    }
    return passed;
}

// --- the list ---

TFkotchAccountOperationListFrame::TFkotchAccountOperationListFrame(QWidget* parent)
    : TTreeNavigatedListBaseFrame(parent)
{
    setObjectName(QStringLiteral("AccountOperationListFrame"));
    SetLabelCaption(QStringLiteral("Операции по кредитной организации"));
    // The longest captions in kOperationFields are broken into three lines.
    SetHeaderMinRowCount(3);
    // The long captions wrap onto the header's lines instead of being cut.
    GetGrid()->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // The operations are listed in the order they were entered, as they are read back.
    SetAppendRows(true);
    SetIDFieldName(QStringLiteral("account_operation_id"));
    SetCounterId(QStringLiteral("fkotch_account_operation_id"));
    SetEditDialogClass(DirectoryItemClassOf<TFkotchAccountOperationForm>());
    // A list without operations violates this minimum, and the message below belongs to that case.
    SetMinEntries(1);
    SetMinEtriesConstraintViolatedMsg(QStringLiteral("Необходимо указать операции по кредитной организации"));
    // Only the contract date is a date column. The sum is a string column because it is stored as
    // text; SetDataSet gives it its grouped display.
    for (const TOperationField& field : kOperationFields)
        AddColumn(QLatin1String(field.column), QString::fromUtf8(field.header),
                  qstrcmp(field.column, "dep_docdate") == 0 ? ftDateTime : ftString, 10);
    // A column is never narrower than its header's longest line: a narrow
    // list scrolls instead of cutting a caption.
    SetColumnsFitCaptions(true);
}

QString TFkotchAccountOperationListFrame::OperationSumColumnGetText(const TField& field, bool)
{
    if (field.IsNull())
        return QString();
    const QString shown = ShownAmount(field.AsString());
    // A stored text that is no number is shown as it is, so a bad value stays visible in the list
    // instead of looking empty.
    return shown.isEmpty() ? field.AsString() : shown;
}

void TFkotchAccountOperationListFrame::SetDataSet(TDataSet* DataSet)
{
    // Attached before the base class receives the set, so the sum is already formatted when the
    // list first reads it. A set without oper_sum is accepted.
    if (DataSet && DataSet->Active())
        if (TField* sum = DataSet->FindField(QStringLiteral("oper_sum")))
            sum->OnGetText = &TFkotchAccountOperationListFrame::OperationSumColumnGetText;
    TTreeNavigatedListBaseFrame::SetDataSet(DataSet);
}

void TFkotchAccountOperationListFrame::FillOtherFields()
{
    TDataSet* rows = ds() ? ds()->DataSet() : nullptr;
    if (!rows)
        return;
    TParamStore* store = ParamStore();
    for (const TCarriedColumn& carried : kCarriedOperation) {
        // Without a settings store each carried value counts as empty, and its field is cleared
        // below.
        const QString value = store ? store->GetPBNS(QLatin1String(carried.setting)) : QString();
        TField& field = rows->FieldByName(QLatin1String(carried.column));
        if (value.isEmpty()) {
            field.Clear();
        } else if (qstrcmp(carried.column, "dep_docdate") == 0) {
            // The setting holds text in the format of DateText_FkOperations. A text that is no
            // valid date is not written to the field.
            const QDate date = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
            if (date.isValid())
                field.SetValue(QDateTime(date, QTime(0, 0)));
        } else {
            field.SetAsString(value);
        }
    }
    // The sum is not carried over: a new operation starts at "0.00".
    rows->FieldByName(QStringLiteral("oper_sum")).SetAsString(StoredAmount(TBcd()));
}

bool TFkotchAccountOperationListFrame::EditItem()
{
    // The base class runs the edit first. The settings are updated only if it reports a change, so
    // a cancelled edit does not alter what the next new operation starts with.
    const bool changed = TTreeNavigatedListBaseFrame::EditItem();
    TDataSet* rows = ds() ? ds()->DataSet() : nullptr;
    TParamStore* store = ParamStore();
    if (changed && rows && store && !rows->IsEmpty())
        for (const TCarriedColumn& carried : kCarriedOperation) {
            const TField& field = rows->FieldByName(QLatin1String(carried.column));
            // An empty field is saved as an empty text, which clears that column in the next new
            // operation.
            store->SetPBNS(QLatin1String(carried.setting), qstrcmp(carried.column, "dep_docdate") == 0
                                                                 ? DateText_FkOperations(field)
                                                                 : field.AsString());
        }
    return changed;
}

void TFkotchAccountOperationListFrame::AfterChange()
{
    TTreeNavigatedListBaseFrame::AfterChange();
    // Called after the base class has finished its own handling; having no listener is allowed.
    if (OnRecordChanged)
        OnRecordChanged();
}
