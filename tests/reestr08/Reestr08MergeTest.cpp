// A REESTR08 file merged into the owner list open in the editor: where its
// shareholders land, owners to be deleted skipped, securities checked against
// the document's rests or added to them, a failed merge giving the list back
// as it was, the header taken or left, and texts cut to their limits.
#include "Reestr08Support.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "ownerlists/files/Reestr08Blocks.h"
#include "ownerlists/model/DBOrder62.h"
#include "../testsupport/ErrorOf.h"

namespace {

// Each test opens a document as the current owner list with OpenList, builds a file from Holder,
// Security and File, merges it and compares ListState with what it expects. LoadIntoOwnerList gets
// a file name and two flags but no target, so the list reaches it through the global current
// order, which has to be set first. The order, its header query and the last unloader stay in the
// fixture because the tests read them after the merge. In a TRest, empty text stands for a part
// the rest lacks, and a default QVariant for a missing date.
struct TRest
{
    const char* regNum;
    const char* secClass;
    const char* secCat;
    const char* isin;
    QVariant regDate;
};

// Calls have an order: OpenList first, then Merge, then Last. A test that opens several lists in a
// loop takes the current order away and drops m_order between the rounds, so that the global
// pointer does not outlive the order it points to.
class Reestr08Merge : public Reestr08Test
{
protected:
    void TearDown() override
    {
        // The global pointer goes first: once m_order is destroyed it would point to freed memory,
        // and the next test would start with it.
        SetCurrentDBOrder62(nullptr);
        // The order was handed the raw pointer of m_header, so it is destroyed before the query it
        // refers to.
        m_order.reset();
        m_header.reset();
        Reestr08Test::TearDown();
    }

    // A document with its body row and the rests, with one register list of
    // the category unless empty, opened as the current owner list.
    TReestrDoc OpenList(std::initializer_list<TRest> rests, const char* category = "ADD")
    {
        TReestrDoc d = NewReestrDoc();
        // The body row starts with values that differ from those in File ("OLD" against "NEW"),
        // which lets a test tell a header left alone from one taken over.
        Insert(QStringLiteral("pg_register_of_shareholders"),
               {{"tranzit_doc_id", d.transit}, {"issuer_code", "OLD"}, {"issuer_name", "Прежний"}});
        for (const TRest& rest : rests)
            AddTransitRest(d.transit, rest.regNum, rest.secClass, rest.secCat, rest.isin, rest.regDate);
        // An empty category inserts no list row and leaves d.list unset; a test of that kind reads
        // the id of the list made by the merge from the order itself.
        if (*category) {
            d.list = Id("ol_register_list", "ol_register_id");
            Insert(QStringLiteral("ol_register_list"),
                   {{"ol_register_id", d.list}, {"doc_id", d.doc}, {"register_list_category", category}});
        }
        // The order is built from the document's id alone, so the body, rests and list have to be
        // in the database before this line.
        m_order = std::make_unique<TDBOrder62>(d.doc);
        m_header = OpenParamQuery(QStringLiteral("select * from pg_register_of_shareholders where tranzit_doc_id = :P0"),
                                  {d.transit});
        // The order works on the same dataset that m_header keeps, which is why a test can read
        // the merged header fields from m_header without a new query.
        m_order->SettblOrder62(m_header.get());
        SetCurrentDBOrder62(m_order.get());
        return d;
    }

    // A shareholder of a file from FRD_07_01 on with one balance.
    static QString Holder(const QString& code, const QString& security, const QString& postName = QStringLiteral("P"))
    {
        // The three texts are filled in by one call of arg, so a "%1" inside an argument would not
        // be replaced a second time. The total is 7 units; a test that needs a bad number replaces
        // that element in the finished text.
        return QStringLiteral("<shareholder><shareholder_id><id>%1</id></shareholder_id><shareholder_info>"
                              "<postal_name><name>%3</name></postal_name></shareholder_info><security_balance>"
                              "<security>%2</security><total><units>7</units></total></security_balance></shareholder>")
            .arg(code, security, postName);
    }

    static QString Security(const QString& regNum, const QString& extra = QString())
    {
        // The extra elements follow the registration number, for example an ISIN, a category or a
        // registration date. Classification "ESVU" matches the class that the tests give their
        // rests.
        return QStringLiteral("<security_classification>ESVU</security_classification><state_reg_num>%1"
                              "</state_reg_num>%2")
            .arg(regNum, extra);
    }

