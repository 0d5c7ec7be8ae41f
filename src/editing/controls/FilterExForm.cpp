/*
 * Shows a dialog with one edit for each filter expression whose field can be filtered, and passes
 * the edited expressions to the grid. AssignData has to come before CreateFilterEdits, which
 * builds the rows from the stored lines and remembers the line each edit belongs to.
 * UpdateUserExpressions carries the typed text back into those lines, and both ParseExpressions
 * and Apply start with it. The last tab holds a filter text of its own, which is used when that
 * tab is in front.
 */
#include "editing/controls/FilterExForm.h"

#include "core/data/DataSet.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltManager.h"
#include "editing/controls/UserExpressions.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Height of one row in both columns. A label takes all 26, an edit takes 22 plus a spacing of 4,
// so the two stay level; change these numbers together.
constexpr int RowHeight = 26;

} // namespace

// Labels and edits go into two separate columns so that the splitter can shift the border between
// them. The layouts are handed back for CreateFilterEdits to fill, and nothing but equal row
// heights keeps a label beside its edit.
QWidget* TFilterExForm::MakeFieldsPage(QVBoxLayout*& labels, QVBoxLayout*& edits)
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    auto* left = new QWidget;
    auto* right = new QWidget;
    labels = new QVBoxLayout(left);
    edits = new QVBoxLayout(right);
    for (QVBoxLayout* l : {labels, edits}) {
        l->setSpacing(0);
        l->setContentsMargins(4, 10, 10, 10);
    }
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setSizes({157, 300});
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(splitter);
    return scroll;
}

TFilterExForm::TFilterExForm(QWidget* parent)
    : QDialog(parent)
    , m_pages(new QTabWidget)
    , m_direct(new QLineEdit)
    , m_caseSensitive(new QCheckBox(QStringLiteral("Учитывать регистр")))
{
    setWindowTitle(QStringLiteral("Все фильтры"));
    m_page1 = MakeFieldsPage(m_labels1, m_edits1);
    m_page2 = MakeFieldsPage(m_labels2, m_edits2);
    m_pageExtra = new QWidget;
    auto* extra = new QVBoxLayout(m_pageExtra);
    auto* parse = new QPushButton(QStringLiteral("Разобрать выражения"));
    connect(parse, &QPushButton::clicked, this, &TFilterExForm::ParseExpressions);
    extra->addWidget(m_direct);
    extra->addWidget(parse, 0, Qt::AlignLeft);
    extra->addStretch();
    m_pages->addTab(m_page1, QStringLiteral("Поля &1"));
    m_pages->addTab(m_page2, QStringLiteral("Поля &2"));
    m_pages->addTab(m_pageExtra, QStringLiteral("&Дополнительно"));

    auto* clear = new QToolButton;
    clear->setText(QStringLiteral("×"));
    clear->setToolTip(QStringLiteral("Очистить поле"));
    clear->setAutoRaise(true);
    // Must not take the focus: ClearFocusedEdit finds the edit to clear by asking which widget has
    // it.
    clear->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QToolButton::clicked, this, &TFilterExForm::ClearFocusedEdit);
    auto* apply = new QPushButton(QStringLiteral("&Применить"));
    connect(apply, &QPushButton::clicked, this, &TFilterExForm::Apply);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFilterExForm::accept);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    connect(cancel, &QPushButton::clicked, this, &TFilterExForm::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(m_caseSensitive);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    resize(520, 400);
}

void TFilterExForm::AssignData(TFiltereddxDBGrid* grid, const QStringList& userExpressions)
{
    m_grid = grid;
    m_lines = userExpressions;
}

