// The beneficiary disclosure instruction made on its page and written as its
// ISO 20022 message on the chain's database: the file keeps to the schema of
// the corporate-action instructions and loads back into the same rows, and
// its print form shows the reference, the total and both beneficiaries.
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/XmlPreviews.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiaryForm.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653Page.h"
#include "pages/corporate-actions/beneficiary/Order653Pages.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/DocumentWriterPort.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"
#include "xml/preview/Html2Pdf.h"

#include "../pages/OrderPageTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <tuple>

namespace {

// The same number makes the order row in SetUp and picks the schema in the test, so the two uses
// have to stay equal.
constexpr int kCA332 = 247;

// The print form laid out and written to PDF, as the preview window prints it.
class TPdfPreviews final : public IXmlPreviews
{
public:
    // Turns the XML file into HTML with the given stylesheet, lays it out in a text document and
    // renders that to PdfFile. The unnamed arguments have no effect here. PdfFile has to be set
    // before the call, as the interface has no parameter for an output path.
    void ShowHTMLPreview(const QString& fileName, const QString& xslFileName, bool, const QString&, const QString&,
                         QObject*) override
    {
        TXMLDocHelper data;
        data.LoadFromFile(fileName, true);
        QTextDocument page;
        // Relative links in the print form resolve against the folder of the XML file. The closing
        // slash matters: without it the last folder name would be taken for a file name and
        // dropped. It is set before setHtml so that it already holds when the page is parsed.
        page.setBaseUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath() + QLatin1Char('/')));
        page.setHtml(data.TransformWithXSL(xslFileName));
        THtml2Pdf pdf;
        // The renderer borrows the local document. It is declared after the document and so is
        // destroyed before it.
        pdf.Viewer = &page;
        pdf.Render(PdfFile);
    }
    // The print form of this instruction has to go through ShowHTMLPreview. A call to another kind
    // of preview marks the test as failed but lets it run on.
    void ShowHTMLFilePreview(const QString&) override { ADD_FAILURE() << "ShowHTMLFilePreview"; }
    void CreateEmbeddedHTMLPreview(const QString&, const QString&, QObject*) override
    {
        ADD_FAILURE() << "CreateEmbeddedHTMLPreview";
    }
    void ShowISODocumentPreview(const QString&, bool, int) override { ADD_FAILURE() << "ShowISODocumentPreview"; }

    QString PdfFile;
};

