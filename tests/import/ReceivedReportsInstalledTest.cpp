// A report archive and an owner-list advice received through the program as
// InstallProgram() installs its importers and channels: a folder receive run
// makes them a report and an advice document that the document list shows,
// never unknown documents, and hands them to the post-processing.

#include "ReportImporterTestSupport.h"

#include "core/settings/ParamStores.h"
#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/DirOrderReceiver.h"
#include "mainwindow/doclist/DocCategoryTree.h"
#include "mainwindow/doclist/ListTexts.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs one folder receive over a report package and an owner-list advice, then reads the outcome
// from the run's log, its list of processed documents and the database. Installation and exchange
// settings have to be in place before the receiver is looked up, and both files have to lie in the
// folder before the run starts. The receiver collection is shared by the whole process, so the
// fixture takes its four channels out again afterwards. The list check runs the categories' own
// statements against the database instead of opening a window.
class ReceivedReportsInstalled : public ReportImporterTest
{
protected:
    // The collection is a single instance that outlives the fixture, so receivers left in it would
    // still be registered when the next test starts. They are taken out before the base class
    // tears down its own part.
    void TearDown() override
    {
        for (TZeltTransportType type : {TZeltTransportType::ttOutlook, TZeltTransportType::ttDir,
                                        TZeltTransportType::ttPOP3SMTP, TZeltTransportType::ttWeb})
            TReceiverCollection::Instance().Unregister(type);
        ReportImporterTest::TearDown();
    }

    // The categories whose list statement, as the document list builds it, shows the document.
    QStringList ListingCategories(int docId)
    {
        // The login user may see every category and every kind of document.
        const QString login =
            QStringLiteral("substr(f_current_user_code()::text, strpos(f_current_user_code()::text, '\\') + 1)::citext");
        // The login drops a domain prefix: for 'DOM\ann' strpos gives 4 and substr starts at 5,
        // giving 'ann'; without a backslash strpos gives 0 and the whole name stays. The test
        // calls this method twice, so this insert and the three after it must tolerate rows that
        // already exist.
        Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) select %1, %1, 'A' where not exists "
                            "(select 1 from s_users where user_code = %1)")
                 .arg(login));
        // Selecting from both tables means that a missing user or group inserts nothing instead of
        // raising an error, so the user row has to be written first.
        Exec(QStringLiteral("insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users "
                            "u, s_groups g where u.user_code = %1 and g.group_name = 'Все разрешения' on conflict do "
                            "nothing")
                 .arg(login));
        Exec(QStringLiteral("insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select u.user_id, r.rec_id "
                            "from doc_type_code_reference r, s_users u where u.user_code = %1 on conflict do nothing")
                 .arg(login));
        Exec(QStringLiteral("insert into s_users_doc_categories_rights (user_id, doc_category_id) select u.user_id, "
                            "c.doc_category_id from doc_categories c, s_users u where u.user_code = %1 on conflict do "
                            "nothing")
                 .arg(login));
        QStringList codes;
        for (const TDocCategoryItem& category : ReadDocCategories(db())) {
            // A category with blank SQL has no statement to wrap in the count below.
            if (category.SQL.trimmed().isEmpty())
                continue;
            const QString statement =
                ListStatement(category.SQL, KeepPeriodCondition(0, 4, {}, {}, QDate::currentDate()), QString(), true);
            QSqlQuery q(db());
            // The category's statement becomes a subquery narrowed to the one document. A
            // statement that fails to execute adds no code and raises no failure here, so a caller
            // sees it only as a missing category.
            if (q.exec(QStringLiteral("select count(*) from (%1) as qq where qq.doc_id = %2").arg(statement).arg(docId)) &&
                q.next() && q.value(0).toInt() > 0)
                codes << category.CategoryCode;
        }
        return codes;
    }
};

TEST_F(ReceivedReportsInstalled, AReportArchiveAndAnAdviceBecomeListedDocuments)
{
    // The importers and the receivers are installed before the lookup and the run below, which
    // depend on both.
    InstallDocImporters();
    InstallChannelReceivers();
    TempDir in;
    // The lookup further down takes no argument, so the exchange method is set beforehand. The
    // import directory is the same temporary folder the packages are written to.
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), in.path());
    TReportHeader header;
    header.reportId = 9001;
    header.form = QStringLiteral("GS101");
    // Reports are listed by the kind of order they answer: one the workstation knows.
    header.ordType = Column(QStringLiteral("select min(order_type_id) from doc_type_code_reference where doc_type = "
                                           "'REPORT' and order_type_id is not null"));
    // min() over no matching rows is null, so an empty value means the reference table holds no
    // report kind with an order type, and the list check at the end could not succeed.
    ASSERT_FALSE(header.ordType.isEmpty());
    QFile archive(Archive({HeaderTable(header)}));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    in.write(QStringLiteral("report.cry"), SimplePackage(QStringLiteral("report.zip"), archive.readAll()));
    QFile advice(AdviceArchive({}));
    ASSERT_TRUE(advice.open(QIODevice::ReadOnly));
    in.write(QStringLiteral("advice.cry"), SimplePackage(QStringLiteral("advice.zip"), advice.readAll()));
    TOrderReceiver* run = FindReceiverForExchangeMethod();
    ASSERT_NE(run, nullptr);
    run->SetStopOnError(false);

    run->ReceiveDocs();

    const QString log = LogText(*run);
    const int doc = ReportDoc(9001);
    // The later queries and comparisons are all keyed by this id, so the test stops here and
    // prints the run's log when no document was made.
    ASSERT_GT(doc, 0) << log.toStdString();
    EXPECT_EQ(Column(QStringLiteral("select doc_type || '|' || doc_status from documents where doc_id = %1").arg(doc)),
              QStringLiteral("REPORT|RCVD"));
    EXPECT_FALSE(log.contains(QStringLiteral("Неизвестный документ"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Отчет об исполнении поручения депо"))) << log.toStdString();
    // This counts the whole table, not just this run, so it also relies on the test database
    // holding no FILES document beforehand.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt(), 0);
    EXPECT_TRUE(std::any_of(run->ProcessedDocs().begin(), run->ProcessedDocs().end(),
                            [&](const TProcessedDocBase& d) { return d.DocID == doc; }));
    EXPECT_FALSE(ListingCategories(doc).isEmpty());

    // the owner-list advice goes to its own importer, ahead of the report importer
    const int adviceDoc = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents where doc_type = 'OLADVICE'"))
                              .toInt();
    // The query turns an absent document into 0, so a missing advice ends the test here with the
    // log.
    ASSERT_GT(adviceDoc, 0) << log.toStdString();
    EXPECT_EQ(Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(adviceDoc)),
              QStringLiteral("RCVD"));
    EXPECT_TRUE(std::any_of(run->ProcessedDocs().begin(), run->ProcessedDocs().end(),
                            [&](const TProcessedDocBase& d) { return d.DocID == adviceDoc; }));
    EXPECT_FALSE(ListingCategories(adviceDoc).isEmpty());
}

} // namespace
