/*
 * Fills the summary columns that the order list shows, taking them from the tables that belong to
 * each order type. FillFields looks up the type of the document, finds the first filler whose type
 * list holds it and runs that filler. A typical filler clears the shared record FAddColsRec, fills
 * it from its own queries and hands it to UpdateFields, which writes the row in orders. Most types
 * are described as data in TableFillers, and the others have a class of their own. Because the
 * record and the document id live in the filler between these steps, a mutex admits one run at a
 * time.
 */
#include "documents/orderlist/FillOrdersFields.h"

#include <QDate>
#include <QDateTime>

namespace {

// These two texts end up in depz_with. The definitions hold pointers to them, so they must stay
// objects that live as long as the definition table.
const QString kDebit = QStringLiteral("Списание");
const QString kCredit = QStringLiteral("Зачисление");

// Names a target column as data, so that a definition can pair it with a source field.
enum TCol { cDepo, cSec, cDepz, cContr, cBase, cSCC, cName, cDet };

// Turns a TCol into the matching member of the record, by reference, so the caller assigns
// straight into it.
QString& Column(TAddColumns& c, TCol col)
{
    switch (col) {
    case cDepo: return c.DepoAccCode;
    case cSec: return c.SecCode;
    case cDepz: return c.DepzWith;
    case cContr: return c.Contragent;
    case cBase: return c.Base;
    case cSCC: return c.SecCodeCount;
    case cName: return c.SecurName;
    // Leaves the switch for the return below it. A new enumerator without a case of its own would
    // take the same way and land in Detalisation.
    case cDet: break;
    }
    return c.Detalisation;
}

// Puts the document id in place of %1; being a number it needs no quoting. Question marks are left
// as they are, so a statement can carry the id in its text and still bind other values.
QString Sql(const char* text, int docId)
{
    return QString::fromUtf8(text).arg(docId);
}

// The values of one field over all rows.
QStringList Values(const std::vector<TFillerRow>& rows, const QString& field)
{
    // Empty values are kept here, one entry per row; JoinNonEmpty drops them later.
    QStringList values;
    for (const TFillerRow& row : rows)
        values << row.Text(field);
    return values;
}

// A security with its quantity: "code quantity шт.".
QString CodeWithQuantity(const TFillerRow& row)
{
    return row.Text(QStringLiteral("security_c")) + QLatin1Char(' ') + row.Text(QStringLiteral("security_q")) +
           QStringLiteral(" шт.");
}

void CopyStatus(IOrderListQueries& q, int docId)
{
    // Takes a snapshot of the present status. A second run replaces the earlier snapshot with
    // whatever the status is by then.
    q.Execute(QStringLiteral("update orders set ord_stat_initial = ord_stat where doc_id = ? "), {docId});
}

// A filler that differs from the others only in its statement, the fields it
// copies and the direction it writes.
struct TTableFillerDef
{
    // Serves as the filler's name and as the key by which Def finds the definition. The
    // definitions below are filled by position, so moving a member or inserting one in the middle
    // shifts the meaning of their trailing values.
    const char* className;
    // Each type stands in its own square brackets, for example "[35][35/1][37]", because
    // ItsMyOrder searches for the bracketed text.
    const char* types;
    const char* sql; // %1: the document id
    // Pairs of target column and source field, copied from the first row of the statement.
    std::vector<std::pair<TCol, const char*>> fields;
    // The second entry is the switch: while it is null, Base is not built by FillBase. The first
    // may be null by itself, which means no leading text.
    const char* base[3] = {nullptr, nullptr, nullptr}; // FillBase(text, number, date) fields
    // Null leaves the direction column empty.
    const QString* direction = nullptr;
    // Takes SecCodeCount and SecurName from order_sec instead of the type's own table, replacing
    // what the field pairs put there.
    bool securities = false;
    bool statusCopy = false;
    bool quantityCodes = false;            // SecCodeCount = security_c + " " + security_q + " шт."
    const char* contragentFallback = nullptr; // the field used when the counterparty is empty
    const char* after = nullptr;           // a statement run after the update, %1 the document id
};

class TTableFieldFiller : public TCustomOrdersFieldFiller
{
public:
    explicit TTableFieldFiller(const TTableFillerDef& def)
        : TCustomOrdersFieldFiller(QString::fromLatin1(def.className), QString::fromLatin1(def.types)), m_def(def)
    {
    }

