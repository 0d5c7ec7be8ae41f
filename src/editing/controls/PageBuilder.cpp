#include "editing/controls/PageBuilder.h"

#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace PageBuilder {

QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLabel* GroupCaption(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QFrame* Separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

TkvbDBEdit* TextEdit(QWidget* parent, const QString& name, const QString& field, int length,
                     const QString& allowedChars)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(name);
    if (length > 0)
        edit->setMaxLength(length);
    if (!allowedChars.isEmpty()) {
        // Escaping keeps characters such as "-" or "]" literal inside the brackets: "AB-" becomes
        // [AB\-]*, not a range. The star lets the empty text pass, so the edit can still be
        // cleared.
        const QRegularExpression only(QStringLiteral("[%1]*").arg(QRegularExpression::escape(allowedChars)));
        edit->setValidator(new QRegularExpressionValidator(only, edit));
    }
    if (!field.isEmpty())
        edit->SetDataSource(nullptr, field);
    return edit;
}

TDBCodeEdit* CodeEdit(QWidget* parent, const QString& name, const QString& field, const TCodeLookup& lookup)
{
    auto* edit = new TDBCodeEdit(parent);
    edit->setObjectName(name);
    edit->SetMaxLength(lookup.length);
    edit->SetFastFind(true);
    // The standard code and name columns have to exist before hideName reaches for column 1, the
    // name, and before the extra columns are appended behind them.
    edit->Columns.FillUp();
    edit->SetFieldCode(lookup.codeField);
    edit->SetCaptionCode(lookup.codeCaption);
    edit->SetFieldName(lookup.nameField);
    edit->SetCaptionName(lookup.nameCaption);
    if (lookup.hideName)
        edit->Columns.GetColumn(1).SetVisible(false);
    for (const TLookupColumn& extra : lookup.columns) {
        TCodeEditColumn& column = edit->Columns.Add();
        column.SetFieldName(QString::fromUtf8(extra.field));
        column.SetCaption(QString::fromUtf8(extra.caption));
    }
    edit->CaptionDialog = lookup.dialogCaption;
    if (lookup.keepCase)
        edit->SetCharCase(ecNormal);
    // An empty statement or message is not passed on, so the edit keeps what it had and the caller
    // can set the statement later.
    if (!lookup.sql.isEmpty())
        edit->SetSQLText(lookup.sql);
    if (!lookup.notFound.isEmpty())
        edit->NameNotFoundStr = lookup.notFound;
    if (!field.isEmpty())
        edit->SetDataSource(nullptr, field);
    // Wide enough for a whole code (a section code has 17 characters) with its
    // button; a long free text such as a basis shows its first words.
    const int shown = std::min(lookup.length, 24);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(shown, QLatin1Char('0'))) + 36);
    return edit;
}

// The code edit keeps a link to the box, so codeEdit must not be null and has to be created first.
QLineEdit* NameEdit(QWidget* parent, const QString& name, TDBCodeEdit* codeEdit)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    codeEdit->SetNameEdit(box);
    return box;
}

TkvbDBDateEdit* DateEdit(QWidget* parent, const QString& name, const QString& field)
{
    auto* edit = new TkvbDBDateEdit(parent);
    edit->setObjectName(name);
    edit->CheckOnExit = true;
    edit->SetRequired(false);
    if (!field.isEmpty())
        edit->SetDataSource(nullptr, field);
    return edit;
}

TDBBCDStringEdit* DecimalEdit(QWidget* parent, const QString& name, const QString& field, int precision, int scale)
{
    auto* edit = new TDBBCDStringEdit(parent);
    edit->setObjectName(name);
    edit->SetPrecision(precision);
    edit->SetScale(scale);
    if (!field.isEmpty())
        edit->SetDataSource(nullptr, field);
    return edit;
}

TDBCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& text, const QString& field,
                      const QString& checked, const QString& unchecked)
{
    auto* box = new TDBCheckBox(parent);
    box->setObjectName(name);
    box->setText(text);
    box->ValueChecked = checked;
    box->ValueUnchecked = unchecked;
    if (!field.isEmpty())
        box->SetDataSource(nullptr, field);
    return box;
}

TDBComboBox* ComboBox(QWidget* parent, const QString& name, const QString& field, const QStringList& items,
                      const QStringList& values)
{
    auto* box = new TDBComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    // Matched with the items by position, so both lists need the same order: items {"Yes", "No"}
    // with values {"1", "0"} store "1" for "Yes".
    box->Values = values;
    if (!field.isEmpty())
        box->SetDataSource(nullptr, field);
    return box;
}

// The layout is not returned; callers reach it through the panel's layout().
QWidget* ColumnPanel(QWidget* parent, const QString& name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

QGroupBox* GroupBox(QWidget* parent, const QString& name, const QString& caption)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

TCollapsePanel* CollapsePanel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* panel = new TCollapsePanel(parent);
    panel->setObjectName(name);
    panel->SetCaption(caption);
    return panel;
}

} // namespace PageBuilder

// The delegated constructor makes the grid first, so the margins can be cleared here. A row over a
// given panel, such as a group box, keeps its margins.
TCaptionedRow::TCaptionedRow(QWidget* parent, const QString& name) : TCaptionedRow(new QWidget(parent))
{
    m_panel->setObjectName(name);
    m_grid->setContentsMargins(0, 0, 0, 0);
}

// The grid becomes the panel's layout, so the panel must not have one already.
TCaptionedRow::TCaptionedRow(QWidget* panel) : m_panel(panel), m_grid(new QGridLayout(panel))
{
    m_grid->setVerticalSpacing(1);
}

TCaptionedRow& TCaptionedRow::Add(const QString& caption, QWidget* control, int span)
{
    if (!caption.isEmpty())
        m_grid->addWidget(PageBuilder::Caption(m_panel, caption, control), 0, m_column, 1, span);
    m_grid->addWidget(control, 1, m_column, 1, span);
    m_column += span;
    return *this;
}

TCaptionedRow& TCaptionedRow::Beside(QWidget* control)
{
    m_grid->addWidget(control, 1, m_column++);
    // The cursor has already moved on, so the column just filled is m_column - 1.
    m_grid->setColumnStretch(m_column - 1, 1);
    m_stretched = true;
    return *this;
}

// Call it after the last control, since anything added later would stand to the right of the
// filler. A second call adds nothing, because Beside has set m_stretched.
void TCaptionedRow::Finish()
{
    if (!m_stretched)
        Beside(new QWidget(m_panel));
}
