#pragma once

#include <QString>

// True when the mail's sender is the depository: the address equals
// KVBAddress, or one of the ";"-separated AddKVBAddress (each trimmed of
// blanks), letter case ignored.
bool IsDepositorySender(const QString& Address, const QString& KVBAddress, const QString& AddKVBAddress);