    void FillField(IOrderListQueries& q, int docId) override
    {
        // Has to come first: it stores the document id that the two update methods use and empties
        // the record, which still holds the values of the previous order.
        TCustomOrdersFieldFiller::FillField(q, docId);
        const std::vector<TFillerRow> rows = q.Select(Sql(m_def.sql, docId));
        // Without a row the record stays empty and the update still runs, so old values in orders
        // are blanked rather than kept.
        if (!rows.empty()) {
            const TFillerRow& row = rows.front();
            for (const auto& [col, field] : m_def.fields)
                Column(FAddColsRec, col) = row.Text(QString::fromLatin1(field));
            // Tested after the copying, since it depends on the result: types 35, 35/1 and 37 take
            // full_name, and sender_cod when full_name is empty.
            if (m_def.contragentFallback && FAddColsRec.Contragent.isEmpty())
                FAddColsRec.Contragent = row.Text(QString::fromLatin1(m_def.contragentFallback));
            if (m_def.base[1])
                FAddColsRec.Base = FillBase(m_def.base[0] ? row.Text(QString::fromLatin1(m_def.base[0])) : QString(),
                                            row.Text(QString::fromLatin1(m_def.base[1])),
                                            row.Text(QString::fromLatin1(m_def.base[2])));
            if (m_def.direction)
                FAddColsRec.DepzWith = *m_def.direction;
            if (m_def.quantityCodes)
                FAddColsRec.SecCodeCount = CodeWithQuantity(row);
        }
        // Stands outside the row check because order_sec is read by document id and does not
        // depend on the type's own table.
        if (m_def.securities)
            UpdateSecurityFields(q);
        UpdateFields(q);
        // Runs whether or not the statement gave a row; the condition on the order is in the
        // statement itself.
        if (m_def.after)
            q.Execute(Sql(m_def.after, docId));
        if (m_def.statusCopy)
            CopyStatus(q, docId);
    }

private:
    // A reference, not a copy: the definition must outlive the filler. Def hands out elements of a
    // static vector, which meets this; a temporary would not.
    const TTableFillerDef& m_def;
};

// order10 keeps no counterparty text of its own for type 11: the column "garb"
// stands empty, so that the family's statement runs.
const char kOrder10Sql[] =
    "select dep_acc_c, sec_c, corr_code, loro_acc_c, loro_sec_c, cor_acc_c, cor_sec_c, cast(null as varchar) as garb, base_on, based_numb, "
    "based_date, p.short_name, p1.short_name as dep_short_name from (order10 o10 left outer join persons p on "
    "o10.corr_code = p.person_code) left outer join persons p1 on o10.deponent_c = p1.person_code where doc_id = %1 ";
// One statement for three definitions, which differ in what they pick from the row: the dep_
// account and section, the cor_ pair, or neither.
const char kOrder170Sql[] =
    "select dep_acc_c, sec_c, cor_acc_c, cor_sec_c, base_on, con_code, p.short_name, pay_sum from order170 o170 left "
    "outer join persons p on o170.con_code = p.person_code where doc_id = %1 ";
// Serves both 19/0 and 19/1: the first takes the dep_ pair of the row, the second the corr_ pair.
const char kOrder19Sql[] =
    "select dep_acc_c, sec_c, con_code, corr_acc_c, corr_sec_c, p.short_name from order19 o19 left outer join persons p "
    "on o19.con_code = p.person_code where doc_id = %1 ";
// Gives the counterparty's short name and nothing else. The left join keeps the row, with an empty
// name, when the person is unknown.
const char kOrder18Sql[] =
    "select p.short_name from order18 o19 left outer join persons p on o19.con_code = p.person_code where doc_id = %1 ";
// Marks the questionnaires of the document when the order's CHANGE is 6 or 7. For other values the
// statement matches no row and changes nothing.
const char kAnketsAfter05[] = "update\r\n  ankets\r\nset\r\n  clr_client_member = 'Y'\r\nfrom\r\n  order05 o\r\nwhere\r\n"
                              "  ankets.DOC_ID = o.DOC_ID\r\n  and o.CHANGE in ('6', '7')\r\n  and o.DOC_ID = %1";
// The same mark driven by order06; the table is part of the text, so the two statements have to be
// kept in step.
const char kAnketsAfter06[] = "update\r\n  ankets\r\nset\r\n  clr_client_member = 'Y'\r\nfrom\r\n  order06 o\r\nwhere\r\n"
                              "  ankets.DOC_ID = o.DOC_ID\r\n  and o.CHANGE in ('6', '7')\r\n  and o.DOC_ID = %1";

// Built on the first call and not changed afterwards, so references to its elements stay valid for
// the fillers that keep them.
const std::vector<TTableFillerDef>& TableFillers()
{
    static const std::vector<TTableFillerDef> defs = [] {
        std::vector<TTableFillerDef> d;
        auto add = [&d](TTableFillerDef def) { d.push_back(std::move(def)); };
        add({"TOrder02FieldFiller", "[02]", "select depo_acc_c, base_on, contract_n, contract_d from order02 where doc_id = %1 ",
             {{cDepo, "depo_acc_c"}}, {"base_on", "contract_n", "contract_d"}});
        add({"TOrder03FieldFiller", "[03]", "select depo_acc_c, person_c, section_c from order03 where doc_id = %1 ",
             {{cDet, "person_c"}, {cDepo, "depo_acc_c"}, {cSec, "section_c"}}});
        // The trailing values are, in order, base, direction, securities, statusCopy,
        // quantityCodes, contragentFallback and after. They are spelled out here just to reach the
        // last one.
        add({"TOrder05FieldFiller", "[05]", "select person_c from order05 where doc_id = %1 ", {{cDet, "person_c"}}, {}, nullptr,
             false, false, false, nullptr, kAnketsAfter05});
        add({"TOrder06FieldFiller", "[06]", "select person_c from order06 where doc_id = %1 ", {{cDet, "person_c"}}, {}, nullptr,
             false, false, false, nullptr, kAnketsAfter06});
        // 17/4 and 17/5 read the same table from its two sides: this one takes the dep_ account
        // and section as a debit, the next the cor_ pair as a credit.
        add({"TOrder174FieldFiller", "[17/4]",
             "select dep_acc_c, sec_c, con_code, base_on, p.short_name from order174 o174 left outer join persons p on "
             "o174.con_code = p.person_code where doc_id = %1 ",
             {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}, {cContr, "short_name"}, {cBase, "base_on"}}, {}, &kDebit, true});
        add({"TOrder175FieldFiller", "[17/5]",
             "select con_code, cor_acc_c, cor_sec_c, base_on, p.short_name from order174 o174 left outer join persons p on "
             "o174.con_code = p.person_code where doc_id = %1 ",
             {{cDepo, "cor_acc_c"}, {cSec, "cor_sec_c"}, {cContr, "short_name"}, {cBase, "base_on"}}, {}, &kCredit, true});
        add({"TOrder164FieldFiller", "[16/4]", "select bic, payment_su from order164 o164 where doc_id = %1 ",
             {{cContr, "bic"}, {cDet, "payment_su"}}, {}, &kCredit});
        // The last flag makes SecCodeCount from security_c and security_q of this row, so
        // order_sec is not asked and securities stays false.
        add({"TOrder35FieldFiller", "[35][35/1][37]",
             "select o.dep_acc_c, o.sec_c, o.full_name, o.sender_cod, o.sec_price, o.security_c, o.security_q, s.short_name "
             "from order35 o left outer join securities s on s.security_c = o.security_c where doc_id = %1 ",
             {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}, {cContr, "full_name"}, {cDet, "sec_price"}, {cName, "short_name"}}, {},
             &kCredit, false, false, true, "sender_cod"});
        add({"TOrder70FieldFiller", "[70]", "select undo_reg_n, base_on from order70 where doc_id = %1 ",
             {{cDet, "undo_reg_n"}, {cBase, "base_on"}}});
        add({"TOrder91FieldFiller", "[91]", "select depo_acc_c, section_co, base_on from order91 where doc_id = %1 ",
             {{cDepo, "depo_acc_c"}, {cSec, "section_co"}, {cBase, "base_on"}}});
        add({"TOrder4CFieldFiller", "[4C]", "select rep_form from order4C where doc_id = %1 ", {{cDet, "rep_form"}}});
        // The security code goes into SecCodeCount alone, without a quantity, since the statement
        // selects none.
        add({"TOrder40FieldFiller", "[40][41][42][43][44][48]",
             "select o.depo_acc_c, o.section_c, o.rep_form, o.security_c, s.short_name from order40 o left outer join "
             "securities s on s.security_c = o.security_c where doc_id = %1 ",
             {{cDepo, "depo_acc_c"}, {cSec, "section_c"}, {cSCC, "security_c"}, {cName, "short_name"}, {cDet, "rep_form"}}});
        add({"TOrder36FieldFiller", "[36][38]",
             "select o.dep_acc_c, o.sec_c, o.full_name, o.sec_price, o.security_c, o.security_q, s.short_name from order36 o "
             "left outer join securities s on s.security_c = o.security_c where doc_id = %1 ",
             {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}, {cContr, "full_name"}, {cDet, "sec_price"}, {cName, "short_name"}}, {},
             &kDebit, false, false, true});
        // Reads order36 as well, but from the receiving side: recv_acc_c is the account, the
        // deponent's short name is the counterparty and the direction is a credit. No section is
        // selected, so that column stays empty.
        add({"TOrder38_1FieldFiller", "[38/1]",
             "select o.recv_acc_c, o.sec_price, o.security_c, o.security_q, s.short_name, p.short_name as deponent_n from "
             "order36 o left outer join securities s on s.security_c = o.security_c left outer join persons p on "
             "p.person_code = o.deponent_c where doc_id = %1 ",
             {{cDepo, "recv_acc_c"}, {cContr, "deponent_n"}, {cDet, "sec_price"}, {cName, "short_name"}}, {}, &kCredit, false,
             false, true});
        // The pairs that both sides of order170 share; the account and section of one side are
        // added to them by the helper below.
        const std::vector<std::pair<TCol, const char*>> base170 = {{cContr, "short_name"}, {cBase, "base_on"}, {cDet, "pay_sum"}};
        auto with = [](std::vector<std::pair<TCol, const char*>> a, std::vector<std::pair<TCol, const char*>> b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        add({"TOrder170_1FieldFiller", "[16/2][17/0][17/2][17/20][17/30]", kOrder170Sql,
             with(base170, {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}}), {}, &kDebit, true});
        add({"TOrder170_2FieldFiller", "[16/3][17/1][17/3]", kOrder170Sql,
             with(base170, {{cDepo, "cor_acc_c"}, {cSec, "cor_sec_c"}}), {}, &kCredit, true});
        // Names no account, section or direction, so these columns are written empty; the
        // securities still come from order_sec.
        add({"TOrder170_3FieldFiller", "[17/6][17/7]", kOrder170Sql, {{cContr, "short_name"}, {cBase, "base_on"}}, {}, nullptr,
             true});
        const char* const order10Base[3] = {"base_on", "based_numb", "based_date"};
        // Makes a definition for the order10 family. The family shares its statement, the three
        // base fields and the securities from order_sec, so a caller gives just what differs.
        auto order10 = [&](const char* cls, const char* types, std::vector<std::pair<TCol, const char*>> fields,
                           const QString* direction, bool statusCopy) {
            TTableFillerDef def{cls, types, kOrder10Sql, std::move(fields)};
            // An array member cannot be assigned as a whole, hence the element-wise copy.
            std::copy(std::begin(order10Base), std::end(order10Base), def.base);
            def.direction = direction;
            def.securities = true;
            def.statusCopy = statusCopy;
            return def;
        };
        add(order10("TOrder10_1FieldFiller", "[10][12]", {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}, {cContr, "short_name"}}, &kDebit, false));
        // 16 and 16/1 are the two sides of an order10 row. This one shows the dep_ account with
        // the corr_code person as a debit; 16/1 shows the cor_ account with the deponent as a
        // credit. Both also copy the status.
        add(order10("TOrder16FieldFiller", "[16]", {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}, {cContr, "short_name"}}, &kDebit, true));
        // No counterparty field is named, so contragent is written empty for these types.
        add(order10("TOrder10_2FieldFiller", "[20][20/1][20/2][31]", {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}}, &kDebit, false));
        add(order10("TOrder10_3FieldFiller", "[30]", {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}, {cContr, "short_name"}}, &kCredit, false));
        add(order10("TOrder10_4FieldFiller", "[11]", {{cDepo, "loro_acc_c"}, {cSec, "loro_sec_c"}, {cContr, "garb"}}, &kDebit, false));
        add(order10("TOrder10_5FieldFiller", "[13][13/0][13/1]", {{cDepo, "loro_acc_c"}, {cSec, "loro_sec_c"}, {cContr, "short_name"}},
                    &kDebit, false));
        add(order10("TOrder10_6FieldFiller", "[16/1]", {{cDepo, "cor_acc_c"}, {cSec, "cor_sec_c"}, {cContr, "dep_short_name"}},
                    &kCredit, true));
        // The account and section come from order_sec. With the left joins an order without such a
        // row still shows its deponent, and the two columns stay empty.
        add({"TOrder93FieldFiller", "[93]",
             "select\r\n  sec.depo_acc_c,\r\n  sec.section_code,\r\n  p.short_name\r\nfrom\r\n  order93 o93\r\n"
             "  left outer join persons p on o93.deponent_c = p.person_code\r\n"
             "  left outer join order_sec as sec on o93.doc_id = sec.doc_id\r\nwhere\r\n  o93.doc_id = %1",
             {{cContr, "short_name"}, {cDepo, "depo_acc_c"}, {cSec, "section_code"}}});
        // The two closing flags are securities and statusCopy, for this definition and the next.
        add({"TOrder190FieldFiller", "[19/0]", kOrder19Sql, {{cDepo, "dep_acc_c"}, {cSec, "sec_c"}, {cContr, "short_name"}}, {},
             &kDebit, true, true});
        add({"TOrder191FieldFiller", "[19/1]", kOrder19Sql, {{cDepo, "corr_acc_c"}, {cSec, "corr_sec_c"}, {cContr, "short_name"}},
             {}, &kCredit, true, true});
        add({"TOrder184FieldFiller", "[18/4]", kOrder18Sql, {{cContr, "short_name"}}});
        add({"TOrder185FieldFiller", "[18/5]", kOrder18Sql, {{cContr, "short_name"}}});
        add({"TOrder1854FieldFiller", "[18/54]", kOrder18Sql, {{cContr, "short_name"}}});
        // The statement renames the columns, so the pairs must use the new names account and
        // section.
        add({"TOrder18PARFieldFiller", "[18/PAR]", "select acc_out account, section_out section from order18 where doc_id = %1 ",
             {{cDepo, "account"}, {cSec, "section"}}});
        add({"TOrder18BASKFieldFiller", "[18/BASK][18/CAR]", "select basket_code from order18 where doc_id = %1 ",
             {{cSCC, "basket_code"}}});
        return d;
    }();
    return defs;
}

