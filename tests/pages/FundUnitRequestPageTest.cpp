// The application page of the fund-unit orders on a copy of the chain's
// database, opened beside its securities page as the edit window holds them:
// the request types of each order type, one table of rule cases with their
// exact texts, the fund names read only when a code changed, and the owners
// saved with the body and taken back with a failing save.
#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-operations/FundUnitOwners.h"
#include "pages/orders-operations/FundUnitRequestPage.h"
#include "pages/orders-operations/Order36Page.h"
#include "pages/orders-operations/OrderOperationPages.h"

#include "HeaderFit.h"
#include "OrderPageTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

#include <memory>

namespace {

// Fixture shared by the tests below. A test first calls StoreOrder, which writes the rows and sets
// docId, then OpenPages, which reads docId and builds both pages around one parameter store and
// one page list. The order matters, because OpenPages has no id of its own to open.
class FundUnitRequestPageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here; otherwise the inserts below would run without the fixture they
        // rely on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // OpenPages looks the editors up by their page ids and uses the result at once, so they
        // must be registered before a test begins.
        RegisterOrderOperationPages();
        // The two funds belong to different companies, T36PIF to TUK1 and T36PIF2 to TUK2, so a
        // test can tell from the names alone which code was read. The issuers and dictionary rows
        // may already be in the database and are then left as they are; the person and the
        // securities must be new.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T36DEP', 'Депонент', 'Y', 'N', 'Y');"
            "insert into issuers (person_code, name) values ('TUK1', 'УК Первая'), ('TUK2', 'УК Вторая') "
            "on conflict do nothing;"
            "insert into securities (security_c, short_name, dc, isactive, issue_type, issuer_code, pif_name) values "
            "('T36PIF', 'Паи', 'KVB', 'Y', 'MFUN', 'TUK1', 'ПИФ Первый'), "
            "('T36PIF2', 'Паи другие', 'KVB', 'Y', 'MFUN', 'TUK2', 'ПИФ Второй');"
            // The registrars' document type of a legal entity and of a natural person.
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, in_use, schema_type, "
            "version, fixed_name) values ('LEGL', 'OGRN', 'OGRN', 'ОГРН', 'Y', 'PARTAD_RCI', 'FRCI_08_02', 'Y'), "
            "('INDV', 'OGRN', 'OGRN', 'ОГРНИП', 'Y', 'PARTAD_RCI', 'FRCI_08_02', 'Y') on conflict do nothing"));
    }

    void TearDown() override
    {
        // The members are destroyed only after TearDown, so without these resets the pages would
        // outlive the base fixture's teardown.
        request.reset();
        securities.reset();
        OrderPageTest::TearDown();
    }

    // An order of the type with its securities page's body, the application and the owners given.
    void StoreOrder(int descriptor, const QString& body, const QString& request, const QString& owners)
    {
        // The order's label depends on the descriptor alone, so two orders of type 519 are both
        // F519; the returned id is what tells them apart.
        docId = AddEditOrder(descriptor, QStringLiteral("F%1").arg(descriptor));
        // Each of the three texts carries %1 where the document id goes, and every occurrence is
        // filled.
        Exec(body.arg(docId));
        // An empty text stores no row at all, which is how a test gets an order without an
        // application or without owners.
        if (!request.isEmpty())
            Exec(request.arg(docId));
        if (!owners.isEmpty())
            Exec(owners.arg(docId));
    }

    // The securities page and the application as the window holds them.
    void OpenPages(const QString& orderType, const QString& securitiesPage)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("OrderType"), orderType);
        // Pages of an earlier call hold raw pointers to the old list, so they go before the list
        // is replaced. A test that loops over cases comes through here each time.
        request.reset();
        securities.reset();
        views = std::make_unique<TOrderViewList>();
        securities.reset(OrderEditorFactoryRegistry().FindEditor(securitiesPage)->Create());
        request.reset(dynamic_cast<TfrmOrder3536RequestView1*>(
            OrderEditorFactoryRegistry().FindEditor(QStringLiteral("3536_request_1"))->Create()));
        // The cast yields null if the factory made a page of another class, and everything below
        // needs the application's own type.
        ASSERT_NE(request, nullptr);
        int index = 1;
        securities->UID = securitiesPage;
        request->UID = QStringLiteral("3536_request_1");
        // The cast to the base class gives both list elements one type, without which the braces
        // would not form a list to loop over.
        for (TfrmBaseOrderView* page : {securities.get(), static_cast<TfrmBaseOrderView*>(request.get())}) {
            page->DocParamStore = &params;
            page->PageIndex = index++;
            // Both pages are in the common list, numbered 1 and 2, before either is opened, so
            // neither loads its body while the other is still absent.
            page->BodyList = views.get();
            views->Add(page);
        }
        securities->OpenBodyOrder(docId);
        request->OpenBodyOrder(docId);
    }

    // Each result of the last check as "text @ control at fault".
    static QStringList ReportedAt()
    {
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            // A result may carry no control. It is then reported with an empty name after the @,
            // and of several controls only the first is named.
            const auto* located = dynamic_cast<const TDefaultErrorInfo*>(&info);
            const QWidget* control =
                located && !located->ResponsibleControls().isEmpty() ? located->ResponsibleControls().first().data()
                                                                      : nullptr;
            texts << QStringLiteral("%1 @ %2").arg(info.Description, control ? control->objectName() : QString());
        }
        // Sorting makes the comparison independent of the order in which the rules run; the
        // expected list has to be sorted the same way.
        texts.sort();
        return texts;
    }

    int docId = 0;
    TParamStore params;
    // Declared ahead of the pages so that it is destroyed after them, as is params, since the
    // pages keep plain pointers to both.
    std::unique_ptr<TOrderViewList> views;
    std::unique_ptr<TfrmBaseOrderView> securities;
    std::unique_ptr<TfrmOrder3536RequestView1> request;
    // A fixed moment, so that no result depends on the day the test is run. It must stand before
    // clockScope, which is built from it; messages and messageScope follow the same order.
    ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    ScopedClock clockScope{clock};
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
    // The registrars' dictionaries of the document's format version.
    OpenDocument openDocument{QStringLiteral("PARTAD_RCI"), QStringLiteral("FRCI_08_02")};
};

