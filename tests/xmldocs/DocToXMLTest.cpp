// Writing stored documents of the chain's descriptors as their XML files.

#include "XmlDocsTestSupport.h"

#include "core/MsgDialogs.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/ports/DocumentWriter.h"
#include "unloaders/UnloaderCollection.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/DocumentWriterPort.h"

#include <QFileInfo>

namespace {

// Writes "unloaded <doc> <transit version> <for print>" as the document's file.
class TWritingUnloader : public TCustomDocUnloader
{
public:
    using TCustomDocUnloader::TCustomDocUnloader;
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override
    {
        TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
        QFile file(fileName);
        // A file that cannot be opened raises an exception, so a bad path fails the test here and
        // not later as a puzzling content mismatch.
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("cannot write ") + fileName);
        file.write(QStringLiteral("unloaded %1 %2 %3").arg(FDocId).arg(FTranzitDocId).arg(int(forPrint)).toUtf8());
    }
    // Left empty because UnloadToFile above writes the whole file itself.
    void CopyBody(int, int) override {}
};

// Builds the only row of the fixture's registry. It ties descriptor 86 to TWritingUnloader, which
// is why the tests that need an unloader create their document with AddTranzit(86).
TUnloaderRegistration AgreementRow()
{
    TUnloaderRegistration row;
    row.No = 1;
    row.ClassName = QStringLiteral("TWritingUnloader");
    row.DocType = QStringLiteral("TRANZIT_DOC_AGR_SELL");
    row.Version = QStringLiteral("1");
    row.OrderDescIds = {86};
    row.Factory = MakeUnloader<TWritingUnloader>;
    return row;
}

// The statement of an order's test template: the columns of the batch's order header and two of its own.
const QString kOrderSql = QStringLiteral(
    "select o.deposit_c, o.contrag_c, o.contr_d_id, o.createdate, od.order_type_id as order_t_id, o.execute_dt, "
    "o.expirat_dt, 'x'::varchar as a, ''::varchar as b, '%s'::varchar as sign_fio, '%s'::varchar as sign_pos "
    "from orders o join order_descriptors od on od.order_desc_id = o.order_desc_id where o.doc_id = %d");
// Gives one row for any positive number put in place of %d: column a holds x and column b is an
// empty string. That pair lets a test see a filled and an empty element side by side.
const QString kTranzitSql = QStringLiteral("select 'x'::varchar as a, ''::varchar as b where %d > 0");
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");

// Installs its own one-row unloader registry around each test and puts the earlier one back
// afterwards, so the tests do not depend on which unloaders the program registers.
class DocToXMLTest : public XmlDocsTest
{
protected:
    void SetUp() override
    {
        XmlDocsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that method, so it has to be
        // checked here before the parameter store is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // This value reaches the output through the '%s' of sign_fio in kOrderSql; the X_P case
        // below expects it inside <sign_fio>.
        ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Подписант"));
        // The registry is installed by pointer and belongs to the fixture, so the previous pointer
        // is kept for TearDown to restore.
        m_previousUnloaders = SetDocToXMLUnloaders(&m_registry);
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, or the installed pointer would outlive
        // m_registry.
        SetDocToXMLUnloaders(m_previousUnloaders);
        XmlDocsTest::TearDown();
    }

    QString Out(const QString& name = QStringLiteral("out.xml")) const { return m_dir.file(name); }

    // The first free slot of the thread's query pool (given back at once).
    static int FirstFreeQuerySlot()
    {
        // Comparing this index before and after a failed export shows a leak: if the export kept
        // its query, the slot would still be taken and a different index would come back.
        const int index = ThreadDU().GetFirstUnusedQuery();
        ThreadDU().FreeQuery(index);
        return index;
    }

    TUnloaderCollection m_registry{{AgreementRow()}};
    const TUnloaderCollection* m_previousUnloaders = nullptr;
};

