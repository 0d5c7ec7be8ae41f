/*
 * Builds the texts shown or sent for unhandled exceptions and decides which exceptions count. The
 * three functions are independent of each other and keep no state; FormatInternalErrorReport reads
 * the database only through an open connection.
 */
#include "exchange/background/ErrorReportTexts.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/log/ZeltLogUtil.h"
#include "core/settings/SystemFoldersLib.h"
#include "crypto/VCertErrors.h"
#include "documents/reference/DatabaseServer.h"

#include <array>

namespace {

struct TKnownText
{
    const char* pattern;
    const char* explanation;
};

// Searched in this order; the first whose text occurs (letter case counts) wins.
constexpr std::array<TKnownText, 4> kKnownTexts{{
    {"is not a valid date", "Дата указана неверно"},
    {"A connection with the server could not be established", "Необходимо активировать ПО \"Лиснар\"."},
    {"Not Found (404)", "Некорректно задан url-адрес для соединения"},
    {"LisnaronError (555)", "Задан пустой url-адрес для соединения"},
}};

} // namespace

QString FormatExceptionForReport(const std::exception& e)
{
    // The program's own exceptions carry their text as a QString; others are read from what() as
    // UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&e);
    QString message = own ? own->message() : QString::fromUtf8(e.what());
    message.replace(QLatin1Char('\''), QLatin1Char('"'));
    // For "'32.13.2024' is not a valid date" the result is the explanation, the message with
    // double quotes and the class name, in three lines.
    for (const TKnownText& known : kKnownTexts)
        if (message.contains(QString::fromUtf8(known.pattern), Qt::CaseSensitive))
            return QString::fromUtf8(known.explanation) + QLatin1Char('\r') + message + QLatin1Char('\r')
                   + ExceptionClassName(e);
    return message;
}

bool ShouldReportException(const std::exception& e)
{
    if (dynamic_cast<const ENoPermission*>(&e))
        return false;
    if (const auto* cert = dynamic_cast<const EVCertError*>(&e))
        return !cert->NeverMind();
    return true;
}

QString FormatInternalErrorReport(const QString& text)
{
    QString databaseLine;
    QString serverLine;
    // A closed connection skips both queries but keeps the separators, so the number of added
    // lines does not change.
    if (DU != nullptr && DU->prior().isOpen()) {
        databaseLine = QStringLiteral("Версия базы данных %1")
                           .arg(GetControlVar(QStringLiteral("SYS"), QStringLiteral("SCHEMA_VERSION")));
        serverLine = GetDBMSCaption();
    }
    const QChar cr(QLatin1Char('\r'));
    return text + cr + QString(29, QLatin1Char('=')) + cr + GetAppVersionText() + cr + databaseLine + cr + serverLine;
}