// Finds a definition by its exact class name. A name without a definition raises, so a slip in the
// constructor's lists shows as soon as the collection is built, not when an order of that type
// turns up.
const TTableFillerDef& Def(const char* className)
{
    for (const TTableFillerDef& def : TableFillers())
        if (qstrcmp(def.className, className) == 0)
            return def;
    throw EAssertionFailed(QStringLiteral("no filler %1").arg(QLatin1String(className)));
}

// --- the fillers that do more than copy one row ---

class TOrder01FieldFiller : public TCustomOrdersFieldFiller
{
public:
    TOrder01FieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TOrder01FieldFiller"), QStringLiteral("[01]")) {}
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        const auto rows = q.Select(Sql("select contr_num, contr_date, person_c from order01 where doc_id = %1 ", docId));
        if (!rows.empty()) {
            // With no leading text the result starts with the blank of the number part: 15 and
            // 01.02.2024 give " № 15 от 01.02.2024".
            FAddColsRec.Base = FillBase(QString(), rows[0].Text(QStringLiteral("contr_num")), rows[0].Text(QStringLiteral("contr_date")));
            FAddColsRec.Detalisation = rows[0].Text(QStringLiteral("person_c"));
        }
        // An order may have several sections, so they are joined from order_sec. This is done even
        // when order01 has no row.
        FAddColsRec.SecCode = JoinNonEmpty(
            Values(q.Select(Sql("select section_code from order_sec where doc_id = %1 ", docId)), QStringLiteral("section_code")),
            QStringLiteral("; "));
        UpdateFields(q);
    }
};

