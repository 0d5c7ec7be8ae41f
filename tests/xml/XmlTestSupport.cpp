/*
 * Builds documents from text, writes nodes out as text for comparison, and listens on a loopback
 * port so that a test can tell whether something tried to connect.
 */
#include "XmlTestSupport.h"

#include "xml/XmlParser.h"

#include <gtest/gtest.h>

#include <libxml/xmlsave.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

std::unique_ptr<TXMLDocHelper> DocOf(const QString& text)
{
    auto doc = std::make_unique<TXMLDocHelper>();
    doc->LoadFromString(text);
    // This check records a failure but does not stop, so the caller still receives the document,
    // then without a root.
    EXPECT_NE(doc->Root(), nullptr) << text.toStdString();
    return doc;
}

QString NodeXml(xmlNodePtr node)
{
    if (!node)
        return QStringLiteral("(none)");
    // Written in UTF-8, so that every character appears as itself.
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    xmlNodeDumpOutput(out, node->doc, node, 0, 0, "UTF-8");
    xmlOutputBufferFlush(out);
    // The text is copied before the buffer is closed, since the content belongs to the buffer.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                                           int(xmlOutputBufferGetSize(out)));
    xmlOutputBufferClose(out);
    return text;
}

TLoopbackListener::TLoopbackListener()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system choose a free one; getsockname below then tells
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_socket, 4) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback listener");
    m_port = ntohs(address.sin_port);
}

TLoopbackListener::~TLoopbackListener()
{
    ::close(m_socket);
}

bool TLoopbackListener::WasContacted() const
{
    pollfd p{m_socket, POLLIN, 0};
    // Waits up to 50 milliseconds for a connection. It is not accepted, so it stays in the queue
    // and a later call sees it again.
    return ::poll(&p, 1, 50) > 0;
}
