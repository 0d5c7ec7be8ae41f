#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QTreeWidget;
class QPushButton;

// One running session of the crypto facade: its certificate's subject, key id and algorithm.
struct TCryptoSessionRow
{
    QString subject;
    QString keyId;
    QString algorithm;
};

// What the sessions window asks of the crypto facade.
class ICryptoSessions
{
public:
    virtual ~ICryptoSessions() = default;
    // The running sessions; none while the crypto library is not initialised.
    virtual QList<TCryptoSessionRow> Sessions() = 0;
    // Stops session index, or every session for -1.
    virtual void Stop(int index) = 0;
    // Initialises the crypto library, warnings shown, reloading it.
    virtual void Initialize() = 0;
};

// The facade's sessions (TCryptoManager).
ICryptoSessions& FacadeCryptoSessions();

// " Криптосессии": the list of running sessions with "Остановить" and
// "Инициализировать".
class TfrmCryptoSessions : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCryptoSessions(ICryptoSessions& sessions, QWidget* parent = nullptr);

    // Shows the window over the facade's sessions modally.
    static void Execute(QWidget* parent = nullptr);

    // The selected session stops; with none selected all stop, after a
    // question when there are two; nothing on an empty list.
    void btStopClick();
    void btInitClick();
    void Fill();

    QTreeWidget* lvSessions = nullptr;
    QPushButton* btStop = nullptr;
    QPushButton* btInit = nullptr;
    QPushButton* btClose = nullptr;

private:
    ICryptoSessions& FSessions;
};
