#pragma once

#include "documents/ports/ListMismatchQuestion.h"

#include <QDialog>

class QLabel;
class QPushButton;

// "Запрос": whether to request the depository about the mismatches of its
// list, with a button that shows the mismatches.
class TListMismatchQuestionMessageForm : public QDialog
{
    Q_OBJECT

public:
    explicit TListMismatchQuestionMessageForm(QWidget* parent = nullptr);

    // The HTML text of the mismatches.
    QString ListMismatchHtmlMessage;

    QLabel* lblMessage;
    QPushButton* btnYes;
    QPushButton* btnNo;
    QPushButton* btnViewMismatch;

private:
    void btnViewMismatchClick();
};

// The mismatches written for the preview: "~file.html" (made unique) in the
// folder "system_message_preview" of the program's temporary folder, as ANSI
// text; the file's path.
QString WriteMismatchPreviewFile(const QString& html);

// The question shown modally.
class TListMismatchQuestionDialog final : public IListMismatchQuestion
{
public:
    bool Ask(const QString& mismatchHtml) override;
};
