/*
 * Edits the document an order is based on, keeping its PARTAD code, KVB code and document name
 * consistent. Choosing a PARTAD code in the dialog fills in the KVB code; a change of the KVB code
 * brings its PARTAD code back and decides whether the name is required or disabled. Values pass
 * through the dataset's fields, which the edits display. During a batch check the rules read those
 * fields directly and the handlers that alter the row stay out of it.
 */
#include "editing/frames/OrderDocBase.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "coreui/ControlUtils.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBaseRules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

const QString kPartadCode = QStringLiteral("partad_code");
const QString kKvbCode = QStringLiteral("kvb_code");
const QString kDocName = QStringLiteral("doc_name");
const QString kDocNumCaption = QStringLiteral("№ документа");
const QString kDocDateCaption = QStringLiteral("Дата документа");
const QString kDialogCaption = QStringLiteral("Тип документа");
const QString kNotFound_OrderDocBase = QStringLiteral("Значение в справочнике не найдено");

// Holds what the two code edits have in common; the caller gives the columns of the lookup dialog,
// and the statement is set separately.
TDBCodeEdit* MakeKindEdit(QWidget* parent, const char* name, const QString& field,
                          std::initializer_list<PageBuilder::TLookupColumn> columns)
{
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(parent, QString::fromLatin1(name), field, 4);
    edit->setMinimumWidth(90);
    edit->SetFastFind(true);
    edit->CaptionDialog = kDialogCaption;
    edit->NameNotFoundStr = kNotFound_OrderDocBase;
    PageBuilder::SetLookupColumns(*edit, columns, -25);
    return edit;
}

// The value of the control's field, as the check reads the row.
QString FieldText_OrderDocBase(const QWidget* control)
{
    const TField* field = GetControlField(control);
    return field ? field->AsString() : QString();
}

} // namespace

// Statement and values are handed over together, so the placeholders keep matching their values.
void SetBoundLookup(TCodeEdit& edit, const TBoundSql& lookup)
{
    edit.SetBoundLookup(lookup.sql, lookup.values);
}

// Stores the code shown in the edit into its field. Nothing happens if the two already agree, so a
// mere display does not put the row into editing.
void WriteShownCode(TDBCodeEdit& edit)
{
    TField* field = GetControlField(&edit);
    TDataSet* d = edit.DataSource();
    // The text is copied before TryEdit, since the edit may show the old code by the time the
    // field is set.
    const QString code = edit.Text();
    if (!field || !d || edit.ReadOnly() || field->Text() == code)
        return;
    // Putting the row into editing shows the field's old code for a moment:
    // the edit must not take that for the user's change.
    const QSignalBlocker quiet(edit.Edit());
    if (TryEdit(*d))
        field->SetText(code);
}

