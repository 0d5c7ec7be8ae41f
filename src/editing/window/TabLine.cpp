/*
 * Edits one code of a list in a dialog that holds an editor for each list type, all of them aimed
 * at the same column, tab_value. The constructor builds the panels hidden; SetTabLine then shows
 * one and binds it to the dataset's current line. Both checks rely on the type or the dataset set
 * there. ShowTabLine wraps the whole run and undoes the user's changes on Cancel, but after OK it
 * leaves the line unposted for the caller to finish.
 */
#include "editing/window/TabLine.h"

#include "core/data/DataSet.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kTabValue = QStringLiteral("tab_value");

// The depositors of both lists that name participants: the depositor list and the depositories.
const char kDeponents_TabLine[] = "select person_code, short_name from q_deponents";

// In the order of TTabType.
const TTabTypeInfo kTabTypes[TabTypeCount] = {
    {"Типы счетов", 1, "select * from account_types", "account_type", "description", "Тип счета"},
    {"Типы разделов", 2, "select * from section_types", "section_type", "description", "Тип раздела"},
    {"Депоненты", 12, kDeponents_TabLine, "person_code", "short_name", "Депонент"},
    {"Счета", 12, nullptr, nullptr, nullptr, nullptr},
    {"Разделы", 17, nullptr, nullptr, nullptr, nullptr},
    {"Депозитарии", 12, kDeponents_TabLine, "person_code", "short_name", "Депонент"},
};

} // namespace

// The type is used as an index unchecked, so it must be below TabTypeCount.
const TTabTypeInfo& TabTypeInfo(TTabType type)
{
    return kTabTypes[type];
}

QString TabTypeCaption(TTabType type)
{
    return QString::fromUtf8(TabTypeInfo(type).caption);
}

TformTabLine::TformTabLine(QWidget* parent)
    : TfrmBaseDialog(parent)
    , m_ds(std::make_unique<TDataSource>())
{
    // One variable serves every code edit in turn: each MakeCodeEdit call overwrites it, so
    // AddPanel must take the name box before the next call.
    QLineEdit* name = nullptr;
    edAccType = MakeCodeEdit(ttAccType, "edAccType", name);
    pnlAccType = AddPanel("pnlAccType", edAccType, name);
    edSecType = MakeCodeEdit(ttSecType, "edSecType", name);
    pnlSecType = AddPanel("pnlSecType", edSecType, name);
    edDeponent = MakeCodeEdit(ttDeponent, "edDeponent", name);
    pnlDeponent = AddPanel("pnlDeponent", edDeponent, name);
    edAccCode = MakePlainEdit(ttAccCode, "edAccCode");
    pnlAccCode = AddPanel("pnlAccCode", edAccCode, nullptr);
    edSecCode = MakePlainEdit(ttSecCode, "edSecCode");
    pnlSecCode = AddPanel("pnlSecCode", edSecCode, nullptr);
    edDeposit = MakeCodeEdit(ttDeposit, "edDeposit", name);
    pnlDeposit = AddPanel("pnlDeposit", edDeposit, name);
    // Both arrays are indexed by TTabType in Panel() and Editor(), so they must keep the order of
    // that enumeration.
    m_panels = {pnlAccType, pnlSecType, pnlDeponent, pnlAccCode, pnlSecCode, pnlDeposit};
    m_editors = {edAccType, edSecType, edDeponent, edAccCode, edSecCode, edDeposit};
    Body()->addStretch();
    Prepare();
}

TformTabLine::~TformTabLine() = default;

TDBCodeEdit* TformTabLine::MakeCodeEdit(TTabType type, const char* name, QLineEdit*& nameEdit)
{
    const TTabTypeInfo& info = TabTypeInfo(type);
    const TDictionaryEditSpec spec{"tab_value", info.maxLength, info.sql, info.dialogCaption, "Код", "Наименование"};
    TDBCodeEdit* edit = MakeDictionaryEdit(spec, pnBody, nameEdit);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetFieldCode(QString::fromLatin1(info.codeField));
    edit->SetFieldName(QString::fromLatin1(info.nameField));
    // The name box only shows what the code stands for; the code edit is where the user makes the
    // choice.
    nameEdit->setReadOnly(true);
    edit->SetRequired(true);
    return edit;
}

