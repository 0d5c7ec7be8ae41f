#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The question of an operation over many rows (a series of questions): the
// answer for this row or for all the rest. The modal result is the button's
// code: Yes 6, No 7, Yes to all 10, No to all 9, Cancel 2 (also Escape).
class TfrmMessageDialogYesNoToAll : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMessageDialogYesNoToAll(QWidget* parent = nullptr);
    ~TfrmMessageDialogYesNoToAll() override;

    QString TextMessage() const;
    void SetTextMessage(const QString& text);

    QLabel* Img = nullptr;
    QLabel* L_Message = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;

    // Escape or the window's close: Cancel.
    void reject() override;
};
