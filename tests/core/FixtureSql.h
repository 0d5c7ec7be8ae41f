#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

// Runs an SQL file of tests/fixtures as one batch on the connection (tables that
// later version steps create, standing in for them until those steps exist).
inline void LoadFixtureSql(const QSqlDatabase& db, const QString& fileName)
{
    QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/") + fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    const QString sql = QString::fromUtf8(file.readAll());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << fileName.toStdString() << ": " << q.lastError().text().toStdString();
}