// SetUp swaps the program-wide parameter store, document writer and preview port for the test's
// own, then adds the rows the page reads. The swapped-in previews are a member of the fixture, so
// TearDown has to take them out before the object goes.
class Order653FormatTest : public OrderPageTest
{
protected:
    // The loader commits its document: the test needs a database of its own.
    bool sharesDatabase() const override { return false; }

    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it is
        // checked again here. TearDown still runs after this return, with both saved pointers
        // null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The store has to be in place before the ParamStore() calls below. Its ini file lies in
        // the temporary folder and goes with it.
        SetParamStore(std::make_unique<TZELTParamStore>(m_files.filePath(QStringLiteral("zelt.ini")),
                                                        QStringLiteral("Params")));
        // Takes the lowest user id the database holds, so no fixed id is assumed.
        ParamStore()->SetPBNI(QStringLiteral("UserID"),
                              Scalar(QStringLiteral("select min(user_id) from s_users")).toInt());
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_files.path());
        // The loader takes orders back only in the automatic exchange mode.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
        // Taking the writer out first hands back the one in use, which TearDown restores. After
        // InstallDocumentWriterPort it would be too late to learn it.
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        m_previews.PdfFile = m_files.filePath(QStringLiteral("ca332.pdf"));
        m_previousPreviews = SetXmlPreviews(&m_previews);
        // F653DEP owns the account that the request names, and its person row goes in before the
        // account that refers to it. The persons insert passes over codes that already exist,
        // while the other inserts count on theirs being new.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('F653DEP', 'Депонент', 'Y', 'N', 'Y'), ('F653CLI1', 'Клиент один', 'N', 'Y', 'N'), "
            "('F653CLI2', 'Клиент два', 'N', 'Y', 'N'), ('KVB000000000', 'Депозитарий', 'N', 'N', 'N'), "
            "('MC0001200000', 'Участник', 'N', 'N', 'N') on conflict do nothing;"
            "insert into accounts (account_code, person_code) values ('MS0000000653', 'F653DEP');"
            "insert into intermediaries (intm_code, intm_name) values ('FINT1', 'Брокер один'), "
            "('FINT2', 'Брокер два');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('F653', 'Акции США', 'US0000000653', 'KVB', 'Y')"));
        docId = AddEditOrder(kCA332, QStringLiteral("CA332-1"));
        Exec(QStringLiteral("update orders set deposit_c = 'KVB000000000', contrag_c = 'MC0001200000', "
                            "contr_d_id = 'CA332-1', createdate = timestamp '2026-12-01 10:00:00' where doc_id = %1")
                 .arg(docId));
        // The request the instruction answers. Its number REQ-653 is what the test types on the
        // page, and the returned doc_id ties the two detail rows below to this document.
        const int request = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                  "keep_status, doc_read, user_created) values (timestamp "
                                                  "'2026-12-01 09:00:00', 'REPORT', 'REQ-653', 'RCVD', 'WORK', 'N', "
                                                  "'N') returning doc_id"))
                                .toInt();
        // Both %1 marks take the same request id, as arg() replaces each occurrence of the lowest
        // mark. The account, reference, date, security and option given here come back in the text
        // the test expects from Rows.
        Exec(QStringLiteral("insert into reports (doc_id, out_form, reciv_code) values (%1, 'CA313', 'F653DEP');"
                            "insert into tax_disclosure_reports (doc_id, account_code, account_euroclear, action_type, "
                            "reference, fixation_date, security_code, isin, option_number, option_type) values (%1, "
                            "'MS0000000653', '20653', 'DVCA', 'CA-REF-653', timestamp '2026-11-30', 'F653', "
                            "'US0000000653', '001', 'CASH')")
                 .arg(request));
    }

    // Undoes SetUp before the base class takes down its own part. The previews go first, as the
    // port still points at a member of this fixture.
    void TearDown() override
    {
        SetXmlPreviews(m_previousPreviews);
        SetDocumentWriter(m_previousWriter);
        SetParamStore(nullptr);
        OrderPageTest::TearDown();
    }

    // The rows of the instruction, beneficiaries and intermediaries as one text.
    QString Rows(int doc)
    {
        // The document id is left out of the text, so an order and its loaded copy can be compared
        // directly. concat_ws skips nulls, hence the '-' that keeps the place of a missing
        // account. Joining with || gives null if one part is null, and string_agg drops nulls, so
        // without the inner coalesce a beneficiary with no intermediaries would vanish. With it
        // the second one reads "F653CLI2:Клиент два:34:". The order by clauses keep the text the
        // same from run to run.
        return Column(QStringLiteral(
                          "select concat_ws('|', b.outgoing_number, coalesce(b.account, '-'), b.account_euroclear, "
                          "b.total_quantity, b.action_type, b.reference, to_char(b.fixation_date, 'YYYY-MM-DD'), "
                          "b.security_code, b.isin, b.option_number, b.option_type, (select string_agg("
                          "o.beneficiary_code || ':' || o.beneficiary_name || ':' || o.quantity || ':' || coalesce(("
                          "select string_agg(i.intermediary_number || i.intermediary_code || '=' || "
                          "i.intermediary_name, '>' order by i.intermediary_number) from "
                          "beneficiary_order_intermediaries i where i.doc_id = o.doc_id and "
                          "i.beneficiary_order_beneficiaries_id = o.beneficiary_order_beneficiaries_id), ''), ',' "
                          "order by o.beneficiary_code) from beneficiary_order_beneficiaries o where o.doc_id = "
                          "b.doc_id)) from beneficiary_order b where b.doc_id = %1")
                          .arg(doc));
    }

    int docId = 0;
    // Declared ahead of the objects below, so the folder is removed after they are destroyed.
    QTemporaryDir m_files;
    // The parameters of the page itself, apart from the program-wide ParamStore(). As a member it
    // outlives the page that keeps its address.
    TParamStore params;
    TPdfPreviews m_previews;
    RecordingMessageService messages;
    // Has to follow messages, which it is built on and must be destroyed before.
    ScopedMessageService messageScope{messages};

private:
    // What SetUp found installed, kept for TearDown to put back.
    IDocumentWriter* m_previousWriter = nullptr;
    IXmlPreviews* m_previousPreviews = nullptr;
};

