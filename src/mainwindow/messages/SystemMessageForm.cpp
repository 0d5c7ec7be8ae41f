/*
 * Shows one system message from a dataset that the dialog observes but does not own. The buttons
 * only move the dataset's row; the row-change notice then calls DescriptionChanged, which redraws
 * the caption, picks the text or the HTML panel and resizes the window. HTML passes through a file
 * on disk before it is shown. Destruction ends the observing and deletes the preview folder.
 */
#include "mainwindow/messages/SystemMessageForm.h"

#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "mainwindow/UnhandledExceptions.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "mainwindow/messages/SystemMessageText.h"
#include "mainwindow/ports/HtmlPreview.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QSize kSmallSize(560, 380);
const QSize kLargeSize(860, 660);

// Gives an empty text for an unknown field and for a closed or empty dataset, so the callers need
// no checks of their own.
QString FieldText(const TDataSet& list, const char* name)
{
    const TField* field = list.FindField(QString::fromLatin1(name));
    return field && list.Active() && !list.IsEmpty() ? field->AsString() : QString();
}

} // namespace

TfrmSystemMessage::TfrmSystemMessage(TDataSet& list, QWidget* parent)
    : QDialog(parent)
    , m_list(&list)
{
    setObjectName(QStringLiteral("frmSystemMessage"));
    setWindowTitle(QStringLiteral("Описание сообщения"));

    edCreateDate = new TkvbDBEdit(this);
    edUserName = new TkvbDBEdit(this);
    edComputerName = new TkvbDBEdit(this);
    edCreateDate->SetDataSource(&list, QStringLiteral("create_date"));
    edUserName->SetDataSource(&list, QStringLiteral("user_name"));
    edComputerName->SetDataSource(&list, QStringLiteral("computer_name"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Дата/Время"), edCreateDate);
    fields->addRow(QStringLiteral("Пользователь"), edUserName);
    fields->addRow(QStringLiteral("Имя компьютера"), edComputerName);

    lblCaption = new QLabel(this);
    edDescription = new QPlainTextEdit(this);
    edDescription->setReadOnly(true);
    htmlPanel = new QTextBrowser(this);
    // With this off and anchorClicked not connected, a click on a link in the message leads
    // nowhere.
    htmlPanel->setOpenLinks(false);

    btnPrior = new QPushButton(QStringLiteral("< Предыдущее"), this);
    btnNext = new QPushButton(QStringLiteral("Следующее >"), this);
    btnPrint = new QPushButton(QStringLiteral("Печать"), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(btnPrior);
    row->addWidget(btnNext);
    row->addStretch();
    row->addWidget(btnPrint);
    row->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lblCaption);
    layout->addWidget(edDescription, 1);
    layout->addWidget(htmlPanel, 1);
    layout->addLayout(row);

    connect(btnPrior, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowPriorMessage(*m_list); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowNextMessage(*m_list); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunGuarded([this] { Print(); }); });

    list.AddObserver(this);
    // The observer hears only of later changes, so the first message is drawn by a direct call.
    DescriptionChanged();
}

TfrmSystemMessage::~TfrmSystemMessage()
{
    // DataSetDestroyed clears the pointer, so a dataset that went first is not touched here.
    if (m_list)
        m_list->RemoveObserver(this);
    DeleteFileQuiet(PreviewFolder());
}

QString TfrmSystemMessage::PreviewFolder() const
{
    return AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("TempDir"))) + QStringLiteral("system_message_preview");
}

bool TfrmSystemMessage::ShowsHtml() const
{
    // isHidden follows the explicit setVisible call, so the answer is right even before the dialog
    // itself is on screen, when isVisible would still be false.
    return !htmlPanel->isHidden();
}

QString TfrmSystemMessage::WriteHtmlFile() const
{
    QDir().mkpath(PreviewFolder());
    // Showing and printing each write a file here; the files stay until the destructor deletes the
    // folder.
    const QString fileName = GetUniqueFileName(QDir(PreviewFolder()).filePath(QStringLiteral("~file.html")));
    SaveAnsiToFile(fileName, UnicodeToAnsi(FieldText(*m_list, "description")));
    return fileName;
}

void TfrmSystemMessage::DescriptionChanged()
{
    if (!m_list)
        return;
    lblCaption->setText(FieldText(*m_list, "sm_type_desc") + QLatin1Char(':'));
    // Case and outer spaces do not matter, so "html " counts as HTML; any other value, an empty
    // one included, is shown as plain text.
    const bool html = FieldText(*m_list, "message_format").trimmed().compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0;
    htmlPanel->setVisible(html);
    btnPrint->setVisible(html);
    edDescription->setVisible(!html);
    if (html) {
        // The panel is filled from the file read back, so it shows the text as the ANSI conversion
        // left it, just as the printed copy will have it.
        QFile file(WriteHtmlFile());
        htmlPanel->clearHistory();
        if (file.open(QIODevice::ReadOnly))
            htmlPanel->setHtml(AnsiToUnicode(file.readAll()));
        resize(kLargeSize);
    } else {
        edDescription->setPlainText(SystemMessageDisplayText(FieldText(*m_list, "description")));
        resize(kSmallSize);
    }
}

void TfrmSystemMessage::Print()
{
    HtmlPreview().ShowHTMLFilePreview(WriteHtmlFile());
}
