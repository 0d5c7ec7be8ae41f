#include "mainwindow/MainForm.h"

#include "core/MsgDialogs.h"

#include <QMenuBar>

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(ApplicationTitle());
    setMenuBar(new QMenuBar(this));
    resize(1024, 700);
}
