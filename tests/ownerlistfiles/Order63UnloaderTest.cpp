// The order 63 in its Batch file through the document writer and loader, on
// the chain's database with the order's converter in the registry: the file
// read back gives the order's rows and is written again the same, the account
// field joins and splits the section at "/KRZD/", and the print file adds the
// names the print form shows.
#include "../xmldocs/XmlDocsTestSupport.h"

#include "ownerlists/files/Order62Unloaders.h"
#include "ownerlists/files/Order63Unloader.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"

#include <memory>

namespace {

constexpr int kOrder63 = 533;

class Order63Unloader : public OrderFormatTest
{
protected:
    Order63Unloader() : OrderFormatTest(kOrder63) {}

    // The writer and the loader find the owner-list converters as the
    // program's registry gives them.
    void SetUp() override
    {
        OrderFormatTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        static const std::unique_ptr<TUnloaderCollection> registry = [] {
            TUnloaderHooks hooks;
            hooks.Fill(QStringLiteral("TORDER62v1Unloader"), {MakeUnloader<TORDER62v1Unloader>});
            hooks.Fill(QStringLiteral("TORDER62v2Unloader"), {MakeUnloader<TORDER62v2Unloader>});
            hooks.Fill(QStringLiteral("TORDER62v3Unloader"), {MakeUnloader<TORDER62v3Unloader>});
            hooks.Fill(QStringLiteral("TOrder63Unloader"), {MakeUnloader<TOrder63Unloader>});
            return std::make_unique<TUnloaderCollection>(hooks.Apply(UnloaderRegistrationTable()));
        }();
        m_previous = SetDocToXMLUnloaders(registry.get());
    }
    void TearDown() override
    {
        SetDocToXMLUnloaders(m_previous);
        OrderFormatTest::TearDown();
    }

    // An order 63 of the account and section (none when empty); its id.
    int AddOrder63(const QString& section, const QString& number = QStringLiteral("N-63"))
    {
        const int doc = AddOrder(kOrder63, number);
        Bound(QStringLiteral("insert into order63 (doc_id, reference, security_code, fixing_date, corp_type_code, "
                             "depo_acc_code, section_code, base_on) values (?, 'CA-63', 'SEC63', "
                             "timestamp '2024-01-15 00:00:00', 'DVCA', 'A1', nullif(?, ''), 'Основание & Ко')"),
              {doc, section});
        return doc;
    }

    QString Rows(int doc)
    {
        return Column(QStringLiteral("select concat_ws('|', o.deposit_c, o.contrag_c, o.contr_d_id, o.createdate, "
                                     "o.execute_dt, o.order_desc_id, b.reference, b.security_code, b.fixing_date, "
                                     "b.corp_type_code, b.depo_acc_code, coalesce(b.section_code, '-'), b.base_on) "
                                     "from orders o join order63 b on b.doc_id = o.doc_id where o.doc_id = %1")
                          .arg(doc));
    }

    std::unique_ptr<TCustomDocUnloader> Converter()
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        EXPECT_TRUE(DocToXMLUnloaders().FindByOrderType(kOrder63, unloader));
        return unloader;
    }

    const TUnloaderCollection* m_previous = nullptr;
};

// Written by the document writer and loaded by the document loader into a
// new order, the file gives the same rows and is written again the same; the
// account field carries the section after "/KRZD/", and the account alone
// without a section.
TEST_F(Order63Unloader, TheFileLoadedBackGivesTheRowsAndIsWrittenAgainTheSame)
{
    const struct
    {
        const char* section;
        const char* account;
    } cases[] = {{"S01", "A1/KRZD/S01"}, {"", "A1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const int doc = AddOrder63(QLatin1String(c.section));
        const QString file = WrittenAs(doc);
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QStringLiteral("<Document DOC_ID=\"1\" version=\"2\"><ORDER_HEADER>")))
            << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("<GF063><reference>CA-63</reference><security_code>SEC63"
                                                 "</security_code><fixing_date>2024-01-15</fixing_date>"
                                                 "<corp_type_code>DVCA</corp_type_code><depo_acc_code>%1"
                                                 "</depo_acc_code><base_on>Основание &amp; Ко</base_on></GF063>")
                                      .arg(QLatin1String(c.account))))
            << body.toStdString();

        const QString source = Rows(doc);
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(doc));
        const int loaded = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
        ASSERT_GT(loaded, 0);
        ASSERT_NE(loaded, doc);
        EXPECT_EQ(Rows(loaded), source);
        EXPECT_EQ(Body(WrittenAs(loaded)), body);
        Exec(QStringLiteral("update orders set contr_d_id = 'N-63' where doc_id = %1").arg(doc));
    }
}

