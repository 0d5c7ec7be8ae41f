/*
 * Seeds a database with one depositor's reference rows and an order, then opens that order's page
 * and collects what its checks report. SetUp writes the rows and obtains docId, StoreValidOrder
 * rewrites the order's body, Open builds a page on docId, and Check returns the reported texts.
 * The order's rows have to be stored before Open is called, since the page is opened on what docId
 * holds by then. Time is fixed, so date rules give the same answer on each run.
 */
#pragma once

// What the tests of the crediting orders' pages share: a depositor with an
// account and a section, securities of both settlement kinds, a place of
// settlement, an order in EDIT and its page opened as the edit window opens
// it, with the test's clock and message answers.
#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "pages/orders-operations/Order35Page.h"
#include "pages/orders-operations/Order35Pages.h"

#include "OrderPageTestSupport.h"

#include <memory>

// Cuts each report at its first " @", so "text @ edPrice" becomes "text"; a report without that
// mark is kept whole.
inline QStringList Texts_Order35PageTest(const QStringList& reported)
{
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    return texts;
}

class Order35PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked about here before any SQL is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T35DEP', 'Депонент', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'T35DEP');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T35DEP', 'MS0000000011', '00000000000000001', '10000001');"
            "insert into securities (security_c, short_name, dc, isactive, registrator_code) values "
            "('T35SEC', 'Бумага', 'KVB', 'Y', 'TREG'), ('T35FMQ', 'Бумага FMQ', 'KVB', 'Y', 'QX0006100000');"
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(935, 'TPLACE35', null, 'Место', 'Y') on conflict do nothing;"
            // The basis kind of the bases: a contract, its name fixed.
            "delete from partad_dicts where partad_dict_id = 'BASE';"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code) values ('BASE', 'DOG', 'AGRE', 'Договор', 1, 'Y', "
            "'PARTAD', 'FRD_11_01', 'Y', 'N')"));
        // The remaining helpers work on this one order, so it is added last, once its reference
        // rows exist.
        docId = AddEditOrder(422, QStringLiteral("35"));
    }

    // A whole order that passes: receiver, place, sender, security and one base dated today.
    void StoreValidOrder()
    {
        // The old rows are deleted first, so a test may call this repeatedly and start each time
        // from the same body. The base's key is ten times the order's: order 7 gets base 70.
        Exec(QStringLiteral(
                 "delete from encumbrances where doc_id = %1; delete from order_doc_bases where doc_id = %1;"
                 "delete from order35 where doc_id = %1;"
                 "insert into order35 (doc_id, deponent_c, dep_acc_c, sec_c, reestr_cod, sender_cod, full_name, "
                 "sr_acc_c, security_c, security_q, oper_mark, reciv_payment, promise_ch, add_info) values "
                 "(%1, 'T35DEP', 'MS0000000011', '00000000000000001', 'TPLACE35', 'SND1', 'Отправитель', '01', "
                 "'T35SEC', 10, 'N', 'N', ' ', 'сделка');"
                 "insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, doc_name, ddoc_num, "
                 "ddoc_date) values (%2, %1, 'DOG', 'AGRE', 'Договор', '1', timestamp '2026-12-16')")
                 .arg(docId)
                 .arg(docId * 10));
    }

    template <class Page = TfrmOrder35View10>
    std::unique_ptr<Page> Open(const QString& id = QStringLiteral("35_10"))
    {
        // The parameters are filled before the page receives their address and opens. The page
        // keeps a pointer to the fixture's own store, so it must not outlive the fixture.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("OrderType"), QStringLiteral("35"));
        auto page = std::make_unique<Page>(Order35Description(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TfrmOrder35BaseView4& page)
    {
        // The checker is shared, so a new round is begun before the page adds its results.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Texts_Order35PageTest(Reported());
    }

    int docId = 0;
    TParamStore params;
    // A document dated 2026-12-16 is of today by this clock, and one dated 2026-12-17 is in the
    // future.
    ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    // Declared after the clock it refers to: members are destroyed in reverse order, so the scope
    // ends while its clock still exists. The message service and its scope follow the same order.
    ScopedClock clockScope{clock};
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

