/*
 * Builds the dialog for one encumbrance row and keeps its checks and its identity document list in
 * step with three values of that row: the kind, the pledgee code and the person type. SetDataSet
 * copies them into members, the edit handlers refresh them, and the check methods read the members
 * rather than the edits. A change of kind rebuilds the checks from the top, a change of pledgee
 * only the lower part, and both end in ApplyDocumentsRule, which opens or fixes the document list.
 * The order type and account type must be set before the checks, since the pledge rule depends on
 * both.
 */
#include "editing/frames/EncumbranceForm.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetCache.h"
#include "directories/requisites/PersonKinds.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CodeEditColumns.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/EncumbranceRules.h"
#include "editing/frames/OrderDocBases.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These field names serve both the binding of the edits and the checks on them, so a check reaches
// its edit only while both use the same constant.
const QString kEncumCode = QStringLiteral("encum_code");
const QString kEncumNarr = QStringLiteral("encum_narr");
const QString kEncumRestr = QStringLiteral("encum_restr");
const QString kPledCode = QStringLiteral("encum_pled_code");
const QString kPledIndEnt = QStringLiteral("encum_pled_ind_ent");
const QString kPledName = QStringLiteral("encum_pled_name");
// The one kind whose name is typed by hand; UpdateEncumbranceChecks requires the name for it and
// disables the name for the others.
const QString kOtherKind = QStringLiteral("OTHR");
const QString kNotFound_EncumbranceForm = QStringLiteral("Значение в справочнике не найдено");
// The code edits' and their names' widths.
const int kCodeWidth = 90;
const int kNameWidth = 280;

// Whole codes are compared, not prefixes: "16/1" and "16" both match because each is listed, while
// "16/2" would not.
bool IsPersonOrder(const QString& orderType)
{
    return orderType == QLatin1String("16/1") || orderType == QLatin1String("16")
        || orderType == QLatin1String("10");
}

// The person kind of the documents list for a person type of the row.
QString DocumentKindOf(const QString& personType)
{
    if (personType == QLatin1String("I"))
        return QStringLiteral("INDV");
    if (personType == QLatin1String("J"))
        return QStringLiteral("LEGL");
    // An unknown or empty type gives an empty kind, which PledIndEntRadioGroupChange takes as a
    // sign to leave the list's document kind as it is.
    return {};
}

// Reads a field without failing: a missing or closed dataset, one without rows, or an unknown
// field gives an empty text. An empty dataset in insert state is still read, because its new row
// already holds values.
QString FieldText_EncumbranceForm(TDataSet* dataSet, const QString& fieldName)
{
    if (!dataSet || !dataSet->Active() || (dataSet->IsEmpty() && dataSet->State() != dsInsert))
        return {};
    const TField* field = dataSet->FindField(fieldName);
    return field ? field->AsString() : QString();
}

} // namespace

// SetPersonRegDocsQuery passes this name on as the list's ID field, so it must be the key of the
// query bound there.
QString TEncumbranceRegDocs::GetKeyFieldName() const
{
    return QStringLiteral("encum_reg_doc_id");
}

