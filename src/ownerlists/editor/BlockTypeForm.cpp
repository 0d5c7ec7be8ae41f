/*
 * Edits one encumbrance: its kind, and in a collapsible panel the details of the pledgee or
 * pledger. The kind code in the bound row drives the form, deciding whether the panel is open and
 * usable, and a change to a kind without a pledgee part asks before details already entered are
 * deleted. Address and account fields become required depending on what is filled in, so their
 * handlers drop and declare the checks anew on each edit. These steps nest, and a shared counter
 * delays the marking of the edits until the outermost one ends. In a batch syntax check the
 * marking is skipped.
 */
#include "ownerlists/editor/BlockTypeForm.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/log/ZeltLogFile.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/BlockTypeRules.h"
#include "ownerlists/editor/ChoiceOnlyCodeEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kBlockTypeCode = QStringLiteral("block_type_code");
const QString kBlockTypeNarrative = QStringLiteral("block_type_narrative");
const QString kBlockTypeId = QStringLiteral("ol_block_type_id");
const QString kBlockDict = QStringLiteral("BLOK");
const QString kBlockKindsCaption = QStringLiteral("Виды обременения");
const int kBlockCodeWidth = 70;
const int kBlockNameWidth = 300;

// Asks for visibility relative to the parent, so a panel counts even while the form itself is not
// yet shown; only a panel hidden on its own gives 0. The size hint is used rather than the current
// height, which may still be the one from before a collapse.
int PanelExtent(const QWidget* panel)
{
    if (!panel || !panel->isVisibleTo(panel->parentWidget()))
        return 0;
    return panel->sizeHint().height();
}

} // namespace

// Opens a stretch of check changes; while any bracket is alive, MarkEdits is not called from here.
// It keeps a reference to the form, so it must not outlive it and is meant as a local variable.
TBlockTypeForm::TMarkBracket::TMarkBracket(TBlockTypeForm& form)
    : m_form(form)
{
    ++m_form.FMarkEditCount;
}

TBlockTypeForm::TMarkBracket::~TMarkBracket()
{
    // Only the bracket that brings the counter back to 0 marks the edits. In SetChecks the counter
    // is 1, each rule method raises it to 2 and lowers it to 1 again, and the marking happens once
    // at the end, also when the method is left early.
    if (--m_form.FMarkEditCount == 0 && !m_form.InBatchSyntaxCheck())
        m_form.MarkEdits();
}

