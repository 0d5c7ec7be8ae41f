#pragma once

#include <QString>

class TXMLDocHelper;
struct _xmlNode;

// The check results of a transit document's version (TRegistrarDocErrors)
// as the print form writes them. The editing subsystem installs it at start;
// until then every call fails naming what is missing.
class IRegistrarDocErrors
{
public:
    virtual ~IRegistrarDocErrors() = default;
    // Loads the results of the transit version, adds a non-empty error text
    // as an error of the recipient's rules, and writes them below the parent;
    // answers how many there were (nothing is written for none).
    virtual int WriteTo(int tranzitDocId, const QString& recipientError, TXMLDocHelper& xml, _xmlNode* parent) = 0;
};

IRegistrarDocErrors& RegistrarDocErrors();
// Installs the results' writer (null: none) and returns the one installed before.
IRegistrarDocErrors* SetRegistrarDocErrors(IRegistrarDocErrors* errors);
