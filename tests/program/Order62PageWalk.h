#pragma once

// The owner-list order 62 worked on as its user works on it: a copy of the
// loaded order opened by the document manager in the program's edit window,
// on the order's own page, whose dialogs open modally inside one another.
// Each dialog is answered from its own loop; a watch closes any window left
// waiting, so that a walk that goes wrong fails instead of hanging.

#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/OlSummary.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/SelectCode.h"
#include "editing/window/EditOrder.h"
#include "pages/corporate-actions/ownerlists/Order62Page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>

#include <functional>

// The dialog of the class that open() shows, answered by act from the
// dialog's own loop (cancelled when act left it open); False when it never opened.
template <class Dialog>
bool Answered(const std::function<void(Dialog&)>& act, const std::function<void()>& open)
{
    bool answered = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (answered || !dialog || !dialog->isVisible())
            return;
        answered = true;
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    watch.start();
    open();
    watch.stop();
    QApplication::processEvents();
    return answered;
}

// Once the time is up, every modal window still open is closed as cancelled,
// without its own questions, and named in `closed`, innermost first.
class ModalWatch
{
public:
    explicit ModalWatch(int milliseconds) : m_deadline(milliseconds)
    {
        m_timer.setInterval(200);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!m_deadline.hasExpired())
                return;
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                closed << QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char(' ') + dialog->windowTitle();
                // Past any question of the window's own (the edit window asks
                // whether to keep its changes, and an unanswered box cancels).
                dialog->QDialog::done(QDialog::Rejected);
            }
        });
        m_timer.start();
    }

    QStringList closed;

private:
    QDeadlineTimer m_deadline;
    QTimer m_timer;
};

// The third format of the owner list is the one in use, as the start's
// format switch-over makes it: only its orders are copied.
inline const QString kOwnerListFormatThreeInUse = QStringLiteral(
    "update order_descriptors set isactive = case when order_desc_id = 503 then 'Y' else 'N' end where "
    "order_type_id = '62'");

// An owner list's file of version 3 answering the corporate action of the
// reference with the purpose given, for the account 12345 and its section;
// the register lists follow the record date.
inline QString OwnerListFileOfCorpAction(const QString& path, const QString& number, const QString& reference,
                                const QString& purpose, const QString& registerLists)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(UnicodeToAnsi(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n"
                       "<REGISTER_OF_SHAREHOLDERS><version>3</version>"
                       "<header><doc_num>%1</doc_num><doc_date><date>2026-03-10</date></doc_date></header>"
                       "<account_dtls><account_id><id>12345/KRZD/S01</id></account_id></account_dtls>"
                       "<account_holder><name>Держатель</name></account_holder>"
                       "<corporate_action_reference>%2</corporate_action_reference>"
                       "<corporate_action_reference_KVB>%2</corporate_action_reference_KVB>"
                       "<record_date>2026-03-10</record_date><message_function>%3</message_function>%4"
                       "</REGISTER_OF_SHAREHOLDERS>\n")
            .arg(number, reference, purpose, registerLists)));
    return path;
}

// The user enters the edit, types the text and leaves it with Tab.
inline void TypeLine(QLineEdit& edit, const QString& text)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &in);
    edit.setText(text);
    edit.setModified(true);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &out);
    QApplication::processEvents();
}

// The code edit's selection button pressed and the row of the code chosen
// in its dialog with OK; False when no dialog opened or the code is not listed.
inline bool Chosen(TCodeEdit& edit, const QString& code)
{
    bool found = false;
    const bool opened = Answered<Tfrm_SelectCode>(
        [&](Tfrm_SelectCode& dialog) {
            TDataSet* rows = edit.DictionarySQL();
            const QString field = edit.FieldCode().isEmpty() && rows ? rows->Fields(0).FieldName() : edit.FieldCode();
            found = rows && rows->Locate(field, code);
            if (found)
                dialog.btnOk->click();
        },
        [&] { edit.Button()->click(); });
    QApplication::processEvents();
    return opened && found;
}

