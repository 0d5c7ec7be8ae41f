/*
 * Asks a yes-or-no question about list mismatches and lets the user look at them before answering.
 * Ask hands the HTML to the form and runs it; the view button writes that HTML to a temporary file
 * and passes the path to the preview port. Only the yes button accepts the dialog, so closing it
 * with Escape counts as no.
 */
#include "docwindows/ListMismatchQuestionForm.h"

#include "core/files/FileUtils.h"
#include "core/text/CodePages.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/XmlPreviews.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TListMismatchQuestionMessageForm::TListMismatchQuestionMessageForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListMismatchQuestionMessageForm"));
    setWindowTitle(QStringLiteral("Запрос"));
    // A dialog frame without the title bar's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* pnlMessage = new QFrame(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    lblMessage = new QLabel(QString::fromUtf8(kListMismatchQuestionText), pnlMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    (new QVBoxLayout(pnlMessage))->addWidget(lblMessage);
    btnYes = new QPushButton(QStringLiteral("Да"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo = new QPushButton(QStringLiteral("Нет"), this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnViewMismatch = new QPushButton(QStringLiteral("Посмотреть расхождения"), this);
    btnViewMismatch->setObjectName(QStringLiteral("btnViewMismatch"));
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
    // This button neither accepts nor rejects, so the question stays open and the mismatches can
    // be viewed repeatedly before answering.
    connect(btnViewMismatch, &QPushButton::clicked, this, &TListMismatchQuestionMessageForm::btnViewMismatchClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addStretch();
    buttons->addWidget(btnViewMismatch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlMessage);
    layout->addLayout(buttons);
}

void TListMismatchQuestionMessageForm::btnViewMismatchClick()
{
    XmlPreviews().ShowHTMLFilePreview(WriteMismatchPreviewFile(ListMismatchHtmlMessage));
}

QString WriteMismatchPreviewFile(const QString& html)
{
    const QString folder = StoreTempDir() + QStringLiteral("system_message_preview/");
    // The folder has to exist before the file is saved; mkpath also creates missing parents and
    // accepts a folder that is already there.
    QDir().mkpath(folder);
    // A unique name for each call keeps a new preview from overwriting one that is still open.
    const QString fileName = MakeUniqueFileName(folder + QStringLiteral("~file.html"));
    SaveAnsiToFile(fileName, UnicodeToAnsi(html));
    return fileName;
}

bool TListMismatchQuestionDialog::Ask(const QString& mismatchHtml)
{
    TListMismatchQuestionMessageForm form;
    // Set before exec, because the view button reads it while the dialog runs.
    form.ListMismatchHtmlMessage = mismatchHtml;
    return form.exec() == QDialog::Accepted;
}
