#pragma once

#include <QMainWindow>

// The program's one main window. It is made only after a successful start-up, and
// stays hidden when the program serves automation clients.
class TfrmMain : public QMainWindow
{
public:
    explicit TfrmMain(QWidget* parent = nullptr);
};

// The main window while it exists, else nullptr.
extern TfrmMain* frmMain;
