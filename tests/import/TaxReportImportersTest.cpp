// The depository's tax-disclosure messages received through the receive run:
// each form's row of tax_disclosure_reports and its report row, the
// notification document of a notice, and the orders the statuses move.
#include "XmlReportFixtures.h"

#include "core/text/MiscUtil.h"
#include "documents/codes/ZeltUtils.h"

namespace {

QString GS652Document(const QString& status)
{
    // arg() binds more tightly than +, so only the last literal is searched for %1 and the text of
    // GeneralInfo() is joined untouched. The record date here is 16 May and sits under the account
    // details, which is how the GS652 case can tell which element was read.
    return QStringLiteral("<GS652>") +
           GeneralInfo() +
           QStringLiteral("<AcctDtls><SfkpgAcct>MS0123456789/01/00000000000000002</SfkpgAcct>"
                          "<RcrdDt><Dt>2024-05-16</Dt></RcrdDt><CertfctnTp><Cd>W9</Cd></CertfctnTp>"
                          "<IncmTp><Desc>Дивиденды</Desc></IncmTp></AcctDtls>"
                          "<CorpActnOptnDtls><CcyOptn>USD</CcyOptn><DtDtls><RspnDdln>"
                          "<DtTm>2024-05-20T10:00:00Z</DtTm></RspnDdln></DtDtls></CorpActnOptnDtls>"
                          "<InfAgt><PrtryId><Issr>APPLE INC</Issr></PrtryId></InfAgt>"
                          "<PrcgSts><Sts>%1</Sts><AddtlInf>Обработано депозитарием</AddtlInf></PrcgSts>"
                          "</GS652>")
               .arg(status);
}

// A status advice of an instruction: the instruction's number and the status element.
QString CA34xDocument(const QString& instruction, const QString& status)
{
    // The status is an element name, not a value, so %2 fills both the opening and the closing
    // tag: "Pdg" gives <Pdg>…</Pdg>. CA342 and CA343 share this text although they store different
    // parts of it: the first takes EXT-34X and the security code, the second the payment date, and
    // the table of expected rows shows the rest left empty or NULL.
    return QStringLiteral(
               "<CorpActnInstrStsAdvc>"
               "<InstrId><Id>%1</Id></InstrId>"
               "<CorpActnGnlInf><CorpActnEvtId>REF-34X</CorpActnEvtId><OffclCorpActnEvtId>EXT-34X</OffclCorpActnEvtId>"
               "<EvtTp><Cd>WTRC</Cd></EvtTp></CorpActnGnlInf>"
               "<InstrPrcgSts><%2><NoSpcfdRsn>NORE</NoSpcfdRsn></%2></InstrPrcgSts>"
               "<CorpActnInstr><SfkpgAcct>MS0123456789/01/00000000000000003</SfkpgAcct>"
               "<FinInstrmId><ISIN>US0378331005</ISIN><OthrId><Id>APPLE-RU-CODE</Id></OthrId></FinInstrmId>"
               "</CorpActnInstr>"
               "<SplmtryData><Envlp><XtnsnDt><PmtDt>2024-06-10</PmtDt></XtnsnDt></Envlp></SplmtryData>"
               "</CorpActnInstrStsAdvc>")
        .arg(instruction, status);
}

// Only the account varies, because its shape decides which columns are filled. The record date is
// wrapped in two nested Dt elements, unlike the single one in GS652Document.
QString CA313Document(const QString& account)
{
    return QStringLiteral(
               "<CorpActnNtfctn>"
               "<CorpActnGnlInf><CorpActnEvtId>REF-313</CorpActnEvtId><EvtTp><Cd>TREC</Cd></EvtTp>"
               "<UndrlygScty><FinInstrmId><ISIN>US0378331005</ISIN><OthrId><Id>037833100</Id></OthrId></FinInstrmId>"
               "</UndrlygScty></CorpActnGnlInf>"
               "<AcctDtls><AcctsListAndBalDtls><SfkpgAcct>%1</SfkpgAcct>"
               "<AcctOwnr><PrtryId><Id>EUROCLEAR-77</Id></PrtryId></AcctOwnr></AcctsListAndBalDtls></AcctDtls>"
               "<CorpActnDtls><DtDtls><RcrdDt><Dt><Dt>2024-04-30</Dt></Dt></RcrdDt></DtDtls></CorpActnDtls>"
               "<CorpActnOptnDtls><OptnNb>001</OptnNb><OptnTp><Cd>CASH</Cd></OptnTp></CorpActnOptnDtls>"
               "</CorpActnNtfctn>")
        .arg(account);
}

// Sends whole messages through the receive run and then inspects the database. ReceiveReport has
// to come first in a test: the log it keeps is what the assertions print when no report was
// stored.
class TaxDisclosureReports : public XmlReportTest
{
protected:
    // The message received as the depository sends it; its log is kept.
    void ReceiveReport(const QByteArray& repxml) { log = ReceiveArchive(ReportPackage(repxml)); }
    const QString& ReceiveLog() const { return log; }
    int Order(const QString& orderType, const QString& number, const QString& status)
    {
        return OrderOfType(orderType, number, status);
    }
    // A tax order (65/2) with its tax_orders row.
    int TaxOrder(const QString& number, const QString& status)
    {
        const int docId = Order(QStringLiteral("65/2"), number, status);
        // The id is inserted as a second row besides the order itself, so the document is complete
        // as a tax order before a status message refers to it.
        Exec(QStringLiteral("insert into tax_orders (doc_id, internal_reference) values (%1, 'IR')").arg(docId));
        return docId;
    }
    // The newest report of the message id; 0 when none.
    int ReportOf(const QString& messageId)
    {
        return NewestDocument(QStringLiteral("REPORT"), messageId);
    }
    // The row's columns (expressions) joined by "|", each NULL shown as "-".
    QString Row(const QString& table, int docId, const QStringList& columns)
    {
        QStringList texts;
        // concat_ws skips NULL arguments, which would shift the later columns to the left, so each
        // expression is cast to text and given "-" first. NULL followed by an empty string thus
        // reads "-|", and the two stay distinguishable.
        for (const QString& column : columns)
            texts << QStringLiteral("coalesce((%1)::text, '-')").arg(column);
        // The first arg() call fills the column list and the table together, and the second fills
        // the document id.
        return Column(QStringLiteral("select concat_ws('|', %1) from %2 where doc_id = %3")
                          .arg(texts.join(QStringLiteral(", ")), table)
                          .arg(docId));
    }
    // Returns an SQL expression, not a value, for use among the columns of Row. A NULL moment
    // stays NULL through to_char and so appears there as "-".
    static QString Moment(const char* column)
    {
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(QLatin1String(column));
    }
    QString OrderLink(int reportId)
    {
        // An unlinked report reads "none", which keeps it apart from a report that does not exist
        // and gives no row.
        return Column(QStringLiteral("select coalesce(order_doc_id::text, 'none') from reports where doc_id = %1")
                          .arg(reportId));
    }

