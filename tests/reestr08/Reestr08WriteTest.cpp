// The REESTR08 file written per version: what each version writes where the
// versions differ, the list's shareholders and balances, the trailing add_info
// and the registry finding exactly one unloader per version and file.
#include "Reestr08Support.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own, as gtest wants one
// fixture class per suite.
class Reestr08Write : public Reestr08Test
{
};

// The expected fragments run across neighbouring elements, so they fix the order of the tags and
// the absence of anything between them, not just the values.
TEST_F(Reestr08Write, VersionTwoWritesTheWrapperTheDocLinkAndAPlainIndicator)
{
    const TReestrDoc d = MakeReestrDoc();
    const QString text = WrittenReestr(d.doc, QStringLiteral("2.0"));
    // O-1 and I-1 are the document's own numbers and go to the header's link; the linked pair L-O
    // and L-I is expected further down in doc_link. The issuer has a single id here, without the
    // OGRN.
    EXPECT_TRUE(text.contains(QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>2.0</version><header><doc_num>R-8</doc_num>"
                                             "<doc_date><date>2024-03-01</date></doc_date><link><out_doc_num>O-1</out_doc_num>"
                                             "<in_doc_num>I-1</in_doc_num></link></header><issuer><id><id>ISS-1</id></id>"
                                             "<name>АО \"Эмитент\"</name></issuer>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<account_dtls><account_id><id>ACC-D</id></account_id><account_type>NO"
                                             "</account_type></account_dtls><account_holder><name>Депозитарий</name>")))
        << text.toStdString();
    // Shows where the registration columns go: doc_num becomes reg_num, doc_ser becomes
    // reg_doc_part and doc_date becomes date_of_incorporation in ISO form.
    EXPECT_TRUE(text.contains(QStringLiteral("<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>SVID"
                                             "</entity_reg_doc_type_code><narrative>Свидетельство</narrative></reg_doc_type>"
                                             "<reg_num>77-1</reg_num><reg_doc_part>A</reg_doc_part><date_of_incorporation>"
                                             "2002-03-04</date_of_incorporation><reg_org>ИФНС 1</reg_org></entity_reg_dtls>")))
        << text.toStdString();
    // The removed shareholder was inserted last but opens the list, as a bare shareholder_id ahead
    // of the added ones.
    EXPECT_TRUE(text.contains(QStringLiteral("<corporate_action_code>DVCA</corporate_action_code><record_date>2024-01-15"
                                             "</record_date><message_function>NEWM</message_function><information_indicator>"
                                             "ADDB</information_indicator><doc_link><out_doc_num>L-O</out_doc_num><in_doc_num>"
                                             "L-I</in_doc_num></doc_link><register_list><shareholder_id><id>SH-D</id>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("</authorization_info><security_balances><security_balance><security>")))
        << text.toStdString();
    // The zero balance is not written; the list has two added shareholders.
    EXPECT_EQ(text.count(QStringLiteral("<security_balance>")), 2);
    // The closing bracket in the pattern keeps shareholder_id, used for the removed one, out of
    // the count.
    EXPECT_EQ(text.count(QStringLiteral("<shareholder>")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("1-01-00002-A")));
    // The shareholders do have "a" and "b" stored; this version leaves them out.
    EXPECT_FALSE(text.contains(QStringLiteral("<add_info>")));
    EXPECT_FALSE(text.contains(QStringLiteral("register_list_category")));
}

TEST_F(Reestr08Write, LaterVersionsHoldTheTypeCodeAndNoWrapperNorDocLink)
{
    const TReestrDoc d = MakeReestrDoc();
    // FCDR_13_01 is kept out of this loop: it writes add_info and a second issuer, which the
    // checks below rule out.
    for (const char* version : {"FRD_07_01", "FRD_11_01", "FCDR_2012_01", "FCDR_12_02"}) {
        const QString text = WrittenReestr(d.doc, QLatin1String(version));
        EXPECT_TRUE(text.contains(QStringLiteral("<version>%1</version>").arg(QLatin1String(version)))) << version;
        // With register_list directly after the indicator there is no room for a doc_link, though
        // L-O and L-I are stored.
        EXPECT_TRUE(text.contains(QStringLiteral("<information_indicator><information_type_code>ADDB"
                                                 "</information_type_code></information_indicator><register_list>")))
            << version << text.toStdString();
        // The balance follows authorization_info at once, where version 2.0 puts the
        // security_balances wrapper.
        EXPECT_TRUE(text.contains(QStringLiteral("</authorization_info><security_balance><security>"))) << version;
        EXPECT_FALSE(text.contains(QStringLiteral("security_balances"))) << version;
        EXPECT_FALSE(text.contains(QStringLiteral("doc_link"))) << version;
        EXPECT_FALSE(text.contains(QStringLiteral("<add_info>"))) << version;
        // The document is for fund units, yet the fund does not appear as a second issuer in these
        // versions.
        EXPECT_EQ(text.count(QStringLiteral("<issuer><id>")), 1) << version;
    }
}

TEST_F(Reestr08Write, TheTaxCategoryNeedsBothItsCodes)
{
    const TReestrDoc d = MakeReestrDoc();
    const QString text = WrittenReestr(d.doc, QStringLiteral("FCDR_12_02"));
    // Only the individual has the exemption flag as well.
    EXPECT_EQ(text.count(QStringLiteral("<tax_category>")), 1);
    // The stored flag "Y" is written as "Yes".
    EXPECT_TRUE(text.contains(QStringLiteral("<tax_category><tax_status_code>02</tax_status_code><tax_exempt_indicator>"
                                             "Yes</tax_exempt_indicator></tax_category>")))
        << text.toStdString();
    // The legal shareholder's lone code 01 must not turn up outside a tax_category either.
    EXPECT_FALSE(text.contains(QStringLiteral("<tax_status_code>01</tax_status_code>")));
}

TEST_F(Reestr08Write, FCDR_13_01WritesTwoIssuersForFundUnitsAndOneForShares)
{
    const TReestrDoc fund = MakeReestrDoc(true);
    const QString units = WrittenReestr(fund.doc, QStringLiteral("FCDR_13_01"));
    // Each id names its issuing scheme: issuer_code goes with FCSM, ogrn_code with OGRN.
    EXPECT_TRUE(units.contains(QStringLiteral("</header><issuer><id><id>ISS-1</id><issuer>FCSM</issuer></id><id><id>"
                                              "1027700000011</id><issuer>OGRN</issuer></id><name>")))
        << units.toStdString();
    // The fund comes as a whole issuer element of its own, between the first issuer and the
    // account.
    EXPECT_TRUE(units.contains(QStringLiteral("</issuer><issuer><id><id>PIF-7</id><issuer>TMRL</issuer></id><name>"
                                              "ПИФ Первый</name></issuer><account_dtls>")))
        << units.toStdString();
    // A second document in the same database; its text must hold nothing of the fund document made
    // above.
    const TReestrDoc shares = MakeReestrDoc(false);
    const QString text = WrittenReestr(shares.doc, QStringLiteral("FCDR_13_01"));
    // The fund's issuer element is left out empty.
    EXPECT_EQ(text.count(QStringLiteral("<issuer><id>")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TMRL")));
}

TEST_F(Reestr08Write, FCDR_13_01EndsWithTheShareholdersAddInfoJoined)
{
    // One document is written three times with its rows changed in between, so each call has to
    // read the database afresh. The endsWith checks also prove that add_info is the last element.
    const TReestrDoc d = MakeReestrDoc();
    // "a", an empty text and "b" (the removed shareholder's) in list order.
    EXPECT_TRUE(WrittenReestr(d.doc, QStringLiteral("FCDR_13_01"))
                    .endsWith(QStringLiteral("</register_list><add_info>ab</add_info></REGISTER_OF_SHAREHOLDERS>")));
    // A text that is no well-formed fragment is escaped: the file stays well-formed.
    Exec(QStringLiteral("update ol_shareholders set add_info = 'x & y <' where ol_shareholder_id = %1").arg(d.legal));
    // The joined text is judged as a whole: "x & y <", the empty text and "b" give "x & y <b",
    // which is escaped in one go.
    EXPECT_TRUE(WrittenReestr(d.doc, QStringLiteral("FCDR_13_01"))
                    .endsWith(QStringLiteral("<add_info>x &amp; y &lt;b</add_info></REGISTER_OF_SHAREHOLDERS>")));
    // Markup stored as such goes out as markup.
    Exec(QStringLiteral("update ol_shareholders set add_info = '<p>x</p>' where ol_shareholder_id = %1").arg(d.legal));
    // With the removed shareholder's text set to null, the join is just "<p>x</p>".
    Exec(QStringLiteral("update ol_shareholders set add_info = null where ol_shareholder_id = %1").arg(d.removed));
    EXPECT_TRUE(WrittenReestr(d.doc, QStringLiteral("FCDR_13_01"))
                    .endsWith(QStringLiteral("<add_info><p>x</p></add_info></REGISTER_OF_SHAREHOLDERS>")));
}

// Needs no fixture, as the function works on a string without the database.
TEST(Reestr08AddInfo, OnlyAWellFormedFragmentStaysMarkup)
{
    // Plain text and an empty string pass unchanged; a stray ampersand or an unclosed tag makes
    // the entire text escaped, so "<b>x" loses its markup too.
    const std::pair<const char*, const char*> cases[] = {
        {"ab", "ab"}, {"", ""}, {"a & b", "a &amp; b"}, {"<b>x</b>", "<b>x</b>"}, {"<b>x", "&lt;b&gt;x"},
    };
    for (const auto& [joined, written] : cases)
        EXPECT_EQ(Reestr08AddInfoElementText(QString::fromUtf8(joined)), QString::fromUtf8(written)) << joined;
}

TEST_F(Reestr08Write, TheRegistryFindsOneUnloaderPerVersionAndFile)
{
    // The class names must match ClassName() letter for letter. They cannot be derived from the
    // version: FCDR_2012_01 belongs to the class with FCDR_12_01 in its name.
    const std::pair<const char*, const char*> cases[] = {
        {"2.0", "TREESTR08v2_0Unloder"},
        {"FRD_07_01", "TREESTR08vFRD_07_01Unloder"},
        {"FRD_11_01", "TREESTR08vFRD_11_01Unloder"},
        {"FCDR_2012_01", "TREESTR08vFCDR_12_01Unloder"},
        {"FCDR_12_02", "TREESTR08vFCDR_12_02Unloder"},
        {"FCDR_13_01", "TREESTR08vFCDR_13_01Unloder"},
    };
    for (const auto& [version, className] : cases) {
        EXPECT_EQ(UnloaderOf(QLatin1String(version))->ClassName(), QLatin1String(className));
        // A root element with a version is enough for a file to be recognised.
        const QString file = ReestrFile(
            QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>%1</version></REGISTER_OF_SHAREHOLDERS>").arg(QLatin1String(version)));
        // Asks each registered unloader that has a factory instead of stopping at the first match,
        // so two classes accepting the same file would give 2 here, which FindByFile alone might
        // not show.
        int accepting = 0;
        for (int i = 0; i < m_registry->Count(); ++i)
            if (const TUnloaderFactory factory = m_registry->Items(i).Factory)
                accepting += factory(m_registry->Items(i))->IsMyFile(file) ? 1 : 0;
        EXPECT_EQ(accepting, 1) << version;
        std::unique_ptr<TCustomDocUnloader> byFile;
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_TRUE(m_registry->FindByFile(file, byFile)) << version;
        EXPECT_EQ(byFile->ClassName(), QLatin1String(className));
    }
    // No version is given here, and the order type alone leads to the FCDR_13_01 class.
    std::unique_ptr<TCustomDocUnloader> byType;
    ASSERT_TRUE(m_registry->FindByOrderType(335, byType));
    EXPECT_EQ(byType->ClassName(), QStringLiteral("TREESTR08vFCDR_13_01Unloder"));
    // A document of a later format is written by the last version's class;
    // an earlier or unknown one by none.
    EXPECT_EQ(UnloaderOf(QStringLiteral("FCDR_17_02"))->ClassName(), QStringLiteral("TREESTR08vFCDR_13_01Unloder"));
    std::unique_ptr<TCustomDocUnloader> none;
    // FCDR_99 is refused although 99 is above 13: unlike FCDR_17_02 it lacks the second number, so
    // it does not pass for a later format.
    for (const char* version : {"1.2", "FRCI_08_02", "FCDR_99"})
        EXPECT_FALSE(m_registry->FindByTypeVersion(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QLatin1String(version),
                                                   335, none))
            << version;
}

} // namespace
