/*
 * Supplies canned depository messages as XML text, with no state kept between calls. For a
 * tax-disclosure form, the caller takes Document content from a form's content function and hands
 * it to TaxMessage, which fills an application header, picks the namespace from the form and lets
 * IsoReportXml join the two. The NFX report has no ISO envelope, so NfxReport writes its whole
 * text itself.
 */
#include "XmlReportFixtures.h"

// The namespace of each form's Document as the depository writes it.
QString DocumentNamespace(const QString& form)
{
    // The exact form is tested before the prefix, and whatever matches neither falls to the last
    // namespace: "GS651" gives seev.036.002.06, "CA341" gives seev.034.001.07, and "GS642" gives
    // seev.031.002.06.
    const char* message = form == QLatin1String("GS651")   ? "seev.036.002.06"
                          : form.startsWith(QLatin1String("CA34")) ? "seev.034.001.07"
                                                                   : "seev.031.002.06";
    return QStringLiteral("urn:iso:std:iso:20022:tech:xsd:%1").arg(QLatin1String(message));
}

// The message of a form: its application header and the content of its Document.
QByteArray TaxMessage(const QString& form, const QString& messageId, const QString& document, const QString& relatedId,
                      const QString& definition)
{
    // The definition comes from the caller and is not derived from the form, while the namespace
    // is, so a test that needs the two to agree must pass both to match. relatedForm stays empty,
    // so Rltd appears only with a non-empty relatedId.
    TIsoHeader header;
    header.root = QStringLiteral("Message");
    header.form = form;
    header.messageId = messageId;
    header.definition = definition;
    header.from = QLatin1String(kSender);
    header.to = QLatin1String(kReceiver);
    header.created = QStringLiteral("2024-05-17T10:15:00");
    header.relatedId = relatedId;
    return IsoReportXml(header, document, DocumentNamespace(form));
}

QString GS651Document(const QString& account)
{
    // The account is inserted without escaping and must already be valid XML text. The record date
    // lies in Dt inside Dt here, one level deeper than in GS642Document.
    return QStringLiteral(
               "<CorpActnMvmntConf>"
               "<CorpActnGnlInf><CorpActnEvtId>REF-651</CorpActnEvtId><OffclCorpActnEvtId>EXT-651</OffclCorpActnEvtId>"
               "<FinInstrmId><ISIN>RU0009029540</ISIN><Desc>X1#X2#1-02-01481-B#SBER ao#Акция обыкновенная</Desc>"
               "</FinInstrmId></CorpActnGnlInf>"
               "<AcctDtls><SfkpgAcct>%1</SfkpgAcct></AcctDtls>"
               "<CorpActnDtls><DtDtls><RcrdDt><Dt><Dt>2024-05-17</Dt></Dt></RcrdDt></DtDtls></CorpActnDtls>"
               "<CorpActnConfDtls><CshMvmntDtls><DtDtls><PstngDt><Dt>2024-06-03</Dt></PstngDt></DtDtls>"
               "</CshMvmntDtls></CorpActnConfDtls>"
               "<SplmtryData><Envlp><XtnsnDt><Issr><Id><NmAndAdr><Nm>ПАО \"Эмитент\"</Nm></NmAndAdr></Id></Issr>"
               "</XtnsnDt></Envlp></SplmtryData>"
               "</CorpActnMvmntConf>")
        .arg(account);
}

// The parts GS642 and GS652 share: the event, the security and the issuer.
QString GeneralInfo()
{
    // Desc packs five values separated by "#", as in GS651Document, but FinInstrmId sits under
    // UndrlygScty here and not directly in CorpActnGnlInf.
    return QStringLiteral("<CorpActnGnlInf><CorpActnEvtId>REF-64X</CorpActnEvtId>"
                          "<OffclCorpActnEvtId>EXT-64X</OffclCorpActnEvtId>"
                          "<EvtTp><Cd>INTR</Cd><Desc>Выплата купонного дохода</Desc></EvtTp>"
                          "<UndrlygScty><FinInstrmId><ISIN>US0378331005</ISIN>"
                          "<Desc>037833100#X2#X3#APPLE INC#Акция иностранного эмитента</Desc></FinInstrmId>"
                          "</UndrlygScty></CorpActnGnlInf>");
}

QString GS642Document()
{
    // The payment date stands under EvtsLkg, apart from the record date, and the deadline carries
    // a time with its offset. The balance has a space between thousands, so its text is not a
    // plain number.
    return QStringLiteral("<GS642>") +
           GeneralInfo() +
           QStringLiteral("<AcctDtls><AcctsListAndBalDtls><SfkpgAcct>MS0123456789/01/00000000000000001</SfkpgAcct>"
                          "<AcctOwnr><PrtryId><Id>OWNER-77</Id></PrtryId></AcctOwnr></AcctsListAndBalDtls></AcctDtls>"
                          "<CorpActnDtls><DtDtls><RcrdDt><Dt>2024-05-17</Dt></RcrdDt></DtDtls>"
                          "<CertfctnTp><Cd>W8BEN</Cd></CertfctnTp><IncmTp><Desc>Купон</Desc></IncmTp></CorpActnDtls>"
                          "<CorpActnOptnDtls><CcyOptn>USD</CcyOptn><DtDtls><RspnDdln>"
                          "<DtTm>2024-05-20T18:00:00+03:00</DtTm></RspnDdln></DtDtls></CorpActnOptnDtls>"
                          "<EvtsLkg><CorpActnDtls><DtDtls><PmtDt><Dt>2024-06-03</Dt></PmtDt></DtDtls></CorpActnDtls>"
                          "</EvtsLkg>"
                          "<InfAgt><PrtryId><Issr>APPLE INC</Issr></PrtryId></InfAgt>"
                          "<TtlBal><Unit>1 000.50</Unit></TtlBal>"
                          "</GS642>");
}

QByteArray NfxReport(const QString& type, const QString& number, const QString& date,
                     const QString& sender)
{
    // Only a null date drops the element; an empty but non-null one still writes an empty
    // doc_date.
    const QString dateElement =
        date.isNull() ? QString() : QStringLiteral("<doc_date>%1</doc_date>").arg(date);
    // One arg call with all the values replaces the markers in a single pass, so a "%1" inside a
    // value is left as it is. The values are not escaped.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report><header><doc_type>%1</doc_type>"
                          "<doc_num>%2</doc_num>%3<sender>%4</sender><receiver>MC0000000000</receiver></header>"
                          "<body><row><account>MS0123456789</account></row></body></report>")
        .arg(type, number, dateElement, sender)
        .toUtf8();
}