TBlockTypeForm::TBlockTypeForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
    , FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("BlockTypeForm"));
    setWindowTitle(QStringLiteral("Информация об обременении"));

    BlockTypePanel = PageBuilder::GridPanel(pnBody, QStringLiteral("BlockTypePanel"));
    // The cast is unchecked and relies on GridPanel giving the panel a QGridLayout; the same holds
    // for the other grid panels below.
    auto* kindGrid = static_cast<QGridLayout*>(BlockTypePanel->layout());
    BlockTypeCodeEdit = PageBuilder::CodeEdit(
        BlockTypePanel, QStringLiteral("BlockTypeCodeEdit"), kBlockTypeCode,
        {.length = 4,
         .codeField = QStringLiteral("code"),
         .nameField = QStringLiteral("display_value"),
         .dialogCaption = kBlockKindsCaption,
         .sql = QStringLiteral(
             "select partad_code as code, display_value from v_partad_dicts where partad_dict_id = 'BLOK'"),
         .notFound = QStringLiteral("Значение в справочнике не найдено"),
         .minimumWidth = kBlockCodeWidth});
    BlockTypeNameEdit =
        PageBuilder::NameEdit(BlockTypePanel, QStringLiteral("BlockTypeNameEdit"), BlockTypeCodeEdit, kBlockNameWidth);
    BlockTypeCodeLabel = PageBuilder::NamedCaption(BlockTypePanel, QStringLiteral("BlockTypeCodeLabel"),
                                                   QStringLiteral("Вид обременения"), BlockTypeCodeEdit);
    PageBuilder::PlaceRow(*kindGrid, BlockTypeCodeLabel, BlockTypeCodeEdit, BlockTypeNameEdit);
    BlockTypeNarrativeEdit =
        PageBuilder::TextEdit(BlockTypePanel, QStringLiteral("BlockTypeNarrativeEdit"), kBlockTypeNarrative, 120);
    BlockTypeNarrativeLabel =
        PageBuilder::NamedCaption(BlockTypePanel, QStringLiteral("BlockTypeNarrativeLabel"),
                                  QStringLiteral("Наименование вида обременения"), BlockTypeNarrativeEdit);
    PageBuilder::PlaceRow(*kindGrid, BlockTypeNarrativeLabel, BlockTypeNarrativeEdit);
    Body()->addWidget(BlockTypePanel);

    PledgeePanel = PageBuilder::CollapsePanel(pnBody, QStringLiteral("PledgeePanel"),
                                              QStringLiteral("Сведения о залогодержателе/залогодателе"));
    QVBoxLayout* pledgee = PledgeePanel->ContentLayout();

    auto* namePanel = PageBuilder::GridPanel(PledgeePanel->Content(), QStringLiteral("PersonNamePanel"));
    PersonNameEdit = PageBuilder::TextEdit(namePanel, QStringLiteral("PersonNameEdit"), QStringLiteral("person_name"), 254);
    PersonNameLabel = PageBuilder::NamedCaption(namePanel, QStringLiteral("PersonNameLabel"),
                                                QStringLiteral("Наименование"), PersonNameEdit);
    PageBuilder::PlaceRow(*static_cast<QGridLayout*>(namePanel->layout()), PersonNameLabel, PersonNameEdit);
    pledgee->addWidget(namePanel);

    // Starts as an empty column between the name and the address; adding it now fixes its place in
    // the panel.
    IdentDocsArea = PageBuilder::ColumnPanel(PledgeePanel->Content(), QStringLiteral("IdentDocsArea"));
    pledgee->addWidget(IdentDocsArea);

    auto* addressPanel = PageBuilder::GridPanel(PledgeePanel->Content(), QStringLiteral("AddressPanel"));
    auto* addressGrid = static_cast<QGridLayout*>(addressPanel->layout());
    CountryCodeEdit = PageBuilder::CodeEdit(
        addressPanel, QStringLiteral("CountryCodeEdit"), QStringLiteral("country"),
        {.length = 2,
         .codeField = QStringLiteral("country_code"),
         .nameField = QStringLiteral("russian_name"),
         .dialogCaption = QStringLiteral("Страны"),
         .sql = QStringLiteral("select country_code, short_name as russian_name from countries order by country_code"),
         .notFound = QStringLiteral("Страна не определена"),
         .codeCaption = QStringLiteral("Код страны"),
         .minimumWidth = kBlockCodeWidth});
    CountryNameEdit =
        PageBuilder::NameEdit(addressPanel, QStringLiteral("CountryNameEdit"), CountryCodeEdit, kBlockNameWidth);
    CountryLabel =
        PageBuilder::NamedCaption(addressPanel, QStringLiteral("CountryLabel"), QStringLiteral("Страна"), CountryCodeEdit);
    PageBuilder::PlaceRow(*addressGrid, CountryLabel, CountryCodeEdit, CountryNameEdit);
    PostalIndexEdit =
        PageBuilder::TextEdit(addressPanel, QStringLiteral("PostalIndexEdit"), QStringLiteral("postal_index"), 16);
    PostalIndexLabel = PageBuilder::NamedCaption(addressPanel, QStringLiteral("PostalIndexLabel"),
                                                 QStringLiteral("Индекс"), PostalIndexEdit);
    PageBuilder::PlaceRow(*addressGrid, PostalIndexLabel, PostalIndexEdit);
    AddressEdit = PageBuilder::TextEdit(addressPanel, QStringLiteral("AddressEdit"), QStringLiteral("address"), 254);
    AddressLabel =
        PageBuilder::NamedCaption(addressPanel, QStringLiteral("AddressLabel"), QStringLiteral("Адрес"), AddressEdit);
    PageBuilder::PlaceRow(*addressGrid, AddressLabel, AddressEdit);
    pledgee->addWidget(addressPanel);

    ContactsArea = new QWidget(PledgeePanel->Content());
    ContactsArea->setObjectName(QStringLiteral("ContactsArea"));
    auto* contacts = new QHBoxLayout(ContactsArea);
    contacts->setContentsMargins(0, 0, 0, 0);
    // Hidden while it has no content, so it takes no room between the address and the account.
    ContactsArea->hide();
    pledgee->addWidget(ContactsArea);

    auto* accountPanel = PageBuilder::GridPanel(PledgeePanel->Content(), QStringLiteral("AccountPanel"));
    auto* accountGrid = static_cast<QGridLayout*>(accountPanel->layout());
    AccountCodeEdit = PageBuilder::TextEdit(accountPanel, QStringLiteral("AccountCodeEdit"), QStringLiteral("code"), 20);
    AccountCodeLabel = PageBuilder::NamedCaption(accountPanel, QStringLiteral("AccountCodeLabel"),
                                                 QStringLiteral("Номер счета"), AccountCodeEdit);
    PageBuilder::PlaceRow(*accountGrid, AccountCodeLabel, AccountCodeEdit);
    // Created without a dictionary, because the account types depend on the document's format;
    // SetDocVersion supplies it at the end of the constructor.
    AccountTypeCodeEdit =
        PageBuilder::BareCodeEdit(accountPanel, QStringLiteral("AccountTypeCodeEdit"), QStringLiteral("account_type"), 2);
    AccountTypeNameEdit = PageBuilder::NameEdit(accountPanel, QStringLiteral("AccountTypeNameEdit"),
                                                AccountTypeCodeEdit, kBlockNameWidth);
    AccountTypeLabel = PageBuilder::NamedCaption(accountPanel, QStringLiteral("AccountTypeLabel"),
                                                 QStringLiteral("Тип счета"), AccountTypeCodeEdit);
    PageBuilder::PlaceRow(*accountGrid, AccountTypeLabel, AccountTypeCodeEdit, AccountTypeNameEdit);
    AccountNarrativeEdit =
        PageBuilder::TextEdit(accountPanel, QStringLiteral("AccountNarrativeEdit"), QStringLiteral("narrative"), 254);
    // The blank widget fills the caption column, so the narrative lines up with the edits above
    // it.
    PageBuilder::PlaceRow(*accountGrid, new QWidget(accountPanel), AccountNarrativeEdit);
    OrganizationEdit =
        PageBuilder::TextEdit(accountPanel, QStringLiteral("OrganizationEdit"), QStringLiteral("organization"), 254);
    OrganizationLabel = PageBuilder::NamedCaption(
        accountPanel, QStringLiteral("OrganizationLabel"),
        QStringLiteral("Организация, ведущая справочник идентификационных кодов, не зарегистрированная SWIFTом "),
        OrganizationEdit);
    OrganizationLabel->setWordWrap(true);
    PageBuilder::PlaceRow(*accountGrid, OrganizationLabel, OrganizationEdit);
    pledgee->addWidget(accountPanel);
    Body()->addWidget(PledgeePanel);
    Body()->addStretch();

    for (TDBCodeEdit* edit : {BlockTypeCodeEdit, CountryCodeEdit, AccountTypeCodeEdit})
        MakeChoiceOnly(*edit, *this);
    // A button emits pressed before clicked, so the code the row holds at that moment is kept as
    // the one to return to if the user refuses the change.
    connect(BlockTypeCodeEdit->Button(), &QToolButton::pressed, this, [this] { RememberKindCode(); });
    BlockTypeCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        BlockTypeCodeEditCodeChange(circumstances);
    };
    // textChanged also fires when the text is set by code, so the name rule follows a loaded row
    // as well as typing.
    connect(BlockTypeCodeEdit->Edit(), &QLineEdit::textChanged, this, [this] { ApplyKindNameRule(); });
    // The country counts only once it is settled, after the dialog or on leaving the field; other
    // changes of the code do not touch the checks.
    CountryCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        if (circumstances == ccAfterDialog || circumstances == ccOnExit)
            ApplyAddressRule();
    };
    // textEdited fires for the user's typing only. Text put in by code does not run the rule,
    // which is why SetChecks applies the address and account rules itself.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(PostalIndexEdit), static_cast<QLineEdit*>(AddressEdit)})
        connect(edit, &QLineEdit::textEdited, this, [this] { ApplyAddressRule(); });
    for (QLineEdit* edit : {static_cast<QLineEdit*>(AccountCodeEdit), static_cast<QLineEdit*>(AccountNarrativeEdit),
                            static_cast<QLineEdit*>(OrganizationEdit)})
        connect(edit, &QLineEdit::textEdited, this, [this] { ApplyAccountRule(); });
    AccountTypeCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances) { ApplyAccountRule(); };
    // Collapsing or expanding the panel changes the height the form needs; the width chosen by the
    // user is kept.
    connect(PledgeePanel, &TCollapsePanel::Resized, this, [this] { resize(width(), GetFormHeight()); });

    // Has to come after the account type edits are created, since it sets them up.
    SetDocVersion(OpenDocumentBlockFormat());
    resize(760, 600);
}

