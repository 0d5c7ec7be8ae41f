#pragma once

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

// Raises the failure of a port that the program has not installed, naming
// the part of the program that is missing.
[[noreturn]] inline void RaiseMissingPart(const char* part)
{
    throw Exception(QString::fromUtf8(part) + QStringLiteral(" не подключено к программе"));
}

// Defines the getter and the setter of a port whose stand-in is Missing.
#define ZELT_DEFINE_PORT(Interface, Missing, Getter, Setter)                                                   \
    namespace {                                                                                                \
    Missing g##Getter##Missing;                                                                                \
    TPortSlot<Interface> g##Getter##Slot(g##Getter##Missing);                                                  \
    }                                                                                                          \
    Interface& Getter()                                                                                        \
    {                                                                                                          \
        return g##Getter##Slot.Get();                                                                          \
    }                                                                                                          \
    Interface* Setter(Interface* implementation)                                                               \
    {                                                                                                          \
        return g##Getter##Slot.Set(implementation);                                                            \
    }
