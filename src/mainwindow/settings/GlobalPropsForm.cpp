/*
 * Builds the dialog of program settings, fills it and writes it back to three places: the
 * database, the workstation's parameter store and the exchange channel objects. The constructor
 * creates the pages, loads the values with FLoading raised so that change handlers do not take
 * them for the user's edits, and then opens the requested page. UpdateRules derives from the
 * current controls what is enabled. Accepting checks the required fields and saves in a fixed
 * order, the database first, and the outcome goes to the administrator journal. The functions at
 * the end check the right, the background exchange and the lock before showing the dialog, and
 * offer to reload the crypto keys after it.
 */
#include "mainwindow/settings/GlobalPropsForm.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "documents/ports/DesktopOpener.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "coreui/ZeltStartup.h"
#include "crypto/CryptoManager.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rights/DocRights.h"
#include "exchange/OperModeUtils.h"
#include "exchange/attorney/AttorneyOrderProcessor.h"
#include "exchange/background/OnlineMonitor.h"
#include "exchange/background/OnlineParams.h"
#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/DirOrderReceiver.h"
#include "exchange/receivers/POP3OrderReceiver.h"
#include "exchange/senders/ChannelSenders.h"
#include "exchange/senders/DirOrderSender.h"
#include "exchange/senders/MapiOrderSender.h"
#include "exchange/senders/SMTPOrderSender.h"
#include "exchange/senders/WSOrderSender.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/admin/AdmAction.h"
#include "mainwindow/admin/AdmActionsStorage.h"
#include "mainwindow/ports/Directories.h"
#include "mainwindow/ports/ExchangeCommands.h"
#include "mainwindow/admin/PrintForms.h"
#include "mainwindow/admin/PrintFormsForm.h"
#include "mainwindow/settings/ChangeColors.h"
#include "mainwindow/settings/CounterDialog.h"
#include "mainwindow/settings/CryptoServDialog.h"
#include "mainwindow/settings/DatabaseFrame.h"
#include "mainwindow/settings/MailPropForm.h"
#include "mainwindow/settings/SupportSummary.h"
#include "mainwindow/status/StatusColors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The section of the control variables that ControlValue reads and SetControl writes.
const QString kSys = QStringLiteral("SYS");
// The person code under which the KVB keys are loaded and saved, and whose certificates are
// deleted after a confirmed clearing.
const QString kKVB = QStringLiteral("KVB000000000");

// A check box stored in the workstation's parameter store. Loading and saving pair the box with
// its key by position in the table.
struct TIniBox
{
    const char* caption;
    const char* key;
};

// A check box stored in the database as YES or NO. The description goes along with reads and
// writes, the default only with reads. Boxes and rows are paired by position.
struct TControlBox
{
    const char* caption;
    const char* key;
    const char* description;
    const char* defaultValue;
};

// One row of the folders page: the caption shown and the parameter that keeps the path.
struct TFolderRow
{
    const char* caption;
    const char* key;
};

// The order matters: the save takes the key by the row's number in the tree, so rows 0 to 9 are
// these ten entries and row 10, when present, is the register folder added separately.
const TFolderRow kFolders[] = {
    {"Временная папка", "TempDir"},           {"Нераспознанные документы", "UnknownFilesDir"},
    {"Ошибочные документы", "BadDocumentsDir"}, {"Уведомления из реестров", "NoticesDir"},
    {"Запросы по спискам владельцев", "OwnersDir"}, {"Информационные письма", "InfoLettersDir"},
    {"Шаблоны отчетов", "report_templates"},  {"Уведомления о доставке", "ConfirmationDir"},
    {"Увед. о регистрации", "OrdersImportDir"}, {"Архивные документы", "ArchiveDocumentsDir"},
};

// BuildDocuments hides the box at position 4 by its number, so an entry inserted before it would
// hide another box.
const TIniBox kDocumentIniBoxes[] = {
    {"Помечать как \"Обработанные\" после просмотра или печати", "AutoMarkReportsAsProcessed"},
    {"Сверять описи входящих", "CheckInputDocumentLists"},
    {"Открывать данные по информационным отчетам в виде таблицы", "OpenReportOnGrid"},
    {"Переносить в архив после просмотра или печати", "AutoMoveProcessedToArchive"},
    {"Использовать краткие формы для репозитарных документов", "ShortRepozitFrom"},
    {"Принудительно открывать отчеты во встроенном просмотре отчетов", "OPEN_REPORTS_IN_CR11"},
};

// Positions are used in code: box 2 (CHECK_DOVER_DATE) depends on box 1 (CHECK_SENDER_SIGN), and
// box 4 (CHECK_OWN_DOC) gets the long hint. Moving a row means changing those numbers too.
const TControlBox kDocumentChecks[] = {
    {"Проверять формат загружаемых документов", "VALIDATE_AT_LOADING", "Проверять формат загружаемых документов", "YES"},
    {"Проверять подпись отправителя", "CHECK_SENDER_SIGN", "Проверять подпись отправителя", "NO"},
    {"Проверять срок действия доверенности участника транзита", "CHECK_DOVER_DATE",
     "Проверять срок действия доверенности участника транзита", "NO"},
    {"Проверять соответствие лицевого счета и информации об участнике транзита сертификату", "CHECK_REQV",
     "Проверять соответствие лицевого счета и информации об участнике транзита сертификату", "NO"},
    {"Проверять, что получен документ, относящийся к Вашей организации", "CHECK_OWN_DOC",
     "Проверять, что получен документ, относящийся к Вашей организации", "NO"},
};

// BuildAutoIE places the boxes by position: 0 to 3 in the general group, 4 in the import group, 5
// and 6 in the export group.
const TControlBox kAutoIEBoxes[] = {
    {"Отправка пакетов с автоматическим формированием winf.xml получателю KVB000MOS000", "AUTOIEAUTOSENDKVB",
     "Отправка пакетов с автоматическим формированием winf.xml получателю KVB000MOS000", "NO"},
    {"Блокировать доступ к файлу-семафору для синхронизации с внешними системами", "AUTOIELOCKSEMAPHORE",
     "Блокировать файл-семафор при авто импорте/экспорте", "YES"},
    {"Раздельный режим работы авто экспорта/импорта", "AUTOIESEPARATEMODE",
     "Раздельный режим работы авто экспорта/импорта", "NO"},
    {"Выгружать отчеты по поручениям депо в папку:", "MAKEAUTOREPORTS", "Выгружать отчеты по поручениям депо в папку", "NO"},
    {"Прерывать работу при обнаружении ошибочного входящего документа", "AUTOIMPORTSTOPONERROR",
     "Прерывать автоимпорт при ошибках во входящих документах", "YES"},
    {"Прерывать работу при обнаружении ошибочного документа", "AUTOEXPORTSTOPONERROR",
     "Прерывать автоэкспорт при ошибках", "YES"},
    {"Запрет выгрузки ошибочных файлов в папку INBOX", "AUTOEXPORTSKIPMSGWITHERROR",
     "Запрет выгрузки ошибочных файлов в папку INBOX", "NO"},
};
// Positions in kAutoIEBoxes of the two boxes that UpdateRules depends on; they must follow any
// change of the table's order.
enum { aieLockSemaphore = 1, aieMakeReports = 3 };

const char kConsent[] =
    "При установке флажка (отметки) в поле \"Автоматическая обработка расчетного  РЕПО\" вы переходите в режим "
    "автоматической обработки документов для заключения и исполнения сделок расчетного РЕПО и выражаете прямое "
    "недвусмысленное согласие на формирование и подписание документов для заключения и исполнения сделок расчетного "
    "РЕПО, получаемых от КВБ в рамках договора об информационных услугах или формируемых ПО ТАЛВ поручений к Вашим "
    "счетам в КВБ, составленных на основе документов, предусмотренных Договором об информационных услугах,  без "
    "дополнительной их авторизации с Вашей стороны, а также осознаете все последствия возможного заключения и "
    "исполнения сделок с использованием данного  режима. \r\n\r\nВы хотите использовать при заключении сделок "
    "расчетного РЕПО  режим автоматического формирования и подписания в автоматическом режиме документов?";

// Returns the variable as text; the callers compare it with YES or turn it into a number
// themselves.
QString ControlValue(const char* key, const char* description, const char* defaultValue)
{
    return GetControlVar(kSys, QString::fromLatin1(key), QString::fromUtf8(description), true,
                         QString::fromLatin1(defaultValue));
}

void SetControl(const char* key, const QString& value, const char* description = "")
{
    SetControlVar(kSys, QString::fromLatin1(key), value, QString::fromUtf8(description));
}

// The exact texts matter: LoadValues compares the check variables with "YES" case-sensitively, so
// any other spelling would come back as an unticked box.
QString YesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// A maxLength of 0 leaves the line edit's own limit in place. The form layout owns the position,
// the parent owns the widget.
QLineEdit* AddEdit(QFormLayout* form, QWidget* parent, const QString& caption, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    form->addRow(caption, edit);
    return edit;
}

QCheckBox* AddBox(QLayout* layout, QWidget* parent, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    layout->addWidget(box);
    return box;
}