TBlockTypeForm::~TBlockTypeForm()
{
    // The callbacks capture the form. They are cleared so that a code change during the rest of
    // the destruction cannot reach members that are already gone.
    BlockTypeCodeEdit->OnCodeChange = nullptr;
    CountryCodeEdit->OnCodeChange = nullptr;
    AccountTypeCodeEdit->OnCodeChange = nullptr;
}

// Sets up only the account type edit for the new format. The dictionary of encumbrance kinds
// receives FDocVersion in SetChecks, so that method has to run again for the kinds to follow a
// changed version.
void TBlockTypeForm::SetDocVersion(const QString& version)
{
    FDocVersion = version;
    FDocPartadVersion = PartadVersionFromText(version);
    // An order shows the depository's account-type code first, other documents the PARTAD one.
    SetupPartadCodeEdit(*AccountTypeCodeEdit, AccountTypeNameEdit, QStringLiteral("Типы счетов"), QStringLiteral("ACCT"),
                        3, QStringLiteral("PARTAD"), FDocVersion, QString(),
                        OpenDocumentIsOrder() ? pctBothKVB : pctBoth, false, 2);
}

QString TBlockTypeForm::CaptionOf(const QLabel* label)
{
    // Works on a copy of the text, so the label keeps its shortcut: "&Адрес" gives "Адрес" for the
    // error message.
    return label->text().remove(QLatin1Char('&')).trimmed();
}

