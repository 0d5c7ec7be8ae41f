/*
 * Fills the test database with one large owner-list document, writes it through the owner-list
 * file writer, and turns the stored rows and the written file into text that tests can compare.
 * MakeList inserts the tree from parent to child and hands back the keys in a TList;
 * KeepWhatTheFileCarries then changes that tree to what can survive a trip through the file.
 * Snapshot prints a document's rows without keys, so a document and its reloaded copy can be held
 * against each other. Written gives the file's text, and the SchemaFault family checks text or a
 * file against the schema stored in the database. The file helpers share one temporary directory
 * and fixed file names in it.
 */
#pragma once

// Owner lists made by the tests for the owner-list file's blocks: one
// document with an account holder and one register list of every kind of
// shareholder the file carries.
#include "../ownerlists/OwnerListModelSupport.h"

#include "core/text/CodePages.h"
#include "ownerlists/unloader/Order62Versions.h"
#include "ownerlists/unloader/RegisterOfShareholders.h"
#include "xml/XMLDocHelper.h"
#include "xml/XsdValidation.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <initializer_list>
#include <utility>

class OwnerListFileTest : public OwnerListModelTest
{
protected:
    using TColumns = std::initializer_list<std::pair<const char*, QVariant>>;

    // A bound insert of the columns; the new row's key value is given in them.
    void Insert(const QString& table, TColumns columns)
    {
        // Names and marks grow in the same loop, so the nth name always meets the nth mark:
        // columns doc_id and doc_num give "(doc_id,doc_num) values (?,?)". Table and column names
        // go into the statement as they are, and just the values are bound.
        QStringList names;
        QStringList marks;
        for (const auto& column : columns) {
            names << QLatin1String(column.first);
            marks << QStringLiteral("?");
        }
        QSqlQuery query(db());
        // ASSERT leaves only the function it stands in and needs a void one, which is why Insert
        // returns nothing. After a failed insert the test is marked failed, but MakeList still
        // goes on to its next rows, so the first message is the one to read.
        ASSERT_TRUE(query.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            << query.lastError().text().toStdString();
        // Values are bound by position, so this loop must walk the columns in the same order as
        // the loop that built the names.
        for (const auto& column : columns)
            query.addBindValue(column.second);
        ASSERT_TRUE(query.exec()) << table.toStdString() << ": " << query.lastError().text().toStdString();
    }

    int Id(const QString& table, const QString& key) { return NextId(table, key); }

    // A code of the PARTAD dictionary of a version the owner list reads.
    void AddDictionaryCode(const QString& dictionary, const QString& code)
    {
        // The same text fills the codes, the display value and the name, so a result shows the
        // same text whichever of these columns a reader takes. The code is found only under the
        // given dictionary, schema type and version.
        Insert(QStringLiteral("partad_dicts"),
               {{"partad_dict_id", dictionary}, {"kvb_code", code}, {"partad_code", code}, {"display_value", code},
                {"partad_name", code}, {"display_order", 1}, {"in_use", "Y"}, {"schema_type", "PARTAD"},
                {"version", "FCDR_12_02"}, {"fixed_name", "Y"}, {"base_kvb_code", "N"}});
    }

    // The first moment of the day in the local time zone, normally midnight: Day(2024, 1, 15) is
    // bound as 2024-01-15 00:00.
    static QDateTime Day(int year, int month, int day) { return QDate(year, month, day).startOfDay(); }

    // The keys and codes a test needs to find MakeList's rows again. Zero means that no row has
    // been made yet.
    struct TList
    {
        // Key of the ol_order62 row, and also the person_id of the account holder's rows, which
        // are marked "O1".
        int doc = 0;
        // This and the next three are keys of ol_shareholders, all in the one register list; rows
        // belonging to them in the person tables are marked "O2".
        int legal = 0;
        int individual = 0;
        int other = 0;
        int removed = 0;
        // A document type registered under the dictionary INDV; leglCode is its counterpart under
        // LEGL. A registration document's type thus tells which dictionary knows it.
        QString indvCode;
        QString leglCode;
    };

    // The document: an order 62 of account 12345 section S01 whose account
    // holder is a legal entity with an extra code and a document; one "ADD"
    // register list with a legal entity (two registration documents, an
    // extra code, a phone, a zero balance with a blocked row and a balance
    // with blocked, frozen and storage-place rows, the blocked one a COLI
    // with its pledgee), an individual of type "INDV" (a document of each
    // dictionary and one of neither), one of type "INBM", and a removed
    // shareholder.
    TList MakeList(const QString& sectionCode = QStringLiteral("S01"))
    {
        TList t;
        // These literals are repeated in KeepWhatTheFileCarries, which looks for the document
        // number "D-TLGL", made from "D-" and leglCode. Changing a code here means changing it
        // there too.
        t.indvCode = QStringLiteral("TIND");
        t.leglCode = QStringLiteral("TLGL");
        AddDictionaryCode(QStringLiteral("INDV"), t.indvCode);
        AddDictionaryCode(QStringLiteral("LEGL"), t.leglCode);
        t.doc = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"), QStringLiteral("N-62"));
        // The issuer's name and add_info hold "&" and "<", which must leave as "&amp;" and "&lt;"
        // or the file would not be well-formed XML. The Cyrillic values also have to pass through
        // the file's ANSI code page and back.
        Insert(QStringLiteral("ol_order62"),
               {{"doc_id", t.doc}, {"out_doc_num", "OUT-1"}, {"in_doc_num", "IN-1"}, {"out_doc_date", Day(2024, 2, 1)},
                {"issuer_code", "ISS1"}, {"issuer_scheme_name", "NDC"}, {"issuer_name", "Эмитент & Ко"},
                {"account_code", "12345"}, {"account_type", "02"}, {"section_code", sectionCode},
                {"owner_code", "OWN1"}, {"owner_name", "Держатель"}, {"owner_ogrn", "1027700000001"},
                {"country", "RU"}, {"index", "101000"}, {"address", "Москва"}, {"individual_or_entity", "LEGL"},
                {"corporate_action_code", "DVCA"}, {"corporate_action_reference", "CA-1"},
                {"record_date", Day(2024, 1, 15)}, {"message_function", "NEWM"}, {"add_info", "A & B < C"}});
        // ol_codes, person_reg_docs, phones and bank_props serve several kinds of owner, and
        // person_type says which table person_id points into: "O1" is the document, "O2" a
        // shareholder, "PL" an ol_block_type row. With the wrong mark a row belongs to nobody in
        // this tree, and Snapshot does not print it.
        Insert(QStringLiteral("ol_codes"), {{"ol_codes_id", Id("ol_codes", "ol_codes_id")}, {"person_id", t.doc},
                                            {"person_type", "O1"}, {"id", "OWN-X"}, {"scheme_name", "INN"}});
        Insert(QStringLiteral("person_reg_docs"),
               {{"person_reg_doc_id", Id("person_reg_docs", "person_reg_doc_id")}, {"person_id", t.doc},
                {"person_type", "O1"}, {"doc_type", t.leglCode}, {"doc_num", "H-1"}});
        // Taken before the insert and kept, because the four shareholders below refer to the list
        // by this key.
        const int list = Id("ol_register_list", "ol_register_id");
        Insert(QStringLiteral("ol_register_list"),
               {{"ol_register_id", list}, {"doc_id", t.doc}, {"register_list_category", "ADD"}});

        // Parent of the rows that follow, which reach it in two ways: documents, codes, phones and
        // bank requisites by person_id with "O2", the tax exemption and the balances by
        // ol_shareholder_id.
        t.legal = Id("ol_shareholders", "ol_shareholder_id");
        Insert(QStringLiteral("ol_shareholders"),
               {{"ol_shareholder_id", t.legal}, {"ol_register_id", list}, {"shareholder_category", "ADD"},
                {"shareholder_code", "SH-L"}, {"sh_scheme_name", "NDC"}, {"account_code", "A-L"}, {"account_type", "01"},
                {"sh_dtl_code", "SH-L"}, {"name", "ООО \"Ромашка\""}, {"ogrn", "1027700000002"}, {"country", "RU"},
                {"index", "190000"}, {"address", "СПб"}, {"individual_or_entity", "LEGL"}, {"inn", "7700000001"},
                {"kpp", "770001001"}, {"post_name", "Почта"}, {"post_country", "RU"}, {"email", "a@b.ru"},
                {"tax_status_code", "01"}, {"tax_exempt_indicator", "Y"}, {"pay_name", "Получатель"},
                {"pay_account_code", "40702810000000000001"}, {"bank_name", "Банк"}, {"ruic", "044525000"},
                {"payment_from_nominee", "N"}, {"authorization_info", "Доверенность"}});
        // Two documents that differ in nothing but their number, so a lost or doubled one shows in
        // Snapshot as a missing or repeated line.
        for (const char* number : {"R-1", "R-2"})
            Insert(QStringLiteral("person_reg_docs"),
                   {{"person_reg_doc_id", Id("person_reg_docs", "person_reg_doc_id")}, {"person_id", t.legal},
                    {"person_type", "O2"}, {"doc_type", t.leglCode}, {"doc_type_name", "Свидетельство"},
                    {"doc_num", number}, {"doc_date", Day(2001, 5, 7)}, {"org", "ИФНС"}});
        // This code has an issuer and no scheme name, while the account holder's code above has a
        // scheme name and no issuer, so the list holds both forms.
        Insert(QStringLiteral("ol_codes"), {{"ol_codes_id", Id("ol_codes", "ol_codes_id")}, {"person_id", t.legal},
                                            {"person_type", "O2"}, {"id", "SH-L-2"}, {"issuer", "NDC"}});
        Insert(QStringLiteral("phones"), {{"phone_id", Id("phones", "phone_id")}, {"person_id", t.legal},
                                          {"person_type", "O2"}, {"phone_type", "TEL"}, {"phone_num", "+7 495 000-00-00"}});
        Insert(QStringLiteral("ol_tax_exempts"),
               {{"ol_tax_exempt_id", Id("ol_tax_exempts", "ol_tax_exempt_id")}, {"ol_shareholder_id", t.legal},
                {"tax_document_type_code", "TX1"}, {"narrative", "Льгота"}, {"comment", "до 2025"}});
        // The currency here is the one KeepWhatTheFileCarries later sets on the document; the two
        // "USD" must stay the same.
        Insert(QStringLiteral("bank_props"),
               {{"bank_prop_id", Id("bank_props", "bank_prop_id")}, {"person_id", t.legal}, {"person_type", "O2"},
                {"proper_cod", ""}, {"person_code", ""}, {"prop_curr", "C"}, {"currency_c", "USD"},
                {"ow_acc", "ACC-USD"}, {"ow_swift", "SWIFTXXX"}, {"bp_add_info", "info"}});
        // The total is zero, yet a blocked row of 5 hangs on it. Whoever removes the balance has
        // to remove that row as well, as KeepWhatTheFileCarries does.
        const int zero = Id("ol_sec_balances", "ol_sec_balance_id");
        Insert(QStringLiteral("ol_sec_balances"),
               {{"ol_sec_balance_id", zero}, {"ol_shareholder_id", t.legal}, {"proprietary_security_code", "ZERO"},
                {"total_quantity", "0"}});
        Insert(QStringLiteral("ol_blocked"), {{"ol_blocked_id", Id("ol_blocked", "ol_blocked_id")},
                                              {"ol_sec_balance_id", zero}, {"blocked_category", "BLK"},
                                              {"blocked_quantity", "5"}});
        // The quantity has a decimal part and, in columns of its own, the fraction 1/3, which no
        // decimal could hold exactly. Quantities and the nominal value are bound as text, so no
        // binary floating point comes between. The three blocked rows below take 10, 3 and 4 of
        // the 100.25, in all 17 besides the fraction 2/7.
        const int balance = Id("ol_sec_balances", "ol_sec_balance_id");
        Insert(QStringLiteral("ol_sec_balances"),
               {{"ol_sec_balance_id", balance}, {"ol_shareholder_id", t.legal}, {"security_classification", "ESVU"},
                {"security_type", "Акция"}, {"nominal_curency", "RUB"}, {"nominal_value", "1.5"},
                {"state_reg_num", "1-01-00001-A"}, {"state_reg_date", Day(2000, 1, 2)}, {"ISIN_identifier", "RU0000000001"},
                {"proprietary_security_code", "SEC1"}, {"ps_scheme_name", "NDC"}, {"total_quantity", "100.25"},
                {"fraction_numerator", 1}, {"fraction_denominator", 3}});
        const int blocked = Id("ol_blocked", "ol_blocked_id");
        Insert(QStringLiteral("ol_blocked"), {{"ol_blocked_id", blocked}, {"ol_sec_balance_id", balance},
                                              {"blocked_category", "BLK"}, {"blocked_quantity", "10"},
                                              {"fraction_numerator", 2}, {"fraction_denominator", 7}});
        // The pledgee's rows below hang on this key and not on that of the blocked row, so it is
        // kept in a variable of its own.
        const int blockType = Id("ol_block_type", "ol_block_type_id");
        Insert(QStringLiteral("ol_block_type"),
               {{"ol_block_type_id", blockType}, {"ol_blocked_id", blocked}, {"block_type_code", "COLI"},
                {"block_type_narrative", "Залог"}, {"restrictions", "Без права голоса"}, {"code", "PL-ACC"},
                {"organization", "NDC"}, {"person_name", "Залогодержатель"}, {"country", "RU"},
                {"postal_index", "123000"}, {"address", "Москва, 1"}});
        // Here and in pg_emails the column ol_blocked_id holds the key of the ol_block_type row,
        // in spite of its name. Snapshot looks these rows up the same way; the key of the
        // ol_blocked row would make them vanish from it.
        Insert(QStringLiteral("pg_ident_docs"), {{"ident_doc_id", Id("pg_ident_docs", "ident_doc_id")},
                                                 {"ol_blocked_id", blockType}, {"doc_id", "PD-1"}, {"id_type", "OGRN"},
                                                 {"narrative", "ОГРН"}});
        Insert(QStringLiteral("phones"), {{"phone_id", Id("phones", "phone_id")}, {"person_id", blockType},
                                          {"person_type", "PL"}, {"phone_type", "FAX"}, {"phone_num", "123"}});
        Insert(QStringLiteral("pg_emails"), {{"email_id", Id("pg_emails", "email_id")}, {"ol_blocked_id", blockType},
                                             {"email", "pl@b.ru"}});
        // The frozen row is told by its order number and the storage-place row below by its
        // spb_code; neither has an ol_block_type row, so the chain down to a pledgee exists for
        // the "BLK" row alone.
        Insert(QStringLiteral("ol_blocked"), {{"ol_blocked_id", Id("ol_blocked", "ol_blocked_id")},
                                              {"ol_sec_balance_id", balance}, {"blocked_category", "FRZ"},
                                              {"blocked_quantity", "3"}, {"order_reg_num", "F-1"}});
        Insert(QStringLiteral("ol_blocked"), {{"ol_blocked_id", Id("ol_blocked", "ol_blocked_id")},
                                              {"ol_sec_balance_id", balance}, {"blocked_category", "SPB"},
                                              {"blocked_quantity", "4"}, {"spb_code", "VAULT"}});

        // Both flags hold a value other than Y and N. KeepWhatTheFileCarries turns the payment
        // flag "Z" into "Y" but leaves the tax flag "X" as it is.
        t.individual = Id("ol_shareholders", "ol_shareholder_id");
        Insert(QStringLiteral("ol_shareholders"),
               {{"ol_shareholder_id", t.individual}, {"ol_register_id", list}, {"shareholder_category", "ADD"},
                {"shareholder_code", "SH-I"}, {"sh_dtl_code", "SH-I"}, {"name", "Иванов И.И."},
                {"individual_or_entity", "INDV"}, {"individual_type", "INDV"}, {"birthday", Day(1980, 6, 30)},
                {"tax_exempt_indicator", "X"}, {"payment_from_nominee", "Z"}});
        // Gives the numbers D-TIND, D-TLGL and D-ZZZZ. The last type is not added to either
        // dictionary, and all three have a place, which KeepWhatTheFileCarries clears for D-TLGL.
        for (const QString& type : {t.indvCode, t.leglCode, QStringLiteral("ZZZZ")})
            Insert(QStringLiteral("person_reg_docs"),
                   {{"person_reg_doc_id", Id("person_reg_docs", "person_reg_doc_id")}, {"person_id", t.individual},
                    {"person_type", "O2"}, {"doc_type", type}, {"doc_num", "D-" + type}, {"doc_ser", "S"},
                    {"doc_date", Day(2010, 1, 1)}, {"org", "ОВД"}, {"doc_place", "Москва"}});
        t.other = Id("ol_shareholders", "ol_shareholder_id");
        Insert(QStringLiteral("ol_shareholders"),
               {{"ol_shareholder_id", t.other}, {"ol_register_id", list}, {"shareholder_category", "ADD"},
                {"shareholder_code", "SH-B"}, {"name", "Петров П.П."}, {"individual_or_entity", "INDV"},
                {"individual_type", "INBM"}, {"tax_exempt_indicator", "N"}});
        // Removal is marked on the shareholder and not on the list: this "DEL" row sits in the
        // same "ADD" register list as the others. It has a name so that a test can see what
        // becomes of it; KeepWhatTheFileCarries clears it.
        t.removed = Id("ol_shareholders", "ol_shareholder_id");
        Insert(QStringLiteral("ol_shareholders"),
               {{"ol_shareholder_id", t.removed}, {"ol_register_id", list}, {"shareholder_category", "DEL"},
                {"shareholder_code", "SH-D"}, {"sh_scheme_name", "NDC"}, {"sh_dtl_code", "SH-D"},
                {"sh_dtl_scheme_name", "NDC"}, {"name", "Удалённый"},
                {"individual_or_entity", "LEGL"}});
        Insert(QStringLiteral("person_reg_docs"),
               {{"person_reg_doc_id", Id("person_reg_docs", "person_reg_doc_id")}, {"person_id", t.removed},
                {"person_type", "O2"}, {"doc_type", t.leglCode}, {"doc_num", "R-D"}});
        return t;
    }

    // What the file does not carry goes from the list of MakeList: the zero
    // balance, the document of neither dictionary, the place of a
    // registration document, an individual's type "INDV", the identity-only
    // shareholder's name, a payment flag other than Y and N; the document
    // keeps the currency of its first currency requisites.
    void KeepWhatTheFileCarries(const TList& list)
    {
        // The blocked rows go first, since they are found through the zero balance and could not
        // be found once it is deleted. The statements that look for 'ZERO', 'ZZZZ' and 'D-TLGL'
        // name no document and so reach every list in the database; the last three updates touch
        // the given list alone. The section is set back to S01 whatever MakeList was given.
        Exec(QStringLiteral("delete from ol_blocked where ol_sec_balance_id in (select ol_sec_balance_id from "
                            "ol_sec_balances where proprietary_security_code = 'ZERO');"
                            "delete from ol_sec_balances where proprietary_security_code = 'ZERO';"
                            "delete from person_reg_docs where doc_type = 'ZZZZ';"
                            "update person_reg_docs set doc_place = null where doc_num = 'D-TLGL';"
                            "update ol_shareholders set individual_type = null, payment_from_nominee = 'Y' "
                            "where ol_shareholder_id = %1;"
                            "update ol_shareholders set name = null where ol_shareholder_id = %2;"
                            "update ol_order62 set corp_action_id = null, section_code = 'S01', currency_code = 'USD' "
                            "where doc_id = %3")
                 .arg(list.individual)
                 .arg(list.removed)
                 .arg(list.doc));
    }

    // Every row of the document's tree without its keys and links, one line
    // per row, in an order of their contents.
    QString Snapshot(int docId)
    {
        // Each subquery wraps the one before it, going from the document to its lists,
        // shareholders, balances, blocked rows and block types. A level without rows leaves all
        // levels below it empty, with no error.
        const QString lists = QStringLiteral("(select ol_register_id from ol_register_list where doc_id = %1)").arg(docId);
        const QString holders =
            QStringLiteral("(select ol_shareholder_id from ol_shareholders where ol_register_id in %1)").arg(lists);
        const QString balances =
            QStringLiteral("(select ol_sec_balance_id from ol_sec_balances where ol_shareholder_id in %1)").arg(holders);
        const QString blocked =
            QStringLiteral("(select ol_blocked_id from ol_blocked where ol_sec_balance_id in %1)").arg(balances);
        const QString types =
            QStringLiteral("(select ol_block_type_id from ol_block_type where ol_blocked_id in %1)").arg(blocked);
        // The mark and the key are tested together because the keys come from different tables and
        // may coincide: a phone of shareholder 7 must not be taken for one of document 7.
        const QString persons = QStringLiteral("((person_type = 'O2' and person_id in %1) or (person_type = 'O1' and "
                                               "person_id = %2) or (person_type = 'PL' and person_id in %3))")
                                    .arg(holders)
                                    .arg(docId)
                                    .arg(types);
        struct TPart
        {
            QString table;
            QString where;
            // Goes into the query after "to_jsonb(t) - ", so two keys are written with the minus
            // between them: "'phone_id' - 'person_id'" drops both columns.
            QString keys;
        };
        // The tables are printed in this fixed order. A new child table of the owner list needs a
        // line here, with its own key and its link among the keys, or a loss in it goes unnoticed.
        const TPart parts[] = {
            {QStringLiteral("ol_order62"), QStringLiteral("doc_id = %1").arg(docId), QStringLiteral("'doc_id'")},
            {QStringLiteral("ol_register_list"), QStringLiteral("doc_id = %1").arg(docId),
             QStringLiteral("'doc_id' - 'ol_register_id'")},
            {QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id in ") + holders,
             QStringLiteral("'ol_register_id' - 'ol_shareholder_id'")},
            {QStringLiteral("person_reg_docs"), persons, QStringLiteral("'person_reg_doc_id' - 'person_id'")},
            {QStringLiteral("ol_codes"), persons, QStringLiteral("'ol_codes_id' - 'person_id'")},
            {QStringLiteral("phones"), persons, QStringLiteral("'phone_id' - 'person_id'")},
            {QStringLiteral("bank_props"), persons, QStringLiteral("'bank_prop_id' - 'person_id'")},
            {QStringLiteral("ol_tax_exempts"), QStringLiteral("ol_shareholder_id in ") + holders,
             QStringLiteral("'ol_tax_exempt_id' - 'ol_shareholder_id'")},
            {QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id in ") + balances,
             QStringLiteral("'ol_sec_balance_id' - 'ol_shareholder_id'")},
            {QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id in ") + blocked,
             QStringLiteral("'ol_blocked_id' - 'ol_sec_balance_id'")},
            {QStringLiteral("ol_block_type"), QStringLiteral("ol_block_type_id in ") + types,
             QStringLiteral("'ol_block_type_id' - 'ol_blocked_id'")},
            {QStringLiteral("pg_ident_docs"), QStringLiteral("ol_blocked_id in ") + types,
             QStringLiteral("'ident_doc_id' - 'ol_blocked_id'")},
            {QStringLiteral("pg_emails"), QStringLiteral("ol_blocked_id in ") + types,
             QStringLiteral("'email_id' - 'ol_blocked_id'")},
        };
        QStringList lines;
        for (const TPart& part : parts) {
            // A row becomes one line such as "phones: {...}", with null columns shown too. Two
            // documents never share keys, so keys are dropped and the lines sorted by their text;
            // equal rows stay as repeated lines. What is compared is therefore the contents, not
            // the order of insertion or which parent a row hangs on.
            const QString rows = Column(QStringLiteral("select '%1: ' || (to_jsonb(t) - %2)::text from %1 t where %3 "
                                                       "order by 1")
                                            .arg(part.table, part.keys, part.where));
            lines << rows;
        }
        return lines.join(QLatin1Char('\n'));
    }

    // The file written for the document, as text, empty elements gone.
    QString Written(int docId, const char* versionText)
    {
        // The text has to be one the version lookup knows. EXPECT is used since ASSERT cannot
        // stand in a function that returns a value.
        const TOrder62FileVersion* version = Order62FileVersionOfText(QLatin1String(versionText));
        EXPECT_NE(version, nullptr);
        TDBOrder62 order(docId);
        // The name is the same for each call, so a test that wants two written files side by side
        // has to copy the first one away.
        const QString fileName = m_dir.filePath(QStringLiteral("file.xml"));
        WriteRegisterOfShareholdersFile(order, *version, fileName);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is in the ANSI code page, so its bytes are decoded before the text is compared
        // with Unicode strings.
        return Compact(AnsiToUnicode(file.readAll()));
    }

    // The text with the blanks the empty-element pass leaves between tags gone.
    // The first fault of the text, or of the file, against the orders'
    // schema as the database holds it (row 1 of XML_Schemas); empty when valid.
    QString SchemaFault(const QString& text)
    {
        TXMLDocHelper xml;
        xml.LoadFromString(text);
        return SchemaFault(xml);
    }
    QString SchemaFaultOfFile(const QString& fileName)
    {
        TXMLDocHelper xml;
        // With validation off, loading reports just faults of form; whether the contents fit is
        // then judged by the database's schema alone.
        xml.SetValidateOnParse(false);
        xml.LoadFromFile(fileName);
        EXPECT_EQ(xml.ParseError().ErrorCode, 0) << xml.ParseError().Reason.toStdString();
        return SchemaFault(xml);
    }
    QString SchemaFault(TXMLDocHelper& xml)
    {
        // Kept as bytes and written out as they came, so the schema's own encoding declaration
        // still holds for the file.
        const QByteArray schema = Scalar(QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = 1")).toByteArray();
        EXPECT_FALSE(schema.isEmpty());
        // CompileSchema takes a file name, hence the copy on disk. Opening it for writing empties
        // the copy left by an earlier call in the same test.
        const QString xsd = m_dir.filePath(QStringLiteral("orders.xsd"));
        QFile file(xsd);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(schema);
        // Closing flushes the buffer; without it the compiler could read a schema cut short.
        file.close();
        TXMLParseError error;
        const std::shared_ptr<const TCompiledSchema> compiled = CompileSchema(xsd, error);
        EXPECT_TRUE(compiled) << error.Reason.toStdString();
        // The test has failed by now; the compiler's reason is returned so that the caller does
        // not go on to validate with a null schema.
        if (!compiled)
            return error.Reason;
        const TXMLParseError fault = compiled->Validate(xml.Intf());
        return fault.ErrorCode == 0 ? QString() : fault.Reason;
    }

    // The text is taken by value, so the caller's string is left alone.
    static QString Compact(QString text)
    {
        // Matches blanks only when nothing else stands between two tags: a line break and indent
        // between "<a>" and "<b>" go, while "<a>x y</a>" keeps its blank. An element holding
        // nothing but blanks loses them as well.
        static const QRegularExpression blanks(QStringLiteral(">\\s+<"));
        return text.replace(blanks, QStringLiteral("><")).trimmed();
    }

    // A new document to load into; its id.
    int NewDocument() { return AddDocument(QStringLiteral("ORDER")); }

    // Holds file.xml and orders.xsd. A fixture object lives for one test and the directory is
    // deleted with it, so no file passes from one test to the next.
    QTemporaryDir m_dir;
};
