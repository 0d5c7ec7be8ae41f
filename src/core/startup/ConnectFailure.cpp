/*
 * Explains a failed PostgreSQL login by trying it again directly through libpq and classifying
 * what comes back. DiagnoseConnectFailure drives this: attemptConnection returns a plain snapshot
 * of the try, the SQLSTATE is cut out of its message and mapped to a category, and the socket
 * folder or host name is examined only when the server gave neither a code nor a password request.
 * ConnectFailureText then turns the diagnosis into the text for the user. The functions keep no
 * state between calls, so each diagnosis stands on its own.
 */
#include "core/startup/ConnectFailure.h"

#include "core/data/ConnectionCollection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace {

// Where libpq looks for the server's socket when the settings name no host.
const QString kDefaultSocketFolder = QStringLiteral("/var/run/postgresql");

// What one attempt of libpq's own found out.
struct TAttempt
{
    bool connected = false;
    bool needsPassword = false;
    QString message; // verbose: the server's refusal carries its SQLSTATE
    QString host;    // the host or socket folder tried
    QString port;
};

// Makes the try with libpq's non-blocking calls so that the waiting can be limited here. The
// options in params are not passed on; the deadline below is the limit. The connection is closed
// again in every case, and only copied texts and flags leave the function.
TAttempt attemptConnection(const TConnectionParams& params)
{
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    // An empty setting is left out, so libpq uses its own default for it. A negative port, which
    // ConnectionParamsFromUdl sets when the file holds no number, counts as empty too.
    auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            keys.emplace_back(key);
            values.push_back(value.toUtf8());
        }
    };
    add("host", params.host);
    add("port", params.port >= 0 ? QString::number(params.port) : QString());
    add("dbname", params.database);
    add("user", params.user);
    add("password", params.password);
    // These arrays only borrow the bytes held in keys and values, so they are filled after the
    // last add, and both vectors must live until the connection has been started. libpq finds the
    // end of the lists by the closing null pointers.
    std::vector<const char*> k;
    std::vector<const char*> v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);

    TAttempt attempt;
    attempt.host = params.host;
    attempt.port = params.port >= 0 ? QString::number(params.port) : QString();
    PGconn* conn = PQconnectStartParams(k.data(), v.data(), 0);
    // Null means libpq could not even allocate the connection object; the attempt then carries
    // just the host and port from the settings.
    if (!conn)
        return attempt;
    // Set before polling, because the refusal is put into words while it is being received.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    // A server that does not answer must not keep the user waiting long.
    QDeadlineTimer deadline(10000);
    // libpq's protocol asks the caller to wait for a writable socket first, before any
    // PQconnectPoll. A connection that is already bad skips the loop.
    PostgresPollingStatusType status =
        PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (status == PGRES_POLLING_READING || status == PGRES_POLLING_WRITING) {
        pollfd fd = {};
        // Asked for anew in each round, since libpq may change sockets while it goes through
        // several addresses.
        fd.fd = PQsocket(conn);
        fd.events = status == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        // The deadline covers the whole attempt, not each wait: after 3 s spent, poll gets the
        // remaining 7000 ms. A timeout or a poll error leaves the loop with the connection
        // unfinished, which counts as not connected below.
        if (fd.fd < 0 || ::poll(&fd, 1, int(deadline.remainingTime())) <= 0)
            break;
        status = PQconnectPoll(conn);
    }
    attempt.connected = PQstatus(conn) == CONNECTION_OK;
    // Kept as a separate flag because a missing password is noticed by libpq itself, and its
    // message then has no SQLSTATE.
    attempt.needsPassword = PQconnectionNeedsPassword(conn) != 0;
    attempt.message = QString::fromLocal8Bit(PQerrorMessage(conn));
    // What libpq really used replaces the settings' values, so defaults it filled in are known to
    // lookAtAddress.
    if (const char* host = PQhost(conn); host && *host)
        attempt.host = QString::fromLocal8Bit(host);
    if (const char* port = PQport(conn); port && *port)
        attempt.port = QString::fromLocal8Bit(port);
    // Frees the connection together with the strings PQhost, PQport and PQerrorMessage point to,
    // so it must come after the last of them is copied.
    PQfinish(conn);
    return attempt;
}

