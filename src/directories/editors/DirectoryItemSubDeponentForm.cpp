/*
 * Lets the user pick a person and a scheme with controls that are not bound to the row, so the
 * form itself copies values in and keeps track of changes. SetDataSet decides between a new and an
 * existing entrustor and remembers the choice for ValidCheck. The caller reads the outcome through
 * PersonCode and EntrustorScheme.
 */
#include "directories/editors/DirectoryItemSubDeponentForm.h"

#include "core/data/DataSet.h"
#include "directories/editors/EntrustorsDirectory.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/PartadCodeEdits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

const QString sSubDeponentNotFromDeponents =
    QStringLiteral("Можно добавить только элемент из справочника \"Депоненты\".");

TfrmDirectoryItemSubDeponent::TfrmDirectoryItemSubDeponent(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemSubDeponent"));
    setWindowTitle(QStringLiteral("Доверитель"));
    auto* grid = new QGridLayout;

    edPersonCode = new TCodeEdit(pnBody);
    edPersonCode->setObjectName(QStringLiteral("edPersonCode"));
    edPersonCode->SetMaxLength(12);
    edPersonCode->SetSQLText(QStringLiteral("Select * from q_deponents"));
    edPersonCode->CaptionDialog = QStringLiteral("Депоненты");
    edPersonCode->NameNotFoundStr = QStringLiteral("Депонент не найден");
    edPersonCode->SetFieldCode(QStringLiteral("PERSON_CODE"));
    edPersonCode->SetFieldName(QStringLiteral("SHORT_NAME"));
    edPersonCode->Columns.Clear();
    AddCodeEditColumn(*edPersonCode, QStringLiteral("PERSON_CODE"), QStringLiteral("Код"), -30);
    AddCodeEditColumn(*edPersonCode, QStringLiteral("SHORT_NAME"), QStringLiteral("Наименование"), -70);
    edPersonCode->setMinimumWidth(110);
    edPersonName = new QLineEdit(pnBody);
    edPersonName->setObjectName(QStringLiteral("edPersonName"));
    edPersonName->setMinimumWidth(280);
    edPersonCode->SetNameEdit(edPersonName);

    cbEntrustorScheme = new QComboBox(pnBody);
    cbEntrustorScheme->setObjectName(QStringLiteral("cbEntrustorScheme"));
    cbEntrustorScheme->setEditable(false);

    auto* codeLabel = new QLabel(QStringLiteral("Код депо"), pnBody);
    codeLabel->setBuddy(edPersonCode);
    auto* schemeLabel = new QLabel(QStringLiteral("Схема взаимодействия"), pnBody);
    schemeLabel->setBuddy(cbEntrustorScheme);
    grid->addWidget(codeLabel, 0, 0);
    grid->addWidget(edPersonCode, 0, 1);
    grid->addWidget(edPersonName, 0, 2);
    grid->addWidget(schemeLabel, 1, 0);
    grid->addWidget(cbEntrustorScheme, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    Body()->addStretch();

    // What the user picks is not in a dataset: it marks the dialog changed, so
    // that Cancel asks before dropping it.
    connect(cbEntrustorScheme, &QComboBox::activated, this, [this] { FModified = true; });
    // Both signals fire on user action only, not when code sets the text or the index, so the
    // filling done in SetDataSet does not pass through here.
    connect(edPersonCode->Edit(), &QLineEdit::textEdited, this, [this] { FModified = true; });
    Prepare();
}

TfrmDirectoryItemSubDeponent::~TfrmDirectoryItemSubDeponent() = default;

void TfrmDirectoryItemSubDeponent::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Tells ValidCheck later whether the code was typed in or came from a row.
    m_bound = DataSet != nullptr;
    // SetDataSet may run more than once; without clearing, the schemes would pile up.
    cbEntrustorScheme->clear();
    cbEntrustorScheme->addItem(QString(), QString());
    for (const TEntrustorScheme& scheme : EntrustorSchemes())
        cbEntrustorScheme->addItem(scheme.display, scheme.value);
    // A combo box that is not editable selects its first item as soon as one is added, so the
    // choice has to be taken back explicitly.
    cbEntrustorScheme->setCurrentIndex(-1);
    if (!DataSet) {
        edPersonCode->SetReadOnly(false);
        edPersonCode->SetText(QString());
        return;
    }
    edPersonCode->SetText(DataSet->FieldByName(QStringLiteral("person_code")).AsString());
    edPersonCode->SetReadOnly(true);
    const TField& scheme = DataSet->FieldByName(QStringLiteral("entrustor_scheme"));
    if (!scheme.IsNull()) {
        const QString stored = scheme.AsString().trimmed();
        // Starts at 1 because item 0 is the blank one. Spaces and case are ignored: a stored " ab
        // " would match an item whose value is "AB". With no match the index stays -1, and
        // EntrustorScheme() then returns a null value.
        for (int i = 1; i < cbEntrustorScheme->count(); ++i)
            if (cbEntrustorScheme->itemData(i).toString().compare(stored, Qt::CaseInsensitive) == 0) {
                cbEntrustorScheme->setCurrentIndex(i);
                break;
            }
    }
    // Loading a row is not a change by the user, so the dialog starts out unmodified.
    FModified = false;
}

QString TfrmDirectoryItemSubDeponent::ValidCheck()
{
    // The lookup is made only for a new entrustor; the code of an existing one is read-only and is
    // not searched again. A non-empty text returned here is the error.
    if (!m_bound && !edPersonCode->Find())
        return sSubDeponentNotFromDeponents;
    return TfrmDirectoryItemBase::ValidCheck();
}

QString TfrmDirectoryItemSubDeponent::PersonCode() const { return edPersonCode->Text(); }

QVariant TfrmDirectoryItemSubDeponent::EntrustorScheme() const
{
    const int index = cbEntrustorScheme->currentIndex();
    // Index -1 must not reach itemData; the blank item does pass through, as an empty string, and
    // EntrustorSchemeToStore turns it into what is stored.
    return index < 0 ? QVariant() : EntrustorSchemeToStore(cbEntrustorScheme->itemData(index).toString());
}