// Creates the controls from top to bottom with field names only; the row itself comes later
// through SetDataSet. Each code edit is made before its name edit and caption, because both take
// it as an argument.
TEncumbranceForm::TEncumbranceForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("EncumbranceForm"));
    setWindowTitle(QStringLiteral("Сведения об обременении"));
    auto* top = new QWidget(pnBody);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(0, 0, 0, 0);

    EncumbranceTypeCodeEdit = PageBuilder::CodeEdit(
        top, QStringLiteral("EncumbranceTypeCodeEdit"), kEncumCode,
        {.length = 4,
         .codeField = QStringLiteral("code"),
         .nameField = QStringLiteral("display_value"),
         .dialogCaption = QStringLiteral("Состояние обремененности ценных бумаг"),
         .sql = QStringLiteral(
             "select partad_code as code, display_value from v_partad_dicts where partad_dict_id='BLOK'"),
         .notFound = kNotFound_EncumbranceForm,
         .nameCaption = QStringLiteral("Вид обременения"),
         .minimumWidth = kCodeWidth});
    EncumbranceTypeNameEdit =
        PageBuilder::NameEdit(top, QStringLiteral("EncumbranceTypeNameEdit"), EncumbranceTypeCodeEdit, kNameWidth);
    EncumbranceTypeLabel = PageBuilder::NamedCaption(top, QStringLiteral("EncumbranceTypeLabel"),
                                                     QStringLiteral("&Код вида обременения"), EncumbranceTypeCodeEdit);
    grid->addWidget(EncumbranceTypeLabel, 0, 0);
    grid->addWidget(EncumbranceTypeCodeEdit, 0, 1);
    grid->addWidget(EncumbranceTypeNameEdit, 0, 2);

    EncumbranceNameEdit = PageBuilder::TextEdit(top, QStringLiteral("EncumbranceNameEdit"), kEncumNarr, 254);
    EncumbranceNameLabel =
        PageBuilder::NamedCaption(top, QStringLiteral("EncumbranceNameLabel"),
                                  QStringLiteral("&Наименование вида обременения"), EncumbranceNameEdit);
    grid->addWidget(EncumbranceNameLabel, 1, 0);
    grid->addWidget(EncumbranceNameEdit, 1, 1, 1, 2);
    Body()->addWidget(top);

    OrderDocBasesFrame = new TfrmOrderDocBases(pnBody);
    OrderDocBasesFrame->setObjectName(QStringLiteral("OrderDocBasesFrame"));
    OrderDocBasesFrame->SetLabelCaption(QStringLiteral("Информация об обременении "));
    OrderDocBasesFrame->setMinimumHeight(90);
    Body()->addWidget(OrderDocBasesFrame);

    auto* middle = new QWidget(pnBody);
    auto* middleGrid = new QGridLayout(middle);
    middleGrid->setContentsMargins(0, 0, 0, 0);
    EncumbranceRestrEdit = PageBuilder::TextEdit(middle, QStringLiteral("EncumbranceRestrEdit"), kEncumRestr, 254);
    EncumbranceRestrLabel =
        PageBuilder::NamedCaption(middle, QStringLiteral("EncumbranceRestrLabel"),
                                  QStringLiteral("&Сведения об условиях обременения"), EncumbranceRestrEdit);
    middleGrid->addWidget(EncumbranceRestrLabel, 0, 0);
    middleGrid->addWidget(EncumbranceRestrEdit, 0, 1);
    Body()->addWidget(middle);

    PledCaptionPanel = new QWidget(pnBody);
    PledCaptionPanel->setObjectName(QStringLiteral("PledCaptionPanel"));
    auto* captionLayout = new QVBoxLayout(PledCaptionPanel);
    captionLayout->setContentsMargins(0, 4, 0, 0);
    PledCaptionLabel = new QLabel(QStringLiteral("Сведения о залогодержателе"), PledCaptionPanel);
    PledCaptionLabel->setObjectName(QStringLiteral("PledCaptionLabel"));
    QFont bold = PledCaptionLabel->font();
    bold.setBold(true);
    PledCaptionLabel->setFont(bold);
    captionLayout->addWidget(PledCaptionLabel);
    Body()->addWidget(PledCaptionPanel);

    auto* pledgee = new QWidget(pnBody);
    auto* pledGrid = new QGridLayout(pledgee);
    pledGrid->setContentsMargins(0, 0, 0, 0);
    PledCodeEdit = PageBuilder::CodeEdit(pledgee, QStringLiteral("PledCodeEdit"), kPledCode,
                                         {.length = 12,
                                          .codeField = QStringLiteral("PERSON_CODE"),
                                          .nameField = QStringLiteral("SHORT_NAME"),
                                          .dialogCaption = QStringLiteral("Клиенты КВБ"),
                                          .sql = QStringLiteral("select * from q_deponents"),
                                          .notFound = kNotFound_EncumbranceForm,
                                          .minimumWidth = kCodeWidth});
    PledNameEdit = PageBuilder::NameEdit(pledgee, QStringLiteral("PledNameEdit"), PledCodeEdit, kNameWidth);
    PledCodeLabel = PageBuilder::NamedCaption(pledgee, QStringLiteral("PledCodeLabel"),
                                              QStringLiteral("Код &залогодержателя"), PledCodeEdit);
    pledGrid->addWidget(PledCodeLabel, 0, 0);
    pledGrid->addWidget(PledCodeEdit, 0, 1);
    pledGrid->addWidget(PledNameEdit, 0, 2);

    PledIndEntRadioGroup = new TDBRadioGroup(pledgee);
    PledIndEntRadioGroup->setObjectName(QStringLiteral("PledIndEntRadioGroup"));
    PledIndEntRadioGroup->SetDataSource(nullptr, kPledIndEnt);
    // Captions and stored values pair up by position: the first button writes "J", the second "I".
    // DocumentKindOf knows just these two letters, so a new item needs a case there too.
    PledIndEntRadioGroup->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")},
                                   {QStringLiteral("J"), QStringLiteral("I")});
    // Two columns: the items side by side.
    if (auto* old = PledIndEntRadioGroup->layout()) {
        QList<QWidget*> buttons;
        for (QRadioButton* button : PledIndEntRadioGroup->findChildren<QRadioButton*>())
            buttons << button;
        // A widget holds one layout at a time, so the old one has to go before the row is
        // installed. Deleting a layout leaves its widgets alive, and the buttons collected above
        // are then added to the new one.
        delete old;
        auto* row = new QHBoxLayout(PledIndEntRadioGroup);
        row->setContentsMargins(4, 2, 4, 2);
        for (QWidget* button : buttons)
            row->addWidget(button);
    }
    PledIndEntLabel = PageBuilder::NamedCaption(pledgee, QStringLiteral("PledIndEntLabel"), QStringLiteral("&Тип лица"),
                                                PledIndEntRadioGroup);
    pledGrid->addWidget(PledIndEntLabel, 1, 0);
    pledGrid->addWidget(PledIndEntRadioGroup, 1, 1, 1, 2);

    PledFullNameEdit = PageBuilder::TextEdit(pledgee, QStringLiteral("PledFullNameEdit"), kPledName, 254);
    PledFullNameLabel =
        PageBuilder::NamedCaption(pledgee, QStringLiteral("PledFullNameLabel"),
                                  QStringLiteral("&Полное наименование залогодержателя"), PledFullNameEdit);
    pledGrid->addWidget(PledFullNameLabel, 2, 0);
    pledGrid->addWidget(PledFullNameEdit, 2, 1, 1, 2);
    Body()->addWidget(pledgee);

    PersonRegDocsFrame = new TEncumbranceRegDocs(pnBody);
    PersonRegDocsFrame->setObjectName(QStringLiteral("PersonRegDocsFrame"));
    PersonRegDocsFrame->setMinimumHeight(90);
    Body()->addWidget(PersonRegDocsFrame);

    EncumbranceTypeCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        EncumbranceTypeCodeEditCodeChange(circumstances);
    };
    PledCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        PledCodeEditCodeChange(circumstances);
    };
    // The clicked signal comes from a user's click and not from a value set in code, so
    // PersonTypeClicked can call SetValue on the group without being entered again.
    for (QRadioButton* button : PledIndEntRadioGroup->findChildren<QRadioButton*>())
        connect(button, &QAbstractButton::clicked, this, [this] { PersonTypeClicked(); });
    resize(720, 560);
    // The inner lists size their columns by their grids' widths when they
    // are bound, which is before the dialog is first shown.
    if (layout())
        layout()->activate();
    Prepare();
}