TkvbDBEdit* TformTabLine::MakePlainEdit(TTabType type, const char* name)
{
    auto* edit = new TkvbDBEdit(pnBody);
    edit->setObjectName(QString::fromLatin1(name));
    // Only the column is named here; the data arrives when SetTabLine binds the panel.
    edit->SetDataSource(nullptr, kTabValue);
    edit->setMaxLength(TabTypeInfo(type).maxLength);
    edit->SetRequired(true);
    return edit;
}

QWidget* TformTabLine::AddPanel(const char* name, QWidget* editor, QLineEdit* nameEdit)
{
    auto* panel = new QWidget(pnBody);
    panel->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    editor->setParent(panel);
    row->addWidget(editor);
    if (nameEdit) {
        nameEdit->setParent(panel);
        // The name box takes the width the code leaves; a plain edit gets a stretch instead, which
        // keeps it at the left.
        row->addWidget(nameEdit, 1);
    } else {
        row->addStretch();
    }
    panel->hide();
    Body()->addWidget(panel);
    return panel;
}

void TformTabLine::SetTabLine(TDataSet* dataSet, TTabType tabType)
{
    FTabType = tabType;
    setWindowTitle(TabTypeCaption(tabType));
    for (QWidget* panel : m_panels)
        panel->setVisible(panel == Panel(tabType));
    // Only the shown editor writes the line: the hidden ones take other lengths.
    m_ds->SetDataSet(dataSet);
    // Binding comes after the dataset is set and covers this one panel. Bound together, editors
    // limited to 1 and to 17 characters would share one value.
    m_ds->BindControls(Panel(tabType));
}

bool TformTabLine::SyntaxCheck()
{
    // For other types the account edit is hidden and unbound, so its content says nothing about
    // the line.
    if (FTabType == ttAccCode)
        CheckDepoAccountEdit(edAccCode);
    return TfrmBaseDialog::SyntaxCheck();
}

QString TformTabLine::ValidCheck()
{
    // The value is read from the line and not from an editor, so one check serves every list type.
    // No dataset, a closed one, a missing column and a value of blanks alone all count as
    // unfilled; an empty answer means the line passes.
    const TDataSet* line = m_ds->DataSet();
    const TField* value = line && line->Active() ? line->FindField(kTabValue) : nullptr;
    if (!value || value->AsString().trimmed().isEmpty())
        return QStringLiteral("Поле должно быть заполнено");
    return QString();
}

bool ShowTabLine(TDataSet& dataSet, TTabType tabType)
{
    // Noted before Edit() below changes the state, because Cancel has to know who began the edit.
    const bool wasEditing = dataSet.State() == dsEdit || dataSet.State() == dsInsert;
    const QVariantList saved = dataSet.ArFieldValues();
    if (!wasEditing && dataSet.CanModify() && !dataSet.IsEmpty())
        dataSet.Edit();
    TformTabLine form;
    form.SetTabLine(&dataSet, tabType);
    if (form.exec() == QDialog::Accepted)
        return true;
    if (!wasEditing) {
        // What the dialog began it takes back whole: the line holds what it held.
        if (dataSet.State() == dsEdit || dataSet.State() == dsInsert)
            dataSet.Cancel();
    } else {
        // The caller's edit must stay open: cancelling it would drop an inserted line or the
        // caller's own changes. The saved list alternates names and values, so i steps by two:
        // four entries restore the fields at 0 and 2. Fields that did not change are not written
        // again.
        for (int i = 0; i + 1 < saved.size(); i += 2) {
            TField& field = dataSet.FieldByName(saved[i].toString());
            if (field.Value() != saved[i + 1])
                field.SetValue(saved[i + 1]);
        }
    }
    return false;
}
