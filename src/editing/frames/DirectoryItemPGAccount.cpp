/*
 * Edits a counterparty's account record: the holder, the account and the codes that classify it.
 * The constructor builds the controls, SetDataSet fits the code lookups to the document's schema
 * and version, and SetChecks adds the required account type and the ruler of the identifier
 * fields. Entering the account edit rebuilds its lookup from the holder and the account type.
 * Choosing an account found there fills the record from the lookup row, provided the record can be
 * edited.
 */
#include "editing/frames/DirectoryItemPGAccount.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "directories/items/IdTFormRuler.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"
#include "editing/ports/OpenDocParam.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kAccountTypeCaption_DirectoryItemPGAccount = QStringLiteral("Тип счета");

// Creates the edit together with its name box, which comes back through the reference parameter,
// so both members are set by one call.
TDBCodeEdit* MakeCodeEdit(QWidget* parent, const char* name, const QString& field, int length, QLineEdit*& nameEdit,
                          const char* nameEditName)
{
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(parent, QString::fromLatin1(name), field, length);
    nameEdit = PageBuilder::NameEdit(parent, QString::fromLatin1(nameEditName), edit, 250);
    return edit;
}

// Gives a lookup its dialog title, its columns and the common text for a code that is not found.
// The type and scheme edits do not pass through here; they are set up in SetDataSet.
void SetColumns(TCodeEdit& edit, const QString& dialogCaption,
                std::initializer_list<PageBuilder::TLookupColumn> columns)
{
    edit.CaptionDialog = dialogCaption;
    edit.NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
    PageBuilder::SetLookupColumns(edit, columns, -50);
}

} // namespace

TfrmDirectoryItemPGAccount::TfrmDirectoryItemPGAccount(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemPGAccount"));
    setWindowTitle(QStringLiteral("Счет контрагента"));

    cePersonCode = MakeCodeEdit(pnBody, "cePersonCode", QStringLiteral("person_code"), 30, edPersonName,
                                "edPersonName");
    SetColumns(*cePersonCode, QStringLiteral("Контрагенты в реестрах / депозитариях"),
               {{"person_code", "Код"}, {"short_name", "Наименование"}});
    // The holder's lookup depends on no other field, so it is set once here, unlike that of the
    // account.
    cePersonCode->SetSQLText(QStringLiteral("select * from contragents"));
    edAccountCode = MakeCodeEdit(pnBody, "edAccountCode", QStringLiteral("code"), 35, edAccountName,
                                 "edAccountName");
    // The dialog's title as the system has always spelt it (a Latin first letter).
    SetColumns(*edAccountCode, QStringLiteral("Cчета контрагента"),
               {{"account_code", "Код счета"}, {"account_type", "Тип счета"}});
    edAccountType = MakeCodeEdit(pnBody, "edAccountType", QStringLiteral("account_type"), 2, edAccountTypeName,
                                 "edAccountTypeName");
    edIdType = MakeCodeEdit(pnBody, "edIdType", QStringLiteral("code_type"), 4, edIdTypeName, "edIdTypeName");
    // The organization is free text, so it gets a plain edit with neither a lookup nor a name box.
    edOrganization = new TkvbDBEdit(pnBody);
    edOrganization->setObjectName(QStringLiteral("edOrganization"));
    // The source is null for now; the field name alone is fixed here.
    edOrganization->SetDataSource(nullptr, QStringLiteral("organization"));
    edOrganization->setMaxLength(255);
    edSchemeName = MakeCodeEdit(pnBody, "edSchemeName", QStringLiteral("scheme_name"), 4, edSchemeNameName,
                                "edSchemeNameName");

    lbPersonCode = PageBuilder::NamedCaption(pnBody, QStringLiteral("lbPersonCode"), QStringLiteral("Залогодержатель"),
                                             cePersonCode);
    lbAccountCode = PageBuilder::NamedCaption(pnBody, QStringLiteral("lbAccountCode"), QStringLiteral("Номер счета"),
                                              edAccountCode);
    lbAccountType =
        PageBuilder::NamedCaption(pnBody, QStringLiteral("lbAccountType"), kAccountTypeCaption_DirectoryItemPGAccount, edAccountType);
    lbIdType = PageBuilder::NamedCaption(pnBody, QStringLiteral("lbIdType"),
                                         QStringLiteral("Тип идентификатора\r\n(счета)"), edIdType);
    lbOrganization =
        PageBuilder::NamedCaption(pnBody, QStringLiteral("lbOrganization"),
                                  QStringLiteral("Организация, ведущая\r\nсправочник (счета)"), edOrganization);
    lbSchemeName = PageBuilder::NamedCaption(pnBody, QStringLiteral("lbSchemeName"),
                                             QStringLiteral("Наименование схемы\r\nкодировки (счета)"), edSchemeName);

    auto* grid = new QGridLayout();
    PageBuilder::PlaceRow(*grid, lbPersonCode, cePersonCode, edPersonName);
    PageBuilder::PlaceRow(*grid, lbAccountCode, edAccountCode, edAccountName);
    PageBuilder::PlaceRow(*grid, lbAccountType, edAccountType, edAccountTypeName);
    PageBuilder::PlaceRow(*grid, lbIdType, edIdType, edIdTypeName);
    PageBuilder::PlaceRow(*grid, lbOrganization, edOrganization);
    PageBuilder::PlaceRow(*grid, lbSchemeName, edSchemeName, edSchemeNameName);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);

    // The lookup is prepared on entry, so it follows whatever holder and type are shown by then.
    connect(edAccountCode, &TCodeEdit::Entered, this, &TfrmDirectoryItemPGAccount::cbAccountCodeEnter);
    // The handler captures this frame, so it must not outlive it; the destructor takes it off
    // again.
    edAccountCode->OnCodeChange = [this](QObject* sender, TChangeCircumstances circumstances) {
        edAccountCodeCodeChange(sender, circumstances);
    };
    // Prepare comes last, when the controls, their captions and the handlers all exist.
    Prepare();
}

