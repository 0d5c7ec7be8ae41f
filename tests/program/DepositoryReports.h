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

// What the depository's notification of a corporate action (GS061) says of it.
struct TNotifiedCorpAction
{
    QString reference;
    QString corpActionType;
    QDate recordDate;
    QString issuerCode;
    QString issuerName;
    // The owner list's type ("VOLU" ...).
    QString listType;
    // The participant it is sent to.
    QString person;
    qint64 reportId = 0;
};

// A rest the notification declares: of the security on the participant's account.
struct TNotifiedRest
{
    QString account;
    QString security;
    QString rest;
};

// The report archive's files of the notification: its header, the corporate
// action, its securities and the declared rests, with the print form that
// tells the notification's kind.
inline TReportFiles OwnerListNotification(const TNotifiedCorpAction& a, const QList<TNotifiedRest>& rests)
{
    std::vector<QVector<QVariant>> restRows;
    QStringList securities;
    for (const TNotifiedRest& r : rests) {
        restRows.push_back({QStringLiteral("1"), r.account, r.security, r.rest, QString(), QStringLiteral("O"), QString(),
                            QString(), QString(), a.recordDate});
        if (!securities.contains(r.security))
            securities << r.security;
    }
    std::vector<QVector<QVariant>> securityRows;
    for (const QString& security : securities)
        securityRows.push_back({security, security});
    return {ReportHeadTable({.form = QStringLiteral("GS061"), .reportId = a.reportId, .person = a.person,
                             .orderTypeName = QStringLiteral("Уведомление о корпоративном действии")}),
            {QStringLiteral("loadreg.dbf"),
             DbfTable({QStringLiteral("REFERENCE;C;30;0"), QStringLiteral("C_T_CODE;C;7;0"),
                       QStringLiteral("OUTER_REFE;C;30;0"), QStringLiteral("FIXING_DAT;D;8;0"),
                       QStringLiteral("ISSUER_COD;C;12;0"), QStringLiteral("CURRENCY_C;C;3;0"),
                       QStringLiteral("ADD_REP_NO;C;18;0"), QStringLiteral("REPORT_ID;N;15;0"),
                       QStringLiteral("EVENT_DATE;D;8;0"), QStringLiteral("ISSUER_NAM;C;100;0"),
                       QStringLiteral("R_D_CODE;C;4;0")},
                      {{a.reference, a.corpActionType, QStringLiteral("OUT-") + a.reference, a.recordDate, a.issuerCode,
                        QStringLiteral("RUB"), QString(), a.reportId, a.recordDate.addDays(35), a.issuerName,
                        a.listType}})},
            {QStringLiteral("crpfield.dbf"), DbfTable({QStringLiteral("BLOCK_NAME;C;100;0")}, {})},
            {QStringLiteral("crpsecur.dbf"),
             DbfTable({QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("SHORT_NAME;C;30;0")}, securityRows)},
            {QStringLiteral("crpdetl.dbf"), DbfTable({QStringLiteral("C_T_CODE;C;7;0")}, {})},
            {QStringLiteral("crprests.dbf"),
             DbfTable({QStringLiteral("REST_TYPE;C;1;0"), QStringLiteral("DEPO_ACC_C;C;30;0"),
                       QStringLiteral("SECURITY_C;C;12;0"), QStringLiteral("REST;C;39;0"),
                       QStringLiteral("PROFIT_TYP;C;1;0"), QStringLiteral("PROVISION;C;1;0"),
                       QStringLiteral("OPEN_REST;C;39;0"), QStringLiteral("DIFF_REST;C;39;0"),
                       QStringLiteral("CONTR_D_ID;C;18;0"), QStringLiteral("CREATE_DAT;D;8;0")},
                      restRows)},
            {QStringLiteral("loadreg.rpt"), "print form"}};
}