// Birth date and tax status are bare SQL expressions, so either null or a quoted value fits. The
// owner's key is derived from the document: order 12 gets owner 121, which keeps keys distinct as
// long as each order stores one owner this way.
const char* const kOwner_FundUnitRequestPageTest =
    "insert into order3536_request_owner (request_owner_id, doc_id, opr_jur_or_ind, oclient_name, regist_dat, "
    "tax_status, jury_addr, oclient_acc, okvb_code, odoc_num, odoc_date, register_organ, bank_name, bank_city, "
    "bank_bic, bank_corr, inn, pay_name, pay_account) values (%1 * 10 + 1, %1, '%2', 'Владелец', %3, %4, "
    "'Москва', '40701', 'OGRN', '1027700000001', timestamp '2020-01-01', 'Инспекция', 'Банк', 'Москва', "
    "'044525225', '30101810400000000225', '7707083893', 'Владелец', '40702810000000000001')";

QString Owner_FundUnitRequestPageTest(const char* type, const char* birth, const char* status)
{
    // The first argument puts %1 back in its place for StoreOrder to fill with the document id.
    // All four are replaced in one pass, so the restored marker is not taken for another argument.
    return QString::fromUtf8(kOwner_FundUnitRequestPageTest)
        .arg(QStringLiteral("%1"), QLatin1String(type), QLatin1String(birth), QLatin1String(status));
}

