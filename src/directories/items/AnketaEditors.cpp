/*
 * Builds the questionnaire editors for natural persons and legal entities in their successive
 * formats and decides which fields each role must fill. Constructors lay out captioned edits
 * through TRows; the later legal forms share one Build steered by layout flags. When a row is
 * bound, the role changes or a relevant field is left, the form gathers the row's values into an
 * input structure, asks a rule function for the required columns and applies the answer as colours
 * or checks. Closing then scans the coloured fields or runs the checks, depending on the form. The
 * derived classes mostly replace single steps of this path.
 */
#include "directories/items/AnketaEditors.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/RecordUtils.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/QueryProxy.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ties a caption to its edit: TRows gives both the same number, and LabelCaption goes from the
// edit's number back to the label.
const char* const kTag = "Tag";
const QString kRu = QStringLiteral("RU");
const QString kAqua = QStringLiteral("background-color: #00FFFF;");

// The directories the code edits look codes up in.
struct TLookup
{
    // Each statement selects the code first and its text second. The strings are UTF-8 literals,
    // hence fromUtf8 where they are used.
    const char* sql;
    const char* caption;
};
const TLookup kServPlaces{"select SERV_PLACE, DESCRIPTION from serv_places", "Места обслуживания"};
const TLookup kClientTypes{"select client_type, Description from client_types", "Типы юридических лиц"};
const TLookup kCountries{"select COUNTRY_CODE, SHORT_NAME from countries", "Страны"};
const TLookup kRegions{"select REGION_CODE, NAME from regions", "Регионы"};
// Offered to natural persons only; the legal entity forms look through the regions of all
// countries.
const TLookup kRussianRegions{"select REGION_CODE, NAME from regions where country_code = 'RU'", "Регионы"};
const TLookup kDocumTypes{"select DOCUM_TYPE, DESCRIPTION from docum_types", "Типы документов"};

// Lays the fields out row by row: each caption becomes a label that carries
// the edit's Tag, and the edit's hint.
class TRows
{
public:
    // The counter is held by reference, so several TRows of one form continue the same numbering
    // and a number stays unique across its pages. The constructor also gives the parent its grid
    // layout, so a widget can take one TRows only. Without an order list the edits are laid out
    // but not collected.
    TRows(QWidget* parent, int& tag, QList<QWidget*>* order = nullptr)
        : m_parent(parent), m_grid(new QGridLayout(parent)), m_tag(tag), m_order(order)
    {
        m_grid->setColumnStretch(1, 1);
    }

    QWidget* Parent() const { return m_parent; }
    QGridLayout* Grid() const { return m_grid; }

    template <class W>
    W* Row(const QString& caption, W* edit, QWidget* beside = nullptr)
    {
        // Incremented before use, so the first number is 1. A label without the property reads as
        // 0 and can therefore never be taken for the caption of an edit.
        const int tag = ++m_tag;
        edit->setProperty(kTag, tag);
        // The hint doubles as the stored caption: later code passes toolTip() as the field's name
        // in checks and error texts.
        edit->setToolTip(caption);
        PageBuilder::GridRow(*m_grid, caption, edit, beside)->setProperty(kTag, tag);
        if (beside)
            beside->setProperty(kTag, tag);
        // The order of these calls becomes the order in which fields are coloured and missing ones
        // are listed.
        if (m_order)
            *m_order << edit;
        return edit;
    }

    TkvbDBEdit* Edit(const QString& caption, const char* column, int maxLength = 254)
    {
        // The object name is made from the column: "INN" gives "ed_INN". Code that finds an edit
        // by name depends on this, and some edits are renamed after their creation.
        const QString field = QString::fromLatin1(column);
        return Row(caption, PageBuilder::TextEdit(m_parent, QStringLiteral("ed_") + field, field, maxLength));
    }

    TDBMemo* Memo(const QString& caption, const char* column)
    {
        const QString field = QString::fromLatin1(column);
        TDBMemo* memo = PageBuilder::Memo(m_parent, QStringLiteral("mm_") + field, field);
        memo->setFixedHeight(48);
        return Row(caption, memo);
    }

    TkvbDBDateEdit* Date(const QString& caption, const char* column)
    {
        const QString field = QString::fromLatin1(column);
        TkvbDBDateEdit* edit = PageBuilder::DateEdit(m_parent, QStringLiteral("ed_") + field, field);
        // The edit draws its calendar button's icon at the size it chooses;
        // the button's own icon size only sets the least size it asks for,
        // which must fit the height the edit gives it.
        for (auto* button : edit->findChildren<QToolButton*>())
            button->setIconSize(QSize(8, 8));
        return Row(caption, edit);
    }

    TDBCodeEdit* Code(const QString& caption, const char* column, const TLookup& lookup, int maxLength = 12)
    {
        const QString field = QString::fromLatin1(column);
        TDBCodeEdit* edit = PageBuilder::BareCodeEdit(m_parent, QStringLiteral("ed_") + field, field, maxLength);
        edit->setMinimumWidth(90);
        edit->SetSQL({QString::fromUtf8(lookup.sql)});
        edit->CaptionDialog = QString::fromUtf8(lookup.caption);
        // The name edit beside the code is tied to the code edit and takes the row's number as
        // well.
        return Row(caption, edit, PageBuilder::NameEdit(m_parent, QString(), edit, 200));
    }

    TDBCheckBox* Check(const QString& caption, const char* column)
    {
        const QString field = QString::fromLatin1(column);
        // The box itself gets an empty text, because its caption stands in the row's label like
        // that of any other edit.
        return Row(caption, PageBuilder::CheckBox(m_parent, QStringLiteral("cb_") + field, QString(), field,
                                                  QStringLiteral("Y"), QStringLiteral("N")));
    }

private:
    QWidget* m_parent;
    QGridLayout* m_grid;
    int& m_tag;
    QList<QWidget*>* m_order;
};

void OnExit(QLineEdit* edit, QObject* context, std::function<void()> handler)
{
    // The signal comes on Enter as well as on leaving the edit, so a handler may run twice for one
    // entry and has to bear that. The connection ends when the context object is destroyed.
    QObject::connect(edit, &QLineEdit::editingFinished, context, std::move(handler));
}

// The clearing client's flag and code, shown and not edited.
QWidget* ClearingPanel(QWidget* parent, int& tag, TDBCheckBox*& member, TDBMemo*& law)
{
    auto* panel = new QGroupBox(QStringLiteral("Код клиента участника клиринга"), parent);
    panel->setObjectName(QStringLiteral("pnClearing"));
    // No order list is passed, so these two controls are not collected here; a form that scans its
    // fields has to add them itself.
    TRows rows(panel, tag);
    member = rows.Check(QStringLiteral("Клиент участника клиринга"), "clr_client_member");
    law = rows.Memo(QStringLiteral("Код клиента участника клиринга"), "Client_Law");
    return panel;
}

// The label's caption for the Tag (first in creation order), "&" removed.
QString LabelCaption(const QWidget& form, int tag)
{
    // text() returns a copy, so removing the "&" leaves the label on the form unchanged. When no
    // label carries the number, the caption is empty.
    for (QLabel* label : form.findChildren<QLabel*>())
        if (label->property(kTag).toInt() == tag)
            return label->text().remove(QLatin1Char('&'));
    return {};
}

// The columns whose required colour or check the rules decide.
QStringList LegalManaged()
{
    // One list serves several formats: kpp, kio and the clearing columns are named although not
    // each layout has an edit for them.
    return {"person_code", "SERV_PLACE", "NAME",      "SHORT_NAME", "LATIN_NAME", "full_latin_name",
            "CLIENT_TYP",  "COUNTRY_C",  "REGION_C",  "NUM_REG",    "SECTOR_C",   "INN",
            "IIN",         "kpp",        "kio",       "OWN_BIC",    "ogrn_code",  "ogrn_date",
            "regist_ogrn", "REGIST_ORG", "REGISTR_C", "REGIST_DAT", "LICENSE_N",  "LICENSE_D",
            "LICENSE_O",   "JURY_ADDR",  "POST_ADDR", "TELEPHONE",  "COR_RUR",    "cor_name",
            "BANK_NAME",   "CORR_BANK",  "BIC",       "bank_city",  "cor_inn",    "Client_Law"};
}

QStringList PersonManaged()
{
    return {"person_code", "NAME",      "SHORT_NAME", "COUNTRY_C", "REGION_C", "DOCUM_TYPE", "DOCUM_SER",
            "NUM_REG",     "RAT_O_DATE", "WHO_R_OUT", "REGIST_DAT", "INN",     "IIN",        "JURY_ADDR",
            "POST_ADDR",   "SERV_PLACE", "COR_RUR",   "Client_Law"};
}

