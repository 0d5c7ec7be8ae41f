#pragma once

#include "core/locks/CounterList.h"
#include "exchange/mail/MailProfiles.h"
#include "mainwindow/settings/GlobalPropsRules.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class TAdmActionsStorage;
class TDocWithSomePRCollection;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QWidget;
class TframePropertyDB;

// "Параметры ПО \"Талв\"": the workstation's and the participant's settings
// on ten pages chosen in a tree; every value read when the dialog opens and
// written, in one order, by OK.
class TGlobalPropsForm : public QDialog
{
    Q_OBJECT

public:
    TGlobalPropsForm(int pageMask, int pageIndex, bool allowPageSwitching, QWidget* parent = nullptr);
    ~TGlobalPropsForm() override;

    bool Connected() const { return FConnected; }
    bool PageEnabled(int page) const;
    int CurrentPage() const;
    void ShowPage(int page);
    bool CryptoSettingsModified() const { return CryptoSettingsModifiedFlag; }

    // Writes every page in order; raises what fails.
    void Save();
    // The required fields of OK; the message when one is empty.
    QString MissingRequiredField() const;
    // Sends the program logs (the zipped log, the archived log, the crash
    // report) with the mail routine; on a failure offers to save the zipped log.
    void SendLogs();
    // The mail routine of the logs (tests give theirs).
    std::function<void(const QStringList& attachments, const QString& recipient, const QString& subject,
                       const QString& body)>
        MailLogs;
    // The archived log found beside the log file (looked up when "Общие" is shown).
    QString FziplogFile;
    // "Старт" of the background mode or of the automatic export/import: saves
    // the settings when the user agrees, starts the mode and closes the
    // dialog; the attempt is journaled.
    void StartExchangeMode(bool online);

    // The background mode's start and the automatic export/import window (tests give theirs).
    std::function<bool()> StartOnline;
    std::function<void()> ShowAutoExportImport;

    // Keys chosen by the user (tests give theirs): the depository's, the participant's.
    std::function<bool(QString& keys)> SelectKVBKeys;
    std::function<bool(QString& keys)> SelectOwnKeys;
    // Whether the dialog is showing (the consent question is asked only then).
    bool AskConsent = true;

    QTreeWidget* tvPages = nullptr;
    QStackedWidget* pcPages = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    QWidget* Page(int page) const;
    QLabel* PageWarning(int page) const;