class TOrder07FieldFiller : public TCustomOrdersFieldFiller
{
public:
    TOrder07FieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TOrder07FieldFiller"), QStringLiteral("[07]")) {}
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        const auto rows = q.Select(Sql("select destinatio from order07 where doc_id = %1 ", docId));
        if (!rows.empty())
            FAddColsRec.Detalisation = rows[0].Text(QStringLiteral("destinatio"));
        // One query feeds four columns, so their lists follow the same row order. An empty value
        // is dropped from its own list, though, and entries at equal places need not belong to one
        // row.
        const auto req = q.Select(Sql("select o07.security_c, depo_acc_c, section_co, s.short_name from o07_pay_req_sec o07 "
                                      "left outer join securities s on s.security_c = o07.security_c where doc_id = %1 ",
                                      docId));
        const QString sep = QStringLiteral(";");
        FAddColsRec.SecCode = JoinNonEmpty(Values(req, QStringLiteral("section_co")), sep);
        FAddColsRec.DepoAccCode = JoinNonEmpty(Values(req, QStringLiteral("depo_acc_c")), sep);
        // Holds bare security codes for this type; the query selects no quantity.
        FAddColsRec.SecCodeCount = JoinNonEmpty(Values(req, QStringLiteral("security_c")), sep);
        FAddColsRec.SecurName = JoinNonEmpty(Values(req, QStringLiteral("short_name")), sep);
        UpdateFields(q);
    }
};