// The path ends with a delimiter, so a folder name can be appended directly, as LoadValues does
// with AutoImportExport.
QString DocumentsFolder()
{
    return AddPathDelimiter(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

} // namespace

// FConnected is taken once, when the dialog is created, and decides what is loaded, enabled and
// saved. The steps have an order: the pages are built first, because LoadValues fills controls on
// all of them, and the page to show is chosen last.
TGlobalPropsForm::TGlobalPropsForm(int pageMask, int pageIndex, bool allowPageSwitching, QWidget* parent)
    : QDialog(parent)
    , FPageMask(pageMask)
    , FConnected(DU && DU->prior().isOpen())
{
    setObjectName(QStringLiteral("GlobalPropsForm"));
    setWindowTitle(QStringLiteral("Параметры ПО \"Талв\""));
    // The actions that reach outside the dialog are kept in function members and called through
    // them, so another function can be put in their place.
    StartOnline = [] { return StartOnlineExchange(); };
    MailLogs = [](const QStringList& attachments, const QString& recipient, const QString& subject,
                  const QString& body) { SendMailByOutlook(attachments, recipient, subject, body); };
    ShowAutoExportImport = [] { ExchangeCommands().ShowAutoExportImportForm(); };
    // The manager is initialized before the key selection. If that does not succeed the answer is
    // False, and the button's handler leaves the key list as it was.
    SelectKVBKeys = [](QString& keys) {
        TCryptoManager& manager = TCryptoManager::Instance();
        manager.Initialize(true, false);
        return manager.Initialized() && manager.SelectKVBKeys(keys);
    };
    SelectOwnKeys = [](QString& keys) {
        TCryptoManager& manager = TCryptoManager::Instance();
        manager.Initialize(true, false);
        return manager.Initialized()
               && manager.SelectPersonKeys(QStringLiteral("Укажите ВСЕ собственные ключи ЭЦП"), keys, true, false);
    };

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    tvPages = new QTreeWidget(this);
    tvPages->setObjectName(QStringLiteral("tvPages"));
    tvPages->setHeaderHidden(true);
    tvPages->setRootIsDecorated(false);
    tvPages->setFixedWidth(190);
    body->addWidget(tvPages);
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    body->addWidget(pcPages, 1);
    layout->addLayout(body);
    // One pass makes the stacked page, its content, its warning and its tree row, so a single page
    // number indexes all four. The warning lies beside the content and not in it: disabling the
    // content leaves the red text readable.
    for (int page = 0; page < spPageCount; ++page) {
        auto* holder = new QWidget(pcPages);
        auto* holderLayout = new QVBoxLayout(holder);
        auto* warning = new QLabel(QStringLiteral("Для настройки данных параметров необходимо подключение к базе данных"), holder);
        warning->setStyleSheet(QStringLiteral("color: red"));
        warning->setVisible(false);
        holderLayout->addWidget(warning);
        auto* content = new QWidget(holder);
        content->setObjectName(QStringLiteral("page%1").arg(page));
        holderLayout->addWidget(content, 1);
        pcPages->addWidget(holder);
        FPages.push_back(content);
        FWarnings.push_back(warning);
        new QTreeWidgetItem(tvPages, {SettingsPageCaption(page)});
    }
    BuildGeneral(FPages[spGeneral]);
    frDatabase = new TframePropertyDB(FPages[spDatabase]);
    (new QVBoxLayout(FPages[spDatabase]))->addWidget(frDatabase);
    BuildFolders(FPages[spFolders]);
    BuildInputOutput(FPages[spInputOutput]);
    BuildExchangeModes(FPages[spExchangeModes]);
    BuildCrypto(FPages[spCrypto]);
    BuildView(FPages[spView]);
    BuildDocuments(FPages[spDocuments]);
    BuildAutoIE(FPages[spAutoIE]);
    BuildScenarios(FPages[spScenarios]);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The row number in the tree is the page number in the stack. Opening the general page also
    // looks for the archived log again.
    connect(tvPages, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        pcPages->setCurrentIndex(tvPages->indexOfTopLevelItem(item));
        if (pcPages->currentIndex() == spGeneral)
            FziplogFile = FindZipLogFile(QFileInfo(GetLogFile()->FileName()).absolutePath());
    });
    // The session's user is not a setting of the workstation.
    ParamStore()->SetPersistent(QStringLiteral("UserID"), false);

    // Three separate conditions meet here. A page in the mask that needs a connection can still be
    // opened without one, but its content is disabled and the warning is shown. A page outside the
    // mask cannot be chosen in the tree at all.
    for (int page = 0; page < spPageCount; ++page) {
        const bool enabled = PageEnabled(page);
        FPages[page]->setEnabled(enabled);
        FWarnings[page]->setVisible(!FConnected && SettingsPageNeedsConnection(page));
        // True stands in for the connection, so only the mask decides whether the row can be
        // chosen.
        tvPages->topLevelItem(page)->setDisabled(!SettingsPageEnabled(page, FPageMask, true));
    }
    // The attorney's group needs the database, the page itself does not.
    gbAttorney->setEnabled(FConnected);
    // The participant's row is in the database.
    btAnket->setEnabled(FConnected);
    // With switching not allowed the user stays on the page chosen below; ShowPage still works,
    // since it sets the current page from code.
    tvPages->setEnabled(allowPageSwitching);
    LoadValues();
    // Without a connection the storage is not created, and SaveAndJournal skips the journal.
    if (FConnected)
        FAdmActionsStorage = std::make_unique<TAdmActionsStorage>();
    // A page the mask leaves out is never shown: the first one it lets in is.
    int shown = pageIndex;
    if (!SettingsPageEnabled(shown, FPageMask, true))
        for (int page = 0; page < spPageCount; ++page)
            if (SettingsPageMaskBit(page) & FPageMask) {
                shown = page;
                break;
            }
    ShowPage(shown);
    resize(820, 600);
}

TGlobalPropsForm::~TGlobalPropsForm() = default;

bool TGlobalPropsForm::PageEnabled(int page) const
{
    return SettingsPageEnabled(page, FPageMask, FConnected);
}

// The page must be between 0 and spPageCount - 1; the contents are stored in the order in which
// the constructor made them.
QWidget* TGlobalPropsForm::Page(int page) const
{
    return FPages.at(std::size_t(page));
}

QLabel* TGlobalPropsForm::PageWarning(int page) const
{
    return FWarnings.at(std::size_t(page));
}

int TGlobalPropsForm::CurrentPage() const
{
    return pcPages->currentIndex();
}

// A number outside the pages is ignored. The stack is set as well as the tree, because the tree
// signals only a change of its current row and would say nothing if that row were already current.
void TGlobalPropsForm::ShowPage(int page)
{
    if (page < 0 || page >= spPageCount)
        return;
    tvPages->setCurrentItem(tvPages->topLevelItem(page));
    pcPages->setCurrentIndex(page);
}

// ---------------------------------------------------------------------------
// Pages

void TGlobalPropsForm::BuildGeneral(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    edOwnCode = AddEdit(form, page, QStringLiteral("Собственный код"), 12);
    edOwnCode->setObjectName(QStringLiteral("edOwnCode"));
    btAnket = new QPushButton(QStringLiteral("Анкета"), page);
    btAnket->setObjectName(QStringLiteral("btAnket"));
    {
        // The button stands beside the code it opens.
        int row = -1;
        QFormLayout::ItemRole role;
        // AddEdit has already put the field into a row. The field is taken out of that row and a
        // horizontal layout with the field and the button takes its place, so the caption stays
        // where it was. Removing a widget from a layout does not delete it.
        form->getWidgetPosition(edOwnCode, &row, &role);
        form->removeWidget(edOwnCode);
        auto* ownCode = new QHBoxLayout;
        ownCode->addWidget(edOwnCode);
        ownCode->addWidget(btAnket);
        form->setLayout(row, QFormLayout::FieldRole, ownCode);
    }
    edSignerFio = AddEdit(form, page, QStringLiteral("Уполномоченное лицо"), 150);
    edSignerPos = AddEdit(form, page, QStringLiteral("Должность"), 200);
    layout->addLayout(form);
    auto* it = new QGroupBox(QStringLiteral(" Данные для связи с ИТ-специалистом Участника "), page);
    auto* itForm = new QFormLayout(it);
    edITFullName = AddEdit(itForm, it, QStringLiteral("Ф.И.О. ИТ-специалиста"), 254);
    edITPhone = AddEdit(itForm, it, QStringLiteral("Телефон ИТ-специалиста"), 30);
    edITEmail = AddEdit(itForm, it, QStringLiteral("Адрес электронной почты ИТ-специалиста"), 80);
    layout->addWidget(it);
    chSimpleProcess = AddBox(layout, page, QStringLiteral("Упрощенная обработка документов"));
    chCrddlAutoProcess = AddBox(layout, page, QStringLiteral("Автоматическая обработка расчетного РЕПО"));
    layout->addWidget(new QLabel(QStringLiteral("Разделение полномочий на проверку и подпись документов"), page));
    chAnotherCheck = AddBox(layout, page, QStringLiteral("Проверка документов другим пользователем"));
    chAnotherSign = AddBox(layout, page, QStringLiteral("Подпись документов другим пользователем"));
    auto* log = new QGroupBox(page);
    auto* logLayout = new QVBoxLayout(log);
    chLogging = AddBox(logLayout, log, QStringLiteral("Вести логирование"));
    auto* logFile = new QHBoxLayout;
    edLogFile = new QLineEdit(GetLogFile()->FileName(), log);
    edLogFile->setReadOnly(true);
    logFile->addWidget(edLogFile);
    btLogFolder = new QPushButton(QStringLiteral("..."), log);
    btLogFolder->setToolTip(QStringLiteral("Открыть в проводнике Windows \rкаталог с лог-файлами"));
    logFile->addWidget(btLogFolder);
    logLayout->addLayout(logFile);
    auto* logButtons = new QHBoxLayout;
    btShowLog = new QPushButton(QStringLiteral("  Показать лог"), log);
    btShowZipLog = new QPushButton(QStringLiteral("Показать архивный лог"), log);
    btSendLog = new QPushButton(QStringLiteral("Переслать лог"), log);
    btSendLog->setToolTip(QStringLiteral("Подготовить файл лога для отправки в КВБ"));
    logButtons->addWidget(btShowLog);
    logButtons->addWidget(btShowZipLog);
    logButtons->addWidget(btSendLog);
    logButtons->addStretch();
    logLayout->addLayout(logButtons);
    layout->addWidget(log);
    connect(btShowLog, &QPushButton::clicked, this, [] { GetDesktopOpener().Open(GetLogFile()->FileName()); });
    connect(btLogFolder, &QPushButton::clicked, this,
            [] { GetDesktopOpener().Open(QFileInfo(GetLogFile()->FileName()).absolutePath()); });
    connect(btShowZipLog, &QPushButton::clicked, this, [this] {
        // Searched again at the click, because the name remembered from opening the page may be
        // out of date by now.
        FziplogFile = FindZipLogFile(QFileInfo(GetLogFile()->FileName()).absolutePath());
        if (FziplogFile.isEmpty()) {
            MsgInfo(QStringLiteral("Архив лога отсутствует"));
            return;
        }
        // Errors are reported inside the handler, because Qt does not support an exception leaving
        // a slot. The other handlers with a try block here do the same.
        try {
            // The log inside the archive, taken out to the temporary folder to be opened.
            TZipComponent zip;
            zip.SetArchiveFile(FziplogFile);
            zip.ReadZip();
            const QString folder = SupportTempDir();
            // Only the member zelt.log is taken out of the archive, and it has to be on disk
            // before the desktop can open it.
            zip.UnZipOneToFolder(QStringLiteral("zelt.log"), folder);
            GetDesktopOpener().Open(QDir(folder).filePath(QStringLiteral("zelt.log")));
        } catch (const Exception& e) {
            ReportException(e);
        }
    });
    layout->addStretch();
    connect(chSimpleProcess, &QCheckBox::toggled, this, [this] { UpdateRules(); });
    connect(chCrddlAutoProcess, &QCheckBox::toggled, this, [this](bool checked) { CrddlToggled(checked); });
    // The guard matters while loading: the box is ticked for any level other than ltNone, and
    // without the guard that tick would overwrite the current level with ltOrdinary.
    connect(chLogging, &QCheckBox::toggled, this, [this](bool checked) {
        // The level changes at once, whatever becomes of the dialog.
        if (!FLoading)
            GetLogFile()->SetLogType(checked ? ltOrdinary : ltNone);
    });
    connect(btSendLog, &QPushButton::clicked, this, [this] { SendLogs(); });
    connect(btAnket, &QPushButton::clicked, this, [this] { EditOwnParticipant(); });
}

