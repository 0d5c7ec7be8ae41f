#pragma once

#include "editing/forms/BaseDialog.h"
#include "mainwindow/settings/SupportSummary.h"

#include <QListWidgetItem>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// One listed screenshot: its file's name, and its full path.
class TScreenshotInfo : public QListWidgetItem
{
public:
    TScreenshotInfo(const QString& path, QListWidget* list);
    const QString& Path() const { return FPath; }

private:
    QString FPath;
};

// "Сводная информация о ЛРМ СЭД КВБ (ПО \"Талв\")": the contact data (stored
// as soon as a field is left), the problem, the screenshots and the summary,
// copied or prepared as a mail to the support.
class TTalvJointInfoForm : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TTalvJointInfoForm(QWidget* parent = nullptr);

    // Creates the window, shows it modally and frees it.
    static void Execute(QWidget* parent = nullptr);

    // The summary built anew from what the window holds.
    void RefreshSummary();
    // Writes the contact field's control value.
    void StoreContact(QLineEdit* field);
    void AddFiles(const QStringList& paths);
    void RemoveSelectedFiles();
    QStringList Screenshots() const;
    void btCopyClick();
    void btSendClick();

    // The mail routine and the crypto lines (tests give theirs).
    TSupportMailer Mailer;
    std::function<QStringList()> CryptoLines;

    QLineEdit* edFullName = nullptr;
    QLineEdit* edPhone = nullptr;
    QLineEdit* edEmail = nullptr;
    QPlainTextEdit* mmProblem = nullptr;
    QListWidget* lvFiles = nullptr;
    QPushButton* btAddFile = nullptr;
    QPushButton* btDeleteFile = nullptr;
    QPlainTextEdit* mmSummary = nullptr;
    QPushButton* btSend = nullptr;
    QPushButton* btCopy = nullptr;

protected:
    void InitializeForm() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateScrollBar(QPlainTextEdit* memo, int lines);
};
