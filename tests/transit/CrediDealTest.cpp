// A settlement-REPO credit deal followed through its documents: the deal made
// and filled from the contracts and the agreement, moved by the letters and
// by its orders' execution, generating, linking and signing the orders of
// each part; the delay deadline; the order cancelling the second part.

#include "CrediDealTestSupport.h"

#include "../documents/fakes/FakeCryptoManager.h"
#include "../documents/fakes/FakeDocExporters.h"
#include "../documents/fakes/FakeTranzitProcessor.h"

#include "ErrorOf.h"
#include "documents/rights/PermissionKeys.h"
#include "transit/creditdeals/CrediDeal.h"
#include "transit/creditdeals/CrediDealLetters.h"
#include "documents/lookups/PrintForms.h"
#include "documents/transit/OperationReference.h"
#include "xml/XMLDocHelper.h"
#include "core/data/DBLib.h"
#include "xml/docs/DocLoaderPorts.h"
#include "xml/docs/DocumentWriterPort.h"

#include <functional>

namespace {

// Runs the credit deal code against a test database: the fixture inserts contracts, agreements and
// letters as already received, hands their ids to TCrediDeal or AutoProcessCrediDocument, and
// reads the resulting rows back as flat text to compare. The operation reference ties the
// documents together, so documents built with one reference meet in one rc_credi_deal row.
// Inserting a document or marking an order executed does not move the deal; a processing or
// checking call has to follow. The steps of a test build on the rows left by earlier steps and on
// a clock standing at 9:00 on 2026-12-16, so their order matters.
const QString kCreditor = QStringLiteral("CRD000000001");

// Builds one side of a contract, with the tag used for both the opening and the closing element.
// The values go in as they are, without XML escaping, so they must hold no markup characters. The
// four-argument arg() substitutes in a single pass, so a percent sign inside a value would not be
// taken for a placeholder.
QString Party(const char* tag, const QString& code, const QString& account, const QString& section)
{
    return QStringLiteral("<%1><dep_code>%2</dep_code><account>%3</account><section>%4</section></%1>")
        .arg(QLatin1String(tag), code, account, section);
}

// Fixture with three kinds of helper: those that insert documents and return the document id,
// those that change or link rows directly, and those that render database state as one string. In
// the rendered text a dash stands for an absent value, which lets a whole row be checked with one
// comparison.
class CrediDealTest : public CrediDealDatabaseTest
{
protected:
    void SetUp() override
    {
        CrediDealDatabaseTest::SetUp();
        // A return from the base SetUp ends only that function, so the skip or fatal failure is
        // asked for again here; otherwise the statements below would run without a prepared
        // database.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallDocLoaderPorts();
        InstallDocumentWriterPort();
        ParamStore()->SetPBNS(QStringLiteral("UserName"), QStringLiteral("tester"));
        for (const char* key : {PermissionKey::DoneEdit, PermissionKey::DoneChecking, PermissionKey::Signing})
            Grant(key);
        // Gives the user each permission in the table that is not yet theirs, so it must come
        // after the Grant calls that add the missing codes. The "not in" condition keeps
        // permissions already held from being inserted twice.
        Exec(QStringLiteral("insert into s_perm_items (user_id, permission_id) select %1, rec_id from s_permissions "
                            "where rec_id not in (select permission_id from s_perm_items where user_id = %1)")
                 .arg(userId));
    }
    // Only makes sure that the permission exists, with the code doubling as its name; repeating
    // the call adds nothing. The user receives it from the insert at the end of SetUp.
    void Grant(const char* key)
    {
        Exec(QStringLiteral("insert into s_permissions (code, name) select '%1', '%1' "
                            "where not exists (select 1 from s_permissions where code = '%1')")
                 .arg(QLatin1String(key)));
    }

