#include "mainwindow/settings/DatabaseDialog.h"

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

void TfrmPropertyDBDialog::Execute(QWidget* parent)
{
    TfrmPropertyDBDialog dialog(parent);
    dialog.exec();
}

void TfrmPropertyDBDialog::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    FFrame->LoadDBParams();
}

void TfrmPropertyDBDialog::UpdateEdit()
{
    FFrame->SaveDBParams();
}