bool hostResolves(const QString& host)
{
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (found)
        ::freeaddrinfo(found);
    return rc == 0;
}

// The ports of the servers whose sockets lie in the folder.
QStringList socketPorts(const QString& folder)
{
    // ".s.PGSQL.5432" yields "5432"; the end anchor keeps out the lock file ".s.PGSQL.5432.lock"
    // beside it.
    static const QRegularExpression name(QStringLiteral("^\\.s\\.PGSQL\\.(\\d+)$"));
    QStringList ports;
    // Sockets are listed only with the System filter, and names starting with a dot only with
    // Hidden; without either the list would be empty.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QRegularExpressionMatch m = name.match(it.fileName());
        if (m.hasMatch())
            ports << m.captured(1);
    }
    ports.sort();
    return ports;
}

// Nothing answered: what the address itself shows.
TConnectDiagnosis lookAtAddress(const QString& host, const QString& port)
{
    const QString shownPort = port.isEmpty() ? QStringLiteral("5432") : port;
    // As in libpq, a host beginning with "/" is a socket folder, not a network name.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/'))) {
        const QString folder = host.isEmpty() ? kDefaultSocketFolder : host;
        if (!QDir(folder).exists())
            return {TConnectFailure::WrongAddress,
                    QStringLiteral("Папки «%1», в которой должен быть сокет сервера базы данных, нет: неверно указан "
                                   "сервер (Data Source).")
                        .arg(folder)};
        const QStringList ports = socketPorts(folder);
        // The wanted port is checked before the others. With port 5433 set and only
        // ".s.PGSQL.5432" present, this test fails and the next one reports a wrong port, naming
        // 5432.
        if (ports.contains(shownPort))
            return {TConnectFailure::NoServer,
                    QStringLiteral("Сервер базы данных в папке «%1» (порт %2) не принимает подключения: возможно, он "
                                   "остановлен.")
                        .arg(folder, shownPort)};
        if (!ports.isEmpty())
            return {TConnectFailure::WrongAddress,
                    QStringLiteral("Неверно указан порт (Port): в папке «%1» работает сервер базы данных на порту %2, "
                                   "а указан порт %3.")
                        .arg(folder, ports.join(QStringLiteral(", ")), shownPort)};
        return {TConnectFailure::NoServer,
                QStringLiteral("Сервер базы данных не запущен: в папке «%1» нет его сокета (порт %2).").arg(folder, shownPort)};
    }
    // A name that cannot be resolved is surely an address problem. Once it resolves, silence fits
    // a stopped server as well as a wrong port, so the last message names both.
    if (!hostResolves(host))
        return {TConnectFailure::WrongAddress,
                QStringLiteral("Узел «%1» не найден: неверно указан сервер (Data Source).").arg(host)};
    return {TConnectFailure::NoServer,
            QStringLiteral("Сервер базы данных на узле «%1» не отвечает на порту %2: сервер не запущен, или неверно "
                           "указаны узел или порт (Data Source, Port).")
                .arg(host, shownPort)};
}

} // namespace

TConnectFailure ConnectFailureOfSqlState(const QString& sqlState)
{
    // Three codes share one category; DiagnoseConnectFailure looks at the code again to word each
    // differently.
    if (sqlState == QLatin1String("28000") || sqlState == QLatin1String("28P01") || sqlState == QLatin1String("42501"))
        return TConnectFailure::AccessDenied;
    if (sqlState == QLatin1String("3D000"))
        return TConnectFailure::NoDatabase;
    if (sqlState == QLatin1String("57P03"))
        return TConnectFailure::ServerNotReady;
    return TConnectFailure::Other;
}

