/*
 * Joins a client code and a row id into one bounded string, shortening the code and never the id.
 */
#include "ownerlists/model/ShareholderCodes.h"

QString AppendIdToCode(const QString& code, int id)
{
    // For id 12345 the code keeps 19 - 5 = 14 characters, so with "_" the result is at most 20.
    const QString digits = QString::number(id);
    return QStringLiteral("%1_%2").arg(code.left(std::max<qsizetype>(0, 19 - digits.size())), digits);
}
