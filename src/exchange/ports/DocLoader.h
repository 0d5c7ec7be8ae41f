#pragma once

#include <QString>

// The loading of an XML file as a new document, as the exchange uses it for
// orders it takes in. The program installs the XML documents' loader; until
// then every call fails naming what is missing.
class IDocLoader
{
public:
    virtual ~IDocLoader() = default;
    // The id of a new document loaded from the file (duplicates refused);
    // raises on a load or validation failure.
    virtual int LoadDocFromXMLFile(const QString& fileName) = 0;
};

// The installed loader, or the stand-in that fails.
IDocLoader& DocLoader();
// Installs the loader (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IDocLoader* SetDocLoader(IDocLoader* loader);
