/*
 * Turns the fields of a depository order into the XML text of an exchange batch. The base class
 * lays out the batch and the common header, then calls the virtual WriteBody, through which each
 * form appends its own element. Callers fill the public fields and the shared security list first,
 * because the writers check nothing: required elements are added whatever their value, and only
 * those passed through WriteOptional disappear when empty. The order of the calls in a body is the
 * order of the elements in the file.
 */
#include "transit/creditdeals/OrderBuilders.h"

#include "core/locks/CounterList.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/reference/ParticipantLookups.h"
#include "xml/XMLDocHelper.h"

namespace {

// Drops the time of day: 5 March 2024 14:30 becomes 2024-03-05. An unset date formats as an empty
// string, so its element carries no value.
QString Day(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd"));
}

// Keeps the time to the second, as in 2024-03-05 14:30:00; an unset moment gives an empty string.
QString Moment(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A security code as the depository takes it: no control characters.
QString CleanCode(const QString& code)
{
    QString result;
    // Characters 0 to 31, such as tabs and line breaks, are dropped; a space is 32 and stays, also
    // at the ends. AB, a tab and 12 become AB12.
    for (const QChar c : code)
        if (c.unicode() >= 32)
            result += c;
    return result;
}

void Add(TXMLDocHelper& xml, xmlNodePtr parent, const char* name, const QString& value)
{
    xml.AppendChild(parent, QLatin1String(name), value);
}

} // namespace

QString TOrderBase::CreateXML() const
{
    TXMLDocHelper xml;
    xml.PrepareBlank(QStringLiteral("Batch"));
    const xmlNodePtr batch = xml.Root();
    // The amount is fixed because exactly one Document element follows; the two have to change
    // together.
    Add(xml, batch, "Documents_amount", QStringLiteral("1"));
    const xmlNodePtr document = xml.AppendChild(batch, QStringLiteral("Document"));
    xml.SetAttrText(document, QStringLiteral("DOC_ID"), QStringLiteral("1"));
    // The version is looked up by the order type, so FOrderTypeId must be set before the batch is
    // made.
    xml.SetAttrText(document, QStringLiteral("version"), GetActiveXmlVersion(FOrderTypeId));
    WriteHeader(xml, document);
    WriteBody(xml, document);
    return xml.AsString();
}

QString TOrderBase::CreateHeader() const
{
    TXMLDocHelper xml;
    xml.PrepareBlank(QStringLiteral("Document"));
    WriteHeader(xml, xml.Root());
    // The header is written into a scratch document and cut out of its text. The first section
    // drops everything up to and including the opening Document tag, with the XML declaration; the
    // second keeps what precedes the closing tag. This relies on the root having no attributes:
    // with one, the separator would not be found and the result would be empty.
    return xml.AsString().section(QStringLiteral("<Document>"), 1).section(QStringLiteral("</Document>"), 0, 0);
}

void TOrderBase::WriteHeader(TXMLDocHelper& xml, xmlNodePtr document) const
{
    const xmlNodePtr header = xml.AppendChild(document, QStringLiteral("ORDER_HEADER"));
    Add(xml, header, "deposit_c", QStringLiteral("KVB000000000"));
    Add(xml, header, "contrag_c", GetOwnCode());
    // A number taken from the counter is not stored in the order, so each writing of the header
    // asks for another. Set FContrDId beforehand when the batch and a separately made header must
    // carry the same number.
    Add(xml, header, "contr_d_id",
        FContrDId.isEmpty() ? GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM")) : FContrDId);
    // The creation date is the current day without a time, unlike the execution and expiry moments
    // below.
    Add(xml, header, "createdate", Today().toString(QStringLiteral("yyyy-MM-dd")));
    Add(xml, header, "order_t_id", FOrderTypeId);
    Add(xml, header, "execute_dt", Moment(FExecuteDate));
    Add(xml, header, "expirat_dt", Moment(FExpiratDate));
}

void TOrderBase::WriteSecurities(TXMLDocHelper& xml, xmlNodePtr body) const
{
    // The enclosing element is added even when the list is empty.
    const xmlNodePtr securities = xml.AppendChild(body, QStringLiteral("securities"));
    for (const TSecurity& s : FSecurityList) {
        const xmlNodePtr security = xml.AppendChild(securities, QStringLiteral("security"));
        Add(xml, security, "security_c", CleanCode(s.Code));
        // The quantity goes out as the text it was given, with no conversion or rounding.
        Add(xml, security, "security_q", s.Quantity);
    }
}

void TOrderBase::WriteOptional(TXMLDocHelper& xml, xmlNodePtr body, const char* name, const QString& value)
{
    if (!value.isEmpty())
        Add(xml, body, name, value);
}

void TOrderMF010::WriteBody(TXMLDocHelper& xml, xmlNodePtr document) const
{
    const xmlNodePtr body = xml.AppendChild(document, QStringLiteral("MF010"));
    Add(xml, body, "dep_acc_c", FDepAccC);
    Add(xml, body, "sec_c", FSecC);
    Add(xml, body, "deponent_c", FDeponentC);
    Add(xml, body, "corr_acc_c", FCorrAccC);
    Add(xml, body, "corr_sec_c", FCorrSecC);
    Add(xml, body, "corr_code", FCorrCode);
    // The basis comes before the securities, as the depository's transfer
    // format orders them; the other way round the schema refuses the file.
    Add(xml, body, "based_on", FBaseOn);
    Add(xml, body, "based_numb", FBasedNumb);
    Add(xml, body, "based_date", Day(FBasedDate));
    WriteSecurities(xml, body);
    WriteOptional(xml, body, "pack_reference", FPackReference);
    WriteOptional(xml, body, "pack_order_num", FPackOrderNum);
    WriteOptional(xml, body, "pack_order_count", FPackOrderCount);
    Add(xml, body, "deal_reference", FDealReference);
    Add(xml, body, "date_deal", Day(FDateDeal));
    WriteOptional(xml, body, "auto_borr", FAutoBorr);
}

void TOrderMF170::WriteBody(TXMLDocHelper& xml, xmlNodePtr document) const
{
    const xmlNodePtr body = xml.AppendChild(document, QStringLiteral("MF170"));
    Add(xml, body, "dep_acc_c", FDepAccC);
    Add(xml, body, "sec_c", FSecC);
    Add(xml, body, "corr_acc_c", FCorrAccC);
    Add(xml, body, "corr_sec_c", FCorrSecC);
    Add(xml, body, "deal_num", FDealNum);
    Add(xml, body, "deal_date", Day(FDealDate));
    Add(xml, body, "con_code", FConCode);
    Add(xml, body, "sen_acc", FSenAcc);
    Add(xml, body, "sen_bic", FSenBic);
    Add(xml, body, "rec_acc", FRecAcc);
    Add(xml, body, "rec_bic", FRecBic);
    Add(xml, body, "pay_sum", FPaySum);
    Add(xml, body, "pay_curr", FPayCurr);
    WriteOptional(xml, body, "add_info", FAddInfo);
    WriteOptional(xml, body, "f_instruction", FFInstruction);
    // In this form the securities follow the payment details and the optional instructions, and
    // precede the pack elements.
    WriteSecurities(xml, body);
    WriteOptional(xml, body, "pack_reference", FPackReference);
    WriteOptional(xml, body, "pack_order_num", FPackOrderNum);
    WriteOptional(xml, body, "pack_order_count", FPackOrderCount);
}

// The cancelled order is identified by registration number, date and type alone; a filled security
// list is not written for this form.
void TOrderGF070::WriteBody(TXMLDocHelper& xml, xmlNodePtr document) const
{
    const xmlNodePtr body = xml.AppendChild(document, QStringLiteral("GF070"));
    Add(xml, body, "undo_reg_n", undo_reg_n);
    Add(xml, body, "undo_date", Day(undo_date));
    Add(xml, body, "undo_type", undo_type);
}
