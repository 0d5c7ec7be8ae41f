#pragma once

// SOAP messages with attachments: the envelope as the root part of a
// multipart/related message and each attachment as a part of its own,
// referenced from the envelope by its content id ("cid:" + id). A message
// without attachments is the bare envelope.

#include <QByteArray>
#include <QList>

// Bytes carried beside the envelope.
struct TSoapAttachment {
    QByteArray ContentId; // without angle brackets
    QByteArray Data;
};

// A message as it travels over HTTP: the value of its Content-Type header and its body.
struct TSoapMessage {
    QByteArray ContentType;
    QByteArray Body;
};

// The message of the envelope and its attachments.
TSoapMessage WriteSoapMessage(const QByteArray& envelope, const QList<TSoapAttachment>& attachments);

// The envelope and the attachments of a received message. A multipart/related
// body gives its root part (the one its "start" parameter names, else the
// first) as the envelope; any other body is the envelope itself. An
// unreadable multipart body raises ESOAPHTTPException.
void ReadSoapMessage(const QByteArray& contentType, const QByteArray& body, QByteArray& envelope,
                     QList<TSoapAttachment>& attachments);
