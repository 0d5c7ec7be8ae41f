/*
 * Builds the form for one owner's row and keeps the jurisdiction's name in step with its code. The
 * constructor creates each control under the name of its column, lays them out in a grid and calls
 * Prepare last, once they all exist. SetDataSet shows the name stored in the row, while a code
 * change on an editable row takes the name from the country lookup and writes it back to the row.
 * The required fields are declared from one table in SetChecks.
 */
#include "pages/corporate-actions/tax/TaxDisclosureForm.h"

#include "core/data/DataSet.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

// The field is read as Latin-1 and the caption as UTF-8, so a column name must stay plain ASCII
// while the caption may be Cyrillic.
struct TRequiredField
{
    const char* field;
    const char* caption;
};
// SetChecks declares one check per entry, so making another column required takes only a new line
// here. The owner, article, topic and subtopic are left optional.
const TRequiredField kRequired[] = {
    {"ident", "Номер записи"},
    {"individual", "Признак юридического/физического лица"},
    {"tax_jurisdiction", "Юрисдикция"},
    {"unit", "Количество ценных бумаг (в штуках)"},
    {"rate", "Заявленная налоговая ставка"},
};

// The fields are the aliases given in the country statement, not the table's own column names.
const PageBuilder::TLookupColumn kCountryColumns[] = {
    {.field = "code", .caption = "Код страны", .width = -20},
    {.field = "name", .caption = "Наименование", .width = -80},
};

bool Editing_TaxDisclosureForm(const TDataSet& d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

} // namespace

TTaxDisclosureForm::TTaxDisclosureForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("TaxDisclosureForm"));
    setWindowTitle(QStringLiteral("Список налогового раскрытия"));
    auto* grid = new QGridLayout();
    IdentEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("IdentEdit"), QStringLiteral("ident"), 3, 0);
    IndividualGroup = PageBuilder::Named<TDBRadioGroup>(pnBody, QStringLiteral("IndividualGroup"));
    IndividualGroup->setTitle(QStringLiteral("Признак юридического/физического лица"));
    IndividualGroup->SetDataSource(nullptr, QStringLiteral("individual"));
    // Captions and stored values are paired by position: the first item stores 214 and the second
    // 310. Reordering one list without the other would swap the meaning of saved rows.
    IndividualGroup->SetItems({QStringLiteral("Физическое лицо"), QStringLiteral("Юридическое лицо")},
                              {QStringLiteral("214"), QStringLiteral("310")});
    PageBuilder::TCodeLookup countries;
    countries.length = 2;
    countries.codeField = QStringLiteral("code");
    countries.nameField = QStringLiteral("name");
    countries.dialogCaption = QStringLiteral("Страны");
    // The aliases code and name are used by codeField, nameField and kCountryColumns, and name is
    // read again in CountryCodeEditCodeChange, so they must change together.
    countries.sql = QStringLiteral("select country_code code, short_name name\nfrom countries\norder by code");
    countries.codeCaption = QStringLiteral("Код страны");
    countries.columns = kCountryColumns;
    CountryCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("CountryCodeEdit"), QStringLiteral("tax_jurisdiction"),
                                            countries);
    CountryNameEdit = PageBuilder::NameEdit(pnBody, QStringLiteral("CountryNameEdit"), CountryCodeEdit, 240);
    UnitEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("UnitEdit"), QStringLiteral("unit"), 20, 0);
    RateEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("RateEdit"), QStringLiteral("rate"), 8, 3);
    OwnerEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("OwnerEdit"), QStringLiteral("owner"), 256);
    ArticleEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("ArticleEdit"), QStringLiteral("article"), 4);
    TopicEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("TopicEdit"), QStringLiteral("topic"), 4);
    SubtopicEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("SubtopicEdit"), QStringLiteral("subtopic"), 4);
    PageBuilder::GridRow(*grid, QStringLiteral("Номер записи:"), IdentEdit);
    // The group carries its own title, so it takes no label and spans columns 0 to 2. rowCount()
    // puts it below the rows laid so far.
    grid->addWidget(IndividualGroup, grid->rowCount(), 0, 1, 3);
    PageBuilder::GridRow(*grid, QStringLiteral("Юрисдикция:"), CountryCodeEdit, CountryNameEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Количество ценных бумаг (в штуках):"), UnitEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Заявленная налоговая ставка:"), RateEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Фактический получатель дохода:"), OwnerEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Номер статьи:"), ArticleEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Пункт статьи:"), TopicEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Подпункт/абзац:"), SubtopicEdit);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    CountryCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances) { CountryCodeEditCodeChange(); };
    Prepare();
}

TTaxDisclosureForm::~TTaxDisclosureForm()
{
    // The edit outlives this part of the object, as child widgets are destroyed later in the base
    // destructors. Clearing the handler keeps a late code change from calling into a form that is
    // already gone.
    CountryCodeEdit->OnCodeChange = nullptr;
}

void TTaxDisclosureForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The name comes from the row itself, so it appears without a country lookup. With a null or
    // closed data set the text is left alone.
    if (DataSet && DataSet->Active())
        CountryNameEdit->setText(DataSet->FieldByName(QStringLiteral("tax_jurisdiction_desc")).AsString());
}

void TTaxDisclosureForm::SetChecks(TDataSet* DataSet)
{
    // The base class handles its checks first, the required ones are added after it, and the edits
    // are marked last so that marking sees the full set.
    TfrmDirectoryItemBase::SetChecks(DataSet);
    for (const TRequiredField& field : kRequired)
        AddRequiredCheck(QLatin1String(field.field), QString::fromUtf8(field.caption));
    MarkEdits();
}

void TTaxDisclosureForm::CountryCodeEditCodeChange()
{
    TDataSet* d = DataSource()->DataSet();
    // Merely showing a row may also change the code, so nothing is written unless the form is
    // editable and the row is in edit or insert state.
    if (!d || ReadOnly() || !Editing_TaxDisclosureForm(*d))
        return;
    // A code that is not found gives an empty name, which is still written, so the name of the
    // previous country does not stay beside the new code.
    const TDataSet* found = CountryCodeEdit->Found() ? CountryCodeEdit->DictionarySQL() : nullptr;
    const QString name =
        found && found->Active() ? found->FieldByName(QStringLiteral("name")).AsString().trimmed() : QString();
    d->FieldByName(QStringLiteral("tax_jurisdiction_desc")).SetAsString(name);
}
