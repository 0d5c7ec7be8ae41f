#pragma once

// Packages between the workstation and the depository, as the program's walks
// build and open them with the tests' keys: the depository signs with "dep1"
// and encrypts for the participant's "p2001".
#include "TempDir.h"
#include "TestPki.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <gtest/gtest.h>
#include <zip.h>

// The archive's entries by name (none when it does not open).
inline QMap<QString, QByteArray> UnzippedEntries(const QString& archive)
{
    QMap<QString, QByteArray> entries;
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        QByteArray body(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(file, body.data(), stat.size);
        zip_fclose(file);
        entries.insert(QString::fromUtf8(stat.name), body);
    }
    zip_close(zip);
    return entries;
}

// A package as the depository sends it: each file with its detached signature
// ("<base>.SGN") by the depository's key beside it, zipped and, when asked,
// encrypted for the participant's key; written beside the target and moved in
// whole, so a watching receiver never sees half of it.
inline void WriteDepositoryPackage(const QString& package, const QList<QPair<QString, QByteArray>>& files,
                                   bool encrypted = true)
{
    const TestPki& pki = TestPki::instance();
    const TempDir work;
    const QString archive = work.file(QStringLiteral("package.zip"));
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, body] : files) {
        const QString path = work.write(name, body);
        const QString signature = work.file(QFileInfo(name).completeBaseName() + QStringLiteral(".SGN"));
        TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"), QStringLiteral("-in"),
                          path, QStringLiteral("-signer"), pki.cert(QStringLiteral("dep1")), QStringLiteral("-inkey"),
                          pki.key(QStringLiteral("dep1")), QStringLiteral("-outform"), QStringLiteral("DER"),
                          QStringLiteral("-out"), signature});
        for (const QString& entry : {path, signature}) {
            zip_source_t* source = zip_source_file(zip, QFile::encodeName(entry).constData(), 0, 0);
            ASSERT_GE(zip_file_add(zip, QFileInfo(entry).fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
        }
    }
    ASSERT_EQ(zip_close(zip), 0);
    const QString staged = work.file(QStringLiteral("package.staged"));
    if (encrypted)
        TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-encrypt"), QStringLiteral("-binary"),
                          QStringLiteral("-gost89"), QStringLiteral("-in"), archive, QStringLiteral("-outform"),
                          QStringLiteral("DER"), QStringLiteral("-out"), staged, pki.cert(QStringLiteral("p2001"))});
    else
        ASSERT_TRUE(QFile::copy(archive, staged));
    QFile::remove(package);
    ASSERT_TRUE(QFile::rename(staged, package));
}

// A package the workstation sent, as the depository opens it: decrypted with
// its key, the archive's entries by name.
inline QMap<QString, QByteArray> OpenDepositoryPackage(const QString& package)
{
    const TestPki& pki = TestPki::instance();
    const TempDir work;
    const QString archive = work.file(QStringLiteral("opened.zip"));
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-decrypt"), QStringLiteral("-binary"),
                      QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), package,
                      QStringLiteral("-out"), archive, QStringLiteral("-recip"), pki.cert(QStringLiteral("dep1")),
                      QStringLiteral("-inkey"), pki.key(QStringLiteral("dep1"))});
    return UnzippedEntries(archive);
}