    // A received transit document of the type, dated, from the originator to
    // the participant, its exchange file the text.
    int AddDealDoc(const char* type, const QDate& day, const QString& originator, const QString& text)
    {
        // Two ids are in play: doc is the id in documents, while version receives the
        // tranzit_doc_id of the row in tranzit_docs. Number, date and status are set through the
        // first; the parties and the exchange file hang on the second.
        int version = 0;
        const int doc = AddTranzit(
            Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors where order_type_id = '%1'")
                       .arg(QLatin1String(type)))
                .toInt(),
            &version);
        Bound(QStringLiteral("update documents set doc_num = ?, doc_date = ?, doc_status = 'RECEIVED' where doc_id = ?"),
              {QStringLiteral("Д-%1").arg(doc), QDateTime(day, QTime(10, 0)), doc});
        // The participant is its own depositary: nothing asks it to accept the document.
        Bound(QStringLiteral("update tranzit_docs set originator_code = ?, recipient_code = ?, depositary_code = ? "
                             "where tranzit_doc_id = ?"),
              {originator, QLatin1String(kOwn), QLatin1String(kOwn), version});
        // The received document's exchange file, as the transit import keeps it.
        const int file = AddFile(QStringLiteral("TRZT_PRM"), text.toUtf8());
        Bound(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (?, ?, 'N')"),
              {version, file});
        return doc;
    }
    // The collateral contract: the participant (the debtor) sells.
    int AddCollateralContract(const QString& reference, const QDate& day = QDate(2026, 12, 16))
    {
        // The creditor is the originator although the participant is the seller. The seller's
        // account DEBACC000001 is what later appears as the deal's debtor account, and the two
        // securities, 10 and 5 pieces, are what the deal's security list is compared with.
        return AddDealDoc("2201", day, kCreditor,
                          QStringLiteral("<TRANZIT_DOC_REPO><version>1.0</version><operation_ref>%1</operation_ref>").arg(reference)
                              + Party("seller", QLatin1String(kOwn), QStringLiteral("DEBACC000001"), QStringLiteral("DEBSEC000000001"))
                              + Party("buyer", kCreditor, QStringLiteral("CRDCOL000001"), QStringLiteral("CRDCOL000000001"))
                              + QStringLiteral("<securities><security><dep_code>RU000A0JX0J2</dep_code><qty>10</qty></security>"
                                               "<security><dep_code>RU000A0JX0J3</dep_code><qty>5</qty></security></securities>"
                                               "<payment><buyer_acc>40701810000000000002</buyer_acc><buyer_bank_bik>044525505"
                                               "</buyer_bank_bik><seller_acc>40701810000000000001</seller_acc>"
                                               "<seller_bank_bik>044525505</seller_bank_bik></payment></TRANZIT_DOC_REPO>"));
    }
    // The settlement-asset contract: the creditor sells to the participant.
    int AddAssetContract(const QString& reference, const QDate& day = QDate(2026, 12, 16))
    {
        // The single security SU26207RMFS9 becomes the creditor's security in the deal row. The
        // accounts DEBBAS000001 and CRDACC000001 return in the second part, where the asset goes
        // back from the participant to the creditor, and the cancelling test searches for that
        // transfer by them.
        return AddDealDoc("2201", day, kCreditor,
                          QStringLiteral("<TRANZIT_DOC_REPO><version>1.0</version><operation_ref>%1</operation_ref>").arg(reference)
                              + Party("seller", kCreditor, QStringLiteral("CRDACC000001"), QStringLiteral("CRDSEC000000001"))
                              + Party("buyer", QLatin1String(kOwn), QStringLiteral("DEBBAS000001"), QStringLiteral("DEBBAS000000001"))
                              + QStringLiteral("<securities><security><dep_code>SU26207RMFS9</dep_code><qty>100</qty></security>"
                                               "</securities><payment><buyer_acc>40701810000000000001</buyer_acc>"
                                               "<buyer_bank_bik>044525505</buyer_bank_bik><seller_acc>40701810000000000002"
                                               "</seller_acc><seller_bank_bik>044525505</seller_bank_bik></payment></TRANZIT_DOC_REPO>"));
    }
    // The settlement agreement: the participant pays the difference when the amounts differ.
    int AddAgreement(const QString& reference, const char* toSecond, const char* toFirst)
    {
        // Side 1 is the creditor and side 2 the participant, so toSecond is paid to the
        // participant and toFirst by it. With "0" and "1500.25" the participant pays 1500.25 and
        // the deal shows OWN000000001 as debtor.
        return AddDealDoc("2202", QDate(2026, 12, 16), kCreditor,
                          QStringLiteral("<TRANZIT_DOC_AGREEMENT><version>1.0</version><operation_ref>%1</operation_ref><side_1><dep_code>%2</dep_code></side_1>"
                                         "<side_2><dep_code>%3</dep_code></side_2><payment><side_1_to_2>%4</side_1_to_2>"
                                         "<side_2_to_1>%5</side_2_to_1><curr>RUB</curr></payment></TRANZIT_DOC_AGREEMENT>")
                              .arg(reference, kCreditor, QLatin1String(kOwn), QLatin1String(toSecond), QLatin1String(toFirst)));
    }