void SetColour(QWidget* control, bool required)
{
    // A code edit keeps the required state itself. Any other control gets the colour as a style
    // sheet and the state as a property, because IsColoured must be able to read it back. Setting
    // one without the other would make the colour and the scan disagree.
    if (auto* code = qobject_cast<TDBCodeEdit*>(control)) {
        code->SetRequired(required);
        return;
    }
    control->setStyleSheet(required ? kAqua : QString());
    control->setProperty("anketRequired", required);
}

bool IsColoured(const QWidget* control)
{
    if (const auto* code = qobject_cast<const TDBCodeEdit*>(control))
        return code->Required();
    // A control that was never coloured lacks the property, which reads as false.
    return control->property("anketRequired").toBool();
}

QString ColumnOf(const QWidget* control)
{
    // The cast goes sideways from the widget to the data interface, so a control that is not bound
    // to a column yields an empty name and is left out of the scan.
    const auto* data = dynamic_cast<const IDataControl*>(control);
    return data ? data->DataField() : QString();
}

// The scan over the controls in creation order: enabled, coloured, empty.
QString ScanControls(const QWidget& form, const QList<QWidget*>& controls,
                     const std::function<QString(const QString&)>& text)
{
    QStringList captions;
    for (QWidget* control : controls) {
        const QString column = ColumnOf(control);
        // A disabled control is passed over even when coloured, since the user could not fill it.
        if (column.isEmpty() || !control->isEnabled() || !IsColoured(control))
            continue;
        // The value is taken through the given function, which the callers point at the row, and
        // not from the control's own text.
        if (!text(column).isEmpty())
            continue;
        captions << LabelCaption(form, control->property(kTag).toInt());
    }
    return RequiredFieldsText(captions);
}

} // namespace

// ---------------------------------------------------------------------------
// Natural persons

TfrmDirectoryItemAnketaI::TfrmDirectoryItemAnketaI(QWidget* parent) : TfrmDirectoryItemAnketa(parent)
{
    setWindowTitle(QStringLiteral("Анкета физического лица"));
    // One counter runs through all the TRows of this constructor. Inserting a row moves the later
    // numbers, which does no harm as long as nothing refers to a number directly.
    int tag = 0;
    pcMain = new QTabWidget(pnBody);
    Body()->addWidget(pcMain);

    auto* general = new QWidget(pcMain);
    pcMain->addTab(general, QStringLiteral("Общие"));
    auto* generalLayout = new QVBoxLayout(general);

    // The service place has a panel of its own, so that the later formats can hide the caption,
    // the code and the name in one step.
    pnServPlace = new QWidget(general);
    pnServPlace->setObjectName(QStringLiteral("pnServPlace"));
    TRows serv(pnServPlace, tag);
    serv.Grid()->setContentsMargins(0, 0, 0, 0);
    edServPlace = serv.Code(QStringLiteral("Место обслуживания"), "SERV_PLACE", kServPlaces, 1);
    generalLayout->addWidget(pnServPlace);

    auto* main = new QWidget(general);
    generalLayout->addWidget(main);
    TRows rows(main, tag);
    rows.Grid()->setContentsMargins(0, 0, 0, 0);
    edPersonCode = rows.Edit(QStringLiteral("Код депонента"), "person_code", 12);
    // The questionnaire page of an order finds this edit by its name and binds it to its own column.
    edPersonCode->setObjectName(QStringLiteral("DBEdit29"));
    edName = rows.Edit(QStringLiteral("Фамилия, Имя, Отчество"), "NAME", 254);
    edShortName = rows.Edit(QStringLiteral("Фамилия, И.О."), "SHORT_NAME", 30);
    edCountry = rows.Code(QStringLiteral("Гражданство"), "COUNTRY_C", kCountries, 3);
    edRegion = rows.Code(QStringLiteral("Регион"), "REGION_C", kRussianRegions, 4);
    rows.Date(QStringLiteral("Дата рождения"), "REGIST_DAT");
    edDocumType = rows.Code(QStringLiteral("Тип документа"), "DOCUM_TYPE", kDocumTypes, 1);
    edDocumSer = rows.Edit(QStringLiteral("Серия документа"), "DOCUM_SER", 10);
    edNumReg = rows.Edit(QStringLiteral("Номер документа"), "NUM_REG", 35);
    rows.Date(QStringLiteral("Дата выдачи"), "RAT_O_DATE");
    edWhoROut = rows.Edit(QStringLiteral("Орган, выдавший документ"), "WHO_R_OUT", 254);
    edInn = rows.Edit(QStringLiteral("ИНН"), "INN", 12);
    edIin = rows.Edit(QStringLiteral("ИИН"), "IIN", 12);
    rows.Edit(QStringLiteral("Адрес по регистрации"), "JURY_ADDR", 254);
    rows.Edit(QStringLiteral("Адрес места жительства"), "POST_ADDR", 254);
    rows.Edit(QStringLiteral("Телефон"), "TELEPHONE", 60);
    rows.Edit(QStringLiteral("Факс"), "FAX", 60);
    rows.Edit(QStringLiteral("Электронная почта"), "E_MAIL", 60);
    rows.Edit(QStringLiteral("Дополнительная информация"), "comments", 254);

    pnClearing = ClearingPanel(general, tag, cbClrClientMember, mmClientLaw);
    // The panel is created in each natural person form and hidden, so its pointers are valid
    // everywhere; the clearing forms only have to show it.
    pnClearing->setVisible(false);
    generalLayout->addWidget(pnClearing);
    generalLayout->addStretch(1);

    tsPayments = new QWidget(pcMain);
    pcMain->addTab(tsPayments, QStringLiteral("Платежные реквизиты"));
    TRows pay(tsPayments, tag);
    edCorRur = pay.Edit(QStringLiteral("Рублевый счет"), "COR_RUR", 35);
    pay.Edit(QStringLiteral("Банк"), "BANK_NAME", 120);
    edCorrBank = pay.Edit(QStringLiteral("Корр. счет банка"), "CORR_BANK", 35);
    pay.Edit(QStringLiteral("БИК"), "BIC", 11);
    // These columns are displayed but cannot be edited. The first entry spells out std::pair so
    // that the type of the whole list can be deduced from it.
    for (const auto& [caption, column] :
         {std::pair{"Наименование РКЦ", "MRC_NAME"}, {"Корр. счет филиала", "CORR_FIL"},
          {"Валютный счет", "COR_VAL"}, {"Банк (валюта)", "FC_BANK_N"}, {"РКЦ (валюта)", "FC_MRC_N"},
          {"Корр. счет филиала (валюта)", "FC_CORR_F"}, {"Корр. счет банка (валюта)", "FC_CORR_B"},
          {"БИК (валюта)", "FC_BIC"}})
        pay.Edit(QString::fromUtf8(caption), column, 35)->setEnabled(false);
    // The empty last row takes the spare height, which keeps the fields together at the top of the
    // page.
    pay.Grid()->setRowStretch(pay.Grid()->rowCount(), 1);

    edCountry->OnCodeChange = [this](QObject*, TChangeCircumstances) { CountryChanged(); };
    // Only the user's choice moves the person: a region picked in the lookup,
    // or typed and found there; showing the row's region does not.
    edRegion->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        // A code typed and left without a name was not found in the lookup, so it does not touch
        // the citizenship.
        if (circumstances == ccAfterDialog || (circumstances == ccOnExit && !edRegion->NameStr().isEmpty()))
            RegionChanged();
    };
    // The kind of document is one of the inputs of the role's rules, so a new kind needs the
    // required fields worked out again.
    edDocumType->OnCodeChange = [this](QObject*, TChangeCircumstances) {
        if (State() == ovsPresent)
            UpdateRoleChecks();
    };
    OnExit(edDocumSer, this, [this] { NormalizeSeries(); });
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edInn), static_cast<QLineEdit*>(edIin)})
        OnExit(edit, this, [this] {
            if (State() == ovsPresent)
                UpdateInnChecks();
        });
}

TfrmDirectoryItemAnketaI::~TfrmDirectoryItemAnketaI() = default;

bool TfrmDirectoryItemAnketaI::IsResident()
{
    return IsResidentCountryText(FieldText(QStringLiteral("COUNTRY_C")));
}

void TfrmDirectoryItemAnketaI::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    Checks().AddCheck(QStringLiteral("INN"), edInn->toolTip(), ctOnlyNumerals);
    // The IIN is only checked below version 4; from the fourth format on it is not asked for.
    if (FormatVersion() < 4)
        Checks().AddCheck(QStringLiteral("IIN"), edIin->toolTip(), ctOnlyNumerals);
    // The two accounts must have 20 characters only where the form says so, although the edits
    // themselves may accept 35.
    if (ChecksAccountLengths()) {
        Checks().AddCheck(QStringLiteral("COR_RUR"), edCorRur->toolTip(), 20);
        Checks().AddCheck(QStringLiteral("CORR_BANK"), edCorrBank->toolTip(), 20);
    }
    // Runs at the end, so that the role's required fields are added to a collection that already
    // holds the fixed checks.
    UpdateRoleChecks();
}

