#pragma once

#include <QString>
#include <QStringList>

// Which version of the trade-repository schema is active, and the product
// lists that go with each (versions 128 to 131.1).

// Marks the XML schema active or inactive ("update xml_schemas set isactive").
void SetXmlSchemaActive(int xmlSchemaId, bool active);

// The product lists of the messages CM032, CM051, CM052 and CM053: list A goes
// with schema 3.5 (36) active, list B with the older 3.4 (35).
void SetRepozitProductListA();
void SetRepozitProductListB();

// The products of CM052 (descriptor 834) from version 131.1 on: the options
// named without "Расчетный", the physical ones no longer offered.
void SetRepozitCommodityOptionsV36();
