/*
 * Shows a person's contact phones as a list and edits one of them in a dialog. The list's
 * constructor reads the phone types once into FPhoneTypes, and clmnPhoneType turns a row's code
 * into a name from that copy, while the dialog's type edit gets the same statement through
 * kPhoneTypeEdit. SetDataSet ties the rows to the dialog and the key, and AfterChange writes the
 * owner's person code into the row being changed.
 */
#include "directories/requisites/Phones.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CodeNameDelegate.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kPhoneId = QStringLiteral("phone_id");
const QString kPhoneType = QStringLiteral("phone_type");
const QString kPhoneNum = QStringLiteral("phone_num");
const QString kPersonType_Phones = QStringLiteral("person_type");
const QString kPhoneTypeCaption = QStringLiteral("Тип телефона");
const QString kPhoneNumCaption = QStringLiteral("Номер телефона");

// The list's constructor reads the result by position, code from column 0 and name from column 1,
// so changing the column order would swap codes and names in the grid as well as in the editor.
const TDictionaryEditSpec kPhoneTypeEdit{
    "phone_type", 12,
    "select partad_code, display_value from v_partad_dicts where partad_dict_id = 'PHNE' order by display_order",
    "Типы телефонов", "Тип телефона", "Расшифровка", 20, 80};

} // namespace

TfrmPhones::TfrmPhones(QWidget* parent) : TfrmCustomList(parent)
{
    SetLabelCaption(QStringLiteral("Контактная информация"));
    // The name is looked up through a callback and not copied, so the delegate can be made before
    // the types are read further down.
    clmnPhoneType = new TCodeNameDelegate([this](const QString& code) { return PhoneTypeName(code); }, this);
    // The grid takes its columns anew when its dataset opens or is read again.
    connect(grid, &TFiltereddxDBGrid::DataLinkChanged, this, &TfrmPhones::ApplyTypeColumn);
    // The type's code is shown by its name through clmnPhoneType.
    AddColumn(kPhoneType, kPhoneTypeCaption, ftString, 40);
    AddColumn(kPhoneNum, kPhoneNumCaption, ftString, 60);

    const std::unique_ptr<TKVBQuery> types = OpenParamQuery(kPhoneTypeEdit.sql, {});
    for (types->First(); !types->Eof(); types->Next())
        FPhoneTypes << types->Fields(0).AsString() + QLatin1Char('=') + types->Fields(1).AsString();
    // Whole lines are sorted, which puts them in code order in place of the statement's
    // display_order.
    FPhoneTypes.sort(Qt::CaseInsensitive);

    SetMinEtriesConstraintViolatedMsg(QStringLiteral("Должен быть указан хотя бы один контактный телефон"));
    SetMinEntries(1);
}

QString TfrmPhones::PhoneTypeName(const QString& code) const
{
    // The "=" belongs to the prefix so that a code matches whole: "AB" looks for "AB=" and does
    // not stop at a line "ABC=name". What follows the prefix is the name.
    const QString prefix = code + QLatin1Char('=');
    for (const QString& line : FPhoneTypes)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

void TfrmPhones::SetDataSet(TDataSet* DataSet)
{
    SetHeaderMinRowCount(1);
    SetEditDialogClass(DirectoryItemClassOf<TfrmPhone>());
    SetIDFieldName(kPhoneId);
    TfrmCustomList::SetDataSet(DataSet);
    // The delegate goes on after the base has bound the dataset, because the grid's columns are
    // taken anew then.
    ApplyTypeColumn();
}

void TfrmPhones::ApplyTypeColumn()
{
    SetFieldColumnDelegate(*grid, kPhoneType, clmnPhoneType);
}

void TfrmPhones::AfterChange()
{
    // A field can be written only in edit or insert state, so a browsing, read-only or absent
    // dataset is left as it is.
    TDataSet* d = ds()->DataSet();
    if (d && (d->State() == dsEdit || d->State() == dsInsert) && d->CanModify())
        d->FieldByName(kPersonType_Phones).SetAsString(FPersonType);
}

TfrmPhone::TfrmPhone(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Контактный телефон"));
    auto* rows = new QGridLayout;
    Body()->addLayout(rows);
    edPhoneNum = new TkvbDBEdit(pnBody);
    // Only the field's name is given here; with a null source the edit stays unbound until the
    // editor gets its dataset.
    edPhoneNum->SetDataSource(nullptr, kPhoneNum);
    AddEditRow(*rows, kPhoneNumCaption, edPhoneNum);
    edPhoneType = MakeDictionaryEdit(kPhoneTypeEdit, pnBody, edPhoneTypeName);
    AddEditRow(*rows, kPhoneTypeCaption, edPhoneType, edPhoneTypeName);
    Prepare();
}

void TfrmPhone::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kPhoneNum, kPhoneNumCaption);
    SetCheck(kPhoneType, kPhoneTypeCaption, ctCodeEditFound);
}