TfrmOrderDocBase::TfrmOrderDocBase(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmOrderDocBase"));
    setWindowTitle(QStringLiteral("Основание"));

    auto* grid = new QGridLayout();
    Label4 = PageBuilder::NamedCaption(pnBody, QStringLiteral("Label4"),
                                       QStringLiteral("Код вида договора / \r\nиного основания  "));
    edPartadCode = MakeKindEdit(pnBody, "edPartadCode", kPartadCode,
                                {{"partad_code", "Код ПАРТАД"}, {"display_value", "Наименование"},
                                 {"swift_code", "Код SWIFT"}});
    edPartadCode->SetSQLText(QStringLiteral("select *\r\nfrom v_partad_dicts\r\nwhere partad_dict_id = 'BASE'\r\n"
                                            "and base_kvb_code = 'N'\r\norder by display_order"));
    lbPartad = new QLineEdit(pnBody);
    lbPartad->setObjectName(QStringLiteral("lbPartad"));
    lbPartad->setReadOnly(true);
    lbPartad->setMinimumWidth(300);
    Label1 = PageBuilder::NamedCaption(pnBody, QStringLiteral("Label1"),
                                       QStringLiteral("Наименование вида \r\nдоговора / иного основания"));
    edKVBCode = MakeKindEdit(pnBody, "edKVBCode", kKvbCode,
                             {{"kvb_code", "Код КВБ"}, {"display_value", "Наименование"},
                              {"swift_code", "Код SWIFT"}, {"partad_code", "Код ПАРТАД"}});
    // lbPartad stands in the row of the PARTAD code but is the name edit of the KVB code, so its
    // text follows edKVBCode.
    edKVBCode->SetNameEdit(lbPartad);
    Label2 = PageBuilder::NamedCaption(pnBody, QStringLiteral("Label2"), kDocNumCaption);
    Label3 = PageBuilder::NamedCaption(pnBody, QStringLiteral("Label3"), kDocDateCaption);
    edDocNum = new TkvbDBEdit(pnBody);
    edDocNum->setObjectName(QStringLiteral("edDocNum"));
    edDocNum->SetDataSource(nullptr, QStringLiteral("ddoc_num"));
    edDocNum->setMaxLength(16);
    edDocDate = new TkvbDBDateEdit(pnBody);
    edDocDate->setObjectName(QStringLiteral("edDocDate"));
    edDocDate->SetDataSource(nullptr, QStringLiteral("ddoc_date"));
    edDocDate->SetRequired(true);
    edDocDate->setMinimumWidth(120);
    edDocName = new TkvbDBEdit(pnBody);
    edDocName->setObjectName(QStringLiteral("edDocName"));
    edDocName->SetDataSource(nullptr, kDocName);
    edDocName->setMaxLength(kDocBaseNameMaxLength);

    Label4->setBuddy(edPartadCode);
    Label1->setBuddy(edKVBCode);
    Label2->setBuddy(edDocNum);
    Label3->setBuddy(edDocDate);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(edPartadCode, 0, 1);
    grid->addWidget(lbPartad, 0, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(edKVBCode, 1, 1);
    grid->addWidget(edDocName, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(edDocNum, 2, 1, 1, 2);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(edDocDate, 3, 1);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);

    // The handlers use both code edits and the name edit, so they are set once all of these exist.
    edPartadCode->OnCodeChange = [this](QObject* sender, TChangeCircumstances circumstances) {
        edPartadCodeCodeChange(sender, circumstances);
    };
    edKVBCode->OnCodeChange = [this](QObject* sender, TChangeCircumstances circumstances) {
        edKVBCodeCodeChange(sender, circumstances);
    };
    connect(edKVBCode, &TCodeEdit::Entered, this, &TfrmOrderDocBase::edKVBCodeEnter);
    Prepare();
}

TfrmOrderDocBase::~TfrmOrderDocBase()
{
    // The edits go after this body: their handlers must not reach a dialog half gone.
    edPartadCode->OnCodeChange = nullptr;
    edKVBCode->OnCodeChange = nullptr;
}

// A batch check needs just the name rule taken from the row's fields. Otherwise the lookup is set
// first, because the handler called after it relies on whether the code is found there.
void TfrmOrderDocBase::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (InBatchSyntaxCheck()) {
        ApplyCheckedNameRule();
        return;
    }
    edKVBCodeEnter();
    edKVBCodeCodeChange(edKVBCode, ccOnAfterRefreshDictionary);
}

void TfrmOrderDocBase::ApplyCheckedNameRule()
{
    // The check left from the previous row is dropped first. A blank KVB code then leaves the name
    // without any check, and the missing code is reported by its own required check.
    Checks().DelChecks(kDocName, nullptr);
    const QString kvbCode = FieldText_OrderDocBase(edKVBCode).trimmed();
    if (!kvbCode.isEmpty()
        && GetCodeEditUtil().IsPartadNameMandatory(QStringLiteral("BASE"), kvbCode, QString(), pctKvbCode))
        SetCheck(kDocName, LabelCaption(Label1), ctRequired);
}

void TfrmOrderDocBase::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kPartadCode, LabelCaption(Label4));
    AddRequiredCheck(kKvbCode, LabelCaption(Label1));
    AddRequiredCheck(QStringLiteral("ddoc_num"), kDocNumCaption);
    AddRequiredCheck(QStringLiteral("ddoc_date"), kDocDateCaption);
    // Marking comes last so that it covers the checks just added, and it restores the read-only
    // state of a dialog opened for viewing.
    MarkControls();
}

void TfrmOrderDocBase::MarkControls()
{
    MarkEdits();
    // Marking the checks makes the edits editable again.
    if (FViewOnly)
        SetControlListReadOnly({pnBody}, true, true, true);
}

// Collects all errors rather than stopping at the first: the pair of codes, then the base checks,
// then the length of the name. Values are taken from the fields, so the check works on the row and
// not on the text in the edits.
bool TfrmOrderDocBase::SyntaxCheck()
{
    bool result = true;
    const QString pairError = DocBasePairError(FieldText_OrderDocBase(edPartadCode).trimmed(), FieldText_OrderDocBase(edKVBCode).trimmed());
    if (!pairError.isEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, pairError, kNoPage, edPartadCode);
        result = false;
    }
    // The base call stands on the left of && on purpose: the other way round it would be skipped
    // once the pair of codes had failed.
    result = TfrmDirectoryItemBase::SyntaxCheck() && result;
    const QString lengthError = DocBaseNameLengthError(FieldText_OrderDocBase(edDocName));
    if (!lengthError.isEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, lengthError, kNoPage, edDocName);
        result = false;
    }
    return result;
}