TDataSet* TBlockTypeForm::Row() const
{
    return DataSource()->DataSet();
}

QString TBlockTypeForm::RowText(const QString& column) const
{
    const TDataSet* row = Row();
    // A newly inserted row that is not posted yet can leave the set counting as empty, so the
    // insert state is let through. No set, a closed set or a missing field all read as an empty
    // string.
    if (!row || !row->Active() || (row->IsEmpty() && row->State() != dsInsert))
        return {};
    const TField* field = row->FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

int TBlockTypeForm::GetFormHeight()
{
    // The fixed 12 is added to the panels' own heights: hints of 60, 300 and 40 give 412, and with
    // the middle panel hidden the result is 112.
    int height = 12;
    for (QWidget* panel : {BlockTypePanel, static_cast<QWidget*>(PledgeePanel), pnBottom})
        height += PanelExtent(panel);
    return height;
}

// Adds no checks. SetChecks calls it once the pledgee panel is up to date and before the address
// and account rules; a batch check calls it again for every row it is given.
void TBlockTypeForm::SetPersonChecks() {}

bool TBlockTypeForm::IsPledgeeRequired()
{
    // Decides from the code in the row, not from the text in the edit, so a code being typed has
    // no effect until it reaches the row.
    return BlockKindCarriesPledgee(DialogKind(), RowText(kBlockTypeCode));
}

void TBlockTypeForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The starting point for undoing a refused change of kind.
    FBlockTypeCode = RowText(kBlockTypeCode);
    const TField* key = DataSet && DataSet->Active() ? DataSet->FindField(kBlockTypeId) : nullptr;
    // A closed set, a missing field or a null key is entered as -1, so the index does not keep the
    // previous row's key.
    FIndexList->SetIndex(kBlockTypeId, key && !key->IsNull() ? key->AsInteger() : -1);
    if (InBatchSyntaxCheck()) {
        // A batch check keeps the checks it declared: the row's kind decides them anew.
        SetPersonChecks();
        ApplyAddressRule();
        ApplyAccountRule();
    }
}

// Rebuilds the checks for the row's present kind. It runs again after each settled change of kind,
// so whatever depends on the kind belongs here or in the methods it calls.
void TBlockTypeForm::SetChecks(TDataSet* DataSet)
{
    TMarkBracket bracket(*this);
    TfrmDirectoryItemBase::SetChecks(DataSet);
    SetCheck(kBlockTypeCode, CaptionOf(BlockTypeCodeLabel), ctRequired);
    if (FUsePartadBlockDictionaries)
        GetCodeEditUtil().InitializePartadCodeEdit(Checks(), *BlockTypeCodeEdit, CaptionOf(BlockTypeCodeLabel), kBlockDict,
                                                   kBlockKindsCaption, BlockTypeNameEdit, BlockTypeNarrativeEdit,
                                                   FDocVersion);
    // Called with false: declaring checks opens or closes the panel but never deletes the
    // pledgee's details.
    UpdatePledgeePanel(false);
    SetPersonChecks();
    ApplyAddressRule();
    ApplyAccountRule();
    Checks().MarkInnerFrames = false;
}

bool TBlockTypeForm::PledgeeDataPresent() const
{
    // The leading :: picks the free function; without it the name would find this method, which
    // takes no arguments.
    return ::PledgeeDataPresent(Row(), {FIdentDocs, FPhones, FEmails});
}

