#include "directories/items/ContragentForm.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/items/ContragentItems.h"
#include "directories/items/ReestrContragents.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QValidator>

namespace {

// Capitals only; with allowed characters given, every other typed character is dropped.
class TCapitalsValidator : public QValidator
{
public:
    TCapitalsValidator(QObject* parent, QString allowed = QString()) : QValidator(parent), m_allowed(std::move(allowed)) {}
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        for (const QChar c : input) {
            const QChar upper = c.toUpper();
            if (m_allowed.isEmpty() || ContragentPostcodeKeyAllowed(upper))
                kept += upper;
            else if (pos > kept.size())
                --pos;
        }
        input = kept;
        pos = std::min<int>(pos, int(input.size()));
        return Acceptable;
    }

private:
    QString m_allowed;
};

TkvbDBEdit* MakeEdit(QWidget* parent, const char* name, const QString& field, int maxLength, bool capitals = false)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(nullptr, field);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (capitals)
        edit->setValidator(new TCapitalsValidator(edit));
    return edit;
}

} // namespace

TfrmDirectoryItemContragentForm::TfrmDirectoryItemContragentForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemContragentForm"));
    setWindowTitle(QStringLiteral("Контрагент в реестре / депозитарии"));
    auto* grid = new QGridLayout;
    edPersonCode = MakeEdit(pnBody, "edPersonCode", QStringLiteral("person_code"), 12);
    edPersonCode->SetRequired(true);
    edShortName = MakeEdit(pnBody, "edShortName", QStringLiteral("short_name"), 30);
    edName = MakeEdit(pnBody, "edName", QStringLiteral("name"), 254);
    edCountry = new TDBCodeEdit(pnBody);
    edCountry->setObjectName(QStringLiteral("edCountry"));
    edCountry->SetDataSource(nullptr, QStringLiteral("country_code"));
    edCountry->CaptionDialog = QStringLiteral("Страны");
    edCountry->SetSQLText(QStringLiteral("select * from countries"));
    edCountry->Columns.Clear();
    AddCodeEditColumn(*edCountry, QStringLiteral("country_code"), QStringLiteral("Код"), -25);
    AddCodeEditColumn(*edCountry, QStringLiteral("short_name"), QStringLiteral("Наименование"), -75);
    edPostalIndex = MakeEdit(pnBody, "edPostalIndex", QStringLiteral("postal_index"), 16);
    edPostalIndex->setValidator(new TCapitalsValidator(edPostalIndex, sContragentPostcodeChars));
    edAddress = MakeEdit(pnBody, "edAddress", QStringLiteral("postal_address"), 254);
    edOgrn = MakeEdit(pnBody, "edOgrn", QStringLiteral("ogrn"), 13, true);
    edBic = MakeEdit(pnBody, "edBic", QStringLiteral("bic"), 11);
    edInn = MakeEdit(pnBody, "edInn", QStringLiteral("inn"), 12);
    edOkpo = MakeEdit(pnBody, "edOkpo", QStringLiteral("okpo"), 10);

    auto* typeBox = new QGroupBox(QStringLiteral("  Тип контрагента    "), pnBody);
    auto* typeLayout = new QHBoxLayout(typeBox);
    rbLegal = new QRadioButton(QStringLiteral("Юридическое лицо"), typeBox);
    rbNatural = new QRadioButton(QStringLiteral("Физическое лицо"), typeBox);
    rgType = new QButtonGroup(this);
    rgType->addButton(rbLegal, 0);
    rgType->addButton(rbNatural, 1);
    typeLayout->addWidget(rbLegal);
    typeLayout->addWidget(rbNatural);

    int row = 0;
    auto put = [&](const QString& caption, QWidget* edit) {
        auto* label = new QLabel(caption, pnBody);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    };
    put(QStringLiteral("Код контрагента"), edPersonCode);
    put(QStringLiteral("Краткое наименование юр.лица / Ф.И.О."), edShortName);
    put(QStringLiteral("Полное наименование юр.лица / Ф.И.О."), edName);
    put(QStringLiteral("Код страны"), edCountry);
    put(QStringLiteral("Индекс"), edPostalIndex);
    put(QStringLiteral("Адрес"), edAddress);
    put(QStringLiteral("ОГРН"), edOgrn);
    put(QStringLiteral("BIC/BEI"), edBic);
    put(QStringLiteral("ИНН"), edInn);
    put(QStringLiteral("ОКПО"), edOkpo);
    grid->addWidget(typeBox, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);

    frameRegDocs = new TfrmPersonRegDocs(pnBody);
    frameRegDocs->SetPersonType(QStringLiteral("DR"));
    Body()->addWidget(frameRegDocs);
    frameAccounts = new TfrmCustomList(pnBody);
    frameAccounts->setObjectName(QStringLiteral("frameAccounts"));
    frameAccounts->SetLabelCaption(QStringLiteral("Счета контрагента"));
    frameAccounts->SetIDFieldName(QStringLiteral("contragent_acc_id"));
    frameAccounts->SetEditDialogClass(DirectoryItemClassOf<TfrmDirectoryItemContrAccounts>());
    frameAccounts->AddColumn(QStringLiteral("account_code"), QStringLiteral("Номер счета"), ftString, 20);
    frameAccounts->AddColumn(QStringLiteral("account_type"), QStringLiteral("Тип счета"), ftString, 40);
    frameAccounts->AddColumn(QStringLiteral("security_c"), QStringLiteral("Код ц/б (КВБ)"), ftString, 20);
    frameAccounts->AddColumn(QStringLiteral("state_regi"),
                             QStringLiteral("Регистрационный номер / идентификационный номер"), ftString, 20);
    Body()->addWidget(frameAccounts);
    frameIds = new TfrmCustomList(pnBody);
    frameIds->setObjectName(QStringLiteral("frameIds"));
    frameIds->SetLabelCaption(QStringLiteral("Идентификаторы стороны"));
    frameIds->SetIDFieldName(QStringLiteral("contragentid_id"));
    frameIds->SetEditDialogClass(DirectoryItemClassOf<TfrmDirectoryItemContragentId>());
    frameIds->AddColumn(QStringLiteral("code"), QStringLiteral("Идентификатор"), ftString, 20);
    frameIds->AddColumn(QStringLiteral("code_type"), QStringLiteral("Тип идентификатора"), ftString, 15);
    frameIds->AddColumn(QStringLiteral("organization"), QStringLiteral("Организация, ведущая справочник"), ftString, 20);
    frameIds->AddColumn(QStringLiteral("scheme_name"), QStringLiteral("Наименование схемы кодировки"), ftString, 15);
    Body()->addWidget(frameIds);

    connect(rgType, &QButtonGroup::idClicked, this,
            [this](int id) { ChangeType(id == 1 ? QStringLiteral("INDV") : QStringLiteral("LEGL")); });
    FKeyFields = QStringLiteral("person_code");
    Prepare();
}

