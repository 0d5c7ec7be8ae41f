/*
 * Lets the user type a code or pick it from a two-column table filled by a query, and ties such an
 * edit to a dataset field. Focus events of the inner line edit and the choice dialog both end in
 * the signal CodeExit, on which the bound variant writes its text to the field. In the other
 * direction, DataChange copies the field's text into the edit. The query text must be set before a
 * lookup or a choice.
 */
#include "editing/CodeEdit.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/MsgDialogs.h"
#include "editing/controls/FieldColouring.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

TCodeEdit::TCodeEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &TCodeEdit::Choose);
}

// The button is disabled too, because Choose sets the text by program, which a read-only line edit
// still accepts.
void TCodeEdit::SetReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
}

// The limit also cuts text set by program: with length 2, "0712" becomes "07".
void TCodeEdit::SetMaxLength(int length)
{
    m_edit->setMaxLength(length);
}

QString TCodeEdit::Text() const
{
    return m_edit->text().trimmed();
}

void TCodeEdit::SetText(const QString& code)
{
    m_edit->setText(code);
}

bool TCodeEdit::Find(QString* name) const
{
    // On an empty query or code, as on no match, name stays untouched, so the caller must preset
    // it.
    if (m_sql.isEmpty() || Text().isEmpty())
        return false;
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(m_sql, {});
    for (rows->First(); !rows->Eof(); rows->Next())
        if (rows->Fields(0).AsString().trimmed().compare(Text(), Qt::CaseInsensitive) == 0) {
            if (name && rows->FieldCount() > 1)
                *name = rows->Fields(1).AsString();
            return true;
        }
    return false;
}

bool TCodeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        emit CodeExit();
    // Both signals are sent before the edit itself handles the event, which the base call then
    // lets through.
    if (watched == m_edit && event->type() == QEvent::FocusIn)
        emit Entered();
    return QWidget::eventFilter(watched, event);
}

void TCodeEdit::Choose()
{
    // A click on the button need not give the edit the focus, so listeners are told here as well.
    emit Entered();
    QDialog dialog(this);
    dialog.setWindowTitle(DialogCaption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(&dialog);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels(Columns);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(m_sql, {});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int row = table->rowCount();
        table->insertRow(row);
        for (int column = 0; column < 2 && column < rows->FieldCount(); ++column)
            table->setItem(row, column, new QTableWidgetItem(rows->Fields(column).AsString()));
    }
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    // The current row is -1 when nothing was picked; OK then changes nothing, like Cancel.
    if (dialog.exec() == QDialog::Accepted && table->currentRow() >= 0) {
        m_edit->setText(table->item(table->currentRow(), 0)->text().trimmed());
        emit CodeExit();
    }
}

// ---------------------------------------------------------------------------

TDBCodeEdit::TDBCodeEdit(QWidget* parent)
    : TCodeEdit(parent)
{
    connect(this, &TCodeEdit::CodeExit, this, [this] { Write(); });
    // textChanged also fires for text set by program, so the handler runs on DataChange too, if
    // the text differs.
    connect(Edit(), &QLineEdit::textChanged, this, [this] {
        if (m_onChange)
            m_onChange();
    });
}

TDBCodeEdit::~TDBCodeEdit() = default;

void TDBCodeEdit::DataChange()
{
    const TField* field = m_link.Field();
    SetText(field ? field->Text() : QString());
}

void TDBCodeEdit::SetRequired(bool required)
{
    m_required = required;
    SetFieldBackground(*Edit(), required ? RequiredFieldColour() : EditableFieldColour(*Edit()));
}

bool TDBCodeEdit::SetOnChange(std::function<void()> handler)
{
    m_onChange = std::move(handler);
    return true;
}

void TDBCodeEdit::Write()
{
    const TField* field = m_link.Field();
    // Passing through without a change writes nothing: with "07" in the field, " 07 " is trimmed
    // and counts as equal.
    if (ReadOnly() || !field || field->Text() == Text())
        return;
    try {
        const QString code = Text();
        m_link.Write([&](TField& f) { f.SetText(code); });
    } catch (const Exception& e) {
        // The exception must end here, since Write runs inside Qt's event handling; the typed text
        // is not reset.
        MsgWarning(e.message(), this);
    }
}