    QString File(const QString& lists, const QString& version = QStringLiteral("FCDR_12_02"))
    {
        // The version goes into the file only; the unloader is chosen by the separate version
        // argument of Merge, so a test for another version has to pass it to both.
        return ReestrFile(QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>%1</version><header><link><out_doc_num>"
                                         "NEW-O</out_doc_num></link></header><issuer><id><id>NEW</id></id><name>Новый"
                                         "</name></issuer><corporate_action_code>MEET</corporate_action_code>%2"
                                         "</REGISTER_OF_SHAREHOLDERS>")
                              .arg(version, lists));
    }

    // Merges with the registry's unloader of the version; the error, empty when none.
    QString Merge(const QString& fileName, const QString& version = QStringLiteral("FCDR_12_02"), bool skipHeader = true,
                  bool addMissingRests = false)
    {
        // The unloader outlives the call, since Last() asks it for its counters afterwards. The
        // next Merge replaces it, and the counters with it.
        m_unloader = UnloaderOf(version);
        // LoadIntoOwnerList is reached through the 2.0 class, so the later versions' unloaders
        // have to derive from it for this cast to succeed.
        auto* reestr = dynamic_cast<TREESTR08v2_0Unloder*>(m_unloader.get());
        EXPECT_NE(reestr, nullptr);
        const QString error = ErrorOf<Exception>([&] { reestr->LoadIntoOwnerList(fileName, skipHeader, addMissingRests); });
        // ErrorOf answers "(no error)" when nothing was thrown; turning that into an empty string
        // lets the tests compare with QString().
        return error == QLatin1String("(no error)") ? QString() : error;
    }

    // There is an unloader to ask only after a Merge, or after a test has set m_unloader itself.
    TREESTR08v2_0Unloder& Last() { return dynamic_cast<TREESTR08v2_0Unloder&>(*m_unloader); }

    // The open list: its lists' categories, the shareholders with their list
    // and balances, and the rests' registration numbers.
    QString ListState()
    {
        // Joins one field of a set in row order, so the result also shows duplicates and the order
        // in which rows were added.
        const auto column = [this](int set, const char* field) {
            QStringList values;
            TDataSetClone& rows = m_order->tblClone(set);
            for (rows.First(); !rows.Eof(); rows.Next())
                values << rows.FieldByName(QLatin1String(field)).AsString();
            return values.join(QLatin1Char(','));
        };
        // Two owners of one security in list 5 give "lists=ADD holders=A,B in=5,5 balances=R-1,R-1
        // rests=R-1". One text for the five columns lets a failed merge be checked by comparing
        // the state before and after.
        return QStringLiteral("lists=%1 holders=%2 in=%3 balances=%4 rests=%5")
            .arg(column(o62RegisterList, "register_list_category"), column(o62Shareholders, "shareholder_code"),
                 column(o62Shareholders, "ol_register_id"), column(o62SecBalances, "state_reg_num"),
                 column(o62OrderRest, "state_regi"));
    }

    // Also the target of the global current order while a list is open, so it must not be replaced
    // or reset while that pointer is in use.
    std::unique_ptr<TDBOrder62> m_order;
    std::unique_ptr<TKVBQuery> m_header;
    std::unique_ptr<TCustomDocUnloader> m_unloader;
};

// The file has two register lists, one of category DEL and one without a category. Neither makes a
// list of its own: both owners get the id of the open ADD list, and the file's categories have no
// effect.
TEST_F(Reestr08Merge, IntoACurrentListEveryShareholderOfTheFileLandsThere)
{
    const TReestrDoc d = OpenList({{"R-1", "ESVU", "", "", {}}});
    const QString lists = QStringLiteral("<register_list><register_list_category>DEL</register_list_category>%1"
                                         "</register_list><register_list>%2</register_list>")
                              .arg(Holder(QStringLiteral("A"), Security(QStringLiteral("R-1"))),
                                   Holder(QStringLiteral("B"), Security(QStringLiteral("R-1"))));
    ASSERT_EQ(Merge(File(lists)), QString());
    EXPECT_EQ(ListState(),
              QStringLiteral("lists=ADD holders=A,B in=%1,%1 balances=R-1,R-1 rests=R-1").arg(d.list));
    EXPECT_EQ(Last().AddedShareholders(), 2);
    EXPECT_FALSE(Last().DeletedShareholdersSkipped());
}

