#pragma once

// What the tests of the tax disclosure notice's view, the tax disclosure
// order's page and the meeting bulletin's view share: the depository's
// messages as it writes them, stored as the receive run stores them (each in
// a report archive's "repxml.xml" linked to its document), on a copy of the
// chain's database with the program's counters.
#include "core/files/ZipComponent.h"
#include "core/settings/ParamStores.h"
#include "core/files/ZipUtils.h"

#include "../pages/OrderPageTestSupport.h"

#include <QSqlError>
#include <QSqlQuery>

// A message of the depository: its header with the identifier, its Document in its namespace.
inline QByteArray DepositoryMessage(const QString& messageId, const QString& document,
                                    const QString& root = QStringLiteral("Message"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1>"
                          "<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\"><BizMsgIdr>%2</BizMsgIdr>"
                          "</AppHdr><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:seev.031.002.06\">%3</Document>"
                          "</%1>")
        .arg(root, messageId, document)
        .toUtf8();
}

// One balance line of a notice: the safekeeping account as written and the balance.
struct TNoticeLine
{
    QString safekeeping;
    QString balance;
};

// The body of a notice (GS642) of the action.
inline QString NoticeDocument(const QString& reference, const QList<TNoticeLine>& lines,
                              const QString& securityDescription = QStringLiteral("037833100#X2#X3#APPLE INC#Акция"))
{
    QString accounts;
    for (const TNoticeLine& line : lines)
        accounts += QStringLiteral("<AcctsListAndBalDtls><SfkpgAcct>%1</SfkpgAcct><Bal><TtlElgblBal>%2</TtlElgblBal>"
                                   "</Bal></AcctsListAndBalDtls>")
                        .arg(line.safekeeping, line.balance);
    return QStringLiteral(
               "<GS642><CorpActnGnlInf><CorpActnEvtId>%1</CorpActnEvtId><OffclCorpActnEvtId>EXT-642</OffclCorpActnEvtId>"
               "<EvtTp><Cd>INTR</Cd><Desc>Выплата 'купонного' дохода</Desc></EvtTp>"
               "<UndrlygScty><FinInstrmId><ISIN>US0378331005</ISIN><Desc>%2</Desc></FinInstrmId></UndrlygScty>"
               "</CorpActnGnlInf>"
               "<AcctDtls>%3</AcctDtls>"
               "<CorpActnDtls><DtDtls><RcrdDt><Dt>2024-05-17</Dt></RcrdDt></DtDtls>"
               "<CertfctnTp><Cd>W8BEN</Cd><Desc>Форма W-8BEN</Desc></CertfctnTp><IncmTp><Desc>Купон</Desc></IncmTp>"
               "</CorpActnDtls>"
               "<CorpActnOptnDtls><CcyOptn>USD</CcyOptn><DtDtls><RspnDdln><DtTm>2024-05-20T18:00:00+03:00</DtTm>"
               "</RspnDdln></DtDtls></CorpActnOptnDtls>"
               "<EvtsLkg><EvtId><LkdCorpActnId>LNK-1</LkdCorpActnId></EvtId><EvtTp><Cd>DVCA</Cd><Desc>Дивиденды</Desc>"
               "</EvtTp></EvtsLkg>"
               "<EvtsLkg><EvtId><LkdCorpActnId>LNK-2</LkdCorpActnId></EvtId><EvtTp><Cd>INTR</Cd><Desc>Купон</Desc>"
               "</EvtTp><CorpActnDtls><DtDtls><PmtDt><Dt>2024-06-03</Dt></PmtDt></DtDtls></CorpActnDtls></EvtsLkg>"
               "</GS642>")
        .arg(reference, securityDescription, accounts);
}

// One registered disclosure of a status report: its id, the beneficiary's kind and the quantity.
struct TStatusDisclosure
{
    QString id;
    QString kind;
    QString unit;
};