class TOrder90FieldFiller : public TCustomOrdersFieldFiller
{
public:
    TOrder90FieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TOrder90FieldFiller"), QStringLiteral("[90]")) {}
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        const auto rows = q.Select(Sql("select depo_acc_c, base_on from order90 where doc_id = %1 ", docId));
        if (!rows.empty()) {
            FAddColsRec.DepoAccCode = rows[0].Text(QStringLiteral("depo_acc_c"));
            FAddColsRec.Base = rows[0].Text(QStringLiteral("base_on"));
        }
        FAddColsRec.SecCode = JoinNonEmpty(
            Values(q.Select(Sql("select section_co from o90_sections where doc_id = %1 ", docId)), QStringLiteral("section_co")),
            QStringLiteral(" ; "));
        // The separator follows each person, the last one too: P1 and P2 give "P1 ; P2 ; ".
        // Appending relies on the record having been cleared at the start.
        for (const QString& person : Values(q.Select(Sql("select person_c from ankets where doc_id = %1 ", docId)),
                                            QStringLiteral("person_c")))
            FAddColsRec.Detalisation += person + QStringLiteral(" ; ");
        UpdateFields(q);
    }
};

class TOrder18ZFieldFiller : public TCustomOrdersFieldFiller
{
public:
    TOrder18ZFieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TOrder18ZFieldFiller"), QStringLiteral("[18/Z][18/Y]")) {}
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        const auto rows = q.Select(Sql(kOrder18Sql, docId));
        if (!rows.empty())
            FAddColsRec.Contragent = rows[0].Text(QStringLiteral("short_name"));
        // Fills just the two securities columns; the accounts and sections are joined below.
        UpdateSecurityFields(q);
        // Sorted by sec_dir like the query in UpdateSecurityFields, so accounts, sections and
        // securities are listed in the same direction order.
        const auto secs = q.Select(Sql("select depo_acc_c account, section_code section from order_sec where doc_id = %1 order by "
                                       "sec_dir ",
                                       docId));
        FAddColsRec.DepoAccCode = JoinNonEmpty(Values(secs, QStringLiteral("account")), QStringLiteral("; "));
        FAddColsRec.SecCode = JoinNonEmpty(Values(secs, QStringLiteral("section")), QStringLiteral("; "));
        UpdateFields(q);
    }
};

// Writes, for each detail row of the order, the joined list of its sub-rows.
void StoreSubLists(IOrderListQueries& q, const QString& idsSql, const QString& itemsSql, const QString& field,
                   const QString& updateSql)
{
    // idsSql must name its key column id. itemsSql comes with the document id already in its text
    // and takes the row's key as its one bound value; updateSql binds the list first and the key
    // second.
    for (const TFillerRow& row : q.Select(idsSql)) {
        const QString id = row.Text(QStringLiteral("id"));
        const QString list = JoinNonEmpty(Values(q.Select(itemsSql, {id.toInt()}), field), QStringLiteral(", ")).trimmed();
        // An empty list causes no update, so a list stored earlier stays as it was.
        if (!list.isEmpty())
            q.Execute(updateSql, {list, id.toInt()});
    }
}

class TOrder18MARKFieldFiller : public TCustomOrdersFieldFiller
{
public:
    TOrder18MARKFieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TOrder18MARKFieldFiller"), QStringLiteral("[18/MARK]")) {}
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        // Markup rows are sorted by their key, and the four lists below are drawn from this one
        // result in that order.
        const auto rows = q.Select(Sql("select m.acc_code, m.section_code, m.security_code, m.quantity1, v_s.short_name  from "
                                       "order18m_markup m left join v_securities v_s on m.security_code = v_s.security_c  where "
                                       "m.doc_id = %1 order by m.order_markup_id ",
                                       docId));
        QStringList counts;
        for (const TFillerRow& row : rows) {
            const QString quantity = row.Text(QStringLiteral("quantity1"));
            // ABC with quantity 5 gives "ABC 5шт.". Without a quantity the unit is left out and
            // trimming removes the blank, giving "ABC"; a row with neither gives an empty text,
            // which the join drops.
            counts << (row.Text(QStringLiteral("security_code")) + QLatin1Char(' ') + quantity +
                       (quantity.isEmpty() ? QString() : QStringLiteral("шт.")))
                          .trimmed();
        }
        const QString sep = QStringLiteral("; ");
        FAddColsRec.DepoAccCode = JoinNonEmpty(Values(rows, QStringLiteral("acc_code")), sep);
        FAddColsRec.SecCode = JoinNonEmpty(Values(rows, QStringLiteral("section_code")), sep);
        FAddColsRec.SecCodeCount = JoinNonEmpty(counts, sep);
        FAddColsRec.SecurName = JoinNonEmpty(Values(rows, QStringLiteral("short_name")), sep);
        // Besides the summary in orders, each markup row gets its own agreement codes, joined with
        // commas, in codelist.
        StoreSubLists(q, Sql("select order_markup_id as id from order18m_markup where doc_id = %1", docId),
                      Sql("select code from order18m_agr where doc_id = %1 and order_markup_id = ? order by order_agr_id ", docId),
                      QStringLiteral("code"), QStringLiteral("update order18m_markup set codelist = ? where order_markup_id = ? "));
        UpdateFields(q);
    }
};

