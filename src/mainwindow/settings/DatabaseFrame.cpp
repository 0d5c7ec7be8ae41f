/*
 * Runs the database settings page: it shows the sizes of the database and the file folder, saves
 * the folder, and starts file transfers and shrinking. The sizes are computed by TSizeCalculator
 * in a thread of its own and come back as signals, so the page stays usable meanwhile.
 * RefreshSizeBD() replaces a running calculator, and StopCalculator() must end it before the page
 * goes away. The transfers compare the archive mode and the shown sizes before and after the work,
 * then write a journal entry. TConnectionRemember keeps the state at loading, by which
 * SaveDBParams() decides whether to offer a restart.
 */
#include "mainwindow/settings/DatabaseFrame.h"

#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "coreui/ShellOpen.h"
#include "coreui/ZeltStartup.h"
#include "documents/files/ArchiveMaintenance.h"
#include "documents/files/DiskArchive.h"
#include "documents/reference/HelpFiles.h"
#include "documents/rights/DocRights.h"
#include "mainwindow/AdditionalConnections.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/admin/AdmAction.h"
#include "mainwindow/settings/DialogArhToHDD.h"
#include "mainwindow/settings/ShrinkDB.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char kNoCompactRight[] =
    "Продолжение операции невозможно, у Вас осутствует разрешение на оптимизацию базы данных";

// Keeps an Exception from leaving a button's slot for Qt's event loop, which is not made to carry
// exceptions; it is reported instead.
template <class F>
void Guarded_DatabaseFrame(F work)
{
    try {
        work();
    } catch (const Exception& e) {
        ReportException(e);
    }
}

} // namespace

QString MBText(qint64 mb)
{
    return QStringLiteral("%1 MБ").arg(mb);
}

// The edition is used as an index into the table of limits, so it must lie within that table. A
// limit of zero or less counts as unlimited, as does dbssSQLServer. Otherwise reaching the limit
// is enough for red: with a limit of 1000, a size of 999 is not red and 1000 is.
TDBSizeTexts DBSizeTexts(TDBSupportInMaxSize edition, int sizeMB)
{
    TDBSizeTexts texts;
    texts.size = MBText(sizeMB);
    const int maximum = DBSupportWarningSizeMB[std::size_t(edition)];
    if (edition == dbssSQLServer || maximum <= 0) {
        texts.maximum = QStringLiteral("Не ограничен");
    } else {
        texts.maximum = MBText(maximum);
        texts.red = sizeMB >= maximum;
    }
    return texts;
}

QString FolderSizeText(qint64 bytes)
{
    // Megabytes are decimal here and rounded to the nearest: 1499999 bytes give 1, 1500000 give 2,
    // and anything under 500000 gives 0.
    return MBText(std::llround(double(bytes) / 1000000.0));
}

// ---------------------------------------------------------------------------

TConnectionRemember::TConnectionRemember(const QString& currentDB, const QString& accessFileName)
    : FFileTime(DataLinkFileTime())
    , FAccessFileName(accessFileName)
    , FCurrentDB(currentDB)
{
}

// A missing file gives 0, so creating or deleting the file after the page was loaded shows up as a
// change, just like an edit.
qint64 TConnectionRemember::DataLinkFileTime()
{
    const QFileInfo file(GetUdlFileName());
    return file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0;
}

bool TConnectionRemember::ConnectionChanged(const QString& currentDB, const QString&) const
{
    // Nothing remembered is the server the program works with.
    const QString remembered = FCurrentDB.isEmpty() ? QStringLiteral("SQLSERVER") : FCurrentDB;
    // A different name is a change by itself. With equal names the file's time decides, and only
    // for SQLSERVER: an empty remembered name against "SQLSERVER" counts as equal, so the answer
    // then depends on whether the file was touched.
    if (remembered.compare(currentDB, Qt::CaseInsensitive) != 0)
        return true;
    // The whole time: an edit seconds after the page opened counts as well.
    return remembered.compare(QLatin1String("SQLSERVER"), Qt::CaseInsensitive) == 0 && DataLinkFileTime() != FFileTime;
}