// Looks up the participant by the code now in the field, even one not saved yet, and lets the
// directory's own form edit the row. DU must exist here; the button is enabled only with a
// connection.
void TGlobalPropsForm::EditOwnParticipant()
{
    try {
        TKVBADOQuery query(DU->prior());
        // The code is bound, so an apostrophe in it is only a character.
        query.SetSQLText(QStringLiteral("select * from q_deponents where person_code = :code"));
        query.ParamByName(QStringLiteral("code")).Value = edOwnCode->text();
        // The view has no key of its own: its rows are written by the code.
        query.SetKeyFields(QStringLiteral("person_code"));
        query.Open();
        if (query.IsEmpty()) {
            MsgWarning(QStringLiteral("Код не найден в справочнике \"Депоненты\".\rДля продолжения добавьте свой код в "
                                      "справочник."));
            return;
        }
        // The row enters the edit state before the form opens, since the form receives the query
        // itself. Each way out then ends that state: Post after a confirmation, Cancel after a
        // refusal or an exception.
        query.Edit();
        bool confirmed = false;
        try {
            confirmed = Directories().EditParticipantItem(query);
        } catch (...) {
            // The edit is dropped before the exception goes on to the outer handler, which reports
            // it.
            query.Cancel();
            throw;
        }
        if (confirmed)
            query.Post();
        else
            query.Cancel();
    } catch (const Exception& e) {
        ReportException(e);
    }
}

// The consent is asked only when the user ticks the box. Unticking, loading a saved value and a
// cleared AskConsent pass without a question.
void TGlobalPropsForm::CrddlToggled(bool checked)
{
    if (!checked || FLoading || !AskConsent)
        return;
    if (!MsgYesNo(QString::fromUtf8(kConsent))) {
        // The tick is taken back with signals blocked, so the refusal does not raise another
        // toggled signal.
        const QSignalBlocker quiet(chCrddlAutoProcess);
        chCrddlAutoProcess->setChecked(false);
    }
}

void TGlobalPropsForm::BuildFolders(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    lvFolders = new QTreeWidget(page);
    lvFolders->setObjectName(QStringLiteral("lvFolders"));
    lvFolders->setRootIsDecorated(false);
    lvFolders->setHeaderLabels({QStringLiteral("Папка"), QStringLiteral("Путь")});
    layout->addWidget(lvFolders);
    auto* change = new QPushButton(QStringLiteral("Изменить..."), page);
    layout->addWidget(change, 0, Qt::AlignRight);
    // Shared by the button and the double click. It changes only the text in the tree; the
    // parameter store gets the path when the dialog is saved.
    const auto browse = [this] {
        QTreeWidgetItem* item = lvFolders->currentItem();
        if (!item)
            return;
        // Browsing starts from the row's present path, or from the user's documents folder when
        // the row has none.
        const QString start = item->text(1).isEmpty() ? DocumentsFolder() : item->text(1);
        const QString chosen = QFileDialog::getExistingDirectory(
            this, item->text(0).isEmpty() ? QStringLiteral("Выберите папку") : item->text(0), start);
        // An empty answer means the folder choice was cancelled, so the old path stays.
        if (!chosen.isEmpty())
            item->setText(1, chosen);
    };
    connect(change, &QPushButton::clicked, this, browse);
    connect(lvFolders, &QTreeWidget::itemDoubleClicked, this, browse);
}

void TGlobalPropsForm::BuildInputOutput(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    // Two groups are needed because all the radio buttons share one parent, where Qt would
    // otherwise let only one of them be checked. This group holds the channel (mail, folders or
    // web), mailKinds the kind of mail, and each keeps its own choice.
    auto* channels = new QButtonGroup(page);
    rbMail = new QRadioButton(QStringLiteral("Отправлять и принимать документы, используя почту"), page);
    rbMail->setObjectName(QStringLiteral("rbMail"));
    channels->addButton(rbMail);
    layout->addWidget(rbMail);
    auto* mailKinds = new QButtonGroup(page);
    auto* mail = new QGridLayout;
    rbOutlook = new QRadioButton(QStringLiteral("Почтовый ящик (IMAP/SMTP)"), page);
    rbOutlook->setObjectName(QStringLiteral("rbOutlook"));
    rbPop3Smtp = new QRadioButton(QStringLiteral("Сервер POP3/SMTP"), page);
    rbPop3Smtp->setObjectName(QStringLiteral("rbPop3Smtp"));
    mailKinds->addButton(rbOutlook);
    mailKinds->addButton(rbPop3Smtp);
    btOutlookParams = new QPushButton(QStringLiteral("Параметры ..."), page);
    btPop3SmtpParams = new QPushButton(QStringLiteral("Параметры ..."), page);
    mail->addWidget(rbOutlook, 0, 0);
    mail->addWidget(btOutlookParams, 0, 1);
    mail->addWidget(rbPop3Smtp, 1, 0);
    mail->addWidget(btPop3SmtpParams, 1, 1);
    layout->addLayout(mail);
    auto* addresses = new QFormLayout;
    edKVBAddress = AddEdit(addresses, page, QStringLiteral("Получатель (адрес КВБ)"));
    chUseAdditionalAddress = new QCheckBox(QStringLiteral("Использовать дополнительный (резервный) адрес КВБ"), page);
    edAdditionalAddress = new QLineEdit(page);
    addresses->addRow(chUseAdditionalAddress, edAdditionalAddress);
    layout->addLayout(addresses);
    rbFolders = new QRadioButton(QStringLiteral("Отправлять и принимать документы через выделенные папки"), page);
    rbFolders->setObjectName(QStringLiteral("rbFolders"));
    channels->addButton(rbFolders);
    layout->addWidget(rbFolders);
    auto* folders = new QFormLayout;
    edExportDir = AddEdit(folders, page, QStringLiteral("Папка для исходящих документов"));
    edImportDir = AddEdit(folders, page, QStringLiteral("Папка для входящих документов"));
    layout->addLayout(folders);
    rbWeb = new QRadioButton(QStringLiteral("WEB-канал"), page);
    rbWeb->setObjectName(QStringLiteral("rbWeb"));
    channels->addButton(rbWeb);
    layout->addWidget(rbWeb);
    auto* web = new QFormLayout;
    edWSUrl = AddEdit(web, page, QStringLiteral("Адрес (Url)"));
    layout->addLayout(web);
    chShowLogWindow = AddBox(layout, page, QStringLiteral("Показывать протокол ввода / вывода"));
    chStoreTempFiles = AddBox(layout, page, QStringLiteral("Сохранять временные файлы"));
    chFilesOnlyOnce = AddBox(layout, page, QStringLiteral("Обрабатывать входящие пакеты только один раз"));
    layout->addStretch();
    // A switch raises toggled twice, for the button that goes off and the one that comes on.
    // UpdateRules reads the whole state each time, so both calls end in the same result.
    for (QRadioButton* button : {rbMail, rbOutlook, rbPop3Smtp, rbFolders, rbWeb})
        connect(button, &QRadioButton::toggled, this, [this] { UpdateRules(); });
    // A confirmed mail profile is only remembered here and is written by Save, so cancelling the
    // settings dialog drops it. A cancelled parameters window leaves what was remembered before.
    const auto mailParams = [this](TMailType type) {
        bool makeDefault = false;
        if (const std::optional<TMailProfile> profile =
                TGlobalMailPropForm::Execute(type, ProgramMailChannels(), &makeDefault, this)) {
            FPendingProfile = profile;
            FPendingProfileDefault = makeDefault;
        }
    };
    connect(btOutlookParams, &QPushButton::clicked, this, [mailParams] { mailParams(mtOutlook); });
    connect(btPop3SmtpParams, &QPushButton::clicked, this, [mailParams] { mailParams(mtPOP3SMTP); });
}

void TGlobalPropsForm::BuildExchangeModes(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    // These three have no button group: Qt makes sibling radio buttons exclusive by themselves,
    // and no other radio buttons stand on this page.
    rbModeUser = new QRadioButton(QStringLiteral("Пользовательский"), page);
    rbModeAutoIE = new QRadioButton(QStringLiteral("Авто экспорт/импорт"), page);
    rbModeOnline = new QRadioButton(QStringLiteral("Фоновый"), page);
    for (QRadioButton* button : {rbModeUser, rbModeAutoIE, rbModeOnline})
        layout->addWidget(button);
    chAutoStart = AddBox(layout, page, QStringLiteral("Стартовать автоматически"));
    auto* form = new QFormLayout;
    edOnlineUser = AddEdit(form, page, QStringLiteral("Код пользователя"));
    edOnlineComputer = AddEdit(form, page, QStringLiteral("Имя компьютера"));
    layout->addLayout(form);
    auto* online = new QHBoxLayout;
    btOnlineStart = new QPushButton(QStringLiteral("Старт"), page);
    btOnlineStart->setObjectName(QStringLiteral("btOnlineStart"));
    btOnlineStop = new QPushButton(QStringLiteral("Стоп"), page);
    btOnlineStop->setObjectName(QStringLiteral("btOnlineStop"));
    online->addWidget(btOnlineStart);
    online->addWidget(btOnlineStop);
    online->addStretch();
    layout->addLayout(online);
    auto* autoIE = new QHBoxLayout;
    btAutoIEStart = new QPushButton(QStringLiteral("Старт"), page);
    btAutoIEStart->setObjectName(QStringLiteral("btAutoIEStart"));
    autoIE->addWidget(btAutoIEStart);
    autoIE->addStretch();
    layout->addLayout(autoIE);
    layout->addStretch();
    // Both start buttons go through this wrapper. StartExchangeMode journals a failure and throws
    // it on, and the wrapper shows it to the user.
    const auto guarded = [this](bool online) {
        try {
            StartExchangeMode(online);
        } catch (const Exception& e) {
            ReportException(e);
        }
    };
    connect(btOnlineStart, &QPushButton::clicked, this, [guarded] { guarded(true); });
    connect(btAutoIEStart, &QPushButton::clicked, this, [guarded] { guarded(false); });
    connect(btOnlineStop, &QPushButton::clicked, this, [] {
        try {
            StopOnlineExchange();
        } catch (const Exception& e) {
            ReportException(e);
        }
    });
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{rbModeUser, rbModeAutoIE, rbModeOnline, chAutoStart})
        connect(button, &QAbstractButton::toggled, this, [this] { UpdateRules(); });
    // Checks the user code once the field is left. An empty question means there is nothing to
    // ask; a yes returns the focus to the field for correction. Without a connection nothing is
    // asked.
    connect(edOnlineUser, &QLineEdit::editingFinished, this, [this] {
        if (!FConnected)
            return;
        const QString question = OnlineUserQuestion(edOnlineUser->text());
        if (!question.isEmpty() && MsgYesNo(question))
            edOnlineUser->setFocus();
    });
}

