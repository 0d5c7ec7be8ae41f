// The depository's ISO 20022 messages as their importers take them: the rows
// each writes and the statuses of the orders and requests they answer.

#include "XmlReportTestSupport.h"

#include "core/data/DBLib.h"
#include "import/ISOReportImporters.h"

namespace {

// Feeds ISO 20022 messages to the importer the registry picks and checks the rows written and the
// statuses of the orders answered. A test first creates the orders, then ImportMessage packs
// header and body into an archive, journals it and imports it. Report finds the stored document by
// the message id, and LinkedOrder tells which order it was tied to. Cases in one test therefore
// need message ids of their own, or a lookup could find the document of an earlier case. The last
// tests follow forms that are no longer supported into the folder of bad files.
class ISOReports : public XmlReportTest
{
protected:
    // Imports the message through the importer the program's registry chooses;
    // answers the chosen class name.
    QString ImportMessage(const TIsoHeader& header, const QString& body, int* impFileId = nullptr)
    {
        // The archive is named after the message id, which lets a test look for exactly this file
        // in the bad folder later.
        TFileList files = Journaled({ReportPackage(IsoReportXml(header, body), header.messageId + ".zip")});
        const std::unique_ptr<TDocImporter> importer = TDocImporters(ImporterTable()).GetImporter(files);
        // The name is taken before the import runs, from the same journaled files the importer was
        // chosen for.
        const QString chosen = ChosenImporter(files);
        Import(*importer, files);
        // Index 0 is the archive itself, the only file journaled here. Callers that do not look at
        // imp_actions leave the pointer null.
        if (impFileId)
            *impFileId = files.GetImpFileID(0);
        return chosen;
    }
    // The tests take an id above 0 as a document found and assert that before they use it in
    // further queries.
    int Report(const QString& messageId) const { return NewestDocument(QStringLiteral("REPORT"), messageId); }
    // The text NULL means a reports row without an order, while an empty result means there is no
    // such row at all.
    QString LinkedOrder(int reportId) const
    {
        return Column(QStringLiteral("select coalesce(order_doc_id::text, 'NULL') from reports where doc_id = %1").arg(reportId));
    }
};

// A rejection (AM021) or a system event (SN041) answering a verification request.
struct TProcessingCase {
    const char* what;
    const char* form;
    const char* answeredType;   // the order type of the answered order
    const char* answeredStatus; // its status before
    // Equal to answeredStatus where the message must leave the order as it is.
    const char* statusAfter;
};

// The same message moves an order or not depending on where the order stands: a rejection takes
// SEND to NEXECUTE but leaves EXECUTE alone. An event takes a waiting AC023 request to ACCEPT but
// an SM131 instruction to EXECUTE.
TEST_F(ISOReports, RejectionsAndEventsMoveTheAnsweredRequestsAndInstructions)
{
    const TProcessingCase cases[] = {
        {"a rejection of a waiting request", "AM021", "AC023", "SEND", "NEXECUTE"},
        {"a rejection of an executed request", "AM021", "AC023", "EXECUTE", "EXECUTE"},
        {"an event of a waiting request", "SN041", "AC023", "WCONF", "ACCEPT"},
        {"an event of a refused request", "SN041", "AC023", "NEXECUTE", "NEXECUTE"},
        {"a rejection of an instruction", "AM021", "CA331", "ACCEPT", "NEXECUTE"},
        {"an event of an instruction", "SN041", "SM131", "SEND", "EXECUTE"},
    };
    int n = 0;
    for (const TProcessingCase& c : cases) {
        ++n;
        const QString number = QStringLiteral("REQ-%1").arg(n);
        const int order = OrderOfType(QLatin1String(c.answeredType), number, QLatin1String(c.answeredStatus));
        // The reject reason is kept in this table, so a request needs its row before the import.
        // The other order types have none.
        if (QLatin1String(c.answeredType) == QLatin1String("AC023"))
            Exec(QStringLiteral("insert into iso_ident_verification_request (doc_id) values (%1)").arg(order));
        TIsoHeader header;
        header.form = QLatin1String(c.form);
        header.messageId = QStringLiteral("ANS-%1").arg(n);
        // This stays AC023 even where the answered order is a CA331 or SM131. With CA331 here a
        // rejection would go to the importer of unsupported documents, as would an event with no
        // related form.
        header.relatedForm = QStringLiteral("AC023");
        const bool reject = header.form == QLatin1String("AM021");
        header.root = reject ? QStringLiteral("MessageReject") : QStringLiteral("SystemEventNotification");
        // The two forms name their order in different places. A rejection carries the order number
        // in the Ref of its body, while an event carries it here. For the first case Ref is REQ-1
        // and this is SENT-1, which belongs to no order.
        header.relatedId = reject ? QStringLiteral("SENT-%1").arg(n) : number;
        // The quotes around LEI must come through to the database unchanged, so the text also
        // tries the quoting of the values written.
        const QString body = reject ? QStringLiteral("<RltdRef><Ref>%1</Ref></RltdRef><Rsn><RjctgPtyRsn>RJ01</RjctgPtyRsn>"
                                                     "<RsnDesc>Код 'LEI' не найден</RsnDesc></Rsn>")
                                          .arg(number)
                                    : QStringLiteral("<EvtInf><EvtCd>ACPT</EvtCd><EvtDesc>Принято</EvtDesc></EvtInf>");

        EXPECT_EQ(ImportMessage(header, body), QStringLiteral("TProcessingNotifyImporter")) << c.what;

        const int report = Report(header.messageId);
        ASSERT_GT(report, 0) << c.what;
        EXPECT_EQ(Status(order), QLatin1String(c.statusAfter)) << c.what;
        EXPECT_EQ(LinkedOrder(report), QString::number(order)) << c.what;
        // concat_ws skips nulls, so each column that may be null is turned into the word NULL to
        // keep its place. The first case gives AM021, NULL, NULL, REQ-1, the description, SENT-1
        // and AC023.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', biz_svc, coalesce(event_id, 'NULL'), "
                                        "coalesce(event_parameter, 'NULL'), coalesce(linked_message_reference, 'NULL'), "
                                        "coalesce(reject_reason_description, 'NULL'), related_doc_num, related_biz_svc) "
                                        "from iso_processing_notifications where doc_id = %1")
                             .arg(report)),
                  reject ? QStringLiteral("AM021|NULL|NULL|%1|Код 'LEI' не найден|SENT-%2|AC023").arg(number).arg(n)
                         : QStringLiteral("SN041|ACPT|NULL|NULL|NULL|%1|AC023").arg(number))
            << c.what;
        // The reason is written to the request only when the rejection really moved it. The
        // executed request keeps NULL, and so does the refused one, since an event brings no
        // reason.
        if (QLatin1String(c.answeredType) == QLatin1String("AC023")) {
            EXPECT_EQ(Column(QStringLiteral("select coalesce(reject_reason, 'NULL') from iso_ident_verification_request "
                                            "where doc_id = %1")
                                 .arg(order)),
                      QLatin1String(c.statusAfter) == QLatin1String("NEXECUTE") && reject
                              && QLatin1String(c.answeredStatus) != QLatin1String("NEXECUTE")
                          ? QStringLiteral("Код 'LEI' не найден")
                          : QStringLiteral("NULL"))
                << c.what;
        }
    }
}