// The account chosen anew on the page as the user links the order to the
// corporate action: the account's edit entered (its lookup is then the
// corporate action's accounts), the selection button pressed and the row of
// the account taken with OK; the page takes the account's rests. False when
// the account was not listed.
template <class SelectDialog, class CodeEdit>
bool AccountChosenOnPage(CodeEdit& edit, const QString& account)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit.Edit(), &in);
    QApplication::processEvents();
    bool found = false;
    Answered<SelectDialog>(
        [&](SelectDialog& dialog) {
            auto* rows = edit.DictionarySQL();
            const QString field = edit.FieldCode().isEmpty() && rows ? rows->Fields(0).FieldName() : edit.FieldCode();
            found = rows && rows->Locate(field, account);
            if (found)
                dialog.btnOk->click();
        },
        [&] { edit.Button()->click(); });
    QApplication::processEvents();
    return found;
}

// The order's page in the edit window, its tab made current (a page opens
// its data once it is shown); none when the window has no such page.
inline TfrmOrder62View* ShownOrder62Page(TfrmEditOrder& edit)
{
    auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* page = edit.findChild<TfrmOrder62View*>();
    if (!page)
        return nullptr;
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
            tabs->setCurrentIndex(i);
    QApplication::processEvents();
    return page;
}

// "Копировать" on the loaded order: its copy opens in the edit window, where
// act runs on the order's page; OK is then pressed. The copy's id, 0 when no
// window opened; stayedOpen gets the texts shown when OK left it open (the
// window is then cancelled).
inline int InCopyOnPage(int loaded, const std::function<void(TfrmEditOrder&, TfrmOrder62View&)>& act,
                        const std::function<QStringList()>& textsSince, QStringList& stayedOpen)
{
    int copy = 0;
    Answered<TfrmEditOrder>(
        [&](TfrmEditOrder& edit) {
            copy = edit.DocumentID();
            edit.resize(1100, 900);
            TfrmOrder62View* page = ShownOrder62Page(edit);
            if (!page) {
                stayedOpen << QStringLiteral("(no order-62 page)");
                return;
            }
            act(edit, *page);
            if (::testing::Test::HasFatalFailure()) {
                stayedOpen << QStringLiteral("(the walk failed on the page)");
                edit.UndoSave();
                edit.QDialog::done(QDialog::Rejected);
                return;
            }
            if (!edit.isVisible())
                return;
            const QStringList before = textsSince();
            edit.btnOk->click();
            QApplication::processEvents();
            if (edit.isVisible()) {
                stayedOpen << textsSince().mid(before.size());
                stayedOpen << QStringLiteral("(the window stays open)");
                edit.UndoSave();
                edit.SetModified(false);
                edit.QDialog::done(QDialog::Rejected);
            }
        },
        [&] { DocManager().CopyDoc(loaded); });
    return copy;
}

// A saved order opened again from the list as the user opens it, and closed.
struct TReopenedOrder62
{
    bool shown = false;   // the window showed the order's page
    QStringList summary;  // "code:total" of each row of the page's summary, sorted
    bool modified = false; // the page took itself for changed on opening
};

inline TReopenedOrder62 ReopenedOrder62(int doc)
{
    TReopenedOrder62 seen;
    Answered<TfrmEditOrder>(
        [&](TfrmEditOrder& edit) {
            TfrmOrder62View* page = ShownOrder62Page(edit);
            if (!page)
                return;
            seen.shown = true;
            seen.modified = page->IsModified();
            if (TDataSet* rows = page->frmOlSummary->grid->DataSet(); rows && rows->Active()) {
                TDataSetClone shown(*rows);
                for (shown.First(); !shown.Eof(); shown.Next())
                    seen.summary << shown.FieldByName(QStringLiteral("security_code")).AsString() + QLatin1Char(':') +
                                        shown.FieldByName(QStringLiteral("total")).AsString();
                seen.summary.sort();
            }
            // Closed without its question, whatever it took itself for.
            edit.UndoSave();
            edit.SetModified(false);
            edit.QDialog::done(QDialog::Rejected);
        },
        [&] { DocManager().ViewDoc(doc, false, false); });
    return seen;
}