TfrmDirectoryItemPGAccount::~TfrmDirectoryItemPGAccount()
{
    // The edits are children, deleted by the base destructor after this class's own members are
    // gone. A code change raised during that time would otherwise run the handler on a
    // half-destroyed frame.
    edAccountCode->OnCodeChange = nullptr;
}

void TfrmDirectoryItemPGAccount::SetDataSet(TDataSet* DataSet)
{
    // The base takes the dataset first; the code edits are then set up for the open document.
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    TOpenDocParam& params = GetOpenDocParam();
    const QString schemaType = params.GetPBNS(QStringLiteral("SchemaType"));
    const QString version = params.GetPBNS(QStringLiteral("Version"));
    // The three code edits and their name boxes are set up together, from one schema type and
    // version, so their lookups stay consistent with each other. A change of either value takes
    // effect at the next SetDataSet.
    SetupPledgeeAccountCodeEdits(*edAccountType, edAccountTypeName, *edIdType, edIdTypeName, *edSchemeName, edSchemeNameName,
                                 schemaType, version);
}

void TfrmDirectoryItemPGAccount::SetChecks(TDataSet* DataSet)
{
    // The base runs first, as the ruler below works on the collection that Checks returns.
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(QStringLiteral("account_type"), kAccountTypeCaption_DirectoryItemPGAccount);
    // The ruler takes the read-only state as it is at this call, so a later change needs SetChecks
    // again. On a repeated call the new ruler is built before the old one is released.
    FIdTRuler = std::make_unique<TIdTFormRuler>(edAccountCode, edIdType, edOrganization, edSchemeName, Checks(), this,
                                                ReadOnly());
    // The caption is taken from the label, so the ruler's name for the account field agrees with
    // the one on the screen.
    FIdTRuler->ChangeIdCaption(TIdTFormRuler::ieId, lbAccountCode->text());
}

void TfrmDirectoryItemPGAccount::cbAccountCodeEnter()
{
    // The holder and the type are read from the edits, so codes that are typed but not yet stored
    // count as well.
    SetBoundLookup(*edAccountCode, PledgeeAccountsLookup(cePersonCode->Text(), edAccountType->Text(),
                                                         GetOpenDocParam().GetPBNS(QStringLiteral("SchemaType"))));
}

void TfrmDirectoryItemPGAccount::edAccountCodeCodeChange(QObject*, int circumstances)
{
    // Codes that come from a fast find, or are not in the lookup, leave the other fields as the
    // user has them.
    if (circumstances == ccDueToFastFind || !edAccountCode->Found())
        return;
    // This is the lookup's own dataset, standing on the chosen account; it is read here and not
    // changed.
    const TDataSet* account = edAccountCode->DictionarySQL();
    TDataSet* d = DataSource()->DataSet();
    // A missing lookup, a missing dataset or read-only mode ends the handler before anything is
    // written.
    if (!account || !d || ReadOnly())
        return;
    // The code itself is written before the rest of the record. The fill waits for TryEdit, so a
    // dataset that refuses editing gets none of the account's other values.
    WriteShownCode(*edAccountCode);
    if (!TryEdit(*d))
        return;
    FillFromPledgeeAccount(*account, *d);
}

bool TfrmDirectoryItemPGAccount::FormCloseQuery(int& result)
{
    TDataSet* d = DataSource()->DataSet();
    // Accepting puts a merely browsed record into edit state before the base decides on closing. A
    // record already in edit or insert state is left alone, and so is one whose dialog is
    // cancelled. The outcome of TryEdit is not looked at; the base's answer is the one returned.
    if (result == QDialog::Accepted && d && d->State() != dsEdit && d->State() != dsInsert)
        TryEdit(*d);
    return TfrmDirectoryItemBase::FormCloseQuery(result);
}