// The category "chn" is stored in capitals as "CHN". The second register list makes no further
// list, as one has existed since the first was read, so both owners share its id.
TEST_F(Reestr08Merge, IntoAnEmptyListTheFirstRegisterListMakesAListOfItsCategory)
{
    OpenList({{"R-1", "ESVU", "", "", {}}}, "");
    const QString lists = QStringLiteral("<register_list><register_list_category>chn</register_list_category>%1"
                                         "</register_list><register_list>%2</register_list>")
                              .arg(Holder(QStringLiteral("A"), Security(QStringLiteral("R-1"))),
                                   Holder(QStringLiteral("B"), Security(QStringLiteral("R-1"))));
    ASSERT_EQ(Merge(File(lists)), QString());
    // The id is not known beforehand, since the merge made the list; it is read from the order and
    // then expected for both holders.
    const int list = m_order->tblRegisterList().FieldByName(QStringLiteral("ol_register_id")).AsInteger();
    EXPECT_EQ(ListState(), QStringLiteral("lists=CHN holders=A,B in=%1,%1 balances=R-1,R-1 rests=R-1").arg(list));
}

// A shareholder_id standing directly in the register list, without a shareholder element around
// it, marks an owner to be deleted. Skipping him is no error: the merge succeeds, adds nobody and
// reports it through DeletedShareholdersSkipped().
TEST_F(Reestr08Merge, OwnersToBeDeletedAreNotTakenOver)
{
    OpenList({{"R-1", "ESVU", "", "", {}}});
    const QString before = ListState();
    ASSERT_EQ(Merge(File(QStringLiteral("<register_list><shareholder_id><id>GONE</id></shareholder_id></register_list>"))),
              QString());
    EXPECT_EQ(ListState(), before);
    EXPECT_TRUE(Last().DeletedShareholdersSkipped());
    EXPECT_EQ(Last().AddedShareholders(), 0);
}

// Each case has one rest and two owners, GOOD and CASE, in the same register list. If the rest
// takes the security of CASE, two owners are added; if not, the merge fails with the mismatch text
// and GOOD has to vanish too.
TEST_F(Reestr08Merge, ASecurityIsCheckedAgainstTheRests)
{
    struct TCase
    {
        TRest rest;
        QString security;
        bool accepted;
    };
    const QDateTime day = Day(2000, 1, 2);
    const QString isin1 = QStringLiteral("<ISIN_identifier>RU1</ISIN_identifier>");
    const QString categoryA = QStringLiteral("<security_category>A</security_category>");
    const QString r1 = QStringLiteral("R-1");
    const TCase cases[] = {
        // A rest without ISIN takes any ISIN.
        {{"R-1", "ESVU", "", "", {}}, Security(r1, QStringLiteral("<ISIN_identifier>RU9</ISIN_identifier>")), true},
        {{"R-1", "ESVU", "", "RU1", {}}, Security(r1, QStringLiteral("<ISIN_identifier>RU2</ISIN_identifier>")), false},
        // The registration number is compared exactly.
        {{"R-1", "ESVU", "", "", {}}, Security(QStringLiteral("r-1")), false},
        // A security without category matches only a rest without one.
        {{"R-1", "ESVU", "A", "", {}}, Security(r1), false},
        {{"R-1", "ESVU", "A", "", {}}, Security(r1, categoryA), true},
        {{"R-1", "ESVU", "", "", {}}, QStringLiteral("<state_reg_num>R-1</state_reg_num>"), false},
        {{"R-1", "ESVU", "", "", day}, Security(r1, QStringLiteral("<state_reg_date>2000-01-03</state_reg_date>")), false},
        {{"R-1", "ESVU", "", "", day}, Security(r1, QStringLiteral("<state_reg_date>2000-01-02</state_reg_date>")), true},
        {{"R-1", "ESVU", "", "", {}}, Security(QStringLiteral("R-2")), false},
    };
    for (const TCase& c : cases) {
        // Every case starts from a newly opened list, because an accepted one has left its owners
        // in the list before.
        OpenList({c.rest});
        // A shareholder the rest accepts comes first: a failure takes him out again.
        const QString good = Security(r1, QString(c.rest.isin[0] ? isin1 : QString()) +
                                              QString(c.rest.secCat[0] ? categoryA : QString()));
        const QString before = ListState();
        const QString lists = QStringLiteral("<register_list>%1%2</register_list>")
                                  .arg(Holder(QStringLiteral("GOOD"), good), Holder(QStringLiteral("CASE"), c.security));
        const QString error = Merge(File(lists));
        if (c.accepted) {
            EXPECT_EQ(error, QString()) << c.security.toStdString();
            EXPECT_EQ(Last().AddedShareholders(), 2) << c.security.toStdString();
        } else {
            EXPECT_TRUE(error.contains(SecBalanceMismatchText())) << c.security.toStdString() << error.toStdString();
            // Compared with the whole state from before the merge, so GOOD, his balance or a
            // changed rest left behind would show.
            EXPECT_EQ(ListState(), before) << c.security.toStdString();
        }
        // The order must stop being the current one before it is destroyed, as in TearDown.
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
    }
}

