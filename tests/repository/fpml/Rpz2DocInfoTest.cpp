// The description of a repository document read from its rows.
#include "FpmlDatabaseTest.h"
#include "FpmlTestSupport.h"

#include "repository/fpml/Rpz2DocInfo.h"
#include "repository/fpml/XsdCache.h"
#include "documents/files/StoredFiles.h"

#include <QDir>
#include <QFile>

namespace {

// Stores messages as bare database rows, without any XML, so what ReadRpz2DocInfo returns can only
// come from the tables.
class Rpz2DocInfoTest : public FpmlDatabaseTest
{
protected:
    // A message of the format, its events model and product type code (empty: none).
    int AddMessage(int docVersion, const QString& eventsModel, const QString& productType = QString())
    {
        const int doc = AddDocument();
        // Two cases of one test share the code kvbext:reportAmendment. The first insert creates it
        // and the conflict clause turns the second into a no-op.
        if (!eventsModel.isEmpty())
            Exec(QStringLiteral("insert into rpz2_events_model (code, name) values ('%1', '%1') on conflict do nothing")
                     .arg(eventsModel));
        // The value is spliced into the SQL unquoted, so it is either the word null or the numeric
        // id returned by the insert below.
        QString productTypeId = QStringLiteral("null");
        // A product type belongs to an order descriptor, so the descriptor is taken from the same
        // format row the message will use.
        if (!productType.isEmpty())
            productTypeId = Scalar(QStringLiteral("insert into rpz2_product_type (order_desc_id, code, name) "
                                                  "select order_desc_id, '%1', '%1' from doc_versions "
                                                  "where doc_version_id = %2 returning id")
                                       .arg(productType)
                                       .arg(docVersion))
                                .toString();
        // The descriptor is copied from the format row, which keeps the two ids consistent; an
        // unknown docVersion would select nothing and insert no message. The terms flag is 'Y' so
        // that reading it shows up against a default of false. The two-string arg call fills %3
        // and %4 in one pass, after the numbers have taken %1 and %2.
        Exec(QStringLiteral("insert into rpz2_docs (doc_id, order_desc_id, doc_version_id, events_model, "
                            "product_type_id, non_standard_terms) "
                            "select %1, order_desc_id, doc_version_id, %3, %4, 'Y' from doc_versions "
                            "where doc_version_id = %2")
                 .arg(doc)
                 .arg(docVersion)
                 .arg(eventsModel.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + eventsModel + QLatin1Char('\''),
                      productTypeId));
        return doc;
    }
};

// Each case pairs a stored message with the description expected for it. Together they cover the
// sources of a product name: the product of the format, the events model and the order type
// itself.
TEST_F(Rpz2DocInfoTest, TheFormatProductAndNamespacesOfAMessage)
{
    const QString fpml = Rpz2FpmlNS, kvbext = Rpz2KvbExtNS;
    const int cm092 = FormatOf(QStringLiteral("CM092"), QString());
    const int cm093 = FormatOf(QStringLiteral("CM093"), QString());
    const int cm094 = FormatOf(QStringLiteral("CM094"), QString());
    const int bond = FormatOf(QStringLiteral("CM041"), QStringLiteral("kvbext:bondForward"));
    const int swap = FormatOf(QStringLiteral("CM001"), QStringLiteral("fxSwap"));
    // A format id that is not positive would make AddMessage insert nothing, so the test stops
    // here instead of failing later in every case.
    for (const int version : {cm092, cm093, cm094, bond, swap})
        ASSERT_GT(version, 0) << "the chain registers the repository formats";

    // A client questionnaire's message under a CM010 questionnaire ending its master agreement.
    const int rm005 = FormatOf(QStringLiteral("RM005"), QString());
    ASSERT_GT(rm005, 0);
    const int cm011 = FormatOf(QStringLiteral("CM011"), QString());
    ASSERT_GT(cm011, 0);
    // The questionnaire gets a row in rpz2_ankets and none in rpz2_docs. It is tied to the message
    // through doc_doc, with the questionnaire as doc1 and the message as doc2.
    const int questionnaire = AddDocument();
    Exec(QStringLiteral("insert into rpz2_ankets (doc_id, order_desc_id, anketa_type) "
                        "select %1, order_desc_id, 'CM010' from doc_versions where doc_version_id = %2")
             .arg(questionnaire)
             .arg(rm005));
    // The message is stored under the RM005 format, yet its case expects the order type CM011 and
    // the product of its events model.
    const int terminating = AddMessage(rm005, QStringLiteral("kvbext:masterAgreementTermination"));
    Exec(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'RPZA_DOC')")
             .arg(questionnaire)
             .arg(terminating));