class TOrder97FieldFiller : public TCustomOrdersFieldFiller
{
public:
    TOrder97FieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TOrder97FieldFiller"), QStringLiteral("[97]")) {}
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        // Accounts and sections come from the change rules in key order; an order with no rules
        // gets both columns empty.
        const auto rows = q.Select(
            Sql("select depo_acc_c, sec_c from order97_change_rule where doc_id = %1 order by order_change_rule_id", docId));
        FAddColsRec.DepoAccCode = JoinNonEmpty(Values(rows, QStringLiteral("depo_acc_c")), QStringLiteral("; "));
        FAddColsRec.SecCode = JoinNonEmpty(Values(rows, QStringLiteral("sec_c")), QStringLiteral("; "));
        // Does for the e-mail names of each change rule what the markup filler does for agreement
        // codes.
        StoreSubLists(q, Sql("select order_change_rule_id as id from order97_change_rule where doc_id = %1", docId),
                      Sql("select email_name from order_emails where doc_id = %1 and order_change_rule_id = ? order by email_id ", docId),
                      QStringLiteral("email_name"),
                      QStringLiteral("update order97_change_rule set email_list = ? where order_change_rule_id = ? "));
        UpdateFields(q);
    }
};

class TOrder194FieldFiller : public TCustomOrdersFieldFiller
{
public:
    TOrder194FieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TOrder194FieldFiller"), QStringLiteral("[19/4][19/5]")) {}
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        // UpdateFields is not called, so the summary columns in orders keep their values; for
        // these types the status snapshot is the whole work.
        CopyStatus(q, docId);
    }
};

// The advice of an owner list keeps the types and names of its linked
// corporate actions (at most 50 and 512 characters); so does its corporate action.
class TGS061FieldFiller : public TCustomOrdersFieldFiller
{
public:
    TGS061FieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TGS061FieldFiller"), QStringLiteral("[OLADVICE]")) {}
    // Writes to ol_advice and ol_corp_actions and leaves orders untouched, since this type is kept
    // in the advice table. The cleared record is not used.
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        QString types, names;
        for (const TFillerRow& row : q.Select(Sql("select ca_typ_ln, ca_nam_ln from ol_advice_detl where doc_id = %1 order by "
                                                  "ol_detl_id",
                                                  docId))) {
            // The text is cut after each step, which gives the same as one cut at the end. With 48
            // characters gathered, the separator fills places 49 and 50 and the next type is lost.
            types = JoinNonEmpty({types, row.Text(QStringLiteral("ca_typ_ln"))}, QStringLiteral("; ")).left(50);
            names = JoinNonEmpty({names, row.Text(QStringLiteral("ca_nam_ln"))}, QStringLiteral("; ")).left(512);
        }
        // The values are bound: a name may hold an apostrophe.
        q.Execute(QStringLiteral("update ol_advice   set LinkedCorpActionTypes = ?,       LinkedCorpActionNames = ? where doc_id = ? "),
                  {types, names, docId});
        // The corporate action is found through the advice's own corp_action_id.
        const auto actions = q.Select(
            Sql("select ol_corp_actions.LinkedCorpActionTypes, ol_corp_actions.LinkedCorpActionNames, "
                "ol_corp_actions.corp_action_id from ol_corp_actions ol_corp_actions join ol_advice ol_advice on "
                "ol_advice.corp_action_id = ol_corp_actions.corp_action_id where ol_advice.doc_id = %1",
                docId));
        // An advice without a corporate action is finished here; its own two columns have already
        // been written.
        if (actions.empty())
            return;
        const TFillerRow& action = actions.front();
        // Text already stored with the action goes first, so an overflow cuts the advice's part:
        // 45 stored characters, the separator and 10 new ones make 57, and at a limit of 50 three
        // of the new ones remain.
        auto merged = [](const QString& stored, const QString& own, int length) {
            return (stored.isEmpty() ? own : stored + QStringLiteral("; ") + own).left(length);
        };
        q.Execute(QStringLiteral("update ol_corp_actions set LinkedCorpActionTypes = ?, LinkedCorpActionNames = ? where "
                                 "corp_action_id = ?"),
                  {merged(action.Text(QStringLiteral("linkedcorpactiontypes")), types, 50),
                   merged(action.Text(QStringLiteral("linkedcorpactionnames")), names, 512),
                   action.Text(QStringLiteral("corp_action_id")).toInt()});
    }
};

