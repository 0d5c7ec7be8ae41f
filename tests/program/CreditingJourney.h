#pragma once

// The fixture of the crediting orders' journeys through InstallProgram(): the
// orders' journey with what an installation holds for the crediting orders
// and no update brings (the operations put in use with the users' right to
// them, the place of settlement, the sender, the security, the basis kind of
// the base documents and the kind of encumbrance), and the rows a saved order
// keeps.
#include "OrderJourney.h"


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
