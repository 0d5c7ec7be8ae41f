/*
 * Stands in for the application's flasher from construction to destruction and logs start and stop
 * requests in call order; nested instances must be destroyed in reverse order, so that each puts
 * back the pointer it replaced.
 */
#pragma once

#include "documents/ports/AppFlasher.h"

#include <QStringList>

// Records "start" (or "start beep") and "stop".
class FakeAppFlasher final : public IAppFlasher
{
public:
    FakeAppFlasher() : m_previous(SetAppFlasher(this)) {}
    ~FakeAppFlasher() override { SetAppFlasher(m_previous); }

    void StartAppFlasher(bool beep) override { calls << (beep ? QStringLiteral("start beep") : QStringLiteral("start")); }
    void StopAppFlasher() override { calls << QStringLiteral("stop"); }

    QStringList calls;

private:
    IAppFlasher* m_previous;
};