TEST_F(FundUnitRequestPageTest, EachFundUnitOrderOffersItsRequestTypes)
{
    const std::tuple<int, const char*, const char*, QStringList> cases[] = {
        {518, "35/2", "352_1", {"однократное приобретение", "многократное приобретение"}},
        {519, "36/2", "362_1", {"погашение"}},
        {520, "36/35", "3635_1", {"обмен"}},
    };
    for (const auto& [descriptor, orderType, page, texts] : cases) {
        SCOPED_TRACE(orderType);
        const QString table = descriptor == 518 ? QStringLiteral("order35") : QStringLiteral("order36");
        // Only the table name is settled here: for 518 the text becomes "insert into order35
        // (doc_id) values (%1)", and StoreOrder supplies the id.
        StoreOrder(descriptor, QStringLiteral("insert into %1 (doc_id) values (%2)").arg(table, QStringLiteral("%1")),
                   QString(), QString());
        OpenPages(QString::fromLatin1(orderType), QString::fromLatin1(page));
        // No application row was stored, so the choices can come only from the order type. The
        // page is never shown, hence the panel below is judged by isHidden, which does not depend
        // on the parent being on screen.
        auto* types = request->Control<TDBComboBox>(QStringLiteral("cbApplType"));
        QStringList shown;
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        EXPECT_EQ(shown, texts);
        // The exchanged fund's names are shown for the exchange only.
        EXPECT_EQ(!request->Control(QStringLiteral("pnExchangeFund"))->isHidden(), descriptor == 520);
        EXPECT_EQ(request->TabName, QStringLiteral("Заявка"));
    }
}

