#pragma once

#include <QByteArray>

// The schema COVERING_LETTER of the covering letter "WINF.XML" in every
// direction: the letter the workstation writes exactly, what the depository
// and the recipient add optional.
QByteArray CoveringLetterSchema();