void TGlobalPropsForm::BuildCrypto(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    // Builds one key list with its two buttons and stores the new widgets in the members passed by
    // reference. The field is read-only, so keys change only through the buttons, which also mark
    // the crypto settings as modified.
    const auto keyList = [&](const QString& caption, QPlainTextEdit*& list, QPushButton*& select, QPushButton*& clear,
                             const QString& selectHint, const QString& clearHint) {
        layout->addWidget(new QLabel(caption, page));
        auto* row = new QHBoxLayout;
        list = new QPlainTextEdit(page);
        list->setReadOnly(true);
        list->setMaximumHeight(80);
        row->addWidget(list);
        auto* buttons = new QVBoxLayout;
        select = new QPushButton(QStringLiteral("..."), page);
        select->setToolTip(selectHint);
        clear = new QPushButton(QStringLiteral("X"), page);
        clear->setToolTip(clearHint);
        buttons->addWidget(select);
        buttons->addWidget(clear);
        row->addLayout(buttons);
        layout->addLayout(row);
    };
    keyList(QStringLiteral("Криптоключи КВБ"), mmKVBKeys, btSelectKVBKeys, btClearKVBKeys,
            QStringLiteral("Выбрать ключи КВБ"), QStringLiteral("Очистить список ключей"));
    keyList(QStringLiteral("Собственные криптоключи"), mmOwnKeys, btSelectOwnKeys, btClearOwnKeys,
            QStringLiteral("Выбрать собственные ключи"), QStringLiteral("Очистить список ключей"));
    mmKVBKeys->setObjectName(QStringLiteral("mmKVBKeys"));
    mmOwnKeys->setObjectName(QStringLiteral("mmOwnKeys"));
    auto* form = new QFormLayout;
    cbCRLUpdateMode = new QComboBox(page);
    cbCRLUpdateMode->addItems({QStringLiteral("Никогда не обновлять"), QStringLiteral("Только при инициализации криптобиблиотеки"),
                               QStringLiteral("При каждом приеме входящих документов"),
                               QStringLiteral("При каждой проверке подписи")});
    form->addRow(QStringLiteral("Параметры обновления СОС"), cbCRLUpdateMode);
    layout->addLayout(form);
    chUseLdapInCE = AddBox(layout, page,
                           QStringLiteral("Исп. серт. из сетевых справочников при шифровании документов в \"закрытом конверте"));
    chUseLdapInCE->setToolTip(QStringLiteral(
        "При установке флага для шифрования документов по схеме с \"закрытом конвертом\" \r\nбудут использоваться все "
        "действующие сертификаты, имена владельцев которых указаны \r\nв справочнике \"Участники транзита\" для "
        "участника с депозитарным кодом, \r\nсоответствующим депозитарному коду получателя пакета транзитных "
        "документов. \r\n\r\nДля корректной работы будет необходим доступ к сетевым справочникам. \r\n\r\nНастроить "
        "справочники и проверить их доступность Вы можете с помощью \r\nПО  ПКЗИ СЭД Браск \"Справочник сертификатов\""));
    auto* server = new QHBoxLayout;
    chUseCryptoServ = AddBox(server, page, QStringLiteral("Использовать  криптосервер"));
    btCryptoServ = new QPushButton(QStringLiteral("Настроить ..."), page);
    server->addWidget(btCryptoServ);
    server->addStretch();
    layout->addLayout(server);
    layout->addStretch();

    // The chooser receives the current list and changes it in place. Only a True answer brings the
    // result back to the field, one key to a line, and sets the flag that makes ShowGlobalProps
    // offer to reload the keys.
    connect(btSelectKVBKeys, &QPushButton::clicked, this, [this] {
        try {
            QString keys = mmKVBKeys->toPlainText();
            if (SelectKVBKeys(keys)) {
                mmKVBKeys->setPlainText(SplitKeyList(keys).join(QStringLiteral("\r\n")));
                CryptoSettingsModifiedFlag = true;
            }
        } catch (const Exception& e) {
            ReportException(e);
        }
    });
    connect(btSelectOwnKeys, &QPushButton::clicked, this, [this] {
        // The own keys are stored under the own code, and Save skips them when the code is empty,
        // so the code is required before a choice is made.
        if (edOwnCode->text().trimmed().isEmpty()) {
            MsgWarning(QStringLiteral("Сначала необходимо указать \"Собственный код\" (страница \"Общие\")!"));
            return;
        }
        try {
            QString keys = mmOwnKeys->toPlainText();
            if (SelectOwnKeys(keys)) {
                mmOwnKeys->setPlainText(SplitKeyList(keys).join(QStringLiteral("\r\n")));
                CryptoSettingsModifiedFlag = true;
            }
        } catch (const Exception& e) {
            ReportException(e);
        }
    });
    connect(btClearKVBKeys, &QPushButton::clicked, this, [this] { ClearKVBKeys(); });
    connect(btClearOwnKeys, &QPushButton::clicked, this, [this] {
        // MB_DEFBUTTON2 makes "No" the default, so pressing Enter by habit does not empty the
        // list. The database keeps its keys until the dialog is saved.
        if (MsgYesNo(QStringLiteral("Очистить перечень собственных ключей?"), nullptr,
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)) {
            mmOwnKeys->clear();
            CryptoSettingsModifiedFlag = true;
        }
    });
    // Filling the box while loading is not a change by the user, so the flag stays down then. The
    // rules run in either case, because mode 0 turns off the network certificates.
    connect(cbCRLUpdateMode, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            CryptoSettingsModifiedFlag = true;
        UpdateRules();
    });
    connect(chUseLdapInCE, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            CryptoSettingsModifiedFlag = true;
    });
    connect(chUseCryptoServ, &QCheckBox::toggled, this, [this] { UpdateRules(); });
    connect(btCryptoServ, &QPushButton::clicked, this, [this] { TfrmPropertyCryptoServDialog::Execute(this); });
}

// Empties the field and marks the certificates for deletion; both take effect in the same step of
// the transaction in Save.
void TGlobalPropsForm::ClearKVBKeys()
{
    if (!MsgYesNo(QStringLiteral("Указанные СКП криптосессии КВБ будут удалены без возможности автоматического "
                                 "восстановления. Очистить перечень ключей КВБ?"),
                  nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2))
        return;
    mmKVBKeys->clear();
    // The certificates go with the saved settings: a cancelled dialog keeps them.
    FDeleteKVBCertificates = true;
    CryptoSettingsModifiedFlag = true;
}

void TGlobalPropsForm::BuildView(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* colours = new QHBoxLayout;
    chHighlightStatuses = AddBox(colours, page, QStringLiteral("Выделять состояния документов цветом"));
    btColors = new QPushButton(QStringLiteral("Настроить цвета..."), page);
    colours->addWidget(btColors);
    colours->addStretch();
    layout->addLayout(colours);
    chShowGridHints = AddBox(layout, page, QStringLiteral("Подсказки для длинных полей"));
    auto* refresh = new QHBoxLayout;
    chRefreshList = AddBox(refresh, page, QStringLiteral("Обновлять список документов каждые:"));
    seRefreshList = new QSpinBox(page);
    // The upper limit of 1440 minutes is one day. Zero means no refreshing: the save writes 0 for
    // an unticked box and the load unticks the box for 0.
    seRefreshList->setRange(0, 1440);
    refresh->addWidget(seRefreshList);
    refresh->addWidget(new QLabel(QStringLiteral("минут"), page));
    refresh->addStretch();
    layout->addLayout(refresh);
    chCalcUnread = AddBox(layout, page, QStringLiteral("Подсчитывать необработанные документы"));
    layout->addStretch();
    connect(chRefreshList, &QCheckBox::toggled, this, [this] { UpdateRules(); });
    connect(btColors, &QPushButton::clicked, this, [this] {
        try {
            // The main window may be absent; the colour dialog then starts from an empty list and
            // nothing is reloaded after it.
            const QStringList lines = frmMain ? frmMain->StatusColors().Lines() : QStringList();
            if (TChangeColorsForm::Execute(lines, this) && frmMain)
                frmMain->LoadColors();
        } catch (const Exception& e) {
            ReportException(e);
        }
    });
}

void TGlobalPropsForm::BuildDocuments(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* incoming = new QGroupBox(QStringLiteral("Входящие документы"), page);
    auto* incomingLayout = new QVBoxLayout(incoming);
    for (const TIniBox& box : kDocumentIniBoxes)
        DocumentIniBoxes.push_back(AddBox(incomingLayout, incoming, QString::fromUtf8(box.caption)));
    // The hidden box is still loaded and saved with the others, so the stored value of
    // ShortRepozitFrom passes through the dialog unchanged.
    DocumentIniBoxes[4]->setVisible(false);
    layout->addWidget(incoming);
    auto* import = new QFormLayout;
    cbImportState = new QComboBox(page);
    import->addRow(QStringLiteral("Состояние документа после импорта"), cbImportState);
    layout->addLayout(import);
    auto* counters = new QGroupBox(QStringLiteral("Нумераторы"), page);
    auto* countersLayout = new QHBoxLayout(counters);
    lvCounters = new QListWidget(counters);
    lvCounters->setObjectName(QStringLiteral("lvCounters"));
    lvCounters->setMaximumHeight(90);
    countersLayout->addWidget(lvCounters);
    btCounterProps = new QPushButton(QStringLiteral("Параметры нумератора ..."), counters);
    countersLayout->addWidget(btCounterProps, 0, Qt::AlignTop);
    layout->addWidget(counters);
    connect(btCounterProps, &QPushButton::clicked, this, [this] { EditCounter(); });
    connect(lvCounters, &QListWidget::itemDoubleClicked, this, [this] { EditCounter(); });
    auto* checks = new QGroupBox(QStringLiteral("Проверки"), page);
    auto* checksLayout = new QVBoxLayout(checks);
    for (const TControlBox& box : kDocumentChecks)
        DocumentChecks.push_back(AddBox(checksLayout, checks, QString::fromUtf8(box.caption)));
    DocumentChecks[4]->setToolTip(QStringLiteral(
        "Если установить флаг, то при приеме документов statement_of_holdings, statement_of_transactions, "
        "statement_of_confirmed_transaction \r\nбудет проверяться, что в блоке account_holder полученного документа "
        "указаны такие же значения, как в справочнике \"Участники транзита\" \r\nдля Участника с кодом, "
        "соответствующим  коду, присвоенному КВБ Вашей организации (указывается в параметрах в поле \"Собственный код\")"));
    layout->addWidget(checks);
    auto* printForms = new QGroupBox(QStringLiteral("Отображение печатных форм"), page);
    auto* printLayout = new QHBoxLayout(printForms);
    btPrintForms = new QPushButton(QStringLiteral("Настройка ..."), printForms);
    printLayout->addWidget(btPrintForms);
    printLayout->addStretch();
    layout->addWidget(printForms);
    layout->addStretch();
    // The validity check of the attorney's document is available only while the sender's signature
    // is checked; UpdateRules applies that to box 2.
    connect(DocumentChecks[1], &QCheckBox::toggled, this, [this] { UpdateRules(); });
    connect(btPrintForms, &QPushButton::clicked, this, [this] {
        try {
            EditPrintForms();
        } catch (const Exception& e) {
            ReportException(e);
        }
    });
}