    // Renders the deal as status, debtor, creditor, debtor account and creditor security. A deal
    // that knows only its reference reads "NEW|-|-|-|-". The coalesce calls matter because
    // concat_ws drops nulls, which would shift the later fields to the left.
    QString Deal(const QString& reference)
    {
        return Column(QStringLiteral("select concat_ws('|', status_code, coalesce(debtor_code, '-'), "
                                     "coalesce(creditor_code, '-'), coalesce(deb_account_code, '-'), "
                                     "coalesce(credi_sec_code, '-')) from rc_credi_deal where reference = '%1'")
                          .arg(reference));
    }
    // Gives -1 when no deal has the reference, an id that the other helpers can take and simply
    // find nothing for.
    int DealId(const QString& reference)
    {
        return Scalar(QStringLiteral("select coalesce(max(doc_id), -1) from rc_credi_deal where reference = '%1'").arg(reference))
            .toInt();
    }
    // The deal's orders: type, number, status, pack and the moments, one line each.
    QString Orders(int deal)
    {
        // The inner join to orders leaves out the contracts and letters linked to the same deal.
        // The pack number comes from order10 or order170, whichever holds the order's body, and
        // auto_borr from order10 alone, which is why the 16/3 order ends in a dash. Sorting by
        // document id keeps the text stable between runs.
        return Column(QStringLiteral(
                          "select coalesce(string_agg(concat_ws(' ', od.order_type_id, d.doc_status, "
                          "to_char(o.execute_dt, 'YYYY-MM-DD HH24:MI:SS'), coalesce(b.pack_num, c.pack_num, '-'), "
                          "coalesce(b.auto_borr, '-')), ', ' order by d.doc_id), '') "
                          "from doc_doc dd join documents d on d.doc_id = dd.doc2_id join orders o on o.doc_id = d.doc_id "
                          "join order_descriptors od on od.order_desc_id = o.order_desc_id "
                          "left join order10 b on b.doc_id = o.doc_id left join order170 c on c.doc_id = o.doc_id "
                          "where dd.doc1_id = %1 and dd.relation_type = 'CRDL_DOC'")
                          .arg(deal));
    }
    // Stands in for the outside world executing the orders. The doc_type condition spares the
    // other documents linked to the deal, and the deal itself stays where it is until
    // CheckCrediDealStatus is called.
    void ExecuteOrders(int deal)
    {
        Exec(QStringLiteral("update documents set doc_status = 'EXECUTE' where doc_id in (select doc2_id from doc_doc "
                            "where doc1_id = %1 and relation_type = 'CRDL_DOC') and doc_type = 'ORDER'")
                 .arg(deal));
    }
    int CodedLetter(const char* code, const QString& reference)
    {
        // The byte array made by toUtf8() lives until the end of this full expression, long enough
        // for AddLetter to copy the text. Moving the pair into a variable of its own would leave a
        // dangling pointer.
        const int letter = AddLetter({{"DOC_CODE", code}, {"DEAL_REFERENCE", reference.toUtf8().constData()}});
        // ProcessReceiveDoc is called directly on these letters, so their code is read from the
        // HTML beforehand. The automatic processing test uses AddLetter alone, because there
        // AutoProcessCrediDocument reads the code.
        ReadLetterDocCode(letter);
        return letter;
    }

    // A current credit letter of the reference; its document id.
    int AddCrediLetter(const QString& reference)
    {
        int version = 0;
        const int doc = AddTranzit(
            Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors where order_type_id = '2200'")).toInt(),
            &version);
        // The credit letter is keyed by the transit version, not by the document id that the
        // helper returns and that the links use.
        Bound(QStringLiteral("insert into rc_credi_letter (reference, tranzit_doc_id) values (?, ?)"), {reference, version});
        return doc;
    }
    // Lists the documents linked from this one, in ascending id order and separated by commas, or
    // a dash when there are none. Only the doc1 side is searched, so a document that is merely the
    // target of a link shows a dash.
    QString Links(int doc)
    {
        return Column(QStringLiteral("select coalesce(string_agg(doc2_id::text, ',' order by doc2_id), '-') from doc_doc "
                                     "where doc1_id = %1 and relation_type = 'CRDL_DOC'")
                          .arg(doc));
    }

    // No test names these three members. As fixture members they are built before SetUp and
    // destroyed after TearDown, so they exist for the whole of each test.
    FakeCryptoManager crypto;
    FakeDocExporters exporters;
    FakeTranzitProcessor tranzitProcessor;
};