// The closing step gives descriptor 533 the orders' schema, which holds
// GF063: the written file is valid, a broken one is refused naming the
// element at fault.
TEST_F(Order63Unloader, TheOrdersSchemaTakesTheWrittenFileAndRefusesABrokenOne)
{
    EXPECT_EQ(Column(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = %1").arg(kOrder63)),
              QStringLiteral("1"));
    const int doc = AddOrder63(QStringLiteral("00000000000000001"));
    const QString written = Body(WrittenAs(doc));
    const struct
    {
        const char* name;
        const char* from;
        const char* to;
        const char* element; // named by the fault; empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"the account alone", "A1/KRZD/00000000000000001", "A1", ""},
        {"a 13-character account", "A1/KRZD/", "A1234567890123/KRZD/", "depo_acc_code"},
        {"an 18-character section", "/KRZD/00000000000000001", "/KRZD/000000000000000001", "depo_acc_code"},
        {"a record date that is no date", "2024-01-15", "15.01.2024", "fixing_date"},
        {"a 17-character reference", "<reference>CA-63</reference>", "<reference>CA-6300000000000000</reference>",
         "reference"},
        {"an element the body does not have", "<base_on>", "<comment>x</comment><base_on>", "comment"},
        {"the reference after the security", "<reference>CA-63</reference><security_code>SEC63</security_code>",
         "<security_code>SEC63</security_code><reference>CA-63</reference>", "reference"},
    };
    ASSERT_TRUE(written.contains(QStringLiteral("<depo_acc_code>A1/KRZD/00000000000000001</depo_acc_code>")))
        << written.toStdString();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

// The account field read back: the account before "/KRZD/", the section
// after it (a section holding "/" stays whole), the account alone without it.
TEST_F(Order63Unloader, TheAccountFieldIsSplitAtKrzd)
{
    const struct
    {
        const char* field;
        const char* stored; // account/section
    } cases[] = {
        {"A1/KRZD/S01", "A1/S01"},
        {"A1/KRZD/S/01", "A1/S/01"},
        {"A1", "A1/-"},
        {"A1/KRZD/", "A1/-"},
    };
    const int doc = AddOrder63(QStringLiteral("S01"));
    const QString written = AnsiToUnicode(ReadFile(WrittenAs(doc)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QString text = written;
        text.replace(QStringLiteral("<depo_acc_code>A1/KRZD/S01</depo_acc_code>"),
                     QStringLiteral("<depo_acc_code>%1</depo_acc_code>").arg(QLatin1String(c.field)));
        const QString file = m_dir.file(QStringLiteral("account.xml"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(UnicodeToAnsi(text));
        out.close();
        const int loaded = AddOrder(kOrder63, QStringLiteral("N-63-A"));
        Converter()->LoadFromFile(file, loaded, 0);
        EXPECT_EQ(Column(QStringLiteral("select depo_acc_code || '/' || coalesce(section_code, '-') from order63 "
                                        "where doc_id = %1")
                             .arg(loaded)),
                  QLatin1String(c.stored));
    }
}

// The print file: the parties' names from persons (empty for a code that
// persons lacks), the operation, the security's and the action type's names
// after GF063's fields, the registration and the signer below; its empty
// elements stay.
TEST_F(Order63Unloader, ThePrintFileAddsTheNamesAndKeepsItsEmptyElements)
{
    Exec(QStringLiteral("insert into persons (person_code, short_name) values ('DEP', 'Депозитарий')"));
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Петров П.П."));
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Директор"));
    const int doc = AddOrder63(QString());
    const QString file = m_dir.file(QStringLiteral("print63.xml"));
    Converter()->UnloadToFile(doc, file, true);
    const QString body = Body(file);
    for (const char* part :
         {"<base_on>Основание &amp; Ко</base_on><security_name/><corp_type_name", "</GF063><ORDER_HEADER_XSLT>"
          "<deposit_c>DEP</deposit_c><deposit_name>Депозитарий</deposit_name><contrag_c>CTR</contrag_c>"
          "<contragent_name/><contr_d_id>N-63</contr_d_id><createdate>2024-03-01</createdate><order_t_id>63"
          "</order_t_id><operation_name>",
          "<execute_dt>2024-03-02 10:20:30</execute_dt><expirat_dt/></ORDER_HEADER_XSLT>",
          "<ORDER_BOTTOM_XSLT><reg_n/><reg_dt/><rejected/><sign_fio>Петров П.П.</sign_fio><sign_pos>Директор</sign_pos>"
          "</ORDER_BOTTOM_XSLT></Document></Batch>"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(part))) << part << "\n" << body.toStdString();
}

} // namespace
