#pragma once

#include "documents/ports/UnloaderRegistry.h"

// No unloader for any descriptor: no body is copied through one, and
// documents are numbered from ORDER_NUM. Installs itself for its life.
class NoUnloaders final : public IUnloaderRegistry
{
public:
    NoUnloaders() : m_previous(SetUnloaderRegistry(this)) {}
    ~NoUnloaders() override { SetUnloaderRegistry(m_previous); }
    bool FindByOrderType(int, int) override { return false; }
    bool CopyBody(int, int, int, int) override { return false; }
    QString GetCounterName(int) override { return QStringLiteral("ORDER_NUM"); }

private:
    IUnloaderRegistry* m_previous;
};