void TfrmDirectoryItemAnketaI::SetPersonType(TAnketPersonType PersonType, TAnketType AnketType)
{
    // The base class has to take the new role first, because UpdateRoleChecks reads it from
    // FPersonType.
    TfrmDirectoryItemAnketa::SetPersonType(PersonType, AnketType);
    UpdateRoleChecks();
}

void TfrmDirectoryItemAnketaI::UpdateRoleChecks()
{
    TAnketIRoleInput input;
    input.Version = FormatVersion();
    input.Clearing = Clearing();
    input.Resident = IsResident();
    input.DocType = FieldText(QStringLiteral("DOCUM_TYPE"));
    input.Inn = FieldText(QStringLiteral("INN"));
    input.Iin = FieldText(QStringLiteral("IIN"));
    // The whole managed list goes along with the required part of it, so that a column which has
    // stopped being required can lose its mark. All inputs come from the row, so a value typed but
    // not yet stored does not count.
    SetRequiredFields(PersonManaged(), AnketaIRequiredFields(FPersonType, input));
}

void TfrmDirectoryItemAnketaI::UpdateInnChecks()
{
    // The INN rule is part of the role's required set.
    UpdateRoleChecks();
}

void TfrmDirectoryItemAnketaI::ApplyRegionRule()
{
    // The leading "::" calls the free rule function; without it the name would mean this method.
    // The rule gets the residence and the present region and returns the region to store and
    // whether it may be edited.
    const TRegionRule rule = ::ApplyRegionRule(IsResident(), FieldText(QStringLiteral("REGION_C")));
    // The row is written without going through the edit, so the edit has to be told to show the
    // new value, and only if the write succeeded.
    if (rule.Changed && SetFieldText(QStringLiteral("REGION_C"), rule.Region))
        edRegion->DataChange();
    edRegion->setEnabled(rule.RegionEnabled);
    // Needed even when the region stays as it was: a new country changes the residence, on which
    // the required fields depend.
    UpdateInnChecks();
}

void TfrmDirectoryItemAnketaI::FormShow()
{
    TfrmDirectoryItemAnketa::FormShow();
    // CountryChanged applies the rule only to a row that is present, so the state the form opens
    // with is settled here.
    ApplyRegionRule();
}

void TfrmDirectoryItemAnketaI::CountryChanged()
{
    if (State() == ovsPresent)
        ApplyRegionRule();
}

void TfrmDirectoryItemAnketaI::RegionChanged()
{
    const QString region = FieldText(QStringLiteral("REGION_C"));
    const QString country = FieldText(QStringLiteral("COUNTRY_C"));
    const QString wanted = CountryAfterRegion(region, country);
    // The country is written only if the region demands another one. When both already agree,
    // nothing is written and the row does not become changed.
    if (wanted != country && SetFieldText(QStringLiteral("COUNTRY_C"), wanted))
        edCountry->DataChange();
}

void TfrmDirectoryItemAnketaI::NormalizeSeries()
{
    TDataSet* ds = DataSource()->DataSet();
    // The edit can also be left while the row is only being browsed; normalizing the series then
    // would start an edit nobody asked for.
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert))
        return;
    const QString series = edDocumSer->text();
    const QString normal = NormalizeDocSeries(series);
    if (normal != series && SetFieldText(QStringLiteral("DOCUM_SER"), normal))
        edDocumSer->DataChange();
}

void TfrmDirectoryItemAnketaI::CheckTextLengths()
{
    for (auto* edit : findChildren<TkvbDBEdit*>()) {
        // The limit comes from each edit, so a format that calls setMaxLength in its constructor
        // changes this check as well: with WHO_R_OUT set to 120, a text there is measured against
        // 120 and not 254.
        const QString error = TextLengthError(edit->text(), edit->maxLength());
        if (!error.isEmpty())
            ReportError(edit, error);
    }
}

TfrmDirectoryItemAnketaIV2::TfrmDirectoryItemAnketaIV2(QWidget* parent) : TfrmDirectoryItemAnketaI(parent)
{
    edIin->setEnabled(false);
    // Narrows both accounts from 35 to 20 characters, the same length SetChecks demands where
    // account lengths are checked.
    edCorRur->setMaxLength(20);
    edCorrBank->setMaxLength(20);
}

void TfrmDirectoryItemAnketaIV2::ValueChecks()
{
    // The tests do not depend on one another and none returns early, so one pass can report
    // several faults.
    if (!FieldText(QStringLiteral("INN")).isEmpty() && !FieldText(QStringLiteral("IIN")).isEmpty())
        ReportError(edIin, QStringLiteral(
                               "Значения полей \"КОД ИНН\" и \"КОД ИИН\" не могут быть заполнены одновременно."));
    const QString docType = DocTypeForRoleError(FPersonType, FieldText(QStringLiteral("DOCUM_TYPE")));
    if (!docType.isEmpty())
        ReportError(edDocumType, docType);
    const QString account = FieldText(QStringLiteral("COR_RUR"));
    // Two empty accounts are equal as well, so the comparison only counts when the first is
    // filled.
    if (!account.isEmpty() && account == FieldText(QStringLiteral("CORR_BANK")))
        ReportError(edCorRur, QStringLiteral("Значения \"%1\" и \"%2\" не должны совпадать")
                                  .arg(edCorRur->toolTip(), edCorrBank->toolTip()));
}

TfrmDirectoryItemAnketaIV3::TfrmDirectoryItemAnketaIV3(QWidget* parent) : TfrmDirectoryItemAnketaIV2(parent)
{
    // From the fourth format the short name and the IIN are not asked for, and
    // the settlement requisites are not kept here.
    edShortName->setMaxLength(30);
    for (QWidget* w : {static_cast<QWidget*>(edShortName), static_cast<QWidget*>(edIin)}) {
        w->setVisible(false);
        // The caption is a separate label, found by its buddy; hiding the edit alone would leave
        // the caption standing.
        for (QLabel* label : findChildren<QLabel*>())
            if (label->buddy() == w)
                label->setVisible(false);
    }
    // The tab is hidden, not removed: its edits live on, and SetChecks still reads the hints of
    // edCorRur and edCorrBank.
    pcMain->setTabVisible(pcMain->indexOf(tsPayments), false);
}

TfrmDirectoryItemAnketaIV4::TfrmDirectoryItemAnketaIV4(QWidget* parent) : TfrmDirectoryItemAnketaIV3(parent)
{
    pnServPlace->setVisible(false);
    edPersonCode->setEnabled(false);
    edWhoROut->setMaxLength(120);
}

// Replaces the inherited checks and does not extend them: this format tests the lengths of the
// texts only, not the INN against the IIN, nor the two accounts.
void TfrmDirectoryItemAnketaIV4::ValueChecks()
{
    CheckTextLengths();
}

TfrmDirectoryItemAnketaIClr1::TfrmDirectoryItemAnketaIClr1(QWidget* parent) : TfrmDirectoryItemAnketaIV3(parent)
{
    // The base constructor made the panel and hid it. Here it appears, with both of its fields
    // locked, as they are for display only.
    pnClearing->setVisible(true);
    cbClrClientMember->setEnabled(false);
    mmClientLaw->setEnabled(false);
}

void TfrmDirectoryItemAnketaIClr1::DisableControlsForClearing()
{
    cbClrClientMember->SetReadOnly(true);
    mmClientLaw->setReadOnly(true);
    cbClrClientMember->setEnabled(false);
    mmClientLaw->setEnabled(false);
}

void TfrmDirectoryItemAnketaIClr1::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemAnketaIV3::SetChecks(DataSet);
    // Runs after the inherited checks, so that the clearing fields end up locked whatever was done
    // to them before. The call is virtual, and a derived form can lock more.
    DisableControlsForClearing();
}

TfrmDirectoryItemAnketaIClr2::TfrmDirectoryItemAnketaIClr2(QWidget* parent) : TfrmDirectoryItemAnketaIClr1(parent)
{
    edWhoROut->setMaxLength(120);
    // The region follows every change of the country, not only its leaving.
    edCountry->SetOnChange([this] {
        if (State() == ovsPresent)
            ApplyRegionRule();
    });
}

// Reached through the SetChecks of the parent class, so the service place and the code are locked
// each time the checks are built, and not by the constructor.
void TfrmDirectoryItemAnketaIClr2::DisableControlsForClearing()
{
    TfrmDirectoryItemAnketaIClr1::DisableControlsForClearing();
    pnServPlace->setVisible(false);
    edPersonCode->setEnabled(false);
}

void TfrmDirectoryItemAnketaIClr2::ValueChecks()
{
    // The kind of document is judged together with the citizenship. The inherited value checks are
    // not called; the text lengths are added instead.
    const QString docType =
        ClearingDocTypeError(FieldText(QStringLiteral("COUNTRY_C")), FieldText(QStringLiteral("DOCUM_TYPE")));
    if (!docType.isEmpty())
        ReportError(edDocumType, docType);
    CheckTextLengths();
}

