#pragma once

// What the XML library's tests share: documents from text, an element written
// out, and a loopback listener that tells whether anything tried to connect.

#include "xml/XMLDocHelper.h"

#include <QString>

#include <memory>
#include <ostream>

#include "QStringPrinter.h"

// A helper with the text loaded (a text that does not parse fails the test).
std::unique_ptr<TXMLDocHelper> DocOf(const QString& text);
// The element (or node) written out as XML, without formatting.
QString NodeXml(xmlNodePtr node);

// Listens on a free port of 127.0.0.1 while it lives.
class TLoopbackListener
{
public:
    TLoopbackListener();
    ~TLoopbackListener();
    int Port() const { return m_port; }
    // True when a connection is waiting (someone tried to fetch something).
    bool WasContacted() const;

private:
    int m_socket = -1;
    int m_port = 0;
};
