#pragma once

#include <QString>
#include <QVariantList>

// One trace line of the crypto wrapper: the format filled with the arguments
// (FormatText) goes to the shared trace, category "VCERT".
void VcertTrace(int level, const QString& format, const QVariantList& args = {});
// The level of the wrapper's ordinary trace lines.
inline constexpr int VcertTraceLevel = 5;
