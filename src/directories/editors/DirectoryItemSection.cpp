/*
 * Edits one section row through data-bound controls and adds two things the binding does not give:
 * a client link kept as a person id, and a way into the payment accounts of the section. The
 * constructor builds the controls and settles the connection; SetDataSet then binds the row, and
 * FormShow translates the stored person id into the client's own code. ceClientExit makes the
 * reverse translation and writes the id into the row. FormCloseQuery stops an OK with a required
 * code missing before the base has its say.
 */
#include "directories/editors/DirectoryItemSection.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "directories/editors/DirectoryItemClientRules.h"
#include "directories/window/ShowDirectory.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The row's link to the client. It is looked up with FindField before use, so a dataset without
// this column is accepted and the client part then does nothing.
const QString kClientField = QStringLiteral("person_id_krvh");

} // namespace

TfrmDirectoryItemSection::TfrmDirectoryItemSection(QWidget* parent, QSqlDatabase db)
    : TfrmDirectoryItemBase(parent), FDb(std::move(db))
{
    setObjectName(QStringLiteral("frmDirectoryItemSection"));
    setWindowTitle(QStringLiteral("Раздел счета депо"));
    // Has to be settled before ceClient gets the connection below; FormShow and ceClientExit use
    // the same FDb for their lookups.
    if (!FDb.isValid() && DU)
        FDb = DU->prior();

    auto* grid = new QGridLayout;
    edSectionType = new TDBCodeEdit(pnBody);
    edSectionType->setObjectName(QStringLiteral("edSectionType"));
    // Only the column name is given here, as there is no data source yet; the same holds for the
    // other bound edits.
    edSectionType->SetDataSource(nullptr, QStringLiteral("SECTION_TYPE"));
    edSectionType->CaptionDialog = QStringLiteral("Типы разделов");
    edSectionType->NameNotFoundStr = QStringLiteral("Тип раздела не определен");
    edSectionType->SetSQLText(QStringLiteral("select * from section_types"));
    edSectionType->Columns.Clear();
    AddCodeEditColumn(*edSectionType, QStringLiteral("SECTION_TYPE"), QStringLiteral("Код"), -25);
    AddCodeEditColumn(*edSectionType, QStringLiteral("DESCRIPTION"), QStringLiteral("Наименование"), -75);
    edSectionType->SetMaxLength(2);
    edSectionTypeName = new QLineEdit(pnBody);
    edSectionTypeName->setObjectName(QStringLiteral("edSectionTypeName"));
    edSectionType->SetNameEdit(edSectionTypeName);
    edSectionCode = new TkvbDBEdit(pnBody);
    edSectionCode->setObjectName(QStringLiteral("edSectionCode"));
    edSectionCode->SetDataSource(nullptr, QStringLiteral("SECTION_CODE"));
    edSectionId = new TDBBCDStringEdit(pnBody);
    edSectionId->setObjectName(QStringLiteral("edSectionId"));
    edSectionId->SetDataSource(nullptr, QStringLiteral("section_id"));
    // Eight digits with none after the point: a whole number up to 99999999.
    edSectionId->SetPrecision(8);
    edSectionId->SetScale(0);
    lbSectionType = new QLabel(QStringLiteral("Тип раздела"), pnBody);
    lbSectionType->setObjectName(QStringLiteral("lbSectionType"));
    lbSectionType->setBuddy(edSectionType);
    lbSectionCode = new QLabel(QStringLiteral("Раздел счета депо"), pnBody);
    lbSectionCode->setObjectName(QStringLiteral("lbSectionCode"));
    lbSectionCode->setBuddy(edSectionCode);
    auto* sectionId = new QLabel(QStringLiteral("Идентификатор раздела"), pnBody);
    sectionId->setBuddy(edSectionId);
    grid->addWidget(lbSectionType, 0, 0);
    grid->addWidget(edSectionType, 0, 1);
    grid->addWidget(edSectionTypeName, 0, 2);
    grid->addWidget(lbSectionCode, 1, 0);
    grid->addWidget(edSectionCode, 1, 1, 1, 2);
    grid->addWidget(sectionId, 2, 0);
    grid->addWidget(edSectionId, 2, 1);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);

    // The client of the KRVH register is not offered: the panel stays hidden.
    pnClient = new QGroupBox(QStringLiteral("Клиент КРВХ"), pnBody);
    pnClient->setObjectName(QStringLiteral("pnClient"));
    auto* client = new QGridLayout(pnClient);
    ceClient = new TCodeEdit(pnClient);
    ceClient->setObjectName(QStringLiteral("ceClient"));
    ceClient->CaptionDialog = QStringLiteral("Клиенты");
    ceClient->NameNotFoundStr = QStringLiteral("Клиент не определен");
    ceClient->SetConnection(FDb);
    ceClient->SetSQLText(QStringLiteral("select * from q_clients"));
    ceClient->Columns.Clear();
    AddCodeEditColumn(*ceClient, QStringLiteral("SELF_CODE"), QStringLiteral("Внутренний код"), -25);
    AddCodeEditColumn(*ceClient, QStringLiteral("SHORT_NAME"), QStringLiteral("Наименование"), -75);
    ceClient->SetMaxLength(12);
    ceClientName = new QLineEdit(pnClient);
    ceClientName->setObjectName(QStringLiteral("ceClientName"));
    ceClient->SetNameEdit(ceClientName);
    client->addWidget(ceClient, 0, 0);
    client->addWidget(ceClientName, 0, 1);
    client->setColumnStretch(1, 1);
    // Hiding the panel does not switch its logic off: FormShow still fills ceClient, and its
    // CodeExit signal stays connected.
    pnClient->hide();
    Body()->addWidget(pnClient);

    auto* buttons = new QHBoxLayout;
    PayOrderAccountsButton = new QPushButton(QStringLiteral("Банковские счета для ППП..."), pnBody);
    PayOrderAccountsButton->setObjectName(QStringLiteral("PayOrderAccountsButton"));
    buttons->addWidget(PayOrderAccountsButton);
    buttons->addStretch();
    Body()->addLayout(buttons);
    Body()->addStretch();

    connect(PayOrderAccountsButton, &QPushButton::clicked, this, [this] { PayOrderAccountsButtonClick(); });
    connect(ceClient, &TCodeEdit::CodeExit, this, [this] { ceClientExit(); });
    Prepare();
}

