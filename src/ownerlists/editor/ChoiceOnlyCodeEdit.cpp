/*
 * Filters the key presses of a code edit's inner line edit, so that printable characters are
 * stopped and Backspace or Delete empties the whole code.
 */
#include "ownerlists/editor/ChoiceOnlyCodeEdit.h"

#include "core/data/DataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

namespace {

class TChoiceOnlyFilter final : public QObject
{
public:
    // The edit is the parent and so owns the filter. Both pointers are guarded, and once either
    // object is gone the keys pass unfiltered.
    TChoiceOnlyFilter(TDBCodeEdit& edit, TfrmDirectoryItemBase& dialog)
        : QObject(&edit)
        , m_edit(&edit)
        , m_dialog(&dialog)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_edit || !m_dialog)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            TDataSet* row = m_dialog->DataSource()->DataSet();
            if (!m_dialog->ReadOnly() && row && row->Active()) {
                if (row->State() != dsEdit && row->State() != dsInsert)
                    row->Edit();
                m_edit->SetText(QString());
            }
            // Swallowed even when nothing was emptied, or the line edit would delete part of the
            // code itself.
            return true;
        }
        // Moving about and the edit's shortcuts pass; typed characters do not.
        return !key->text().isEmpty() && key->text().at(0).isPrint();
    }

private:
    QPointer<TDBCodeEdit> m_edit;
    QPointer<TfrmDirectoryItemBase> m_dialog;
};

} // namespace

void MakeChoiceOnly(TDBCodeEdit& edit, TfrmDirectoryItemBase& dialog)
{
    edit.Edit()->installEventFilter(new TChoiceOnlyFilter(edit, dialog));
}
