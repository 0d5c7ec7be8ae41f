// The first order change page on a copy of the chain's database: the new
// status required for a replacement code and to stay empty for any other,
// the changed order's fields required and read-only, every error on the
// page's tab, and the body with its basis documents saved and read back.
#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/frames/OrderDocBases.h"
#include "pages/orders-accounts/Order530Page.h"
#include "pages/orders-accounts/Order530Pages.h"

#include "OrderPageTestSupport.h"

#include <memory>

namespace {

class Order530PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into global_var (var_name, var_value) values ('OT_REPLACE_CODE', '10/R') "
                            "on conflict (var_name) do update set var_value = excluded.var_value, in_use = 'Y'"));
        docId = AddEditOrder(158, QStringLiteral("530"));
    }

    void StoreOrder(const QString& operationCode, const QString& status)
    {
        Exec(QStringLiteral("delete from order530 where doc_id = %1;"
                            "insert into order530 (doc_id, num_ord_mod, dat_ord_mod, oper_cod, ord_stat_new) "
                            "values (%1, 'R-10-1', timestamp '2026-11-30', '%2', nullif('%3', ''))")
                 .arg(docId)
                 .arg(operationCode, status));
    }

    std::unique_ptr<TOrder530View1Frame> Open()
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        auto page = std::make_unique<TOrder530View1Frame>(Order530Description(QStringLiteral("530_1")));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TOrder530View1Frame& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Reported();
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(Order530PageTest, AReplacementCodeRequiresTheNewStatusAndAnotherCodeForbidsIt)
{
    const QString required = RequiredFieldMessage(QStringLiteral("Новый статус поручения")) + QStringLiteral(" @1");
    struct Case
    {
        const char* code;
        const char* status;
        QStringList errors;
    };
    const Case cases[] = {
        {"10/R", "NEWM", {}},
        {"10/R", "", {required}},
        {"10", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code, c.status).toStdString());
        StoreOrder(QString::fromLatin1(c.code), QString::fromLatin1(c.status));
        auto page = Open();
        EXPECT_EQ(Check(*page), c.errors);
    }
    // Another code forbids a status: the box is emptied and closed.
    StoreOrder(QStringLiteral("10"), QStringLiteral("PREA"));
    auto page = Open();
    auto* status = page->Control(QStringLiteral("NewOrderStatusComboBox"));
    EXPECT_FALSE(status->isEnabled());
    EXPECT_TRUE(Check(*page).isEmpty());
}

TEST_F(Order530PageTest, TheChangedOrdersFieldsAreRequiredAndReadOnlyAndReportedOnThePagesTab)
{
    Exec(QStringLiteral("insert into order530 (doc_id) values (%1)").arg(docId));
    auto page = Open();
    QStringList errors = Check(*page);
    errors.sort();
    QStringList expected{RequiredFieldMessage(QStringLiteral("Регистрационный № поручения")) + QStringLiteral(" @1"),
                         RequiredFieldMessage(QStringLiteral("Дата регистрации")) + QStringLiteral(" @1"),
                         RequiredFieldMessage(QStringLiteral("Код операции")) + QStringLiteral(" @1")};
    expected.sort();
    EXPECT_EQ(errors, expected);
    EXPECT_TRUE(page->Control(QStringLiteral("OperationCodeEdit"))->property("readOnly").toBool());
}

TEST_F(Order530PageTest, TheBodyAndItsBasisDocumentsAreSavedAndReadBack)
{
    StoreOrder(QStringLiteral("10"), QString());
    auto page = Open();
    page->tblOrder().Edit();
    page->tblOrder().FieldByName(QStringLiteral("add_info")).SetAsString(QStringLiteral("Изменение срока"));
    page->tblOrder().Post();
    page->OrderDocBasesFrame->AddRecordWithKeys();
    TKVBBatchQuery& bases = page->DocBases();
    bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
    bases.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("Д-1"));
    bases.Post();
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    EXPECT_FALSE(page->IsModified());
    page.reset();
    EXPECT_EQ(Column(QStringLiteral("select add_info from order530 where doc_id = %1").arg(docId)),
              QStringLiteral("Изменение срока"));
    EXPECT_EQ(Column(QStringLiteral("select kvb_code || '/' || ddoc_num from order_doc_bases where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("DOG/Д-1"));
    EXPECT_EQ(Open()->DocBases().RecordCount(), 1);
}

} // namespace