// ---------------------------------------------------------------------------
// Legal entity, first format

TfrmDirectoryItemAnketaJ::TfrmDirectoryItemAnketaJ(QWidget* parent) : TfrmDirectoryItemAnketa(parent)
{
    setWindowTitle(QStringLiteral("Анкета юридического лица"));
    int tag = 0;
    pcMain = new QTabWidget(pnBody);
    Body()->addWidget(pcMain);
    auto* general = new QWidget(pcMain);
    pcMain->addTab(general, QStringLiteral("Общие"));
    // Passing m_fields collects the edits of both pages in creation order; RefreshColors colours
    // that list and ScanRequired goes through it.
    TRows rows(general, tag, &m_fields);
    rows.Edit(QStringLiteral("Код депонента"), "person_code", 12)->setObjectName(QStringLiteral("DBEdit29"));
    rows.Code(QStringLiteral("Место обслуживания"), "SERV_PLACE", kServPlaces, 1);
    mmName = rows.Memo(QStringLiteral("Полное наименование"), "NAME");
    // Tab leaves the memo instead of entering a tab character, and the event filter below takes
    // Enter away, so typing keeps the name on one line.
    mmName->setTabChangesFocus(true);
    mmName->installEventFilter(this);
    rows.Edit(QStringLiteral("Краткое наименование"), "SHORT_NAME", 30);
    rows.Edit(QStringLiteral("Наименование на иностранном языке"), "LATIN_NAME", 254);
    rows.Edit(QStringLiteral("Организационно-правовая форма"), "ORG_FORM", 120);
    rows.Code(QStringLiteral("Тип юридического лица"), "CLIENT_TYP", kClientTypes, 2);
    edCountry = rows.Code(QStringLiteral("Страна"), "COUNTRY_C", kCountries, 3);
    edRegion = rows.Code(QStringLiteral("Регион"), "REGION_C", kRegions, 4);
    edNumReg = rows.Edit(QStringLiteral("Код ОКПО"), "NUM_REG", 8);
    edSectorC = rows.Edit(QStringLiteral("Код ОКОНХ"), "SECTOR_C", 5);
    edInn = rows.Edit(QStringLiteral("ИНН"), "INN", 12);
    edIin = rows.Edit(QStringLiteral("ИИН"), "IIN", 12);
    edOwnBic = rows.Edit(QStringLiteral("БИК кредитной организации"), "OWN_BIC", 11);
    rows.Edit(QStringLiteral("Номер лицензии"), "LICENSE_N", 35);
    rows.Date(QStringLiteral("Дата лицензии"), "LICENSE_D");
    rows.Edit(QStringLiteral("Орган, выдавший лицензию"), "LICENSE_O", 120);
    rows.Edit(QStringLiteral("Регистрационный номер"), "REGISTR_C", 35);
    rows.Date(QStringLiteral("Дата регистрации"), "REGIST_DAT");
    rows.Edit(QStringLiteral("Регистрирующий орган"), "REGIST_ORG", 120);
    rows.Edit(QStringLiteral("Адрес места нахождения"), "JURY_ADDR", 254);
    rows.Edit(QStringLiteral("Почтовый адрес"), "POST_ADDR", 254);
    rows.Edit(QStringLiteral("Телефон"), "TELEPHONE", 60);
    rows.Edit(QStringLiteral("Факс"), "FAX", 60);
    rows.Edit(QStringLiteral("Электронная почта"), "E_MAIL", 60);
    edSwift = rows.Edit(QStringLiteral("Код BIC/BEI"), "SWIFT", 11);

    auto* payments = new QWidget(pcMain);
    pcMain->addTab(payments, QStringLiteral("Платежные реквизиты"));
    TRows pay(payments, tag, &m_fields);
    // One entry for each column, with its own length: 35 for accounts, 120 for names and 11 for
    // the bank codes. The pages share the counter, so these numbers follow those of the first
    // page.
    for (const auto& [caption, column, length] :
         {std::tuple{"Рублевый счет", "COR_RUR", 35}, {"Банк", "BANK_NAME", 120}, {"Наименование РКЦ", "MRC_NAME", 120},
          {"Корр. счет банка", "CORR_BANK", 35}, {"Корр. счет филиала", "CORR_FIL", 35}, {"БИК", "BIC", 11},
          {"Валютный счет", "COR_VAL", 35}, {"Банк (валюта)", "FC_BANK_N", 120}, {"РКЦ (валюта)", "FC_MRC_N", 120},
          {"Корр. счет филиала (валюта)", "FC_CORR_F", 35}, {"Корр. счет банка (валюта)", "FC_CORR_B", 35},
          {"БИК (валюта)", "FC_BIC", 11}})
        pay.Edit(QString::fromUtf8(caption), column, length);
    pay.Grid()->setRowStretch(pay.Grid()->rowCount(), 1);

    OnExit(edSwift, this, [this] {
        const QString swift = edSwift->text();
        // The completed code is stored only if it differs from what was typed, so leaving the edit
        // does not by itself change the row.
        const QString full = CompleteSwift(swift);
        if (full != swift && SetFieldText(QStringLiteral("SWIFT"), full))
            edSwift->DataChange();
    });
    edCountry->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        // Waits until the edit is left; half-typed codes would switch the region on and off with
        // each key.
        if (circumstances == ccOnExit && State() == ovsPresent)
            ApplyRegionRule();
    };
    edRegion->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        // Stricter than the form for natural persons: only a region picked in the dialog moves the
        // country, not one typed by hand.
        if (circumstances != ccAfterDialog)
            return;
        const QString country = FieldText(QStringLiteral("COUNTRY_C"));
        const QString wanted = CountryAfterRegion(FieldText(QStringLiteral("REGION_C")), country);
        if (wanted != country && SetFieldText(QStringLiteral("COUNTRY_C"), wanted))
            edCountry->DataChange();
    };
    // Both numbers are inputs of the required field rules, so leaving either one recolours the
    // form.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edInn), static_cast<QLineEdit*>(edIin)})
        OnExit(edit, this, [this] { RefreshColors(); });
}

TfrmDirectoryItemAnketaJ::~TfrmDirectoryItemAnketaJ() = default;

bool TfrmDirectoryItemAnketaJ::IsResident()
{
    return IsResidentCountryText(FieldText(QStringLiteral("COUNTRY_C")));
}

void TfrmDirectoryItemAnketaJ::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemAnketa::SetDataSet(DataSet);
    // The rules read the row, so the colours can only be worked out after the base class has bound
    // it.
    RefreshColors();
}

void TfrmDirectoryItemAnketaJ::SetPersonType(TAnketPersonType PersonType, TAnketType AnketType)
{
    TfrmDirectoryItemAnketa::SetPersonType(PersonType, AnketType);
    RefreshColors();
}

void TfrmDirectoryItemAnketaJ::RefreshColors()
{
    TAnketJ1Input input;
    input.Resident = IsResident();
    input.ClientType = FieldText(QStringLiteral("CLIENT_TYP"));
    input.Inn = FieldText(QStringLiteral("INN"));
    input.Iin = FieldText(QStringLiteral("IIN"));
    // Kept in a member besides being applied. No checks are registered here; in this format the
    // colours themselves are what ScanRequired later goes by.
    m_required = AnketaJ1RequiredFields(FPersonType, input);
    for (QWidget* control : m_fields)
        SetColour(control, m_required.contains(ColumnOf(control), Qt::CaseInsensitive));
}

void TfrmDirectoryItemAnketaJ::ApplyRegionRule()
{
    const TRegionRule rule = ::ApplyRegionRule(IsResident(), FieldText(QStringLiteral("REGION_C")));
    if (rule.Changed && SetFieldText(QStringLiteral("REGION_C"), rule.Region))
        edRegion->DataChange();
    edRegion->setEnabled(rule.RegionEnabled);
    // The colours are renewed even if the region did not change, because the country behind the
    // residence may have.
    RefreshColors();
}

void TfrmDirectoryItemAnketaJ::FormShow()
{
    TfrmDirectoryItemAnketa::FormShow();
    ApplyRegionRule();
}

bool TfrmDirectoryItemAnketaJ::ScanRequired(QString& Text) const
{
    Text = ScanControls(*this, m_fields, [this](const QString& column) { return FieldText(column); });
    // True means that nothing is missing; otherwise Text holds the question for the user.
    return Text.isEmpty();
}