    // Building the table also creates the documents, since the AddMessage calls sit in the
    // initialisers. In the last case the format names fxSwap and the events model names
    // kvbext:reportAmendment, and the format's product wins. A name without a prefix falls into
    // the FpML namespace, and the type is the node name with a capital first letter: fxSwap gives
    // FxSwap.
    const struct
    {
        const char* what;
        int doc;
        const char* orderType;
        QString product, node, nodeNS, type;
        const char* productType;
    } cases[] = {
        {"CM011 of a terminating questionnaire", terminating, "CM011", "kvbext:masterAgreementTermination",
         "masterAgreementTermination", kvbext, "MasterAgreementTermination", ""},
        {"CM092 by its events model", AddMessage(cm092, QStringLiteral("kvbext:reportAmendment")), "CM092",
         "kvbext:reportAmendment", "reportAmendment", kvbext, "ReportAmendment", ""},
        {"CM093 by its type", AddMessage(cm093, QString()), "CM093", "kvbext:executionStatus", "executionStatus",
         kvbext, "ExecutionStatus", ""},
        {"CM094 by its type", AddMessage(cm094, QString()), "CM094", "kvbext:markToMarketValuation",
         "markToMarketValuation", kvbext, "MarkToMarketValuation", ""},
        {"extension product", AddMessage(bond, QString(), QStringLiteral("BOND")), "CM041", "kvbext:bondForward",
         "bondForward", kvbext, "BondForward", "BOND"},
        {"product without prefix", AddMessage(swap, QStringLiteral("kvbext:reportAmendment")), "CM001", "fxSwap",
         "fxSwap", fpml, "FxSwap", ""},
    };
    for (const auto& c : cases) {
        TRpz2DocInfo info;
        // DocNum is not part of what is read here, so a value set beforehand has to survive the
        // call.
        info.DocNum = QStringLiteral("kept");
        ReadRpz2DocInfo(c.doc, info);
        EXPECT_EQ(info.DocId, c.doc) << c.what;
        EXPECT_EQ(info.OrderType, QString::fromLatin1(c.orderType)) << c.what;
        EXPECT_EQ(info.ProductName, c.product) << c.what;
        EXPECT_EQ(info.ProductNodeName, c.node) << c.what;
        EXPECT_EQ(info.ProductNodeNameNS, c.nodeNS) << c.what;
        // The element and its type share one expected namespace, hence the same column of the
        // table as the line above.
        EXPECT_EQ(info.ProductNodeTypeNS, c.nodeNS) << c.what;
        EXPECT_EQ(info.ProductNodeType, c.type) << c.what;
        EXPECT_EQ(info.ProductType, QString::fromLatin1(c.productType)) << c.what;
        EXPECT_GT(info.OrderDescId, 0) << c.what;
        EXPECT_FALSE(info.RootName.isEmpty()) << c.what;
        EXPECT_TRUE(info.NonStandardTerms) << c.what;
        EXPECT_EQ(info.DocNum, QStringLiteral("kept")) << c.what;
    }
}

// Covers the two ends of the reading: a product name that cannot be resolved throws, while a
// document without a message row only resets the description.
TEST_F(Rpz2DocInfoTest, AnUnknownPrefixOrNoRow)
{
    // The format itself exists, so the exception below comes from the prefix x and not from a
    // missing format.
    const int strange = FormatOf(QStringLiteral("CM041"), QStringLiteral("x:bondForward"));
    ASSERT_GT(strange, 0);
    TRpz2DocInfo info;
    try {
        ReadRpz2DocInfo(AddMessage(strange, QString()), info);
        // Reached only when nothing was thrown. ADD_FAILURE records the failure without throwing,
        // so the handler below does not swallow it.
        ADD_FAILURE() << "an unknown prefix passed";
    } catch (const EInvalidRpz2Operation& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неизвестный префикс x"));
    }
    TRpz2DocInfo none;
    // The fields start with values other than the expected ones, so the checks prove that they
    // were reset: 5 has to become -1, true has to become false and CM001 has to become empty.
    none.NonStandardTerms = true;
    none.OrderDescId = 5;
    none.OrderType = QStringLiteral("CM001");
    // AddDocument alone creates no row in rpz2_docs, which is the "no row" case.
    ReadRpz2DocInfo(AddDocument(), none);
    EXPECT_EQ(none.OrderDescId, -1);
    EXPECT_FALSE(none.NonStandardTerms);
    EXPECT_TRUE(none.OrderType.isEmpty());
    EXPECT_TRUE(none.ProductName.isEmpty());
    EXPECT_TRUE(none.RootName.isEmpty());
    EXPECT_TRUE(none.EventModel.isEmpty());
    // Even without a product the node namespace is not left empty but falls back to FpML's.
    EXPECT_EQ(none.ProductNodeNameNS, Rpz2FpmlNS);
}