// The list row is the index in FCounters, since LoadValues adds the captions in that order. An
// accepted dialog replaces the counter in memory only; Save writes the counters to the database.
void TGlobalPropsForm::EditCounter()
{
    const int row = lvCounters->currentRow();
    if (row < 0 || row >= FCounters.size())
        return;
    TfrmCounterProps dialog(FCounters.at(row), this);
    if (dialog.exec() == QDialog::Accepted)
        FCounters[row] = dialog.Counter();
}

// The collection is loaded at the first use and then shared through the global pointer. The form's
// edits are settled in the collection by Post or Cancel, and Save later calls SaveData on it.
void TGlobalPropsForm::EditPrintForms()
{
    if (!DocWithSomePRCollection) {
        // Loaded through a local pointer first: if LoadData throws, the global one stays null and
        // the next attempt loads again.
        auto collection = std::make_unique<TDocWithSomePRCollection>();
        collection->LoadData();
        DocWithSomePRCollection = std::move(collection);
    }
    TChangePrintFormForm form(this);
    form.SetData(DocWithSomePRCollection.get());
    if (form.exec() == QDialog::Accepted)
        DocWithSomePRCollection->Post();
    else
        DocWithSomePRCollection->Cancel();
}

void TGlobalPropsForm::BuildAutoIE(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* general = new QGroupBox(QStringLiteral("Общие свойства"), page);
    auto* generalLayout = new QFormLayout(general);
    edAutoIERoot = AddEdit(generalLayout, general, QStringLiteral("Корневая папка\r\nдля документов"));
    auto* period = new QHBoxLayout;
    seAutoIEMinutes = new QSpinBox(general);
    seAutoIEMinutes->setRange(0, 60);
    seAutoIESeconds = new QSpinBox(general);
    // 60 is allowed on purpose so that the step from 50 seconds can reach it; the handler below
    // turns it into a minute.
    seAutoIESeconds->setRange(0, 60);
    seAutoIESeconds->setSingleStep(10);
    period->addWidget(seAutoIEMinutes);
    period->addWidget(new QLabel(QStringLiteral("мин."), general));
    period->addWidget(seAutoIESeconds);
    period->addWidget(new QLabel(QStringLiteral("сек."), general));
    generalLayout->addRow(QStringLiteral("Период опроса"), period);
    layout->addWidget(general);
    // All the boxes are made first, in table order, and then spread over the groups by number.
    // Adding a box to a group's layout also moves it from the page to that group as its parent.
    for (const TControlBox& box : kAutoIEBoxes)
        AutoIEBoxes.push_back(new QCheckBox(QString::fromUtf8(box.caption), page));
    for (int i : {0, 1, 2})
        generalLayout->addRow(AutoIEBoxes[std::size_t(i)]);
    edReportFolder = new QLineEdit(general);
    edReportFolder->setReadOnly(true);
    generalLayout->addRow(AutoIEBoxes[aieMakeReports], edReportFolder);
    auto* import = new QGroupBox(QStringLiteral("Импорт - чтение из папки и отправка в КВБ"), page);
    auto* importLayout = new QFormLayout(import);
    importLayout->addRow(AutoIEBoxes[4]);
    edImportSemaphore = AddEdit(importLayout, import, QStringLiteral("Файл - семафор"));
    layout->addWidget(import);
    auto* exportGroup = new QGroupBox(QStringLiteral("Экспорт - чтение документов из почты и выгрузка в папки"), page);
    auto* exportLayout = new QFormLayout(exportGroup);
    exportLayout->addRow(AutoIEBoxes[5]);
    exportLayout->addRow(AutoIEBoxes[6]);
    edExportSemaphore = AddEdit(exportLayout, exportGroup, QStringLiteral("Файл - семафор"));
    layout->addWidget(exportGroup);
    layout->addStretch();
    // Carries seconds into minutes: 2 min 50 s plus one step of 10 gives 60, which becomes 3 min 0
    // s. Setting the seconds to 0 calls this handler again, where the test fails and nothing more
    // happens. At 60 minutes the spin box keeps its maximum.
    connect(seAutoIESeconds, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (seconds >= 60) {
            seAutoIESeconds->setValue(0);
            seAutoIEMinutes->setValue(seAutoIEMinutes->value() + 1);
        }
    });
    connect(AutoIEBoxes[aieLockSemaphore], &QCheckBox::toggled, this, [this] { UpdateRules(); });
    connect(AutoIEBoxes[aieMakeReports], &QCheckBox::toggled, this, [this] { UpdateRules(); });
    // The report folder shown is built from the root, so it is worked out again at every change of
    // the text.
    connect(edAutoIERoot, &QLineEdit::textChanged, this, [this] { UpdateRules(); });
}

void TGlobalPropsForm::BuildScenarios(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(page);
    gbAttorney = group;
    auto* form = new QFormLayout(group);
    chAttorney = new QCheckBox(QStringLiteral(" Отправка поручений через Поверенного "), group);
    form->addRow(chAttorney);
    edAttorneyCode = AddEdit(form, group, QStringLiteral("Поверенный"), 12);
    layout->addWidget(group);
    layout->addStretch();
}

// ---------------------------------------------------------------------------
// Values

