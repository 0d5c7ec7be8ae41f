#pragma once

#include "documents/ports/ImportFromRTS.h"

// Installs itself for its life and counts the dialogs shown.
class FakeImportFromRTS final : public IImportFromRTS
{
public:
    FakeImportFromRTS() : m_previous(SetImportFromRTS(this)) {}
    ~FakeImportFromRTS() override { SetImportFromRTS(m_previous); }

    void ShowImportFromRTSDialog() override { ++shown; }

    int shown = 0;

private:
    IImportFromRTS* m_previous;
};
