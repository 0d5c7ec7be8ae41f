/*
 * Edits one rights holder together with its address lines. The constructor builds the controls and
 * lookups, and SetDataSet binds the row and narrows the address dataset to it, so AddressDataset
 * has to be given before. Two rules follow the input: the identifier decides whether its issuer is
 * required, the name whether a country and an address are. Picking a holder from the lookup fills
 * the row in one of two ways, by identifier or by name and address. SyntaxCheck reads the stored
 * row and adds its findings to a shared checker.
 */
#include "pages/corporate-actions/meetings/ISORightsHolderForm.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/meetings/ISOAddressFrame.h"
#include "pages/corporate-actions/meetings/ISORightsHoldersFrame.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

#include <QGridLayout>

namespace {

// Key of the holder's row, the filter field of its address lines and the index name under which
// the id reaches the address frame.
const QString kHolderKey_ISORightsHolderForm = QStringLiteral("rights_holder_id");

const PageBuilder::TLookupColumn kHolderColumns[] = {
    {.field = "id", .caption = "Идентификатор", .width = 80},
    {.field = "person_code", .caption = "Код", .width = 80},
    {.field = "name", .caption = "Наименование", .width = 140},
    {.field = "reg_country", .caption = "Страна", .width = 50},
    {.field = "reg_index", .caption = "Индекс", .width = 60},
    {.field = "reg_address", .caption = "Адрес", .width = 180},
};

const PageBuilder::TLookupColumn kCountryColumns_ISORightsHolderForm[] = {
    {.field = "code", .caption = "Код страны", .width = -20},
    {.field = "name", .caption = "Краткое наименование", .width = -80},
};

// Gives an empty string when the code was not found or the dictionary is closed. The handler below
// relies on this to tell that a holder has no address.
QString LookupText(const TDBCodeEdit& edit, const char* field)
{
    const TDataSet* found = edit.Found() ? edit.DictionarySQL() : nullptr;
    return found && found->Active() ? found->FieldByName(QLatin1String(field)).AsString().trimmed() : QString();
}

} // namespace

// Creates the controls first and attaches the handlers after them, because the rules they run also
// touch the address frame.
TISORightsHolderForm::TISORightsHolderForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent), FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("ISORightsHolderForm"));
    setWindowTitle(QStringLiteral("Держатель прав"));
    auto* grid = new QGridLayout();
    HolderBicEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("HolderBicEdit"), QStringLiteral("holder_bic"), 11);
    PageBuilder::TCodeLookup holders;
    holders.length = 35;
    holders.codeField = QStringLiteral("id");
    holders.nameField = QStringLiteral("person_code");
    holders.dialogCaption = QStringLiteral("Держатель прав");
    // The left join keeps owners who have no LEI code; their id and issuer come back null. Such an
    // owner can still be picked, and HolderIdentCodeEditCodeChange then takes the name and address
    // instead of an identifier. The aliases must match the column list and the field names read
    // there.
    holders.sql = QStringLiteral("select ol.person_code, oc.id, oc.issuer, ol.name, ol.reg_country, ol.reg_index, "
                                 "cast(ol.reg_address as varchar) reg_address\nfrom rd_owner_list ol\n"
                                 "  left join ol_codes oc\n    on ol.owner_list_id = oc.person_id\n"
                                 "   and oc.issuer = 'LEI'\norder by ol.person_code");
    holders.codeCaption = QStringLiteral("Идентификатор");
    holders.nameCaption = QStringLiteral("Код");
    holders.keepCase = true;
    holders.columns = kHolderColumns;
    HolderIdentCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("HolderIdentCodeEdit"),
                                                QStringLiteral("holder_ident"), holders);
    OrgIssuerEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("OrgIssuerEdit"), QStringLiteral("org_issuer"), 35);
    HolderNameMemo = PageBuilder::Memo(pnBody, QStringLiteral("HolderNameMemo"), QStringLiteral("holder_name"));
    HolderNameMemo->setMaximumHeight(70);
    PageBuilder::TCodeLookup countries;
    countries.length = 2;
    countries.codeField = QStringLiteral("code");
    countries.nameField = QStringLiteral("name");
    countries.dialogCaption = QStringLiteral("Страны");
    countries.sql = QStringLiteral("select country_code code, short_name name\nfrom countries\norder by code");
    countries.codeCaption = QStringLiteral("Код страны");
    countries.nameCaption = QStringLiteral("Краткое наименование");
    countries.columns = kCountryColumns_ISORightsHolderForm;
    CountryCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("CountryCodeEdit"), QStringLiteral("country"), countries);
    PostCodeEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("PostCodeEdit"), QStringLiteral("post_code"), 16);
    PageBuilder::GridRow(*grid, QStringLiteral("BIC держателя прав"), HolderBicEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Идентификатор держателя прав"), HolderIdentCodeEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Организация, присвоившая код"), OrgIssuerEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Наименование держателя прав"), HolderNameMemo);
    PageBuilder::GridRow(*grid, QStringLiteral("Страна"), CountryCodeEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Почтовый индекс"), PostCodeEdit);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    ISOAddressFrame = new TISOAddressFrame(pnBody);
    ISOAddressFrame->setMinimumHeight(150);
    Body()->addWidget(ISOAddressFrame, 1);
    resize(640, 520);
    HolderIdentCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        HolderIdentCodeEditCodeChange(circumstances);
    };
    // Listens to the inner line edit, so the issuer rule follows each change of the text,
    // including text that is not yet a known code. OnCodeChange above is what fills the row.
    connect(HolderIdentCodeEdit->Edit(), &QLineEdit::textChanged, this, [this] {
        ApplyIssuerRule();
        MarkEdits();
    });
    // The country and the address lines become required or optional as the name is typed or
    // cleared.
    connect(HolderNameMemo, &QPlainTextEdit::textChanged, this, [this] {
        ApplyNameRule();
        MarkEdits();
    });
    Prepare();
}

