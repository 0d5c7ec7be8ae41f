/*
 * Builds the window where the user enters contact data, describes a problem and lists screenshots,
 * and shows a read-only summary made from them. The constructor creates the widgets, and
 * InitializeForm fills the contacts from the SYS control values and builds the first summary.
 * Leaving a watched field then runs eventFilter, which stores a contact and rebuilds the summary
 * through RefreshSummary. Copying and sending both take the text standing in mmSummary, so they
 * pass on what the last refresh produced.
 */
#include "mainwindow/settings/SupportSummaryForm.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "coreui/ZeltStartup.h"
#include "editing/checks/ErrorListFrames.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One contact: the edit's object name and label, its length limit, and the control variable it is
// loaded from and saved to. The limit also cuts a longer stored value when setText loads it.
struct TContactField
{
    const char* name;
    const char* caption;
    int maxLength;
    const char* var;
    const char* description;
};

// The constructor, InitializeForm and StoreContact pair row i with field i of edFullName, edPhone,
// edEmail, so a row moved or added here must be moved or added there too.
const TContactField kContacts[] = {
    {"edFullName", "Ф.И.О. ИТ-специалиста", 254, "IT_SPEC_FULL_NAME", "Ф.И.О. ИТ-специалиста Участника"},
    {"edPhone", "Телефон ИТ-специалиста", 30, "IT_SPEC_PHONE_NUMBER", "Телефон ИТ-специалиста Участника"},
    {"edEmail", "Адрес электронной почты ИТ-специалиста", 80, "IT_SPEC_EMAIL_ADDRESS", "E-mail ИТ-специалиста Участника"},
};

// Reports an Exception on the spot, since it must not leave a Qt slot or event handler and pass
// through the event loop.
template <class F>
void Guarded_SupportSummaryForm(F work)
{
    try {
        work();
    } catch (const Exception& e) {
        ReportException(e);
    }
}

} // namespace

TScreenshotInfo::TScreenshotInfo(const QString& path, QListWidget* list)
    : QListWidgetItem(QFileInfo(path).fileName(), list)
    , FPath(path)
{
}

TTalvJointInfoForm::TTalvJointInfoForm(QWidget* parent)
    : TfrmBaseDialog(parent)
{
    setObjectName(QStringLiteral("TalvJointInfoForm"));
    setWindowTitle(QStringLiteral("Сводная информация о ЛРМ СЭД КВБ (ПО \"Талв\")"));
    // Both hooks are read at each use, so a replacement assigned after construction takes effect
    // at the next send or refresh.
    Mailer = [](const QStringList& attachments, const QString& recipient, const QString& subject, const QString& body) {
        SendMailByOutlook(attachments, recipient, subject, body);
    };
    CryptoLines = [] { return FacadeCryptoSummaryLines(); };

    auto* problem = new QGroupBox(QStringLiteral(" Описание проблемы и контактная информация "), pnBody);
    auto* problemLayout = new QVBoxLayout(problem);
    auto* contacts = new QFormLayout;
    // Pointers to the member pointers, so the loop can assign each new edit to its own member.
    QLineEdit** fields[] = {&edFullName, &edPhone, &edEmail};
    for (std::size_t i = 0; i < std::size(kContacts); ++i) {
        auto* field = new QLineEdit(problem);
        field->setObjectName(QString::fromLatin1(kContacts[i].name));
        field->setMaxLength(kContacts[i].maxLength);
        field->installEventFilter(this);
        contacts->addRow(QString::fromUtf8(kContacts[i].caption), field);
        *fields[i] = field;
    }
    problemLayout->addLayout(contacts);
    // The note writes "e-mail" in Latin letters, as written.
    auto* note = new QLabel(QStringLiteral("Ф.И.О., телефон и e-mail ИТ-специалиста будут сохранены в "
                                           "Параметрах ПО \"Талв\" на закладке \"Общие\"")
                                .toHtmlEscaped(),
                            problem);
    // toHtmlEscaped turned the quotation marks into entities, which rich text shows as quotation
    // marks again.
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    problemLayout->addWidget(note);
    problemLayout->addWidget(
        new QLabel(QStringLiteral("Описание проблемы, действий, приводящих к ошибке или сбою в работе:"), problem));
    mmProblem = new QPlainTextEdit(problem);
    mmProblem->setObjectName(QStringLiteral("mmProblem"));
    // Leaving the problem text only refreshes the summary: eventFilter stores nothing for a widget
    // that is no QLineEdit.
    mmProblem->installEventFilter(this);
    problemLayout->addWidget(mmProblem);
    problemLayout->addWidget(
        new QLabel(QStringLiteral("Файлы, содержащие скриншоты экранов с ошибкой, для пересылки в КВБ:"), problem));
    auto* files = new QHBoxLayout;
    lvFiles = new QListWidget(problem);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files->addWidget(lvFiles);
    auto* fileButtons = new QVBoxLayout;
    btAddFile = new QPushButton(QStringLiteral("Добавить файл"), problem);
    btDeleteFile = new QPushButton(QStringLiteral("Удалить файл"), problem);
    fileButtons->addWidget(btAddFile);
    fileButtons->addWidget(btDeleteFile);
    fileButtons->addStretch();
    files->addLayout(fileButtons);
    problemLayout->addLayout(files);
    Body()->addWidget(problem);

    auto* summary = new QGroupBox(QStringLiteral(" Сводная информация "), pnBody);
    auto* summaryLayout = new QVBoxLayout(summary);
    mmSummary = new QPlainTextEdit(summary);
    mmSummary->setObjectName(QStringLiteral("mmSummary"));
    mmSummary->setReadOnly(true);
    summaryLayout->addWidget(mmSummary);
    Body()->addWidget(summary);

    // "Закрыть", "Отправить" and "Копировать" take the place of OK and Cancel.
    btOk->setVisible(false);
    btCancel->setText(QStringLiteral("Закрыть"));
    btSend = new QPushButton(QStringLiteral("Отправить"), pnBottom);
    btSend->setObjectName(QStringLiteral("btSend"));
    btCopy = new QPushButton(QStringLiteral("Копировать"), pnBottom);
    btCopy->setObjectName(QStringLiteral("btCopy"));
    // Each button is inserted at the index of the one that must follow it, giving the order
    // btSend, btCopy, btCancel. The cast requires pnBottom to have a QHBoxLayout.
    auto* bottom = static_cast<QHBoxLayout*>(pnBottom->layout());
    bottom->insertWidget(bottom->indexOf(btCancel), btCopy);
    bottom->insertWidget(bottom->indexOf(btCopy), btSend);

    connect(btAddFile, &QPushButton::clicked, this, [this] {
        AddFiles(QFileDialog::getOpenFileNames(
            this, QString(), QString(),
            QStringLiteral("JPEG(*.jpg,*.jpeg) (*.jpg *.jpeg);;Bitmap(*.bmp) (*.bmp);;PNG(*.png) (*.png);;*.* (*)")));
    });
    connect(btDeleteFile, &QPushButton::clicked, this, [this] { RemoveSelectedFiles(); });
    connect(btCopy, &QPushButton::clicked, this, [this] { btCopyClick(); });
    connect(btSend, &QPushButton::clicked, this, [this] { Guarded_SupportSummaryForm([this] { btSendClick(); }); });
    connect(mmProblem, &QPlainTextEdit::textChanged, this,
            [this] { UpdateScrollBar(mmProblem, 10); });
    connect(mmSummary, &QPlainTextEdit::textChanged, this,
            [this] { UpdateScrollBar(mmSummary, 17); });
    resize(640, 720);
    // Kept last, as InitializeForm uses the edits and both memos, which must exist by then.
    Prepare();
}

