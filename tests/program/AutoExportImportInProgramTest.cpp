// The main window's "Авто экспорт/импорт" as the program installs it: the
// command opens the automatic export/import window over the main window,
// with the window's flag set while it is shown; started with both sides, an
// order and an external file put into OUTBOX leave through the exchange
// folder and their sub-folders move to SENT, the depository's notice about
// the order and another participant's transit document come in through the
// incoming folder, the export side hands the received document over to
// INBOX, the counters and the side logs follow, and Stop ends the mode.
#include "DepositoryPackages.h"
#include "KeyedProgramWalk.h"
#include "TestPki.h"

#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "documents/ports/DocExporters.h"
#include "exchange/background/OnlineMonitor.h"
#include "exchange/windows/AutoExportImportForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <zip.h>

#include <cstdio>

namespace {

const QString kPassword_AutoExportImport = QStringLiteral("ключ-1");
const QString kDepositoryKey_AutoExportImport = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");
const QString kSender = QStringLiteral("MC0002300000");

class AutoExportImportInProgramTest : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'OPERMODE';"
                            "insert into control (systemid, varname, varvalue) values ('SYS', 'OPERMODE', 'AUTOIE')"));
    }


    // What a run of both sides needs: the participant's key with the
    // depository's certificate, the depository's key for the packages, the
    // mode's root with a short period, and the exchange folders.
    void PrepareRun()
    {
        MakeExchangeKeyProfile(kPassword_AutoExportImport);
        const QString control = QStringLiteral("delete from control where systemid = 'SYS' and varname = '%1';"
                                               "insert into control (systemid, varname, varvalue) values ('SYS', '%1', '%2');");
        Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000');").arg(kDepositoryKey_AutoExportImport)
             + control.arg(QStringLiteral("AUTOIEROOT"), Root())
             + control.arg(QStringLiteral("AUTOIEPERIOD"), QStringLiteral("1"))
             + control.arg(QStringLiteral("AUTOEXPORTSEMAPHOREFILE"), Root() + QStringLiteral("SemaphoreExport.lck"))
             + control.arg(QStringLiteral("AUTOIMPORTSEMAPHOREFILE"), Root() + QStringLiteral("SemaphoreImport.lck"))
             + control.arg(QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"))
             + control.arg(QStringLiteral("OWN_CODE"), QStringLiteral("MC0001200000")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        QDir().mkpath(m_exchange.file(QStringLiteral("in")));
    }

    // The exchange over the folders, set as the user sets it after logging in.
    void UseExchangeFolders()
    {
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
    }

    QString Root() const { return m_root.path() + QLatin1Char('/'); }

    // An order as the participant's program puts it into OUTBOX: its XML alone in a sub-folder.
    void PutOrder(const QString& folder)
    {
        m_root.write(QStringLiteral("OUTBOX/%1/order.xml").arg(folder), Order63(QStringLiteral("AIE-1")));
    }

    // A file document as the participant's program puts it into OUTBOX: the
    // file beside a covering letter naming it an external file.
    void PutFileDocument(const QString& folder)
    {
        m_root.write(QStringLiteral("OUTBOX/%1/scan.pdf").arg(folder), "%PDF-1.4 скан");
        m_root.write(QStringLiteral("OUTBOX/%1/winf.xml").arg(folder),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER><DOC>"
                     "<ORIGINAL_FILE_NAME>scan.pdf</ORIGINAL_FILE_NAME><DOC_TYPE>FILE</DOC_TYPE>"
                     "<IDENT_CODE>EXT_FILE</IDENT_CODE></DOC></COVERING_LETTER>");
    }

    // The depository's notice of acceptance of the order.
    void WriteNoticePackage(const QString& package, const QString& orderNumber)
    {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        WritePackage(package,
                     {{QStringLiteral("notice.xml"),
                       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><notice><Document><reg_no>R-AIE-1</reg_no>"
                                      "<contragent_doc_id>%1</contragent_doc_id><abort_code></abort_code>"
                                      "<abort_cause></abort_cause><person_code>MC0001200000</person_code>"
                                      "<create_date>%2</create_date><reg_date>%2 09:30:15</reg_date>"
                                      "<depository_code>KVB000000000</depository_code></Document></notice>")
                           .arg(orderNumber, today)
                           .toUtf8()}});
    }

    // A transit document another participant sent, as the depository forwards
    // it: its covering letter and its file.
    void WriteTransitPackage(const QString& package)
    {
        const QString now = QStringLiteral("<DATETIME><DATE>%1</DATE><TIME>10:11:12</TIME></DATETIME>")
                                .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        WritePackage(
            package,
            {{QStringLiteral("winf.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER TRANSIT=\"YES\" "
                             "STATE=\"KVB_TO_RECIP\"><ORIGINATOR><CONTRAGENT><CONTRAGENT_CODE>%1</CONTRAGENT_CODE>"
                             "</CONTRAGENT></ORIGINATOR><RECIPIENT><CONTRAGENT><CONTRAGENT_CODE>MC0001200000"
                             "</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT><SERVICE_MARKS><LETTER_ID>{AIE-T1}</LETTER_ID>"
                             "<LETTER_TYPE>KVB0STND</LETTER_TYPE><CONVERSATION_ID>CONV-AIE</CONVERSATION_ID>"
                             "<CONTR_LETTER_ID>T-AIE-1</CONTR_LETTER_ID><CREATE_TIME>%2</CREATE_TIME>"
                             "<KVB_RECEPT_TIME>%2</KVB_RECEPT_TIME><KVB_LETTER_ID>555</KVB_LETTER_ID><KVB_CHECKING/>"
                             "</SERVICE_MARKS><DOC><FILE_NAME>data.txt</FILE_NAME><DOC_TYPE>TRZT_FILE</DOC_TYPE>"
                             "<ORIGINAL_FILE_NAME>Договор.txt</ORIGINAL_FILE_NAME></DOC></COVERING_LETTER>")
                  .arg(kSender, now)
                  .toUtf8()},
             {QStringLiteral("data.txt"), QStringLiteral("текст договора").toUtf8()}});
    }

    // A package as the depository sends it: each file with its signature made
    // with the depository's key beside it, zipped, encrypted for the
    // participant's key, written beside the incoming folder and moved in whole.
    void WritePackage(const QString& package, const QList<QPair<QString, QByteArray>>& files)
    {
        WriteDepositoryPackage(package, files);
    }

    QString LogOf(const QString& name) const
    {
        QFile file(Root() + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QStringList Names(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempDir m_root;
    TempDir m_exchange;
};

TEST_F(AutoExportImportInProgramTest, TheMenuCommandOpensTheWindow)
{
    QString title;
    bool flagWhileShown = false;
    bool ownedByMain = false;
    Walk([&](TfrmMain& window) {
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TAutoExportImportForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            title = form->windowTitle();
            flagWhileShown = AutoExportImportRunning();
            ownedByMain = form->parentWidget() == &window;
            form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        });
        Trigger(window, "acAutoExportImport");
    });
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
    EXPECT_EQ(title, QStringLiteral("Автоматический импорт / экспорт"));
    EXPECT_TRUE(flagWhileShown);
    EXPECT_TRUE(ownedByMain);
    EXPECT_FALSE(AutoExportImportRunning());
}

// The state of the window's controls as "Start/Stop/Close/boxes", each 1 when enabled.
QString ButtonStates(QWidget& form)
{
    QString states;
    for (const char* name : {"btnStart", "btnStop", "btnClose", "cbAutoImport"})
        states += form.findChild<QWidget*>(QLatin1String(name))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

TEST_F(AutoExportImportInProgramTest, BothSidesRunUntilStopAndTheirWorkShowsInCountersFoldersAndLogs)
{
    PrepareRun();
    PutOrder(QStringLiteral("letter1"));
    PutFileDocument(QStringLiteral("file1"));
    const int before = LastDocId();
    QString idle;
    QString running;
    QString stopped;
    QString importCount;
    QString exportCount;
    bool reached = false;
    bool refusedWhileRunning = false;
    bool monitorStopped = false;
    bool closedAfterStop = false;
    int received = 0;
    QStringList sentOrder;
    QStringList sentFile;
    QStringList outgoing;
    QStringList inbox;
    Walk([&](TfrmMain& window) {
        UseExchangeFolders();
        // The key's password is given when the facade asks for it (the
        // worker asks through the main thread).
        ScopedDialogRunner runner([](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kPassword_AutoExportImport);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        Trigger(window, "acCryptoInit");
        // Whatever keeps a window open past the walk's time is noted and closed.
        QTimer watchdog;
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                std::fprintf(stderr, "walk: closing %s %s\n", modal->metaObject()->className(),
                             qPrintable(modal->windowTitle()));
                if (auto* form = qobject_cast<TAutoExportImportForm*>(modal))
                    form->Stop();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
        });
        watchdog.start(120000);
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TAutoExportImportForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            auto* importCounter = form->findChild<QLabel*>(QStringLiteral("lbAutoImportCount"));
            auto* exportCounter = form->findChild<QLabel*>(QStringLiteral("lbAutoExportCount"));
            form->findChild<QCheckBox*>(QStringLiteral("cbAutoImport"))->setChecked(true);
            form->findChild<QCheckBox*>(QStringLiteral("cbAutoExport"))->setChecked(true);
            idle = ButtonStates(*form);
            form->findChild<QPushButton*>(QStringLiteral("btnStart"))->click();
            running = ButtonStates(*form);
            const bool sent = QTest::qWaitFor(
                [&] {
                    return QFileInfo::exists(Root() + QStringLiteral("SENT/letter1"))
                           && QFileInfo::exists(Root() + QStringLiteral("SENT/file1"))
                           && importCounter->text().startsWith(QStringLiteral("2 ("));
                },
                60000);
            // The depository answers the order and forwards another
            // participant's transit document through the incoming folder.
            if (sent) {
                WriteNoticePackage(m_exchange.file(QStringLiteral("in/K14C0002.CRY")), QStringLiteral("AIE-1"));
                WriteTransitPackage(m_exchange.file(QStringLiteral("in/T14C0003.CRY")));
            }
            reached = sent && QTest::qWaitFor(
                [&] {
                    received = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents where doc_type = "
                                                     "'TRANZIT' and doc_id > %1")
                                          .arg(before))
                                   .toInt();
                    return received > 0 && QFileInfo::exists(Root() + QStringLiteral("INBOX/%1").arg(received))
                           && exportCounter->text().startsWith(QStringLiteral("2 ("));
                },
                60000);
            importCount = importCounter->text();
            exportCount = exportCounter->text();
            form->reject();
            refusedWhileRunning = form->isVisible();
            form->findChild<QPushButton*>(QStringLiteral("btnStop"))->click();
            monitorStopped = QTest::qWaitFor([&] { return !form->Monitor().Active(); }, 30000);
            stopped = ButtonStates(*form);
            sentOrder = Names(Root() + QStringLiteral("SENT/letter1"));
            sentFile = Names(Root() + QStringLiteral("SENT/file1"));
            outgoing = Names(m_exchange.file(QStringLiteral("out")));
            inbox = Names(Root() + QStringLiteral("INBOX"));
            form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            closedAfterStop = !form->isVisible();
        });
        Trigger(window, "acAutoExportImport");
    });
    EXPECT_TRUE(reached) << MessageTexts().join('/').toStdString() << "\n"
                         << LogOf(QStringLiteral("auto_import.log")).toStdString() << "\n"
                         << LogOf(QStringLiteral("auto_export.log")).toStdString() << "\n"
                         << LogOf(QStringLiteral("errors.log")).toStdString();
    EXPECT_EQ(idle, QStringLiteral("1011"));
    EXPECT_EQ(running, QStringLiteral("0100"));
    EXPECT_TRUE(refusedWhileRunning);
    EXPECT_TRUE(monitorStopped);
    EXPECT_EQ(stopped, QStringLiteral("1011"));
    EXPECT_TRUE(closedAfterStop);
    EXPECT_FALSE(AutoExportImportRunning());
    EXPECT_TRUE(importCount.startsWith(QStringLiteral("2 ("))) << importCount.toStdString();
    // The receive turn took both packages, the notice and the transit document.
    EXPECT_TRUE(exportCount.startsWith(QStringLiteral("2 ("))) << exportCount.toStdString();

    // Each document was made, signed and handed to the exchange folder; the
    // sub-folders left OUTBOX for SENT with their files.
    const QString docOf = QStringLiteral("select d.doc_type || ':' || d.doc_status from pg_imports p join documents d "
                                         "on d.doc_id = p.doc_id where p.folder_name = '%1'");
    // The depository's notice came in through the incoming folder and answered the order.
    EXPECT_EQ(Column(docOf.arg(QStringLiteral("letter1/"))), QStringLiteral("ORDER:ACCEPT"));
    EXPECT_EQ(Column(docOf.arg(QStringLiteral("file1/"))), QStringLiteral("FILES:SENT"));
    // The order's package, the file document's and the receipt for the received transit document.
    EXPECT_EQ(outgoing.size(), 3) << outgoing.join(',').toStdString();
    EXPECT_TRUE(Names(m_exchange.file(QStringLiteral("in"))).isEmpty());
    EXPECT_EQ(sentOrder, QStringList{QStringLiteral("order.xml")});
    EXPECT_EQ(sentFile, (QStringList{QStringLiteral("scan.pdf"), QStringLiteral("winf.xml")}));
    EXPECT_TRUE(Names(Root() + QStringLiteral("OUTBOX")).isEmpty());

    // The transit document the import stored in the automatic mode was handed
    // over to INBOX by the export side.
    EXPECT_EQ(Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(received)),
              QStringLiteral("RECEIVED"));
    EXPECT_EQ(inbox, QStringList{QString::number(received)});
    EXPECT_EQ(Column(QStringLiteral("select mes_type || ':' || status from pg_exports where doc_id = %1").arg(received)),
              QStringLiteral("DOC:D"));

    // Each side's log holds its start, its work and its stop; a run without errors writes no error log.
    const QString importLog = LogOf(QStringLiteral("auto_import.log"));
    const QString exportLog = LogOf(QStringLiteral("auto_export.log"));
    for (const QString& line : {QStringLiteral("Start: AutoImport"), QStringLiteral("Processed "), QStringLiteral("PrepareSenderAndSend"),
                                QStringLiteral("Stop: AutoImport")})
        EXPECT_TRUE(importLog.contains(line)) << line.toStdString() << "\n" << importLog.toStdString();
    for (const QString& line : {QStringLiteral("Start: AutoExport"),
                                QStringLiteral("Begin process doc, doc_id=%1, MesType=DOC").arg(received),
                                QStringLiteral("Mark package processed"), QStringLiteral("Stop: AutoExport")})
        EXPECT_TRUE(exportLog.contains(line)) << line.toStdString() << "\n" << exportLog.toStdString();
    EXPECT_LT(importLog.indexOf(QStringLiteral("Start: AutoImport")), importLog.indexOf(QStringLiteral("Stop: AutoImport")));
    EXPECT_EQ(LogOf(QStringLiteral("errors.log")), QString());
}

} // namespace
