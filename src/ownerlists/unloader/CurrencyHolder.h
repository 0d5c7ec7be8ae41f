#pragma once

#include <QString>

// The currency of the owner list being loaded: the first currency code of a
// shareholder's currency requisites met in the file, carried to the end of
// the load, where it becomes the document's currency. Emptied at the start
// of every load; one per process, main thread only.
class TCurrencyHolder
{
public:
    const QString& CurrencyCode() const { return FCurrencyCode; }
    bool Initialized() const { return FInitialized; }
    // Sets the code and marks the holder as set.
    void SetCurrencyCode(const QString& code);
    // Empty and not set, as at the start of a load.
    void Clear();

private:
    QString FCurrencyCode;
    bool FInitialized = false;
};

// The process's holder, made on first use.
TCurrencyHolder& GetCurrencyHolder();
