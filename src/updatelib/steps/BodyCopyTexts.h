#pragma once

#include <QString>

// The copy statements of order bodies that the version steps store under their
// own names (not from the statement catalog); empty for any other statement.
QString KnownBodyCopyText(const QString& sqlId);
