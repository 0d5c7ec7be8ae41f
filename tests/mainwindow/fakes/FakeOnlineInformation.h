/*
 * Answers the online service's requests from text held in public fields and records the arguments
 * of each request. The text it returns is not XML but lines of fields split by "|", which
 * ParseRestsXML and FillAssetsTableFromXML take apart in place of real documents. Parsing and
 * filling are not recorded. The object installs itself as the service on construction and puts the
 * former one back on destruction.
 */
#pragma once

// The depository's web service as the online windows' tests script it: every
// call recorded, balances and assets read from the simple lists the test gave,
// the clients' pages as the test wrote them.

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/SqlDataSet.h"
#include "mainwindow/ports/OnlineInformation.h"

#include <QStringList>

class FakeOnlineInformation final : public IOnlineInformation
{
public:
    // The former service is only borrowed for putting back later, so it has to outlive this
    // object.
    FakeOnlineInformation() : m_previous(SetOnlineInformation(this)) {}
    ~FakeOnlineInformation() override { SetOnlineInformation(m_previous); }

    QString GetRests(const QString& depositCode, const QString& deponentCode, const QString& accountCode,
                     const QString& sectionCode, const QString& securityCode) override
    {
        // Empty arguments keep their place between the bars: with just a depository D and an
        // account A the line is "GetRests|D||A||".
        calls << QStringList{QStringLiteral("GetRests"), depositCode, deponentCode, accountCode, sectionCode, securityCode}.join('|');
        return rests;
    }
    QString GetRcCreditorAssets(const QString& debtorCode, const QString& creditorCode, const QString& securityCode,
                                const QString& rateNoMore) override
    {
        calls << QStringList{QStringLiteral("GetRcCreditorAssets"), debtorCode, creditorCode, securityCode, rateNoMore}.join('|');
        return assets;
    }
    QString GetDepoClients(const QString& clientCode, int pageNum, bool& lastPage) override
    {
        calls << QStringLiteral("GetDepoClients|%1|%2").arg(clientCode).arg(pageNum);
        // Pages are counted from 1, so page n is entry n - 1. With three pages, page 2 leaves
        // lastPage false and page 3 sets it. With no pages at all, page 1 is already the last one.
        lastPage = pageNum >= pages.size();
        // value() gives an empty string for an index outside the list, so asking past the end does
        // not fail.
        return pages.value(pageNum - 1);
    }
    // rests: "section|security|value" per line.
    std::unique_ptr<TKVBClientDataSet> ParseRestsXML(const QString& xml) override
    {
        auto table = std::make_unique<TKVBClientDataSet>();
        // The three columns must be defined before CreateDataSet, which builds the table from
        // these definitions. All are strings, the value included.
        for (const char* name : {"section_code", "security_code", "value"}) {
            TFieldDef def;
            def.name = QString::fromLatin1(name);
            def.type = ftString;
            def.size = 100;
            table->FieldDefs().push_back(def);
        }
        table->CreateDataSet();
        // Empty lines are skipped, so an empty rests text gives a table with its columns and no
        // rows.
        for (const QString& line : xml.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char('|'));
            table->Append();
            // value() fills a missing part with an empty string: the line "S1|SEC" gives section
            // S1, security SEC and an empty value.
            table->FieldByName(QStringLiteral("section_code")).SetAsString(parts.value(0));
            table->FieldByName(QStringLiteral("security_code")).SetAsString(parts.value(1));
            table->FieldByName(QStringLiteral("value")).SetAsString(parts.value(2));
            table->Post();
        }
        return table;
    }
    // assets: "code|limit rest" per line.
    void FillAssetsTableFromXML(TDataSet&, const QString& xml, const QString& tableName) override
    {
        for (const QString& line : xml.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char('|'));
            // The rows go into the named table by SQL and the data set argument is left untouched.
            // The table's name cannot be a bound parameter, so it is quoted as an identifier,
            // while the code and the limit are bound. The line "C1|500" inserts C1 with the limit
            // rest 500.
            ExecParamSQL(QStringLiteral("insert into %1 (\"CREDITOR_FI_CODE\", \"CREDITOR_LIMIT_REST\") values (:P0, :P1)")
                             .arg(TSqlDataSet::QuoteIdent(tableName)),
                         {parts.value(0), parts.value(1)});
        }
    }

    QStringList calls;
    QString rests;
    QString assets;
    QStringList pages;

private:
    IOnlineInformation* m_previous;
};