// An acknowledgement whose stored message holds the answered report.
class AnswerKindTest : public FpmlDatabaseTest
{
protected:
    // Wraps the original in an acknowledgement, stores that as a file and links it to a new
    // document as its REPOZIT_FILE. The original needs no namespace declarations, since it
    // inherits both from the root. It is not checked for being well formed, which one test uses to
    // store a broken message.
    int Answer(const QByteArray& original)
    {
        const int doc = AddDocument();
        const QString source = dir.file(QStringLiteral("source.xml"));
        QFile file(source);
        // An ASSERT cannot be used in a function that returns a value, so a failed open is only
        // recorded.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<nonpublicExecutionReportAcknowledgement xmlns=\"http://www.fpml.org/FpML-5/recordkeeping\" "
                   "xmlns:kvbext=\"http://www.fpml.org/FpML-5/recordkeeping/kvb-ext\"><originalMessage>"
                   + original + "</originalMessage></nonpublicExecutionReportAcknowledgement>");
        // Closing flushes the buffered bytes, so the file is complete on disk before it is stored.
        file.close();
        const int fileId = AddToFiles(source, QStringLiteral("RPZT_PRM"), false, true);
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'REPOZIT_FILE')")
                 .arg(doc)
                 .arg(fileId));
        // The source must not stay in the work folder, or WorkFiles would count it as left behind
        // by the code under test.
        QFile::remove(source);
        return doc;
    }

    // The files left in the work folder, the log and settings aside.
    QStringList WorkFiles() const
    {
        // Only plain files are listed; folders do not count as leftovers.
        QStringList files = QDir(dir.path()).entryList(QDir::Files);
        files.removeAll(QStringLiteral("zelt.log"));
        files.removeAll(QStringLiteral("zelt.ini"));
        return files;
    }
};