TEST_F(ISOReports, ARejectRefusesTheMeetingInstructionItAnswers)
{
    // The last argument is the id the order was sent under. The rejection finds this instruction
    // by it, and the apostrophe in it must not break the query.
    const int instruction = OrderOfType(QStringLiteral("ND004"), QStringLiteral("MI-1"), QStringLiteral("SEND"),
                                        QStringLiteral("SENT-'7"));
    // A second instruction of the same type and status but with another sent id, to show that only
    // the one named is refused.
    const int other = OrderOfType(QStringLiteral("ND004"), QStringLiteral("MI-2"), QStringLiteral("SEND"),
                                  QStringLiteral("SENT-8"));
    TIsoHeader header;
    header.root = QStringLiteral("MessageReject");
    header.form = QStringLiteral("AM021");
    header.relatedForm = QStringLiteral("AC023");
    header.relatedId = QStringLiteral("SENT-'7");
    // The Ref names no order, so only the related id in the header can lead to the instruction.
    ImportMessage(header, QStringLiteral("<RltdRef><Ref>NOT-THERE</Ref></RltdRef>"));
    // A meeting instruction ends in NACCEPT, where the requests and instructions of the test above
    // end in NEXECUTE.
    EXPECT_EQ(Status(instruction), QStringLiteral("NACCEPT"));
    EXPECT_EQ(Status(other), QStringLiteral("SEND"));
    EXPECT_GT(Report(header.messageId), 0) << "an answered order that is not there leaves the report stored";
    // The refusal of the instruction does not tie the report to it: the link follows the Ref,
    // which found nothing.
    EXPECT_EQ(LinkedOrder(Report(header.messageId)), QStringLiteral("NULL"));
}