// Ends with ORDER_HEADER still open, because the cases differ in what follows: the XML export
// closes it at once, while X_P first adds an empty <expirat_dt/>.
const QString kBatchHeader = QStringLiteral(
    "<Batch><Documents_amount>1</Documents_amount><Document DOC_ID=\"1\" version=\"1\"><ORDER_HEADER>"
    "<deposit_c>DEP</deposit_c><contrag_c>CTR</contrag_c><contr_d_id>N-1</contr_d_id><createdate>2024-03-01</createdate>"
    "<order_t_id>36</order_t_id><execute_dt>2024-03-02 10:20:30</execute_dt>");

// Column b is empty in every case, so its element tells the rule apart. An order drops it for XML
// and keeps it as <b/> for X_P; for XML, descriptor 85 keeps it and 167 drops it. The order header
// follows the same rule with expirat_dt.
TEST_F(DocToXMLTest, EmptyElementsGoOrStayByKindAndExportType)
{
    BindDescriptor(136, QStringLiteral("XML"), QStringLiteral("T_O36"), QStringLiteral("1"),
                   QStringLiteral("<doc><#a><#b></doc>"), kOrderSql);
    BindDescriptor(136, QStringLiteral("X_P"), QStringLiteral("T_P36"), QStringLiteral("1"),
                   QStringLiteral("<doc><#a><#b><#sign_fio></doc>"), kOrderSql);
    BindDescriptor(85, QStringLiteral("XML"), QStringLiteral("T_T85"), QStringLiteral("1"),
                   kDeclaration + QStringLiteral("<t><#a><#b></t>"), kTranzitSql);
    // Same template text and statement as for 85, so the differing results can only come from the
    // descriptor's kind.
    BindDescriptor(167, QStringLiteral("XML"), QStringLiteral("T_T167"), QStringLiteral("1"),
                   kDeclaration + QStringLiteral("<t><#a><#b></t>"), kTranzitSql);
    const int order = AddOrder(136);
    const struct
    {
        int doc;
        const char* exportType;
        QString body;
    } cases[] = {
        {order, "XML", kBatchHeader + QStringLiteral("</ORDER_HEADER><doc><a>x</a></doc></Document></Batch>")},
        {order, "X_P",
         kBatchHeader + QStringLiteral("<expirat_dt/></ORDER_HEADER><doc><a>x</a><b/><sign_fio>Подписант</sign_fio></doc>"
                                       "</Document></Batch>")},
        {AddTranzit(85), "XML", QStringLiteral("<t><a>x</a><b/></t>")},
        {AddTranzit(167), "XML", QStringLiteral("<t><a>x</a></t>")},
    };
    for (const auto& c : cases) {
        // Every case writes the same out.xml, so the result has to be compared before the next
        // pass replaces it.
        DocToXMLFile(c.doc, Out(), false, QString::fromUtf8(c.exportType));
        EXPECT_EQ(Body(Out()), c.body) << c.doc << " " << c.exportType;
    }
}

TEST_F(DocToXMLTest, Descriptor202IsWrittenWithoutTheBatchHeader)
{
    const int doc = AddOrder(202, QStringLiteral("N-7"));
    // The doubled quote is SQL escaping: the stored reference is REF'1, and the notice is expected
    // to carry that apostrophe as it is, not as an entity.
    Exec(QStringLiteral("insert into as_advice (doc_id, reference) values (%1, 'REF''1')").arg(doc));
    DocToXMLFile(doc, Out(), false, QStringLiteral("XML"));
    EXPECT_EQ(Body(Out()), QStringLiteral("<cons_notice state=\"ORIG_TO_KVB\"><reg_num>N-7</reg_num>"
                                          "<deponent_code>CTR</deponent_code><reference>REF'1</reference>"
                                          "<date>2024-03-01</date></cons_notice>"));
}

