/*
 * Puts the database page into a dialog of its own and has the journal record how saving went.
 * InitializeForm() loads the page and then creates the journal storage; UpdateEdit() saves the
 * page and reports success or failure to that storage.
 */
#include "mainwindow/settings/DatabaseDialog.h"

#include "mainwindow/admin/AdmActionsStorage.h"
#include "mainwindow/settings/DatabaseFrame.h"

#include <QVBoxLayout>

TfrmPropertyDBDialog::TfrmPropertyDBDialog(QWidget* parent)
    : TfrmBaseDialog(parent)
{
    setObjectName(QStringLiteral("frmPropertyDBDialog"));
    setWindowTitle(QStringLiteral("Оптимизация базы данных"));
    FFrame = new TframePropertyDB(pnBody);
    Body()->addWidget(FFrame);
    resize(560, 360);
    Prepare();
}

// Defined here because unique_ptr needs the complete TAdmActionsStorage to delete it.
TfrmPropertyDBDialog::~TfrmPropertyDBDialog() = default;

void TfrmPropertyDBDialog::Execute(QWidget* parent)
{
    TfrmPropertyDBDialog dialog(parent);
    dialog.exec();
}

void TfrmPropertyDBDialog::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    FFrame->LoadDBParams();
    FAdmActionsStorage = std::make_unique<TAdmActionsStorage>();
}

void TfrmPropertyDBDialog::UpdateEdit()
{
    try {
        FFrame->SaveDBParams();
    } catch (...) {
        if (FAdmActionsStorage)
            FAdmActionsStorage->SaveJournalChanges(false);
        // Passed on after the journal entry, so the caller still learns that saving failed.
        throw;
    }
    if (FAdmActionsStorage)
        FAdmActionsStorage->SaveJournalChanges(true);
}