TEST_F(Order653FormatTest, AnInstructionMadeOnItsPageKeepsToTheSchemaLoadsBackAndPrints)
{
    params.SetPBNI(QStringLiteral("DocID"), docId);
    params.SetPBNB(QStringLiteral("ReadOnly"), false);
    params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
    params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
    params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("F653DEP"));
    {
        // The page lives in a block of its own, so it is closed before the rows are read and the
        // file is written.
        TfrmOrder653View1 page(Order653Description());
        page.DocParamStore = &params;
        page.PageIndex = 1;
        page.OpenBodyOrder(docId);
        page.SetDefaultValue();
        page.SetChecks();
        // The request's number is the one field typed on the page. The account, reference,
        // security and option are not entered anywhere in the test, yet they are expected in the
        // saved row, so they have to come from the request.
        TypeIntoEdit(page.OutgoingNumberEdit, QStringLiteral("REQ-653"));
        TKVBBatchQuery& beneficiaries = page.BeneficiariesQuery();
        TKVBBatchQuery& intermediaries = page.IntermediariesQuery();
        // The quantities 1200 and 34 are meant to add up to the 1234 expected later as the total,
        // which is not entered by hand.
        for (const auto& [code, name, quantity] :
             {std::tuple{"F653CLI1", "Клиент один", "1200"}, std::tuple{"F653CLI2", "Клиент два", "34"}}) {
            // The record is started with its keys before its fields are filled. As it is posted
            // straight to the query, with no editor dialog, the modified mark and the after-insert
            // handler are called by hand.
            page.BeneficiariesFrame->AddRecordWithKeys();
            beneficiaries.FieldByName(QStringLiteral("beneficiary_code")).SetAsString(QLatin1String(code));
            beneficiaries.FieldByName(QStringLiteral("beneficiary_name")).SetAsString(QString::fromUtf8(name));
            beneficiaries.FieldByName(QStringLiteral("quantity")).SetAsString(QLatin1String(quantity));
            beneficiaries.Post();
            page.BeneficiariesFrame->SetModified(true);
            page.BeneficiariesFrame->OnAfterInsert(page.BeneficiariesFrame);
            // The second beneficiary gets no intermediaries, which covers the empty chain.
            if (QLatin1String(code) != QLatin1String("F653CLI1"))
                continue;
            // The editor is not shown. It serves for its list of intermediaries, which adds
            // records to the page's own query while the first beneficiary is current.
            TOrder653BeneficiaryForm editor;
            editor.SetIntermediariesDataSet(&intermediaries);
            editor.SetDataSet(&beneficiaries);
            for (const auto& [number, intermediary, intermediaryName] :
                 {std::tuple{"1", "FINT1", "Брокер один"}, std::tuple{"2", "FINT2", "Брокер два"}}) {
                editor.IntermediariesFrame->AddRecordWithKeys();
                intermediaries.FieldByName(QStringLiteral("intermediary_number")).SetAsString(QLatin1String(number));
                intermediaries.FieldByName(QStringLiteral("intermediary_code")).SetAsString(QLatin1String(intermediary));
                intermediaries.FieldByName(QStringLiteral("intermediary_name"))
                    .SetAsString(QString::fromUtf8(intermediaryName));
                intermediaries.Post();
            }
        }
        // The check runs on the filled page, and an empty list of reported messages means that it
        // found nothing to object to.
        OrderSyntaxChecker().BeginChecking();
        page.SetChecks();
        page.SyntaxCheck(docId);
        EXPECT_EQ(Reported(), QStringList());
        page.UpdateEdit();
    }
    const QString made = Rows(docId);
    // 1234 is 1200 plus 34. The chain of the first beneficiary reads in number order, and the
    // colon that ends the text is the empty chain of the second.
    EXPECT_EQ(made, QStringLiteral("REQ-653|MS0000000653|20653|1234|DVCA|CA-REF-653|2026-11-30|F653|US0000000653|001|"
                                   "CASH|F653CLI1:Клиент один:1200:1FINT1=Брокер один>2FINT2=Брокер два,"
                                   "F653CLI2:Клиент два:34:"));

    const QString file = m_files.filePath(QStringLiteral("ca332.xml"));
    DocToXMLFile(docId, file, false, QStringLiteral("XML"));
    // The schema error is kept as text, so a failed comparison prints the reason. Another kind of
    // exception is not caught and fails the test by itself.
    QString fault;
    try {
        ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, kCA332});
    } catch (const EValidateErorr& e) {
        fault = e.Reason;
    }
    EXPECT_EQ(fault, QString());

    // The file is already written, so it is not touched by this. The original gives up its number,
    // and the copy does not meet an order that still holds CA332-1.
    Exec(QStringLiteral("update orders set contr_d_id = 'CA332-1-old' where doc_id = %1").arg(docId));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    // A higher id shows that a new document was made and not the old one returned. The test stops
    // here otherwise, as there would be no copy to compare.
    ASSERT_GT(copy, docId);
    EXPECT_EQ(Rows(copy), made);

    TDocManager manager;
    // Reaches TPdfPreviews through the installed port, which leaves the PDF that is read next.
    manager.ShowXMLPrintForm(docId, true);
    QProcess tool;
    // The closing "-" sends the text to standard output. If the tool cannot be started, the output
    // is empty and the checks below fail.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), m_previews.PdfFile, QStringLiteral("-")});
    tool.waitForFinished(60000);
    // Line breaks and runs of spaces become single spaces, so a name of two words is found even
    // when the layout breaks it across lines.
    const QString printed = QString::fromUtf8(tool.readAllStandardOutput()).simplified();
    for (const char* part : {"CA-REF-653", "1234", "F653CLI1", "Клиент один", "F653CLI2", "Клиент два", "FINT2"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
