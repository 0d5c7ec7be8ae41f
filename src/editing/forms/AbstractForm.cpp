#include "editing/forms/AbstractForm.h"

#include "editing/controls/TabOrder.h"

#include <QShowEvent>

TAbstract_Form::TAbstract_Form(QWidget* parent)
    : QDialog(parent)
    , AfterShow([this](QObject* Sender) { prcAfterShow(Sender); })
{
}

TAbstract_Form::~TAbstract_Form() = default;

void TAbstract_Form::prcAfterShow(QObject*)
{
}

void TAbstract_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show (the window restored from the task bar) is no new showing.
    if (!event->spontaneous() && AfterShow && isVisible())
        AfterShow(this);
    ArrangeTabOrder(this);
}

void TAbstract_Form::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    ArrangeTabOrder(this);
}