// The child edits are destroyed by the base destructors, after this class's members are gone.
// Dropping the handlers first keeps a late code change from running on a form that no longer
// exists.
TEncumbranceForm::~TEncumbranceForm()
{
    EncumbranceTypeCodeEdit->OnCodeChange = nullptr;
    PledCodeEdit->OnCodeChange = nullptr;
}

void TEncumbranceForm::FormCreate()
{
    TfrmDirectoryItemBase::FormCreate();
    // Overwrites whatever order type was set earlier, so SetOrderType has to be called after this
    // has run.
    FOrderType = QStringLiteral("35");
    FEncumCode.clear();
    FPledCode.clear();
    FPledIndEnt.clear();
}

QString TEncumbranceForm::CaptionOf(const QLabel* label)
{
    // Removes the shortcut marks, so "&Код вида обременения" becomes "Код вида обременения". The
    // text is read at the moment of the call, so checks declared after SetOrderType carry the new
    // wording.
    return label->text().remove(QLatin1Char('&'));
}

void TEncumbranceForm::SetIndexList(TIndexList* list)
{
    FIndexList = list;
    OrderDocBasesFrame->SetIndexList(list);
    PersonRegDocsFrame->SetIndexList(list);
}

// Only changes wording and remembers the code; checks already declared are not rebuilt here,
// although IsPledgeKind and SetChecks depend on the code.
void TEncumbranceForm::SetOrderType(const QString& code)
{
    FOrderType = code;
    const bool person = IsPersonOrder(code);
    PledFullNameLabel->setText(person ? QStringLiteral("Н&аименование юр. лица/ ФИО физ. лица")
                                      : QStringLiteral("&Полное наименование залогодержателя"));
    EncumbranceNameLabel->setText(person ? QStringLiteral("Наименование обременения")
                                         : QStringLiteral("Наименование вида обременения"));
    // The column titles belong to the fields of the bound query, so with no open query there is
    // nothing to rename. SetPersonRegDocsQuery therefore calls this method again with the
    // remembered code.
    if (TDataSet* docs = PersonRegDocsQuery(); docs && docs->Active()) {
        if (TField* name = docs->FindField(QStringLiteral("doc_type_name")))
            name->SetDisplayLabel(person ? QStringLiteral("Наименование документа")
                                         : QStringLiteral("Наименование типа документа"));
        if (TField* org = docs->FindField(QStringLiteral("org")))
            org->SetDisplayLabel(person ? QStringLiteral("Орган, осуществивший выдачу/регистрацию")
                                        : QStringLiteral("Орган, (выдавший документ) осуществивший регистрацию"));
    }
}

