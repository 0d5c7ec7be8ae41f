/*
 * Edits one counterparty row together with three detail lists: registration documents, accounts
 * and party identifiers. SetData binds the lists to the directory's tables, while SetDataSet binds
 * the row, fills in a missing type and brings the radio buttons and the dependent fields in line
 * with it. A click on a radio button goes through ChangeType, which writes f_or_p and applies the
 * same type rule, so the row and not the buttons holds the current type. The checks and the test
 * for changes cover the row and all three lists.
 */
#include "directories/items/ContragentForm.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/items/ContragentItems.h"
#include "directories/items/ReestrContragents.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"

#include <QButtonGroup>
#include <QEvent>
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
    // A non-empty text only switches the filter on; which characters pass is decided by
    // ContragentPostcodeKeyAllowed.
    TCapitalsValidator(QObject* parent, QString allowed = QString()) : QValidator(parent), m_allowed(std::move(allowed)) {}
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        for (const QChar c : input) {
            const QChar upper = c.toUpper();
            // A character dropped before the cursor pulls the cursor back by one. Suppose '#' is
            // refused in "ab#c" with the cursor at 3: two characters are kept when '#' is met, 3 >
            // 2 makes the cursor 2, and the result is "ABC" with the cursor still before C.
            if (m_allowed.isEmpty() || ContragentPostcodeKeyAllowed(upper))
                kept += upper;
            else if (pos > kept.size())
                --pos;
        }
        input = kept;
        pos = std::min<int>(pos, int(input.size()));
        // The input has been corrected in place, so nothing is left to reject: pasted text loses
        // its unwanted characters instead of being refused whole.
        return Acceptable;
    }

private:
    QString m_allowed;
};

// Keeps the listed columns of a list's grid sharing its width by their
// percentages as the grid is resized.
class TColumnShares : public QObject
{
public:
    // The grid is the parent, so this object is deleted with it and needs no other owner; that is
    // why the form creates it without keeping a pointer.
    TColumnShares(TFiltereddxDBGrid* grid, std::vector<std::pair<QString, int>> shares)
        : QObject(grid), m_grid(grid), m_shares(std::move(shares))
    {
        // A scrolling view shows its columns in the viewport, whose width leaves out scroll bars
        // and headers, so it is the viewport's resizing that matters.
        grid->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Apply();
        // The event is only watched: returning true would keep the viewport from handling its own
        // resize.
        return false;
    }

    void Apply()
    {
        const TDataSetModel* model = m_grid->DataSetModel();
        // Without a model there are no columns to size, and a width of zero would collapse them
        // all.
        const int usable = m_grid->viewport()->width();
        if (!model || usable <= 0)
            return;
        int total = 0;
        for (const auto& share : m_shares)
            total += share.second;
        // The shares are weighed against their sum and need not make 100: 20, 15, 20 and 15 add up
        // to 70, so a view 700 pixels wide gives 200, 150, 200 and 150. Division rounds down, so
        // the columns do not outgrow the view. A hidden column still counts in the sum, and the
        // lower limit of 1 prevents division by zero.
        for (const auto& [field, percent] : m_shares) {
            const int column = model->ColumnOfField(field);
            if (column >= 0 && !m_grid->isColumnHidden(column))
                m_grid->setColumnWidth(column, usable * percent / std::max(1, total));
        }
    }

private:
    TFiltereddxDBGrid* m_grid;
    std::vector<std::pair<QString, int>> m_shares;
};

} // namespace

