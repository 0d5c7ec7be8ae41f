/*
 * A line edit that filters a dataset through the shared filter manager, which has the box
 * registered while a dataset is bound. Typing, clearing and the two special menu texts all change
 * the box's text, and textChanged leads each of them to TextChanged, where the dataset is filtered
 * again. The special texts also switch the box into a grey display that ends at the next key or on
 * clearing. The box observes its dataset so that it can drop the pointer when the dataset is
 * destroyed.
 */
#include "editing/controls/FltEdit.h"

#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

const char* const TFltEdit::EmptyRowsText = "<Пусто>";
const char* const TFltEdit::FilledRowsText = "<Не пусто>";

TFltEdit::TFltEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_menu(new QMenu(this))
{
    // The first letter of the first two captions is a Latin "C", as the users know them.
    m_menu->addAction(QStringLiteral("Cтроки с незаполненным полем"), this, &TFltEdit::ChooseEmptyRows);
    m_menu->addAction(QStringLiteral("Cтроки с заполненным полем"), this, &TFltEdit::ChooseFilledRows);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Очистить фильтр по полю"), this, &TFltEdit::ClearFieldFilter);
    connect(this, &QLineEdit::textChanged, this, &TFltEdit::TextChanged);
}

TFltEdit::~TFltEdit()
{
    TFltManager::Instance().Unregister(this);
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TFltEdit::SetFltDataSet(TDataSet* dataSet)
{
    // Zero stands for no position to return to; a bookmark is taken only from an open dataset that
    // has filtering enabled.
    TBookmark current = 0;
    if (dataSet && dataSet->Active() && TFltManager::Instance().FilteringEnabled(dataSet))
        current = dataSet->GetBookmark();
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    if (dataSet) {
        dataSet->AddObserver(this);
        TFltManager::Instance().Register(this);
        TFltManager::Instance().InstallOn(*dataSet);
    } else {
        TFltManager::Instance().Unregister(this);
    }
    try {
        // A non-zero bookmark implies a dataset, so the pointer needs no check of its own. Failing
        // to return to the row is ignored and the binding stands.
        if (current && dataSet->BookmarkValid(current))
            dataSet->GotoBookmark(current);
    } catch (const std::exception&) {
    }
}

void TFltEdit::DataSetDestroyed(TDataSet&)
{
    // Cleared so that neither the destructor nor a later rebinding calls RemoveObserver on a
    // destroyed dataset.
    m_dataSet = nullptr;
    TFltManager::Instance().Unregister(this);
}

void TFltEdit::SetFltFieldName(const QString& fieldName)
{
    // The name goes first: clearing a filled box filters at once, and that pass must already see
    // the new field.
    m_fieldName = fieldName;
    clear();
}

void TFltEdit::SetFilterDisabled(bool disabled)
{
    m_filterDisabled = disabled;
    // The text itself has not changed, so no signal would start the filtering.
    TextChanged();
}

void TFltEdit::TextChanged()
{
    if (!m_dataSet)
        return;
    if (TFltManager::Instance().FilteringEnabled(m_dataSet)) {
        m_filtering = true;
        m_dataSet->DisableControls();
        // Catching here lets EnableControls and the flag's reset below run after a failure too.
        try {
            TFltManager::Refilter(*m_dataSet);
        } catch (const std::exception& e) {
            // Typing goes on; the reason (a pending row that cannot be written) is told.
            MsgWarning(QString::fromUtf8(e.what()), this);
        }
        m_dataSet->EnableControls();
        m_filtering = false;
    }
    emit FltChanged();
}

void TFltEdit::ShowSpecial(const QString& text)
{
    // Going from one special text straight to the other must not save the grey palette as the
    // normal one.
    if (!m_inReadOnlyMode)
        m_savePalette = palette();
    QPalette grey = m_savePalette;
    grey.setColor(QPalette::Text, palette().color(QPalette::Disabled, QPalette::Text));
    setPalette(grey);
    // Set before the text, because setText runs the textChanged handlers at once and they may ask
    // InSpecialDisplay.
    m_inReadOnlyMode = true;
    setText(text);
}

void TFltEdit::EndSpecial()
{
    if (!m_inReadOnlyMode)
        return;
    m_inReadOnlyMode = false;
    setPalette(m_savePalette);
}

void TFltEdit::ChooseEmptyRows()
{
    ShowSpecial(QString::fromUtf8(EmptyRowsText));
}

void TFltEdit::ChooseFilledRows()
{
    ShowSpecial(QString::fromUtf8(FilledRowsText));
}

void TFltEdit::ClearFieldFilter()
{
    EndSpecial();
    clear();
}

void TFltEdit::keyPressEvent(QKeyEvent* event)
{
    // The key still reaches the line edit afterwards, so typing "a" over a special text empties
    // the box and then leaves "a" in it.
    if (m_inReadOnlyMode && event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        EndSpecial();
        clear();
    }
    QLineEdit::keyPressEvent(event);
}

void TFltEdit::focusInEvent(QFocusEvent* event)
{
    if (m_lngSwitch) {
        // Shared by all boxes, so the message is logged once per program run.
        static bool logged = false;
        if (!logged) {
            logged = true;
            LogMsg(QStringLiteral("Переключение раскладки клавиатуры в поле фильтра не выполняется: раскладку выбирает рабочий стол."));
        }
    }
    QLineEdit::focusInEvent(event);
}

void TFltEdit::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->exec(event->globalPos());
}
