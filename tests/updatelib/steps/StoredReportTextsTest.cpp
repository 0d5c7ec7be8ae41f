// The stored selects that the workstation runs for the owner list's report
// files (its header, shareholders, codes and securities) and for order 18/Y (XML18Y_v1,
// report18y_1), run as the workstation runs them on a finished database: the
// encumbrance details come from ol_block_type, and the securities lines of an
// order carry their depo account and section.
#include "ChainStepTest.h"

#include <QRegularExpression>
#include <QSet>

namespace {

class StoredReportTextsTest : public ChainStepTest<181>
{
protected:
    // The stored text with its place-holders filled: the document id for
    // "%0:d" and "%d", the signer's name and position for '%s'.
    QString filledText(const QString& sqlId, int docId) const
    {
        QString sql = text(QStringLiteral("select sql_str from sqls where sql_id = '%1'").arg(sqlId));
        return sql.replace(QLatin1String("%0:d"), QString::number(docId))
            .replace(QLatin1String("%d"), QString::number(docId))
            .replace(QLatin1String("'%s'"), QLatin1String("'x'"));
    }

    // The rows of the stored text, each as its columns joined by '|' (an
    // empty text for NULL), the rows joined by ';' in the order given.
    QString rowsOf(const QString& sqlId, int docId, const QStringList& columns, const QString& order) const
    {
        QStringList values;
        for (const QString& c : columns)
            values << QStringLiteral("coalesce(t.%1::text, '')").arg(c);
        return text(QStringLiteral("select string_agg(concat_ws('|', %1), ';' order by %2) from (%3) t")
                        .arg(values.join(QLatin1String(", ")), order, filledText(sqlId, docId)));
    }