// ---------------------------------------------------------------------------

TSizeCalculator::TSizeCalculator(TConnectionCollection* connections, TDBSupportInMaxSize edition,
                                 const QString& folder, std::function<int(const QSqlDatabase&)> readSize)
    : FConnections(connections)
    , FDBSupportInMaxSize(edition)
    , FFolder(folder)
    , FReadSize(std::move(readSize))
{
}

// Runs in the worker thread and must not touch widgets; the results leave through the two signals.
// A size that is already known, that is not 0, is not read again.
void TSizeCalculator::run()
{
    if (FDBSize == 0 && FConnections) {
        QSqlDatabase connection;
        try {
            // Qt lets a database connection be used only in the thread it belongs to, so one is
            // taken from the collection instead of using the main connection.
            connection = FConnections->GetConnection(false);
            FDBSize = FReadSize(connection);
        } catch (const Exception& e) {
            // The size stays 0 after a failure and is shown as such; the folder's size is still
            // computed afterwards.
            LogMsg(QStringLiteral("Размер базы данных не определен: %1").arg(e.message()));
        }
        // Reached after a failed reading too, so the connection goes back to the collection. It is
        // invalid only when none was obtained, and then there is nothing to return.
        if (connection.isValid())
            FConnections->FreeConnection(connection);
    }
    const TDBSizeTexts texts = DBSizeTexts(FDBSupportInMaxSize, FDBSize);
    emit DBSizeReady(texts.size, texts.red, texts.maximum);
    // The one point where a stop request takes effect: it skips measuring the folder, but does not
    // break off a database query or a measurement already under way.
    if (!isInterruptionRequested())
        emit FolderSizeReady(FolderSizeText(GetFolderSize(FFolder)));
}

// ---------------------------------------------------------------------------