bool TfrmDirectoryItemAnketaJ::eventFilter(QObject* watched, QEvent* event)
{
    // The name is one paragraph: Enter does not break it.
    if (watched == mmName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The main Enter key and the one on the numeric pad have different codes, and both are
        // swallowed before the memo sees them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return TfrmDirectoryItemAnketa::eventFilter(watched, event);
}

bool TfrmDirectoryItemAnketaJ::FormCloseQuery(int& result)
{
    // A refusal by the base class is final, so none of the questions below is asked.
    if (!TfrmDirectoryItemAnketa::FormCloseQuery(result))
        return false;
    QString scan;
    // With required fields missing the answer decides alone: Yes goes back to the form, No closes
    // it, and the questions below are not reached.
    if (result == QDialog::Accepted && !ScanRequired(scan))
        return !MsgYesNo(scan);
    const struct
    {
        TkvbDBEdit* edit;
    } digits[] = {{edNumReg}, {edSectorC}, {edInn}, {edIin}, {edOwnBic}};
    for (const auto& d : digits) {
        if (!OnlyDigits(d.edit->text().trimmed())) {
            // The five edits stand on the first page, which must be in front before the message
            // can point at one of them.
            pcMain->setCurrentIndex(0);
            if (MsgYesNo(QStringLiteral("Значения полей \"КОД ОКПО\", \"КОД ОКОНХ\", \"КОД ИНН\", \"КОД ИИН\", "
                                        "\"Бик кр.орг.\"\rдолжны содержать только цифры. Исправить?"),
                         d.edit))
                return false;
            // The question names all five fields at once, so it is asked for the first bad one and
            // then not again. With letters in both the OKPO and the INN the user sees one message.
            break;
        }
    }
    // Holds for the client role only; in other roles both numbers may stand side by side.
    if (FPersonType == ptClient && !edInn->text().trimmed().isEmpty() && !edIin->text().trimmed().isEmpty()) {
        if (MsgYesNo(QStringLiteral("Значения полей \"КОД ИНН\" и \"КОД ИИН\" \rне могут быть заполнены "
                                    "одновременно. \rИсправить?"),
                     edIin))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Legal entity, later formats

TfrmDirectoryItemAnketaV2::TfrmDirectoryItemAnketaV2(QWidget* parent) : TfrmDirectoryItemAnketa(parent)
{
    setWindowTitle(QStringLiteral("Анкета юридического лица"));
}

TfrmDirectoryItemAnketaV2::~TfrmDirectoryItemAnketaV2() = default;

bool TfrmDirectoryItemAnketaV2::IsResident()
{
    TDataSet* ds = DataSource()->DataSet();
    // Without an open row the person counts as foreign. The code is compared exactly after
    // trimming, so "RU " is resident and "ru" is not.
    if (!ds || !ds->Active())
        return false;
    TField* field = ds->FindField(QStringLiteral("country_c"));
    return field && field->AsString().trimmed() == kRu;
}

void TfrmDirectoryItemAnketaV2::SetPersonType(TAnketPersonType PersonType, TAnketType AnketType)
{
    TfrmDirectoryItemAnketa::SetPersonType(PersonType, AnketType);
    // A blank country becomes "RU" before the colours are worked out, because the residence
    // decides which fields are required. If the row cannot be written, it stays blank.
    if (FieldText(QStringLiteral("country_c")).isEmpty() && SetFieldText(QStringLiteral("country_c"), kRu))
        edCountry->DataChange();
    RefreshColors();
}

void TfrmDirectoryItemAnketaV2::Build(const TLayout& layout)
{
    // Creates the whole page and is meant to run once, from the constructor of the class that
    // knows its layout; a second call would add a second page. The kpp flag brings the KPP and
    // narrower numbers, kio the KIO and shorter names without licence and IIN, ruble2 the frame
    // with payment details, and clearing the clearing panel. Controls tied to a flag exist only if
    // that flag is set.
    int tag = 0;
    auto* page = new QWidget(pnBody);
    Body()->addWidget(page);
    // The person on the left, registration, addresses and money on the right.
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QWidget(page);
    auto* right = new QWidget(page);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    left->setMinimumWidth(620);
    right->setMinimumWidth(600);
    columns->addWidget(left, 1);
    columns->addWidget(right, 1);
    TRows rows(left, tag, &m_fields);
    glMain = rows.Grid();
    glMain->setContentsMargins(0, 0, 0, 0);
    // The boxes stack in the right column in the order of the calls, so moving a call moves the
    // box.
    auto group = [&](const QString& title) {
        auto* box = new QGroupBox(title, right);
        rightLayout->addWidget(box);
        return box;
    };
    rows.Edit(QStringLiteral("Код депонента"), "person_code", 12)->setObjectName(QStringLiteral("DBEdit29"));
    rows.Code(QStringLiteral("Место обслуживания"), "SERV_PLACE", kServPlaces, 1);
    mmName = rows.Memo(QStringLiteral("Полное наименование"), "NAME");
    edShortName = rows.Edit(QStringLiteral("Краткое наименование"), "SHORT_NAME", layout.kio ? 120 : 30);
    edLatinName = rows.Edit(QStringLiteral("Краткое наименование на иностранном языке"), "LATIN_NAME",
                            layout.kio ? 120 : 254);
    edFullLatinName =
        rows.Edit(QStringLiteral("Полное наименование на иностранном языке"), "full_latin_name", 254);
    {
        auto* orgForm = new TkvbDBEdit(left);
        orgForm->setObjectName(QStringLiteral("ed_ORG_FORM"));
        orgForm->SetDataSource(nullptr, QStringLiteral("ORG_FORM"));
        orgForm->setMaxLength(120);
        cbOrgForm = new QComboBox(left);
        cbOrgForm->setObjectName(QStringLiteral("cbOrgForm"));
        cbOrgForm->setMinimumWidth(90);
        rows.Row(QStringLiteral("Организационно-правовая форма"), orgForm, cbOrgForm);
        // The signal comes only when the user picks an entry, so filling the list in SetDataSet
        // writes nothing. The edit stays free for a form that is not in the list.
        connect(cbOrgForm, &QComboBox::activated, this, [this, orgForm](int index) {
            if (index >= 0 && SetFieldText(QStringLiteral("ORG_FORM"), cbOrgForm->itemText(index)))
                orgForm->DataChange();
        });
    }
    edClientTyp = rows.Code(QStringLiteral("Тип юридического лица"), "CLIENT_TYP", kClientTypes, 2);
    edCountry = rows.Code(QStringLiteral("Страна"), "COUNTRY_C", kCountries, 3);
    edRegion = rows.Code(QStringLiteral("Регион"), "REGION_C", kRegions, 4);
    // Three layouts, two lengths: kpp without kio gives 8, while neither flag or both give 10. The
    // length check of 8 in the third format relies on this.
    edNumReg = rows.Edit(QStringLiteral("Код ОКПО"), "NUM_REG", layout.kpp && !layout.kio ? 8 : 10);
    rows.Edit(QStringLiteral("Код ОКВЭД"), "SECTOR_C", 8);
    // The layouts with a KPP allow 10 digits; the plain one leaves room for 12.
    edInn = rows.Edit(QStringLiteral("ИНН"), "INN", layout.kpp ? 10 : 12);
    edIin = rows.Edit(QStringLiteral("ИИН"), "IIN", 12);
    if (layout.kpp) {
        edKpp = rows.Edit(QStringLiteral("КПП"), "kpp", 9);
        InstallNumericKeyFilter(edKpp);
    }
    if (layout.kio)
        edKio = rows.Edit(QStringLiteral("КИО"), "kio", 5);
    edOwnBic = rows.Edit(QStringLiteral("БИК кредитной организации"), "OWN_BIC", 9);
    rows.Edit(QStringLiteral("Код BIC/BEI"), "SWIFT", 11);
    edLicenseN = rows.Edit(QStringLiteral("Номер лицензии"), "LICENSE_N", 35);
    auto* licenseD = rows.Date(QStringLiteral("Дата лицензии"), "LICENSE_D");
    auto* licenseO = rows.Edit(QStringLiteral("Орган, выдавший лицензию"), "LICENSE_O", 120);

    QGroupBox* registration = group(QStringLiteral("Информация о регистрации юридического лица"));
    TRows reg(registration, tag, &m_fields);
    edOgrn = reg.Edit(QStringLiteral("ОГРН"), "ogrn_code", 13);
    reg.Date(QStringLiteral("Дата внесения записи в ЕГРЮЛ"), "ogrn_date");
    edRegistOgrn = reg.Edit(QStringLiteral("Наименование органа, внесшего запись в ЕГРЮЛ"), "regist_ogrn", 120);
    reg.Edit(QStringLiteral("Регистрирующий орган"), "REGIST_ORG", 120);
    reg.Edit(QStringLiteral("Регистрационный номер"), "REGISTR_C", 35);
    reg.Date(QStringLiteral("Дата государственной регистрации"), "REGIST_DAT");

    QGroupBox* location = group(QStringLiteral("Место нахождения"));
    TRows loc(location, tag, &m_fields);
    loc.Edit(QStringLiteral("Адрес"), "JURY_ADDR", layout.kio ? 120 : 254);
    loc.Edit(QStringLiteral("Индекс"), "jury_index", 35);
    QGroupBox* post = group(QStringLiteral("Почтовый адрес"));
    TRows postRows(post, tag, &m_fields);
    postRows.Edit(QStringLiteral("Адрес"), "POST_ADDR", layout.kio ? 120 : 254);
    postRows.Edit(QStringLiteral("Индекс"), "post_index", 35);

    // Laid out in the left column but created after the boxes on the right, so in a list of
    // missing fields the telephone follows the addresses.
    rows.Edit(QStringLiteral("Телефон"), "TELEPHONE", 60);
    rows.Edit(QStringLiteral("Факс"), "FAX", 60);
    rows.Edit(QStringLiteral("Электронная почта"), "E_MAIL", 60);
    rows.Edit(QStringLiteral("Дополнительная информация"), "comments", 254);
    glMain->setRowStretch(glMain->rowCount(), 1);

    QGroupBox* ruble = group(QStringLiteral(" Расчеты по рублям "));
    pnRuble = ruble;
    // The frame brings ready-made edits. They are not added to m_fields, so colouring and scanning
    // the form's own list passes them by; the plain edits of the other branch are added.
    if (layout.ruble2) {
        auto* box = new QVBoxLayout(ruble);
        frRuble = new TfrmRubleRequisitions2(ruble);
        // The frame's edits are bound to the questionnaire's own columns.
        const struct
        {
            TkvbDBEdit* edit;
            const char* column;
        } columns[] = {{frRuble->edBankName, "bank_name"}, {frRuble->edBankCity, "bank_city"},
                       {frRuble->edBankBIC, "bic"},        {frRuble->edBankCorr, "corr_bank"},
                       {frRuble->edINN, "cor_inn"},        {frRuble->edKpp, "cor_kpp"},
                       {frRuble->edPayName, "cor_name"},   {frRuble->edPayAccoun, "cor_rur"},
                       {frRuble->edAddition, "add_info"}};
        // Only the column names are set here; the row comes later, when SetDataSet hands it to the
        // frame.
        for (const auto& c : columns)
            if (c.edit)
                c.edit->SetDataSource(nullptr, QString::fromLatin1(c.column));
        box->addWidget(frRuble);
        btFillRuble = new QPushButton(QStringLiteral("Выбрать платежные реквизиты из справочника"), ruble);
        btFillRuble->setToolTip(
            QStringLiteral("Выбрать платежные реквизиты из справочника \"Участники расчетов\""));
        box->addWidget(btFillRuble);
        ceRubleRequisites = new TCodeEdit(ruble);
        ceRubleRequisites->setObjectName(QStringLiteral("ceRubleRequisites"));
        // Never shown: it only carries the lookup dialog that FillRubleRequisites opens from the
        // button.
        ceRubleRequisites->setVisible(false);
        connect(btFillRuble, &QPushButton::clicked, this, [this] { FillRubleRequisites(); });
    } else {
        TRows money(ruble, tag, &m_fields);
        money.Edit(QStringLiteral("Счет получателя"), "COR_RUR", layout.kpp ? 20 : 35);
        money.Edit(QStringLiteral("Получатель"), "cor_name", layout.kpp ? 160 : 254);
        money.Edit(QStringLiteral("ИНН получателя"), "cor_inn", 12);
        money.Edit(QStringLiteral("Банк"), "BANK_NAME", 70);
        money.Edit(QStringLiteral("Город банка"), "bank_city", 60);
        money.Edit(QStringLiteral("Корр. счет банка"), "CORR_BANK", layout.kpp ? 20 : 35);
        money.Edit(QStringLiteral("БИК"), "BIC", 9);
        money.Edit(QStringLiteral("Дополнение к назначению платежа"), "add_info", 150);
    }
    if (layout.clearing) {
        TDBCheckBox* member = nullptr;
        TDBMemo* law = nullptr;
        pnClearing = ClearingPanel(right, tag, member, law);
        rightLayout->addWidget(pnClearing);
        // The panel does not collect its controls itself, so they are added by hand and, coming
        // last, are also scanned last.
        m_fields << member << law;
    }
    rightLayout->addStretch(1);
    if (layout.kio) {
        // The fourth and fifth formats keep neither the licence nor the IIN.
        for (QWidget* w : {static_cast<QWidget*>(edLicenseN), static_cast<QWidget*>(licenseD),
                           static_cast<QWidget*>(licenseO), static_cast<QWidget*>(edIin)}) {
            w->setVisible(false);
            for (QLabel* label : page->findChildren<QLabel*>())
                if (label->buddy() == w)
                    label->setVisible(false);
        }
    } else if (layout.kpp) {
        // The formats with a KPP but no KIO still show the licence, though locked. ScanControls
        // skips disabled controls, so an empty licence is not reported there.
        for (QWidget* w : {static_cast<QWidget*>(edLicenseN), static_cast<QWidget*>(licenseD),
                           static_cast<QWidget*>(licenseO)})
            w->setEnabled(false);
    }

    // The rules depend on what these three edits hold, so leaving one has the required fields
    // worked out again. The column is copied into the handler, which runs long after this loop has
    // ended.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edOgrn), static_cast<QLineEdit*>(edLicenseN),
                            static_cast<QLineEdit*>(edInn)}) {
        const QString column = ColumnOf(edit);
        OnExit(edit, this, [this, column] { FieldLeft(column); });
    }
    edCountry->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        // Reacts to a finished entry only, that is to leaving the edit or choosing in the dialog.
        if (circumstances == ccOnExit || circumstances == ccAfterDialog)
            FieldLeft(QStringLiteral("COUNTRY_C"));
    };
    edClientTyp->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        if (circumstances == ccOnExit || circumstances == ccAfterDialog)
            FieldLeft(QStringLiteral("CLIENT_TYP"));
    };
    // The letter "A" has the code 65 and passes; "É" with 201 and the Cyrillic "А" with 1040 do
    // not.
    if (layout.kpp) {
        // Foreign-language names take no character of the code 160 or more.
        for (QLineEdit* edit : {static_cast<QLineEdit*>(edLatinName), static_cast<QLineEdit*>(edFullLatinName)})
            InstallKeyFilter(edit, [](QChar key) { return key.unicode() >= 160 ? QChar(0) : key; });
    }
}

