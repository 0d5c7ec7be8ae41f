/*
 * These helpers let the schema-based repository tests locate the unpacked package, write and read
 * raw files, wrap a body in a root element and describe a document without a database.
 */
#pragma once

#include "repository/fpml/Rpz2Mapping.h"
#include "repository/fpml/XsdCache.h"
#include "xml/schema/XsdSchemaTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The message schema package as the workstation unpacks it.
inline QString PackageDir()
{
    return QStringLiteral(ZELT_FIXTURES_DIR "/repository/fpml/package");
}

inline QString PackageSchema()
{
    return PackageDir() + QStringLiteral("/kvb-ext-merged-schema.xsd");
}

// ASSERT_TRUE returns from this function only, so after a failed open the calling test still runs
// on.
inline void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads the same as an empty one.
inline QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A message of the root element around the body, with the prefixes the
// workstation writes.
inline QByteArray Message(const char* root, const QByteArray& body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + root
         + " xmlns=\"http://www.fpml.org/FpML-5/recordkeeping\""
           " xmlns:kvbext=\"http://www.fpml.org/FpML-5/recordkeeping/kvb-ext\" fpmlVersion=\"5-4\">"
         + body + "</" + root + ">";
}

inline TRpz2DocInfo InfoOf(const char* orderType, const char* productName)
{
    TRpz2DocInfo info;
    info.DocId = -1;
    info.OrderType = QString::fromLatin1(orderType);
    info.ProductName = QString::fromLatin1(productName);
    // The split works on the description in place, so ProductName has to be filled before it.
    SplitRpz2ProductName(info);
    return info;
}
