#pragma once

#include <QString>

struct TConnectionParams;

// Why the connection to the database server could not be opened, in words the
// user can act on. The driver's own text is technical, English and the same for
// very different causes; the cause is found again by one attempt of libpq's own:
// the SQLSTATE of the server's refusal where the server answered, and otherwise a
// look at the address (the socket folder and its sockets, the host name).

enum class TConnectFailure {
    Other,          // none of these: only the driver's text says why
    NoServer,       // nothing answers at the address: no server runs there
    WrongAddress,   // no such host or socket folder, or the server there has another port
    AccessDenied,   // the server refused the login: no such role, a wrong password, not allowed
    NoDatabase,     // the server has no database of that name
    ServerNotReady, // the server is starting up or shutting down
};

struct TConnectDiagnosis
{
    TConnectFailure failure = TConnectFailure::Other;
    // One Russian sentence naming what failed (the host, port, database or role).
    QString reason;
};

// The failure a SQLSTATE of the server's refusal of a connection means (Other for
// an empty or unknown one).
TConnectFailure ConnectFailureOfSqlState(const QString& sqlState);
// The SQLSTATE in libpq's verbose connection message ("FATAL:  3D000: ..."),
// whatever the language of the message; empty when there is none.
QString SqlStateOfConnectMessage(const QString& message);

// Tries the connection with these settings once more and finds why it fails.
TConnectDiagnosis DiagnoseConnectFailure(const TConnectionParams& params);

// The line put before the explanation: the server does not answer at all, or it
// answers but refuses this login; nothing for other failures.
QString ConnectFailurePrefix(TConnectFailure failure);
// What the user is shown: the prefix line, the reason and where the settings are
// (the data-link file); the driver's text goes under "Подробнее".
QString ConnectFailureText(const TConnectDiagnosis& diagnosis, const QString& udlFileName);