// A refused owner is named by his place in the file and his identifier, the
// list is given back as it was, and a security mismatch keeps its class.
TEST_F(Reestr08Merge, ARefusedOwnerIsNamedAndTheListStaysAsItWas)
{
    const QString r1 = QStringLiteral("R-1");
    // The first case fails on the number "7x", the second on a security that is not among the
    // rests. Both stand behind GOOD, hence number 2 in the expected text.
    const std::pair<QString, QString> cases[] = {
        {Holder(QStringLiteral("BAD"), Security(r1)).replace(QStringLiteral("<units>7</units>"),
                                                            QStringLiteral("<units>7x</units>")),
         QStringLiteral("(владелец № 2, shareholder_id/id \"BAD\")")},
        {Holder(QStringLiteral("ODD"), Security(QStringLiteral("R-2"))),
         QStringLiteral("(владелец № 2, shareholder_id/id \"ODD\")")},
    };
    for (const auto& [holder, named] : cases) {
        OpenList({{"R-1", "ESVU", "", "", {}}});
        const QString before = ListState();
        const QString lists =
            QStringLiteral("<register_list>%1%2</register_list>").arg(Holder(QStringLiteral("GOOD"), Security(r1)), holder);
        // Merge is not used here because it returns just the text of the error, while this test
        // also needs its class.
        m_unloader = UnloaderOf(QStringLiteral("FCDR_12_02"));
        QString error;
        bool mismatch = false;
        try {
            dynamic_cast<TREESTR08v2_0Unloder&>(*m_unloader).LoadIntoOwnerList(File(lists), true, false);
        } catch (const ESecBalanceBlockImportError& e) {
            mismatch = true;
            error = e.message();
        } catch (const Exception& e) {
            error = e.message();
        }
        EXPECT_TRUE(error.contains(named)) << error.toStdString();
        // Checks both directions: the mismatch class comes with the mismatch text, and another
        // error, such as the bad number, has neither.
        EXPECT_EQ(mismatch, error.startsWith(SecBalanceMismatchText())) << error.toStdString();
        EXPECT_EQ(ListState(), before) << error.toStdString();
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
    }
}

// R-9 is not among the rests. With addMissingRests set, owner A brings it in and owner B finds it
// there, so the rests end as "R-1,R-9" and not "R-1,R-9,R-9".
TEST_F(Reestr08Merge, MissingRestsAreAddedOnceWhenAsked)
{
    OpenList({{"R-1", "ESVU", "", "", {}}});
    const QString lists = QStringLiteral("<register_list>%1%2</register_list>")
                              .arg(Holder(QStringLiteral("A"), Security(QStringLiteral("R-9"))),
                                   Holder(QStringLiteral("B"), Security(QStringLiteral("R-9"))));
    ASSERT_EQ(Merge(File(lists), QStringLiteral("FCDR_12_02"), true, true), QString());
    EXPECT_TRUE(ListState().endsWith(QStringLiteral("balances=R-9,R-9 rests=R-1,R-9"))) << ListState().toStdString();
}