// The body of a status report (GS652) of the action.
inline QString StatusDocument(const QString& reference, const QString& safekeeping,
                              const QList<TStatusDisclosure>& disclosures,
                              const QString& status = QStringLiteral("Обработано депозитарием"))
{
    QString taxes;
    for (const TStatusDisclosure& d : disclosures)
        taxes += QStringLiteral("<TaxId><Id>%1</Id><BnfTp>%2</BnfTp><TaxCtry><Ctry>CY</Ctry><Desc>Кипр</Desc></TaxCtry>"
                                "<BnfclOwnrDtls><OwnrId>Владелец %1</OwnrId></BnfclOwnrDtls><RqrmtLaw><ArtcId>10</ArtcId>"
                                "<PntId>2</PntId><SubprgrphId>a</SubprgrphId></RqrmtLaw><SctiesQty><Unit>%3</Unit>"
                                "</SctiesQty><ReqdTaxtnRate>10</ReqdTaxtnRate></TaxId>")
                     .arg(d.id, d.kind, d.unit);
    return QStringLiteral("<GS652><CorpActnGnlInf><CorpActnEvtId>%1</CorpActnEvtId></CorpActnGnlInf>"
                          "<AcctDtls><SfkpgAcct>%2</SfkpgAcct><Bal><NotElgblBal><Unit>7</Unit></NotElgblBal></Bal>"
                          "</AcctDtls>%3<PrcgSts><Sts>PACK</Sts><AddtlInf>%4</AddtlInf></PrcgSts></GS652>")
        .arg(reference, safekeeping, taxes, status);
}

inline QString Quoted(const QString& text)
{
    return QStringLiteral("'%1'").arg(QString(text).replace(QLatin1Char('\''), QStringLiteral("''")));
}

class TaxDisclosureTest : public OrderPageTest
{
protected:
    // The order made from a notice is written in transactions of its own.
    bool sharesDatabase() const override { return false; }

    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetParamStore(std::make_unique<TZELTParamStore>(m_temp.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_temp.path());
        const int user = Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) values "
                                               "('taxtester', 'taxtester', 'A') returning user_id"))
                             .toInt();
        ParamStore()->SetPBNI(QStringLiteral("UserID"), user);
    }

    void TearDown() override
    {
        SetParamStore(nullptr);
        OrderPageTest::TearDown();
    }

    // A received document of the kind; its id.
    int AddReceived(const QString& kind, const QString& number, const QString& keep = QStringLiteral("WORK"))
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                 "doc_read, user_created) values (timestamp '2024-05-17 10:15:00', ?, ?, 'RCVD', ?, "
                                 "'N', 'N') returning doc_id"));
        q.addBindValue(kind);
        q.addBindValue(number);
        q.addBindValue(keep);
        EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }

    // The report archive holding the XML as "repxml.xml" (and a signature
    // beside it, as received) linked to the document.
    void AttachArchive(int docId, const QString& relation, const QByteArray& repxml)
    {
        const TempDir work;
        const QString xml = work.write(QStringLiteral("repxml.xml"), repxml);
        const QString sign = work.write(QStringLiteral("repxml.sgn"), "signature");
        const QString archive = work.file(QStringLiteral("report.zip"));
        ZipFiles({xml, sign}, archive);
        QFile file(archive);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) values "
                                 "('report.zip', 'ZIP', ?, 'N') returning file_id"));
        q.addBindValue(file.readAll());
        EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, '%3')")
                 .arg(docId)
                 .arg(q.value(0).toInt())
                 .arg(relation));
    }

    // A report of the form and action with its archive; its id.
    int AddReport(const QString& form, const QString& reference, const QString& number, const QByteArray& repxml,
                  const QString& keep = QStringLiteral("WORK"))
    {
        const int doc = AddReceived(QStringLiteral("REPORT"), number, keep);
        Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, order_t_id) values (%1, %1, '%2', '%3');"
                            "insert into tax_disclosure_reports (doc_id, reference) values (%1, %4)")
                 .arg(doc)
                 .arg(form, form == QLatin1String("GS642") ? QStringLiteral("64/2") : QStringLiteral("65/2"),
                      Quoted(reference)));
        AttachArchive(doc, QStringLiteral("REPORT"), repxml);
        return doc;
    }

    // A notice as the receive run keeps it: its report and its notification
    // document, linked; the notification's id.
    int AddNotice(const QString& reference, const QString& messageId, const QByteArray& repxml)
    {
        const int report = AddReport(QStringLiteral("GS642"), reference, messageId, repxml);
        const int notice = AddReceived(QStringLiteral("TAX_DISC"), messageId);
        AttachArchive(notice, QStringLiteral("TAX_DISC"), repxml);
        Exec(QStringLiteral("insert into tax_disclosure_notifications (doc_id, reference) values (%1, %2);"
                            "insert into doc_doc (doc1_id, doc2_id, relation_type) values (%3, %1, 'DOC_REP')")
                 .arg(notice)
                 .arg(Quoted(reference))
                 .arg(report));
        return notice;
    }

    TempDir m_temp;
};