void TfrmDirectoryItemAnketaV2::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemAnketa::SetDataSet(DataSet);
    // The list is read once and kept for later rows. If it stayed empty, the next binding tries
    // again.
    if (cbOrgForm->count() == 0) {
        // The legal forms the depository names; without them the form is typed.
        try {
            TKVBADOQuery q(ThreadDU().prior());
            q.SetSQLText(QStringLiteral(
                "select display_value from display_values where field_name = 'org_legal_form' order by display_value"));
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                cbOrgForm->addItem(q.Fields(0).AsString());
        } catch (const Exception&) {
            // A failure halfway through would leave an incomplete list that looks complete, so
            // what has been read is thrown away.
            cbOrgForm->clear();
        }
    }
    // A pick writes the row: only while the row is being edited.
    cbOrgForm->setEnabled(DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert));
}

bool TfrmDirectoryItemAnketaV2::FillRubleRequisites()
{
    TDataSet* ds = DataSource()->DataSet();
    // The hidden lookup exists only in layouts with the payment frame. The row must exist and be
    // modifiable, since the choice is copied into it.
    if (!ceRubleRequisites || !ds || !ds->CanModify() || ds->IsEmpty())
        return false;
    // The lookup runs its statement as text; the person's code goes in as a
    // literal with its quotes doubled, so that a code with a quote in it
    // neither breaks the statement nor changes it.
    QString code = FieldText(QStringLiteral("PERSON_C"));
    // "A'B" becomes "A''B", which SQL reads as the text A'B.
    code.replace(QLatin1Char('\''), QStringLiteral("''"));
    auto query = std::make_unique<TKVBADOQuery>(ceRubleRequisites->QueryProxy().EffectiveConnection());
    query->SetSQLText(QStringLiteral(
        "select bp.proper_cod, bp.bank_name, bp.bank_bic as bic, bp.bank_city, bp.bank_corr as corr_bank, "
        "bp.inn as cor_inn, bp.kpp as cor_kpp, pay_accoun as cor_rur, pay_name as cor_name, addition as add_info "
        "from trzt_contragents as tc inner join bank_props as bp ON (tc.trzt_contragent_id = bp.person_id and "
        "bp.person_type = 'DO') where prop_curr = 'R' and tc.person_code = '%1'")
                          .arg(code));
    ceRubleRequisites->SetDictionarySQL(std::move(query));
    ceRubleRequisites->CaptionDialog = QStringLiteral("Участники расчетов. Платежные реквизиты");
    ceRubleRequisites->SetFieldCode(QStringLiteral("proper_cod"));
    ceRubleRequisites->SetFieldName(QStringLiteral("bank_name"));
    ceRubleRequisites->SetCaptionCode(QStringLiteral("Код реквизитов"));
    ceRubleRequisites->SetCaptionName(QStringLiteral("Название банка"));
    bool chosen = false;
    // The flag is a local variable held by reference, so the handler must be taken off again
    // before the method returns. Only a choice made in the dialog sets it; closing the dialog
    // without one leaves it false.
    ceRubleRequisites->OnCodeChange = [&chosen](QObject*, TChangeCircumstances circumstances) {
        if (circumstances == ccAfterDialog)
            chosen = true;
    };
    // Clears the choice of an earlier call, so that the dialog starts without it.
    ceRubleRequisites->SetText(QString());
    ceRubleRequisites->GetInfoWithDialog();
    ceRubleRequisites->OnCodeChange = nullptr;
    TDataSet* chosenRow = ceRubleRequisites->DictionarySQL();
    // Being told of a choice is not enough: the dictionary must also stand on a row that can be
    // copied.
    if (!chosen || !chosenRow || chosenRow->IsEmpty())
        return false;
    if (ds->State() == dsBrowse)
        ds->Edit();
    // The select names its columns after those of the questionnaire, for example bank_corr as
    // corr_bank, so that the chosen row fits the target. A changed alias would leave its field
    // unfilled.
    CopyRecord(*ds, *chosenRow);
    return true;
}