// The codes offered depend on the PARTAD code shown at this moment, so the lookup is renewed on
// entry and also before code changes the KVB code itself.
void TfrmOrderDocBase::edKVBCodeEnter()
{
    SetBoundLookup(*edKVBCode, KvbCodeLookup(edPartadCode->Text()));
}

void TfrmOrderDocBase::edPartadCodeCodeChange(QObject*, int circumstances)
{
    // Only a choice made in the dialog carries over to the KVB code. Typed codes and codes shown
    // from the row leave it as it is, which also keeps the two handlers from answering each other
    // endlessly.
    if (circumstances != ccAfterDialog || !edPartadCode->Found() || IsViewOnly())
        return;
    const TDataSet* found = edPartadCode->DictionarySQL();
    if (!found)
        return;
    // The value is copied out before the row is edited, and equal codes end the work without
    // touching the row.
    const QString kvbCode = found->FieldByName(kKvbCode).AsString().trimmed();
    if (kvbCode == edKVBCode->Text())
        return;
    TDataSet* d = DataSource()->DataSet();
    if (!d)
        return;
    // The chosen PARTAD code is stored first; otherwise putting the row into editing could replace
    // it in the edit with the old one.
    WriteShownCode(*edPartadCode);
    if (!TryEdit(*d))
        return;
    // The depository code's lookup follows the chosen PARTAD code before the
    // new code shows in its edit, which looks it up and applies the name rule.
    edKVBCodeEnter();
    d->FieldByName(kKvbCode).SetAsString(kvbCode);
    edKVBCode->Edit()->setFocus();
    edPartadCode->Edit()->setFocus();
}

// Ignores both arguments and works from the state of the edit, so SetDataSet can call it directly
// to set the name rule for a freshly shown row. For viewing it still sets the checks but writes
// nothing.
void TfrmOrderDocBase::edKVBCodeCodeChange(QObject*, int)
{
    if (State() != ovsPresent)
        return;
    // A list's check reads the row's fields instead (ApplyCheckedNameRule).
    if (InBatchSyntaxCheck())
        return;
    TDataSet* d = DataSource()->DataSet();
    const bool editable = d && !IsViewOnly();
    if (editable)
        WriteShownCode(*edKVBCode);
    // The rule for the name is replaced as a whole, so a former required check cannot remain
    // beside a disabled one.
    Checks().DelChecks(kDocName, nullptr);
    const TDataSet* found = edKVBCode->Found() ? edKVBCode->DictionarySQL() : nullptr;
    if (found) {
        const QString partadCode = found->FieldByName(kPartadCode).AsString().trimmed();
        // The row goes into editing only when the PARTAD codes differ. The order of the conditions
        // matters: editable also guarantees that d is not null.
        if (partadCode != edPartadCode->Text() && editable && TryEdit(*d))
            d->FieldByName(kPartadCode).SetAsString(partadCode);
        if (IsFixedNameKind()) {
            SetCheck(kDocName, LabelCaption(Label1), ctDisabled);
            // A kind with a fixed name must not keep one typed earlier, so the column is cleared;
            // if it is already empty the row is not put into editing.
            if (editable && !d->FieldByName(kDocName).AsString().isEmpty() && TryEdit(*d))
                d->FieldByName(kDocName).Clear();
        } else {
            SetCheck(kDocName, LabelCaption(Label1), ctRequired);
        }
    } else {
        // Without a found code it is not known whether a name belongs here, so the field is
        // disabled while its stored text stays.
        AddDisabledCheck(kDocName);
    }
    // The marks are renewed whichever branch ran, since each of them changes the checks of the
    // name.
    MarkControls();
}

// The flag of the found dictionary row decides when there is one: "Y" means fixed, and anything
// else, blank included, means the name is to be entered. Without such a row the shared code
// utility is asked; its question is the opposite one, whether a name is mandatory, hence the
// negation.
bool TfrmOrderDocBase::IsFixedNameKind() const
{
    const TDataSet* found = edKVBCode->DictionarySQL();
    if (found && found->Active() && edKVBCode->Found())
        return found->FieldByName(QStringLiteral("fixed_name")).AsString().trimmed() == QLatin1String("Y");
    return !GetCodeEditUtil().IsPartadNameMandatory(QStringLiteral("BASE"), edKVBCode->Text(), QString(), pctKvbCode);
}