    // Holds the latest message only, since each ReceiveReport replaces it.
    QString log;
};

// Covers how each form fills the common row: what it reads, what it leaves as an empty string and
// what stays NULL.
TEST_F(TaxDisclosureReports, EachFormStoresItsReportAndDisclosureRow)
{
    // The order of this list is the order of every expected row below, so a column added here
    // needs a value at the same place in each case.
    const QStringList columns = {
        "iso_report_type", Moment("notify_date"), "reference", "external_reference", "security_type", "isin",
        "security_code", "issuer", Moment("fixation_date"), Moment("payment_date"), "account_code", "section", "format",
        "action_type", "action_type_name", "currency", "profit_kind", Moment("closing_date"), "security_short_name",
        "account_owner", "total_balance", "prc_status"};
    const QString created = QStringLiteral("2024-05-17 10:15:00");
    // GS651 is given the 15 characters "MS0123456789XYZ" and stores the first 12, "MS0123456789",
    // with no section. GS642 and the later forms split "account/01/section" at the slashes, so
    // "MS0123456789/01/00000000000000002" gives the account MS0123456789 and the section
    // 00000000000000002. The balance is built with DecimalSeparator() because the stored text
    // follows that setting. The instruction numbers NO-SUCH-1 and NO-SUCH-2 belong to no order,
    // which keeps the link empty.
    const struct {
        const char* name;
        const char* form;
        QString document;
        const char* orderType;
        QStringList row; // in the order of the columns; "-" for NULL
    } cases[] = {
        {"GS651 keeps the whole account of at most 12 and no section", "GS651", GS651Document(QStringLiteral("MS0123456789XYZ")), "67",
         {"seev.031.002.06", created, "REF-651", "EXT-651", "Акция обыкновенная", "RU0009029540", "1-02-01481-B",
          "ПАО \"Эмитент\"", "2024-05-17 00:00:00", "2024-06-03 00:00:00", "MS0123456789", "", "", "", "", "", "",
          "-", "SBER ao", "", "", ""}},
        {"GS642 splits account and section and reads the option", "GS642", GS642Document(), "64/2",
         {"seev.031.002.06", created, "REF-64X", "EXT-64X", "Акция иностранного эмитента", "US0378331005", "037833100",
          "APPLE INC", "2024-05-17 00:00:00", "2024-06-03 00:00:00", "MS0123456789", "00000000000000001", "W8BEN",
          "INTR", "Выплата купонного дохода", "USD", "Купон", "2024-05-20 15:00:00", "APPLE INC", "OWNER-77",
          QStringLiteral("1000") + DecimalSeparator() + QStringLiteral("5"), ""}},
        {"GS652 reads its record date below the account and its processing note", "GS652", GS652Document(QStringLiteral("PACK")),
         "65/2",
         {"seev.031.002.06", created, "REF-64X", "EXT-64X", "Акция иностранного эмитента", "US0378331005", "037833100",
          "APPLE INC", "2024-05-16 00:00:00", "-", "MS0123456789", "00000000000000002", "W9", "INTR",
          "Выплата купонного дохода", "USD", "Дивиденды", "2024-05-20 10:00:00", "APPLE INC", "", "",
          "Обработано депозитарием"}},
        {"CA342 takes the security code whole and has no record date", "CA342", CA34xDocument(QStringLiteral("NO-SUCH-1"), QStringLiteral("Pdg")),
         "65/3",
         {"seev.031.002.06", created, "REF-34X", "EXT-34X", "", "US0378331005", "APPLE-RU-CODE", "", "-", "-",
          "MS0123456789", "00000000000000003", "", "WTRC", "", "", "", "-", "", "", "", ""}},
        {"CA343 reads its payment date", "CA343", CA34xDocument(QStringLiteral("NO-SUCH-2"), QStringLiteral("Pdg")), "65/3N",
         {"seev.031.002.06", created, "REF-34X", "", "", "US0378331005", "", "", "-", "2024-06-10 00:00:00",
          "MS0123456789", "00000000000000003", "", "WTRC", "", "", "", "-", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The id contains the form, so ReportOf finds the report of this case and not one left by
        // an earlier pass.
        const QString messageId = QStringLiteral("MSG-%1").arg(QLatin1String(c.form));
        ReceiveReport(TaxMessage(QLatin1String(c.form), messageId, c.document));

        const int report = ReportOf(messageId);
        // Stops here when nothing was stored, with the receive log as the explanation; the row
        // checks below would only fail without saying why.
        ASSERT_GT(report, 0) << ReceiveLog().toStdString();
        EXPECT_TRUE(ReceiveLog().contains(QStringLiteral("Отчет налоговые раскрытия"))) << ReceiveLog().toStdString();
        // The order type is set from the form even though no order is linked, as the "none" at the
        // end shows.
        EXPECT_EQ(Column(QStringLiteral("select out_form || '|' || order_t_id || '|' || coalesce(order_doc_id::text, "
                                        "'none') from reports where doc_id = %1")
                             .arg(report)),
                  QStringLiteral("%1|%2|none").arg(QLatin1String(c.form), QLatin1String(c.orderType)));
        EXPECT_EQ(Row(QStringLiteral("tax_disclosure_reports"), report, columns), c.row.join(QLatin1Char('|')));
    }
}

// The same notice is received twice, to show both what a notification holds and what happens to
// its predecessor.
TEST_F(TaxDisclosureReports, ANoticeBecomesANotificationLinkedToItsReport)
{
    ReceiveReport(TaxMessage(QStringLiteral("GS642"), QStringLiteral("N-642"), GS642Document()));
    // coalesce turns "no notification" into 0, which the assertion below then rejects.
    const int firstNotification =
        Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents where doc_type = 'TAX_DISC'")).toInt();
    ASSERT_GT(firstNotification, 0) << ReceiveLog().toStdString();

    // Sent with the same message id on purpose: the repeat must make a new notification instead of
    // being dropped or overwriting the first.
    ReceiveReport(TaxMessage(QStringLiteral("GS642"), QStringLiteral("N-642"), GS642Document()));

    const int report = ReportOf(QStringLiteral("N-642"));
    const int notification =
        Scalar(QStringLiteral("select max(doc_id) from documents where doc_type = 'TAX_DISC'")).toInt();
    // The newest id has to differ from the first one, otherwise the checks below would look at the
    // old notification.
    ASSERT_NE(notification, firstNotification);
    // The notification takes its number and date from the message and starts as received, unread
    // and in work.
    EXPECT_EQ(Column(QStringLiteral("select doc_num || '|' || doc_status || '|' || keep_status || '|' || doc_read || "
                                    "'|' || to_char(doc_date, 'YYYY-MM-DD HH24:MI:SS') from documents where doc_id = %1")
                         .arg(notification)),
              QStringLiteral("N-642|RCVD|WORK|N|2024-05-17 10:15:00"));
    // The repeat sends the earlier notification to the archive, leaving one of the two in work.
    EXPECT_EQ(Column(QStringLiteral("select keep_status from documents where doc_id = %1").arg(firstNotification)),
              QStringLiteral("ARCHIVE"));
    // The link runs from the report (doc1) to the notification (doc2); the reverse direction would
    // give a different text or no row.
    EXPECT_EQ(Column(QStringLiteral("select doc1_id || '>' || doc2_id from doc_doc where relation_type = 'DOC_REP' "
                                    "and doc2_id = %1")
                         .arg(notification)),
              QStringLiteral("%1>%2").arg(report).arg(notification));
    // The notification refers to the same received file as its report.
    EXPECT_EQ(Column(QStringLiteral("select n.file_id = r.file_id from doc_file n, doc_file r where n.doc_id = %1 and "
                                    "n.relation_type = 'TAX_DISC' and r.doc_id = %2 and r.relation_type = 'REPORT'")
                         .arg(notification)
                         .arg(report)),
              QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("tax_disclosure_notifications"), notification,
                  {"reference", "action_type", "action_type_name", Moment("fixation_date")}),
              QStringLiteral("REF-64X|INTR|Выплата купонного дохода|2024-05-17 00:00:00"));
}

// Both statuses answer an order that was sent: INCO leaves it at SEND, PACK moves it to EXECUTE.
// The report is linked to the order in either case, so the link does not depend on a change of
// status.
TEST_F(TaxDisclosureReports, ATaxOrderStatusExecutesTheOrderUnlessIncomplete)
{
    const struct {
        const char* status;
        const char* expected;
    } cases[] = {{"INCO", "SEND"}, {"PACK", "EXECUTE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The status is part of the number, so the order of the first pass cannot be picked up by
        // the second.
        const QString number = QStringLiteral("TAX-%1").arg(QLatin1String(c.status));
        const int order = TaxOrder(number, QStringLiteral("SEND"));
        const QString messageId = QStringLiteral("S-%1").arg(QLatin1String(c.status));

        // The order's number travels as the last argument, in the message around the document,
        // because GS652Document itself names no order.
        ReceiveReport(TaxMessage(QStringLiteral("GS652"), messageId, GS652Document(QLatin1String(c.status)), number));

        const int report = ReportOf(messageId);
        ASSERT_GT(report, 0) << ReceiveLog().toStdString();
        EXPECT_EQ(Status(order), QLatin1String(c.expected));
        EXPECT_EQ(OrderLink(report), QString::number(order));
    }
}

// Two orders share a number but start from different statuses, SEND and DELIVER. Both are
// executed, while the report has room for one link, which goes to the order created last.
TEST_F(TaxDisclosureReports, EveryTaxOrderOfTheNumberIsExecutedAndTheNewestStaysLinked)
{
    const int older = TaxOrder(QStringLiteral("TAX-TWICE"), QStringLiteral("SEND"));
    const int newer = TaxOrder(QStringLiteral("TAX-TWICE"), QStringLiteral("DELIVER"));

    ReceiveReport(TaxMessage(QStringLiteral("GS652"), QStringLiteral("S-TWICE"), GS652Document(QStringLiteral("PACK")),
                             QStringLiteral("TAX-TWICE")));

    EXPECT_EQ(Status(older), QStringLiteral("EXECUTE"));
    EXPECT_EQ(Status(newer), QStringLiteral("EXECUTE"));
    EXPECT_EQ(OrderLink(ReportOf(QStringLiteral("S-TWICE"))), QString::number(newer));
}

// Each advice must reach its order by both number and type, and the resulting status depends on
// the one the order already has.
TEST_F(TaxDisclosureReports, AnInstructionAdviceMovesItsInstructionByStatus)
{
    // "Pdg" moves an accepted CA342 order to ACCTOPROC but pulls neither an executed nor a refused
    // one back, and for CA343 it changes nothing. Acceptance executes the order unless it was
    // refused before. "Rjctd" outranks even execution: EXECUTE becomes NEXECUTE.
    const struct {
        const char* form;
        const char* orderType;
        const char* statusElement;
        const char* before;
        const char* after;
    } cases[] = {
        {"CA342", "65/3", "Pdg", "ACCEPT", "ACCTOPROC"},
        {"CA342", "65/3", "Pdg", "EXECUTE", "EXECUTE"},
        {"CA342", "65/3", "Pdg", "NEXECUTE", "NEXECUTE"},
        {"CA342", "65/3", "AccptdForFrthrPrcg", "ACCTOPROC", "EXECUTE"},
        {"CA342", "65/3", "AccptdForFrthrPrcg", "NEXECUTE", "NEXECUTE"},
        {"CA342", "65/3", "Rjctd", "EXECUTE", "NEXECUTE"},
        {"CA343", "65/3N", "Pdg", "ACCEPT", "ACCEPT"},
        {"CA343", "65/3N", "AccptdForFrthrPrcg", "ACCEPT", "EXECUTE"},
        {"CA343", "65/3N", "Rjctd", "ACCEPT", "NEXECUTE"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString trace = QStringLiteral("%1 %2 from %3").arg(QLatin1String(c.form), QLatin1String(c.statusElement),
                                                                   QLatin1String(c.before));
        SCOPED_TRACE(trace.toStdString());
        // A running number gives each pass its own instruction, so orders left by earlier passes
        // stay out of reach.
        const QString number = QStringLiteral("INSTR-%1").arg(++n);
        const int order = Order(QLatin1String(c.orderType), number, QLatin1String(c.before));
        // An instruction of the other type under the same number is not the one answered.
        const int other = Order(QLatin1String(c.orderType) == QLatin1String("65/3") ? QStringLiteral("65/3N")
                                                                                    : QStringLiteral("65/3"),
                                number, QStringLiteral("ACCEPT"));
        const QString messageId = QStringLiteral("A-%1").arg(n);

        ReceiveReport(
            TaxMessage(QLatin1String(c.form), messageId, CA34xDocument(number, QLatin1String(c.statusElement))));

        const int report = ReportOf(messageId);
        ASSERT_GT(report, 0) << ReceiveLog().toStdString();
        EXPECT_EQ(Status(order), QLatin1String(c.after));
        // The twin of the other type started at ACCEPT and has to remain there, even where the
        // answered order was executed or refused.
        EXPECT_EQ(Status(other), QStringLiteral("ACCEPT"));
        EXPECT_EQ(OrderLink(report), QString::number(order));
    }
}

// Covers both ways of naming an order, the instruction id inside a CA342 document and the order
// number around a GS652 one. An unknown number is no reason to reject the message: the report and
// its disclosure row are stored without a link.
TEST_F(TaxDisclosureReports, AnAnsweredOrderMissingFromTheDatabaseLeavesTheReportAlone)
{
    // An order of the right type but with another number, to show that the search does not fall
    // back on whatever order it finds.
    const int unrelated = Order(QStringLiteral("65/3"), QStringLiteral("OTHER-1"), QStringLiteral("ACCEPT"));
    ReceiveReport(TaxMessage(QStringLiteral("CA342"), QStringLiteral("M-1"),
                             CA34xDocument(QStringLiteral("MISSING-1"), QStringLiteral("Rjctd"))));
    ReceiveReport(TaxMessage(QStringLiteral("GS652"), QStringLiteral("M-2"), GS652Document(QStringLiteral("PACK")),
                             QStringLiteral("MISSING-2")));

    for (const char* id : {"M-1", "M-2"}) {
        const int report = ReportOf(QLatin1String(id));
        ASSERT_GT(report, 0) << id << ReceiveLog().toStdString();
        EXPECT_EQ(OrderLink(report), QStringLiteral("none")) << id;
        // Exactly one row is required, so a disclosure row that was lost or stored twice would
        // both be noticed.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tax_disclosure_reports where doc_id = %1").arg(report))
                      .toInt(),
                  1)
            << id;
    }
    EXPECT_EQ(Status(unrelated), QStringLiteral("ACCEPT"));
}

// Orders without a number exist beside messages that name none. If the empty text were used as a
// search key it could match those orders, and a rejection or an execution would then hit orders
// nobody answered.
TEST_F(TaxDisclosureReports, AStatusNamingNoOrderMovesNoneOfTheOrdersWithoutANumber)
{
    const int instruction = Order(QStringLiteral("65/3"), QString(), QStringLiteral("ACCEPT"));
    const int taxOrder = TaxOrder(QString(), QStringLiteral("SEND"));
    // The instruction id is present as an element but empty.
    ReceiveReport(TaxMessage(QStringLiteral("CA342"), QStringLiteral("E-1"),
                             CA34xDocument(QString(), QStringLiteral("Rjctd"))));
    // Here the order number is left out of the call, so the message carries none for the tax
    // order.
    ReceiveReport(TaxMessage(QStringLiteral("GS652"), QStringLiteral("E-2"), GS652Document(QStringLiteral("PACK"))));

    for (const char* id : {"E-1", "E-2"}) {
        const int report = ReportOf(QLatin1String(id));
        ASSERT_GT(report, 0) << id << ReceiveLog().toStdString();
        EXPECT_EQ(OrderLink(report), QStringLiteral("none")) << id;
    }
    // The advice was a rejection and the status message a PACK, both of which do move an order
    // when they name it, so unchanged statuses show that no order was matched.
    EXPECT_EQ(Status(instruction), QStringLiteral("ACCEPT"));
    EXPECT_EQ(Status(taxOrder), QStringLiteral("SEND"));
}

// The sender puts either a section id or a full account into the same element, and the shape of
// the text decides where it goes.
TEST_F(TaxDisclosureReports, AUSDisclosureRequestTellsASectionIdFromAnAccount)
{
    // "12345678" has no slashes and is stored whole as the section id.
    // "MS0123456789/01/00000000000000004" is split into account and section. In
    // "AB123456/01/SEC-9" the first part has 8 characters instead of 12; it is not stored as an
    // account, while the section SEC-9 is kept.
    const struct {
        const char* account;
        const char* stored; // section_id|account_code|section
    } cases[] = {
        {"12345678", "12345678||"},
        {"MS0123456789/01/00000000000000004", "|MS0123456789|00000000000000004"},
        {"AB123456/01/SEC-9", "||SEC-9"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        const QString messageId = QStringLiteral("US-%1").arg(++n);

        // The empty order number is passed only to reach the next argument, the message type,
        // which differs from the seev.031.002.06 of the other forms and is stored as given.
        ReceiveReport(TaxMessage(QStringLiteral("CA313"), messageId, CA313Document(QLatin1String(c.account)),
                                 QString(), QStringLiteral("seev.031.002.07")));

        const int report = ReportOf(messageId);
        ASSERT_GT(report, 0) << ReceiveLog().toStdString();
        EXPECT_TRUE(ReceiveLog().contains(QStringLiteral("Запрос посредника на налоговое раскрытие по US-бумагам")));
        EXPECT_EQ(Column(QStringLiteral("select out_form || '|' || order_t_id from reports where doc_id = %1").arg(report)),
                  QStringLiteral("CA313|67"));
        // Parts that do not apply are stored as empty strings, not NULL, which Row would show as
        // "-".
        EXPECT_EQ(Row(QStringLiteral("tax_disclosure_reports"), report, {"section_id", "account_code", "section"}),
                  QLatin1String(c.stored));
        // These columns are the same in all three cases, so the shape of the account affects
        // nothing but the three columns checked above.
        EXPECT_EQ(Row(QStringLiteral("tax_disclosure_reports"), report,
                      {"iso_report_type", Moment("notify_date"), "account_euroclear", "action_type", "reference",
                       Moment("fixation_date"), "security_code", "isin", "option_number", "option_type"}),
                  QStringLiteral("seev.031.002.07|2024-05-17 10:15:00|EUROCLEAR-77|TREC|REF-313|2024-04-30 00:00:00|"
                                 "037833100|US0378331005|001|CASH"));
    }
}

// A date that cannot be read must fail the message as a whole, since storing the rest would leave
// a disclosure with its date silently missing.
TEST_F(TaxDisclosureReports, ADateThatIsNoDateFailsTheMessageAndLeavesNothing)
{
    QString document = GS651Document(QStringLiteral("MS0123456789"));
    // Works only while the fixture contains exactly this element, which is the payment date of the
    // GS651 case above. Were the fixture's date changed, nothing would be replaced and the message
    // would be received normally, so the checks below would fail.
    document.replace(QStringLiteral("<Dt>2024-06-03</Dt>"), QStringLiteral("<Dt>03.06.2024</Dt>"));

    ReceiveReport(TaxMessage(QStringLiteral("GS651"), QStringLiteral("BAD-1"), document));

    // The log has to quote the offending text, so that whoever reads it can find the bad element.
    EXPECT_TRUE(ReceiveLog().contains(QStringLiteral("03.06.2024"))) << ReceiveLog().toStdString();
    EXPECT_TRUE(receiver.marks.isEmpty()) << "the message is not taken as processed";
    // Even the report document must be gone, although it could have been created before the date
    // was reached.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_num = 'BAD-1'")).toInt(), 0);
    // Counts the whole table and not one message, so it also depends on no disclosure rows being
    // left over from other tests.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tax_disclosure_reports")).toInt(), 0);
}

} // namespace