class TOrder653FieldFiller : public TCustomOrdersFieldFiller
{
public:
    TOrder653FieldFiller() : TCustomOrdersFieldFiller(QStringLiteral("TOrder653FieldFiller"), QStringLiteral("[65/3]")) {}
    void FillField(IOrderListQueries& q, int docId) override
    {
        TCustomOrdersFieldFiller::FillField(q, docId);
        // The account's person is preferred and the section's is used when the account gives none.
        // The section key is cast to text because the order keeps it as text.
        const auto rows = q.Select(Sql("select coalesce( (select person_code from accounts where account_code = bo.account limit "
                                       "1), (select person_code from sections where section_id::text = bo.section_id limit 1)) "
                                       "as deponent_code from beneficiary_order bo where doc_id = %1 ",
                                       docId));
        const QString deponent = rows.empty() ? QString() : rows[0].Text(QStringLiteral("deponent_code"));
        // A deponent that cannot be found is not written, so an existing value is not blanked. The
        // summary columns in orders are not touched for this type.
        if (!deponent.isEmpty())
            q.Execute(QStringLiteral("update beneficiary_order set deponent = ? where doc_id = ? "), {deponent, docId});
    }
};

QString OrderTypeOf(IOrderListQueries& q, const QString& sql)
{
    // An empty text means that no row was found; FillFields relies on this to go on to its second
    // lookup.
    const auto rows = q.Select(sql);
    return rows.empty() ? QString() : rows.front().Text(QStringLiteral("order_type_id"));
}

} // namespace

