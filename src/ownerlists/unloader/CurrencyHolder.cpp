/*
 * Keeps one currency code for the process, with a separate flag so that even an empty code can
 * count as set.
 */
#include "ownerlists/unloader/CurrencyHolder.h"

void TCurrencyHolder::SetCurrencyCode(const QString& code)
{
    FCurrencyCode = code;
    FInitialized = true;
}

void TCurrencyHolder::Clear()
{
    FCurrencyCode.clear();
    FInitialized = false;
}

TCurrencyHolder& GetCurrencyHolder()
{
    static TCurrencyHolder holder;
    return holder;
}
