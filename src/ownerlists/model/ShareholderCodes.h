#pragma once

#include <QString>

// The code cut so that it, "_" and the id make at most 20 characters:
// "<code>_<id>" (client codes made unique by the row id).
QString AppendIdToCode(const QString& code, int id);
