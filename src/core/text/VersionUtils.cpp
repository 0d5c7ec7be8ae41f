/*
 * Splits a version text at its first point and does arithmetic on the two halves as integers.
 * CompareVersions and PreviousVersion build on VersionMajor and VersionMinor, so both throw on a
 * text without a numeric major, while a bad minor just counts as 0.
 */
#include "core/text/VersionUtils.h"

#include "core/Exceptions.h"

int VersionMajor(const QString& version)
{
    const QString head = version.section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    const int major = head.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" is not a valid integer value").arg(head));
    return major;
}

int VersionMinor(const QString& version)
{
    const int dot = version.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    bool ok = false;
    const int minor = version.mid(dot + 1).toInt(&ok);
    return ok ? minor : 0;
}

int CompareVersions(const QString& a, const QString& b)
{
    const int majorA = VersionMajor(a), majorB = VersionMajor(b);
    if (majorA != majorB)
        return majorA > majorB ? 1 : -1;
    // Minors compare as numbers, so "1.10" ranks above "1.9", and "2" equals "2.0".
    const int minorA = VersionMinor(a), minorB = VersionMinor(b);
    if (minorA != minorB)
        return minorA > minorB ? 1 : -1;
    return 0;
}

QString PreviousVersion(const QString& version, bool majorsOnly)
{
    int major = VersionMajor(version);
    int minor = majorsOnly ? 0 : VersionMinor(version);
    if (minor < 1)
        --major;
    else
        --minor;
    // A minor of 0 is dropped: "2.1" becomes "2", then "1".
    QString result = QString::number(major);
    if (minor >= 1)
        result += QLatin1Char('.') + QString::number(minor);
    return result;
}