// Builds a verification report whose reason and additional text are left out when empty, so the
// importer meets missing elements and not empty ones. The request is named by its number in MsgId.
QString VerificationBody(const QString& result, const QString& request, const QString& reason, const QString& more)
{
    QString extension;
    if (!reason.isEmpty())
        extension += QStringLiteral("<RjctnRsn>%1</RjctnRsn>").arg(reason);
    if (!more.isEmpty())
        extension += QStringLiteral("<AddtlRsnInf>%1</AddtlRsnInf>").arg(more);
    // The three values go in with one call, so a percent sign in a reason would not be taken for
    // another place to fill.
    return QStringLiteral("<IdVrfctnRpt><Assgnmt><CreDtTm>2026-12-10T09:00:00</CreDtTm></Assgnmt><OrgnlAssgnmt>"
                          "<MsgId>%1</MsgId></OrgnlAssgnmt><Rpt><Vrfctn>%2</Vrfctn><Rsn><Prtry>RJ'2</Prtry></Rsn></Rpt>"
                          "<SplmtryData><Envlp><XtnsnDt>%3</XtnsnDt></Envlp></SplmtryData></IdVrfctnRpt>")
        .arg(request, result, extension);
}

TEST_F(ISOReports, AVerificationReportDecidesTheRequestAndAnUnknownResultDecidesNothing)
{
    // Together with the separator these make 1024 + 2 + 2048 = 3074 characters. Cut to 2048, the
    // reason stays whole, followed by the separator and the first 1022 letters of the additional
    // text.
    const QString longReason(1024, QLatin1Char('r'));
    const QString longMore(2048, QLatin1Char('m'));
    const struct {
        const char* result;
        QString reason;
        QString more;
        const char* statusAfter;
        QString rejectReason; // of the request; "NULL" when not written
        // True only for a result that is neither true nor false, which must be named in the
        // protocol.
        bool warned;
    } cases[] = {
        {"true", QString(), QString(), "EXECUTE", QStringLiteral("NULL"), false},
        {"false", QStringLiteral("Нет кода"), QStringLiteral("см. письмо"), "NEXECUTE",
         QStringLiteral("Нет кода. см. письмо"), false},
        {"false", longReason, longMore, "NEXECUTE", (longReason + QStringLiteral(". ") + longMore).left(2048), false},
        {"false", QString(), QStringLiteral("только дополнение"), "NEXECUTE", QStringLiteral("только дополнение"), false},
        {"maybe", QStringLiteral("Нет кода"), QString(), "SEND", QStringLiteral("NULL"), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        const QString number = QStringLiteral("AC023-%1").arg(n);
        const int request = OrderOfType(QStringLiteral("AC023"), number, QStringLiteral("SEND"));
        // The decision writes its reason into this row, so it has to exist before the report
        // arrives.
        Exec(QStringLiteral("insert into iso_ident_verification_request (doc_id) values (%1)").arg(request));
        TIsoHeader header;
        header.root = QStringLiteral("IdentificationVerificationReport");
        header.messageId = QStringLiteral("VR-%1").arg(n);
        // The log keeps the lines of earlier cases, so the warning is looked for only in what this
        // import adds.
        const int logBefore = int(receiver.Log().size());

        EXPECT_EQ(ImportMessage(header, VerificationBody(QLatin1String(c.result), number, c.reason, c.more)),
                  QStringLiteral("TIdentVerifReportImporter"));

        const int report = Report(header.messageId);
        EXPECT_EQ(Status(request), QLatin1String(c.statusAfter)) << c.result << n;
        EXPECT_EQ(LinkedOrder(report), QString::number(request)) << n;
        EXPECT_EQ(Column(QStringLiteral("select coalesce(reject_reason, 'NULL') from iso_ident_verification_request "
                                        "where doc_id = %1")
                             .arg(request)),
                  c.rejectReason)
            << n;
        // The separator is put in only between two texts that are both there. This is the
        // description kept with the report, which is written even when the request is left alone:
        // the result maybe stores its reason here while the request keeps NULL.
        const QString joined = (c.reason + (c.reason.isEmpty() || c.more.isEmpty() ? QString() : QStringLiteral(". "))
                                + c.more)
                                   .left(2048);
        // The code and the time of the reason come from the body and are stored for each result,
        // true included. The time is the creation time of the assignment.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', iso_report_type, reject_reason_code, "
                                        "to_char(reject_reason_datetime, 'YYYY-MM-DD HH24:MI:SS'), "
                                        "coalesce(reject_reason_desc, 'NULL')) from iso_ident_verif_request_report "
                                        "where doc_id = %1")
                             .arg(report)),
                  QStringLiteral("acmt.024.001.02|RJ'2|2026-12-10 09:00:00|%1")
                      .arg(joined.isEmpty() ? QStringLiteral("NULL") : joined))
            << n;
        const QString log = receiver.Log().mid(logBefore).join(QLatin1Char('\n'));
        // Comparing with the flag checks both directions: the unknown result must be reported, and
        // the other cases must not mention it.
        EXPECT_EQ(log.contains(QStringLiteral("\"maybe\"")), c.warned) << log.toStdString();
    }
}