void TGlobalPropsForm::LoadValues()
{
    // While this is set the handlers do not ask for consent, change the log level or mark the
    // crypto settings as modified. UpdateRules still runs from their signals, on controls that are
    // only partly filled.
    FLoading = true;
    TZELTParamStore& params = *ParamStore();
    // Crypto.
    if (FConnected) {
        // Both lists are joined with the crypto manager's own delimiter; Save takes the field
        // apart again with SplitKeyList.
        mmKVBKeys->setPlainText(LoadSigKeys(kKVB).join(TCryptoManager::KeyListDelimeter()));
        mmOwnKeys->setPlainText(LoadSigKeys(GetOwnCode()).join(TCryptoManager::KeyListDelimeter()));
        bool ok = false;
        const int mode = ControlValue("CRL_UPDATE_MODE", "Настройка обновления СОС", "1").toInt(&ok);
        // The list has four modes, 0 to 3. A stored "3" selects the last one, while "7", "-1" or a
        // text that is no number falls back to mode 1.
        cbCRLUpdateMode->setCurrentIndex(ok && mode >= 0 && mode < cbCRLUpdateMode->count() ? mode : 1);
        chUseLdapInCE->setChecked(ControlValue("USE_LDAP_IN_CE", "Исп.сетевые справочники при шифровании в закр.конв.", "yes")
                                      .compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0);
    }
    const bool kvb = params.GetPBNS(QStringLiteral("KVB")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    chUseCryptoServ->setVisible(kvb);
    btCryptoServ->setVisible(kvb);
    // Where the KVB parameter is not "yes" the crypto server controls are hidden, and the
    // parameter is switched off at once, before the box reads it. A setting the user cannot see
    // thus does not stay on.
    if (!kvb)
        params.SetPBNB(QStringLiteral("UseCryptoServKVB"), false);
    chUseCryptoServ->setChecked(params.GetPBNB(QStringLiteral("UseCryptoServKVB")));
    // Input/output: the channels load their own values.
    for (auto load : std::initializer_list<std::function<void()>>{
             [] { if (MapiOrderSender()) MapiOrderSender()->LoadParamsForEditing(); },
             [] { if (DirOrderSender()) DirOrderSender()->LoadParamsForEditing(); },
             [] { if (DirOrderReceiver()) DirOrderReceiver()->LoadParams(); },
             [] { if (SMTPOrderSender()) SMTPOrderSender()->LoadParamsForEditing(); },
             [] { if (POP3OrderReceiver()) POP3OrderReceiver()->LoadParams(); }}) {
        // A channel that cannot load its values (an abort, a folder not set)
        // keeps its defaults: the dialog is where they are set.
        try {
            // An EAbort passes silently and other errors leave their text in the log. Either way
            // the loop goes on, so one channel's failure does not keep the next from loading.
            load();
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            LogMsg(e.message());
        }
    }
    // Anything but the three names tested, including an empty value and the "MAPI" that Save
    // writes, means mail through the mailbox. For folders and web the mailbox is still marked as
    // the mail kind, so a kind is ready if the user switches to mail.
    const QString method = params.GetPBNS(QStringLiteral("ExchangeMethod"));
    if (method.compare(QLatin1String("pop3smtp"), Qt::CaseInsensitive) == 0) {
        rbMail->setChecked(true);
        rbPop3Smtp->setChecked(true);
    } else if (method.compare(QLatin1String("CommFolders"), Qt::CaseInsensitive) == 0) {
        rbFolders->setChecked(true);
        rbOutlook->setChecked(true);
    } else if (method.compare(QLatin1String("web"), Qt::CaseInsensitive) == 0) {
        rbWeb->setChecked(true);
        rbOutlook->setChecked(true);
    } else {
        rbMail->setChecked(true);
        rbOutlook->setChecked(true);
    }
    edKVBAddress->setText(params.GetPBNS(QStringLiteral("MAILER_KVBADDRESS")));
    chUseAdditionalAddress->setChecked(params.GetPBNB(QStringLiteral("MAILER_USEADDITIONALADDRESS")));
    edAdditionalAddress->setText(params.GetPBNS(QStringLiteral("MAILER_ADDKVBADDR")));
    if (DirOrderSender())
        edExportDir->setText(DirOrderSender()->ExportDir());
    if (DirOrderReceiver())
        edImportDir->setText(DirOrderReceiver()->ImportDir());
    edWSUrl->setText(params.GetPBNS(QStringLiteral("WS_URL")));
    chShowLogWindow->setChecked(params.GetPBNB(QStringLiteral("ShowLogWindow")));
    chStoreTempFiles->setChecked(params.GetPBNB(QStringLiteral("StoreTempFiles")));
    chFilesOnlyOnce->setChecked(params.GetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE")));
    // General.
    if (FConnected) {
        // Without a connection these fields stay empty. That loses nothing on saving, since Save
        // writes them only with a connection.
        edOwnCode->setText(GetOwnCode());
        edITFullName->setText(ControlValue("IT_SPEC_FULL_NAME", "Ф.И.О. ИТ-специалиста Участника", ""));
        edITPhone->setText(ControlValue("IT_SPEC_PHONE_NUMBER", "Телефон ИТ-специалиста Участника", ""));
        edITEmail->setText(ControlValue("IT_SPEC_EMAIL_ADDRESS", "E-mail ИТ-специалиста Участника", ""));
    }
    edSignerFio->setText(params.GetPBNS(QStringLiteral("SIGNER_FIO")));
    edSignerPos->setText(params.GetPBNS(QStringLiteral("SIGNER_POS")));
    chSimpleProcess->setChecked(params.GetPBNB(QStringLiteral("SIMPLE_PROCESS")));
    chCrddlAutoProcess->setChecked(params.GetPBNB(QStringLiteral("CRDDL_AUTO_PROCESS")));
    chAnotherCheck->setChecked(params.GetPBNB(QStringLiteral("ANOTHER_CHECK")));
    chAnotherSign->setChecked(params.GetPBNB(QStringLiteral("ANOTHER_SIGN")));
    // The box shows the log's present level and not a stored parameter, because the handler
    // changes that level directly.
    chLogging->setChecked(GetLogFile()->LogType() != ltNone);
    // Documents.
    for (std::size_t i = 0; i < std::size(kDocumentIniBoxes); ++i)
        DocumentIniBoxes[i]->setChecked(params.GetPBNB(QString::fromLatin1(kDocumentIniBoxes[i].key)));
    if (FConnected) {
        // The statuses by their names in the status table; the code is what is stored.
        for (const char* code : {"IMPORT", "EDIT", "CHECK", "SIGN"}) {
            const QString name =
                GetParamValue(QStringLiteral("select description from doc_status where doc_status = :P0"),
                              {QString::fromLatin1(code)})
                    .toString()
                    .trimmed();
            // A blank name falls back to the code, so the entry can still be told apart and
            // chosen. The code travels as the item's data, which is what Save stores.
            cbImportState->addItem(name.isEmpty() ? QString::fromLatin1(code) : name, QString::fromLatin1(code));
        }
        // The stored code is trimmed and put in capitals before the search: " sign " finds SIGN,
        // the fourth entry. An unknown code gives -1 and the first entry, IMPORT, is taken.
        const int state = cbImportState->findData(
            ControlValue("IMPORT_STATE", "Состояние документов после импорта", "IMPORT").trimmed().toUpper());
        cbImportState->setCurrentIndex(state < 0 ? 0 : state);
        // FCounters is the working copy for the dialog; the list shows only its captions, in the
        // same order.
        FCounters = LoadUserCounters();
        for (const TCounterProps& counter : FCounters)
            lvCounters->addItem(counter.Caption);
        for (std::size_t i = 0; i < std::size(kDocumentChecks); ++i)
            DocumentChecks[i]->setChecked(
                ControlValue(kDocumentChecks[i].key, kDocumentChecks[i].description, kDocumentChecks[i].defaultValue)
                == QLatin1String("YES"));
    }
    // View.
    chHighlightStatuses->setChecked(params.GetPBNB(QStringLiteral("HighlightStatuses")));
    chShowGridHints->setChecked(params.GetPBNB(QStringLiteral("ShowGridHints")));
    seRefreshList->setValue(params.GetPBNI(QStringLiteral("RefreshList")));
    // The tick is derived from the number of minutes: 15 ticks the box, 0 leaves it empty.
    chRefreshList->setChecked(seRefreshList->value() != 0);
    chCalcUnread->setChecked(params.GetPBNB(QStringLiteral("CalcUnreadMessage")));
    // Exchange modes.
    if (FConnected) {
        const TZeltOperMode mode = GetOperMode();
        (mode == TZeltOperMode::omOnline ? rbModeOnline : mode == TZeltOperMode::omAutoIE ? rbModeAutoIE : rbModeUser)
            ->setChecked(true);
        TOnlineParams& online = GetOnlineParams();
        chAutoStart->setChecked(online.AutoStart());
        edOnlineUser->setText(online.UserCode());
        edOnlineComputer->setText(online.Computer());
        // Automatic export/import.
        edAutoIERoot->setText(ControlValue("AUTOIEROOT", "Корневая папка для авто импорта/экспорта",
                                           (DocumentsFolder() + QStringLiteral("AutoImportExport")).toUtf8().constData()));
        // The polling period is kept as one value and shown in two fields; AutoIEPeriodValue joins
        // them again when saving.
        int minutes = 0, seconds = 0;
        AutoIEPeriodFields(ControlValue("AUTOIEPERIOD", "Период опроса для авто импорта/экспорта", "60"), minutes, seconds);
        seAutoIEMinutes->setValue(minutes);
        seAutoIESeconds->setValue(seconds);
        for (std::size_t i = 0; i < std::size(kAutoIEBoxes); ++i)
            AutoIEBoxes[i]->setChecked(
                ControlValue(kAutoIEBoxes[i].key, kAutoIEBoxes[i].description, kAutoIEBoxes[i].defaultValue)
                == QLatin1String("YES"));
        // The semaphores' defaults lie under the shared root, as the automatic mode reads them.
        const QString autoIERoot = QDir::cleanPath(edAutoIERoot->text()) + QLatin1Char('/');
        // Cleaning the root drops a trailing slash before one is added, so D:/Auto and D:/Auto/
        // both give D:/Auto/SemaphoreImport.lck as the default. It has to come after the root
        // field is filled.
        edImportSemaphore->setText(ControlValue("AUTOIMPORTSEMAPHOREFILE", "Файл - семафор авто импорта",
                                                (autoIERoot + QStringLiteral("SemaphoreImport.lck")).toUtf8().constData()));
        edExportSemaphore->setText(ControlValue("AUTOEXPORTSEMAPHOREFILE", "Файл - семафор авто экспорта",
                                                (autoIERoot + QStringLiteral("SemaphoreExport.lck")).toUtf8().constData()));
        // The attorney.
        TAttorneyOrderProcessor& attorney = GetAttorneyOrderProcessor();
        chAttorney->setChecked(attorney.Active());
        edAttorneyCode->setText(attorney.PostmanCode());
    } else {
        // User mode is only shown here, not stored: the exchange mode is saved only with a
        // connection.
        rbModeUser->setChecked(true);
    }
    // Folders.
    const bool rp = params.GetPBNS(QStringLiteral("RP")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    // The rows are added in table order, which Save relies on to find each row's key.
    for (const TFolderRow& row : kFolders)
        new QTreeWidgetItem(lvFolders, {QString::fromUtf8(row.caption), params.GetPBNS(QString::fromLatin1(row.key))});
    // This row must stay the last one. Save recognizes it by a row number beyond the table, and it
    // exists only when the RP parameter is "yes".
    if (rp)
        new QTreeWidgetItem(lvFolders, {QStringLiteral("Реестры поручений"), params.GetPBNS(QStringLiteral("RPOrdersReestrDir"))});
    // The folders' names whole; the paths take the rest.
    lvFolders->resizeColumnToContents(0);
    frDatabase->LoadDBParams();
    // The flag goes down before the last pass of the rules on purpose: only then may UpdateRules
    // fill an empty computer name or user code, when the stored values are already in the fields.
    FLoading = false;
    UpdateRules();
}

// Derives the enabled state, and a few forced values, from what the controls hold now, so any
// handler can call it at any time. Where it ticks or unticks a box itself, the signal may enter it
// again; that inner call finds the condition already met and does not repeat the change.
void TGlobalPropsForm::UpdateRules()
{
    const bool simple = chSimpleProcess->isChecked();
    // Simplified processing excludes the separate check and signature. The boxes keep their ticks
    // while disabled, so they return when the user changes their mind; Save writes them as off
    // meanwhile.
    chAnotherCheck->setEnabled(!simple);
    chAnotherSign->setEnabled(!simple);
    // Choosing mail with neither kind marked selects the mailbox, so that one of the two parameter
    // buttons is available.
    if (rbMail->isChecked() && !rbOutlook->isChecked() && !rbPop3Smtp->isChecked())
        rbOutlook->setChecked(true);
    const bool mail = rbMail->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{rbOutlook, rbPop3Smtp, edKVBAddress, chUseAdditionalAddress,
                                                      edAdditionalAddress})
        w->setEnabled(mail);
    btOutlookParams->setEnabled(mail && rbOutlook->isChecked());
    btPop3SmtpParams->setEnabled(mail && rbPop3Smtp->isChecked());
    edExportDir->setEnabled(rbFolders->isChecked());
    edImportDir->setEnabled(rbFolders->isChecked());
    edWSUrl->setEnabled(rbWeb->isChecked());
    // Without revocation-list updates the network certificates cannot be used.
    const bool crl = cbCRLUpdateMode->currentIndex() > 0;
    chUseLdapInCE->setEnabled(crl);
    // The box is also cleared, not only disabled, so that Save cannot write "yes" together with
    // mode 0.
    if (!crl)
        chUseLdapInCE->setChecked(false);
    btCryptoServ->setEnabled(chUseCryptoServ->isChecked());
    seRefreshList->setEnabled(chRefreshList->isChecked());
    // The dependent check is disabled and cleared with the signature check. It is not ticked again
    // by itself when the signature check comes back.
    DocumentChecks[2]->setEnabled(DocumentChecks[1]->isChecked());
    if (!DocumentChecks[1]->isChecked())
        DocumentChecks[2]->setChecked(false);
    const bool online = rbModeOnline->isChecked();
    chAutoStart->setEnabled(online);
    btOnlineStart->setEnabled(online);
    btOnlineStop->setEnabled(online);
    btAutoIEStart->setEnabled(rbModeAutoIE->isChecked());
    // Automatic start counts only in background mode. A tick left from before has no effect on the
    // fields while another mode is chosen.
    const bool autoStart = online && chAutoStart->isChecked();
    edOnlineUser->setEnabled(autoStart);
    edOnlineComputer->setEnabled(autoStart);
    // The coloured background marks the two fields exactly while MissingRequiredField demands
    // them.
    const QString colour = autoStart ? QStringLiteral("background: #00FFFF") : QString();
    edOnlineUser->setStyleSheet(colour);
    edOnlineComputer->setStyleSheet(colour);
    // Suggests this computer and the current user, but only into empty fields. It is held back
    // while loading, when a field may be empty just because its stored value has not been put in
    // yet.
    if (autoStart && !FLoading) {
        if (edOnlineComputer->text().isEmpty())
            edOnlineComputer->setText(GetComputerNameStr());
        if (edOnlineUser->text().isEmpty())
            edOnlineUser->setText(ParamStore()->GetPBNS(QStringLiteral("UserName")));
    }
    const bool lock = AutoIEBoxes[aieLockSemaphore]->isChecked();
    edImportSemaphore->setEnabled(lock);
    edExportSemaphore->setEnabled(lock);
    // The folder is not stored but follows from the root: D:/Auto gives D:/Auto/REPORTS, and with
    // the box unticked the field is empty.
    edReportFolder->setText(AutoIEBoxes[aieMakeReports]->isChecked() ? edAutoIERoot->text() + QStringLiteral("/REPORTS")
                                                                     : QString());
}

// Returns the message for the first empty field, or an empty string when nothing is missing. The
// fields are required only for a background mode that starts by itself, and a text of spaces
// counts as empty.
QString TGlobalPropsForm::MissingRequiredField() const
{
    if (rbModeOnline->isChecked() && chAutoStart->isChecked()) {
        if (edOnlineComputer->text().trimmed().isEmpty())
            return QStringLiteral("Необходимо заполнить поле \"Имя компьютера\"");
        if (edOnlineUser->text().trimmed().isEmpty())
            return QStringLiteral("Необходимо заполнить поле \"Код пользователя\"");
    }
    return QString();
}

namespace {

// A step of the save that failed: the message names what could not be written.
[[noreturn]] void RaiseSaveFailure(const QString& what, const std::exception& e, bool undone)
{
    // The program's own exceptions carry a Unicode message; for others the text of what() is read
    // in the local 8-bit encoding.
    const auto* own = dynamic_cast<const Exception*>(&e);
    const QString reason = own ? own->message() : QString::fromLocal8Bit(e.what());
    QString text = QStringLiteral("Не удалось сохранить %1.\r%2").arg(what, reason);
    if (undone)
        text += QStringLiteral("\rНи один параметр не изменен.");
    // The line that no parameter was changed is added only for steps inside the transaction.
    // Outside it, earlier steps have already been written and the message may not promise that.
    throw Exception(text);
}

// Runs one step; a failure is raised naming the step.
void SaveStep(const QString& what, bool undone, const std::function<void()>& work)
{
    // An abort is passed on as it is, so its type is kept for the callers; other standard
    // exceptions are turned into a message that names the step.
    try {
        work();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        RaiseSaveFailure(what, e, undone);
    }
}

} // namespace

// Writes everything in an order that limits a partial save. A failure in the database transaction
// stops the save before the counters and the workstation's values are touched. A failure in a
// later stage leaves the earlier stages written, which is why only the first stage reports its
// steps as undone.
void TGlobalPropsForm::Save()
{
    TZELTParamStore& params = *ParamStore();
    // What cannot be saved is refused before anything is written.
    QString method;
    // The mailbox is stored as MAPI, which LoadValues recognizes as its remaining case. With no
    // channel marked the exception leaves before the first write.
    if (rbMail->isChecked())
        method = rbPop3Smtp->isChecked() ? QStringLiteral("pop3smtp") : QStringLiteral("MAPI");
    else if (rbFolders->isChecked())
        method = QStringLiteral("CommFolders");
    else if (rbWeb->isChecked())
        method = QStringLiteral("web");
    else
        throw Exception(QStringLiteral("Не определен тип транспорта"));
    const QString ownCode = edOwnCode->text().trimmed();
    // The position in the list is the stored mode. The text is made once and used twice, for the
    // database and for the running program's copy.
    const QString crlMode = QString::number(cbCRLUpdateMode->currentIndex());
    const QString ldap = chUseLdapInCE->isChecked() ? QStringLiteral("yes") : QStringLiteral("no");

    // The database's part in one transaction: the depository's keys and their
    // certificates are never left half replaced, and a failure anywhere leaves
    // every value of the database as it was.
    if (FConnected) {
        // Fixes the "undone" answer to True for all steps in the transaction, since an exception
        // leaving it takes back what the steps before wrote.
        const auto step = [](const char* what, const std::function<void()>& work) {
            SaveStep(QString::fromUtf8(what), true, work);
        };
        InThreadTransaction([&] {
            step("собственный код и данные ИТ-специалиста (страница \"Общие\")", [&] {
                SetControl("OWN_CODE", ownCode, "Собственный депозитарный код");
                SetControl("IMPORT_STATE", cbImportState->currentData().toString(), "Состояние документов после импорта");
                SetControl("IT_SPEC_FULL_NAME", edITFullName->text(), "Ф.И.О. ИТ-специалиста Участника");
                SetControl("IT_SPEC_PHONE_NUMBER", edITPhone->text(), "Телефон ИТ-специалиста Участника");
                SetControl("IT_SPEC_EMAIL_ADDRESS", edITEmail->text(), "E-mail ИТ-специалиста Участника");
            });
            step("ключи КВБ (страница \"Криптозащита\")", [&] {
                // The old certificates go before the new key list is saved, and only after a
                // confirmed clearing. Keys chosen after the clearing are thus saved all the same.
                if (FDeleteKVBCertificates)
                    ExecParamSQL(QStringLiteral("delete from certificates where person_code = :P0"), {kKVB});
                SaveSigKeys(kKVB, SplitKeyList(mmKVBKeys->toPlainText()));
            });
            step("собственные ключи (страница \"Криптозащита\")", [&] {
                // Without an own code there is no person to store the keys under, so the step does
                // nothing.
                if (!ownCode.isEmpty())
                    SaveSigKeys(ownCode, SplitKeyList(mmOwnKeys->toPlainText()));
            });
            step("параметры обновления СОС (страница \"Криптозащита\")", [&] {
                SetControl("CRL_UPDATE_MODE", crlMode, "Настройка обновления СОС");
                SetControl("USE_LDAP_IN_CE", ldap, "Исп.сетевые справочники при шифровании в закр.конв.");
            });
            step("проверки документов (страница \"Документы\")", [&] {
                for (std::size_t i = 0; i < std::size(kDocumentChecks); ++i)
                    SetControl(kDocumentChecks[i].key, YesNo(DocumentChecks[i]->isChecked()),
                               kDocumentChecks[i].description);
            });
            step("режим обмена (страница \"Режимы обмена\")", [&] {
                // Any state other than background or automatic export/import is saved as user
                // mode, so a mode is always written.
                SetOperMode(rbModeOnline->isChecked()   ? TZeltOperMode::omOnline
                            : rbModeAutoIE->isChecked() ? TZeltOperMode::omAutoIE
                                                        : TZeltOperMode::omUser);
                TOnlineParams& online = GetOnlineParams();
                online.SetAutoStart(chAutoStart->isChecked());
                online.SetUserCode(edOnlineUser->text().trimmed());
                online.SetComputer(edOnlineComputer->text().trimmed());
            });
            step("параметры страницы \"Авто экспорт/импорт\"", [&] {
                SetControl("AUTOIEROOT", edAutoIERoot->text(), "Корневая папка для авто импорта/экспорта");
                SetControl("AUTOIEPERIOD", AutoIEPeriodValue(seAutoIEMinutes->value(), seAutoIESeconds->value()),
                           "Период опроса для авто импорта/экспорта");
                for (std::size_t i = 0; i < std::size(kAutoIEBoxes); ++i)
                    SetControl(kAutoIEBoxes[i].key, YesNo(AutoIEBoxes[i]->isChecked()), kAutoIEBoxes[i].description);
                SetControl("AUTOIMPORTSEMAPHOREFILE", edImportSemaphore->text(), "Файл - семафор для авто импорта");
                SetControl("AUTOEXPORTSEMAPHOREFILE", edExportSemaphore->text(), "Файл - семафор для авто экспорта");
            });
            step("выбор печатных форм (страница \"Документы\")", [&] {
                // The collection exists only once it has been loaded, for instance by the print
                // forms editor; otherwise the stored choice is left alone.
                if (DocWithSomePRCollection)
                    DocWithSomePRCollection->SaveData();
            });
            step("поверенного (страница \"Сценарии обработки\")", [&] {
                TAttorneyOrderProcessor& attorney = GetAttorneyOrderProcessor();
                attorney.SetActive(chAttorney->isChecked());
                attorney.SetPostmanCode(edAttorneyCode->text().trimmed());
            });
        });
        // Lowered only once the transaction has gone through. After a failure the wish to delete
        // remains for the next attempt, and after a success a second save from the still open
        // dialog does not delete the certificates again.
        FDeleteKVBCertificates = false;
        // The counters are written on a connection of their own, once the rest is in.
        SaveStep(QStringLiteral("нумераторы (страница \"Документы\")"), false, [&] {
            // The marks of modification are cleared only after the write returns, so a failed save
            // leaves the counters marked for the next one. The transaction is already finished
            // here, hence the False above.
            SaveUserCounters(FCounters);
            for (TCounterProps& counter : FCounters)
                counter.Modified = false;
        });
    }

    // The workstation's own values, once the database holds its part.
    SaveStep(QStringLiteral("параметры рабочего места"), false, [&] {
        // General.
        params.SetPBNS(QStringLiteral("SIGNER_FIO"), edSignerFio->text());
        params.SetPBNS(QStringLiteral("SIGNER_POS"), edSignerPos->text());
        const bool simple = chSimpleProcess->isChecked();
        params.SetPBNB(QStringLiteral("SIMPLE_PROCESS"), simple);
        // The main window, when there is one, takes on the new mode at once and not at the next
        // start.
        if (frmMain)
            frmMain->SetSimpleProcess(simple);
        params.SetPBNB(QStringLiteral("CRDDL_AUTO_PROCESS"), chCrddlAutoProcess->isChecked());
        // The disabled boxes may still be ticked, so simplified processing is tested here as well:
        // with it on, both values are written as off whatever the boxes show.
        params.SetPBNB(QStringLiteral("ANOTHER_CHECK"), !simple && chAnotherCheck->isChecked());
        params.SetPBNB(QStringLiteral("ANOTHER_SIGN"), !simple && chAnotherSign->isChecked());
        // Folders.
        for (int i = 0; i < lvFolders->topLevelItemCount(); ++i) {
            // Row 9 is still in the table and gives ArchiveDocumentsDir; row 10 lies past it and
            // can only be the register folder added by LoadValues.
            const QString key = i < int(std::size(kFolders)) ? QString::fromLatin1(kFolders[i].key)
                                                             : QStringLiteral("RPOrdersReestrDir");
            params.SetPBNS(key, lvFolders->topLevelItem(i)->text(1));
        }
        // Crypto: the running program's copies of the database's values.
        if (FConnected) {
            // These copies follow the committed database values, so the running program does not
            // get a mode that was rolled back. They are marked as not persistent, the database
            // being where they are kept.
            params.SetPBNS(QStringLiteral("crl_update"), crlMode);
            params.SetPersistent(QStringLiteral("crl_update"), false);
            params.SetPBNS(QStringLiteral("use_ldap"), ldap);
            params.SetPersistent(QStringLiteral("use_ldap"), false);
        }
        params.SetPBNB(QStringLiteral("UseCryptoServKVB"), chUseCryptoServ->isChecked());
        // Input/output.
        if (DirOrderSender())
            DirOrderSender()->SetExportDir(edExportDir->text());
        if (DirOrderReceiver())
            DirOrderReceiver()->SetImportDir(edImportDir->text());
        params.SetPBNS(QStringLiteral("ExchangeMethod"), method);
        if (MapiOrderSender())
            MapiOrderSender()->PermanentSaveParams();
        // Must come after the folders were set on the channel objects above, because the channels
        // save their own state and not the dialog's fields.
        if (DirOrderSender())
            DirOrderSender()->PermanentSaveParams();
        if (DirOrderReceiver())
            DirOrderReceiver()->PermanentSaveParams();
        if (SMTPOrderSender())
            SMTPOrderSender()->PermanentSaveParams();
        if (POP3OrderReceiver())
            POP3OrderReceiver()->PermanentSaveParams();
        // Holds a profile only when a mail parameters window was confirmed during this dialog.
        if (FPendingProfile)
            WriteMailProfile(*FPendingProfile, FPendingProfileDefault);
        params.SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), edKVBAddress->text());
        params.SetPBNB(QStringLiteral("MAILER_USEADDITIONALADDRESS"), chUseAdditionalAddress->isChecked());
        params.SetPBNS(QStringLiteral("MAILER_ADDKVBADDR"), edAdditionalAddress->text());
        params.SetPBNB(QStringLiteral("ShowLogWindow"), chShowLogWindow->isChecked());
        params.SetPBNB(QStringLiteral("StoreTempFiles"), chStoreTempFiles->isChecked());
        params.SetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE"), chFilesOnlyOnce->isChecked());
        params.SetPBNS(QStringLiteral("WS_URL"), edWSUrl->text());
        // Documents.
        for (std::size_t i = 0; i < std::size(kDocumentIniBoxes); ++i)
            params.SetPBNB(QString::fromLatin1(kDocumentIniBoxes[i].key), DocumentIniBoxes[i]->isChecked());
        // View.
        params.SetPBNB(QStringLiteral("HighlightStatuses"), chHighlightStatuses->isChecked());
        params.SetPBNB(QStringLiteral("ShowGridHints"), chShowGridHints->isChecked());
        params.SetPBNB(QStringLiteral("RefreshListCheck"), chRefreshList->isChecked());
        // The minutes are written as 0 when the box is off, which is what LoadValues uses to
        // untick it; the number last shown is not kept.
        params.SetPBNI(QStringLiteral("RefreshList"), chRefreshList->isChecked() ? seRefreshList->value() : 0);
        params.SetPBNB(QStringLiteral("CalcUnreadMessage"), chCalcUnread->isChecked());
    });
    // The database page last: it may offer to end the program for a new connection.
    SaveStep(QStringLiteral("параметры страницы \"База данных\""), false, [&] { frDatabase->SaveDBParams(); });
}