TEST_F(CrediDealTest, TheDealFollowsItsDocumentsAndGeneratesTheOrdersOfEachPart)
{
    const QString ref = QStringLiteral("REF0001");
    // Filled inside the fifth step through the reference capture and used again after the loop, so
    // it must be declared before the table and outlive it.
    int deal = -1;
    // The steps form one history and cannot be reordered. The collateral contract comes first on
    // purpose: without an agreement the participant's side is unknown and only the reference is
    // kept. Once the agreement arrives, DEBACC000001 appears in the row although the contract is
    // not sent again.
    const struct
    {
        const char* name;
        std::function<void()> step;
        const char* deal;
        const char* orders; // empty: none
    } steps[] = {
        {"a contract before any agreement: the reference only",
         [&] { TCrediDeal().ProcessReceiveDoc(AddCollateralContract(ref)); }, "NEW|-|-|-|-", ""},
        {"the agreement: the contract read again with the side known",
         [&] { TCrediDeal().ProcessReceiveDoc(AddAgreement(ref, "0", "1500.25")); },
         "NEW|OWN000000001|CRD000000001|DEBACC000001|-", ""},
        {"the letter of registration", [&] { TCrediDeal().ProcessReceiveDoc(CodedLetter("DEAL_REG", ref)); },
         "REG|OWN000000001|CRD000000001|DEBACC000001|-", ""},
        {"the second contract: the first part's orders",
         [&] { TCrediDeal().ProcessReceiveDoc(AddAssetContract(ref)); },
         "FRM|OWN000000001|CRD000000001|DEBACC000001|SU26207RMFS9",
         "16 SEND 2026-12-16 00:00:00 F@ N, 16/3 SEND 2026-12-16 00:00:00 F@ -"},
        {"both executed: the second part's orders on the next working day",
         [&] {
             // The statuses are changed before the deal is checked, since the check is what
             // notices that both orders of the first part are executed. The deal then goes from
             // FRM to CT1 and gains two orders for 2026-12-17 18:30, the day after the first part.
             deal = DealId(ref);
             ExecuteOrders(deal);
             TCrediDeal(deal).CheckCrediDealStatus();
         },
         "CT1|OWN000000001|CRD000000001|DEBACC000001|SU26207RMFS9",
         "16 EXECUTE 2026-12-16 00:00:00 F@ N, 16/3 EXECUTE 2026-12-16 00:00:00 F@ -, "
         "16 SEND 2026-12-17 18:30:00 S@ Y, 16/1 SEND 2026-12-17 18:30:00 S@ N"},
        {"default of the second part", [&] { TCrediDeal().ProcessReceiveDoc(CodedLetter("RK10", ref)); },
         "DFL|OWN000000001|CRD000000001|DEBACC000001|SU26207RMFS9", ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(Deal(ref), QString::fromUtf8(s.deal));
        // With an empty text the orders are not compared at all; by the last step, for instance,
        // the deal still has its four orders.
        if (*s.orders) {
            // The expected texts hold "@" because the deal's id is known only at run time. For a
            // deal with id 42 the packs are F42 for the first part and S42 for the second. An int
            // has fewer than 15 digits, so right(15) keeps the whole id.
            const QString pack = QString::number(DealId(ref)).right(15);
            EXPECT_EQ(Orders(DealId(ref)), QString::fromUtf8(s.orders).replace(QStringLiteral("@"), pack));
        }
    }
    // All the documents carried the same reference, so they must have met in one deal instead of
    // opening new ones. The count relies on the table being empty when the test starts.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rc_credi_deal")).toInt(), 1);
    // The join to order170 narrows the deal's orders to the 16/3 one, so a single "1001:Y" also
    // shows that no second order of that kind was made.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(o.contr_d_id || ':' || coalesce(c.union_direction, '-'), ',') "
                                    "from doc_doc dd join orders o on o.doc_id = dd.doc2_id "
                                    "join order170 c on c.doc_id = o.doc_id where dd.doc1_id = %1")
                         .arg(deal)),
              QStringLiteral("1001:Y"));
    // The collateral contract was processed on arrival and read again after the agreement, yet
    // each security is listed once with its own quantity. The asset contract's security does not
    // belong in this list; the deal row holds it.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(security_code || ' ' || quantity, ',' order by security_code) "
                                    "from rc_credi_deal_security where doc_id = %1")
                         .arg(deal)),
              QStringLiteral("RU000A0JX0J2 10,RU000A0JX0J3 5"));
}