    // "Общие"
    QLineEdit* edOwnCode = nullptr;
    QPushButton* btAnket = nullptr;
    QLineEdit* edSignerFio = nullptr;
    QLineEdit* edSignerPos = nullptr;
    QLineEdit* edITFullName = nullptr;
    QLineEdit* edITPhone = nullptr;
    QLineEdit* edITEmail = nullptr;
    QCheckBox* chSimpleProcess = nullptr;
    QCheckBox* chCrddlAutoProcess = nullptr;
    QCheckBox* chAnotherCheck = nullptr;
    QCheckBox* chAnotherSign = nullptr;
    QCheckBox* chLogging = nullptr;
    QPushButton* btSendLog = nullptr;
    QLineEdit* edLogFile = nullptr;
    QPushButton* btShowLog = nullptr;
    QPushButton* btLogFolder = nullptr;
    QPushButton* btShowZipLog = nullptr;
    // "База данных"
    TframePropertyDB* frDatabase = nullptr;
    // "Папки"
    QTreeWidget* lvFolders = nullptr;
    // "Ввод - вывод"
    QRadioButton* rbMail = nullptr;
    QRadioButton* rbOutlook = nullptr;
    QRadioButton* rbPop3Smtp = nullptr;
    QRadioButton* rbFolders = nullptr;
    QRadioButton* rbWeb = nullptr;
    QPushButton* btOutlookParams = nullptr;
    QPushButton* btPop3SmtpParams = nullptr;
    QLineEdit* edKVBAddress = nullptr;
    QCheckBox* chUseAdditionalAddress = nullptr;
    QLineEdit* edAdditionalAddress = nullptr;
    QLineEdit* edExportDir = nullptr;
    QLineEdit* edImportDir = nullptr;
    QLineEdit* edWSUrl = nullptr;
    QCheckBox* chShowLogWindow = nullptr;
    QCheckBox* chStoreTempFiles = nullptr;
    QCheckBox* chFilesOnlyOnce = nullptr;
    // "Режимы обмена"
    QRadioButton* rbModeUser = nullptr;
    QRadioButton* rbModeAutoIE = nullptr;
    QRadioButton* rbModeOnline = nullptr;
    QCheckBox* chAutoStart = nullptr;
    QLineEdit* edOnlineUser = nullptr;
    QLineEdit* edOnlineComputer = nullptr;
    QPushButton* btOnlineStart = nullptr;
    QPushButton* btOnlineStop = nullptr;
    // "Криптозащита"
    QPlainTextEdit* mmKVBKeys = nullptr;
    QPushButton* btSelectKVBKeys = nullptr;
    QPushButton* btClearKVBKeys = nullptr;
    QPlainTextEdit* mmOwnKeys = nullptr;
    QPushButton* btSelectOwnKeys = nullptr;
    QPushButton* btClearOwnKeys = nullptr;
    QComboBox* cbCRLUpdateMode = nullptr;
    QCheckBox* chUseLdapInCE = nullptr;
    QCheckBox* chUseCryptoServ = nullptr;
    QPushButton* btCryptoServ = nullptr;
    // "Вид"
    QCheckBox* chHighlightStatuses = nullptr;
    QPushButton* btColors = nullptr;
    QCheckBox* chShowGridHints = nullptr;
    QCheckBox* chRefreshList = nullptr;
    QSpinBox* seRefreshList = nullptr;
    QCheckBox* chCalcUnread = nullptr;
    // "Документы"
    std::vector<QCheckBox*> DocumentIniBoxes;
    QComboBox* cbImportState = nullptr;
    std::vector<QCheckBox*> DocumentChecks;
    QPushButton* btPrintForms = nullptr;
    class QListWidget* lvCounters = nullptr;
    QPushButton* btCounterProps = nullptr;
    // The user counters as edited (FCounters).
    QList<TCounterProps> FCounters;
    // Opens the counter dialog of the counter chosen in the list.
    void EditCounter();
    // "Авто экспорт/импорт"
    QLineEdit* edAutoIERoot = nullptr;
    QSpinBox* seAutoIEMinutes = nullptr;
    QSpinBox* seAutoIESeconds = nullptr;
    std::vector<QCheckBox*> AutoIEBoxes;
    QLineEdit* edReportFolder = nullptr;
    QLineEdit* edImportSemaphore = nullptr;
    QLineEdit* edExportSemaphore = nullptr;
    QPushButton* btAutoIEStart = nullptr;
    // "Сценарии обработки"
    QWidget* gbAttorney = nullptr;
    QCheckBox* chAttorney = nullptr;
    QLineEdit* edAttorneyCode = nullptr;

public slots:
    void accept() override;

private:
    void BuildGeneral(QWidget* page);
    void BuildFolders(QWidget* page);
    void BuildInputOutput(QWidget* page);
    void BuildExchangeModes(QWidget* page);
    void BuildCrypto(QWidget* page);
    void BuildView(QWidget* page);
    void BuildDocuments(QWidget* page);
    void BuildAutoIE(QWidget* page);
    void BuildScenarios(QWidget* page);
    void LoadValues();
    void UpdateRules();
    void CrddlToggled(bool checked);
    // "Анкета": the participant's own row of the deponents, edited in the
    // directories' participant editor and written when confirmed.
    void EditOwnParticipant();
    void ClearKVBKeys();
    void EditPrintForms();
    // Save with its journal; a failure is journaled as failed and shown. True when saved.
    bool SaveAndJournal();

    int FPageMask;
    bool FConnected;
    bool CryptoSettingsModifiedFlag = false;
    // Cleared by the user: the depository's certificates go when the settings are saved.
    bool FDeleteKVBCertificates = false;
    bool FLoading = false;
    std::optional<TMailProfile> FPendingProfile;
    bool FPendingProfileDefault = false;
    std::vector<QWidget*> FPages;
    std::vector<QLabel*> FWarnings;
    // The settings as they were when the dialog opened, for the journal.
    std::unique_ptr<TAdmActionsStorage> FAdmActionsStorage;
    // The print-form choices, read when first opened.
    std::unique_ptr<TDocWithSomePRCollection> DocWithSomePRCollection;
};

// The settings dialog itself, no right or lock asked (EditProgramSettingsPages
// asks them): the pages of the mask enabled, opened on the page; True when
// confirmed. After OK the crypto keys are reloaded when asked
// and the main window's colours re-read.
bool ShowGlobalProps(int pageMask, int pageIndex, bool allowPageSwitching = true);
// Every way into the settings dialog: the right SETSETTINGS, the background
// mode stopped, the lock ltParam held while the dialog is open; the dialog
// with the pages of the mask, opened on the page. True when confirmed.
bool EditProgramSettingsPages(int pageMask, int pageIndex, bool allowPageSwitching);
// The settings command: every page, opened on "Общие".
bool EditProgramSettings();