void TfrmDirectoryItemAnketaV2::FieldLeft(const QString&)
{
    // The column does not matter here: whichever field was left, all colours are worked out again.
    // Later formats look at it.
    if (State() == ovsPresent)
        RefreshColors();
}

void TfrmDirectoryItemAnketaV2::Colour(const QStringList& required)
{
    m_coloured = required;
    // Goes through all collected fields, the ones not required included, so that colours of an
    // earlier role or value disappear. Names are compared without regard to case, as the columns
    // are spelled both ways.
    for (QWidget* control : m_fields)
        SetColour(control, required.contains(ColumnOf(control), Qt::CaseInsensitive));
}

QString TfrmDirectoryItemAnketaV2::ScanText() const
{
    return ScanControls(*this, m_fields, [this](const QString& column) { return FieldText(column); });
}

TfrmDirectoryItemAnketaJV2::TfrmDirectoryItemAnketaJV2(QWidget* parent) : TfrmDirectoryItemAnketaV2(parent)
{
    // An empty layout: no flag is set, so none of the optional parts is built.
    Build({});
}

// Leaves the form without its controls so that a derived class can build its own layout. Until
// Build has run, the edit pointers must not be used.
TfrmDirectoryItemAnketaJV2::TfrmDirectoryItemAnketaJV2(QWidget* parent, TDeferBuild)
    : TfrmDirectoryItemAnketaV2(parent)
{
}

void TfrmDirectoryItemAnketaJV2::RefreshColors()
{
    TAnketJV2Input input;
    input.Resident = IsResident();
    input.ClientType = FieldText(QStringLiteral("CLIENT_TYP"));
    input.Inn = FieldText(QStringLiteral("INN"));
    input.Ogrn = FieldText(QStringLiteral("ogrn_code"));
    input.LicenseFilled = !FieldText(QStringLiteral("LICENSE_N")).isEmpty();
    // Only colours are set, no checks; the closing question finds missing fields by them.
    Colour(AnketaJV2RequiredFields(FPersonType, input, false));
}

void TfrmDirectoryItemAnketaJV2::CheckUpFilling(QString& Text)
{
    // The text describes what is wrong with the OKPO and the OGRN. Joining the lines below is a
    // side effect on the row and adds nothing to it.
    Text = CheckUpFillingText(FieldText(QStringLiteral("num_reg")), FieldText(QStringLiteral("ogrn_code")));
    // The name and the payment addition are one line each.
    for (const QString& column : {QStringLiteral("name"), QStringLiteral("add_info")}) {
        const QString text = FieldText(column);
        // Only the pair of carriage return and line feed is replaced: "A\r\nB" becomes "A B",
        // while a lone line feed stays. A read-only row is left as it is.
        if (text.contains(QStringLiteral("\r\n")) && !ReadOnly()) {
            QString joined = text;
            joined.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            SetFieldText(column, joined);
        }
    }
}

QString TfrmDirectoryItemAnketaJV2::ValidCheck()
{
    QString text;
    // Goes through CheckUpFilling, so validating the row also joins its lines.
    CheckUpFilling(text);
    return text;
}

bool TfrmDirectoryItemAnketaJV2::FormCloseQuery(int& result)
{
    // Not the base dialog's protocol: one question with every fault.
    if (result != QDialog::Accepted)
        return true;
    QString filling;
    CheckUpFilling(filling);
    const QString question = CloseQuestionText(ScanText(), filling);
    // No faults means no question. Otherwise Yes, the wish to correct, keeps the form open, and No
    // closes it as it is.
    return question.isEmpty() || !MsgYesNo(question);
}

void TfrmDirectoryItemAnketaJV2::FieldLeft(const QString& Column)
{
    TfrmDirectoryItemAnketaV2::FieldLeft(Column);
}

// The tag keeps the parent class from building its plain layout, which would otherwise stand on
// the form beside the one built here.
TfrmDirectoryItemAnketaJ3::TfrmDirectoryItemAnketaJ3(QWidget* parent) : TfrmDirectoryItemAnketaJV2(parent, TDeferBuild{})
{
    TLayout layout;
    layout.kpp = true;
    Build(layout);
}

TfrmDirectoryItemAnketaJ3::TfrmDirectoryItemAnketaJ3(QWidget* parent, TDeferBuild defer)
    : TfrmDirectoryItemAnketaJV2(parent, defer)
{
}

QStringList TfrmDirectoryItemAnketaJ3::ManagedFields() const
{
    return LegalManaged();
}

void TfrmDirectoryItemAnketaJ3::RefreshColors()
{
    TAnketJV2Input input;
    input.Resident = IsResident();
    input.ClientType = FieldText(QStringLiteral("CLIENT_TYP"));
    input.Inn = FieldText(QStringLiteral("INN"));
    input.Ogrn = FieldText(QStringLiteral("ogrn_code"));
    input.LicenseFilled = !FieldText(QStringLiteral("LICENSE_N")).isEmpty();
    // Unlike the parent class, which only colours, this hands the managed columns and the required
    // ones to SetRequiredFields. The rules read the same five values of the row.
    SetRequiredFields(ManagedFields(), AnketaJV2RequiredFields(FPersonType, input, true));
}

void TfrmDirectoryItemAnketaJ3::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // The three lengths equal the limits of the edits, so they catch values that are too short: a
    // KPP of 8 characters can be typed but does not pass.
    Checks().AddCheck(QStringLiteral("NUM_REG"), FieldCaption(QStringLiteral("NUM_REG")), 8);
    Checks().AddCheck(QStringLiteral("ogrn_code"), FieldCaption(QStringLiteral("ogrn_code")), 13);
    Checks().AddCheck(QStringLiteral("kpp"), FieldCaption(QStringLiteral("kpp")), 9);
    // The rules come after the fixed checks, on a collection the base class has just set up.
    RefreshColors();
}

bool TfrmDirectoryItemAnketaJ3::FormCloseQuery(int& result)
{
    // Passes over the single closing question of the parent class and goes back to the protocol of
    // the common base.
    return TfrmDirectoryItemAnketa::FormCloseQuery(result);
}

void TfrmDirectoryItemAnketaJ3::FieldLeft(const QString& Column)
{
    TfrmDirectoryItemAnketaJV2::FieldLeft(Column);
}

TfrmDirectoryItemAnketaJ4::TfrmDirectoryItemAnketaJ4(QWidget* parent) : TfrmDirectoryItemAnketaJ3(parent, TDeferBuild{})
{
    TLayout layout;
    // The layout is the same as in the third format; the two differ in their rules and value
    // checks.
    layout.kpp = true;
    Build(layout);
}

TfrmDirectoryItemAnketaJ4::TfrmDirectoryItemAnketaJ4(QWidget* parent, TDeferBuild defer)
    : TfrmDirectoryItemAnketaJ3(parent, defer)
{
}

void TfrmDirectoryItemAnketaJ4::RefreshColors()
{
    TAnketJV2Input input;
    input.Resident = IsResident();
    input.ClientType = FieldText(QStringLiteral("CLIENT_TYP"));
    input.Inn = FieldText(QStringLiteral("INN"));
    input.Ogrn = FieldText(QStringLiteral("ogrn_code"));
    QStringList required = AnketaJV2RequiredFields(FPersonType, input, true);
    // Starts from the shared rules and corrects the result: the licence date is dropped whatever
    // the rules say, and the service place is added once. Both comparisons are case-sensitive, so
    // the spelling must match that of the rules.
    required.removeAll(QStringLiteral("LICENSE_D"));
    if (!required.contains(QStringLiteral("SERV_PLACE")))
        required << QStringLiteral("SERV_PLACE");
    SetRequiredFields(ManagedFields(), required);
}