// Deletes the details only when all of this holds: the kind does not open the panel, the caller
// asked for clearing, the form is not read-only, and the row is being edited or inserted and has
// such details. The identity documents, phones and e-mails go together with the row's own fields.
void TBlockTypeForm::UpdatePledgeePanel(bool clear)
{
    const bool expanded = PledgeePanelExpanded(IsPledgeeRequired(), ReadOnly());
    if (!expanded && clear && !ReadOnly()) {
        TDataSet* row = Row();
        if (row && (row->State() == dsEdit || row->State() == dsInsert) && PledgeeDataPresent())
            ClearPledgeeData(*row, {FIdentDocs, FPhones, FEmails});
    }
    PledgeePanel->SetCollapsed(!expanded);
    // A collapsed panel is disabled too, so its fields cannot take the focus.
    PledgeePanel->setEnabled(expanded);
    resize(width(), GetFormHeight());
}

void TBlockTypeForm::RememberKindCode()
{
    FBlockTypeCode = RowText(kBlockTypeCode);
}

void TBlockTypeForm::BlockTypeCodeEditCodeChange(TChangeCircumstances circumstances)
{
    // Acts only when the choice is final, so the question below is not raised by other changes of
    // the code.
    if (circumstances != ccAfterDialog && circumstances != ccOnExit)
        return;
    TMarkBracket bracket(*this);
    // A kind that carries a pledgee keeps the details already entered, so going from one such kind
    // to another loses nothing.
    if (IsPledgeeRequired()) {
        UpdatePledgeePanel(false);
    } else if (!PledgeeDataPresent()
               || LogMsgYesNo(QStringLiteral("Изменение вида обременения приведет к удалению сведений о "
                                             "залогодателе/залогодержателе. Изменить вид обременения?"),
                              this)) {
        UpdatePledgeePanel(true);
    } else if (TDataSet* row = Row()) {
        // Reached when the user answers no. The row must be in edit state before its field can be
        // written; then the earlier code goes back into the row and DataChange shows it in the
        // edit. Changing A to B and answering no leaves A with all its details.
        if (row->State() != dsEdit && row->State() != dsInsert)
            row->Edit();
        row->FieldByName(kBlockTypeCode).SetAsString(FBlockTypeCode);
        BlockTypeCodeEdit->DataChange();
    }
    // Whichever way it went, the code now in the row becomes the one to return to next time, and
    // the checks are rebuilt for it.
    FBlockTypeCode = RowText(kBlockTypeCode);
    SetChecks(Row());
}

void TBlockTypeForm::ApplyKindNameRule()
{
    // Runs on every change of the text, including while a row is being loaded, so it first makes
    // sure that there is a row and a format to judge the code by. A batch check skips it, as it
    // only concerns the name edit on screen.
    if (!FUsePartadBlockDictionaries || FDocVersion.isEmpty() || InBatchSyntaxCheck() || !Row())
        return;
    TMarkBracket bracket(*this);
    GetCodeEditUtil().OnChangePartadNameEnable(Checks(), *BlockTypeCodeEdit, kBlockDict, BlockTypeNarrativeEdit,
                                               QString(), pctKvbCode);
}

void TBlockTypeForm::ApplyAddressRule()
{
    TMarkBracket bracket(*this);
    // Both required checks are dropped first, so a field no longer demanded does not keep an old
    // one. A field that AddressRequiredFields may return has to be in this list as well.
    for (const QString& field : {QStringLiteral("country"), QStringLiteral("address")})
        Checks().DelChecks(field, ctRequired);
    // The rule reads the edits rather than the row, so it takes in typed text that has not been
    // written to the row yet.
    const QStringList required = AddressRequiredFields(CountryCodeEdit->Text(), PostalIndexEdit->text(), AddressEdit->text());
    for (const QString& field : required)
        SetCheck(field, CaptionOf(field == QLatin1String("country") ? CountryLabel : AddressLabel), ctRequired);
}

void TBlockTypeForm::ApplyAccountRule()
{
    TMarkBracket bracket(*this);
    // Same order as for the address: drop the checks, then declare the ones the current four
    // values call for. The organization takes part in the decision, but no required check on it is
    // dropped here.
    for (const QString& field : {QStringLiteral("code"), QStringLiteral("account_type"), QStringLiteral("narrative")})
        Checks().DelChecks(field, ctRequired);
    const QStringList required = AccountRequiredFields(AccountCodeEdit->text(), AccountTypeCodeEdit->Text(),
                                                       AccountNarrativeEdit->text(), OrganizationEdit->text());
    for (const QString& field : required) {
        const QLabel* label = field == QLatin1String("code") ? AccountCodeLabel : AccountTypeLabel;
        SetCheck(field, CaptionOf(label), ctRequired);
    }
}

