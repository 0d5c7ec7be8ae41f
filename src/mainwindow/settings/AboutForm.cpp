/*
 * Shows the program's name, version and components, and leads on to the support summary. The
 * constructor fills whatever needs no database, while showEvent adds the schema version and the
 * server once a connection is open. What the details button asks and starts goes through four
 * std::function members. The constructor gives them their defaults, and btDetailsClick calls them
 * at the click, so they can be replaced on a constructed window.
 */
#include "mainwindow/settings/AboutForm.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/SystemFoldersLib.h"
#include "coreui/ZeltStartup.h"
#include "crypto/CryptoManager.h"
#include "documents/reference/DatabaseServer.h"
#include "mainwindow/settings/SupportSummaryForm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The literals are narrow strings and are decoded with fromUtf8, so the source has to be compiled
// with UTF-8 as its execution character set.
const char* const kComponents[] = {"Система \"Вирел\"", "Система взаимодействия с регистраторами",
                                   "Система взаимодействия с другим депозитарием", "Модуль \"Списки владельцев\"",
                                   "DM_LOG"};

} // namespace

TZeltAboutForm::TZeltAboutForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ZeltAboutForm"));
    const QString title = ApplicationTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("О Программе") : QStringLiteral("О программе - %1").arg(title));
    LogActive = [] {
        TZeltLogFile* log = GetLogFile();
        // An active log of type ltNone counts as not written, so the user still gets the question
        // about the log.
        return log->Active() && log->LogType() != ltNone;
    };
    CryptoInitialized = [] { return TCryptoManager::Instance().Initialized(); };
    InitializeCrypto = [] { TCryptoManager::Instance().Initialize(true, true); };
    // The summary gets this window's parent, because this window is already hidden when the
    // summary opens.
    ShowSummary = [this] { TTalvJointInfoForm::Execute(parentWidget()); };

    auto* layout = new QVBoxLayout(this);
    lbProgramName = new QLabel(QStringLiteral("ЛРМ СЭД КВБ (ПО \"Талв\")"), this);
    lbProgramName->setObjectName(QStringLiteral("lbProgramName"));
    QFont big = lbProgramName->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    lbProgramName->setFont(big);
    layout->addWidget(lbProgramName);
    // Escaping makes a name such as "A & B" or one with angle brackets appear literally. It goes
    // together with the explicit rich text format below: as plain text the label would show the
    // entities themselves.
    lbLegalNotice = new QLabel(QCoreApplication::organizationName().toHtmlEscaped(), this);
    lbLegalNotice->setTextFormat(Qt::RichText);
    lbLegalNotice->setObjectName(QStringLiteral("lbLegalNotice"));
    layout->addWidget(lbLegalNotice);
    // The version and the server's name are values, written as they come (in Latin letters too).
    lbVersion = new QLabel(this);
    lbVersion->setTextFormat(Qt::RichText);
    // The whole line is escaped after it is put together, so no character of the version can act
    // as markup.
    lbVersion->setText((QStringLiteral("Версия ") + GetAppVersionText()).toHtmlEscaped());
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    layout->addWidget(lbVersion);
    lbDBVersion = new QLabel(this);
    lbDBVersion->setObjectName(QStringLiteral("lbDBVersion"));
    layout->addWidget(lbDBVersion);
    lbDBMS = new QLabel(this);
    lbDBMS->setTextFormat(Qt::RichText);
    lbDBMS->setObjectName(QStringLiteral("lbDBMS"));
    layout->addWidget(lbDBMS);
    layout->addWidget(new QLabel(QStringLiteral("Включая:"), this));
    lvComponents = new QListWidget(this);
    lvComponents->setObjectName(QStringLiteral("lvComponents"));
    for (const char* component : kComponents)
        lvComponents->addItem(QString::fromUtf8(component));
    // The list as high and wide as its lines, with no scroll bar.
    lvComponents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvComponents->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * lvComponents->frameWidth();
    // Needs the items already added, since the height of row 0 stands for every row. Five
    // components at 18 pixels with a frame of 1 on each side give 5 * 18 + 2 = 92.
    lvComponents->setFixedHeight(int(std::size(kComponents)) * lvComponents->sizeHintForRow(0) + frame);
    lvComponents->setMinimumWidth(lvComponents->sizeHintForColumn(0) + frame);
    layout->addWidget(lvComponents);
    auto* buttons = new QHBoxLayout;
    btDetails = new QPushButton(QStringLiteral("&Подробности ..."), this);
    btDetails->setObjectName(QStringLiteral("btDetails"));
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    buttons->addWidget(btDetails);
    buttons->addStretch();
    buttons->addWidget(btOk);
    layout->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    // Errors of type Exception, for instance from starting the crypto session, are reported here
    // so that they do not leave the slot.
    connect(btDetails, &QPushButton::clicked, this, [this] {
        try {
            btDetailsClick();
        } catch (const Exception& e) {
            ReportException(e);
        }
    });
    adjustSize();
}

void TZeltAboutForm::Execute(QWidget* parent)
{
    TZeltAboutForm form(parent);
    form.exec();
}

void TZeltAboutForm::showEvent(QShowEvent* event)
{
    // Without a data module or an open connection both labels stay empty and the window still
    // opens, so it can be shown before a login.
    if (DU && DU->prior().isOpen()) {
        lbDBVersion->setText(
            QStringLiteral("Версия базы данных %1").arg(GetControlVar(QStringLiteral("SYS"), QStringLiteral("SCHEMA_VERSION"))));
        lbDBMS->setText(GetDBMSCaption().toHtmlEscaped());
    }
    QDialog::showEvent(event);
}

void TZeltAboutForm::btDetailsClick()
{
    // The second button, No, is the default in both questions. Pressing Enter therefore goes on to
    // the summary without starting anything.
    const int flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
    // Asked only while no log is written. Yes means going back to gather the material first, so
    // the method returns and this window stays open.
    if (!LogActive()
        && MsgYesNo(QStringLiteral("В случае ошибки/сбоя в работе ПО \"Талв\" настоятельно рекомендуем\r\n  сделать "
                                   "скриншоты экранов с ошибкой и сохранить их в файл/файлы, перслать их КВБ вместе с "
                                   "логами и описанием действий, в результате которых возникли ошибки/сбой.\r\n"
                                   "Вернуться, чтобы выполнить рекомендованные действия?"),
                    nullptr, flags))
        return;
    // No skips only the initialisation and the summary opens all the same. If the initialisation
    // throws, the window has not been hidden yet and remains usable.
    if (!CryptoInitialized()
        && MsgYesNo(QStringLiteral("Необходимо инициализировать криптосессию для включения информации об СКЗИ в "
                                   "сводку.\r\nИнициализировать сейчас?"),
                    nullptr, flags))
        InitializeCrypto();
    // The window is hidden while the summary is up and accepted only after ShowSummary returns.
    hide();
    ShowSummary();
    accept();
}