// Meant to run once per dialog, as it appends rows and closing stretches and may remove a tab.
void TFilterExForm::CreateFilterEdits()
{
    const TDataSet* ds = m_grid ? m_grid->DataSet() : nullptr;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = ExpressionFieldName(m_lines[i]);
        const TField* field = ds ? ds->FindField(name) : nullptr;
        // A skipped line gets no edit but stays in m_lines, so it is passed on to the grid
        // unchanged.
        if (!field || IsUnfilterableFieldType(field->DataType()))
            continue;
        // Fields with a caption in the grid go to the first page; the rest go to the second under
        // their field names.
        const QString caption = m_grid->GetFieldCaption(name);
        const bool shown = !caption.isEmpty();
        auto* label = new QLabel((shown ? caption : name) + QLatin1Char(':'));
        label->setFixedHeight(RowHeight);
        label->setContentsMargins(0, 3, 0, 0);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* edit = new QLineEdit(ExpressionCondition(m_lines[i]));
        edit->setFixedHeight(RowHeight - 4);
        edit->setMinimumWidth(280 - 20);
        label->setBuddy(edit);
        (shown ? m_labels1 : m_labels2)->addWidget(label);
        QVBoxLayout* edits = shown ? m_edits1 : m_edits2;
        edits->addWidget(edit);
        edits->addSpacing(4);
        m_edits.push_back({i, edit});
    }
    for (QVBoxLayout* l : {m_labels1, m_edits1, m_labels2, m_edits2})
        l->addStretch();
    // The stretch just added counts as an item, so an empty page has a count of 1.
    const bool any1 = m_labels1->count() > 1;
    const bool any2 = m_labels2->count() > 1;
    // One fields page is left even when both are empty: the second then stays, without rows.
    if (!any1 || !any2) {
        m_pages->removeTab(m_pages->indexOf(any1 ? m_page2 : m_page1));
        m_pages->setTabText(0, QStringLiteral("&Поля"));
    }
    // On a screen 1080 high the dialog is cut to 810; the pages scroll, so the rows remain
    // reachable.
    if (const QScreen* screen = QApplication::primaryScreen(); screen && height() > screen->size().height() * 3 / 4)
        resize(width(), screen->size().height() * 3 / 4);
    m_pages->setCurrentIndex(0);
    if (!m_edits.empty())
        m_edits.front().edit->setFocus();
}

// Null for a line that CreateFilterEdits skipped.
QLineEdit* TFilterExForm::EditOfLine(int line) const
{
    for (const TLineEdit& e : m_edits)
        if (e.line == line)
            return e.edit;
    return nullptr;
}

void TFilterExForm::SetDirectFilterText(const QString& text)
{
    m_direct->setText(text);
}

void TFilterExForm::SetCaseSensitive(bool on)
{
    m_caseSensitive->setChecked(on);
}

void TFilterExForm::UpdateUserExpressions()
{
    // Rebuilds the line as name=condition, taking the name from the old line, so only the
    // condition can change here.
    for (const TLineEdit& e : m_edits)
        m_lines[e.line] = ExpressionFieldName(m_lines[e.line]) + QLatin1Char('=') + e.edit->text();
}

void TFilterExForm::ParseExpressions()
{
    // Without this the grid would parse the conditions as they were before the last typing.
    UpdateUserExpressions();
    m_direct->setText(m_grid ? m_grid->ParseUserExpressions(m_lines) : QString());
}

// The expressions and the case switch are set before ApplyFilter, so that the filter is applied
// with the new settings. Without a grid the typed text is still kept in m_lines.
void TFilterExForm::Apply()
{
    UpdateUserExpressions();
    if (!m_grid)
        return;
    m_grid->SetUserExpressions(m_lines);
    m_grid->SetCaseSensitive(m_caseSensitive->isChecked());
    // The tab in front decides: text typed on the extra page has no effect when a fields page is
    // showing.
    const bool direct = m_pages->currentWidget() == m_pageExtra;
    m_grid->ApplyFilter(direct, direct ? m_direct->text() : QString());
}

void TFilterExForm::ClearFocusedEdit()
{
    // The focus widget is the application's, so the ancestor test keeps edits of other windows
    // from being cleared.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit))
        edit->clear();
}

void TFilterExForm::accept()
{
    Apply();
    QDialog::accept();
}
