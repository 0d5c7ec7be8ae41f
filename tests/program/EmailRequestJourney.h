#pragma once

// The journeys of the requests that send their answer by e-mail: the
// addresses are typed into the address list's editor as a user adds them.
#include "OrderJourney.h"

#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/requests/OrderEmailForm.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QApplication>
#include <QStringList>

#include <vector>

class EmailRequestJourney : public OrderJourney
{
protected:
    // The addresses typed into the page's list editor, one "Добавить" each;
    // what kept an editor from taking its address, by address.
    template <class Page>
    QStringList AddAddresses(Page& page, const std::vector<const char*>& addresses)
    {
        QStringList refused;
        for (const char* address : addresses) {
            const bool answered = Answered<TOrderEmailForm>(
                [&](TOrderEmailForm& editor) {
                    if (editor.EmailEdit->ReadOnly())
                        refused << QLatin1String(address) + QStringLiteral(": read-only");
                    TypeLine(*editor.EmailEdit, QLatin1String(address));
                    editor.btOk->click();
                    QApplication::processEvents();
                    if (editor.isVisible())
                        refused << QLatin1String(address) + QStringLiteral(": ") + Texts().join(QLatin1Char('/'));
                },
                [&] { page.OrderEmailFrame->bt_Add->click(); });
            if (!answered)
                refused << QLatin1String(address) + QStringLiteral(": no editor");
        }
        return refused;
    }
};
