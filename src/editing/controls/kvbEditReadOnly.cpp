/*
 * Shows a dataset field in a line edit and writes typed text back when the focus leaves.
 * DataChange carries the field's text into the edit and focusOutEvent carries it the other way,
 * with m_updating keeping the two from crossing.
 */
#include "editing/controls/kvbEditReadOnly.h"

#include "core/MsgDialogs.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

TkvbDBEdit::TkvbDBEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_colouring(*this, true)
{
    // textChanged also fires for setText, so the handler hears of texts set by DataChange as well
    // as of typing.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_onChange)
            m_onChange();
    });
}

bool TkvbDBEdit::SetOnChange(std::function<void()> handler)
{
    m_onChange = std::move(handler);
    return true;
}

TkvbDBEdit::~TkvbDBEdit() = default;

void TkvbDBEdit::DataChange()
{
    if (m_updating)
        return;
    const TField* field = m_link.Field();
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
    // The menu belongs to the caller, hence the delete after exec. The paste entry is found by
    // object name, which does not depend on the language.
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
    TField* field = m_link.Field();
    if (ReadOnly() || !isModified() || !field)
        return;
    // A DataChange arriving during the write is ignored, so it cannot replace the typed text
    // before SetText reads it.
    m_updating = true;
    try {
        // Only a browsing dataset is switched to editing; a row already being inserted or edited
        // goes on. The row is not posted here.
        if (m_link.DataSet()->State() == dsBrowse)
            m_link.DataSet()->Edit();
        field->SetText(text());
        setModified(false);
    } catch (const Exception& e) {
        MsgWarning(e.message());
    }
    m_updating = false;
}
