/*
 * Runs the life cycle of an editing dialog through virtual steps that derived classes override.
 * The constructor cannot reach those overrides, so the owner calls Prepare after construction and
 * before showing the dialog.
 */
#include "editing/BaseDialog.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseDialog::TfrmBaseDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    auto* buttons = new QDialogButtonBox(this);
    btOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btOk->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmBaseDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmBaseDialog::reject);
}

void TfrmBaseDialog::Prepare()
{
    if (m_prepared)
        return;
    // Set before the call, so InitializeForm runs once even if it leads back here.
    m_prepared = true;
    InitializeForm();
}

void TfrmBaseDialog::accept()
{
    const QString errors = ValidCheck();
    if (!errors.isEmpty()) {
        MsgWarning(QStringLiteral("Невозможно сохранить изменения - \r") + errors, this);
        return;
    }
    try {
        UpdateEdit();
    } catch (const Exception& e) {
        MsgWarning(e.message(), this);
        return;
    }
    QDialog::accept();
}

void TfrmBaseDialog::reject()
{
    // Yes goes through accept, so failed checks keep the dialog open and CancelEdit is not run.
    if (FModified && MsgYesNo(QStringLiteral("Сохранить изменения?"), this)) {
        accept();
        return;
    }
    CancelEdit();
    QDialog::reject();
}