// The required fields are checked before anything is written. The dialog closes only after a
// successful save, and otherwise stays open with the user's entries.
void TGlobalPropsForm::accept()
{
    const QString missing = MissingRequiredField();
    if (!missing.isEmpty()) {
        MsgWarning(missing);
        return;
    }
    if (SaveAndJournal())
        QDialog::accept();
}

// Saves and journals the outcome, and answers whether the values were saved. Both the OK button
// and the start of an exchange mode go through it, so neither can save without the journal.
bool TGlobalPropsForm::SaveAndJournal()
{
    try {
        Save();
    } catch (const Exception& e) {
        // What was written before the failure is journaled as failed; the
        // dialog stays open for the user to correct it.
        try {
            // A failing journal is only logged, so that it does not hide the error of the save
            // itself, which is reported next.
            if (FAdmActionsStorage)
                FAdmActionsStorage->SaveJournalChanges(false);
        } catch (const Exception& journal) {
            LogMsg(journal.message());
        }
        ReportException(e);
        return false;
    }
    // Written at once: a session that ends without the orderly exit keeps them.
    if (!ParamStore()->UpdateFile())
        MsgWarning(QStringLiteral("Параметры не записаны в файл \"%1\": файл недоступен для записи.")
                       .arg(ParamStore()->IniFileName()));
    // Reached also when the parameter file could not be written: that only warns, because the
    // database and the parameter store in memory already hold the new values.
    if (FAdmActionsStorage)
        FAdmActionsStorage->SaveJournalChanges(true);
    return true;
}

