/*
 * Edits and lists the registrar's phones, whose type is stored as a code and shown as a name. The
 * dialog resolves the code through a lookup limited to the open document's version, set when the
 * form is initialized. The list instead reads the types into memory once, in its constructor, and
 * a delegate on the type column translates each code from that copy. The delegate has to be put
 * back whenever the grid renews its columns.
 */
#include "editing/frames/FfmRegistrarPhone.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CodeNameDelegate.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/FfmListRules.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/ports/OpenDocParam.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kPhoneType_FfmRegistrarPhone = QStringLiteral("phone_type");
const QString kPhoneNum_FfmRegistrarPhone = QStringLiteral("phone_num");
const QString kTypeCaption_FfmRegistrarPhone = QStringLiteral("Тип номера");
const QString kNumCaption = QStringLiteral("Номер телефона");

} // namespace

TFreeFormatMessageRegistrarPhoneForm::TFreeFormatMessageRegistrarPhoneForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("FreeFormatMessageRegistrarPhoneForm"));
    setWindowTitle(QStringLiteral("Контактный телефон"));

    PhoneTypeCodeEdit = new TDBCodeEdit(pnBody);
    PhoneTypeCodeEdit->setObjectName(QStringLiteral("PhoneTypeCodeEdit"));
    // Only the column is named here, with no data source yet.
    PhoneTypeCodeEdit->SetDataSource(nullptr, kPhoneType_FfmRegistrarPhone);
    PhoneTypeCodeEdit->SetMaxLength(4);
    PhoneTypeCodeEdit->setMinimumWidth(120);
    PhoneTypeCodeEdit->CaptionDialog = QStringLiteral("Типы телефонов");
    PhoneTypetNameEdit = new QLineEdit(pnBody);
    PhoneTypetNameEdit->setObjectName(QStringLiteral("PhoneTypetNameEdit"));
    PhoneTypetNameEdit->setMinimumWidth(240);
    // Ties the name box to the code edit, so that the pair shows one dictionary entry.
    PhoneTypeCodeEdit->SetNameEdit(PhoneTypetNameEdit);
    PhoneNumEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("PhoneNumEdit"), kPhoneNum_FfmRegistrarPhone, 30);

    auto* grid = new QGridLayout();
    PhoneTypeLabel = AddLabelledRow(*grid, kTypeCaption_FfmRegistrarPhone, PhoneTypeCodeEdit, PhoneTypetNameEdit);
    AddLabelledRow(*grid, kNumCaption, PhoneNumEdit);
    Body()->addLayout(grid);
    Prepare();
}

TFreeFormatMessageRegistrarPhoneForm::~TFreeFormatMessageRegistrarPhoneForm() = default;

void TFreeFormatMessageRegistrarPhoneForm::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    // The version is read here and not in the constructor, so the lookup belongs to the document
    // open when the form is initialized.
    SetBoundLookup(*PhoneTypeCodeEdit, PhoneTypeLookup(GetOpenDocParam().GetPBNS(QStringLiteral("Version"))));
}

void TFreeFormatMessageRegistrarPhoneForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kPhoneNum_FfmRegistrarPhone, kNumCaption);
}

bool TFreeFormatMessageRegistrarPhoneForm::SyntaxCheck()
{
    // Outside a batch check the edit already holds what the user sees, so the row's code is put
    // into it only while the list walks its rows.
    if (InBatchSyntaxCheck())
        ShowCheckedCode(*PhoneTypeCodeEdit);
    // The lookup result is kept first and joined after the base check, so a type that is not found
    // does not stop the declared checks from running.
    const bool found = CheckCodeEditFound(PhoneTypeCodeEdit, PhoneTypeLabel);
    return TfrmDirectoryItemBase::SyntaxCheck() && found;
}

TFrameFreeFormatMessageRegistrarPhoneList::TFrameFreeFormatMessageRegistrarPhoneList(QWidget* parent)
    : TFreeFormatMessageList(parent, DirectoryItemClassOf<TFreeFormatMessageRegistrarPhoneForm>(),
                             QStringLiteral("ffm_phone_id"), QStringLiteral("FFM_PHONE_ID"), true)
{
    setObjectName(QStringLiteral("FrameFreeFormatMessageRegistrarPhoneList"));
    SetLabelCaption(QStringLiteral("Контактный телефон"));
    // The lambda reads this list's own type lines, and the list is the delegate's parent, so the
    // delegate does not outlive them.
    m_typeNames = new TCodeNameDelegate([this](const QString& code) { return PhoneTypeName(code); }, this);
    AddColumn(kPhoneNum_FfmRegistrarPhone, kNumCaption, ftString, 50);
    AddColumn(kPhoneType_FfmRegistrarPhone, kTypeCaption_FfmRegistrarPhone, ftString, 50);
    // The grid takes its columns anew when its dataset opens or is read again.
    connect(grid, &TFiltereddxDBGrid::DataLinkChanged, this, &TFrameFreeFormatMessageRegistrarPhoneList::ApplyTypeColumn);

    // No version is asked for here, so names of all the dictionary's versions are read, and a code
    // may appear on more than one line.
    const std::unique_ptr<TKVBQuery> types = OpenParamQuery(
        QStringLiteral("select\r\n  partad_code as code,\r\n  partad_name as name\r\nfrom\r\n  partad_dicts\r\nwhere\r\n"
                       "  partad_dict_id = 'PHNE'"),
        {});
    for (types->First(); !types->Eof(); types->Next())
        FPhoneTypes << types->Fields(0).AsString() + QLatin1Char('=') + types->Fields(1).AsString();
    FPhoneTypes.sort();
}

TFrameFreeFormatMessageRegistrarPhoneList::~TFrameFreeFormatMessageRegistrarPhoneList() = default;

QString TFrameFreeFormatMessageRegistrarPhoneList::PhoneTypeName(const QString& code) const
{
    if (code.isEmpty())
        return QString();
    // The equals sign belongs to the prefix so that only a whole code matches: "AB" looks for
    // "AB=" and passes over "ABC=Home", while "AB=Work" gives "Work". When a code has several
    // lines, the first in sorted order wins.
    const QString prefix = code + QLatin1Char('=');
    for (const QString& line : FPhoneTypes)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

void TFrameFreeFormatMessageRegistrarPhoneList::SetDataSet(TDataSet* DataSet)
{
    // The binding comes first because the delegate is set on a column of the grid as it stands
    // after the binding.
    TFreeFormatMessageList::SetDataSet(DataSet);
    ApplyTypeColumn();
}

void TFrameFreeFormatMessageRegistrarPhoneList::ApplyTypeColumn()
{
    // The same delegate object is used each time, so repeated calls create nothing new.
    SetFieldColumnDelegate(*grid, kPhoneType_FfmRegistrarPhone, m_typeNames);
}