TframePropertyDB::TframePropertyDB(QWidget* parent)
    : QGroupBox(parent)
    , Edition(GetDBSupportInMaxSize())
{
    setObjectName(QStringLiteral("framePropertyDB"));
    // The steps that open windows, close the program, query the server or write the journal are
    // function members with defaults set here, so a caller can replace them without changing the
    // page's logic.
    RunTransfer = [this](TDirectionFileMove direction) { TfrmDialogArhToHDD::Execute(direction, window()); };
    RunShrink = [this] { TShrinkDBFrm::Execute(window()); };
    CloseProgram = [] {
        // Looked up when the function is called, not when the page is built, as the main window
        // may be absent at either time.
        if (frmMain)
            frmMain->close();
    };
    ReadDatabaseSize = [](const QSqlDatabase& connection) { return GetDatabaseSizeMB(connection); };
    Journal = [](const QString& description, const QString& object, const QString& newValue, bool ok) {
        TAdmAction action;
        action.SetTypeID(9);
        action.SetDescription(description);
        action.SetActionObject(object);
        action.SetOldValue(QString());
        action.SetNewValue(newValue);
        action.SetActionResult(ok ? QStringLiteral("Y") : QStringLiteral("N"));
        action.Write();
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    btHelp = new QPushButton(QStringLiteral("Подсказка"), this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    btConnection = new QPushButton(QStringLiteral("Настроить подключение к БД"), this);
    btConnection->setObjectName(QStringLiteral("btConnection"));
    top->addWidget(btConnection);
    top->addStretch();
    top->addWidget(btHelp);
    layout->addLayout(top);

    pnSize = new QWidget(this);
    pnSize->setObjectName(QStringLiteral("pnSize"));
    auto* sizes = new QFormLayout(pnSize);
    // The dash stands in the field until the calculator's text arrives.
    const auto readOnly = [](QWidget* owner, const char* name) {
        auto* edit = new QLineEdit(QStringLiteral("-"), owner);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        return edit;
    };
    edDBSize = readOnly(pnSize, "edDBSize");
    edMaxSize = readOnly(pnSize, "edMaxSize");
    sizes->addRow(QStringLiteral("Размер БД"), edDBSize);
    sizes->addRow(QStringLiteral("Рекомендуемый максимальный размер БД"), edMaxSize);
    layout->addWidget(pnSize);

    gbStorage = new QGroupBox(QStringLiteral("   Режим хранения файлов:"), this);
    gbStorage->setObjectName(QStringLiteral("gbStorage"));
    auto* storage = new QFormLayout(gbStorage);
    edFolderSize = readOnly(gbStorage, "edFolderSize");
    storage->addRow(QStringLiteral("Размер хранящихся на диске файлов"), edFolderSize);
    edFolder = new QLineEdit(gbStorage);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    storage->addRow(QStringLiteral("Папка для хранения файлов на жестком диске"), edFolder);
    auto* transfers = new QHBoxLayout;
    // Written with the Cyrillic "с": the Latin letter in its place read as a foreign word.
    btFileToDB = new QPushButton(QStringLiteral("Перенести файлы с диска в БД"), gbStorage);
    btFileToDB->setObjectName(QStringLiteral("btFileToDB"));
    btDBToFile = new QPushButton(QStringLiteral("Перенести файлы из БД на диск"), gbStorage);
    btDBToFile->setObjectName(QStringLiteral("btDBToFile"));
    btShrink = new QPushButton(QStringLiteral("Сжать БД"), gbStorage);
    btShrink->setObjectName(QStringLiteral("btShrink"));
    transfers->addWidget(btFileToDB);
    transfers->addWidget(btDBToFile);
    transfers->addWidget(btShrink);
    storage->addRow(transfers);
    layout->addWidget(gbStorage);
    layout->addStretch();

    connect(btHelp, &QPushButton::clicked, this, [] { Guarded_DatabaseFrame([] { ShowHelpFile(QStringLiteral("HELP_DB")); }); });
    connect(btConnection, &QPushButton::clicked, this, [] {
        // As at start-up: the file is made when missing and handed to the desktop.
        QString error;
        if (!OpenDataLinkFile(&error))
            LogMsgInfo(DataLinkFileByHand(GetUdlFileName(), error));
    });
    connect(btShrink, &QPushButton::clicked, this, [this] { Guarded_DatabaseFrame([this] { btShrinkClick(); }); });
    connect(btDBToFile, &QPushButton::clicked, this, [this] { Guarded_DatabaseFrame([this] { TransportDBToFile(); }); });
    connect(btFileToDB, &QPushButton::clicked, this, [this] { Guarded_DatabaseFrame([this] { TransportFileToDB(); }); });
}

TframePropertyDB::~TframePropertyDB()
{
    // Must come before the members are destroyed: a QThread may not be deleted while it runs.
    StopCalculator();
}

bool TframePropertyDB::Connected() const
{
    return DU && DU->prior().isOpen();
}

void TframePropertyDB::StopCalculator()
{
    if (!FSizeCalculator)
        return;
    // The request only shortens the work, and wait() then blocks this thread until run() has
    // returned. Only after that may the calculator be deleted.
    FSizeCalculator->requestInterruption();
    FSizeCalculator->wait();
    FSizeCalculator.reset();
}

void TframePropertyDB::LoadDBParams()
{
    edFolder->setReadOnly(false);
    edFolder->setStyleSheet(QStringLiteral("background: white"));
    edFolder->setText(ParamStore()->GetPBNS(QStringLiteral("DBFileFolder")));
    // Taken at each loading as the baseline for SaveDBParams(): a change to the connection made
    // before this point is not seen as one.
    FConnectionRemember = std::make_unique<TConnectionRemember>(ParamStore()->GetPBNS(QStringLiteral("CurrentDB")),
                                                                ParamStore()->GetPBNS(QStringLiteral("DatabaseFile")));
    RefreshFolderDB();
}

void TframePropertyDB::RefreshFolderDB()
{
    if (Connected()) {
        // Mode 2 means that files are kept on disk; any other mode is shown as kept in the
        // database. The transfers below test the same number.
        gbStorage->setTitle(QStringLiteral("   Режим хранения файлов: ")
                            + (GetArchiveToDiskMode() == 2 ? QStringLiteral(" На диске") : QStringLiteral(" В БД")));
    } else {
        setTitle(QStringLiteral("Параметры настройки базы данных"));
    }
    RefreshSizeBD();
}

void TframePropertyDB::RefreshSizeBD()
{
    const bool connected = Connected();
    pnSize->setVisible(connected);
    gbStorage->setVisible(connected);
    if (!connected)
        return;
    // The assignment below destroys the previous calculator, so its thread has to be finished
    // first. The call may block for as long as the current step of that thread takes.
    StopCalculator();
    // The folder is taken from the field as it stands, so a path typed but not yet saved is the
    // one measured.
    FSizeCalculator = std::make_unique<TSizeCalculator>(AdditionalConnections(), Edition, edFolder->text(),
                                                        ReadDatabaseSize);
    // The signal comes from the worker thread. With this page as the context object Qt queues the
    // call to the page's thread, where widgets may be changed.
    connect(FSizeCalculator.get(), &TSizeCalculator::DBSizeReady, this,
            [this](const QString& text, bool red, const QString& maximum) {
                edDBSize->setText(text);
                // The empty style sheet removes the red left by an earlier result.
                edDBSize->setStyleSheet(red ? QStringLiteral("color: red") : QString());
                edMaxSize->setText(maximum);
            });
    connect(FSizeCalculator.get(), &TSizeCalculator::FolderSizeReady, this,
            [this](const QString& text) { edFolderSize->setText(text); });
    FSizeCalculator->start();
}

void TframePropertyDB::WaitForSizes()
{
    if (!FSizeCalculator)
        return;
    // Waiting for the thread alone is not enough: its signals are still queued, and the edits
    // would keep their old texts. The transfers read those texts straight after this call.
    FSizeCalculator->wait();
    // The texts wait in the queue of this thread.
    QCoreApplication::sendPostedEvents(this);
    QCoreApplication::processEvents();
}

void TframePropertyDB::SaveDBParams()
{
    ParamStore()->SetPBNS(QStringLiteral("CurrentDB"), QStringLiteral("SQLSERVER"));
    ParamStore()->SetPBNS(QStringLiteral("DBFileFolder"), edFolder->text());
    // The tests run in this order so that the question appears only with an open connection and a
    // real change, for instance when the data link file was edited while the page was open. The
    // parameters are already stored by then, so a "no" loses nothing.
    if (Connected() && FConnectionRemember
        && FConnectionRemember->ConnectionChanged(QStringLiteral("SQLSERVER"),
                                                  ParamStore()->GetPBNS(QStringLiteral("DatabaseFile")))
        && MsgYesNo(QStringLiteral("Изменения вступят в силу только при следующем запуске.\rЗавершить работу с программой?"))
        && CloseProgram)
        CloseProgram();
}

// Shows the warning itself, so callers only have to stop on false.
bool TframePropertyDB::RequireCompact()
{
    if (HasPermission(QStringLiteral("COMPACT")))
        return true;
    MsgWarning(QString::fromUtf8(kNoCompactRight));
    return false;
}

void TframePropertyDB::btShrinkClick()
{
    if (!RequireCompact())
        return;
    RunShrink();
    // Starts a new calculation in the background; unlike the transfers, this does not wait for the
    // result.
    RefreshSizeBD();
}

bool TframePropertyDB::TransportDBToFile()
{
    // Used for the journal entry only: the configured folder or, when that is empty, the one
    // derived from the database file.
    QString folder = ParamStore()->GetPBNS(QStringLiteral("DBFileFolder"));
    if (folder.isEmpty())
        folder = GetFilesFolder(ParamStore()->GetPBNS(QStringLiteral("DatabaseFile")));
    bool ok = RequireCompact();
    if (ok) {
        // Kept before the work starts, because RefreshFolderDB() leads to both fields being
        // overwritten.
        const QString oldDBSize = edDBSize->text();
        const QString oldFolderSize = edFolderSize->text();
        // Files still kept in the database are transferred, and shrinking is offered to free their
        // space. When the mode is already "on disk", the archive maintenance runs instead, after a
        // question.
        if (GetArchiveToDiskMode() != 2) {
            RunTransfer(dfmBDToFile);
            if (MsgYesNo(QStringLiteral("Сжать БД для освобождения места?")))
                RunShrink();
        } else if (MsgYesNo(QStringLiteral("Начать процесс переноса файлов из БД на диск?"))) {
            RunArchiveMaintenance();
        }
        RefreshFolderDB();
        WaitForSizes();
        // The shown texts are compared, not the bytes: growth from 10200000 to 10400000 reads as
        // 10 MB both times and brings no message.
        if (edFolderSize->text() != oldFolderSize) {
            const QString sizes = oldDBSize + QStringLiteral("\r\nРазмер после переноса - ") + edDBSize->text();
            // The mode is read again after the work: 2 now means the transfer was completed,
            // anything else that it stopped part-way.
            if (GetArchiveToDiskMode() == 2) {
                MsgInfo(QStringLiteral("Файлы успешно перенесены на диск.\r\nРазмер до переноса - ") + sizes);
            } else {
                MsgInfo(QStringLiteral("Процесс переноса файлов на жесткий диск не завершен.\r\nРазмер до переноса - ")
                        + sizes);
                ok = false;
            }
        }
    }
    // Written on a refused permission too, with ok false, so the attempt is on record. An empty
    // Journal function switches the entry off.
    if (Journal)
        Journal(QStringLiteral("Осуществлен перенос БД на жесткий диск"), QStringLiteral("Перенос файлов на жесткий диск"),
                folder, ok);
    return ok;
}

bool TframePropertyDB::TransportFileToDB()
{
    bool ok = true;
    // Without the disk mode there is nothing to bring back, so this is settled before the
    // permission is asked for.
    if (GetArchiveToDiskMode() != 2) {
        MsgInfo(QStringLiteral("Все файлы хранятся в базе данных %1. Перенос файлов в базу данных невозможен.")
                    .arg(QStringLiteral("ПО \"Талв\"")));
        ok = false;
    } else if (!RequireCompact()) {
        ok = false;
    } else {
        const QString oldDBSize = edDBSize->text();
        RunTransfer(dfmFileToBD);
        // Lets events left over from the transfer window be handled before the sizes are
        // calculated anew.
        QApplication::processEvents();
        RefreshFolderDB();
        WaitForSizes();
        const QString sizes = oldDBSize + QStringLiteral("\r\nРазмер после переноса - ") + edDBSize->text();
        // The reverse of the test in TransportDBToFile(): here success means that the mode is no
        // longer 2.
        if (GetArchiveToDiskMode() != 2) {
            MsgInfo(QStringLiteral("Файлы успешно перенесены в базу данных.\r\nРазмер до переноса - ") + sizes);
        } else {
            MsgInfo(QStringLiteral("Процесс переноса файлов в базу данных не завершен.\r\nРазмер до переноса - ") + sizes);
            ok = false;
        }
    }
    // All three branches end here, the two refusals included. The new value is empty, since no
    // folder is the target of this direction.
    if (Journal)
        Journal(QStringLiteral("Осуществлен перенос файлов с диска в БД"), QStringLiteral("Перенос файлов с диска в БД"),
                QString(), ok);
    return ok;
}
