#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;
class TAdmObject;

// One row of the administrator journal (table adm_actions) being prepared. A
// record can be reused: set the fields, Write, change what differs, Write again;
// Clear resets all.
//
// Rows are written on the journal's own connection, one additional connection
// (AdditionalConnections()) taken by the first Write of the process and shared by
// every record; it is given back when the last record alive is destroyed. Journal
// rows therefore stay when the main connection rolls its transaction back.
class TAdmAction
{
public:
    // The values are cut to this many characters.
    static constexpr int MaxValueLength = 120;

    // A cleared record.
    TAdmAction();
    // The last record alive gives the journal connection back.
    ~TAdmAction();
    TAdmAction(const TAdmAction&) = delete;
    TAdmAction& operator=(const TAdmAction&) = delete;

    // TypeID and ActionID -1, texts and values empty, result "Y".
    void Clear();
    // Writes the record as one row when TypeID is above 0 (nothing otherwise); the
    // row's aa_id becomes ActionID. The database error passes on.
    void Write();
    // Fills the record from the subject (its AssignTo).
    void Assign(const TAdmObject& subject);

    int TypeID() const { return FTypeID; }
    void SetTypeID(int typeId) { FTypeID = typeId; }
    // aa_id of the last row written; -1 after Clear.
    int ActionID() const { return FActionID; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& description) { FDescription = description; }
    const QString& ActionObject() const { return FActionObject; }
    void SetActionObject(const QString& object) { FActionObject = object; }
    const QString& OldValue() const { return FOldValue; }
    // Keeps the first 120 characters.
    void SetOldValue(const QString& value);
    const QString& NewValue() const { return FNewValue; }
    // Keeps the first 120 characters.
    void SetNewValue(const QString& value);
    // "Y" success, "N" failure.
    const QString& ActionResult() const { return FActionResult; }
    void SetActionResult(const QString& result) { FActionResult = result; }

    // "UserName" of the program's settings store, read once per process.
    static QString CurrentUser();
    // "ComputerName" of the program's settings store, read once per process.
    static QString ComputerName();
    // The client address (ChooseClientAddress over the journal connection's
    // inet_client_addr() and the local addresses), found once per process.
    static QString IPAddress();
    // The journal connection, taken when needed.
    static QSqlDatabase DbConnection();

    // The records alive in the process.
    static int LiveCount();
    // Forgets the cached user, computer and address (a new session in tests).
    static void ResetCachedIdentity();

private:
    int FTypeID = -1;
    int FActionID = -1;
    QString FDescription;
    QString FActionObject;
    QString FOldValue;
    QString FNewValue;
    QString FActionResult = QStringLiteral("Y");
};

// The client address the journal records: the server's answer when it is a dotted
// IPv4 address other than "127.0.0.1"; else the first local IPv4 address that is not
// "127.0.0.1" (the last one when all are); with no local address the server's answer.
QString ChooseClientAddress(const QString& serverAnswer, const QStringList& localAddresses);
// The workstation's IPv4 addresses in the order the network stack lists them.
QStringList LocalIPv4Addresses();
