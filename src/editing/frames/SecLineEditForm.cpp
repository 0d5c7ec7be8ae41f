/*
 * Builds the dialog for one securities line and runs it against the current row of the caller's
 * dataset. The constructor creates twelve panels without data; Setup must follow, choosing the
 * visible panels, attaching the lookups, binding the controls to the row and putting the row into
 * edit mode. From then on a changed code reaches its handler, which adjusts dependent lookups,
 * editors, colours and row fields. OK gathers the controls into one set of values, has the shared
 * checks judge it, and either closes the dialog or leads the user to the failing control. The row
 * is neither posted nor cancelled here.
 */
#include "editing/frames/SecLineEditForm.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/settings/ParamStores.h"
#include "coreui/ControlUtils.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kCaption_SecLineEditForm = QStringLiteral("Задайте код выпуска и количество бумаг");
const QString kValueCaption = QStringLiteral("Новое значение параметра");
const QString kParamsSql = QStringLiteral("select field_code, name_param, param_type\nfrom o93_change_params");
// The aliases im_value and user_value match the columns of kParamValuesSql, so ParamValueEdit can
// switch between the two statements while keeping the lookup columns set once in BuildPanels.
const QString kIntermediariesSql =
    QStringLiteral("select intm_code im_value, intm_name  user_value from intermediaries order by intm_code");
const QString kParamValuesSql = QStringLiteral(
    "select im_value, user_value from o93_change_param_values where   in_use = 'Y' and   field_code = :p0");
// Stands in when the request brings no account lookup, or one with an empty statement. Its columns
// are the four that BuildPanels names for edDepoAccCE, so both have to change together.
const QString kDefaultAccountSql =
    QStringLiteral("select a.account_code, a.account_type, a.person_code, p.short_name from accounts a join persons p "
                   "on p.person_code = a.person_code order by a.account_code");
const QString kDefaultSectionIdentSql =
    QStringLiteral("select section_id, account_code, section_code from sections order by section_id");
// The length limit until a parameter's format gives another one, and the fixed limit for codes
// taken from a parameter's list of values.
constexpr int kCodeValueLength = 120;

// Runs a statement of one row with its values bound.
std::unique_ptr<TKVBADOQuery> OpenLookup(const QString& sql, const std::vector<QVariant>& values)
{
    // DU is dereferenced without a test, so callers check it first.
    auto query = std::make_unique<TKVBADOQuery>(DU->prior());
    query->SetSQLText(sql);
    // Values are bound by position: the first goes to :p0, the second to :p1. The loop ends at the
    // shorter of the two lists, so a surplus value is ignored and a parameter without a value
    // stays unset.
    for (int i = 0; i < query->Params().Count() && i < int(values.size()); ++i)
        query->Params()[i].Value = values.at(size_t(i));
    query->Open();
    return query;
}

// Returns the panel and hands its grid back through the reference, so BuildPanels reuses one grid
// variable and each call redirects it to the newest panel. The cast relies on GridPanel having
// installed a QGridLayout.
QWidget* MakePanel(QWidget* parent, const char* name, QGridLayout*& grid)
{
    QWidget* panel = PageBuilder::GridPanel(parent, QString::fromLatin1(name));
    grid = static_cast<QGridLayout*>(panel->layout());
    // One label column for every panel, wide enough for the longest label.
    grid->setColumnMinimumWidth(0, 250);
    // Spare width goes to the third column, which keeps labels and edits aligned from panel to
    // panel.
    grid->setColumnStretch(2, 1);
    return panel;
}

// A text edit coloured as an editable one from the start.
TkvbDBEdit* MakeDBEdit(QWidget* parent, const char* name, const QString& field, int length = 0)
{
    TkvbDBEdit* edit = PageBuilder::TextEdit(parent, QString::fromLatin1(name), field, length);
    edit->SetReadOnly(false);
    return edit;
}

// Gives an empty string when no document parameters are open, so callers need no null test of the
// store.
QString OpenDocParam(const QString& name)
{
    TParamStore* store = GetOpenDocParamStore();
    return store ? store->GetPBNS(name) : QString();
}

// A reaction or check that fails shows its text as an error and changes nothing more.
template <class F>
void Reporting(F&& action)
{
    // Only Exception and its descendants are caught; anything else travels on to the caller. Work
    // done by the action before it failed is not rolled back, so the order of steps inside an
    // action matters.
    try {
        action();
    } catch (const Exception& e) {
        MsgBox(e.message(), nullptr, MB_ICONSTOP);
    }
}

} // namespace

TfrmEditSecLine::TfrmEditSecLine(QWidget* parent) : TAbstract_Form(parent)
{
    setObjectName(QStringLiteral("frmEditSecLine"));
    setWindowTitle(kCaption_SecLineEditForm);
    BuildPanels();
}

TfrmEditSecLine::~TfrmEditSecLine() = default;