TEST_F(ISOReports, AReportOfARequestThatIsNotThereIsStoredAlone)
{
    // A waiting request of the right type but another number, which must not be taken in place of
    // the missing AC023-OTHER.
    const int request = OrderOfType(QStringLiteral("AC023"), QStringLiteral("AC023-X"), QStringLiteral("SEND"));
    TIsoHeader header;
    header.root = QStringLiteral("IdentificationVerificationReport");
    ImportMessage(header, VerificationBody(QStringLiteral("true"), QStringLiteral("AC023-OTHER"), QString(), QString()));
    const int report = Report(header.messageId);
    ASSERT_GT(report, 0);
    EXPECT_EQ(LinkedOrder(report), QStringLiteral("NULL"));
    EXPECT_EQ(Status(request), QStringLiteral("SEND"));
}

TEST_F(ISOReports, ChangeAdvicesAndMovementsFillTheReportsRow)
{
    // The place left open takes the procedure block or nothing. The originator stays in both
    // cases, so person_code is filled even when there is no procedure.
    const QString change = QStringLiteral("<MnAttrbtsChngAdvc><SplmtryData><Envlp><XtnsnDt><TxPrcrDtls>%1"
                                          "<Orgtr><Id><OrgId><Othr><Id>PERSON-'1</Id></Othr></OrgId></Id></Orgtr>"
                                          "</TxPrcrDtls></XtnsnDt></Envlp></SplmtryData></MnAttrbtsChngAdvc>");
    // This message has no originator, which is why its rows expect NULL as person_code.
    const QString movement = QStringLiteral("<CorpActnMvmntConf><SplmtryData><Envlp><XtnsnDt><TxPrcrDtls>%1"
                                            "</TxPrcrDtls></XtnsnDt></Envlp></SplmtryData></CorpActnMvmntConf>");
    // The code is longer than what is kept: 16/1_PROCEDURE has 14 characters and the rows expect
    // its first eight, 16/1_PRO. With no procedure at all the type becomes 99 and the name stays
    // NULL.
    const QString procedure = QStringLiteral("<TxId><AcctSvcrTxId>REG-1</AcctSvcrTxId></TxId><PrcrTxDtls>"
                                             "<PrcrTxCd>16/1_PROCEDURE</PrcrTxCd><PrcrTxNm>Перевод</PrcrTxNm></PrcrTxDtls>");
    const struct {
        const char* form;
        QString body;
        const char* importer;
        QString row; // order_reg_no_sgd|order_t_id|order_t_n|person_code|order_doc_id
    } cases[] = {
        {"GS037", change.arg(procedure), "TMainAttributesChangeAdviceImporter",
         QStringLiteral("REG-1|16/1_PRO|Перевод|PERSON-'1|NULL")},
        {"GS037", change.arg(QString()), "TMainAttributesChangeAdviceImporter",
         QStringLiteral("NULL|99|NULL|PERSON-'1|NULL")},
        {"MSCLM", movement.arg(procedure), "TMSCLMImporter", QStringLiteral("REG-1|16/1_PRO|Перевод|NULL|NULL")},
        {"MSCLM", movement.arg(QString()), "TMSCLMImporter", QStringLiteral("NULL|99|NULL|NULL|NULL")},
    };
    int n = 0;
    for (const auto& c : cases) {
        TIsoHeader header;
        header.form = QLatin1String(c.form);
        // The counter moves here, so the failure messages below already show the number of the
        // current case.
        header.messageId = QStringLiteral("ADV-%1").arg(++n);
        EXPECT_EQ(ImportMessage(header, c.body), QLatin1String(c.importer)) << n;
        // Only order_t_id is read without a substitute, as it is expected in each row. Were it
        // null, concat_ws would drop it and the comparison would fail.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', coalesce(order_reg_no_sgd, 'NULL'), order_t_id, "
                                        "coalesce(order_t_n, 'NULL'), coalesce(person_code, 'NULL'), "
                                        "coalesce(order_doc_id::text, 'NULL')) from reports where doc_id = %1")
                             .arg(Report(header.messageId))),
                  c.row)
            << n;
    }
}