// The controls are still alive after this body and could notify a form whose members are already
// gone, so their links to it are cut here.
TISORightsHolderForm::~TISORightsHolderForm()
{
    HolderIdentCodeEdit->OnCodeChange = nullptr;
    HolderIdentCodeEdit->Edit()->disconnect(this);
    HolderNameMemo->disconnect(this);
}

// Reads the stored field, not the control, trimmed so that spaces alone count as empty.
QString TISORightsHolderForm::Text(const char* field) const
{
    const TDataSet* row = DataSource()->DataSet();
    return row && row->Active() ? row->FieldByName(QLatin1String(field)).AsString().trimmed() : QString();
}

// Binds the row, then the address lines that belong to it, then sets the rules by its contents. A
// null or closed dataset stops after the base binding.
void TISORightsHolderForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (!DataSet || !DataSet->Active())
        return;
    const int key = DataSet->FieldByName(kHolderKey_ISORightsHolderForm).AsInteger();
    // The address frame takes the holder and document keys from this list. It gets a bare pointer,
    // and the form keeps ownership.
    FIndexList->SetIndex(kHolderKey_ISORightsHolderForm, key);
    FIndexList->SetIndex(QStringLiteral("doc_id"), DataSet->FieldByName(QStringLiteral("doc_id")).AsInteger());
    if (AddressDataset && AddressDataset->Active()) {
        // Filtering is off while the text changes. For holder 21 the filter reads
        // "rights_holder_id = 21", and it is in force before the frame is bound to the dataset.
        AddressDataset->SetFiltered(false);
        AddressDataset->SetFilter(kHolderKey_ISORightsHolderForm + QStringLiteral(" = ") + QString::number(key));
        AddressDataset->SetFiltered(true);
        ISOAddressFrame->SetIndexList(FIndexList.get());
        ISOAddressFrame->SetDataSet(AddressDataset);
        ISOAddressFrame->SetReadOnly(ReadOnly());
        ISOAddressFrame->SetMaxEntries(kMaxAddressLines);
    }
    // Both rules depend on the values just bound, so what they set for an earlier row has to be
    // replaced.
    ApplyIssuerRule();
    ApplyNameRule();
    if (!InBatchSyntaxCheck())
        MarkEdits();
}

// Takes the old check away before deciding anew, so repeated calls leave at most one and clearing
// the identifier can lift the demand.
void TISORightsHolderForm::ApplyIssuerRule()
{
    Checks().DelChecks(QStringLiteral("org_issuer"), nullptr);
    if (HolderIssuerRequired(GetTextFromComponent(HolderIdentCodeEdit).trimmed()))
        AddRequiredCheck(QStringLiteral("org_issuer"), QStringLiteral("Организация, присвоившая код"));
}

// Sets the demands on the country and the address lines by the name now in the memo, whether they
// grow or shrink.
void TISORightsHolderForm::ApplyNameRule()
{
    // Deleting by field name removes the lookup check on the country as well as the required one,
    // so the lookup check is put back at once. It applies with or without a name.
    Checks().DelChecks(QStringLiteral("country"), nullptr);
    SetCheck(QStringLiteral("country"), QStringLiteral("Страна"), ctCodeEditFound);
    const bool named = HolderNeedsAddress(HolderNameMemo->toPlainText().trimmed());
    if (named)
        AddRequiredCheck(QStringLiteral("country"), QStringLiteral("Страна"));
    // The minimum is written in both cases: 1 line for a name that needs an address, otherwise 0,
    // which withdraws a demand set by an earlier name.
    ISOAddressFrame->SetMinEntries(named ? 1 : 0);
    ISOAddressFrame->SetMinEtriesConstraintViolatedMsg(named ? AddressMinimumMessage() : QString());
}

