#pragma once

#include <QDialog>

#include <functional>

// The base of the system's own forms: each time the form is shown it runs
// AfterShow once, and whenever it is shown or hidden it renumbers the tab
// order of its controls by their positions.
class TAbstract_Form : public QDialog
{
    Q_OBJECT

public:
    explicit TAbstract_Form(QWidget* parent = nullptr);
    ~TAbstract_Form() override;

    // Run once per showing, after the form is shown; prcAfterShow unless replaced
    // (an empty one: nothing).
    std::function<void(QObject* Sender)> AfterShow;

    // Asked before a form is made; nothing in the base.
    virtual void AllowCreate() {}
    // The destroy handler that descendants' handlers call; nothing in the base.
    virtual void FormDestroy() {}

protected:
    // The form's own after-show handler; nothing in the base.
    virtual void prcAfterShow(QObject* Sender);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