// Gives a field as display text; the fillers compare and join these texts and do not see the raw
// values.
QString TFillerRow::Text(const QString& field) const
{
    // The asked name is lowered before the lookup, so the keys of m_values must be lower case. A
    // name that is not there reads like a null value and gives an empty text.
    const QVariant value = m_values.value(field.toLower());
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as a date without a time, so 01.02.2024 00:00 gives 01.02.2024.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy h:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding noise and drop trailing zeros: 100.0
        // gives 100, and 0.1 + 0.2 gives 0.3. From sixteen digits before the point the text turns
        // to exponent form.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString TAddColumns::ForUpdate(const QString& value, int length)
{
    // Cut first and doubled afterwards: the other way round, the cut could split a doubled
    // apostrophe and leave a single one to end the literal. The limit therefore counts stored
    // characters: ab'cd at length 5 is kept whole, though it takes six in the statement.
    QString text = value.left(length);
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Each break character becomes one blank, so the length holds; a CR LF pair gives two blanks.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Puts separators just between values that have text: A, empty and C with "; " give "A; C". With
// nothing to keep the result is empty, so a list can be grown from an empty start without a
// leading separator.
QString JoinNonEmpty(const QStringList& values, const QString& separator)
{
    QStringList kept;
    for (const QString& v : values)
        if (!v.isEmpty())
            kept << v;
    return kept.join(separator);
}

QString CutWithDots(const QString& text)
{
    // The dots count towards the limit: 300 characters become 252 plus 3, which is 255, and a text
    // of exactly 255 passes unchanged.
    return text.size() > 255 ? text.left(252) + QStringLiteral("...") : text;
}

bool TCustomOrdersFieldFiller::ItsMyOrder(const QString& orderType) const
{
    // The brackets make it a match of the whole type: "[16]" is not found in "[16/1]", nor
    // "[17/2]" in "[17/20]".
    return FMyOrderTypes.contains(QLatin1Char('[') + orderType + QLatin1Char(']'), Qt::CaseSensitive);
}

void TCustomOrdersFieldFiller::FillField(IOrderListQueries&, int docId)
{
    // Kept for UpdateSecurityFields and UpdateFields, which take no document id of their own.
    FDocId = docId;
    FAddColsRec.Clear();
}

// Joins text, number and date within 255 characters. An empty number or date drops out together
// with its mark.
QString TCustomOrdersFieldFiller::FillBase(const QString& text, const QString& number, const QString& date)
{
    QString tail;
    if (!number.isEmpty())
        tail += QStringLiteral(" № ") + number;
    if (!date.isEmpty())
        tail += QStringLiteral(" от ") + date;
    const QString whole = text + tail;
    if (whole.size() <= 255)
        return whole;
    // The leading text is shortened, not the number and date. With 300 characters of text, 15 and
    // 01.02.2024, the tail takes 19, so 233 characters, three dots and the tail make 255. The
    // floor of zero matters because left with a negative count would return the whole text.
    return text.left(qMax(0, 252 - int(tail.size()))) + QStringLiteral("...") + tail;
}

// Needs the document id from the base FillField. It sets two columns of the record and writes
// nothing to the database, so UpdateFields has to follow.
void TCustomOrdersFieldFiller::UpdateSecurityFields(IOrderListQueries& q)
{
    const auto rows = q.Select(QStringLiteral("select sec_code, quantity, s.short_name from order_sec os left outer join "
                                              "securities s on s.security_c = os.sec_code where doc_id = %1 order by sec_dir ")
                                   .arg(FDocId));
    QStringList codes;
    for (const TFillerRow& row : rows) {
        const QString quantity = row.Text(QStringLiteral("quantity"));
        // A security without a quantity is listed by its bare code; with one it reads like "ABC
        // 10шт.".
        codes << row.Text(QStringLiteral("sec_code")) + (quantity.isEmpty() ? QString() : QLatin1Char(' ') + quantity + QStringLiteral("шт."));
    }
    FAddColsRec.SecCodeCount = CutWithDots(JoinNonEmpty(codes, QStringLiteral("; ")));
    FAddColsRec.SecurName = CutWithDots(JoinNonEmpty(Values(rows, QStringLiteral("short_name")), QStringLiteral("; ")));
}

// Writes the whole record at once, so a column the filler left empty is emptied in orders as well.
// It therefore comes after the last change to the record.
void TCustomOrdersFieldFiller::UpdateFields(IOrderListQueries& q)
{
    // The companions double every apostrophe: the texts stand as literals of the statement.
    const TAddColumns& c = FAddColsRec;
    q.Execute(QStringLiteral("update orders set depo_acc_code = '%1', section_code = '%2', depz_with = '%3', contragent = '%4', "
                             "base = '%5', sec_code_count = '%6', secur_name = '%7', detalisation = '%8' where doc_id = %9 ")
                  .arg(c.DepoAccCodeForUpdate(), c.SecCodeForUpdate(), c.DepzWithForUpdate(), c.ContragentForUpdate(),
                       c.BaseForUpdate(), c.SecCodeCountForUpdate(), c.SecurNameForUpdate(), c.DetalisationForUpdate())
                  .arg(FDocId));
}

TFillFieldsForOrderList::TFillFieldsForOrderList()
{
    // Wraps a definition, found by name, in a filler. A definition added to TableFillers must also
    // be named in this constructor, or no order will reach it.
    auto table = [this](const char* name) { FOrderFillersCollection.push_back(std::make_unique<TTableFieldFiller>(Def(name))); };
    // FillFields takes the first filler that accepts a type. No type stands in two lists now, so
    // the order has no effect; if one did, the later filler would not be reached for it.
    FOrderFillersCollection.push_back(std::make_unique<TOrder01FieldFiller>());
    for (const char* name : {"TOrder02FieldFiller", "TOrder03FieldFiller", "TOrder05FieldFiller", "TOrder06FieldFiller"})
        table(name);
    FOrderFillersCollection.push_back(std::make_unique<TOrder07FieldFiller>());
    for (const char* name : {"TOrder174FieldFiller", "TOrder175FieldFiller", "TOrder164FieldFiller", "TOrder35FieldFiller",
                             "TOrder70FieldFiller"})
        table(name);
    FOrderFillersCollection.push_back(std::make_unique<TOrder90FieldFiller>());
    for (const char* name : {"TOrder91FieldFiller", "TOrder4CFieldFiller", "TOrder40FieldFiller", "TOrder36FieldFiller",
                             "TOrder38_1FieldFiller", "TOrder170_1FieldFiller", "TOrder170_2FieldFiller",
                             "TOrder170_3FieldFiller", "TOrder10_1FieldFiller", "TOrder16FieldFiller", "TOrder10_2FieldFiller",
                             "TOrder10_3FieldFiller", "TOrder10_4FieldFiller", "TOrder10_5FieldFiller", "TOrder10_6FieldFiller",
                             "TOrder93FieldFiller", "TOrder190FieldFiller", "TOrder191FieldFiller"})
        table(name);
    FOrderFillersCollection.push_back(std::make_unique<TOrder18ZFieldFiller>());
    for (const char* name : {"TOrder184FieldFiller", "TOrder185FieldFiller", "TOrder1854FieldFiller"})
        table(name);
    FOrderFillersCollection.push_back(std::make_unique<TOrder18MARKFieldFiller>());
    FOrderFillersCollection.push_back(std::make_unique<TOrder97FieldFiller>());
    for (const char* name : {"TOrder18PARFieldFiller", "TOrder18BASKFieldFiller"})
        table(name);
    FOrderFillersCollection.push_back(std::make_unique<TOrder194FieldFiller>());
    FOrderFillersCollection.push_back(std::make_unique<TGS061FieldFiller>());
    FOrderFillersCollection.push_back(std::make_unique<TOrder653FieldFiller>());
}

TFillFieldsForOrderList::~TFillFieldsForOrderList() = default;

void TFillFieldsForOrderList::FillFields(IOrderListQueries& q, int docId)
{
    // The fillers keep their values while they work: one run at a time, whichever thread asks.
    std::lock_guard<std::mutex> lock(FRun);
    // Ordinary orders are found through their descriptor in orders; an empty answer leads to the
    // advice table.
    QString type = OrderTypeOf(q, QStringLiteral("select od.order_type_id from orders o, order_descriptors od where o.doc_id = %1 "
                                                 "  and o.order_desc_id = od.order_desc_id")
                                      .arg(docId));
    if (type.isEmpty()) {
        // A database older than the owner lists has no advice table: no advice either.
        try {
            type = OrderTypeOf(q, QStringLiteral("select od.order_type_id from ol_advice ol, order_descriptors od where ol.doc_id = %1 "
                                                 "  and ol.order_desc_id = od.order_desc_id")
                                      .arg(docId));
        } catch (const Exception&) {
            // A failed lookup is treated like a missing advice, so the document then ends in the
            // not-found exception below.
            type.clear();
        }
    }
    if (type.isEmpty())
        throw EFillFieldsException(QStringLiteral("В базе не найдено поручение с номером %1").arg(docId));
    // A type that no filler lists ends the loop without a change and without an error; just a
    // document with no type at all raises.
    for (const auto& filler : FOrderFillersCollection) {
        if (filler->ItsMyOrder(type)) {
            filler->FillField(q, docId);
            return;
        }
    }
}

TFillFieldsForOrderList& OrderListFieldFiller()
{
    // Made on the first call and shared by all callers, which is why FillFields locks its runs.
    static TFillFieldsForOrderList filler;
    return filler;
}
