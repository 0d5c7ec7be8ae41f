#pragma once

#include <QDateTime>

// What the tests of the DBF report importer share: report archives made of
// DBF tables written in the depository's code page, a header table built
// from a few named values, orders to be answered, and the import of an
// archive as a received package.

#include "ImportTestSupport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <vector>

// One DBF table of an archive: its entry name, field definitions and rows.
struct TReportTable {
    QString name;
    QStringList fields;
    std::vector<QVector<QVariant>> rows;
};

// The values of the header table "reporth.dbf".
struct TReportHeader {
    QString ordType = QStringLiteral("13/0");
    QString form = QStringLiteral("GS002");
    QDate operDay = QDate(2026, 12, 9);
    qint64 reportId = 501;
    QString regNo = QStringLiteral("R-501");
    QDate regDate = QDate(2026, 12, 10);
    QString regTime = QStringLiteral("10:20:30");
    QString maker = QStringLiteral("KVB000000000");
    QString person = QStringLiteral("OWN000000001");
    QString receiver = QStringLiteral("OWN000000001");
    QString inRegNo = QStringLiteral("IN-1");
    QDate inRegDate = QDate(2026, 12, 8);
    QString replToNo = QStringLiteral("77");
    QDate replToDate = QDate(2026, 12, 7);
    QString ordTypeName = QStringLiteral("Перевод ценных бумаг");
    QString instructType;
    // A field of the header left out ("" for none).
    QString leaveOut;
};

// The header as a table of the archive.
TReportTable HeaderTable(const TReportHeader& header);

// A rest of the advice's "crprests.dbf".
struct Rest {
    QString type;
    QString account;
    QString security;
    QString rest;
    QString profitType = QString();
    QString provision = QStringLiteral("O");
    QString openRest = QString();
    QString diffRest = QString();
    QString contract = QString();
};

struct Advice {
    qint64 reportId = 601;
    QString reference = QStringLiteral("КД-'0001");
    bool gs161 = false;
    std::vector<Rest> rests;
    QString addRepNo = QString();
    // Securities with their own ids and references, the registrar in the head.
    bool oldLayout = false;
    // The finish moment of the corporate action in Moscow time; none when invalid.
    QDateTime finish = QDateTime();
};

class ReportImporterTest : public ImporterTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A ZIP archive of the tables (each written as DBF in CP866) and of the
    // extra entries as they stand, in the folder of received files.
    QString Archive(const QList<TReportTable>& tables, const QList<QPair<QString, QByteArray>>& extra = {});
    // The archive of an owner-list advice (GS061, or GS161 without rests).
    QString AdviceArchive(const Advice& a);
    // Imports the archives as one package through the report importer.
    TFileList ImportReports(const QStringList& archives);
    // An order of the type filed with the depository under its registration number.
    int Order(const QString& regNo, const QString& depository, const QString& status = QStringLiteral("ACCEPT"),
              const QString& type = QStringLiteral("13/0"));
    // The report document of the report id (the newest).
    int ReportDoc(qint64 reportId) const;
    QString ImportLog() const { return receiver.Log().join(QLatin1Char('\n')); }

    TempDir tables;

private:
    int m_archives = 0;
};
