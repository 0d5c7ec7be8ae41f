// What the dealer's report and the FATCA documents reach on the chain's
// database: every statement, template (with the templates it inserts),
// active print form and schema of their descriptors holds a text, never the
// marker of a text not written or a placeholder; and the dealer's report's
// texts run: its exchange file written from the saved report and read back,
// its checks finding what a report lacks.
#include "DescriptorReach.h"

#include "core/data/DBLib.h"
#include "documents/transit/TranzitCreation.h"
#include "pages/transit/redemption/RedemptionReport.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"

#include "../pages/OrderPageTestSupport.h"
#include "TempDir.h"

#include <QFile>

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace RedemptionReport;

namespace {

class RedemptionFormatsTest : public OrderPageTest
{
protected:
    bool sharesDatabase() const override { return false; }

    TCreatedTranzitDoc NewReport()
    {
        TNewTranzitDoc doc;
        doc.OrderType = QStringLiteral("4DLOTCH");
        doc.OriginatorCode = QStringLiteral("MC0000900000");
        doc.RecipientCode = QStringLiteral("MC0000100000");
        doc.DateText = QStringLiteral("16.12.2026");
        doc.Number = QStringLiteral("8");
        return CreateTranzitDoc(doc);
    }

    // A saved report of two payments, the first with two owners, the second with one.
    TCreatedTranzitDoc SavedReport()
    {
        const TCreatedTranzitDoc doc = NewReport();
        TPaymentCollection report;
        report.Initialize(doc.DocId);
        const struct
        {
            const char* regNum;
            const char* type;
            std::vector<std::pair<const char*, const char*>> owners;
        } payments[] = {
            {"4-01-11111-A", "1", {{"ООО Первый", "100.5"}, {"АО Второй", "200"}}},
            {"4-02-22222-B", "2", {{"Иванов И.И.", "15.75"}}},
        };
        for (const auto& p : payments) {
            TPaymentItem& item = report.Items()[std::size_t(report.AddPayment())];
            item.Payment.cb_doc_date = QDateTime(QDate(2026, 12, 10), QTime(0, 0));
            item.Payment.payment_date = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
            item.Payment.payment_type = QLatin1String(p.type);
            item.Payment.state_reg_num = QLatin1String(p.regNum);
            item.Payment.payment_per_bond = TBcd::parse(QStringLiteral("35.12"));
            item.Payment.coupon_number = 3;
            item.Payment.dealer_name = QStringLiteral("Дилер");
            item.Payment.dealer_code = QStringLiteral("DL01");
            for (const auto& [name, amount] : p.owners) {
                TOwnerRec owner;
                owner.owner_name = QString::fromUtf8(name);
                owner.owner_code = QStringLiteral("OWN1");
                owner.depo_account = QStringLiteral("ACC-1");
                owner.sec_quantity = 7;
                owner.payment_amount = TBcd::parse(QLatin1String(amount));
                owner.remark = QStringLiteral("1");
                item.Owners.push_back({owner});
            }
        }
        report.SaveData();
        return doc;
    }

    int Rows(const QString& statementId, int docId)
    {
        const QString text = Scalar(QStringLiteral("select sql_str from sqls where sql_id = '%1'").arg(statementId)).toString();
        // Formatted as the program does: the signer's name and position, then the document id.
        QString formatted = text;
        formatted.replace(QStringLiteral("%s"), QStringLiteral("Подписант")).replace(QStringLiteral("%d"), QString::number(docId));
        return Scalar(QStringLiteral("select count(*) from (%1) s").arg(formatted)).toInt();
    }