TEST_F(CrediDealTest, TheDealsOrdersLoadInEveryExchangeMode)
{
    // The loader takes received transfers only in the automatic exchange; the
    // deal's own orders are the workstation's and load whatever the mode.
    int n = 0;
    // Each mode gets a reference of its own, MODE1 to MODE3, because the deals share one database
    // and a repeated reference would continue the earlier deal.
    for (const char* mode : {"USER", "ONLINE", "AUTOIE"}) {
        SCOPED_TRACE(mode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QLatin1String(mode));
        const QString ref = QStringLiteral("MODE%1").arg(++n);
        // Here the agreement comes first, so the side is already known when the contracts arrive.
        // No letter of registration is sent, and the second contract still takes the deal to FRM
        // with both orders of the first part.
        TCrediDeal().ProcessReceiveDoc(AddAgreement(ref, "0", "1500.25"));
        TCrediDeal().ProcessReceiveDoc(AddCollateralContract(ref));
        TCrediDeal().ProcessReceiveDoc(AddAssetContract(ref));
        EXPECT_EQ(Deal(ref), QStringLiteral("FRM|OWN000000001|CRD000000001|DEBACC000001|SU26207RMFS9"));
        EXPECT_EQ(Orders(DealId(ref)), QStringLiteral("16 SEND 2026-12-16 00:00:00 F%1 N, 16/3 SEND 2026-12-16 00:00:00 F%1 -")
                                           .arg(QString::number(DealId(ref)).right(15)));
    }
}

TEST_F(CrediDealTest, CancellingLettersAndEqualAmounts)
{
    const QString ref = QStringLiteral("REF0002");
    TCrediDeal().ProcessReceiveDoc(AddAgreement(ref, "100", "100"));
    TCrediDeal().ProcessReceiveDoc(AddCollateralContract(ref));
    // Equal amounts tell no side: the contract is not read.
    EXPECT_EQ(Deal(ref), QStringLiteral("NEW|CRD000000001|OWN000000001|-|-"));
    // The flag stays dfNone even though the row above names both parties, so the party codes alone
    // do not tell on which side the participant stands.
    EXPECT_EQ(TCrediDeal(DealId(ref)).DeponentFlag(), dfNone);
    TCrediDeal().ProcessReceiveDoc(CodedLetter("DEAL_CNL", ref));
    EXPECT_EQ(Deal(ref), QStringLiteral("CNL|CRD000000001|OWN000000001|-|-"));
    // Without a known side there is no telling which orders to make, so generation must stop with
    // an error. The deal is already cancelled here, and the message shows that the missing side is
    // what gets reported.
    EXPECT_EQ(ErrorOf([&] { TCrediDeal(DealId(ref)).GenerateOrders(0); }), QStringLiteral("Тип депонента не определен!"));
}

