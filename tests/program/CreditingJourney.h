#pragma once

// The fixture of the crediting orders' journeys through InstallProgram(): the
// orders' journey with what an installation holds for the crediting orders
// and no update brings (the operations put in use with the users' right to
// them, the place of settlement, the sender, the security, the basis kind of
// the base documents and the kind of encumbrance), an order made as the
// program makes a new one, and the rows a saved order keeps.
#include "OrderJourney.h"

#include "editing/window/DescribedPage.h"

class CreditingJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* type : {"35", "35/2", "37"})
            PutInUse(QString::fromLatin1(type));
        // The receiver's depositor is the second of the orders' fixture, whose
        // account's kind is not given.
        Exec(QStringLiteral(
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use) values "
            "(35001, 'REG35', null, 'Регистратор «Восток»', 'Y');"
            "insert into contragents (person_code, short_name, name) values ('SND35', 'Отправитель', "
            "'ООО Отправитель') on conflict do nothing;"
            "insert into securities (security_c, short_name, dc, isactive, registrator_code) values "
            "('S35A', 'Бумага зачисления', 'KVB', 'Y', 'REG35');"
            "delete from partad_dicts where partad_dict_id in ('BASE', 'BLOK');"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
            "schema_type, version, fixed_name, base_kvb_code) values ('BASE', 'DOG', 'AGRE', 'Договор', 1, 'Y', "
            "'PARTAD', 'FRD_11_01', 'Y', 'N'), ('BLOK', 'PLDG', 'PLDG', 'Залог', 1, 'Y', 'PARTAD', 'FRD_11_01', "
            "null, null)"));
    }

    // The operation of the order type in use, with the users' right to it.
    void PutInUse(const QString& type)
    {
        Exec(QStringLiteral(
                 "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
                 "('%1', 'Поручение на зачисление ценных бумаг', 0, 'ORDER', 'Y') on conflict do nothing;"
                 "update order_codes set in_use = 'Y' where order_type_id = '%1';"
                 "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '%1', null) "
                 "on conflict do nothing;"
                 "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                 "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and "
                 "r.doc_type = 'ORDER' and r.order_type_id = '%1' and not exists (select from s_users_doc_rights x "
                 "where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
                 "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) select "
                 "c.doc_category_id, r.rec_id from doc_categories c, doc_type_code_reference r where c.code = "
                 "'kvbOrders' and r.doc_type = 'ORDER' and r.order_type_id = '%1' and not exists (select from "
                 "doc_category_doc_type_codes x where x.doc_category_id = c.doc_category_id and "
                 "x.doc_type_code_rec_id = r.rec_id)")
                 .arg(type));
    }

    // An order of the descriptor, made as the program makes a new one (the
    // new-order dialog leaves order 35 and 37 out); its document id.
    int AddOrder(int descriptor, const QString& number)
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'ORDER', "
                                              "'%1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id")
                                   .arg(number))
                            .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "execute_dt, expirat_dt) values (%1, %2, 'KVB000000000', '%3', '%4', current_date, "
                            "current_date, current_date + 30)")
                 .arg(doc)
                 .arg(descriptor)
                 .arg(kJourneyOwnCode, number));
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' "
                            "from s_users where user_code = lower('%2')")
                 .arg(doc)
                 .arg(GetWindowsUserName()));
        return doc;
    }

    // The newest active descriptor of the order type.
    int ActiveDescriptor(const QString& type)
    {
        return Scalar(QStringLiteral("select order_desc_id from order_descriptors where order_type_id = '%1' and "
                                     "isactive = 'Y' order by order_desc_id desc limit 1")
                          .arg(type))
            .toInt();
    }

    // The page of the class in the edit window, its tab made current.
    template <class Page>
    static Page* ShownPage(TfrmEditOrder& edit)
    {
        auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        auto* page = edit.findChild<Page*>();
        if (!tabs || !page)
            return nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                tabs->setCurrentIndex(i);
        QApplication::processEvents();
        return page;
    }

    // The body, the sender's and receiver's codes, the bases and the encumbrances of a saved order, one text.
    static QString Stored(int docId)
    {
        return QStringLiteral(
                   "select concat_ws('/', b.deponent_c, b.dep_acc_c, b.sec_c, b.reestr_cod, b.sender_cod, b.full_name, "
                   "b.sr_acc_c, b.security_c, b.security_q, b.promise_ch, (select string_agg(d.kvb_code || ':' || "
                   "d.ddoc_num || ':' || to_char(d.ddoc_date, 'YYYY-MM-DD'), ',' order by d.ddoc_num) from "
                   "order_doc_bases d where d.doc_id = b.doc_id), (select string_agg(e.encum_code, ',' "
                   "order by e.encum_id) from encumbrances e where e.doc_id = b.doc_id)) from order35 b where b.doc_id = %1")
            .arg(docId);
    }
};