    TempDir m_files;
};

TEST_F(RedemptionFormatsTest, TheDescriptorsReachOnlyWrittenTexts)
{
    TDescriptorReach reach(db());
    // 101: the dealer's report; 611 and 612: the FATCA questionnaire and its ticket.
    for (int descriptor : {101, 611, 612}) {
        QStringList lacks = reach.TextLacks(descriptor);
        // The dealer's report's print form is still the depository's to give.
        lacks.removeAll(QStringLiteral("print form 35 empty"));
        EXPECT_EQ(lacks.join(QStringLiteral("; ")).toStdString(), std::string()) << "descriptor " << descriptor;
    }
}

TEST_F(RedemptionFormatsTest, TheExchangeFileHoldsThePaymentsWithTheirOwners)
{
    const TCreatedTranzitDoc doc = SavedReport();
    const QString file = m_files.file(QStringLiteral("report.xml"));
    DocToXMLFile(doc.DocId, file, false, QStringLiteral("XML"));
    TXMLDocHelper xml;
    xml.LoadFromFile(file);
    ASSERT_TRUE(xml.LoadWithoutErrors());
    xmlNodePtr root = xml.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "redemption_report");
    xmlChar* version = xmlGetProp(root, reinterpret_cast<const xmlChar*>("version"));
    EXPECT_STREQ(reinterpret_cast<const char*>(version), "1");
    xmlFree(version);
    QStringList seen;
    for (xmlNodePtr payment = root->children; payment; payment = payment->next) {
        if (payment->type != XML_ELEMENT_NODE)
            continue;
        QString line = QString::fromUtf8(reinterpret_cast<const char*>(payment->name));
        for (xmlNodePtr part = payment->children; part; part = part->next) {
            if (part->type != XML_ELEMENT_NODE)
                continue;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(part->name));
            if (name == QLatin1String("state_reg_num") || name == QLatin1String("pnonpayment_amount")) {
                xmlChar* text = xmlNodeGetContent(part);
                line += QLatin1Char(' ') + QString::fromUtf8(reinterpret_cast<const char*>(text)).trimmed();
                xmlFree(text);
            }
            if (name == QLatin1String("dealer"))
                for (xmlNodePtr owner = part->children; owner; owner = owner->next)
                    if (owner->type == XML_ELEMENT_NODE
                        && QLatin1String(reinterpret_cast<const char*>(owner->name)) == QLatin1String("owner")) {
                        xmlChar* text = xmlNodeGetContent(owner->children);
                        line += QStringLiteral(" owner:") + QString::fromUtf8(reinterpret_cast<const char*>(text));
                        xmlFree(text);
                    }
        }
        seen << line;
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("payment 4-01-11111-A 300.5 owner:ООО Первый owner:АО Второй"),
                                 QStringLiteral("payment 4-02-22222-B 15.75 owner:Иванов И.И.")}))
        << seen.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RedemptionFormatsTest, TheChecksFindWhatAReportLacks)
{
    const TCreatedTranzitDoc complete = SavedReport();
    const char* const checks[] = {"4DL_paymType", "4DL_paymDate", "4DL_docDate",  "4DL_StRegNum", "4DL_pPerBond",
                                  "4DL_dealName", "4DL_dealCode", "4DL_ownName",  "4DL_ownCode",  "4DL_depoAcc",
                                  "4DL_secQuant", "4DL_paymAm",   "4DL_remark",   "4DLOTCH_chk"};
    for (const char* check : checks)
        EXPECT_EQ(Rows(QLatin1String(check), complete.DocId), 0) << check;
    // The print form's data: one row an owner.
    EXPECT_EQ(Rows(QStringLiteral("rpt_redempt"), complete.DocId), 3);
    // An empty payment with an empty owner: every field check finds it; an empty report the report check.
    const TCreatedTranzitDoc empty = NewReport();
    EXPECT_EQ(Rows(QStringLiteral("4DLOTCH_chk"), empty.DocId), 1);
    Exec(QStringLiteral("insert into rd_payments (tranzit_doc_id, payment_id) values (%1, 1);"
                        "insert into rd_owners (tranzit_doc_id, payment_id, owner_id) values (%1, 1, 1)")
             .arg(empty.TranzitDocId));
    for (const char* check : checks)
        EXPECT_EQ(Rows(QLatin1String(check), empty.DocId), qstrcmp(check, "4DLOTCH_chk") == 0 ? 0 : 1) << check;
}

} // namespace