// Saves the settings and starts the chosen mode, leaving one journal record for every outcome. The
// record is prepared first and started stays False until the mode has really been launched, so a
// missing right, a refusal or a failed save is journaled as "N".
void TGlobalPropsForm::StartExchangeMode(bool online)
{
    TAdmAction record;
    record.SetTypeID(9);
    record.SetActionObject(QStringLiteral("Режим обмена"));
    record.SetDescription(online ? QStringLiteral("Запущен  фоновый режим обмена")
                                 : QStringLiteral("Запущен  режим обмена Авто экспорт/импорт"));
    bool started = false;
    // Reads started at the moment of the call, so the same function serves both the normal end and
    // the exception.
    const auto write = [&] {
        record.SetActionResult(started ? QStringLiteral("Y") : QStringLiteral("N"));
        record.Write();
    };
    try {
        if (!HasPermission(QStringLiteral("SENDRECIEVEDOCS"))) {
            MsgWarning(QStringLiteral("У Вас нет прав для совершения этой операции."));
        } else if (MsgYesNo(QStringLiteral("Сохранить параметры ?")) && SaveAndJournal()) {
            // Reached only after a yes and a successful save, so the mode does not start with
            // settings that are still only in the dialog.
            if (online) {
                started = StartOnline();
            } else {
                ShowAutoExportImport();
                // The window of automatic export/import gives no answer, so returning from it
                // without an exception counts as started.
                started = true;
            }
        }
    } catch (...) {
        // The failure is journaled before the exception goes on to the button's handler, which
        // shows it.
        write();
        throw;
    }
    write();
    // The base class is called directly: the dialog's own accept() would check and save everything
    // a second time.
    if (started)
        QDialog::accept();
}

// Packs the log, adds the archived log and a crash report when they exist, and hands them to the
// mail function. If any of this fails, the user is offered to save the packed log as a file.
void TGlobalPropsForm::SendLogs()
{
    const QString logFile = GetLogFile()->FileName();
    const QString folder = SupportTempDir();
    // The archive takes the log's name without its extension: zelt.log becomes zelt_log.zip in the
    // temporary folder.
    const QString zipped = QDir(folder).filePath(QFileInfo(logFile).completeBaseName() + QStringLiteral("_log.zip"));
    const QString bugReport = QDir(folder).filePath(QStringLiteral("BugReport.zip"));
    // Deletes the packed crash report on every way out of the method. It is declared before the
    // try block, so it lives until the mail has been handed over or the fallback has ended.
    // Removing a file that was never made has no effect. The packed log is not covered, since the
    // fallback copies it.
    struct TRemove
    {
        QString file;
        ~TRemove() { QFile::remove(file); }
    } remove{bugReport};
    try {
        // Lines still in the buffer have to reach the file before it is packed, or the newest ones
        // would be absent from the archive.
        GetLogFile()->FlushBuffer();
        ZipFile(logFile, zipped);
        QStringList attachments{zipped};
        FziplogFile = FindZipLogFile(QFileInfo(logFile).absolutePath());
        if (!FziplogFile.isEmpty())
            attachments << FziplogFile;
        // The crash report is looked for beside the log under the program's own name: app.exe
        // gives app.elf. It is attached only if it exists.
        const QString crashReport = QFileInfo(logFile).absoluteDir().filePath(
            QFileInfo(GetExeFileName()).completeBaseName() + QStringLiteral(".elf"));
        if (QFileInfo::exists(crashReport)) {
            ZipFile(crashReport, bugReport);
            attachments << bugReport;
        }
        MailLogs(attachments, SupportMailbox(), QStringLiteral("Лог-файлы ПО \"Талв\""),
                 QStringLiteral("Направляю Вам лог-файлы работы RIROd"));
    } catch (const Exception& e) {
        LogMsg(QStringLiteral("Лог-файлы не подготовлены к отправке: %1").arg(e.message()));
        const QString target =
            QFileDialog::getSaveFileName(this, QString(), QFileInfo(zipped).fileName(), QStringLiteral("Архив (*.zip)"));
        // An empty target means the user cancelled. The archive is tested too, because the failure
        // may have come before it was made.
        if (!target.isEmpty() && QFileInfo::exists(zipped))
            QFile::copy(zipped, target);
    }
}

// ---------------------------------------------------------------------------

bool ShowGlobalProps(int pageMask, int pageIndex, bool allowPageSwitching)
{
    // Everything after the dialog happens only when it was accepted; a cancelled one touches
    // neither the keys nor the colours.
    TGlobalPropsForm form(pageMask, pageIndex, allowPageSwitching, frmMain);
    if (form.exec() != QDialog::Accepted)
        return false;
    TCryptoManager& crypto = TCryptoManager::Instance();
    // The question is asked only if the crypto settings were changed and the keys are loaded now;
    // with nothing loaded there is nothing to unload.
    if (form.CryptoSettingsModified() && crypto.Initialized()
        && MsgYesNo(QStringLiteral(
               "Для того, чтобы изменения, сделанные в настройках криптозащиты\rвступили в силу, необходимо выгрузить и "
               "снова загрузить криптоключи.\rЧтобы перезагрузить ключи сейчас - нажмите \"Да\"\rЧтобы отложить "
               "применение настроек до следующего запуска Rirod - нажмите \"Нет\""))) {
        // The manager is shut down before it is initialized again, since the point is to drop the
        // loaded keys and take the new settings.
        crypto.Done();
        crypto.Initialize(true, false);
    }
    if (form.Connected() && frmMain)
        frmMain->LoadColors();
    return true;
}

// The checks run from right to state to lock, and each refusal returns before the dialog is
// created. The answer is True only when the dialog was accepted.
bool EditProgramSettingsPages(int pageMask, int pageIndex, bool allowPageSwitching)
{
    if (!HasPermission(QStringLiteral("SETSETTINGS"))) {
        MsgWarning(QStringLiteral("Вы не имеете полномочий для редактирования настроек!"));
        return false;
    }
    if (IsOnlineExchangeActive()) {
        MsgInfo(QStringLiteral("Для изменения параметров необходимо сначала остановить фоновый режим обмена."));
        return false;
    }
    // Owned by this function, so the lock is held while the dialog is open and through the
    // reloading of keys after it, and is released on every return.
    std::unique_ptr<TLock> lock;
    if (!TLock::CreateLock(lock, ltParam))
        return false;
    return ShowGlobalProps(pageMask, pageIndex, allowPageSwitching);
}

// The ordinary entrance: all pages allowed, the general one shown first, free movement between
// them.
bool EditProgramSettings()
{
    return EditProgramSettingsPages(kAllSettingsPages, spGeneral, true);
}