// The kind depends on which element stands in agreedInformation and on whether a reportAmendment
// wraps it: the wrapped form gives the kind ending in Ed. Anything unrecognised gives adatAny.
TEST_F(AnswerKindTest, TheFirstAnsweredReportFoundGivesTheKind)
{
    const struct
    {
        QByteArray original;
        TAnswerDocAnketaType kind;
    } cases[] = {
        {"<kvbext:agreedInformation><kvbext:transfersAndExecution/></kvbext:agreedInformation>",
         adatTransfersAndExecution},
        {"<kvbext:agreedInformation><kvbext:reportAmendment><kvbext:transfersAndExecution/></kvbext:reportAmendment>"
         "</kvbext:agreedInformation>",
         adatTransfersAndExecutionEd},
        {"<kvbext:agreedInformation><kvbext:markToMarketValuation/></kvbext:agreedInformation>",
         adatMarkToMarketValuation},
        {"<kvbext:agreedInformation><kvbext:reportAmendment><kvbext:markToMarketValuation/></kvbext:reportAmendment>"
         "</kvbext:agreedInformation>",
         adatMarkToMarketValuationEd},
        // The order of the paths decides, not the order in the message.
        {"<kvbext:agreedInformation><kvbext:markToMarketValuation/><kvbext:transfersAndExecution/>"
         "</kvbext:agreedInformation>",
         adatTransfersAndExecution},
        {"<kvbext:agreedInformation/>", adatAny},
        {"<nonpublicExecutionReport/>", adatAny},
    };
    for (const auto& c : cases) {
        // Each case stores its own document, so no answer can be carried over from the case
        // before.
        EXPECT_EQ(GetAnswerDocAnketaType(Answer(c.original)), c.kind) << c.original.constData();
        EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(QLatin1Char(' ')).toStdString();
    }
    // No stored message, or one that does not parse.
    EXPECT_EQ(GetAnswerDocAnketaType(AddDocument()), adatAny);
    // The unclosed element makes the whole stored acknowledgement malformed. That is answered with
    // adatAny, not with an exception.
    EXPECT_EQ(GetAnswerDocAnketaType(Answer("<unclosed>")), adatAny);
    EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(AnswerKindTest, NoWorkFileStaysWhenWritingItFails)
{
    // The original is one that would be recognised, so the failure can only come from the body
    // spoiled next.
    const int doc = Answer("<kvbext:agreedInformation><kvbext:transfersAndExecution/></kvbext:agreedInformation>");
    // A stored body that does not unpack: the writing fails half-way.
    Exec(QStringLiteral("update files set compressed = 'Y', file_body = 'not a packed body'::bytea "
                        "where file_id in (select file_id from doc_file where doc_id = %1)")
             .arg(doc));
    // A stale signature of the work file's name goes too.
    QFile stale(dir.file(QStringLiteral("temprpztfile.SGN")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // Unlike XML that does not parse, a body that cannot be unpacked does throw, so the work files
    // have to be removed on the way out of an exception as well.
    EXPECT_ANY_THROW(GetAnswerDocAnketaType(doc));
    EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(QLatin1Char(' ')).toStdString();
}

// Two messages take part: the one stored in the database, reached through DocId, gives the kind,
// and answer.xml is the one loaded into the mapping.
TEST_F(AnswerKindTest, AnAnswerDocumentGetsTheStubOfItsOriginalMessage)
{
    const QByteArray original =
        "<kvbext:agreedInformation><kvbext:transfersAndExecution/></kvbext:agreedInformation>";
    const int doc = Answer(original);
    TRpz2DocInfo info = InfoOf("CM001", "");
    // InfoOf leaves DocId at -1, so the stored document has to be set before the mapping is built.
    info.DocId = doc;
    const QString message = dir.file(QStringLiteral("answer.xml"));
    WriteBytes(message, Message("nonpublicExecutionReportAcknowledgement",
                                "<header><messageId>A-1</messageId><sentBy>KVB000000000</sentBy>"
                                "<creationTimestamp>2026-03-02T10:11:12</creationTimestamp></header>"
                                "<originalMessage>" + original + "</originalMessage>"));
    TRpz2Mapping mapping(info, QString(), GetXsdCache().GetXsdTree(PackageSchema()));
    // Checked before LoadData, which shows that the kind comes from the stored document and not
    // from the file about to be loaded.
    EXPECT_EQ(mapping.AnswerDocAnketaType(), adatTransfersAndExecution);
    mapping.LoadData(message);
    // The mapping itself is a nameless top level; its first item stands for the root element.
    TDataMapping* root = mapping.ItemAt(0);
    const TDataMapping* wrapped = nullptr;
    const TDataMapping* stub = nullptr;
    for (int i = 0; i < root->Count(); ++i) {
        // An item may have no schema node, so the pointer is tested before use.
        const TDataNode* node = root->ItemAt(i)->XsdNode();
        // Both items carry the same element name, and only the type name OriginalMessageStub tells
        // them apart. The conditional picks which of the two pointers is assigned.
        if (node && node->NodeName == QLatin1String("originalMessage"))
            (node->TypeName == QLatin1String("OriginalMessageStub") ? stub : wrapped) = root->ItemAt(i);
    }
    ASSERT_NE(wrapped, nullptr);
    ASSERT_NE(stub, nullptr);
    // The stub holds no value of its own, so it has no field.
    EXPECT_EQ(stub->Field(), nullptr);
    EXPECT_EQ(stub->XsdNode()->Caption(), QStringLiteral("Исходное сообщение"));
    EXPECT_EQ(stub->XsdNode()->MinOccurs, 0);
    EXPECT_EQ(stub->XsdNode()->NodeNameNS, Rpz2FpmlNS);
    EXPECT_EQ(stub->Owner(), wrapped->Owner());
    // The stub is the raw node of an answer; the original message is expanded.
    EXPECT_TRUE(mapping.IsRawXmlNode(stub->XsdNode()));
    EXPECT_FALSE(mapping.IsRawXmlNode(wrapped->XsdNode()));
    // The search is limited to the class TDisplayOrder, which is what makes the static cast valid.
    auto* order = static_cast<TDisplayOrder*>(
        mapping.DocTree()->SearchDetails(stub->XsdNode(), DetailsClass<TDisplayOrder>()));
    ASSERT_NE(order, nullptr);
    // This path places the stub directly after the real originalMessage.
    EXPECT_EQ(order->PrevPath, QStringLiteral("fpml:originalMessage"));
    // The stub adds no element of its own when the answer is written.
    QString written;
    mapping.SaveToXml(written);
    // The pattern matches opening tags only, as a closing tag has a slash after the bracket. A
    // stub written as an element would raise the count to 2.
    EXPECT_LE(written.count(QStringLiteral("<originalMessage")), 1) << written.toStdString();
}

} // namespace
