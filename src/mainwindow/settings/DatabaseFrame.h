#pragma once

#include "documents/reference/DatabaseServer.h"
#include "mainwindow/settings/ArchiveTransfer.h"

#include <QGroupBox>
#include <QThread>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TConnectionCollection;

// "%d MБ" (the M Latin, the Б Cyrillic).
QString MBText(qint64 mb);
// The texts of the database size: the size, whether it is at or above the
// edition's recommended maximum (never for an edition without a limit), and
// the maximum or "Не ограничен".
struct TDBSizeTexts
{
    QString size;
    bool red = false;
    QString maximum;
};
TDBSizeTexts DBSizeTexts(TDBSupportInMaxSize edition, int sizeMB);
// The folder size in MB of 1,000,000 bytes, rounded.
QString FolderSizeText(qint64 bytes);

// What the database page remembers of the connection when it opens, to tell
// whether the user changed it meanwhile.
class TConnectionRemember
{
public:
    // The values of CurrentDB and DatabaseFile, and the data-link file's time now.
    TConnectionRemember(const QString& currentDB, const QString& accessFileName);

    // The data-link file's last-write time in milliseconds; 0 when it does not exist.
    static qint64 DataLinkFileTime();
    // True when CurrentDB changed, or the server's data-link file was written since (to the millisecond).
    bool ConnectionChanged(const QString& currentDB, const QString& databaseFile) const;

private:
    qint64 FFileTime = 0;
    QString FAccessFileName;
    QString FCurrentDB;
};

// The size calculation of the database page on a connection of its own:
// every text goes to the frame's thread by a queued signal.
class TSizeCalculator : public QThread
{
    Q_OBJECT

public:
    TSizeCalculator(TConnectionCollection* connections, TDBSupportInMaxSize edition, const QString& folder,
                    std::function<int(const QSqlDatabase&)> readSize);

signals:
    void DBSizeReady(const QString& text, bool red, const QString& maximum);
    void FolderSizeReady(const QString& text);

protected:
    void run() override;

private:
    TConnectionCollection* FConnections;
    TDBSupportInMaxSize FDBSupportInMaxSize;
    QString FFolder;
    std::function<int(const QSqlDatabase&)> FReadSize;
    int FDBSize = 0;
};

// The database page: the connection, the database size, where stored file
// bodies are kept and their transfers, and the shrink.
class TframePropertyDB : public QGroupBox
{
    Q_OBJECT

public:
    explicit TframePropertyDB(QWidget* parent = nullptr);
    ~TframePropertyDB() override;

    void LoadDBParams();
    void SaveDBParams();
    void RefreshFolderDB();
    void RefreshSizeBD();
    // Waits until the running size calculation has handed over its texts.
    void WaitForSizes();
    bool TransportDBToFile();
    bool TransportFileToDB();
    void btShrinkClick();

    // What the buttons open and how the program closes (tests give theirs),
    // the edition and the size reader of the calculation.
    std::function<void(TDirectionFileMove)> RunTransfer;
    std::function<void()> RunShrink;
    std::function<void()> CloseProgram;
    TDBSupportInMaxSize Edition;
    std::function<int(const QSqlDatabase&)> ReadDatabaseSize;
    // A transfer done or refused, for the administrator journal.
    std::function<void(const QString& description, const QString& object, const QString& newValue, bool ok)> Journal;

    QPushButton* btHelp = nullptr;
    QPushButton* btConnection = nullptr;
    QWidget* pnSize = nullptr;
    QLineEdit* edDBSize = nullptr;
    QLineEdit* edMaxSize = nullptr;
    QGroupBox* gbStorage = nullptr;
    QLineEdit* edFolderSize = nullptr;
    QLineEdit* edFolder = nullptr;
    QPushButton* btFileToDB = nullptr;
    QPushButton* btDBToFile = nullptr;
    QPushButton* btShrink = nullptr;

private:
    bool Connected() const;
    bool RequireCompact();
    void StopCalculator();

    std::unique_ptr<TConnectionRemember> FConnectionRemember;
    std::unique_ptr<TSizeCalculator> FSizeCalculator;
};