TfrmDirectoryItemContragentForm::TfrmDirectoryItemContragentForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemContragentForm"));
    setWindowTitle(QStringLiteral("Контрагент в реестре / депозитарии"));
    auto* grid = new QGridLayout;
    // The edits get only their field names here; the row they show arrives later through
    // SetDataSet.
    edPersonCode = PageBuilder::TextEdit(pnBody, QStringLiteral("edPersonCode"), QStringLiteral("person_code"), 12);
    edPersonCode->SetRequired(true);
    edShortName = PageBuilder::TextEdit(pnBody, QStringLiteral("edShortName"), QStringLiteral("short_name"), 120);
    edName = PageBuilder::TextEdit(pnBody, QStringLiteral("edName"), QStringLiteral("name"), 254);
    edCountry = new TDBCodeEdit(pnBody);
    edCountry->setObjectName(QStringLiteral("edCountry"));
    edCountry->SetDataSource(nullptr, QStringLiteral("country_code"));
    edCountry->CaptionDialog = QStringLiteral("Страны");
    edCountry->SetSQLText(QStringLiteral("select * from countries"));
    edCountry->Columns.Clear();
    AddCodeEditColumn(*edCountry, QStringLiteral("country_code"), QStringLiteral("Код"), -25);
    AddCodeEditColumn(*edCountry, QStringLiteral("short_name"), QStringLiteral("Наименование"), -75);
    edPostalIndex = PageBuilder::TextEdit(pnBody, QStringLiteral("edPostalIndex"), QStringLiteral("postal_index"), 16);
    edPostalIndex->setValidator(new TCapitalsValidator(edPostalIndex, sContragentPostcodeChars));
    edAddress = PageBuilder::TextEdit(pnBody, QStringLiteral("edAddress"), QStringLiteral("postal_address"), 254);
    edOgrn = PageBuilder::TextEdit(pnBody, QStringLiteral("edOgrn"), QStringLiteral("ogrn"), 13);
    // With no set of characters given, this validator drops nothing and only turns letters into
    // capitals.
    edOgrn->setValidator(new TCapitalsValidator(edOgrn));
    edBic = PageBuilder::TextEdit(pnBody, QStringLiteral("edBic"), QStringLiteral("bic"), 11);
    edInn = PageBuilder::TextEdit(pnBody, QStringLiteral("edInn"), QStringLiteral("inn"), 12);
    edOkpo = PageBuilder::TextEdit(pnBody, QStringLiteral("edOkpo"), QStringLiteral("okpo"), 8);

    auto* typeBox = new QGroupBox(QStringLiteral("  Тип контрагента    "), pnBody);
    auto* typeLayout = new QHBoxLayout(typeBox);
    rbLegal = new QRadioButton(QStringLiteral("Юридическое лицо"), typeBox);
    rbNatural = new QRadioButton(QStringLiteral("Физическое лицо"), typeBox);
    // The ids are what the idClicked handler below receives: 1 stands for INDV, anything else for
    // LEGL. They must change together with that handler.
    rgType = new QButtonGroup(this);
    rgType->addButton(rbLegal, 0);
    rgType->addButton(rbNatural, 1);
    typeLayout->addWidget(rbLegal);
    typeLayout->addWidget(rbNatural);

    int row = 0;
    // The row counter moves on after the edit is placed, so a caption and its edit share a row.
    // The order of the calls below is the order on screen, and the type box then takes the next
    // row across both columns.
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
    new TColumnShares(frameAccounts->grid, {{QStringLiteral("account_code"), 20},
                                            {QStringLiteral("account_type"), 40},
                                            {QStringLiteral("security_c"), 20},
                                            {QStringLiteral("state_regi"), 20}});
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
    new TColumnShares(frameIds->grid, {{QStringLiteral("code"), 20},
                                       {QStringLiteral("code_type"), 15},
                                       {QStringLiteral("organization"), 20},
                                       {QStringLiteral("scheme_name"), 15}});
    Body()->addWidget(frameIds);
    setMinimumWidth(720);

    connect(rgType, &QButtonGroup::idClicked, this,
            [this](int id) { ChangeType(id == 1 ? QStringLiteral("INDV") : QStringLiteral("LEGL")); });
    FKeyFields = QStringLiteral("person_code");
    Prepare();
}

TfrmDirectoryItemContragentForm::~TfrmDirectoryItemContragentForm()
{
    // The accounts table belongs to the directory and outlives the editor, so the handler set in
    // SetData is taken off here; otherwise the table would go on showing type names. The
    // directory's data must therefore still exist when the editor is destroyed.
    if (FAccounts)
        if (TField* type = FAccounts->FindField(QStringLiteral("account_type")))
            type->OnGetText = nullptr;
}