void TfrmDirectoryItemAnketaJ4::ValueChecks()
{
    // Only the two foreign-language names are filled in; the other members keep their defaults.
    // The hints of the edits serve as captions in the messages.
    const TAnketJValues values{.LatinName = FieldText(QStringLiteral("LATIN_NAME")),
                               .FullLatinName = FieldText(QStringLiteral("full_latin_name"))};
    for (const TAnketFieldError& error : AnketaJ5ValueErrors(values, edLatinName->toolTip(),
                                                             edFullLatinName->toolTip()))
        ReportError(FieldControl(error.Field), error.Text);
}

TfrmDirectoryItemAnketaJ5::TfrmDirectoryItemAnketaJ5(QWidget* parent) : TfrmDirectoryItemAnketaJ4(parent, TDeferBuild{})
{
    // Sets kpp, kio and ruble2 together. The methods of this class use frRuble without testing it,
    // so a derived layout has to set ruble2 as well.
    TLayout layout;
    layout.kpp = true;
    layout.kio = true;
    layout.ruble2 = true;
    Build(layout);
}

TfrmDirectoryItemAnketaJ5::TfrmDirectoryItemAnketaJ5(QWidget* parent, TDeferBuild defer)
    : TfrmDirectoryItemAnketaJ4(parent, defer)
{
}

void TfrmDirectoryItemAnketaJ5::SetPersonType(TAnketPersonType PersonType, TAnketType AnketType)
{
    TfrmDirectoryItemAnketaJ4::SetPersonType(PersonType, AnketType);
    // The fixed checks depend on the role too, because SetChecks takes another branch for a
    // client, so new colours alone would not do. Without a row there is nothing to rebuild.
    if (State() == ovsPresent)
        RefreshChecks();
}

void TfrmDirectoryItemAnketaJ5::SetDataSet(TDataSet* DataSet)
{
    // The frame gets the row before the form does, so it is already bound when the base class goes
    // on to work with the row.
    frRuble->SetDataSet(DataSet);
    TfrmDirectoryItemAnketaJ4::SetDataSet(DataSet);
    // The frame's own rules are emptied, as the questionnaire decides which payment details are
    // required; the marks are then redrawn to match.
    frRuble->Checks().Clear();
    frRuble->Checks().MarkEdits(frRuble, ReadOnly());
}

QStringList TfrmDirectoryItemAnketaJ5::ManagedFields() const
{
    QStringList fields = LegalManaged();
    fields << QStringLiteral("cor_rur") << QStringLiteral("corr_bank") << QStringLiteral("bic")
           << QStringLiteral("bank_name");
    fields.removeDuplicates();
    return fields;
}

TAnketJRoleInput TfrmDirectoryItemAnketaJ5::RoleInput() const
{
    TAnketJRoleInput input;
    const QString country = FieldText(QStringLiteral("COUNTRY_C"));
    // A blank country is kept apart from a foreign one: "RU" gives filled and resident, another
    // code filled only, and a blank neither.
    input.CountryFilled = !country.isEmpty();
    input.Resident = country == kRu;
    input.ClientType = FieldText(QStringLiteral("CLIENT_TYP"));
    input.Inn = FieldText(QStringLiteral("INN"));
    input.Ogrn = FieldText(QStringLiteral("ogrn_code"));
    return input;
}

void TfrmDirectoryItemAnketaJ5::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    Checks().AddCheck(QStringLiteral("ogrn_code"), FieldCaption(QStringLiteral("ogrn_code")), 13);
    Checks().AddCheck(QStringLiteral("kpp"), FieldCaption(QStringLiteral("kpp")), 9);
    frRuble->Checks().Clear();
    // The client role goes through a virtual method so that the clearing form can put its own
    // rules in; the other roles share one call.
    if (FPersonType == ptClient)
        SetChecksPtClient();
    else
        SetRequiredFields(ManagedFields(), AnketaJ5RequiredFields(FPersonType, RoleInput()));
    Checks().AddCheck(QStringLiteral("INN"), FieldCaption(QStringLiteral("INN")), 10);
    Checks().AddCheck(QStringLiteral("OWN_BIC"), FieldCaption(QStringLiteral("OWN_BIC")), 9);
    // The form and the frame mark their edits separately, so both calls are needed once the
    // collections are complete.
    MarkEdits();
    frRuble->Checks().MarkEdits(frRuble, ReadOnly());
}

void TfrmDirectoryItemAnketaJ5::SetChecksPtClient()
{
    SetRequiredFields(ManagedFields(), AnketaJ5RequiredFields(ptClient, RoleInput()));
    frRuble->Checks().Clear();
}

void TfrmDirectoryItemAnketaJ5::ApplyDependentRules()
{
    const TAnketJRoleInput input = RoleInput();
    // Only the KPP is named as managed, so the other required fields keep their state. An empty
    // second list makes it optional again.
    SetRequiredFields({QStringLiteral("kpp")}, KppRequired(input.Inn) ? QStringList{QStringLiteral("kpp")}
                                                                     : QStringList{});
    // The KPP keeps its length check of 9 whether or not it is required; asking first avoids
    // adding it twice.
    if (!Checks().CheckIsDefine(QStringLiteral("kpp"), ctLength))
        Checks().AddCheck(QStringLiteral("kpp"), FieldCaption(QStringLiteral("kpp")), 9);
    // A filled OGRN calls for the date of its entry and the authority that made it; clearing the
    // OGRN frees both again.
    const QStringList ogrn = input.Ogrn.isEmpty()
                                 ? QStringList{}
                                 : QStringList{QStringLiteral("ogrn_date"), QStringLiteral("regist_ogrn")};
    SetRequiredFields({QStringLiteral("ogrn_date"), QStringLiteral("regist_ogrn")}, ogrn);
    frRuble->Checks().MarkEdits(frRuble, ReadOnly());
}

void TfrmDirectoryItemAnketaJ5::FieldLeft(const QString& Column)
{
    if (State() != ovsPresent)
        return;
    // Country and type of entity act on the whole set of rules, so the checks are built anew. The
    // comparison ignores case because the columns are spelled in both ways.
    if (Column.compare(QStringLiteral("COUNTRY_C"), Qt::CaseInsensitive) == 0
        || Column.compare(QStringLiteral("CLIENT_TYP"), Qt::CaseInsensitive) == 0) {
        RefreshChecks();
        return;
    }
    // Any other field concerns only the KPP and the OGRN details, and these follow the INN and the
    // OGRN only for the initiator and the client.
    if (FPersonType == ptInitiator || FPersonType == ptClient)
        ApplyDependentRules();
}

void TfrmDirectoryItemAnketaJ5::ValueChecks()
{
    TAnketJValues values;
    values.LatinName = FieldText(QStringLiteral("LATIN_NAME"));
    values.FullLatinName = FieldText(QStringLiteral("full_latin_name"));
    values.CorKpp = FieldText(QStringLiteral("cor_kpp"));
    values.CorInn = FieldText(QStringLiteral("cor_inn"));
    values.Kio = FieldText(QStringLiteral("kio"));
    values.Okpo = FieldText(QStringLiteral("NUM_REG"));
    values.OwnBic = FieldText(QStringLiteral("OWN_BIC"));
    values.Region = FieldText(QStringLiteral("REGION_C"));
    // The faults are worked out once and reported in two passes, so that the frame's own messages
    // stand between those on the names and the rest. The user sees the names first, then the
    // payment frame, then the numbers and the region.
    const auto errors = AnketaJ5ValueErrors(values, edLatinName->toolTip(), edFullLatinName->toolTip());
    auto isName = [](const TAnketFieldError& e) {
        return e.Field == QLatin1String("LATIN_NAME") || e.Field == QLatin1String("full_latin_name");
    };
    for (const auto& error : errors)
        if (isName(error))
            ReportError(FieldControl(error.Field), error.Text);
    frRuble->SyntaxCheck();
    for (const auto& error : errors)
        if (!isName(error))
            ReportError(FieldControl(error.Field), error.Text);
}

TfrmDirectoryItemAnketaJClr1::TfrmDirectoryItemAnketaJClr1(QWidget* parent)
    : TfrmDirectoryItemAnketaJ5(parent, TDeferBuild{})
{
    TLayout layout;
    layout.kpp = true;
    layout.kio = true;
    layout.ruble2 = true;
    // Repeats the three flags of the fifth format, since the deferred constructors above have
    // built nothing, and adds the clearing panel.
    layout.clearing = true;
    Build(layout);
}

void TfrmDirectoryItemAnketaJClr1::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemAnketaJ5::SetChecks(DataSet);
    // Disables the panel's contents after the inherited checks are set up, labels included, so the
    // clearing data can be read but not changed. pnClearing exists because this layout sets the
    // clearing flag.
    for (auto* w : pnClearing->findChildren<QWidget*>())
        w->setEnabled(false);
}

void TfrmDirectoryItemAnketaJClr1::SetChecksPtClient()
{
    // Takes the place of the client rules of the fifth format; the input and the managed columns
    // stay the same, only the rule function differs.
    SetRequiredFields(ManagedFields(), AnketaJClrClientRequiredFields(ptClient, RoleInput()));
    frRuble->Checks().Clear();
}
