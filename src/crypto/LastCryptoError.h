#pragma once

#include <QString>

// The text of the calling thread's last failed provider call, for failure
// reports that name why the crypto provider refused. A checked call that
// succeeds forgets it.

// Notes the result of a checked provider call: a failure's text, or nothing for 0.
void NoteProviderResult(quint32 code, const QString& text);
// The calling thread's last provider failure text; empty after a success.
QString LastCryptoErrorText();