TfrmDirectoryItemSection::~TfrmDirectoryItemSection() = default;

// Reads a column of the current row as text. No dataset, a closed or empty one, or an unknown
// column all give an empty string, so callers need no checks of their own.
QString TfrmDirectoryItemSection::FieldText(const char* name) const
{
    const TDataSet* row = DataSource()->DataSet();
    const TField* field = row && row->Active() && !row->IsEmpty() ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

void TfrmDirectoryItemSection::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // During a batch syntax check the edits are left as the base binding set them.
    if (!InBatchSyntaxCheck())
        Checks().MarkAllEditsUnrequared(this, ReadOnly());
}

void TfrmDirectoryItemSection::FormShow()
{
    TfrmDirectoryItemBase::FormShow();
    const TDataSet* row = DataSource()->DataSet();
    // The same guard as in FieldText, but the field itself is kept, because a NULL link has to be
    // told from a value.
    const TField* client = row && row->Active() && !row->IsEmpty() ? row->FindField(kClientField) : nullptr;
    if (client && !client->IsNull())
        ceClient->SetCodeStr(ClientSelfCodeOfPerson(FDb, client->Value()));
}

void TfrmDirectoryItemSection::ceClientExit()
{
    TDataSet* row = DataSource()->DataSet();
    if (!ceClient->Found() || !row || !row->Active() || row->IsEmpty() || !row->FindField(kClientField))
        return;
    // The edit holds the client's own code while the row stores a person id, hence the lookup. A
    // code that was not found has already returned above, leaving the row's former id in place.
    const QVariant personId = ClientPersonIdOfSelfCode(FDb, ceClient->Text());
    // A row being edited or inserted already takes values; only a browsed one must be put into
    // edit state first. The change is not posted here.
    if (row->State() == dsBrowse)
        row->Edit();
    row->FieldByName(kClientField).SetValue(personId);
}

void TfrmDirectoryItemSection::PayOrderAccountsButtonClick()
{
    // The keys come from the row, not from the edits on screen.
    const QString section = FieldText("section_code");
    if (section.trimmed().isEmpty()) {
        MsgWarning(sSectionPayAccountsNeedCode, edSectionCode);
        return;
    }
    // The field list and the value must name the three keys in the same order: person, account,
    // section. The section is passed as stored; trimming served only the emptiness test above.
    ShowDirectory(dtPayOrderAccounts, QStringLiteral("PERSON_CODE;ACCOUNT_CODE;SECTION_CODE"),
                  SectionPayAccountsParentValue(FieldText("person_code"), FieldText("account_code"), section));
}

bool TfrmDirectoryItemSection::FormCloseQuery(int& result)
{
    // Only OK is held to these checks; any other result goes straight to the base. The first
    // missing code ends the method, so the user gets one warning at a time, with the edit
    // concerned passed to it.
    if (result == QDialog::Accepted) {
        if (edSectionType->Text().isEmpty()) {
            MsgWarning(RequiredFieldMessage(lbSectionType->text()), edSectionType);
            return false;
        }
        // A code made only of spaces counts as missing here, whereas the type above is tested
        // untrimmed.
        if (edSectionCode->text().trimmed().isEmpty()) {
            MsgWarning(RequiredFieldMessage(lbSectionCode->text()), edSectionCode);
            return false;
        }
    }
    return TfrmDirectoryItemBase::FormCloseQuery(result);
}