TDataSet* TEncumbranceForm::OrderDocBasesQuery() const
{
    return OrderDocBasesFrame->ds()->DataSet();
}

void TEncumbranceForm::SetOrderDocBasesQuery(TDataSet* query)
{
    OrderDocBasesFrame->SetDataSet(query);
    OrderDocBasesFrame->SetIDFieldName(QStringLiteral("encum_base_id"));
    OrderDocBasesFrame->SetMaxEntries(1);
    OrderDocBasesFrame->ShowColumns({{QStringLiteral("partad_code"), QStringLiteral("Тип документа ПАРТАД")},
                                     {QStringLiteral("kvb_code"), QStringLiteral("Тип документа КВБ")},
                                     {QStringLiteral("ddoc_num"), QStringLiteral("№ документа")},
                                     {QStringLiteral("ddoc_date"), QStringLiteral("Дата документа")}});
}

TDataSet* TEncumbranceForm::PersonRegDocsQuery() const
{
    return PersonRegDocsFrame->ds()->DataSet();
}

void TEncumbranceForm::SetPersonRegDocsQuery(TDataSet* query)
{
    PersonRegDocsFrame->SetDataSet(query);
    PersonRegDocsFrame->SetIDFieldName(PersonRegDocsFrame->GetKeyFieldName());
    PersonRegDocsFrame->SetMaxEntries(1);
    // Raises the header to two rows for the long titles but keeps a greater height if the list
    // already has one.
    PersonRegDocsFrame->SetHeaderMinRowCount(std::max(2, PersonRegDocsFrame->HeaderMinRowCount()));
    SetOrderType(FOrderType);
    // One document a pledgee: its columns share the list's width.
    PersonRegDocsFrame->grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void TEncumbranceForm::SetDataSet(TDataSet* DataSet)
{
    // Stays off until SetChecks has finished, so that ApplyDocumentsRule does not remove stored
    // documents while a row is merely being loaded.
    FAllowRegDocChange = false;
    // The row's values, as the edits will show them once bound.
    FEncumCode = FieldText_EncumbranceForm(DataSet, kEncumCode);
    FPledCode = FieldText_EncumbranceForm(DataSet, kPledCode);
    FPledIndEnt = FieldText_EncumbranceForm(DataSet, kPledIndEnt);
    // Comes after the three values are taken, so that whatever the binding sets off in this class
    // works from the new row and not from the previous one.
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    const bool readOnly = ReadOnly();
    OrderDocBasesFrame->SetReadOnly(readOnly);
    PersonRegDocsFrame->SetReadOnly(readOnly);
    // Called by hand because loading a row involves no click. It matches the list's document kind
    // to the row and then applies the documents rule, which may fix a list that the lines above
    // left open.
    PledIndEntRadioGroupChange();
    // A batch check keeps the checks it declared: the row's kind and pledgee
    // decide them anew.
    if (InBatchSyntaxCheck())
        UpdateEncumbranceChecks();
}

void TEncumbranceForm::SetChecks(TDataSet* DataSet)
{
    // The base checks go first and this dialog's own are added to them. A kind must be given and
    // must also be found in its dictionary; for order "35" the conditions field is disabled.
    TfrmDirectoryItemBase::SetChecks(DataSet);
    const QString kindCaption = CaptionOf(EncumbranceTypeLabel);
    SetCheck(kEncumCode, kindCaption, ctRequired);
    SetCheck(kEncumCode, kindCaption, ctCodeEditFound);
    if (FOrderType == QLatin1String("35"))
        SetCheck(kEncumRestr, CaptionOf(EncumbranceRestrLabel), ctDisabled);
    UpdateEncumbranceChecks();
    // Set last on purpose: UpdateEncumbranceChecks has just run the documents rule, and with the
    // flag already on, that first run could have cleared the list.
    FAllowRegDocChange = true;
}

bool TEncumbranceForm::IsPledgeKind()
{
    // Order "16/1" is answered without asking the database. For other orders an empty kind or
    // account type makes the rule answer False, so without SetAccountType no kind counts as a
    // pledge.
    return FOrderType != QLatin1String("16/1") && IsPledgeAllowedInOrder(FEncumCode, FOrderType, FAccountType);
}

void TEncumbranceForm::UpdateEncumbranceChecks()
{
    // Old checks are deleted before new ones are set, because this runs again at each accepted
    // change of kind. Otherwise, after a change from "OTHR" to another kind, the name would be
    // both required and disabled.
    Checks().DelChecks(kEncumNarr, nullptr);
    SetCheck(kEncumNarr, CaptionOf(EncumbranceNameLabel), FEncumCode == kOtherKind ? ctRequired : ctDisabled);
    Checks().DelChecks(kPledCode, nullptr);
    if (!IsPledgeKind())
        SetCheck(kPledCode, CaptionOf(PledCodeLabel), ctDisabled);
    // The pledgee checks depend on the kind as well, so they are always rebuilt after it.
    UpdatePledgeeChecks();
}

void TEncumbranceForm::UpdatePledgeeChecks()
{
    // With a pledgee code present the name and person type are locked, and the database is not
    // asked at all. With an empty code they stay open only if the kind is a pledge for this order
    // and account type.
    const bool locked = !FPledCode.isEmpty() || !IsPledgeKind();
    Checks().DelChecks(kPledName, nullptr);
    Checks().DelChecks(kPledIndEnt, nullptr);
    if (locked) {
        AddDisabledCheck(kPledName);
        AddDisabledCheck(kPledIndEnt);
    }
    ApplyDocumentsRule();
}

void TEncumbranceForm::ApplyDocumentsRule()
{
    // No document is wanted when the pledgee has a code, when the person type is not chosen yet,
    // or when the dialog is read-only. For example, an empty code with type "J" in an editable
    // dialog gives False, so the minimum becomes 1 and, with the limit of one row, exactly one
    // document is expected.
    const bool fixed = !FPledCode.isEmpty() || FPledIndEnt.isEmpty() || ReadOnly();
    PersonRegDocsFrame->SetMode(pemForOrder);
    PersonRegDocsFrame->SetMinEntries(fixed ? 0 : 1);
    // The list is emptied only when it goes from open to fixed during editing: not while a row is
    // loading, not in a batch check, and not if it was read-only or empty already.
    if (fixed && FAllowRegDocChange && !PersonRegDocsFrame->ReadOnly() && !PersonRegDocsFrame->Empty()
        && !InBatchSyntaxCheck()) {
        PersonRegDocsFrame->ClearList();
        // Marks the removal as a change, so that FormCloseQuery notices it and CancelEdit puts the
        // rows back from the cache.
        PersonRegDocsFrame->SetModified(true);
    }
    // Must stay after the test above, which looks at the read-only state left by the previous call
    // to tell whether the list was open.
    PersonRegDocsFrame->SetReadOnly(fixed);
}

void TEncumbranceForm::EncumbranceTypeCodeEditCodeChange(TChangeCircumstances circumstances)
{
    // The code is remembered whatever caused the change, but the checks are rebuilt only after a
    // choice in the dialog or a fast find. Other changes, such as those made by binding, leave the
    // checks to SetDataSet and SetChecks.
    FEncumCode = EncumbranceTypeCodeEdit->Text();
    if (circumstances == ccAfterDialog || circumstances == ccDueToFastFind) {
        UpdateEncumbranceChecks();
        if (!InBatchSyntaxCheck())
            MarkEdits();
    }
}

void TEncumbranceForm::PledCodeEditCodeChange(TChangeCircumstances circumstances)
{
    // Works like the handler of the kind, but only the pledgee part is rebuilt, because the name
    // of the encumbrance does not depend on the pledgee.
    FPledCode = PledCodeEdit->Text();
    if (circumstances == ccAfterDialog || circumstances == ccDueToFastFind) {
        UpdatePledgeeChecks();
        if (!InBatchSyntaxCheck())
            MarkEdits();
    }
}

bool TEncumbranceForm::PledIndEntRadioGroupChanging(const QString& newValue)
{
    // With the form hidden or the list read-only there is no entered document to protect, so the
    // change is accepted without asking.
    if (!isVisible() || PersonRegDocsFrame->ReadOnly())
        return true;
    if (!PersonRegDocsFrame->CanChangeLeglOrIndv(DocumentKindOf(newValue)))
        return false;
    ApplyDocumentsRule();
    return true;
}

void TEncumbranceForm::PledIndEntRadioGroupChange()
{
    // The type is read from the row, not from the buttons, so the caller has to write the row
    // first, as PersonTypeClicked does.
    FPledIndEnt = FieldText_EncumbranceForm(DataSource()->DataSet(), kPledIndEnt);
    const QString kind = DocumentKindOf(FPledIndEnt);
    if (!kind.isEmpty() && kind != PersonRegDocsFrame->RegDocType()) {
        // Documents of the old kind do not fit the new one, for example "LEGL" rows after a change
        // to "INDV". The first kind a list receives clears nothing, nor does a batch check or a
        // read-only list.
        if (!PersonRegDocsFrame->RegDocType().isEmpty() && !InBatchSyntaxCheck()
            && !PersonRegDocsFrame->ReadOnly())
            PersonRegDocsFrame->ClearList();
        PersonRegDocsFrame->SetRegDocType(kind);
        PersonRegDocsFrame->SetMaxEntries(1);
    }
    ApplyDocumentsRule();
}

void TEncumbranceForm::PersonTypeClicked()
{
    // A button tells its click before its group writes the row.
    const QString chosen = PledIndEntRadioGroup->Value();
    // A click on the button already chosen changes nothing, and it must not put the row into
    // editing.
    if (chosen == FPledIndEnt)
        return;
    const bool allowed = PledIndEntRadioGroupChanging(chosen);
    // Refused, the row and the group keep the old type.
    const QString value = allowed ? chosen : FPledIndEnt;
    if (TDataSet* d = DataSource()->DataSet(); d && d->Active()) {
        // A field can be assigned only in edit or insert state, so a row that is just being
        // browsed is switched to editing first.
        if (d->State() != dsEdit && d->State() != dsInsert)
            d->Edit();
        d->FieldByName(kPledIndEnt).SetAsString(value);
    }
    // Moves the selection back to the old button after a refusal; after an accepted change it just
    // confirms the chosen one.
    PledIndEntRadioGroup->SetValue(value);
    if (!allowed)
        return;
    // This step refreshes the remembered type from the row, and the pledgee checks and the marking
    // of the edits follow it because they depend on that value.
    PledIndEntRadioGroupChange();
    UpdatePledgeeChecks();
    MarkEdits();
}

bool TEncumbranceForm::SyntaxCheck()
{
    // All three checks run before any result is looked at, so the user gets the errors of the
    // whole dialog at once. The error count is compared too, so an error added by a check that
    // still returned True makes the result False.
    const int before = OrderSyntaxChecker().ListError().Count();
    const bool own = TfrmDirectoryItemBase::SyntaxCheck();
    const bool bases = OrderDocBasesFrame->SyntaxCheck();
    const bool documents = PersonRegDocsFrame->SyntaxCheck();
    if (OrderSyntaxChecker().ListError().Count() > before)
        return false;
    return own && bases && documents;
}

void TEncumbranceForm::CancelEdit()
{
    TfrmDirectoryItemBase::CancelEdit();
    // Only a list that was changed is restored, and only if the caller gave a cache for it;
    // without one its rows stay as edited.
    if (OrderDocBasesFrame->Modified() && FDocBasesCache)
        FDocBasesCache->RestoreFromCache();
    if (PersonRegDocsFrame->Modified() && FRegDocCache)
        FRegDocCache->RestoreFromCache();
}

bool TEncumbranceForm::FormCloseQuery(int& result)
{
    // The lists edit datasets of their own, so a change there does not show in the encumbrance
    // row. The flag is raised before the base decides how to close, so that such changes count as
    // well.
    if (OrderDocBasesFrame->Modified() || PersonRegDocsFrame->Modified())
        FModified = true;
    return TfrmDirectoryItemBase::FormCloseQuery(result);
}
