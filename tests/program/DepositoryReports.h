#pragma once

// Report archives as the depository packs them: DBF tables with their texts
// in the depository's code page, led by the header table "reporth.dbf",
// zipped together with whatever else the report carries.
#include "TempDir.h"

#include "core/dbf/HalcUtil.h"
#include "core/files/ZipUtils.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <gtest/gtest.h>

#include <vector>

using TReportFiles = QList<QPair<QString, QByteArray>>;

// A DBF table of the fields ("NAME;C;30;0") and rows, as the depository writes it.
inline QByteArray DbfTable(const QStringList& fields, const std::vector<QVector<QVariant>>& rows)
{
    const TempDir work;
    TDbfCreate create;
    create.CreateFields() = fields;
    const QString path = work.file(QStringLiteral("table.dbf"));
    create.CreateTable(path, true, rows);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// What the header table of a report says: the order type and form it
// answers, its id, the participant, and the order it replies to.
struct TReportHead
{
    QString orderType = QStringLiteral("13/0");
    QString form;
    qint64 reportId = 0;
    QString person = QStringLiteral("MC0001200000");
    QString replyTo = QStringLiteral("77");
    QString orderTypeName = QStringLiteral("Отчет");
    QString inRegNo = QStringLiteral("IN-1");
    QDate operDay = QDate(2026, 12, 9);
    QDate regDate = QDate(2026, 12, 10);
    QDate inRegDate = QDate(2026, 12, 8);
    QDate replyToDate = QDate(2026, 12, 7);
};

inline QPair<QString, QByteArray> ReportHeadTable(const TReportHead& h)
{
    return {QStringLiteral("reporth.dbf"),
            DbfTable({QStringLiteral("ORD_TYPE_I;C;10;0"), QStringLiteral("OUT_FORM;C;10;0"), QStringLiteral("OPERDAY;D;8;0"),
                      QStringLiteral("REPORT_ID;N;15;0"), QStringLiteral("REG_NO;C;30;0"), QStringLiteral("REG_DATE;D;8;0"),
                      QStringLiteral("TREG_DATE;C;8;0"), QStringLiteral("MAKER_CODE;C;12;0"),
                      QStringLiteral("PERSON_COD;C;12;0"), QStringLiteral("RECIV_CODE;C;12;0"),
                      QStringLiteral("IN_REG_NO;C;30;0"), QStringLiteral("IN_REG_DAT;D;8;0"),
                      QStringLiteral("REPL_TO_NO;C;25;0"), QStringLiteral("REPL_TO_DA;D;8;0"),
                      QStringLiteral("INSTRUCT_T;C;10;0"), QStringLiteral("ORD_TYPE_N;C;100;0")},
                     {{h.orderType, h.form, h.operDay, h.reportId, QStringLiteral("R-%1").arg(h.reportId), h.regDate,
                       QStringLiteral("10:20:30"), QStringLiteral("KVB000000000"), h.person, h.person, h.inRegNo,
                       h.inRegDate, h.replyTo, h.replyToDate, QString(), h.orderTypeName}})};
}

// The files zipped into one archive under their names.
inline QByteArray ZippedFiles(const TReportFiles& files)
{
    const TempDir work;
    QStringList paths;
    for (const auto& [name, body] : files)
        paths << work.write(QStringLiteral("archive/") + name, body);
    const QString archive = work.file(QStringLiteral("archive.zip"));
    ZipFiles(paths, archive);
    QFile file(archive);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << archive.toStdString();
    return file.readAll();
}
