// The fixed-format repository messages in the document manager, over the
// registry as the program fills it (the repository converters' hook): the
// program's writer reaches the master agreement questionnaire's converter, a
// copy made by the manager takes the message's rows and scanned copy under
// fresh keys, and erasing the copy leaves none of its rows.
#include "../xmldocs/XmlDocsTestSupport.h"

#include "ErrorOf.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/lookups/RepozitTables.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/UnloaderRegistry.h"
#include "unloaders/DocumentModelPorts.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/repository/RpzUnloaders.h"
#include "xml/docs/DocToXML.h"

#include <memory>

namespace {

// Takes one repository questionnaire through the program's writer and the document manager: it is
// built straight in the tables, written, copied, and the copy erased. SetUp installs a registry
// with the repository converters in two shared places, the registry port and the writer's
// collection, and TearDown puts the earlier values back while the fixture's own objects still
// exist. Rows condenses a document to one text without keys, by which the copy is compared with
// its source and the source is checked again after the erasure.
class RpzDocManagerTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves that function only, so it is asked
        // for here. m_registry then stays null, which TearDown relies on.
        if (IsSkipped() || HasFatalFailure())
            return;
        TUnloaderHooks hooks;
        hooks.Fill(QStringLiteral("RegisterRpzUnloaders"), RpzUnloaderFactories());
        // Apply returns the registration table with the hook's factories in it, and the collection
        // has to be built from that result.
        m_registry = std::make_unique<TUnloaderCollection>(hooks.Apply(UnloaderRegistrationTable()));
        m_port = MakeUnloaderRegistryPort(*m_registry);
        // Each setter hands back the value it replaces; both are kept for TearDown.
        m_previousPort = SetUnloaderRegistry(m_port.get());
        m_previousWriter = SetDocToXMLUnloaders(m_registry.get());
    }
    void TearDown() override
    {
        // Null when SetUp stopped early: nothing was replaced then, and restoring would put null
        // over the program's own values.
        if (m_registry) {
            SetUnloaderRegistry(m_previousPort);
            SetDocToXMLUnloaders(m_previousWriter);
        }
        CountersXmlDocsTest::TearDown();
    }

    // Declared before m_port, which is made from it: members are destroyed in reverse order, so
    // the port goes first.
    std::unique_ptr<TUnloaderCollection> m_registry;
    std::unique_ptr<IUnloaderRegistry> m_port;
    IUnloaderRegistry* m_previousPort = nullptr;
    const TUnloaderCollection* m_previousWriter = nullptr;

    // A questionnaire as its page writes it: the header row of descriptor 355
    // at format 1.0, the body row, both parties, a reporter and a scanned copy.
    int AddQuestionnaire()
    {
        const int doc = AddDocument(QStringLiteral("REPOZIT"), QStringLiteral("EDIT"), QStringLiteral("WORK"),
                                    QStringLiteral("RPZ-1"));
        // The two codes of a client differ here, so a name looked up by kvb_code with the code of
        // a message would not be found.
        Bound(QStringLiteral("insert into rpz_clients (kvb_code, rpztr_code, short_name, in_use) values "
                             "('P1', 'PARTY1CODE01', 'АО Первая', 'Y'), ('P2', 'PARTY2CODE02', 'АО Вторая', 'Y')"));
        Bound(QStringLiteral("insert into repozit_docs (doc_id, order_desc_id, doc_version_id, msgAction, msgSender, "
                             "msgReceiver) values (?, 355, 66, 'REGI', 'PARTY1CODE01', 'NDC000000000')"),
              {doc});
        Bound(QStringLiteral("insert into rpz_ma_reg_request (doc_id, maId, maDate, templateDetails, match_type, "
                             "ma_payer) values (?, 'NONREF', timestamp '2024-01-15 00:00:00', 'Форма НАУФОР', 'MXME', "
                             "'all')"),
              {doc});
        // Set ids let the test tell later whether the copy took keys of its own; their order is
        // also the order of the persons in Rows.
        Bound(QStringLiteral("insert into rpz_persons (person_id, doc_id, person_type, code, base_reporter) values "
                             "(9101, ?, 'PARTY1', 'PARTY1CODE01', 'PARTY1CODE01'), "
                             "(9102, ?, 'PARTY2', 'PARTY2CODE02', 'PARTY2CODE02')"),
              {doc, doc});
        Bound(QStringLiteral("insert into rpz_persons (person_id, doc_id, person_type, code, rep_dfi_type, rep_party) "
                             "values (9103, ?, 'REPORTER', 'PARTY1CODE01', 'ALLD', 'all')"),
              {doc});
        const int file = Bound(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) "
                                              "values ('ma.pdf', 'RPZT_SCN', ?, 'N') returning file_id"),
                               {QByteArray("%PDF scan")})
                             .toInt();
        Bound(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (?, ?, 'REPOZIT_FILE')"),
              {doc, file});
        return doc;
    }

    // Keys are left out because a copy has its own. Persons are sorted by person_id, so a copy
    // that changed their order would differ.
    QString Rows(int doc)
    {
        return Bound(QStringLiteral("select concat_ws('|', (select concat_ws(',', msgAction, msgSender, order_desc_id) "
                                    "from repozit_docs where doc_id = ?), (select concat_ws(',', maId, templateDetails, "
                                    "match_type, ma_payer) from rpz_ma_reg_request where doc_id = ?), "
                                    "(select string_agg(person_type || ':' || code, ',' order by person_id) "
                                    "from rpz_persons where doc_id = ?), (select string_agg(f.file_name || ':' || "
                                    "f.file_type, ',') from doc_file df join files f on f.file_id = df.file_id "
                                    "where df.doc_id = ?))"),
                     {doc, doc, doc, doc})
            .toString();
    }
};