// Creates every control once, whatever the request will show. Data controls get only a field name
// here; BindShownPanels adds the dataset later. The change handlers are attached at the very end
// because they reach into other panels: AccountChanged, for one, uses edSection and ceChangeParam.
void TfrmEditSecLine::BuildPanels()
{
    auto* layout = new QVBoxLayout(this);
    // The dialog keeps to the size its layout asks for, so it shrinks and grows as panels and
    // value editors are hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QGridLayout* grid = nullptr;

    pnlSecurityCode = MakePanel(this, "pnlSecurityCode", grid);
    edSecCode = PageBuilder::BareCodeEdit(pnlSecurityCode, QStringLiteral("edSecCode"), QStringLiteral("SEC_CODE"), 12);
    edSecName = PageBuilder::Named<QLineEdit>(pnlSecurityCode, QStringLiteral("edSecName"));
    edSecName->setMinimumWidth(260);
    edSecCode->SetNameEdit(edSecName);
    edSecCode->SetRequired(true);
    PageBuilder::GridRow(*grid, QStringLiteral("Код ценной бумаги"), edSecCode, edSecName);

    pnDepo = MakePanel(this, "pnDepo", grid);
    edDepoAccCE = PageBuilder::BareCodeEdit(pnDepo, QStringLiteral("edDepoAccCE"), QStringLiteral("DEPO_ACC_C"), 12);
    edDepoAccCE->CaptionDialog = QStringLiteral("Счета");
    PageBuilder::SetLookupColumns(*edDepoAccCE, {{"account_code", "Счет депо"},
                                                 {"account_type", "Тип счета"},
                                                 {"person_code", "Код депонента"},
                                                 {"short_name", "Наименование"}});
    PageBuilder::GridRow(*grid, QStringLiteral("Счет депо"), edDepoAccCE);

    pnZalog = MakePanel(this, "pnZalog", grid);
    edDiscount_i = MakeDBEdit(pnZalog, "edDiscount_i", QStringLiteral("DISCOUNT_I"));
    edDiscount_o = MakeDBEdit(pnZalog, "edDiscount_o", QStringLiteral("DISCOUNT_O"));
    edMax_cost = MakeDBEdit(pnZalog, "edMax_cost", QStringLiteral("MAX_COST"));
    for (TkvbDBEdit* edit : {edDiscount_i, edDiscount_o, edMax_cost})
        edit->SetRequired(true);
    PageBuilder::GridRow(*grid, QStringLiteral("Дисконт, %"), edDiscount_i);
    PageBuilder::GridRow(*grid, QStringLiteral("Дисконт при отступном, %"), edDiscount_o);
    PageBuilder::GridRow(*grid, QStringLiteral("Максимальная стоимость обеспечения"), edMax_cost);
    const QString percentWarning = QStringLiteral("Значение должно быть > 0 и <= 100%");
    GuardTyping(edDiscount_i, DiscountPercentAccepted, percentWarning);
    GuardTyping(edDiscount_o, DiscountPercentAccepted, percentWarning);
    GuardTyping(edMax_cost, MaxCostAccepted, QStringLiteral("Неверное или слишком большое число"));

    pnQuantity = MakePanel(this, "pnQuantity", grid);
    edSecQuantity = PageBuilder::Named<TDBBCDStringEdit>(pnQuantity, QStringLiteral("edSecQuantity"));
    // The null dataset is deliberate: the call records the field name, which BindShownPanels reads
    // back through DataField when it connects the real dataset.
    edSecQuantity->SetDataSource(nullptr, QStringLiteral("Quantity"));
    SetRequiredColor(edSecQuantity, true);
    PageBuilder::GridRow(*grid, QStringLiteral("Количество в штуках"), edSecQuantity);

    pnlSection = MakePanel(this, "pnlSection", grid);
    edSection = PageBuilder::BareCodeEdit(pnlSection, QStringLiteral("edSection"), QStringLiteral("section_code"), 17);
    edSection->CaptionDialog = QStringLiteral("Разделы");
    edSection->SetFieldCode(QStringLiteral("section_code"));
    edSection->SetRequired(true);
    PageBuilder::GridRow(*grid, QStringLiteral("Раздел"), edSection);

    pnlCertificate = MakePanel(this, "pnlCertificate", grid);
    edCertificate = MakeDBEdit(pnlCertificate, "edCertificate", QStringLiteral("certificate"));
    PageBuilder::GridRow(*grid, QStringLiteral("Сертификат"), edCertificate);

    pnlChangeParams = MakePanel(this, "pnlChangeParams", grid);
    ceChangeParam =
        PageBuilder::BareCodeEdit(pnlChangeParams, QStringLiteral("ceChangeParam"), QStringLiteral("field_code"), 12);
    ceChangeParam->CaptionDialog = QStringLiteral("Изменяемые параметры пассивного счета депо");
    ceChangeParam->SetRequired(true);
    edParamName = PageBuilder::Named<QLineEdit>(pnlChangeParams, QStringLiteral("edParamName"));
    edParamName->setMinimumWidth(260);
    ceChangeParam->SetNameEdit(edParamName);
    PageBuilder::GridRow(*grid, QStringLiteral("Код параметра"), ceChangeParam, edParamName);
    // The value editors share this one grid cell and start hidden. ShowParamEditor reveals the one
    // that suits the parameter, so the row keeps a single caption.
    auto* values = new QWidget(pnlChangeParams);
    auto* valuesLayout = new QHBoxLayout(values);
    valuesLayout->setContentsMargins(0, 0, 0, 0);
    edNewValueT = PageBuilder::Named<QLineEdit>(values, QStringLiteral("edNewValueT"));
    edNewValueT->setMaxLength(kCodeValueLength);
    edNewValueD = PageBuilder::Named<TkvbDBDateEdit>(values, QStringLiteral("edNewValueD"));
    edNewValueD->SetReadOnly(false);
    edNewValueD->SetRequired(true);
    edNewValueD->SetDefaultToday(true);
    cbNewValueL = PageBuilder::Named<QComboBox>(values, QStringLiteral("cbNewValueL"));
    ParamValueEdit =
        PageBuilder::BareCodeEdit(values, QStringLiteral("ParamValueEdit"), QStringLiteral("field_value"), 12);
    ParamValueEdit->NameNotFoundStr = QStringLiteral("Значение не найдено");
    ParamValueEdit->CaptionDialog = QStringLiteral("Возможные значения параметра");
    PageBuilder::SetLookupColumns(*ParamValueEdit,
                                  {{"im_value", "Сохраняемое значение"}, {"user_value", "Отображаемое значение"}});
    for (QWidget* editor : {static_cast<QWidget*>(edNewValueT), static_cast<QWidget*>(edNewValueD),
                            static_cast<QWidget*>(cbNewValueL), static_cast<QWidget*>(ParamValueEdit)}) {
        valuesLayout->addWidget(editor);
        editor->hide();
    }
    PageBuilder::GridRow(*grid, kValueCaption, values);
    UserValueEdit = PageBuilder::Named<QLineEdit>(pnlChangeParams, QStringLiteral("UserValueEdit"));
    ParamValueEdit->SetNameEdit(UserValueEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Описание значения"), UserValueEdit);
    // Fetches the label that GridRow has just created, as the widget in column 0 of the last row.
    // It must directly follow that call, since another row added in between would make this pick
    // the wrong label. The cast gives null if the widget is no QLabel, which ShowParamEditor
    // allows for.
    lbUserValue = qobject_cast<QLabel*>(grid->itemAtPosition(grid->rowCount() - 1, 0)->widget());

    pnlColoColi = MakePanel(this, "pnlColoColi", grid);
    rgColoColi = PageBuilder::Named<TDBRadioGroup>(pnlColoColi, QStringLiteral("rgColoColi"));
    rgColoColi->setTitle(QStringLiteral("Направление движения"));
    // Two columns: the two directions side by side.
    delete rgColoColi->layout();
    // A widget accepts a layout only while it has none, so the old one has to be deleted first.
    new QHBoxLayout(rgColoColi);
    rgColoColi->SetDataSource(nullptr, QStringLiteral("field_value"));
    rgColoColi->SetItems({QStringLiteral("+ (COLI)"), QStringLiteral("- (COLO)")},
                         {QStringLiteral("COLI"), QStringLiteral("COLO")});
    grid->addWidget(rgColoColi, 0, 0, 1, 3);
    // Connected after SetItems, when the buttons exist. The clicked signal comes from the user's
    // clicks and not from a value loaded from the row, so PrepareShow calls DirectionChanged
    // itself.
    for (QRadioButton* button : rgColoColi->findChildren<QRadioButton*>())
        connect(button, &QAbstractButton::clicked, this, [this] { DirectionChanged(); });

    pnlObligation = MakePanel(this, "pnlObligation", grid);
    edObligationRef = MakeDBEdit(pnlObligation, "edObligationRef", QStringLiteral("sec_exposure_num"), 16);
    edObligationRef->SetRequired(true);
    PageBuilder::GridRow(*grid, QStringLiteral("Референс обязательства"), edObligationRef);
    edObligationType = PageBuilder::BareCodeEdit(pnlObligation, QStringLiteral("edObligationType"),
                                                 QStringLiteral("sec_obligation_type"), 4);
    edObligationType->CaptionDialog = QStringLiteral("Группы сделок СУО");
    Edit2 = PageBuilder::Named<QLineEdit>(pnlObligation, QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    SetFieldBackground(*Edit2, ReadOnlyFieldColour(*Edit2));
    Edit2->setFocusPolicy(Qt::ClickFocus);
    Edit2->setMinimumWidth(260);
    PageBuilder::GridRow(*grid, QStringLiteral("Группа сделок СУО"), edObligationType, Edit2);
    edRegNo = MakeDBEdit(pnlObligation, "edRegNo", QStringLiteral("sec_reg_no"), 12);
    edRegNo->installEventFilter(this);
    PageBuilder::GridRow(*grid, QStringLiteral("Регистрационный номер сделки"), edRegNo);
    // Covers one half of the mutual requirement between reference and deal group; a change of the
    // group reaches ColourObligation through DealGroupChanged.
    connect(edObligationRef, &QLineEdit::textChanged, this, [this] { ColourObligation(); });

    pnlSectionIdent = MakePanel(this, "pnlSectionIdent", grid);
    SectionIdentCodeEdit = PageBuilder::BareCodeEdit(pnlSectionIdent, QStringLiteral("SectionIdentCodeEdit"),
                                                     QStringLiteral("sec_section_id"), 8);
    SectionIdentCodeEdit->CaptionDialog = QStringLiteral("Идентификатор раздела");
    PageBuilder::SetLookupColumns(*SectionIdentCodeEdit, {{"section_id", "Идентификатор"},
                                                          {"account_code", "Номер счета"},
                                                          {"section_code", "Номер раздела"}});
    PageBuilder::GridRow(*grid, QStringLiteral("Идентификатор раздела"), SectionIdentCodeEdit);

    pnDiscount = MakePanel(this, "pnDiscount", grid);
    edDiscount = PageBuilder::Named<TDBBCDStringEdit>(pnDiscount, QStringLiteral("edDiscount"));
    edDiscount->SetDataSource(nullptr, QStringLiteral("discount"));
    edDiscount->setMaxLength(11);
    edDiscount->SetPrecision(4);
    edDiscount->SetScale(6);
    edDiscount->SetPositiveOnly(true);
    PageBuilder::GridRow(*grid, QStringLiteral("Дисконт"), edDiscount);

    pnPriceTypesPriority = MakePanel(this, "pnPriceTypesPriority", grid);
    // Created without a field name, which would make BindShownPanels skip it; Setup supplies the
    // name before binding.
    edPriceTypesPriority = MakeDBEdit(pnPriceTypesPriority, "edPriceTypesPriority", QString(), 62);
    edPriceTypesPriority->installEventFilter(this);
    PageBuilder::GridRow(*grid, QStringLiteral("Приоритет типа цены"), edPriceTypesPriority);

    // This order is the order from top to bottom in the dialog. Setup and BindShownPanels walk the
    // same list, so a new panel has to be added here as well as in ShowPanels, or it will be
    // neither laid out nor bound.
    m_panels = {pnlSecurityCode, pnDepo,         pnZalog,       pnQuantity, pnlSection,
                pnlCertificate,  pnlChangeParams, pnlColoColi, pnlObligation, pnlSectionIdent,
                pnDiscount,      pnPriceTypesPriority};
    for (QWidget* panel : std::as_const(m_panels))
        layout->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = PageBuilder::Named<QPushButton>(this, QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("OK"));
    BitBtn1->setDefault(true);
    BitBtn2 = PageBuilder::Named<QPushButton>(this, QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("Отмена"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Reporting([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    edSecCode->OnCodeChange = [this](QObject*, TChangeCircumstances c) { SecCodeChanged(c); };
    edDepoAccCE->OnCodeChange = [this](QObject*, TChangeCircumstances c) { AccountChanged(c); };
    edSection->OnCodeChange = [this](QObject*, TChangeCircumstances c) { SectionChanged(c); };
    ceChangeParam->OnCodeChange = [this](QObject*, TChangeCircumstances) { Reporting([this] { ParamChanged(); }); };
    edObligationType->OnCodeChange = [this](QObject*, TChangeCircumstances) {
        Reporting([this] { DealGroupChanged(); });
    };
}

// Refuses typed text that the predicate rejects and puts back the last accepted text. Both lambdas
// share that text through the shared pointer, which lives as long as the connections. With the
// percent rule, "15" is remembered; typing a further 0 gives "150", which brings the warning and
// returns the edit to "15". Text set by the program also updates the memory when acceptable, but
// is never refused, because textEdited fires for user edits alone.
void TfrmEditSecLine::GuardTyping(QLineEdit* edit, bool (*accepted)(const QString&), const QString& warning)
{
    auto last = std::make_shared<QString>();
    connect(edit, &QLineEdit::textChanged, this, [last, accepted](const QString& text) {
        if (accepted(text))
            *last = text;
    });
    connect(edit, &QLineEdit::textEdited, this, [this, edit, last, accepted, warning](const QString& text) {
        if (accepted(text))
            return;
        MsgWarning(warning, edit);
        edit->setText(*last);
        // setText clears the modified flag, so it is set again to keep the edit marked as changed
        // by the user.
        edit->setModified(true);
    });
}

QString TfrmEditSecLine::OrderType() const
{
    return OpenDocParam(QStringLiteral("OrderType"));
}

// Prepares the dialog for one request, in an order that matters: the request is stored first
// because later steps read FRequest, lookups are set before data is bound, and panels are shown or
// hidden before BindShownPanels, which skips hidden ones. PrepareShow comes last, as it needs the
// bound controls and the final state of the row.
void TfrmEditSecLine::Setup(const TSecLineEditRequest& request)
{
    FRequest = request;
    FQuantityRestriction = request.Restriction;
    FDeponentCode = request.DeponentCode;
    const TSecLinePanels& panels = request.Panels;
    setWindowTitle(panels.Caption.isEmpty() ? kCaption_SecLineEditForm : panels.Caption);
    if (panels.WholePositiveQuantity) {
        edSecQuantity->SetScale(0);
        edSecQuantity->SetPositiveOnly(true);
    }
    // Has to precede BindShownPanels, which passes over controls whose field name is empty.
    edPriceTypesPriority->SetDataSource(nullptr, QStringLiteral("price_types_priority"));
    InitSecurityCodeEdit(*edSecCode, RestrictsSecurities(OrderType(), OpenDocParam(QStringLiteral("Receiver"))),
                         QString(), 0);
    SetLookups(request);
    ShowPanels(panels);
    BindShownPanels();
    TDataSet* lines = request.Lines;
    QList<QWidget*> controls;
    for (QWidget* panel : std::as_const(m_panels))
        controls << panel;
    // A read-only request never puts the row into edit mode, so the writes guarded by RowEditing
    // do not happen. Otherwise only a browsing dataset is switched to edit; a row being inserted
    // stays an insert.
    if (request.ReadOnly)
        SetControlListReadOnly(controls, true, true, true);
    else if (lines && lines->Active() && lines->State() == dsBrowse)
        lines->Edit();
    PrepareShow();
}

void TfrmEditSecLine::SetLookups(const TSecLineEditRequest& request)
{
    ceChangeParam->SetBoundLookup(kParamsSql, {});
    edObligationType->SetBoundLookup(QStringLiteral("select agreem_rule_code code, agreem_rule_name name, 'Группы "
                                                     "сделок СУО' ref_name\nfrom suo_agreem_rule\nwhere in_use = "
                                                     "'Y'\norder by code"), {});
    // The default works on two levels. A request without a lookup gets the default statement, no
    // parameters and the button with fast find enabled. A lookup whose statement is empty gets the
    // default statement too, but keeps its own parameters and flag. The section identifier below
    // follows the same pattern.
    const TSecLineLookup account = request.AccountLookup.value_or(TSecLineLookup{kDefaultAccountSql, {}, true});
    edDepoAccCE->SetBoundLookup(account.Sql.isEmpty() ? kDefaultAccountSql : account.Sql, account.Params);
    edDepoAccCE->SetTableReadOnly(!account.ButtonAndFastFind);
    edDepoAccCE->SetFastFind(account.ButtonAndFastFind);
    const TSecLineLookup ident =
        request.SectionIdentLookup.value_or(TSecLineLookup{kDefaultSectionIdentSql, {}, true});
    SectionIdentCodeEdit->SetBoundLookup(ident.Sql.isEmpty() ? kDefaultSectionIdentSql : ident.Sql, ident.Params);
    SectionIdentCodeEdit->SetTableReadOnly(!ident.ButtonAndFastFind);
    SectionIdentCodeEdit->SetFastFind(ident.ButtonAndFastFind);
    // The parameter layout wants the account and lets the section be empty.
    if (request.ListType == slOr93) {
        // Required() of this edit is later passed to the OK checks as AccountRequired, so this
        // line affects more than the colour. The next line takes back the requirement that
        // BuildPanels gave the section.
        edDepoAccCE->SetRequired(true);
        edSection->SetRequired(false);
    }
}

void TfrmEditSecLine::ShowPanels(const TSecLinePanels& panels)
{
    const std::pair<QWidget*, bool> shown[] = {
        {pnlSecurityCode, panels.SecurityCode}, {pnDepo, panels.Depo},
        {pnZalog, panels.Zalog},                {pnQuantity, panels.Quantity},
        {pnlSection, panels.Section},           {pnlCertificate, panels.Certificate},
        {pnlChangeParams, panels.ChangeParams}, {pnlColoColi, panels.ColoColi},
        {pnlObligation, panels.Obligation},     {pnlSectionIdent, panels.SectionIdent},
        {pnDiscount, panels.Discount},          {pnPriceTypesPriority, panels.PriceTypesPriority},
    };
    // Sets each panel's own hidden flag. The rest of the form asks isHidden and not isVisible,
    // because a child of a window that has not been shown yet reports isVisible as false even when
    // it is meant to appear.
    for (const auto& [panel, visible] : shown)
        panel->setVisible(visible);
}

void TfrmEditSecLine::BindShownPanels()
{
    // Connects the dataset to the data controls of the panels in use. findChildren searches all
    // levels, so it also finds ParamValueEdit, which sits inside the shared container of value
    // editors.
    for (QWidget* panel : std::as_const(m_panels)) {
        if (panel->isHidden())
            continue;
        for (QWidget* control : panel->findChildren<QWidget*>()) {
            // Labels and plain edits are not field controls, so the cast gives null and they are
            // skipped.
            auto* data = dynamic_cast<TFieldDataControl*>(control);
            if (data && !data->DataField().isEmpty())
                data->SetDataSource(FRequest.Lines, data->DataField());
        }
    }
}

// The guard in front of every write to the row made by this form's handlers: false without a
// dataset, and false while the row is only browsed, when setting a field would not be allowed.
bool TfrmEditSecLine::RowEditing() const
{
    const TDataSet* lines = FRequest.Lines;
    return lines && (lines->State() == dsEdit || lines->State() == dsInsert);
}

// Fills in what binding alone does not provide. The text and date editors have no field of their
// own, so they are loaded from field_value here, while the code editor is bound to that field. The
// choice depends on FParamEditor, so ParamChanged must already have run for the row's parameter.
void TfrmEditSecLine::PrepareShow()
{
    TDataSet* lines = FRequest.Lines;
    if (!pnlChangeParams->isHidden() && lines && lines->Active()) {
        const QString stored = lines->FieldByName(QStringLiteral("field_value")).AsString();
        if (FParamEditor == pveText)
            edNewValueT->setText(stored);
        else if (FParamEditor == pveDate && !stored.trimmed().isEmpty())
            edNewValueD->SetDate(ParamDateFromStored(stored));
    }
    if (!pnlColoColi->isHidden() && RowEditing()) {
        // With the direction panel shown, a blank quantity becomes "0"; a quantity already present
        // is left alone. This changes the row, hence the RowEditing test above.
        TField& quantity = lines->FieldByName(QStringLiteral("Quantity"));
        if (quantity.AsString().trimmed().isEmpty())
            quantity.SetAsString(QStringLiteral("0"));
    }
    // Applies the loaded direction to the price priority, since no button has been clicked yet.
    if (!pnlColoColi->isHidden())
        DirectionChanged();
    ColourObligation();
    adjustSize();
}

// A security picked in the dialog moves the focus on to the quantity. A typed code is judged only
// on leaving the edit, so the user is not interrupted in the middle of a code, and the warning
// does not hold the focus back.
void TfrmEditSecLine::SecCodeChanged(int circumstances)
{
    if (circumstances == ccAfterDialog) {
        edSecQuantity->setFocus();
        return;
    }
    if (circumstances != ccOnExit)
        return;
    const QString code = edSecCode->Text();
    if (!code.isEmpty() && !edSecCode->Found() && WarnsUnknownSecurity(OrderType()))
        MsgWarning(QStringLiteral("Код ценной бумаги '%1' не найден в справочнике ценных бумаг").arg(code),
                   edSecCode);
}

void TfrmEditSecLine::AccountChanged(int circumstances)
{
    // Leaving the edit or refreshing its dictionary brings no new account, so the section lookup
    // and the row stay as they are.
    if (circumstances == ccOnExit || circumstances == ccOnAfterRefreshDictionary)
        return;
    const QString account = edDepoAccCE->Text();
    // The section list follows the account, and is narrowed to the deponent's own sections when
    // the request names a deponent. The values are bound by position, so their order must match
    // :p0 and :p1.
    if (FDeponentCode.isEmpty())
        edSection->SetBoundLookup(QStringLiteral("select * from sections where account_code = :p0"), {account});
    else
        edSection->SetBoundLookup(QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1"),
                       {FDeponentCode, account});
    edSection->CaptionDialog = QStringLiteral("Разделы по счёту %1").arg(account);
    TDataSet* lines = FRequest.Lines;
    if (RowEditing()) {
        // The account typed goes into the row first: emptying the section
        // shows the row again, and the edit must show what was typed.
        TField& accountField = lines->FieldByName(QStringLiteral("DEPO_ACC_C"));
        // The section is emptied only when the account really differs. For a row with account A
        // and section S, showing the row again finds A in the field and keeps S; typing B writes B
        // and clears S, which belonged to A.
        if (accountField.AsString() != account) {
            accountField.SetText(account);
            TField& section = lines->FieldByName(QStringLiteral("section_code"));
            if (!section.AsString().isEmpty())
                section.Clear();
        }
    }
    // The parameter list is renewed only when the user has chosen an account, not when a row is
    // merely displayed. SectionChanged applies the same rule.
    if (circumstances == ccAfterDialog || circumstances == ccDueToFastFind)
        SetParamLookupByObjectType();
}

void TfrmEditSecLine::SectionChanged(int circumstances)
{
    if (circumstances == ccAfterDialog || circumstances == ccDueToFastFind)
        SetParamLookupByObjectType();
}

// Limits the parameters offered to those for the object the line now describes. An account alone
// asks for type 1; adding a section asks for type 2, so the list changes when either edit does.
void TfrmEditSecLine::SetParamLookupByObjectType()
{
    if (pnlChangeParams->isHidden())
        return;
    ceChangeParam->SetBoundLookup(QStringLiteral("select field_code, name_param, param_type from o93_change_params where "
                                  "change_object_type = :p0"),
                   {CalcParamObjectType(edDepoAccCE->Text(), edSection->Text())});
}

// Reads the chosen parameter's description and switches the value editor to match. Results of the
// previous parameter are reset first, so an empty or unknown code does not inherit its name, type
// or required flag. The steps that can raise, a faulty format or an unsupported type, come before
// ShowParamEditor, so after such an error the editor shown earlier stays in place.
void TfrmEditSecLine::ParamChanged()
{
    if (pnlChangeParams->isHidden())
        return;
    const QString code = ceChangeParam->Text();
    FParamName.clear();
    FIsValueRequired = false;
    FParamType = 0;
    int length = kCodeValueLength;
    if (!code.isEmpty() && DU) {
        auto names = OpenLookup(QStringLiteral("select name_param, is_required from o93_change_params o where "
                                               "o.field_code = :p0"),
                                {code});
        if (!names->IsEmpty()) {
            FParamName = names->FBNS(QStringLiteral("name_param"));
            FIsValueRequired = names->FBNS(QStringLiteral("is_required")) == QLatin1String("Y");
        }
        auto type = OpenLookup(
            QStringLiteral("SELECT param_type, format from o93_change_params where field_code = :p0"), {code});
        if (!type->IsEmpty()) {
            // A blank or non-numeric type becomes 0, because toInt returns 0 when it cannot
            // convert.
            FParamType = type->FBNS(QStringLiteral("param_type")).trimmed().toInt();
            // A format of "C35" gives 35. When no description is found, the default of 120 set
            // above remains.
            length = ParamValueLength(type->FBNS(QStringLiteral("format")));
        }
    }
    for (QWidget* editor : {static_cast<QWidget*>(edNewValueT), static_cast<QWidget*>(edNewValueD),
                            static_cast<QWidget*>(cbNewValueL), static_cast<QWidget*>(ParamValueEdit)})
        SetRequiredColor(editor, FIsValueRequired);
    const TParamValueEditor editor = ParamValueEditorOf(code, FParamType);
    ShowParamEditor(editor, length);
    if (editor == pveCode) {
        // Intermediaries come from their own table and need no bound value; other parameters list
        // only the values stored under their code.
        if (IsIntmParam(code))
            ParamValueEdit->SetBoundLookup(kIntermediariesSql, {});
        else
            ParamValueEdit->SetBoundLookup(kParamValuesSql, {code});
        // The format's length limits an intermediary code only. A value from the parameter's list
        // gets the fixed limit whatever the format says.
        ParamValueEdit->SetMaxLength(IsIntmParam(code) ? length : kCodeValueLength);
    }
}

// Records the editor in FParamEditor, which ParamValueToStore and ControlOf rely on to find the
// value and the control. At most one value editor is shown, and the description with its label
// appears only beside the code editor.
void TfrmEditSecLine::ShowParamEditor(TParamValueEditor editor, int length)
{
    FParamEditor = editor;
    edNewValueT->setVisible(editor == pveText);
    edNewValueD->setVisible(editor == pveDate);
    cbNewValueL->setVisible(false);
    ParamValueEdit->setVisible(editor == pveCode);
    UserValueEdit->setVisible(editor == pveCode);
    if (lbUserValue)
        lbUserValue->setVisible(editor == pveCode);
    // Shortening the limit cuts off text already in the edit, so a stored value is loaded after
    // this, in PrepareShow.
    edNewValueT->setMaxLength(length);
    // Today is offered only in an empty edit; a date already there survives a change of parameter.
    if (editor == pveDate && edNewValueD->IsEmpty())
        edNewValueD->SetDate(QDate::currentDate());
}

// Ties the price priority to the direction. "COLO" makes the priority read-only and empties it in
// the row; "COLI" makes it editable again, unless the whole form is read-only. Without the
// priority panel there is nothing to adjust.
void TfrmEditSecLine::DirectionChanged()
{
    if (pnPriceTypesPriority->isHidden())
        return;
    const QString direction = rgColoColi->Value();
    const bool out = direction == QLatin1String("COLO");
    edPriceTypesPriority->SetReadOnly(out || FRequest.ReadOnly);
    if (out && RowEditing()) {
        // The click is told here before the group writes it: the direction
        // goes into the row first, since emptying the priority shows the row again.
        TField& value = FRequest.Lines->FieldByName(QStringLiteral("field_value"));
        if (value.AsString() != direction)
            value.SetAsString(direction);
        TField& priority = FRequest.Lines->FieldByName(QStringLiteral("price_types_priority"));
        // Clearing is skipped for a field that is already NULL, so the row is not changed
        // needlessly.
        if (!priority.IsNull())
            priority.Clear();
    }
}

void TfrmEditSecLine::DealGroupChanged()
{
    ColourObligation();
    const QString group = edObligationType->Text();
    QString name;
    if (!group.isEmpty() && DU) {
        auto query =
            OpenLookup(QStringLiteral("select name from suo_agreem where in_use = 'Y' and code=:p0 "), {group});
        if (!query->IsEmpty())
            name = query->FBNS(QStringLiteral("name"));
    }
    // Also runs with an empty name, so the text of the previous group disappears when the code is
    // cleared, unknown or no longer in use.
    Edit2->setText(name);
}

// Reference and deal group require each other: filling either colours the other as required, and
// with both empty neither is. A reference of blanks counts as empty. A read-only form is skipped
// so that its colours are not overwritten.
void TfrmEditSecLine::ColourObligation()
{
    if (pnlObligation->isHidden() || FRequest.ReadOnly)
        return;
    SetRequiredColor(edObligationType, !edObligationRef->text().trimmed().isEmpty());
    SetRequiredColor(edObligationRef, !edObligationType->Text().isEmpty());
}

bool TfrmEditSecLine::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edRegNo || watched == edPriceTypesPriority)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys such as arrows and function keys carry no text and pass. Backspace arrives as a
        // single control character, so the key rules have to let it through.
        if (text.size() == 1) {
            const bool allowed = watched == edRegNo ? RegNoKeyAllowed(text.at(0))
                                                    : PriceTypesPriorityKeyAllowed(text.at(0));
            // Returning true consumes the key press, so the edit never receives the character.
            if (!allowed)
                return true;
        }
    }
    return TAbstract_Form::eventFilter(watched, event);
}

QString TfrmEditSecLine::ParamValueToStore() const
{
    switch (FParamEditor) {
    case pveText:
        return edNewValueT->text();
    case pveDate:
        return ParamDateToStored(edNewValueD->Date());
    case pveCode:
        return ParamValueEdit->Text();
    case pveNone:
        break;
    }
    // Without a value editor the answer is the value already in the row, so storing it changes
    // nothing.
    const TDataSet* lines = FRequest.Lines;
    return lines && lines->Active() ? lines->FieldByName(QStringLiteral("field_value")).AsString() : QString();
}

void TfrmEditSecLine::StoreParamValue(const QString& value)
{
    if (!RowEditing())
        return;
    TField& field = FRequest.Lines->FieldByName(QStringLiteral("field_value"));
    // An equal value is not written again, which avoids marking an untouched field as changed.
    if (field.AsString() != value)
        field.SetAsString(value);
}

// Takes one snapshot for the checks, so CheckSecLine needs no access to the controls. ParamValue
// is read here, before the checks hand a value to StoreParamValue.
TSecLineValues TfrmEditSecLine::Values()
{
    TSecLineValues v;
    v.Panels = FRequest.Panels;
    v.Restriction = FQuantityRestriction;
    v.OrderType = OrderType();
    v.DeponentCode = FDeponentCode;
    v.RowEditing = RowEditing();
    v.AccountRequired = edDepoAccCE->Required();
    v.Account = edDepoAccCE->Text();
    v.Section = edSection->Text();
    v.SecCode = edSecCode->Text();
    // Looks the code up afresh rather than relying on the last result. With the panel hidden no
    // lookup is made and the code counts as not found.
    v.SecCodeFound = !pnlSecurityCode->isHidden() && edSecCode->Find();
    v.Direction = pnlColoColi->isHidden() ? QString() : rgColoColi->Value();
    v.Quantity = edSecQuantity->text();
    v.Discount = edDiscount->text();
    v.PriceTypesPriority = edPriceTypesPriority->text();
    v.SectionIdent = SectionIdentCodeEdit->Text();
    v.ObligationRef = edObligationRef->text();
    v.ObligationType = edObligationType->Text();
    v.RegNo = edRegNo->text();
    v.ParamCode = ceChangeParam->Text();
    v.ParamName = FParamName;
    v.ParamValueRequired = FIsValueRequired;
    v.ParamEditor = FParamEditor;
    v.ParamValue = ParamValueToStore();
    // Only the code editor has a lookup that can miss; text and date values always count as found.
    v.ParamValueFound = FParamEditor != pveCode || ParamValueEdit->Find();
    return v;
}

bool TfrmEditSecLine::CheckUniqueKey(const QString& keyFields)
{
    // The leading :: selects the free function, which this member would otherwise hide. Without a
    // dataset there is no other line to clash with, so the key counts as unique.
    return !FRequest.Lines || ::CheckUniqueKey(*FRequest.Lines, keyFields);
}

// Translates a failed check into the widget to focus. For code edits that is the inner line edit,
// and for a parameter value it is the editor now shown, or the parameter code when none is. The
// result is null for slcNone, which BitBtn1Click has to handle.
QWidget* TfrmEditSecLine::ControlOf(TSecLineControl control) const
{
    switch (control) {
    case slcAccount:
        return edDepoAccCE->Edit();
    case slcSecCode:
        return edSecCode->Edit();
    case slcDirection:
        return rgColoColi;
    case slcQuantity:
        return edSecQuantity;
    case slcDiscount:
        return edDiscount;
    case slcPriceTypesPriority:
        return edPriceTypesPriority;
    case slcSection:
        return edSection->Edit();
    case slcSectionIdent:
        return SectionIdentCodeEdit->Edit();
    case slcObligationRef:
        return edObligationRef;
    case slcObligationType:
        return edObligationType->Edit();
    case slcRegNo:
        return edRegNo;
    case slcParamCode:
        return ceChangeParam->Edit();
    case slcParamValue:
        switch (FParamEditor) {
        case pveText:
            return edNewValueT;
        case pveDate:
            return edNewValueD;
        case pveCode:
            return ParamValueEdit->Edit();
        case pveNone:
            break;
        }
        return ceChangeParam->Edit();
    case slcNone:
        break;
    }
    return nullptr;
}

void TfrmEditSecLine::BitBtn1Click()
{
    // Leaving the active control and entering it again posts what it holds.
    if (QWidget* active = focusWidget(); active && active != BitBtn1) {
        // Pressing Enter triggers the default button while the focus stays in an edit, whose last
        // input may not have reached the row. This must therefore happen before Values() reads the
        // controls.
        BitBtn1->setFocus();
        active->setFocus();
    }
    TSecLineCheckHooks hooks;
    hooks.IsActiveSecurity = [](const QString& code) {
        // Without a database connection no security counts as active.
        if (!DU)
            return false;
        const QString sql =
            QStringLiteral("select security_c from Securities where isactive = 'Y' and security_c = :p0");
        return !OpenLookup(sql, {code})->IsEmpty();
    };
    hooks.UniqueKey = [this](const QString& keyFields) { return CheckUniqueKey(keyFields); };
    hooks.Ask = [this](const QString& question) {
        return MsgYesNo(question, this, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    };
    hooks.Inform = [this](const QString& text) { MsgInfo(text, this); };
    hooks.StoreParamValue = [this](const QString& value) { StoreParamValue(value); };
    // The hooks capture this form and are used only during this call. Some act at once, asking,
    // informing or storing the parameter value, so a later check may still fail after the value
    // has been written to the row.
    const std::optional<TSecLineCheckFailure> failure = CheckSecLine(Values(), hooks);
    if (!failure) {
        accept();
        return;
    }
    QWidget* control = ControlOf(failure->Control);
    // A question answered No leaves the text empty: no warning appears, but the focus still moves
    // to the control concerned and the dialog stays open.
    if (!failure->Text.isEmpty())
        MsgWarning(failure->Text, control);
    if (control && control->isEnabled())
        control->setFocus();
}