TfrmDirectoryItemContragentForm::~TfrmDirectoryItemContragentForm() = default;

QString TfrmDirectoryItemContragentForm::FieldText(const char* name) const
{
    TDataSet* row = DataSource()->DataSet();
    const TField* field = row ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

void TfrmDirectoryItemContragentForm::SetData(TDbReestrContragents& data)
{
    frameRegDocs->SetIndexList(&data.IndexList());
    frameRegDocs->SetDataSet(&data.tblPersonRegDocs());
    frameAccounts->SetIndexList(&data.IndexList());
    frameAccounts->SetDataSet(&data.tblContragentAccounts());
    frameIds->SetIndexList(&data.IndexList());
    frameIds->SetDataSet(&data.tblContragentIds());
}

void TfrmDirectoryItemContragentForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (DataSet && FieldText("f_or_p").isEmpty()) {
        if (DataSet->State() == dsBrowse)
            DataSet->Edit();
        DataSet->FieldByName(QStringLiteral("f_or_p")).SetAsString(QStringLiteral("LEGL"));
    }
    ShowType();
    ApplyTypeRule();
}

void TfrmDirectoryItemContragentForm::ShowType()
{
    const QSignalBlocker quiet(rgType);
    (FieldText("f_or_p") == QLatin1String("INDV") ? rbNatural : rbLegal)->setChecked(true);
}

void TfrmDirectoryItemContragentForm::ChangeType(const QString& fOrP)
{
    TDataSet* row = DataSource()->DataSet();
    if (!row || fOrP == FieldText("f_or_p"))
        return;
    if (!frameRegDocs->CanChangeLeglOrIndv(fOrP)) {
        // The documents list refused: the other item comes back silently.
        ShowType();
        return;
    }
    if (row->State() == dsBrowse)
        row->Edit();
    row->FieldByName(QStringLiteral("f_or_p")).SetAsString(fOrP);
    ApplyTypeRule();
}

void TfrmDirectoryItemContragentForm::ApplyTypeRule()
{
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    const QString fOrP = FieldText("f_or_p");
    frameRegDocs->SetRegDocType(fOrP);
    const TContragentTypeRule rule = ContragentTypeRule(fOrP, row->State() == dsEdit, row->State() == dsInsert,
                                                        FieldText("docum_type"));
    if (!rule.documTypeForNewRow.isEmpty())
        if (TField* documType = row->FindField(QStringLiteral("docum_type")))
            documType->SetAsString(rule.documTypeForNewRow);
    edOgrn->SetReadOnly(rule.ogrnReadOnly);
    if (rule.clearOgrn && !FieldText("ogrn").isEmpty())
        row->FieldByName(QStringLiteral("ogrn")).SetValue(QVariant());
}

bool TfrmDirectoryItemContragentForm::SyntaxCheck()
{
    bool ok = TfrmDirectoryItemBase::SyntaxCheck();
    auto& checker = OrderSyntaxChecker();
    if (FieldText("person_code").trimmed().isEmpty()) {
        checker.AddErrorInList(etError, QStringLiteral("Поле «Код контрагента» должно быть заполнено"), -1, edPersonCode);
        ok = false;
    }
    if (FieldText("name").trimmed().isEmpty()) {
        checker.AddErrorInList(etError,
                               QStringLiteral("Поле «Полное наименование юр.лица / Ф.И.О.» должно быть заполнено"), -1,
                               edName);
        ok = false;
    }
    ok = frameAccounts->SyntaxCheck() && ok;
    ok = frameRegDocs->SyntaxCheck() && ok;
    ok = frameIds->SyntaxCheck() && ok;
    if (!ContragentPostcodeValid(FieldText("postal_index"))) {
        checker.AddErrorInList(etError, sContragentPostcodeError, -1, edPostalIndex);
        ok = false;
    }
    return ok;
}

QString TfrmDirectoryItemContragentForm::ValidCheck()
{
    QString text;
    if (FieldText("person_code").trimmed().isEmpty())
        text = sContragentCodeMissing;
    return text + TfrmDirectoryItemBase::ValidCheck();
}

bool TfrmDirectoryItemContragentForm::IsDataChanged()
{
    return TfrmDirectoryItemBase::IsDataChanged() || frameRegDocs->Modified() || frameAccounts->Modified() ||
           frameIds->Modified();
}