TEST_F(CrediDealTest, ADealIsLateAfterItsDaysDeadline)
{
    // The deadline depends on who the creditor is: 20:00 in general, 20:15 when the participant
    // itself is the creditor. Each limit is tried one minute before and one minute after, so 20:14
    // still gives NEW for an own creditor, although it would be late for the others.
    const struct
    {
        const char* name;
        bool ownCreditor;
        QTime now;
        const char* status;
    } cases[] = {
        {"a minute before 20:00", false, QTime(19, 59), "NEW"},
        {"a minute after 20:00", false, QTime(20, 1), "DLY"},
        {"own creditor a minute before 20:15", true, QTime(20, 14), "NEW"},
        {"own creditor a minute after 20:15", true, QTime(20, 16), "DLY"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ref = QStringLiteral("LATE%1").arg(++n);
        TCrediDeal().ProcessReceiveDoc(AddCollateralContract(ref));
        const int deal = DealId(ref);
        // A contract alone leaves the creditor empty, so the code is written straight into the
        // row. This has to happen before the TCrediDeal below is built from the deal's id.
        if (c.ownCreditor)
            Exec(QStringLiteral("update rc_credi_deal set creditor_code = '%1' where doc_id = %2").arg(QLatin1String(kOwn)).arg(deal));
        clock.set(QDateTime(QDate(2026, 12, 16), c.now));
        TCrediDeal(deal).CheckDelayStatus(true);
        EXPECT_EQ(Column(QStringLiteral("select status_code from rc_credi_deal where doc_id = %1").arg(deal)),
                  QLatin1String(c.status));
        // Puts the clock back to the morning so that the next case's contract is processed well
        // before its deadline, not at the evening time of this case.
        clock.set(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    }
    // A deal object built without an id has no row to check, and the call must say so with an
    // error instead of passing silently.
    EXPECT_EQ(ErrorOf([] { TCrediDeal().CheckDelayStatus(true); }),
              QStringLiteral("Ошибка! CheckDelayStatus - FDocId неопределен!"));
}

TEST_F(CrediDealTest, TheCancellingOrderNamesTheSecondPartsTransferUnlessThereIsNoneOrItWasCancelled)
{
    const QString ref = QStringLiteral("REF0003");
    TCrediDeal().ProcessReceiveDoc(AddAgreement(ref, "0", "1500.25"));
    TCrediDeal().ProcessReceiveDoc(AddCollateralContract(ref));
    TCrediDeal().ProcessReceiveDoc(AddAssetContract(ref));
    const int deal = DealId(ref);
    const QString before = Orders(deal);

    // At this point only the first part's orders exist, so the transfer that returns the asset
    // cannot be found. The log line below shows what was searched for: a type 16 order from
    // DEBBAS000001 to CRDACC000001, the reverse of the asset contract's direction.
    EXPECT_EQ(ErrorOf<EInfoException>([&] { MakeCrediDealOrders(deal, 2); }), QStringLiteral("Не найдено поручение для отмены"));
    EXPECT_TRUE(ReadFile(m_dir.file(QStringLiteral("zelt.log")))
                    .contains(QStringLiteral("CheckOrder(16, DEBBAS000001, DEBBAS000000001, CRDACC000001, CRDSEC000000001)")
                                  .toUtf8()));
    // The refused cancellation must leave no trace, so the order list is compared with the one
    // taken before the call.
    EXPECT_EQ(Orders(deal), before);

    ExecuteOrders(deal);
    TCrediDeal(deal).CheckCrediDealStatus();
    // Finds the second part's transfer by the participant's account from the asset contract. With
    // no match, min() gives null and toInt() gives 0, which the assertion below catches before the
    // id is used in updates.
    const int transfer = Scalar(QStringLiteral("select min(o.doc_id) from doc_doc dd join orders o on o.doc_id = dd.doc2_id "
                                               "join order10 b on b.doc_id = o.doc_id where dd.doc1_id = %1 "
                                               "and b.dep_acc_c = 'DEBBAS000001'")
                                    .arg(deal))
                             .toInt();
    ASSERT_GT(transfer, 0);
    // The cancelling order refers to the transfer by its registration number and date, so both are
    // set before it is made. They come back in the expected text as R-16-77 and 2026-12-17,
    // followed by 16, the type of the cancelled order.
    Exec(QStringLiteral("update orders set reg_n = 'R-16-77', reg_dt = timestamp '2026-12-17 18:45:00' where doc_id = %1")
             .arg(transfer));
    MakeCrediDealOrders(deal, 2);
    // The table holding the body of a type 70 order is looked up in the active descriptor, so the
    // check does not depend on a fixed table name.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(concat_ws(' ', od.order_type_id, d.doc_status, g.undo_reg_n, "
                                    "to_char(g.undo_date, 'YYYY-MM-DD'), g.undo_type), ',') "
                                    "from doc_doc dd join documents d on d.doc_id = dd.doc2_id "
                                    "join orders o on o.doc_id = d.doc_id "
                                    "join order_descriptors od on od.order_desc_id = o.order_desc_id "
                                    "join %1 g on g.doc_id = o.doc_id where dd.doc1_id = %2")
                         .arg(Column(QStringLiteral("select body_table from order_descriptors where order_type_id = '70' "
                                                    "and isactive = 'Y' order by order_desc_id limit 1")))
                         .arg(deal)),
              QStringLiteral("70 SEND R-16-77 2026-12-17 16"));

    // The same call as before now has to fail: the transfer is found, but its NEXECUTE status
    // means there is nothing left to cancel. The message differs from the one given when no
    // transfer exists.
    Exec(QStringLiteral("update documents set doc_status = 'NEXECUTE' where doc_id = %1").arg(transfer));
    EXPECT_EQ(ErrorOf<EInfoException>([&] { MakeCrediDealOrders(deal, 2); }), QStringLiteral("Поручение было отменено ранее"));
}

