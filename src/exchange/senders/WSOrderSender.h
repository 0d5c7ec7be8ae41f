#pragma once

#include "exchange/senders/DocSenders.h"

// Uploads each package, unencrypted, to the depository's web service through
// the calling thread's client; each upload has its own attempts.
class TWSOrderSender : public TOrderSender
{
public:
    TWSOrderSender();

    // No settings of its own.
    void PermanentSaveParams() override {}
    void Sending(const QStringList& Files) override;
    bool HandsOverAtOnce() const override { return true; }
};
