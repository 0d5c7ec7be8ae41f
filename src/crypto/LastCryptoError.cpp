/*
 * Keeps one error text per thread, so threads don't overwrite each other's.
 */
#include "crypto/LastCryptoError.h"

namespace {

thread_local QString t_lastError;

} // namespace

void NoteProviderResult(quint32 code, const QString& text)
{
    if (code == 0)
        t_lastError.clear();
    else
        t_lastError = text;
}

QString LastCryptoErrorText() { return t_lastError; }
