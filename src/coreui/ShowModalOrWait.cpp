/*
 * Gets a dialog's result code, either by running it modally or by pumping events until it is
 * hidden.
 */
#include "coreui/ShowModalOrWait.h"

#include "coreui/DialogRunner.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

int ShowModalOrWait(QDialog& form)
{
    if (form.isHidden())
        return ExecDialog(form);
    // Handlers run by processEvents may delete the form; the guard then turns null and the answer
    // is Rejected.
    QPointer<QDialog> guard(&form);
    while (guard && guard->isVisible()) {
        if (!guard->isActiveWindow())
            guard->activateWindow();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return guard ? guard->result() : QDialog::Rejected;
}