TEST_F(ISOReports, RetiredFormsBecomeUnsupportedDocumentsInTheBadFolder)
{
    QList<QPair<QString, QString>> forms; // form, related form
    for (const char* code : {"CA011", "CA012", "CA013", "CA014", "CA021", "CA045", "CA081", "CA082", "CA311", "CA312",
                             "CA351", "CA391", "CA061", "CA341", "CA321", "CA361", "CA411", "SM141", "ND002", "ND005",
                             "SM151"})
        forms << qMakePair(QLatin1String(code), QString());
    // These two forms are still taken when they answer an AC023, as the first test shows. With
    // CA331 as related form, or none, they belong to the unsupported ones.
    forms << qMakePair(QStringLiteral("AM021"), QStringLiteral("CA331"))
          << qMakePair(QStringLiteral("SN041"), QString());
    int n = 0;
    for (const auto& [form, related] : forms) {
        TIsoHeader header;
        header.form = form;
        header.relatedForm = related;
        header.messageId = QStringLiteral("OLD-%1").arg(++n);
        int impFileId = 0;
        EXPECT_EQ(ImportMessage(header, QStringLiteral("<Any/>"), &impFileId), QStringLiteral("TUnsupportedDocsImporter"))
            << form.toStdString();
        // The document is stored under a type of its own, so Report, which looks for REPORT, would
        // not find it.
        const int doc = NewestDocument(QStringLiteral("UNSPPRTD"), header.messageId);
        ASSERT_GT(doc, 0) << form.toStdString();
        // Such a document gets no row in reports, yet its file is still tied to it once with the
        // relation REPORT.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from reports where doc_id = %1").arg(doc)).toInt(), 0);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file where doc_id = %1 and relation_type = 'REPORT'")
                             .arg(doc))
                      .toInt(),
                  1);
        EXPECT_TRUE(FilesIn(bad.path()).contains(header.messageId + ".zip")) << form.toStdString();
        // Ordering by the text puts CHECKTYPE before IMP_REPORT whatever order they were written
        // in. The failed check and the successful import stand side by side: the form is refused,
        // but storing the document succeeds. The two spaces after the first word are where the
        // package name would stand; a message imported directly has none.
        EXPECT_EQ(Column(QStringLiteral("select action_name || '|' || success || '|' || coalesce(error_message, '') "
                                        "from imp_actions where object_id = %1 and pkg_or_file = 'F' order by 1")
                             .arg(impFileId)),
                  QStringLiteral("CHECKTYPE|N|Пакет  с документом типа %1 не загружен в ПО Талв, так как формат данного "
                                 "сообщения не поддерживается в ПО Талв,IMP_REPORT|Y|")
                      .arg(form));
    }
    // Checked once after the loop, so it covers all the forms together.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_exports")).toInt(), 0);
}

// Goes through the receiver and not straight to the importer, so the protocol line has a package
// name to show.
TEST_F(ISOReports, AnUnsupportedMessageReceivedNamesItsPackage)
{
    receiver.SetAutomaticMode(true);
    TIsoHeader header;
    header.form = QStringLiteral("CA011");
    const QString log = ReceiveArchive(ReportPackage(IsoReportXml(header, QStringLiteral("<Any/>")), "old.zip"));
    EXPECT_GT(NewestDocument(QStringLiteral("UNSPPRTD"), header.messageId), 0) << log.toStdString();
    // The line names the outer package received, report.cry, while the bad folder below holds the
    // inner archive, old.zip.
    EXPECT_TRUE(log.contains(QStringLiteral("Пакет report.cry с документом типа CA011 не загружен в ПО Талв, так как "
                                            "формат данного сообщения не поддерживается в ПО Талв")))
        << log.toStdString();
    EXPECT_TRUE(FilesIn(bad.path()).contains(QStringLiteral("old.zip")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_exports")).toInt(), 0);
}

} // namespace
