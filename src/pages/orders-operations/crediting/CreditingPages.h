#pragma once

#include "editing/window/OrderViewClass.h"
#include "editing/window/PageDescription.h"

#include <span>

class TOrderEditorFactory;

// The descriptions of the crediting and debiting orders' format versions 1
// to 3: the bases "35_base" (orders 35, 35/1, 37) and "36_base" (36, 38,
// 38/1) with their version-2 bases "35_base2" and "36_base2", each version a
// delta over the one it grows from.
TPageDescription CreditingDescription(const QString& id);
// The descriptions of the later versions this unit adds over the pages of
// Order35Pages and Order36Pages: "35_11", "37_11", "36_12", "36_13", "38_4"
// and "38_5".
TPageDescription NewestCreditingDescription(const QString& id);

// A row of the registration table: the identifier, the page class and the
// class it grows from, and how the page class is made.
struct TCreditingRegistration
{
    const char* id;
    const char* pageClass;
    const char* base;
    TOrderViewClass (*page)(const char* id);
};
// The identifiers of both families this unit registers (the versions 4 to 10
// are registered by Order35Pages and Order36Pages).
std::span<const TCreditingRegistration> CreditingRegistrations();
// Registers every row of the table, once each.
void RegisterCreditingPages(TOrderEditorFactory& registry);