TEST_F(FundUnitRequestPageTest, EachRuleRefusesWithItsText)
{
    // Both bodies hold a quantity of 10. That is harmless for a redemption or a single
    // acquisition, but it is exactly what the multiple acquisition is refused for.
    const QString order36 = QStringLiteral("insert into order36 (doc_id, deponent_c, security_c, security_q) values "
                                           "(%1, 'T36DEP', 'T36PIF', '10')");
    const QString order35 = QStringLiteral("insert into order35 (doc_id, deponent_c, security_c, security_q) values "
                                           "(%1, 'T36DEP', 'T36PIF', '10')");
    // One order and the outcome of checking its application. An empty errors list means the check
    // must succeed, and an empty owners text means that no owner is stored.
    struct Case
    {
        const char* what;
        int descriptor;
        QString body;
        const char* request;
        QString owners;
        QStringList errors;
    };
    const Case cases[] = {
        {"a whole redemption", 519, order36,
         "insert into order3536_request (doc_id, appl_type, acc_balan, appl_att) values (%1, 'REDEMPTION', '100', 'N')",
         Owner_FundUnitRequestPageTest("J", "null", "null"), {}},
        {"a redemption without the balance", 519, order36,
         "insert into order3536_request (doc_id, appl_type, appl_att) values (%1, 'REDEMPTION', 'N')",
         Owner_FundUnitRequestPageTest("J", "null", "null"),
         {RequiredFieldMessage(QStringLiteral("Общее количество паев на счете")) + " @ edAccBalance"}},
        {"no owner", 519, order36,
         "insert into order3536_request (doc_id, appl_type, acc_balan, appl_att) values (%1, 'REDEMPTION', '100', 'N')",
         QString(), {QStringLiteral("Необходимо указать владельца/приобретателя паев @ grid")}},
        {"a natural person without his birth date and tax status", 519, order36,
         "insert into order3536_request (doc_id, appl_type, acc_balan, appl_att) values (%1, 'REDEMPTION', '100', 'N')",
         Owner_FundUnitRequestPageTest("I", "null", "null"),
         {RequiredFieldMessage(QStringLiteral("Дата рождения")) + " @ grid",
          RequiredFieldMessage(QStringLiteral("Статус налогоплательщика")) + " @ grid"}},
        {"a natural person in full", 519, order36,
         "insert into order3536_request (doc_id, appl_type, acc_balan, appl_att) values (%1, 'REDEMPTION', '100', 'N')",
         Owner_FundUnitRequestPageTest("I", "timestamp '1980-05-01'", "'1'"), {}},
        {"paper attachments without their description", 519, order36,
         "insert into order3536_request (doc_id, appl_type, acc_balan, appl_att) values (%1, 'REDEMPTION', '100', 'Y')",
         Owner_FundUnitRequestPageTest("J", "null", "null"),
         {RequiredFieldMessage(QStringLiteral("Описание приложений")) + " @ edAttInfo"}},
        {"no request type", 519, order36,
         "insert into order3536_request (doc_id, acc_balan, appl_att) values (%1, '100', 'N')",
         Owner_FundUnitRequestPageTest("J", "null", "null"),
         {RequiredFieldMessage(QStringLiteral("Тип заявки")) + " @ cbApplType"}},
        {"a multiple acquisition with a quantity", 518, order35,
         "insert into order3536_request (doc_id, appl_type, appl_att) values (%1, 'MULTI_BUY', 'N')",
         Owner_FundUnitRequestPageTest("J", "null", "null"),
         {QStringLiteral("Не допустимо указание количества приобретаемых паев при многократном приобретении @ "
                         "cbApplType")}},
        {"a single acquisition with a quantity", 518, order35,
         "insert into order3536_request (doc_id, appl_type, appl_att) values (%1, 'SINGLE_BUY', 'N')",
         Owner_FundUnitRequestPageTest("J", "null", "null"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreOrder(c.descriptor, c.body, QString::fromUtf8(c.request), c.owners);
        OpenPages(c.descriptor == 518 ? QStringLiteral("35/2") : QStringLiteral("36/2"),
                  c.descriptor == 518 ? QStringLiteral("352_1") : QStringLiteral("362_1"));
        // The checker is shared by the whole program, so a new check is begun for each case;
        // ReportedAt would otherwise have results of earlier cases to list.
        OrderSyntaxChecker().BeginChecking();
        // Only the application is checked, so faults of the sparse securities body do not enter
        // the list.
        const TErrorType result = request->SyntaxCheck(docId);
        QStringList expected = c.errors;
        expected.sort();
        EXPECT_EQ(ReportedAt(), expected);
        // The returned value must agree with the list: a rule that reports its text but still
        // returns success would fail here.
        EXPECT_EQ(result, expected.isEmpty() ? etSuccess : etError);
    }
}

TEST_F(FundUnitRequestPageTest, TheFundNamesAreReadForTheCodesAndKeptWhileTheyStay)
{
    StoreOrder(520, QStringLiteral("insert into order36 (doc_id, security_c) values (%1, 'T36PIF')"),
               QStringLiteral("insert into order3536_request (doc_id, appl_type, security_code) values (%1, "
                              "'EXCHANGE', 'T36PIF2')"),
               QString());
    OpenPages(QStringLiteral("36/35"), QStringLiteral("3635_1"));
    // The exchange security edited on the securities page is the application's column.
    EXPECT_EQ(securities->findChild<QWidget*>(QStringLiteral("EDSECURITY_C_EXCH")) != nullptr, true);
    // No window switches the pages in this test, so entering the page, the moment at which the
    // names are brought up to date, is called by hand.
    request->OnPageEnter();
    const auto name = [&](const char* edit) { return request->Control<QLineEdit>(QString::fromLatin1(edit))->text(); };
    EXPECT_EQ(name("edInvestFund"), QStringLiteral("ПИФ Первый"));
    EXPECT_EQ(name("edManagementCompany"), QStringLiteral("УК Первая"));
    EXPECT_EQ(name("edExchInvestFund"), QStringLiteral("ПИФ Второй"));
    EXPECT_EQ(name("edExchManagementCompany"), QStringLiteral("УК Вторая"));
    // Names changed in the directory are not read again while the codes stay.
    Exec(QStringLiteral("update securities set pif_name = 'Переименован' where security_c = 'T36PIF'"));
    // The codes are the same as on the first entry, so the old name must remain although the table
    // already holds another.
    request->OnPageEnter();
    EXPECT_EQ(name("edInvestFund"), QStringLiteral("ПИФ Первый"));
    // A code retyped on the securities page reads them again.
    auto* debiting = dynamic_cast<TfrmOrder36BaseView4*>(securities.get());
    ASSERT_NE(debiting, nullptr);
    // The new code is typed but never saved, and order36 still holds T36PIF. The second fund's
    // name can therefore appear only if the application takes the code from the open securities
    // page.
    TypeIntoEdit(debiting->Control(QStringLiteral("edSecurity")), QStringLiteral("T36PIF2"));
    request->OnPageEnter();
    EXPECT_EQ(name("edInvestFund"), QStringLiteral("ПИФ Второй"));
}

TEST_F(FundUnitRequestPageTest, TheOwnersAreSavedWithTheBodyAndTakenBackWithAFailingSave)
{
    StoreOrder(519, QStringLiteral("insert into order36 (doc_id, security_c) values (%1, 'T36PIF')"),
               QStringLiteral("insert into order3536_request (doc_id, appl_type, acc_balan, appl_att) values (%1, "
                              "'REDEMPTION', '100', 'N')"),
               Owner_FundUnitRequestPageTest("J", "null", "null"));
    OpenPages(QStringLiteral("36/2"), QStringLiteral("362_1"));
    // Gives the number of application rows and the owners' names in one text, such as
    // "1/Владелец", so a single comparison covers both tables.
    const QString rows = QStringLiteral("select concat_ws('/', (select count(*) from order3536_request where doc_id = "
                                        "%1), (select string_agg(oclient_name, ',' order by oclient_name) from "
                                        "order3536_request_owner where doc_id = %1))")
                             .arg(docId);
    ASSERT_EQ(request->Owners().RecordCount(), 1);
    // The new row arrives with the owner type already set to J, which the next line checks before
    // the name is filled in.
    request->OwnersFrame->AddRecordWithKeys();
    EXPECT_EQ(request->Owners().FieldByName(QStringLiteral("opr_jur_or_ind")).AsString(), QStringLiteral("J"));
    request->Owners().FieldByName(QStringLiteral("oclient_name")).SetAsString(QStringLiteral("Второй"));
    request->Owners().Post();
    // Post has put the second owner into the page's own data only; the database still shows the
    // first one alone.
    const QString before = Column(rows);
    EXPECT_EQ(before, QStringLiteral("1/Владелец"));
    // The trigger refuses inserts of owners and nothing else, so the save fails at the new owner
    // while the application's own row could still be written.
    Exec(QStringLiteral("create function pg_temp.t3536_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t3536_refuse before insert on order3536_request_owner for each row "
                        "execute function pg_temp.t3536_refuse()"));
    // Whether the error comes from UpdateEdit or from Commit, the transaction object is destroyed
    // without a completed commit, and the work done in it must be undone.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        request->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Column(rows), before);
    // The page must still count as changed after the failure, or the user's edits could be taken
    // for saved.
    EXPECT_TRUE(request->IsModified());
    Exec(QStringLiteral("drop trigger t3536_refuse on order3536_request_owner"));
    {
        TBatchTransaction transaction(db());
        // The same page saves again without the owner being retyped, which shows that the failed
        // attempt did not lose the row or mark it as stored.
        request->UpdateEdit();
        transaction.Commit();
    }
    // The count stays at 1, so the repeated save did not add a second application row.
    EXPECT_EQ(Column(rows), QStringLiteral("1/Владелец,Второй"));
    EXPECT_FALSE(request->IsModified());
}

// The owners' list has two dozen long captions: shown at the window's usual
// size, each stands whole over its column and the list scrolls instead.
TEST_F(FundUnitRequestPageTest, TheOwnersListShowsEachCaptionWhole)
{
    StoreOrder(519, QStringLiteral("insert into order36 (doc_id, security_c) values (%1, 'T36PIF')"),
               QStringLiteral("insert into order3536_request (doc_id, appl_type, acc_balan, appl_att) values (%1, "
                              "'REDEMPTION', '100', 'N')"),
               Owner_FundUnitRequestPageTest("I", "timestamp '1980-04-05'", "'1'"));
    OpenPages(QStringLiteral("36/2"), QStringLiteral("362_1"));
    request->resize(1100, 900);
    request->show();
    // The header is measured only after the pending show and resize events have run, when the
    // columns have their final widths.
    QApplication::processEvents();
    const QHeaderView* header = request->OwnersFrame->GetGrid()->horizontalHeader();
    EXPECT_EQ(CutColumnCaptions(header), QStringList());
    int shown = 0;
    for (int section = 0; section < header->count(); ++section)
        shown += header->isSectionHidden(section) ? 0 : 1;
    // A list with columns missing could also have no cut captions, so the number of visible
    // columns is fixed as well.
    EXPECT_EQ(shown, 24);
}

} // namespace