TEST_F(DocToXMLTest, AStoredExchangeFileIsWrittenBeforeAnyTemplate)
{
    int current = 0;
    const int signedDoc = AddTranzit(85, &current);
    // AddTranzit also leaves a version that is not current; its id is looked up here so that a
    // competing file can be attached to it.
    const int older = Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = %1 and is_current = 'N'")
                                 .arg(signedDoc))
                          .toInt();
    const auto link = [&](int version, int file) {
        Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (%1, %2, 'N')")
                 .arg(version)
                 .arg(file));
    };
    // Two decoys surround the right file: a TRZT_PRM file on the older version and a TRZT file on
    // the current one. Only the file matching both the current version and TRZT_PRM may be
    // written.
    link(older, AddFile(QStringLiteral("TRZT_PRM"), "<old/>", "OLD"));
    link(current, AddFile(QStringLiteral("TRZT"), "<letter/>"));
    link(current, AddFile(QStringLiteral("TRZT_PRM"), "<stored/>", "SIG"));
    DocToXMLFile(signedDoc, Out(), false, QStringLiteral("XML"));
    EXPECT_EQ(ReadFile(Out()), QByteArray("<stored/>"));
    // The signature goes to a file beside the export, with the extension replaced: out.xml gives
    // out.sgn.
    EXPECT_EQ(ReadFile(Out(QStringLiteral("out.sgn"))), QByteArray("SIG"));

    const int plainDoc = AddTranzit(85, &current);
    link(current, AddFile(QStringLiteral("TRZT_PRM"), "<plain/>"));
    DocToXMLFile(plainDoc, Out(QStringLiteral("plain.xml")), false, QStringLiteral("X_P"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("plain.xml"))), QByteArray("<plain/>"));
    // A stored file without a signature must not leave an empty .sgn behind.
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("plain.sgn"))));

    // A document of this type finds its file through doc_file and the relation REPOZIT_FILE, not
    // through tranzit_files_dtl.
    const int repository = AddDocument(DocTypeToCode(dtRepozit));
    const int file = AddFile(QStringLiteral("RPZT_PRM"), "<repository/>");
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'REPOZIT_FILE')")
             .arg(repository)
             .arg(file));
    DocToXMLFile(repository, Out(QStringLiteral("rpz.xml")), false, QStringLiteral("XML"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("rpz.xml"))), QByteArray("<repository/>"));
}

TEST_F(DocToXMLTest, UnloaderAndISOFormatsGoToTheirWriters)
{
    int current = 0;
    const int agreement = AddTranzit(86, &current);
    DocToXMLFile(agreement, Out(), false, QStringLiteral("XML"));
    EXPECT_EQ(ReadFile(Out()), QStringLiteral("unloaded %1 %2 0").arg(agreement).arg(current).toUtf8());
    // The third argument stays false in both calls, yet the unloader now receives 1: its print
    // flag follows the export type X_P, not that argument.
    DocToXMLFile(agreement, Out(), false, QStringLiteral("X_P"));
    EXPECT_EQ(ReadFile(Out()), QStringLiteral("unloaded %1 %2 1").arg(agreement).arg(current).toUtf8());

    // An order type of the ISO registry without a statement: whatever its template, its stored source is written.
    const int instruction = AddOrder(163);
    // Checked before a source is attached, so the same document shows both the error and, once the
    // link exists, the successful export.
    EXPECT_EQ(ErrorOf([&] { DocToXMLFile(instruction, Out(), false, QStringLiteral("XML")); }),
              QStringLiteral("Не найден файл документа %1").arg(instruction));
    const int source = AddFile(QStringLiteral("RPZT_PRM"), QByteArray("<MeetingInstruction/>"));
    Bound(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (?, ?, 'SRC_XML')"),
          {instruction, source});
    DocToXMLFile(instruction, Out(), false, QStringLiteral("XML"));
    EXPECT_EQ(ReadFile(Out()), QByteArray("<MeetingInstruction/>"));
}