    // An owner list (document 7001) with one shareholder and one balance of
    // 100 securities: 40 of them pledged (an encumbrance with its pledgee's
    // details, identity document and e-mail), 10 frozen, and 5 blocked by an
    // encumbrance whose details were never given.
    void ownerListWithEncumbrances()
    {
        Exec(QStringLiteral("insert into documents (doc_id) values (7001)"));
        Exec(QStringLiteral("insert into ol_order62 (doc_id) values (7001)"));
        Exec(QStringLiteral("insert into ol_register_list (doc_id, ol_register_id) values (7001, 1)"));
        Exec(QStringLiteral("insert into ol_shareholders (ol_register_id, ol_shareholder_id) values (1, 11)"));
        Exec(QStringLiteral("insert into ol_sec_balances (ol_shareholder_id, ol_sec_balance_id, proprietary_security_code, "
                            "total_quantity) values (11, 21, 'SEC1', 100)"));
        Exec(QStringLiteral("insert into ol_blocked (ol_sec_balance_id, ol_blocked_id, blocked_category, blocked_quantity, "
                            "order_reg_num) values (21, 31, 'PLG', 40, 'R-31'), (21, 32, 'FRZ', 10, 'R-32'), "
                            "(21, 33, 'BLK', 5, 'R-33')"));
        Exec(QStringLiteral("insert into ol_block_type (ol_blocked_id, ol_block_type_id, block_type_code, "
                            "block_type_narrative, person_name, organization) values (31, 41, 'PLDG', 'Залог', "
                            "'Залогодержатель', 'ОРГ'), (32, 42, 'ARST', 'Арест', null, null)"));
        Exec(QStringLiteral("insert into pg_ident_docs (ol_blocked_id, ident_doc_id, doc_id, id_type, narrative) values "
                            "(41, 1, 'ID-9', 'OTHR', 'паспорт')"));
        Exec(QStringLiteral("insert into pg_emails (ol_blocked_id, email_id, email) values (41, 1, 'pledgee@example.ru')"));
    }
};

TEST_F(StoredReportTextsTest, OwnerListSecuritiesQueriesReadTheEncumbranceDetailsOfTheirOwnTable)
{
    ownerListWithEncumbrances();
    // The balance, then the encumbrances: the frozen one of record type 3, the
    // one without details still with its quantity and registration number.
    const QString pledgeeDetails = QStringLiteral("PLDG|Залог|Залогодержатель|ОРГ|Идентификатор лица: ID-9\nТип "
                                                  "идентификатора: OTHR- паспорт\n|pledgee@example.ru\n");
    const QStringList detailColumns = {QStringLiteral("rec_type"),     QStringLiteral("units"),
                                       QStringLiteral("block_type"),   QStringLiteral("bl_type_narr"),
                                       QStringLiteral("pledgee_name"), QStringLiteral("organization"),
                                       QStringLiteral("ident_doc"),    QStringLiteral("email")};
    struct Case
    {
        const char* sqlId;
        QStringList columns;
        QString rows;
    };
    const Case cases[] = {
        {"rep62_6_v1",
         {QStringLiteral("rec_type"), QStringLiteral("units"), QStringLiteral("add_units"), QStringLiteral("block_type"),
          QStringLiteral("in_doc_num"), QStringLiteral("sec_id")},
         QStringLiteral("1|100||||21;2|5|5||R-33|21;2|40|40|PLDG|R-31|21;3|10|10|ARST|R-32|21")},
        {"rep62_6_v2", detailColumns,
         QStringLiteral("1|100||||||;2|5||||||;2|40|") + pledgeeDetails + QStringLiteral(";3|10|ARST|Арест||||")},
        {"rep62_6_v3", detailColumns,
         QStringLiteral("1|100||||||;2|5||||||;2|40|") + pledgeeDetails + QStringLiteral(";3|10|ARST|Арест||||")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(QString::fromLatin1(c.sqlId), 7001, c.columns, QStringLiteral("t.rec_type, t.units::numeric")), c.rows)
            << c.sqlId;
}

TEST_F(StoredReportTextsTest, OwnerListSecuritiesQueriesKeepTheirReportFileAndTheirFormsOfTheEmptyColumns)
{
    // The third is the catalog's record, which the step linking it to
    // descriptor 503 writes: its file name as the catalog has it.
    EXPECT_EQ(Column(QStringLiteral("select sql_id || ' ' || description from sqls where sql_id like 'rep62_6_v%' order by 1")),
              QStringLiteral("rep62_6_v1 shhsecin.DBF,rep62_6_v2 shhsecin.DBF,rep62_6_v3 shhsecin.dbf"));
    // The third form types the balance rows' empty encumbrance columns; the
    // second gives them as plain empty strings.
    const QString v2 = text(QStringLiteral("select sql_str from sqls where sql_id = 'rep62_6_v2'"));
    const QString v3 = text(QStringLiteral("select sql_str from sqls where sql_id = 'rep62_6_v3'"));
    EXPECT_TRUE(v3.contains(QLatin1String("cast('' as varchar(4)) as BLOCK_TYPE")));
    EXPECT_TRUE(v2.contains(QLatin1String("'' as BLOCK_TYPE")));
    EXPECT_FALSE(v2.contains(QLatin1String("cast(''")));
    EXPECT_TRUE(v2.contains(QLatin1String("left join ol_block_type")));
}

// The owner list's header, shareholders and shareholder codes files of the
// first format (rep62_1_v1, rep62_2_v1) and the codes file of the third
// (rep62_4_v3) run on the finished database and give the columns their report
// files name, in their order, with the order's values.
TEST_F(StoredReportTextsTest, OwnerListReportFilesGiveTheColumnsTheirTablesName)
{
    ownerListWithEncumbrances();
    Exec(QStringLiteral("update documents set doc_num = 'N-62', doc_date = timestamp '2024-03-01 00:00:00' where "
                        "doc_id = 7001;"
                        "insert into orders (doc_id, order_desc_id, deposit_c, contrag_c) values (7001, 146, 'DEP', "
                        "'INI');"
                        "update ol_order62 set message_function = 'NEWM', account_code = 'ACC62' where doc_id = 7001;"
                        "update ol_shareholders set shareholder_code = 'SH-1', sh_dtl_code = 'SH-1-D', "
                        "shareholder_category = 'ADD', name = 'Владелец' where ol_shareholder_id = 11"));
    const auto columns = [&](const char* sqlId) {
        return text(QStringLiteral("select string_agg(k, ',') from (select json_object_keys(row_to_json(t)) k from "
                                   "(select * from (%1) q limit 1) t) x")
                        .arg(filledText(QLatin1String(sqlId), 7001)));
    };
    const struct
    {
        const char* sqlId;
        const char* file;
        const char* columns; // the first ones, in their order
        const char* values;  // some of them, as rowsOf gives them
        const char* valueColumns;
    } cases[] = {
        {"rep62_1_v1", "shhhdin.dbf",
         "doc_num,doc_date,ord_tp_id,ord_tp_nam,message_fu,mess_fnc_n,receiver_c,receiver_n,init_code,init_name,"
         "depo_acc_c,reg_dict_c,reg_dict_n,xml_ver,inquiry_no,inq_reg_no,inquiry_da,inq_reg_da,issuer_cod,issuer_nam,"
         "reference,fixing_dat,crp_tp_cod,crp_tp_nam,outer_refe,currency_c,sign_fio,sign_pos",
         "N-62|01.03.2024|62|NEWM|DEP|INI|ACC62|x", "doc_num,doc_date,ord_tp_id,message_fu,receiver_c,init_code,depo_acc_c,sign_fio"},
        {"rep62_2_v1", "shhlsin.dbf", "rec_id,add_info,action,shareholde,sharehold_,shareh_sch,account_id",
         "11|A|SH-1|Владелец", "rec_id,action,shareholde,name"},
        {"rep62_4_v3", "shhcodin.dbf", "rec_id,sh_add_id,sh_add_iss,sh_add_sch", "11|SH-1-D", "rec_id,sh_add_id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sqlId);
        EXPECT_EQ(text(QStringLiteral("select lower(description) from sqls where sql_id = '%1'").arg(QLatin1String(c.sqlId))),
                  QLatin1String(c.file));
        EXPECT_TRUE(columns(c.sqlId).startsWith(QLatin1String(c.columns))) << columns(c.sqlId).toStdString();
        EXPECT_EQ(rowsOf(QLatin1String(c.sqlId), 7001, QString::fromLatin1(c.valueColumns).split(QLatin1Char(',')),
                         QStringLiteral("1")),
                  QString::fromUtf8(c.values));
    }
    EXPECT_EQ(columns("rep62_2_v1").count(QLatin1Char(',')) + 1, 110);
}

// Every owner-list report statement the finished database holds runs over an
// order's owner list, names the report file it fills, and gives columns that
// file can take: names of letters, digits and underscores whose first ten
// characters, all a DBF field keeps, tell each from the others (else the
// export numbers one of them and the print form misses it).
TEST_F(StoredReportTextsTest, EveryOwnerListReportStatementRunsAndGivesColumnsItsFileCanTake)
{
    ownerListWithEncumbrances();
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c) values (7001, 503, 'DEP', 'INI')"));
    const QStringList ids =
        text(QStringLiteral("select string_agg(sql_id, ',' order by sql_id) from sqls where sql_id like 'rep62\\_%'"))
            .split(QLatin1Char(','));
    // Nine files of each of the three formats but the third's third, and the
    // individuals' registrations of the third.
    EXPECT_EQ(ids.size(), 27) << ids.join(QLatin1Char(',')).toStdString();
    const QRegularExpression fieldName(QStringLiteral("^[a-z][a-z0-9_]*$"));
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(text(QStringLiteral("select lower(description) from sqls where sql_id = '%1'").arg(id))
                        .endsWith(QLatin1String(".dbf")));
        const QString view = QStringLiteral("report_") + id;
        Exec(QStringLiteral("create temp view %1 as %2").arg(view, filledText(id, 7001)));
        EXPECT_NE(text(QStringLiteral("select count(*) from %1").arg(view)), QStringLiteral("<no row>"));
        const QStringList columns =
            text(QStringLiteral("select string_agg(column_name, ',' order by ordinal_position) from "
                                "information_schema.columns where table_name = '%1'")
                     .arg(view))
                .split(QLatin1Char(','));
        QSet<QString> seen;
        for (const QString& column : columns) {
            EXPECT_TRUE(fieldName.match(column).hasMatch()) << column.toStdString();
            EXPECT_FALSE(seen.contains(column.left(10))) << column.toStdString();
            seen.insert(column.left(10));
        }
    }
}

// The registration documents of the third format's individual shareholders
// (rep62_10_v3): those of a type the legal entities' dictionary names, in the
// columns of the legal entities' file; an identity document, a legal
// entity's registration and another document's are not its rows.
TEST_F(StoredReportTextsTest, IndividualShareholdersRegistrationsGiveTheColumnsOfTheRegistrationFile)
{
    ownerListWithEncumbrances();
    Exec(QStringLiteral(
        "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, display_order, in_use, "
        "schema_type, version) values ('LEGL', 'ОГИП', 'ОГИП', 'Свидетельство ИП', 1, 'Y', 'PARTAD', 'FRD_11_01'), "
        "('INDV', 'ПАСП', 'ПАСП', 'Паспорт', 1, 'Y', 'PARTAD', 'FRD_11_01');"
        "update ol_shareholders set individual_or_entity = 'INDV' where ol_shareholder_id = 11;"
        "insert into ol_shareholders (ol_register_id, ol_shareholder_id, individual_or_entity) values (1, 12, 'LEGL');"
        "insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_type_name, doc_num, "
        "doc_ser, doc_date, org) values "
        "(901, 11, 'O2', 'ОГИП', 'Свидетельство', '304770000000001', 'С', timestamp '2005-04-03 00:00:00', 'ИФНС 1'), "
        "(902, 11, 'O2', 'ПАСП', 'Паспорт', '123456', '45 01', null, 'ОВД'), "
        "(903, 11, 'O1', 'ОГИП', null, 'OTHER', null, null, null), "
        "(904, 12, 'O2', 'ОГИП', null, 'LEGAL', null, null, null)"));
    EXPECT_EQ(text(QStringLiteral("select description from sqls where sql_id = 'rep62_10_v3'")),
              QStringLiteral("shhindsv.dbf"));
    EXPECT_EQ(rowsOf(QStringLiteral("rep62_10_v3"), 7001,
                     QStringLiteral("rec_id,doc_type,doc_tp_nar,doc_tp_nam,reg_num,reg_doc_pa,date_of_in,reg_org").split(','),
                     QStringLiteral("t.reg_num")),
              QStringLiteral("11|ОГИП|Свидетельство|Свидетельство ИП|304770000000001|С|03.04.2005|ИФНС 1"));
}

TEST_F(StoredReportTextsTest, Order18YSelectsGiveEachSecuritiesLineWithItsAccountAndSection)
{
    Exec(QStringLiteral("insert into documents (doc_id) values (8001)"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c) values (8001, 512, 'DEP')"));
    Exec(QStringLiteral("insert into order18 (doc_id, deponent_c, con_code, obligation_type) values (8001, 'D1', 'C1', 'OB')"));
    Exec(QStringLiteral("insert into order_sec (doc_id, sec_dir, sec_code, quantity, depo_acc_c, section_code, "
                        "sec_exposure_num) values (8001, 'N', 'SEC1', '5', 'ACC1', 'SECT1', 'EXP1'), "
                        "(8001, 'N', 'SEC2', '7', 'ACC2', 'SECT2', 'EXP2')"));

    EXPECT_EQ(rowsOf(QStringLiteral("XML18Y_v1"), 8001,
                     QStringLiteral("id,order_t_id,deponent_c,sec_code,depo_acc_c,section_code,sec_exposure_num").split(','),
                     QStringLiteral("t.sec_code")),
              QStringLiteral("8001|18/Y|D1|SEC1|ACC1|SECT1|EXP1;8001|18/Y|D1|SEC2|ACC2|SECT2|EXP2"));
    EXPECT_EQ(rowsOf(QStringLiteral("report18y_1"), 8001,
                     QStringLiteral("id,sec_code,security_q,depo_acc,sect_code,exp_num,sign_fio").split(','),
                     QStringLiteral("t.sec_code")),
              QStringLiteral("8001|SEC1|5|ACC1|SECT1|EXP1|x;8001|SEC2|7|ACC2|SECT2|EXP2|x"));
}

} // namespace