void TTalvJointInfoForm::Execute(QWidget* parent)
{
    TTalvJointInfoForm form(parent);
    form.exec();
}

void TTalvJointInfoForm::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    QLineEdit* fields[] = {edFullName, edPhone, edEmail};
    for (std::size_t i = 0; i < std::size(kContacts); ++i)
        fields[i]->setText(GetControlVar(QStringLiteral("SYS"), QString::fromLatin1(kContacts[i].var),
                                         QString::fromUtf8(kContacts[i].description)));
    RefreshSummary();
}

// Counts blocks, that is paragraphs, so a long wrapped line counts as one. With lines = 10, ten
// paragraphs hide the bar and the eleventh shows it.
void TTalvJointInfoForm::UpdateScrollBar(QPlainTextEdit* memo, int lines)
{
    memo->setVerticalScrollBarPolicy(memo->document()->blockCount() > lines ? Qt::ScrollBarAlwaysOn
                                                                            : Qt::ScrollBarAlwaysOff);
}

// Acts on FocusOut alone and stores the contact before refreshing. Every event still goes on to
// the base class, so the edits keep their normal focus handling there.
bool TTalvJointInfoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        Guarded_SupportSummaryForm([&] {
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                StoreContact(field);
            RefreshSummary();
        });
    }
    return TfrmBaseDialog::eventFilter(watched, event);
}

void TTalvJointInfoForm::StoreContact(QLineEdit* field)
{
    const QLineEdit* fields[] = {edFullName, edPhone, edEmail};
    for (std::size_t i = 0; i < std::size(kContacts); ++i)
        if (fields[i] == field)
            SetControlVar(QStringLiteral("SYS"), QString::fromLatin1(kContacts[i].var), field->text(),
                          QString::fromUtf8(kContacts[i].description));
}

void TTalvJointInfoForm::RefreshSummary()
{
    // An empty CryptoLines hook gives no crypto lines, where calling it would throw
    // std::bad_function_call.
    const TSupportContacts contacts{edFullName->text(), edPhone->text(), edEmail->text(), mmProblem->toPlainText()};
    mmSummary->setPlainText(BuildSupportSummary(contacts, CryptoLines ? CryptoLines() : QStringList())
                                .join(QLatin1Char('\n')));
}

// The list passed to the item's constructor takes ownership, so no pointer is kept. A path given
// twice is listed twice.
void TTalvJointInfoForm::AddFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        new TScreenshotInfo(path, lvFiles);
}

void TTalvJointInfoForm::RemoveSelectedFiles()
{
    // Deleting a QListWidgetItem also takes it out of its list; selectedItems returns a separate
    // list, so the loop is not disturbed.
    qDeleteAll(lvFiles->selectedItems());
}

QStringList TTalvJointInfoForm::Screenshots() const
{
    QStringList paths;
    // The cast relies on lvFiles holding nothing but the items AddFiles creates; an item of
    // another class would break it.
    for (int i = 0; i < lvFiles->count(); ++i)
        paths << static_cast<const TScreenshotInfo*>(lvFiles->item(i))->Path();
    return paths;
}

void TTalvJointInfoForm::btCopyClick()
{
    CopyTextToClipboard(mmSummary->toPlainText());
}

// Asks before sending when at least one contact is empty, and a refusal ends the click with
// nothing sent. An empty problem text or screenshot list brings no question.
void TTalvJointInfoForm::btSendClick()
{
    if ((edFullName->text().isEmpty() || edPhone->text().isEmpty() || edEmail->text().isEmpty())
        && !MsgYesNo(QStringLiteral("Отсутствует контактная информация. Продолжать?")))
        return;
    SendSupportSummary(mmSummary->toPlainText(), Screenshots(), Mailer);
}
