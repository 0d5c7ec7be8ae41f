#pragma once

#include <QStringList>

// The participants that are no longer registrars: their persons rows lose the
// registrar flag.

// The participant codes, in alphabetical order.
QStringList FormerRegistrarCodes();

// Sets is_registrator = 'N' on the persons row of each code where it is 'Y';
// every other row keeps its flag.
void WithdrawRegistrarFlags();
