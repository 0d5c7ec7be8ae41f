#pragma once

#include "core/data/DU.h"

#include <QSqlDatabase>

// The calling thread's data module on a test's connection while it lives:
// the code under test finds it in DU as it finds the program's own.
class ScopedThreadModule
{
public:
    explicit ScopedThreadModule(const QSqlDatabase& connection) : m_du(connection)
    {
        m_du.CreateDBObjects();
        DU = &m_du;
    }
    ~ScopedThreadModule() { DU = nullptr; }
    ScopedThreadModule(const ScopedThreadModule&) = delete;
    ScopedThreadModule& operator=(const ScopedThreadModule&) = delete;

private:
    TDU m_du;
};
