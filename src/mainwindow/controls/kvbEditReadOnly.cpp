/*
 * A line edit bound to one field of a dataset. As the dataset's observer it shows the field's text
 * in DataChange, and on losing focus it writes a modified text back. Pasting can be switched off
 * for both the keyboard and the context menu.
 */
#include "mainwindow/controls/kvbEditReadOnly.h"

#include "core/MsgDialogs.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

TkvbDBEdit::TkvbDBEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_colouring(*this, true)
{
}

TkvbDBEdit::~TkvbDBEdit()
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TkvbDBEdit::SetDataSource(TDataSet* dataSet, const QString& fieldName)
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    DataChange();
}

void TkvbDBEdit::DataSetDestroyed(TDataSet&)
{
    // Cleared first, so that DataChange finds no field and blanks the text, and the destructor
    // doesn't touch the dead dataset.
    m_dataSet = nullptr;
    DataChange();
}

TField* TkvbDBEdit::Field() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return nullptr;
    return m_dataSet->FindField(m_fieldName);
}

void TkvbDBEdit::DataChange()
{
    if (m_updating)
        return;
    const TField* field = Field();
    setText(field ? field->DisplayText() : QString());
    setModified(false);
}

void TkvbDBEdit::keyPressEvent(QKeyEvent* event)
{
    if (DisablePaste && event->matches(QKeySequence::Paste))
        return;
    QLineEdit::keyPressEvent(event);
}

void TkvbDBEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!DisablePaste) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste"))
            action->setEnabled(false);
    }
    menu->exec(event->globalPos());
    delete menu;
}

void TkvbDBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    TField* field = Field();
    if (ReadOnly() || !isModified() || !field)
        return;
    // While this is set, a DataChange caused by Edit or SetText returns at once and can't
    // overwrite the typed text.
    m_updating = true;
    try {
        if (m_dataSet->State() == dsBrowse)
            m_dataSet->Edit();
        field->SetText(text());
        setModified(false);
    } catch (const Exception& e) {
        // The text stays and still counts as modified, so the next loss of focus tries again.
        MsgWarning(e.message());
    }
    m_updating = false;
}
