#pragma once

// The depository's side of the signed envelopes, made with tools of its own:
// xmlsec1's exclusive canonicalisation, GOST R 34.11-94 digests and CMS
// signatures through OpenSSL with the gost engine.

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

namespace peer {

// Loads the gost engine and initialises xmlsec1; false when either is missing.
bool InitCrypto();
// The exclusive canonical form (without comments) of the element's subtree.
QByteArray ExclusiveC14N(xmlDoc* doc, xmlNode* element);
// GOST R 34.11-94 of the bytes.
QByteArray Gost94(const QByteArray& bytes);
// A detached CMS signature (DER) of the bytes by the key, its certificate included.
QByteArray SignDetached(const QByteArray& bytes, const QString& certFile, const QString& keyFile);
// Whether the detached CMS signature verifies over the bytes with the certificate.
bool VerifyDetached(const QByteArray& bytes, const QByteArray& signature, const QString& certFile);

// The check of a signed request; empty when it passes, else what failed.
QString CheckRequest(const QByteArray& envelope, const QString& participantCert);

} // namespace peer
