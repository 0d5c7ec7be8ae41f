#pragma once

#include <QString>
#include <QStringList>

// The keeper of the one document edit window, as the document model uses it:
// opening a document in it, checking a document through a hidden window,
// saving and closing the open window. The editing subsystem installs it at
// start; until then no edit window is open (the questions answer so and
// closing or saving has nothing to do), and opening or checking a document,
// or asking for its missing pages, fails naming what is missing.
class IEditOrderRuler
{
public:
    virtual ~IEditOrderRuler() = default;
    // Opens the document's edit window modally; True when it was saved or not cancelled.
    virtual bool ViewOrderForm(int docId, bool defaultModified) = 0;
    // Checks the document through a hidden edit window, showing the window
    // with its errors when there are any to correct; True when it passed.
    virtual bool SyntaxCheck(int docId, bool messageView) = 0;
    // The texts "Программная ошибка: закладка «<identifier>» недоступна" of the
    // pages the document's descriptor names and the program lacks; empty when
    // it has them all. Such a document was never checked, whatever its
    // descriptor exempts it from, so nothing signs it or passes it on for
    // sending. Opens no window: it may be asked on any thread.
    virtual QStringList MissingPages(int docId) = 0;
    // Saves the open window's document and, when asked, closes the window;
    // False when saving failed.
    virtual bool SaveAndCloseEditForm(bool mustClose) = 0;
    // True while an edit window is open.
    virtual bool AssignedEditOrder() = 0;
    // Closes the open edit window, if any.
    virtual void CloseEditOrder() = 0;
    // Sets the open window's modal result (mrYes closes it as accepted).
    virtual void SetEditOrderResult(int modalResult) = 0;
};

// The modal result that closes the edit window as accepted.
constexpr int mrYes = 6;

// The installed keeper, or the stand-in that fails.
IEditOrderRuler& EditOrderRuler();
// Installs the keeper (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IEditOrderRuler* SetEditOrderRuler(IEditOrderRuler* ruler);
