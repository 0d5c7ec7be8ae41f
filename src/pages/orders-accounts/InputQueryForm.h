#pragma once

#include <QChar>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// A dialog asking one value on the layout of the workstation's input dialog:
// the caption, the word-wrapped prompt and one editor made by its class
// name: "TEdit" a line, "TMemo" a memo with a vertical scroll bar,
// "TkvbDateEdit" a date edit. A required value paints the editor and OK with
// an empty text warns and keeps the dialog open.
class TfrmInputQuery : public QDialog
{
    Q_OBJECT

public:
    TfrmInputQuery(const QString& caption, const QString& prompt, const QString& value, int maxLength, int width,
                   bool required, QChar passwordChar, const QString& editorClass, QWidget* parent = nullptr);

    QLabel* lbPrompt = nullptr;
    QWidget* Editor = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    bool FTextRequired = false;

    QString Text() const;
    void done(int r) override;

    // Asks the value; on OK value := the editor's text and True, otherwise False.
    static bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, int maxLength, int width,
                             bool required, QChar passwordChar = QChar(),
                             const QString& editorClass = QStringLiteral("TEdit"));

private:
    QString FPrompt;
};
