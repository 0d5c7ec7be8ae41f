#pragma once

// Report folders as the depository's archives unpack them: DBF tables written
// by the program's DBF layer, zipped with libzip.
#include "core/dbf/HalcUtil.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>
#include <zip.h>

#include <memory>
#include <vector>

using TDbfRows = std::vector<QVector<QVariant>>;

// Writes the table into the folder; its path.
inline QString WriteDbf(const QString& folder, const QString& name, const QStringList& fields, const TDbfRows& rows,
                        bool oem = false)
{
    QDir().mkpath(folder);
    TDbfCreate create;
    create.CreateFields() = fields;
    const QString path = QDir(folder).filePath(name);
    create.CreateTable(path, oem, rows);
    return path;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of the folder zipped into the archive (names without folders).
inline void ZipFolder(const QString& folder, const QString& archive)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(QDir(folder).filePath(name)).constData(), 0, 0);
        ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

// The table's rows: each field's value as text, fields joined by "|".
inline QStringList DbfRowsText(const QString& path)
{
    QStringList rows;
    const std::unique_ptr<TDbfTable> table = OpenDbfFile(path);
    if (!table)
        return {QStringLiteral("<unreadable>")};
    for (int row = 0; row < table->RecordCount(); ++row) {
        QStringList values;
        for (int i = 0; i < table->FieldCount(); ++i)
            values << table->ValueAt(row, i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// The table's field definitions ("NAME;C;20;0").
inline QStringList DbfFields(const QString& path)
{
    QStringList fields;
    const std::unique_ptr<TDbfTable> table = OpenDbfFile(path);
    if (table)
        for (const TDbfFieldSpec& spec : table->FieldSpecs())
            fields << QStringLiteral("%1;%2;%3;%4").arg(spec.name, QString(QLatin1Char(spec.type))).arg(spec.width).arg(spec.decimals);
    return fields;
}

// The header table of a report.
inline void WriteReportHeader(const QString& folder, const QString& versionCr = QString(), const QString& text = QString(),
                              bool oem = false)
{
    WriteDbf(folder, QStringLiteral("reporth.dbf"),
             {QStringLiteral("OUT_FORM;C;10;0"), QStringLiteral("VERSION_CR;C;5;0"), QStringLiteral("ORD_TYPE_N;C;60;0")},
             {{QStringLiteral("IS401"), versionCr, text}}, oem);
}
