#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

// What the user does in the dialog of class Dialog once it is shown: act,
// then OK when ok is set, else Cancel. A dialog still open afterwards is
// closed as cancelled, so that a failing test never waits on a window.
// An editor with no Cancel button is cancelled by closing it.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act, bool ok = true)
{
    QTimer::singleShot(0, [act, ok] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<Dialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            act(*dialog);
            // A dialog the act closed itself is left as it was closed.
            if (!dialog->isVisible())
                continue;
            if constexpr (requires(Dialog& d) { d.btCancel; }) {
                (ok ? dialog->btOk : dialog->btCancel)->click();
            } else if (ok) {
                dialog->btOk->click();
            }
            if (dialog->isVisible())
                dialog->QDialog::done(QDialog::Rejected);
        }
    });
}

// Shows the editor (its EditItem), does what the user does once it is shown
// and tells whether it is still open afterwards (it is then closed as
// cancelled); the editor's answer into confirmed.
template <class Editor>
bool StaysOpenAfter(Editor& editor, const std::function<void(Editor&)>& act, bool* confirmed = nullptr)
{
    bool open = false;
    WhenShown<Editor>(
        [&](Editor& d) {
            act(d);
            open = d.isVisible();
            if (open)
                d.QDialog::done(QDialog::Rejected);
        },
        false);
    const bool result = editor.EditItem();
    if (confirmed)
        *confirmed = result;
    return open;
}