TEST_F(DocToXMLTest, FailuresLeaveNoFileAndGiveThePooledQueryBack)
{
    // Taken before any export, as the baseline that every failure below must return to.
    const int slot = FirstFreeQuerySlot();
    const int order = AddOrder(136);
    const int agreement = AddTranzit(86);
    TUnloaderCollection empty{QVector<TUnloaderRegistration>()};
    EXPECT_EQ(ErrorOf([] { DocToXMLKindOf(static_cast<TLoadingDocType>(42)); }),
              QStringLiteral("DocToXMLFile: Данный тип документа не может быть выгружен в XML."));

    // Stays installed for the rest of the test; the order exports below fail for reasons of their
    // own, and TearDown restores the earlier registry.
    SetDocToXMLUnloaders(&empty);
    EXPECT_EQ(ErrorOf([&] { DocToXMLFile(agreement, Out(), false, QStringLiteral("XML")); }),
              QStringLiteral("DocToXMLFile: Не найден экспортер документа."));
    EXPECT_EQ(FirstFreeQuerySlot(), slot);

    // <#a> matches a column of kOrderSql and <#nope> does not, so the failure comes from a
    // template that is only partly resolvable.
    BindDescriptor(136, QStringLiteral("XML"), QStringLiteral("T_BAD36"), QStringLiteral("1"),
                   QStringLiteral("<doc><#a><#nope></doc>"), kOrderSql);
    EXPECT_EQ(ErrorOf([&] { DocToXMLFile(order, Out(), false, QStringLiteral("XML")); }),
              QStringLiteral("При выгрузке документа не найдено поле <nope>"));
    // No export in this test has succeeded so far, so an existing out.xml could only come from the
    // failed call.
    EXPECT_FALSE(QFileInfo::exists(Out()));
    EXPECT_EQ(FirstFreeQuerySlot(), slot);

    // Without a statement of the export type an order's template must be the unloader marker.
    Exec(QStringLiteral("delete from sql_descriptors where order_desc_id = 136 and sql_type = 'XML'"));
    EXPECT_EQ(ErrorOf([&] { DocToXMLFile(order, Out(), false, QStringLiteral("XML")); }),
              QStringLiteral("DocToXMLFile: Не определён тип выгрузки документа"));
    EXPECT_FALSE(QFileInfo::exists(Out()));
    EXPECT_EQ(FirstFreeQuerySlot(), slot);
}

TEST_F(DocToXMLTest, TheUserIsToldWhereTheFileWentThroughTheDocumentModelsPort)
{
    const int agreement = AddTranzit(86);
    // With no writer installed the call through the port must fail with a clear message. The
    // earlier writer is kept to be put back below.
    IDocumentWriter* previous = SetDocumentWriter(nullptr);
    EXPECT_EQ(ErrorOf([&] { DocumentWriter().DocToXMLFile(agreement, Out(), true, QStringLiteral("XML")); }),
              QStringLiteral("Запись документа в XML-файл (DocToXMLFile) не подключена к программе"));
    InstallDocumentWriterPort();
    RecordingMessageService messages;
    {
        const ScopedMessageService scope(messages);
        // The third argument decides whether the user is told: true here gives the one message
        // expected below, false in the next call writes its file silently.
        DocumentWriter().DocToXMLFile(agreement, Out(), true, QStringLiteral("XML"));
        DocumentWriter().DocToXMLFile(agreement, Out(QStringLiteral("quiet.xml")), false, QStringLiteral("XML"));
    }
    // Restored before the checks, because a failing ASSERT_EQ leaves the test at once and would
    // skip it.
    SetDocumentWriter(previous);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Info);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Документ успешно выгружен в файл\r(%1)").arg(Out()));
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("quiet.xml"))));
}

// Pins the mapping from a stored document to its loading kind. Several inputs may share one:
// descriptors 214 and 163 are both ISO orders, dtRepozit2Pattern goes with dtRepozit2, and an
// information letter is handled as a plain order.
TEST_F(DocToXMLTest, DocumentsAreSortedIntoLoadingKinds)
{
    const struct
    {
        int doc;
        TLoadingDocType kind;
    } cases[] = {
        {AddOrder(136), ldtOrder},
        {AddOrder(146), ldtPARTADOrder},
        {AddOrder(214), ldtISOOrder},
        {AddOrder(163), ldtISOOrder},
        {AddTranzit(85), ldtTranzit},
        {AddTranzit(167), ldtISOTranzit},
        {AddDocument(DocTypeToCode(dtRepozit)), ldtRepozit},
        {AddDocument(DocTypeToCode(dtRepozit2)), ldtRepozit2},
        {AddDocument(DocTypeToCode(dtRepozit2Pattern)), ldtRepozit2},
        {AddDocument(DocTypeToCode(dtInfoLetter)), ldtOrder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLoadingDocType(c.doc), c.kind) << c.doc;
}

} // namespace
