// The requests for reports 40 of the fifth and sixth formats (descriptors
// 514 and 193) on the chain's database: the closing steps give both the
// orders' schema; each statement of their exchange files and print data
// runs; a request of the sixth format with two addresses is written with
// the rows' values and keeps to the schema (the loader takes no request back),
// and the schema refuses what the request's columns and codes could not hold.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <string>

namespace {

constexpr int kOrder40_6 = 193;
constexpr int kOrder40_5 = 514;

class Order40FormatTest : public OrderFormatTest
{
protected:
    Order40FormatTest() : OrderFormatTest(kOrder40_6) {}

    // The written file as text declared in UTF-8, for the schema cases.
    QString WrittenText(int doc)
    {
        QString text = AnsiToUnicode(ReadFile(WrittenAs(doc)));
        return text.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    }
};

// Each statement of both formats runs over the request and gives the names its
// template reads: the exchange file and the print data are written.
TEST_F(Order40FormatTest, EveryStatementOfBothFormatsWritesItsFile)
{
    for (const int descriptor : {kOrder40_6, kOrder40_5}) {
        const int doc = AddFixtureOrder(QStringLiteral("order40"));
        Exec(QStringLiteral("update orders set order_desc_id = %1 where doc_id = %2").arg(descriptor).arg(doc));
        for (const char* type : {"XML", "X_P"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(descriptor).arg(QLatin1String(type)).toStdString());
            const QString file = m_dir.file(QStringLiteral("order%1_%2.xml").arg(descriptor).arg(QLatin1String(type)));
            try {
                DocToXMLFile(doc, file, false, QLatin1String(type));
            } catch (const Exception& e) {
                ADD_FAILURE() << e.message().toStdString();
                continue;
            }
            const QString body = Body(file);
            EXPECT_TRUE(body.contains(QStringLiteral("<addresses><address><e_mail>back.office@member.ru</e_mail>"
                                                     "</address><address><e_mail>reports@member.ru</e_mail></address>"
                                                     "</addresses>")) ||
                        body.contains(QStringLiteral("<addresses><address><e_mail>reports@member.ru</e_mail>"
                                                     "</address><address><e_mail>back.office@member.ru</e_mail>"
                                                     "</address></addresses>")))
                << body.toStdString();
            // The fifth format has no section identifier.
            EXPECT_EQ(body.contains(QStringLiteral("<section_id>4006</section_id>")), descriptor == kOrder40_6)
                << body.toStdString();
            if (QLatin1String(type) == QLatin1String("XML")) {
                const QString reason = [&] {
                    try {
                        ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, descriptor});
                        return QStringLiteral("(valid)");
                    } catch (const EValidateErorr& e) {
                        return e.Reason;
                    }
                }();
                EXPECT_EQ(reason, QStringLiteral("(valid)"));
            } else {
                for (const char* part : {"<sign_fio", "<operation_name", "<contragent_name>Участник-заявитель",
                                         "<rep_form>1 "})
                    EXPECT_TRUE(body.contains(QString::fromUtf8(part))) << part << "\n" << body.toStdString();
            }
        }
    }
}

TEST_F(Order40FormatTest, TheWrittenRequestConformsToTheSchemaAndTheLoaderRefusesIt)
{
    const int doc = AddFixtureOrder(QStringLiteral("order40"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<IF444><rep_form>1</rep_form><sec_list>A</sec_list><type_form>Y</type_form><addresses><address>"
        "<e_mail>reports@member.ru</e_mail></address><address><e_mail>back.office@member.ru</e_mail></address>"
        "</addresses><on_finish>N</on_finish><period>0</period><dparam>Y</dparam><start_date>2026-11-01</start_date>"
        "<end_date>2026-11-30</end_date><open_close>0</open_close><depo_acc_c>MS0000004006</depo_acc_c>"
        "<sec_c>00000000000004006</sec_c><section_id>4006</section_id><security_c>SU46001RMFS2</security_c>"
        "<make_transf>N</make_transf><zero_sec>N</zero_sec><client_name>ООО \"Клиент &amp; Ко\"</client_name>"
        "</IF444>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    // Requests are the depository's to answer, never loaded from a file: the
    // loader refuses the type with its text and changes nothing.
    const QString before = TablesDigest({"orders", "order40", "order_emails"});
    Exec(QStringLiteral("update orders set contr_d_id = 'RQ-40-6-old' where doc_id = %1").arg(doc));
    const QString renamed = TablesDigest({"orders", "order40", "order_emails"});
    QString refusal;
    try {
        LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    } catch (const Exception& e) {
        refusal = e.message();
    }
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("с документом типа 40 не загружен в ПО ТАЛВ, так как формат данного "
                                                "сообщения не поддерживается ПО ТАЛВ.")))
        << refusal.toStdString();
    EXPECT_EQ(TablesDigest({"orders", "order40", "order_emails"}), renamed);
    EXPECT_NE(renamed, before);
}

// A request without addresses writes no address list, and still keeps to the schema.
TEST_F(Order40FormatTest, ARequestWithoutAddressesWritesNoList)
{
    const int doc = AddFixtureOrder(QStringLiteral("order40"));
    Exec(QStringLiteral("delete from order_emails where doc_id = %1; update order40 set \"full\" = 'N' where doc_id = %1")
             .arg(doc));
    const QString file = WrittenAs(doc);
    EXPECT_FALSE(Body(file).contains(QStringLiteral("address"))) << Body(file).toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
}

TEST_F(Order40FormatTest, TheSchemaRefusesWhatTheRequestsColumnsAndCodesCannotHold)
{
    const QString written = WrittenText(AddFixtureOrder(QStringLiteral("order40")));
    const std::string longAddress = "<e_mail>" + std::string(246, 'a') + "@member.ru</e_mail>";
    const std::string longName = "<client_name>" + std::string(255, 'x') + "</client_name>";
    ExpectSchemaCases(written, {
        {"as written", "", "", ""},
        {"a two-character kind", "<rep_form>1</rep_form>", "<rep_form>12</rep_form>", "rep_form"},
        // The requests 44 have no kind, and share the body.
        {"no kind", "<rep_form>1</rep_form>", "", ""},
        {"a 13-character account", "<depo_acc_c>MS0000004006</depo_acc_c>", "<depo_acc_c>MS00000040060</depo_acc_c>",
         "depo_acc_c"},
        {"an unknown output form", "<type_form>Y</type_form>", "<type_form>E</type_form>", "type_form"},
        {"an 18-character section", "<sec_c>00000000000004006</sec_c>", "<sec_c>000000000000004006</sec_c>", "sec_c"},
        {"a nine-digit section identifier", "<section_id>4006</section_id>", "<section_id>123456789</section_id>",
         "section_id"},
        {"a section identifier with a letter", "<section_id>4006</section_id>", "<section_id>40A6</section_id>",
         "section_id"},
        {"a periodicity past monthly", "<period>0</period>", "<period>4</period>", "period"},
        {"a 256-character address", "<e_mail>reports@member.ru</e_mail>", longAddress.c_str(), "e_mail"},
        {"a 255-character name", "<client_name>[^<]*</client_name>", longName.c_str(), "client_name"},
        {"an empty address list", "<addresses>.*</addresses>", "<addresses></addresses>", "addresses"},
        {"the addresses after the period", "(<addresses>.*</addresses>)(.*)(<period>0</period>)", "\\2\\3\\1",
         "addresses"},
    }, QRegularExpression::DotMatchesEverythingOption);
}

} // namespace