TEST_F(RpzDocManagerTest, QuestionnaireIsWrittenCopiedAndErasedByTheProgramsRoutines)
{
    const int doc = AddQuestionnaire();
    const QString file = Written(doc, QStringLiteral("ma.xml"));
    EXPECT_EQ(SchemaVerdict(file, 14), QStringLiteral("(valid)"));
    EXPECT_TRUE(Body(file).contains(QStringLiteral("<MACOUNTERPARTY><id_2><id>PARTY1CODE01</id><id_type>RPZR</id_type>"
                                                   "</id_2><name>АО Первая</name></MACOUNTERPARTY>")))
        << Body(file).toStdString();

    TDocManager manager;
    QString number;
    int copy = 0;
    // The manager returns the copy's id through the last argument; it starts at 0, so the
    // assertion below shows that it was set.
    manager.CopyDocumentRows(doc, dtRepozit, number, copy);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(Rows(copy), Rows(doc));
    // The literal is needed beside the comparison above, which two empty texts would pass as well.
    EXPECT_EQ(Rows(copy), QStringLiteral("REGI,PARTY1CODE01,355|NONREF,Форма НАУФОР,MXME,all|"
                                         "PARTY1:PARTY1CODE01,PARTY2:PARTY2CODE02,REPORTER:PARTY1CODE01|ma.pdf:RPZT_SCN"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpz_persons where doc_id = %1 and person_id between 9101 and 9103")
                         .arg(copy))
                  .toInt(),
              0);
    // The join finds a file row used by both documents. The copy must have its own, or erasing it
    // could take the source's scan.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file a join doc_file b on a.file_id = b.file_id "
                                    "where a.doc_id = %1 and b.doc_id = %2")
                         .arg(doc)
                         .arg(copy))
                  .toInt(),
              0);

    manager.EraseAbandonedDocument(copy);
    // The table names come from the program's own list, so a table added there is checked here
    // too.
    for (const QString& table : RpzDocTables())
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from %1 where doc_id = %2").arg(table).arg(copy)).toInt(), 0)
            << table.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_id = %1").arg(copy)).toInt(), 0);
    // Erasing the copy must leave the source whole, its scanned file included.
    EXPECT_EQ(Rows(doc), QStringLiteral("REGI,PARTY1CODE01,355|NONREF,Форма НАУФОР,MXME,all|"
                                        "PARTY1:PARTY1CODE01,PARTY2:PARTY2CODE02,REPORTER:PARTY1CODE01|ma.pdf:RPZT_SCN"));
}

} // namespace