// The first wrapper holds balances of R-1 and R-2, the second one of R-2. The second balance of
// the first wrapper is passed over, which leaves R-1 and R-2; reading it too would give
// "R-1,R-2,R-2".
TEST_F(Reestr08Merge, VersionTwoReadsOnlyTheFirstBalanceOfAWrapper)
{
    OpenList({{"R-1", "ESVU", "", "", {}}, {"R-2", "ESVU", "", "", {}}});
    const QString holder = QStringLiteral(
        "<shareholder><shareholder_id><id>A</id></shareholder_id><security_balances><security_balance><security>%1"
        "</security><total><units>1</units></total></security_balance><security_balance><security>%2</security>"
        "</security_balance></security_balances><security_balances><security_balance><security>%2</security>"
        "</security_balance></security_balances></shareholder>")
                               .arg(Security(QStringLiteral("R-1")), Security(QStringLiteral("R-2")));
    ASSERT_EQ(Merge(File(QStringLiteral("<register_list>%1</register_list>").arg(holder), QStringLiteral("2.0")),
                    QStringLiteral("2.0")),
              QString());
    // The blank at the end of the searched text matters: without it, "balances=R-1,R-2,R-2" would
    // match as well.
    EXPECT_TRUE(ListState().contains(QStringLiteral("balances=R-1,R-2 "))) << ListState().toStdString();
}

// The same file is merged twice into one open list, first with the header skipped, then with it
// taken. The four fields therefore differ only through the skipHeader flag.
TEST_F(Reestr08Merge, TheHeaderIsTakenOnlyWhenNotSkipped)
{
    OpenList({{"R-1", "ESVU", "", "", {}}});
    const QString file = File(QStringLiteral("<register_list>%1</register_list>")
                                  .arg(Holder(QStringLiteral("A"), Security(QStringLiteral("R-1")))));
    const auto header = [this] {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(m_header->FieldByName(QStringLiteral("issuer_code")).AsString(),
                 m_header->FieldByName(QStringLiteral("issuer_name")).AsString(),
                 m_header->FieldByName(QStringLiteral("out_doc_num")).AsString(),
                 m_header->FieldByName(QStringLiteral("corporate_action_code")).AsString());
    };
    ASSERT_EQ(Merge(file), QString());
    EXPECT_EQ(header(), QStringLiteral("OLD|Прежний||"));
    ASSERT_EQ(Merge(file, QStringLiteral("FCDR_12_02"), false), QString());
    EXPECT_EQ(header(), QStringLiteral("NEW|Новый|NEW-O|MEET"));
}

// Here 121 characters lose their last one and the merge succeeds, whereas storing a file with
// LoadFromFile refuses a postal name of the same length.
TEST_F(Reestr08Merge, AMergedTextOverItsLimitIsCut)
{
    OpenList({{"R-1", "ESVU", "", "", {}}});
    const QString lists = QStringLiteral("<register_list>%1</register_list>")
                              .arg(Holder(QStringLiteral("A"), Security(QStringLiteral("R-1")), QString(121, QLatin1Char('N'))));
    ASSERT_EQ(Merge(File(lists)), QString());
    EXPECT_EQ(m_order->tblShareholders().FieldByName(QStringLiteral("post_name")).AsString(), QString(120, QLatin1Char('N')));
}

} // namespace

namespace {

// One file is read by two loaders, both told to take the header. The owner-list loader leaves
// "OLD" in place, yet the 2.0 unloader takes "DEEP" from the same nested issuer. The owner has no
// balance, so no rest is needed for him to be counted.
TEST_F(Reestr08Merge, TheOwnerListLoaderReadsOnlyAnIssuerDirectlyUnderTheRoot)
{
    // An owner-list file carries no issuer of its own at the top; one deeper
    // in the header is no issuer of the list.
    const QString file = ReestrFile(QStringLiteral(
        "<REGISTER_OF_SHAREHOLDERS><version>2.0</version><header><issuer><id><id>DEEP</id></id><name>Глубоко"
        "</name></issuer></header><register_list><shareholder><shareholder_id><id>A</id></shareholder_id>"
        "</shareholder></register_list></REGISTER_OF_SHAREHOLDERS>"));
    OpenList({{"R-1", "ESVU", "", "", {}}});
    TORDER62v1toRESTR08v2_0Unloder loader;
    loader.LoadIntoOwnerList(file, false, false);
    EXPECT_EQ(m_header->FieldByName(QStringLiteral("issuer_code")).AsString(), QStringLiteral("OLD"));
    EXPECT_EQ(loader.AddedShareholders(), 1);
    ASSERT_EQ(Merge(file, QStringLiteral("2.0"), false), QString());
    EXPECT_EQ(m_header->FieldByName(QStringLiteral("issuer_code")).AsString(), QStringLiteral("DEEP"));
}

} // namespace
