/*
 * Builds database fixtures for tests that unload a sale agreement to a file. A test first inserts
 * an agreement, which creates the registrar document, one agreement row and two requisites rows,
 * then hands the returned document id to the unloading helper and inspects the file at the path it
 * gets back. Two ids are in play: the inserted rows are keyed by the transit version, while
 * unloading takes the document id. Connection, directory and converter lookup come from the base
 * fixture.
 */
#pragma once

#include "ReestrTestSupport.h"

#include <QDir>

// Transit sale agreements on the chain's database: an agreement of either
// settlement kind with both sides and the requisites of the seller and the
// buyer, written by the converter of a class.
class SaleAgreementTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure raised inside the base set-up returns only from that function,
        // so the state has to be tested here before any further preparation is added below.
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }

    // A sale agreement of the descriptor and settlement kind with both sides,
    // their representatives and the requisites of the seller and the buyer;
    // its document id, its current transit version in version.
    int AddAgreement(int orderDescId, const QString& propCurr, int& version)
    {
        // This has to run first, because version is passed on as the tranzit_doc_id of every row
        // inserted below.
        const int doc = AddRegistrarDoc(orderDescId, 0, version);
        // The with_ columns describe the seller and the dep_ columns the buyer. Values are fixed
        // literals, not computed: 1500 at 83.25 gives 124875, while ammount and deal_price both
        // hold 124875.5. The additional text carries angle brackets, an ampersand and quotes,
        // which are reserved characters in XML. Only the version and propCurr are bound, in that
        // order.
        Bound(QStringLiteral(
                  "insert into tranzit_doc_agr_sell (tranzit_doc_id, agrement_code, prop_curr, file_id, agreed, "
                  "agreement_name, agreement_num, agreement_date, with_deponent_code, with_person, with_represent, "
                  "with_base_on, with_bp_code, dep_deponent_code, dep_represent, dep_base_on, security_code, quantity, "
                  "price, ammount, deal_price, currency_deal, currency_settle, value_date, with_deponent_name, "
                  "with_depo_acc_code, with_acc_ow_code, with_section_code, dep_deponent_name, dep_depo_acc_code, "
                  "dep_acc_ow_code, dep_section_code, add_info, dep_address, with_address, send_text_with_doc, "
                  "with_inn, dep_inn, with_deponent_fullname, dep_deponent_fullname, with_repr_inn, "
                  "with_repr_deponent_fullname, with_rep_deponent_name, with_rep_depo_acc_code, with_represent_code, "
                  "dep_rep_deponent_code, price_type, qty_type) values (?, '1134', ?, 77, 'Y', 'Купля-продажа акций', "
                  "'A-17', timestamp '2024-05-10 00:00:00', 'DEPO0001', 'Лицо', 'Иванов И. И.', 'Устав', 'BP-S', "
                  "'DEPO0002', 'Петров П. П.', 'Доверенность № 5', 'RU0009029540', 1500, 83.25, 124875.5, 124875.5, "
                  "'RUB', 'USD', timestamp '2024-05-20 00:00:00', 'ООО «Продавец»', 'ACC-S', 'OW-S', '00000000000000001', "
                  "'АО «Покупатель»', 'ACC-B', 'OW-B', '00000000000000002', 'Текст <важный> & \"в кавычках\"', "
                  "'Москва, ул. Тверская, д. 1', 'Санкт-Петербург', 'Y', '7700000001', '7800000002', "
                  "'Общество с ограниченной ответственностью «Продавец»', 'Акционерное общество «Покупатель»', "
                  "'7700000009', 'ООО «Брокер»', 'Брокер', 'ACC-R', 'REP01', 'DEPO0009', 'PRCT', 'SHTK')"),
              {version, propCurr});
        // The comparison ignores case but the row above keeps propCurr as passed, so "r" is stored
        // as "r" and still lands in this branch. Any other value, an empty one included, goes to
        // the else branch. Either way exactly one table gets an S row and a B row under the same
        // version; the S row is fuller and its proper_cod matches with_bp_code, BP-S, whereas the
        // B row leaves several columns null.
        if (propCurr.toUpper() == QLatin1String("R"))
            Bound(QStringLiteral("insert into trzt_agr_r_prop (tranzit_doc_id, seller_or_buyer, bank_name, bank_city, "
                                 "bank_bic, bank_corr, inn, pay_name, pay_accoun, addition, proper_cod) values "
                                 "(?, 'S', 'ПАО Сбербанк', 'Москва', '044525225', '30101810400000000225', '7707083893', "
                                 "'ООО «Продавец»', '40702810000000000001', 'НДС не облагается', 'BP-S'), "
                                 "(?, 'B', 'Банк ВТБ (ПАО)', 'Москва', '044525187', '30101810700000000187', null, "
                                 "'АО «Покупатель»', '40702810000000000002', null, null)"),
                  {version, version});
        else
            Bound(QStringLiteral("insert into trzt_agr_c_prop (tranzit_doc_id, seller_or_buyer, currency_c, ow_acc_n1, "
                                 "ow_acc_n2, ow_addr1, owner_inn, ow_acc, ow_swift, ow_bn_n1, ow_bn_a1, ow_b_swift, "
                                 "bank_acc_c, md_bn_n1, md_b_swift, proper_cod) values "
                                 "(?, 'S', 'USD', 'SELLER LLC', 'TRADING', 'MOSCOW', '7700000001', '40702840000000000001', "
                                 "'SELLRUMM', 'SBERBANK', 'MOSCOW', 'SABRRUMM', '30111840000000000001', 'CITIBANK NA', "
                                 "'CITIUS33', 'BP-S'), "
                                 "(?, 'B', 'USD', 'BUYER JSC', null, 'SAINT PETERSBURG', null, '40702840000000000002', "
                                 "null, 'VTB BANK', null, 'VTBRRUMM', null, null, null, null)"),
                  {version, version});
        return doc;
    }

    // The converter of the class writes the document into the file; its name.
    QString Unload(const QString& className, int doc, const QString& name)
    {
        // The path depends on name alone, so two unloads in one test need different names to keep
        // both results.
        const QString file = m_dir.file(name);
        // The path is returned without checking that a file was written; the calling test has to
        // verify that itself.
        Unloader(className)->UnloadToFile(doc, file, false);
        return file;
    }

};