QString TfrmDirectoryItemContragentForm::FieldText(const char* name) const
{
    // No dataset, no such field and an empty value all give an empty string, so callers need no
    // tests of their own before comparing.
    TDataSet* row = DataSource()->DataSet();
    const TField* field = row ? row->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

void TfrmDirectoryItemContragentForm::SetData(TDbReestrContragents& data)
{
    frameRegDocs->SetIndexList(&data.IndexList());
    frameRegDocs->SetDataSet(&data.tblPersonRegDocs());
    frameAccounts->SetIndexList(&data.IndexList());
    FAccounts = &data.tblContragentAccounts();
    // The handler is set before the list gets the table, so the list can show names from the
    // start. The types are loaded once and kept inside the handler, which does not refer to the
    // form. When the text is not for display the bare code is returned, so editing and storing
    // still work with codes.
    if (TField* type = FAccounts->FindField(QStringLiteral("account_type")))
        type->OnGetText = [types = LoadContragentAccountTypes()](const TField& field, bool displayText) {
            return displayText ? ContragentAccountTypeName(types, field.AsString()) : field.AsString();
        };
    frameAccounts->SetDataSet(FAccounts);
    frameIds->SetIndexList(&data.IndexList());
    frameIds->SetDataSet(&data.tblContragentIds());
}

void TfrmDirectoryItemContragentForm::SetDataSet(TDataSet* DataSet)
{
    // The base call comes first because FieldText reads the row through the data source.
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Filling in the type puts a browsed row into edit mode; a row already being edited or
    // inserted keeps its state. A row that has a type is not written to here.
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
    // The group's signals are held back while the button is set from the row, so showing the type
    // does not look like a choice made by the user. Any value other than INDV shows as a legal
    // entity.
    const QSignalBlocker quiet(rgType);
    (FieldText("f_or_p") == QLatin1String("INDV") ? rbNatural : rbLegal)->setChecked(true);
}

void TfrmDirectoryItemContragentForm::ChangeType(const QString& fOrP)
{
    TDataSet* row = DataSource()->DataSet();
    // Choosing the type the row already has ends here, so the documents list is not asked and the
    // row does not enter edit mode.
    if (!row || fOrP == FieldText("f_or_p"))
        return;
    // By now the click has already moved the radio button while f_or_p still holds the old type,
    // so ShowType can restore the button from the row. Asking before the write means a refusal
    // leaves nothing to undo in the row.
    if (!frameRegDocs->CanChangeLeglOrIndv(fOrP)) {
        // The documents list refused: the other item comes back silently.
        ShowType();
        return;
    }
    if (row->State() == dsBrowse)
        row->Edit();
    row->FieldByName(QStringLiteral("f_or_p")).SetAsString(fOrP);
    // The rule reads f_or_p from the row, so it has to run after the new type is written.
    ApplyTypeRule();
}

void TfrmDirectoryItemContragentForm::ApplyTypeRule()
{
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return;
    const QString fOrP = FieldText("f_or_p");
    frameRegDocs->SetRegDocType(fOrP);
    // Editing and inserting are passed as separate flags, so a row that is merely browsed counts
    // as neither. The document type is read here, before the code below may replace it.
    const TContragentTypeRule rule = ContragentTypeRule(fOrP, row->State() == dsEdit, row->State() == dsInsert,
                                                        FieldText("docum_type"));
    // The column of a database that keeps the one-character document types
    // of old cannot hold the code: it is left empty there.
    if (!rule.documTypeForNewRow.isEmpty())
        if (TField* documType = row->FindField(QStringLiteral("docum_type")))
            if (documType->Size() <= 0 || documType->Size() >= rule.documTypeForNewRow.size())
                documType->SetAsString(rule.documTypeForNewRow);
    edOgrn->SetReadOnly(rule.ogrnReadOnly);
    // The number is cleared to null, and only when there is one, so a row without it is not
    // written to.
    if (rule.clearOgrn && !FieldText("ogrn").isEmpty())
        row->FieldByName(QStringLiteral("ogrn")).SetValue(QVariant());
}

bool TfrmDirectoryItemContragentForm::SyntaxCheck()
{
    // Each check stands to the left of "&& ok", so it runs even after an earlier one has failed
    // and the user gets all the messages at once. With the operands swapped, the first failure
    // would skip the remaining checks.
    bool ok = TfrmDirectoryItemBase::SyntaxCheck();
    auto& checker = OrderSyntaxChecker();
    // Under the captions of their labels.
    ok = CheckRequiredControl(edPersonCode, QString()) && ok;
    ok = CheckRequiredControl(edName, QString()) && ok;
    ok = frameAccounts->SyntaxCheck() && ok;
    ok = frameRegDocs->SyntaxCheck() && ok;
    ok = frameIds->SyntaxCheck() && ok;
    // The stored value is checked, not the text in the edit: the validator filters what is typed,
    // but a postcode may also have come with the row.
    if (!ContragentPostcodeValid(FieldText("postal_index"))) {
        checker.AddErrorInList(etError, sContragentPostcodeError, -1, edPostalIndex);
        ok = false;
    }
    return ok;
}

QString TfrmDirectoryItemContragentForm::ValidCheck()
{
    // The missing code is reported ahead of the base messages and does not replace them. A code
    // made of blanks counts as missing.
    QString text;
    if (FieldText("person_code").trimmed().isEmpty())
        text = sContragentCodeMissing;
    return text + TfrmDirectoryItemBase::ValidCheck();
}

bool TfrmDirectoryItemContragentForm::IsDataChanged()
{
    // A change made in a detail list alone leaves the counterparty's row untouched, so the lists
    // have to be asked as well.
    return TfrmDirectoryItemBase::IsDataChanged() || frameRegDocs->Modified() || frameAccounts->Modified() ||
           frameIds->Modified();
}