QString SqlStateOfConnectMessage(const QString& message)
{
    // The severity comes before it ("FATAL:", "ВАЖНО:"), the text after it; a code
    // always has a digit, which sets it apart from a severity word.
    static const QRegularExpression code(QStringLiteral("(?:^|\\s)([0-9A-Z]{5}):\\s"));
    // In "FATAL:  28P01: ..." the first match is "FATAL", skipped for having no digit, and the
    // second is "28P01". Each match uses up one blank on either side, so finding both relies on
    // the two blanks libpq writes after the severity.
    for (QRegularExpressionMatchIterator it = code.globalMatch(message); it.hasNext();) {
        const QString state = it.next().captured(1);
        if (std::any_of(state.begin(), state.end(), [](QChar c) { return c.isDigit(); }))
            return state;
    }
    return QString();
}

TConnectDiagnosis DiagnoseConnectFailure(const TConnectionParams& params)
{
    const TAttempt attempt = attemptConnection(params);
    if (attempt.connected)
        return {TConnectFailure::Other,
                QStringLiteral("Подключение не удалось, но следующая попытка прошла: запустите программу снова.")};
    const QString sqlState = SqlStateOfConnectMessage(attempt.message);
    const QString user = params.user;
    switch (ConnectFailureOfSqlState(sqlState)) {
    case TConnectFailure::AccessDenied:
        if (sqlState == QLatin1String("28P01"))
            return {TConnectFailure::AccessDenied,
                    QStringLiteral("Сервер базы данных отклонил пароль пользователя «%1».").arg(user)};
        if (sqlState == QLatin1String("42501"))
            return {TConnectFailure::AccessDenied,
                    QStringLiteral("У пользователя «%1» нет права подключения к базе данных «%2».").arg(user, params.database)};
        return {TConnectFailure::AccessDenied,
                QStringLiteral("Сервер базы данных не впускает пользователя «%1»: такой роли на сервере нет, или её вход "
                               "не разрешён настройками сервера (pg_hba.conf).")
                    .arg(user)};
    case TConnectFailure::NoDatabase:
        return {TConnectFailure::NoDatabase,
                QStringLiteral("На сервере нет базы данных «%1» (Initial Catalog). Укажите существующую или создайте "
                               "пустую (createdb %1): при первом запуске программа сама создаст в ней свои таблицы.")
                    .arg(params.database)};
    case TConnectFailure::ServerNotReady:
        return {TConnectFailure::ServerNotReady,
                QStringLiteral("Сервер базы данных запускается или останавливается и пока не принимает подключения: "
                               "запустите программу немного позже.")};
    default: break;
    }
    // The server answered with a code that has no category, so the address is right and must not
    // be blamed.
    if (!sqlState.isEmpty())
        return {TConnectFailure::Other,
                QStringLiteral("Сервер базы данных отказал в подключении (код %1).").arg(sqlState)};
    // Tested before the address, because a server that asks for a password is plainly running.
    if (attempt.needsPassword)
        return {TConnectFailure::AccessDenied,
                QStringLiteral("Сервер базы данных требует пароль пользователя «%1», а он не указан.").arg(user)};
    return lookAtAddress(attempt.host, attempt.port);
}

QString ConnectFailurePrefix(TConnectFailure failure)
{
    switch (failure) {
    case TConnectFailure::NoServer:
    case TConnectFailure::WrongAddress:
    case TConnectFailure::NoDatabase:
    case TConnectFailure::ServerNotReady:
        return QStringLiteral("Отсутствует доступ к источнику данных. Обратитесь к администратору\r");
    case TConnectFailure::AccessDenied:
        return QStringLiteral("Отсутствуют права доступа к источнику данных. Обратитесь к администратору\r");
    case TConnectFailure::Other: break;
    }
    // With no prefix for Other, ConnectFailureText starts directly with the reason.
    return QString();
}

QString ConnectFailureText(const TConnectDiagnosis& diagnosis, const QString& udlFileName)
{
    // A diagnosis without a reason, such as a default-constructed one, still gives a full
    // sentence.
    const QString reason =
        diagnosis.reason.isEmpty() ? QStringLiteral("Не удалось подключиться к серверу базы данных.") : diagnosis.reason;
    return ConnectFailurePrefix(diagnosis.failure) + reason
           + QStringLiteral("\rПараметры подключения записаны в файле «%1».").arg(udlFileName);
}
