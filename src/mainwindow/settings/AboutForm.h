#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// "О программе": the program's name, version, the database's version and
// server, and the components; "&Подробности ..." leads to the support summary.
class TZeltAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TZeltAboutForm(QWidget* parent = nullptr);

    // Creates the window, shows it modally and frees it.
    static void Execute(QWidget* parent = nullptr);

    // Asks what the details need (the log, the crypto session), then opens the
    // support summary and closes this window.
    void btDetailsClick();

    // Whether the program log is written, whether the crypto library runs,
    // how it is started and how the summary opens (tests give theirs).
    std::function<bool()> LogActive;
    std::function<bool()> CryptoInitialized;
    std::function<void()> InitializeCrypto;
    std::function<void()> ShowSummary;

    QLabel* lbProgramName = nullptr;
    QLabel* lbLegalNotice = nullptr;
    QLabel* lbVersion = nullptr;
    QLabel* lbDBVersion = nullptr;
    QLabel* lbDBMS = nullptr;
    QListWidget* lvComponents = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btDetails = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
