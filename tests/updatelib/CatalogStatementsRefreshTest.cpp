// The statement catalog's texts of rows the version steps store under their
// own ids: on a database already at the program's version the closing refresh
// writes the catalog's text over the marker of a text not written, keeps a
// text a user gave and says so; a database the chain makes holds no marker
// where the catalog has a text.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class CatalogStatementsRefreshTest : public ChainDatabaseTest
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetUpdateProtocolSink([this](const QString& line) { m_protocol << line; });
    }
    void TearDown() override
    {
        SetUpdateProtocolSink({});
        ChainDatabaseTest::TearDown();
    }

    QString Stored(const char* id)
    {
        return valueDirect(db(), QStringLiteral("select sql_str from sqls where sql_id = '%1'").arg(QLatin1String(id)))
            .toString();
    }

    QStringList m_protocol;
};

// The catalog's written statements, by id (the first record of each).
QMap<QString, QString> CatalogStatements()
{
    QMap<QString, QString> texts;
    CreateUpdateCatalogs();
    const TXMLTable_sqls records = SQLStatements().SqlStatements().Table_sqls();
    for (int i = 0; i < records.Count(); ++i) {
        const TXMLTable_sql record = records.Item(i);
        if (!texts.contains(record.Sql_id().toLower()))
            texts.insert(record.Sql_id().toLower(), record.Statement());
    }
    FreeUpdateCatalogs();
    return texts;
}

TEST_F(CatalogStatementsRefreshTest, TheCatalogsTextGoesOverAStoredMarkerAndAUsersTextIsKeptAndCounted)
{
    const QMap<QString, QString> catalog = CatalogStatements();
    struct Case
    {
        const char* id;
        const char* stored;
        bool kept;
    };
    const Case cases[] = {
        {"copy35_7", "@NOT_WRITTEN_YET@", false},
        {"order40_cpy5", "@NOT_WRITTEN_YET@", false},
        {"copy35_7", "select 'свой'", true},
        {"order40_cpy5", "select 'свой'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.stored);
        const QString text = catalog.value(QLatin1String(c.id));
        ASSERT_FALSE(text.isEmpty());
        ASSERT_NE(text, QStringLiteral("@NOT_WRITTEN_YET@"));
        ASSERT_EQ(Stored(c.id), text);
        execDirect(db(), QStringLiteral("update sqls set sql_str = '%1' where sql_id = '%2'")
                             .arg(QString::fromUtf8(c.stored).replace(QLatin1Char('\''), QStringLiteral("''")),
                                  QLatin1String(c.id)));
        m_protocol.clear();
        RecordingMessageService messages;
        const ScopedMessageService service(messages);
        ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps())) << messages.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Stored(c.id), c.kept ? QString::fromUtf8(c.stored) : text);
        const QString keptLine = m_protocol.filter(QStringLiteral("Запросов и шаблонов выгрузки, текст которых")).join(QLatin1Char('\n'));
        if (c.kept)
            EXPECT_TRUE(keptLine.endsWith(QStringLiteral("оставлено как было: 1."))) << keptLine.toStdString();
        else
            EXPECT_EQ(keptLine, QString());
        execDirect(db(), QStringLiteral("update sqls set sql_str = '%1' where sql_id = '%2'")
                             .arg(QString(text).replace(QLatin1Char('\''), QStringLiteral("''")), QLatin1String(c.id)));
    }
}

// No statement row of a database the chain makes holds the marker under an id
// whose text the catalog has.
TEST_F(CatalogStatementsRefreshTest, AChainDatabaseHoldsNoMarkerWhereTheCatalogHasAText)
{
    const QMap<QString, QString> catalog = CatalogStatements();
    QStringList markers;
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("select sql_id from sqls where sql_str like '%@NOT_WRITTEN_YET@%' order by 1")));
    while (q.next()) {
        const QString text = catalog.value(q.value(0).toString().toLower());
        if (!text.isEmpty() && !text.contains(QStringLiteral("@NOT_WRITTEN_YET@")))
            markers << q.value(0).toString();
    }
    EXPECT_EQ(markers, QStringList());
}

// The catalog holds the very texts the version steps store under their ids (a
// template also as a step stores it, white space between its tags and all): on
// a database the chain makes the closing refresh finds every statement and
// template as the catalog has it, writes none and keeps none of its own.
TEST_F(CatalogStatementsRefreshTest, TheClosingRefreshOfAChainDatabaseFindsEveryCatalogTextInPlace)
{
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps())) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_protocol.filter(QStringLiteral("запросов и шаблонов выгрузки"), Qt::CaseInsensitive), QStringList());
}

} // namespace
