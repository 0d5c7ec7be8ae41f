/*
 * Builds four code rows, each a code edit with a read-only name beside it, and checks one of them
 * against the owner's tax data. The constructor creates the controls from a constant table, and
 * SetChecks later attaches the dictionaries to the same controls by the same index. The data
 * source's change event decides whether the registered person's status is shown. SyntaxCheck reads
 * the current row by field name, so the same frame serves rows of two layouts.
 */
#include "ownerlists/DornelAddInfoF.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PartadCodeEdits.h"
#include "ownerlists/DornelTaxRules.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The two captions hold Cyrillic and are converted with fromUtf8, while the other members go
// through QLatin1String and must therefore stay plain ASCII.
struct TCodeRow
{
    const char* panel;
    const char* label;
    const char* field;
    const char* dictionary;
    const char* dialogCaption;
};

// Top to bottom; the last two captions begin with a Latin "C", as the
// depository's dictionaries name them.
const TCodeRow kRows[] = {
    {"pnlTax", "Категория налогоплательщика", "zq_tax_type", "ZTAX", "Категории налогоплательщика"},
    {"pnlPay", "Форма выплаты доходов", "zq_pay_type", "ZPAY", "Формы выплаты доходов"},
    {"pnlStat", "Статус лицевого счета", "zq_acc_type", "ZACC", "Статусы лицевого счета"},
    {"pnlOwnStatusPrtd", "Cтатус зарегистрированного лица", "zq_own_status", "ZSTA", "Cтатусы зарегистрированного лица"},
};

const TCodeRow* CodeRows()
{
    return kRows;
}

} // namespace

TFrameDornelAddInfoF::TFrameDornelAddInfoF(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("FrameDornelAddInfoF"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("Дополнительная информация для акций ОАО \"Дорнел\" "), this);
    outer->addWidget(box);
    auto* rows = new QVBoxLayout(box);
    // Both arrays must follow the order of kRows: index 0 ties the "pnlTax" entry to pnlTax,
    // edTaxType and m_names[0]. A row moved in one place only would bind a control to another
    // row's field and dictionary.
    QWidget** panels[] = {&pnlTax, &pnlPay, &pnlStat, &pnlOwnStatusPrtd};
    TDBCodeEdit** edits[] = {&edTaxType, &edPayType, &edAccType, &edOwnStatus};
    for (int i = 0; i < 4; ++i) {
        const TCodeRow& row = CodeRows()[i];
        auto* panel = new QWidget(box);
        panel->setObjectName(QLatin1String(row.panel));
        auto* line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(QString::fromUtf8(row.label), panel);
        label->setFixedWidth(240);
        auto* edit = new TDBCodeEdit(panel);
        edit->setObjectName(QStringLiteral("ed_") + QLatin1String(row.field));
        edit->SetDataSource(nullptr, QLatin1String(row.field));
        edit->SetMaxLength(4);
        edit->setMaximumWidth(120);
        edit->NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
        label->setBuddy(edit);
        auto* name = new QLineEdit(panel);
        name->setReadOnly(true);
        // The name is display only, so it takes no focus and Tab goes from one code edit straight
        // to the next.
        name->setFocusPolicy(Qt::NoFocus);
        line->addWidget(label);
        line->addWidget(edit);
        line->addWidget(name, 1);
        rows->addWidget(panel);
        *panels[i] = panel;
        *edits[i] = edit;
        m_names[i] = name;
    }
    // The handler calls back into this frame through the captured pointer, so it must not be
    // invoked once the frame is destroyed.
    ds()->OnDataChange = [this] { dsDataChange(); };
}

// Relies on the constructor having filled the edits and m_names. Each edit gets its dictionary
// from the kRows entry of the same index, and the label doubles as the caption given to the check.
void TFrameDornelAddInfoF::SetChecks(TDataSet* DataSet)
{
    TFrameBaseTypeF::SetChecks(DataSet);
    TDBCodeEdit* edits[] = {edTaxType, edPayType, edAccType, edOwnStatus};
    for (int i = 0; i < 4; ++i) {
        const TCodeRow& row = CodeRows()[i];
        GetCodeEditUtil().InitializePartadCodeEdit(
            Checks(), *edits[i], QString::fromUtf8(row.label), QLatin1String(row.dictionary),
            QString::fromUtf8(row.dialogCaption), m_names[i],
            {QStringLiteral("partad_code"), QStringLiteral("display_value")},
            {QStringLiteral("Код типа документа"), QStringLiteral("Наименование")}, nullptr, QString(), pctKvbCode,
            false);
    }
}

// Gives the trimmed text of a field in the current row. A missing dataset, a missing field and a
// blank value all come back empty, so callers that must know whether a field exists ask FindField
// themselves.
QString TFrameDornelAddInfoF::RowText(const char* field) const
{
    TDataSet* row = ds()->DataSet();
    const TField* found = row ? row->FindField(QLatin1String(field)) : nullptr;
    return found ? found->AsString().trimmed() : QString();
}

// Hides the registered person's status for legal entities and shows it for any other kind, a blank
// one included. In a row without the individual_or_entity field the panel's visibility is left as
// it was.
void TFrameDornelAddInfoF::dsDataChange()
{
    TDataSet* row = ds()->DataSet();
    if (row && row->FindField(QStringLiteral("individual_or_entity")))
        pnlOwnStatusPrtd->setVisible(RowText("individual_or_entity") != QLatin1String("LEGL"));
}

// Must be paired with FinishSyntaxCheck, or the data source stays disabled after the check.
void TFrameDornelAddInfoF::PrepareToSyntaxCheck()
{
    ds()->SetEnabled(false);
}

void TFrameDornelAddInfoF::FinishSyntaxCheck()
{
    ds()->SetEnabled(true);
}

// Runs the base check first, so its findings are reported even when the category fails too. A
// blank category ends the check with the base result; a mismatch returns false whatever the base
// result was.
bool TFrameDornelAddInfoF::SyntaxCheck()
{
    bool result = TFrameBaseTypeF::SyntaxCheck();
    const QString category = RowText("zq_tax_type");
    if (category.isEmpty())
        return result;
    TDataSet* row = ds()->DataSet();
    // The presence of ol_shareholder_id, not its value, tells a shareholder row from a directory
    // row. The two layouts keep the tax status and the owner's kind under different field names.
    const bool shareholder = row && row->FindField(QStringLiteral("ol_shareholder_id"));
    const QString taxStatus = RowText(shareholder ? "tax_status_code" : "tax_category");
    const QString kind = RowText(shareholder ? "individual_or_entity" : "person_type");
    if (DornelTaxCategorySuits(kind, taxStatus, category))
        return result;
    // The error carries edTaxType, the edit whose value has to change.
    OrderSyntaxChecker().AddErrorInList(etError, DornelTaxCategoryError(taxStatus), -1, edTaxType);
    return false;
}
