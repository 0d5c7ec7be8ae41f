#pragma once

#include "TempDir.h"
#include "TestPki.h"

#include <QString>
#include <QStringList>

// The participant's key (p2001) kept under the password in the folder, with a
// local store of the certificates and lists named, made the crypto profile
// "Основной".
inline void MakeKeyProfile(const TempDir& keys, const QString& password, const QStringList& certificates,
                           const QStringList& lists)
{
    const TestPki& pki = TestPki::instance();
    const QString pse = keys.file(QStringLiteral("own.pse"));
    const QString store = keys.file(QStringLiteral("local.pem"));
    TestPki::runStoreProgram({QStringLiteral("pse"), pse, QStringLiteral("--cert"), pki.cert(QStringLiteral("p2001")),
                              QStringLiteral("--key"), pki.key(QStringLiteral("p2001")), QStringLiteral("--key-password"),
                              password});
    pki.makeStore(store, certificates, lists);
    TestPki::runStoreProgram({QStringLiteral("profile"), QStringLiteral("--kind"), QStringLiteral("rovuriro"),
                              QStringLiteral("--name"), QStringLiteral("Основной"), QStringLiteral("--pse"), pse,
                              QStringLiteral("--store"), store});
}