TEST_F(CrediDealTest, AStepWhoseSecondOrderFailsToLoadLeavesNoneOfItsOrdersNorTheirFiles)
{
    const QString ref = QStringLiteral("REF0004");
    TCrediDeal().ProcessReceiveDoc(AddAgreement(ref, "0", "1500.25"));
    TCrediDeal().ProcessReceiveDoc(AddCollateralContract(ref));
    const int deal = DealId(ref);
    // The links and the order count are taken after the first two documents, so that everything
    // the failing third document might add shows up as a difference.
    const QString links = Links(deal);
    const QString orders = Column(QStringLiteral("select count(*) from orders"));
    // No format of the payment order is active: its batch names no version the loader knows.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '16/3'"));
    // Any error will do here; only the text that stands for no error is ruled out, so the loader's
    // wording may change without breaking the test.
    EXPECT_NE(ErrorOf([&] { TCrediDeal().ProcessReceiveDoc(AddAssetContract(ref)); }), QStringLiteral("(no error)"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from orders")), orders);
    EXPECT_EQ(Links(deal), links);
    // Not only the orders are undone: the status is still NEW and the creditor's security is still
    // a dash, so nothing taken from the asset contract stayed in the deal. The check after this
    // one looks for leftover "~cd" files in the temp directory.
    EXPECT_EQ(Deal(ref), QStringLiteral("NEW|OWN000000001|CRD000000001|DEBACC000001|-"));
    EXPECT_EQ(QDir(m_dir.file(QStringLiteral("temp"))).entryList({QStringLiteral("~cd*")}, QDir::Files),
              QStringList());
}

TEST_F(CrediDealTest, AutomaticProcessingFollowsTheSettingAndTiesLettersAndResultsToTheirDeals)
{
    const QString ref = QStringLiteral("REF0005");
    const int creditLetter = AddCrediLetter(ref);
    const int result = AddDealDoc("2203", QDate(2026, 12, 16), QStringLiteral("KVB000000000"),
                                  QStringLiteral("<CREDI_LETTER_INFO><version>1.0</version><operation_ref>%1</operation_ref>"
                                                 "</CREDI_LETTER_INFO>")
                                      .arg(ref));
    // Made with AddLetter and not CodedLetter, so the code is still unread. That lets the check
    // with the setting off prove that the automatic processing reads it.
    const int registered = AddLetter({{"DOC_CODE", "DEAL_REG"}, {"DEAL_REFERENCE", "REF0005"}});

    // The setting off: the letter's code and nothing else.
    AutoProcessCrediDocument(registered);
    AutoProcessCrediDocument(result);
    EXPECT_EQ(GetDocCode(registered), QStringLiteral("DEAL_REG"));
    EXPECT_EQ(Links(creditLetter), QStringLiteral("-"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rc_credi_deal")).toInt(), 0);

    // From here the same documents are processed again. Their first pass with the setting off must
    // not have marked them as done, or the result and the letter of registration would have no
    // effect now.
    ParamStore()->SetPBNB(QStringLiteral("CRDDL_AUTO_PROCESS"), true);
    // No deal exists yet, so the result can only be tied to the credit letter, which carries the
    // same reference.
    AutoProcessCrediDocument(result);
    EXPECT_EQ(Links(creditLetter), QString::number(result));
    AutoProcessCrediDocument(AddCollateralContract(ref));
    // The contract just processed has opened the deal, and the letter moves it to REG. The other
    // fields stay dashes because no agreement has arrived to tell the participant's side.
    AutoProcessCrediDocument(registered);
    const int deal = DealId(ref);
    EXPECT_EQ(Deal(ref), QStringLiteral("REG|-|-|-|-"));
    // The letter of the deal's reference is the deal's credit letter.
    EXPECT_EQ(Column(QStringLiteral("select cl_doc_num from rc_credi_deal where doc_id = %1").arg(deal)),
              QStringLiteral("1"));
    // The list is split before the search so that whole ids are compared; in plain text, id 4
    // would also be found inside 14.
    EXPECT_TRUE(Links(deal).split(QLatin1Char(',')).contains(QString::number(creditLetter)));

    const int cancelling = AddLetter({{"DOC_CODE", "RK8"}, {"DEAL_REFERENCE", "REF0005"}});
    AutoProcessCrediDocument(cancelling);
    EXPECT_EQ(Deal(ref), QStringLiteral("CNL|-|-|-|-"));
    EXPECT_TRUE(Links(deal).split(QLatin1Char(',')).contains(QString::number(cancelling)));
}

TEST_F(CrediDealTest, AcceptInfoAnswersForContractsAndAgreementsAddressedToTheParticipantAlone)
{
    // Each declined row changes one thing against the accepted contract: the kind of document, the
    // recipient, the sender or the depositary. The two accepted rows differ in their answer: for a
    // contract the depositary is named in both places, for an agreement the participant takes the
    // second one.
    const struct
    {
        const char* name;
        int descriptor;
        const char* originator;
        const char* recipient;
        const char* depositary;
        const char* answer; // "-": declined, else recipient/depositary of the answer
    } cases[] = {
        {"a contract from the creditor", 312, "CRD000000001", kOwn, "DEP000000001", "DEP000000001/DEP000000001"},
        {"an agreement from the organizer", 313, "kvb000mos000", kOwn, "DEP000000001", "DEP000000001/OWN000000001"},
        {"a registration result", 314, "CRD000000001", kOwn, "DEP000000001", "-"},
        {"addressed to another", 312, "CRD000000001", "OTH000000001", "DEP000000001", "-"},
        {"sent by the participant", 312, kOwn, kOwn, "DEP000000001", "-"},
        {"the participant its own depositary", 312, "CRD000000001", kOwn, kOwn, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int version = 0;
        AddTranzit(c.descriptor, &version);
        // The parties are stored on the transit version, and GetRepoAcceptInfo is asked with that
        // same id, not with the document's.
        Bound(QStringLiteral("update tranzit_docs set originator_code = ?, recipient_code = ?, depositary_code = ? "
                             "where tranzit_doc_id = ?"),
              {QLatin1String(c.originator), QLatin1String(c.recipient), QLatin1String(c.depositary), version});
        TRepoAcceptInfo info;
        const bool accepted = GetRepoAcceptInfo(version, info);
        // The info is read only when the call accepted the document; a refusal is turned into a
        // dash so that both outcomes compare as text.
        EXPECT_EQ(accepted ? info.RecipientCode + QLatin1Char('/') + info.DepositaryCode : QStringLiteral("-"),
                  QLatin1String(c.answer));
    }
}

TEST_F(CrediDealTest, TheDealsDocumentsConformToTheirSchemaAndAReferenceEndsInTheDocumentsLastDigits)
{
    const int contract = AddCollateralContract(QStringLiteral("REF0006"));
    const int agreement = AddAgreement(QStringLiteral("REF0006"), "0", "1");
    const int result = AddDealDoc("2203", QDate(2026, 12, 16), QStringLiteral("KVB000000000"),
                                  QStringLiteral("<CREDI_LETTER_INFO><version>1.0</version><operation_ref>REF0006"
                                                 "</operation_ref></CREDI_LETTER_INFO>"));
    // Each text lists fragments, separated by bars, that must appear in the printed form. For the
    // contract it includes RU000A0JX0J3, the second security, so a form that printed only the
    // first one would fail.
    const struct
    {
        int doc;
        const char* shown; // by the print form of the format
    } docs[] = {{contract, "Договор РЕПО|Продавец|DEBACC000001|RU000A0JX0J3"},
                {agreement, "Соглашение об урегулировании|CRD000000001|RUB"},
                {result, "Результат регистрации Заявки|REF0006"}};
    for (const auto& d : docs) {
        SCOPED_TRACE(d.doc);
        const QString file = Written(d.doc, QStringLiteral("deal%1.xml").arg(d.doc));
        EXPECT_EQ(SchemaVerdict(file, 9), QStringLiteral("(valid)"));
        // The format's first version, whose print form is form 70.
        Exec(QStringLiteral("update tranzit_docs td set doc_version_id = (select min(v.doc_version_id) from doc_versions v "
                            "where v.order_desc_id = td.order_desc_id and v.xml_schema_id = 9) where td.doc_id = %1")
                 .arg(d.doc));
        const QString xsl = m_dir.file(QStringLiteral("form%1.xsl").arg(d.doc));
        // The templates are saved only after the version has been switched above, because they are
        // chosen by the document and must be those of the format's first version.
        SaveReportTemplates(d.doc, xsl, m_dir.file(QStringLiteral("form%1.css").arg(d.doc)));
        TXMLDocHelper xml;
        xml.LoadFromFile(file, true);
        const QString html = xml.TransformWithXSL(QString::fromUtf8(ReadFile(xsl)));
        for (const QString& text : QString::fromUtf8(d.shown).split(QLatin1Char('|')))
            EXPECT_TRUE(html.contains(text)) << text.toStdString() << "\n" << html.toStdString();
    }
    // A contract without its parties and securities is no contract.
    const QString broken = WriteAnsi(QStringLiteral("broken.xml"), QStringLiteral("<TRANZIT_DOC_REPO><version>1.0</version>"
                                                                                  "<operation_ref>R</operation_ref></TRANZIT_DOC_REPO>"));
    // The counterpart of the valid verdicts above: a file with only a version and a reference must
    // be refused, which shows that the schema really demands the rest.
    EXPECT_NE(SchemaVerdict(broken, 9), QStringLiteral("(valid)"));

    Exec(QStringLiteral("insert into documents (doc_id, doc_date, doc_type, doc_num, doc_status, keep_status, doc_read, "
                        "user_created) values (7, timestamp '2026-12-16 10:00:00', 'TRANZIT', '7', 'EDIT', 'WORK', 'N', 'Y')"));
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out, "
                        "order_desc_id, originator_code) values (7, 'Y', 'N', 'N', 'N', 312, 'ORIGINATOR1')"));
    // The reference has 16 characters: the first seven of ORIGINATOR1, the document's date as
    // 161226 for 16 December 2026, and 7 padded to 007. The originator is longer than seven
    // characters so that the cut is visible.
    EXPECT_EQ(GenerateOperationReference(7), QStringLiteral("ORIGINA161226007"));
}

} // namespace
