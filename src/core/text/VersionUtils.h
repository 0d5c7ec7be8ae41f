#pragma once

#include <QString>

// Schema version texts "N" or "N.M": a major number and an optional minor one.

// The integer before the first "." (or of the whole text); throws EConvertError
// when that is not a number.
int VersionMajor(const QString& version);
// The integer after the first "."; 0 when there is no point or it is not a number.
int VersionMinor(const QString& version);
// 1 when a is higher than b, -1 when lower, 0 when equal (majors first, then minors as numbers).
int CompareVersions(const QString& a, const QString& b);
// The version one step below: minor - 1, or major - 1 once the minor is spent
// (always major - 1 when majorsOnly is set).
QString PreviousVersion(const QString& version, bool majorsOnly);