// The issuer and the country get their checks from the two rules, so only the identifier's lookup
// check is set here directly. Marking comes last, when the set is complete.
void TISORightsHolderForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    SetCheck(QStringLiteral("holder_ident"), QStringLiteral("Идентификатор держателя прав"), ctCodeEditFound);
    ApplyIssuerRule();
    ApplyNameRule();
    MarkEdits();
}

// Collects findings from the base checks, the holder's rules and the address list, going on after
// a failure so that they are reported together.
bool TISORightsHolderForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Earlier messages in the checker must not count against this holder, so the result compares
    // totals. With 2 entries before and 2 after it is true; one more entry of whatever type makes
    // it false.
    const int before = checker.ListError().Count();
    TfrmDirectoryItemBase::SyntaxCheck();
    // The rules judge stored values. The address count comes from the dataset narrowed by
    // SetDataSet and is 0 when that dataset is missing or closed.
    const TRightsHolderEntry entry{.bic = Text("holder_bic"),
                                   .ident = Text("holder_ident"),
                                   .issuer = Text("org_issuer"),
                                   .name = Text("holder_name"),
                                   .country = Text("country"),
                                   .postCode = Text("post_code"),
                                   .addressLines = AddressDataset && AddressDataset->Active()
                                                       ? AddressDataset->RecordCount()
                                                       : 0};
    for (const TRuleFault& fault : RightsHolderFaults(entry)) {
        QList<QWidget*> controls;
        // The rules refer to controls by object name, so the names given in the constructor are
        // part of the contract with them.
        for (const QString& name : fault.controls)
            controls << findChild<QWidget*>(name);
        checker.AddErrorInList(etError, fault.message, kNoPage, controls);
    }
    if (AddressDataset && AddressDataset->Active())
        ISOAddressFrame->SyntaxCheck();
    return checker.ListError().Count() == before;
}

// Address lines are kept in another dataset, so the base cannot see their changes and the frame's
// flag is asked too.
bool TISORightsHolderForm::IsDataChanged()
{
    return TfrmDirectoryItemBase::IsDataChanged() || ISOAddressFrame->Modified();
}

// Fills the row from the picked owner. With an identifier the holder is described by it and its
// issuer; without one, by name, country, post code and address lines.
void TISORightsHolderForm::HolderIdentCodeEditCodeChange(TChangeCircumstances circumstances)
{
    TDataSet* row = DataSource()->DataSet();
    // A dictionary refresh is no choice by the user, so it must not overwrite the row. A read-only
    // form, a missing row or an unknown code also changes nothing.
    if (circumstances == ccOnAfterRefreshDictionary || ReadOnly() || !row || !row->Active() || row->IsEmpty() ||
        !HolderIdentCodeEdit->Found())
        return;
    const QString ident = GetTextFromComponent(HolderIdentCodeEdit).trimmed();
    if (!ident.isEmpty()) {
        // The same identifier picked again keeps the fields as they are.
        if (ident == row->FieldByName(QStringLiteral("holder_ident")).AsString())
            return;
        // The issuer comes from the same lookup row as the identifier. The name, country and post
        // code are cleared next, so the row does not describe the holder in both ways at once.
        row->FieldByName(QStringLiteral("org_issuer")).SetAsString(LookupText(*HolderIdentCodeEdit, "issuer"));
        for (const char* field : {"holder_name", "country", "post_code"})
            row->FieldByName(QLatin1String(field)).Clear();
        return;
    }
    // Reached when the picked owner has no identifier: an issuer left from an earlier pick would
    // then refer to nothing.
    row->FieldByName(QStringLiteral("org_issuer")).Clear();
    row->FieldByName(QStringLiteral("holder_name")).SetAsString(LookupText(*HolderIdentCodeEdit, "name"));
    row->FieldByName(QStringLiteral("country")).SetAsString(LookupText(*HolderIdentCodeEdit, "reg_country"));
    row->FieldByName(QStringLiteral("post_code")).SetAsString(LookupText(*HolderIdentCodeEdit, "reg_index"));
    const QString address = LookupText(*HolderIdentCodeEdit, "reg_address");
    // An owner without an address in the lookup leaves the existing lines untouched.
    if (!address.isEmpty() && AddressDataset && AddressDataset->Active()) {
        const int key = row->FieldByName(kHolderKey_ISORightsHolderForm).AsInteger();
        // The old lines go first, so the new address replaces them instead of being added below.
        // The single text is split by SplitAddress, and the lines are stored under this holder's
        // key.
        DeleteAddressLines(AddressDataset, key);
        AddAddressLines(*AddressDataset, row->FieldByName(QStringLiteral("doc_id")).AsInteger(), key,
                        SplitAddress(address));
        // The lines were written straight to the dataset, past the frame. Its flag is therefore
        // set by hand, or IsDataChanged could miss the change, and its buttons are brought in line
        // with the new rows.
        ISOAddressFrame->SetModified(true);
        ISOAddressFrame->RefreshListButtons();
    }
}
