/*
 * Builds six page descriptions as deltas in one set of tables, made on first use and kept for the
 * life of the program, and registers an editor for each. A description is read by following its
 * table's base up to page "10". The rules object supplies the behaviour at run time: leaving a
 * depositor's code fills in a default account, and entering an account or section edit binds its
 * lookup to the codes typed so far.
 */
#include "pages/orders-accounts/Order13Pages.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order10Page.h"
#include "pages/orders-accounts/Order10Pages.h"
#include "pages/orders-accounts/Order10Rebound.h"

#include <vector>

namespace {


TDescChange Hidden_Order13Pages(const char* name)
{
    return {.kind = TChangeKind::Hide, .name = name};
}
TDescChange Removed_Order13Pages(const char* name)
{
    return {.kind = TChangeKind::Remove, .name = name};
}
TDescChange Painted_Order13Pages(const char* name)
{
    return {.kind = TChangeKind::Require, .name = name, .required = TRequired::Painted};
}

// One depo account, its depositor and section, the basis and the lines.
const TDescChange kOneAccount[] = {
    Hidden_Order13Pages("pnSource1"),        Hidden_Order13Pages("lbTarget"),
    Hidden_Order13Pages("pnTarget1"),        Hidden_Order13Pages("pnAccount2_part1"),
    Hidden_Order13Pages("pnDeponent2"),      Hidden_Order13Pages("pnAccount2_part2"),
    Removed_Order13Pages("DBEdit1"),         Removed_Order13Pages("kvbDBDateEdit1"),
};
const TDescChange kPainted85[] = {Painted_Order13Pages("edDeponent1"), Painted_Order13Pages("edDeponent1_code"),
                                  Painted_Order13Pages("edAccount1_part2")};

// The tables in own are given the fields and changes held by v13 and v130, and all points at the
// entries of own, so the three are kept together in one object.
struct TTables_Order13Pages
{
    TReboundDelta v13, v130;
    std::vector<TPageTable> own;
    std::vector<const TPageTable*> all;
};

// The function-local static is built by the first call, and later calls return the same object, so
// the pointers in all stay valid between calls.
const TTables_Order13Pages& Tables_Order13Pages()
{
    static const TTables_Order13Pages tables = [] {
        TTables_Order13Pages t;
        const std::span<const TPageTable* const> order10 = Order10PageTables();
        const TPageDescription base = ReadPageDescription(order10, QStringLiteral("10"));
        // The columns named here must agree with those the rules write. Leaving edSource1_code,
        // for example, fills DEP_ACC_C, which is the column edSource1 is bound to.
        t.v13 = ReboundDelta(
            base,
            {{.name = "edSource1", .column = "DEP_ACC_C"},
             {.name = "edSource1_code", .column = "DEPONENT_C", .sql = "select * from q_contrag"},
             {.name = "edAccount1_part1", .column = "SEC_C"},
             {.name = "edDeponent1", .column = "LORO_ACC_C"},
             {.name = "edDeponent1_code", .column = "LORO_DEPON",
              .sql = "select person_code, short_name from q_clients where person_code is not null"},
             {.name = "edAccount1_part2", .column = "LORO_SEC_C"},
             {.name = "edDeponent2", .column = "COR_ACC_C"},
             {.name = "edDeponent2_code", .column = "CORR_CODE",
              .sql = "select person_code, short_name from q_deponents"},
             {.name = "edAccount2_part2", .column = "COR_SEC_C"},
             {.name = "edBase", .required = TRequired::No}},
            {Hidden_Order13Pages("pnTarget1"), Hidden_Order13Pages("pnAccount2_part1"),
             Removed_Order13Pages("DBEdit1"), Removed_Order13Pages("kvbDBDateEdit1")});
        const IPageRules* rules = &Order13PageRules();
        t.own.push_back({.id = "13_1", .base = "10", .fields = t.v13.fields, .changes = t.v13.changes, .rules = rules});
        // The receiving side and the basis of the settlement by compensation, as defaults.
        const TPageTable& v13 = t.own.front();
        const std::vector<const TPageTable*> upTo13{order10[0], &v13};
        const TPageDescription order13 = ReadPageDescription(upTo13, QStringLiteral("13_1"));
        // This delta is taken against the finished "13_1" and not against "10", because "130_1"
        // and "131_1" name "13_1" as their base. Both pages share the one delta.
        t.v130 = ReboundDelta(order13,
                              {{.name = "edDeponent2", .defaultValue = "MZ9403170585"},
                               {.name = "edAccount2_part2", .defaultValue = "22000000000000000"},
                               {.name = "edDeponent2_code", .defaultValue = "MS0003000000"},
                               {.name = "edBase", .required = TRequired::No, .defaultValue = "Договор об отступном"}});
        // One entry is present and five more follow. Reserving may move that entry, so v13 and the
        // pointer to it in upTo13 must not be used from here on.
        t.own.reserve(7);
        t.own.push_back({.id = "130_1", .base = "13_1", .fields = t.v130.fields, .changes = t.v130.changes});
        t.own.push_back({.id = "131_1", .base = "13_1", .fields = t.v130.fields, .changes = t.v130.changes});
        t.own.push_back({.id = "30_1", .base = "10", .changes = kOneAccount, .rules = &Order10BaseRules()});
        t.own.push_back({.id = "31_1", .base = "10", .changes = kOneAccount, .rules = &Order10BaseRules()});
        t.own.push_back({.id = "85_1", .base = "30_1", .changes = kPainted85});
        t.all.push_back(order10[0]);
        // The addresses are taken only after the last push_back, since growth of own could move
        // its entries and leave earlier pointers dangling.
        for (const TPageTable& table : t.own)
            t.all.push_back(&table);
        // Moving the struct out keeps the pointers in all good, because a moved vector hands over
        // its buffer and its elements stay where they are.
        return t;
    }();
    return tables;
}

// The account type comes from the argument, so despite the name this also finds "S" accounts. An
// empty person gives an empty result without a lookup.
QString LAccount_Order13Pages(const QString& person, const char* type)
{
    return person.isEmpty() ? QString() : GetPersonAccountCode(person, QString::fromLatin1(type));
}

// Writes the column only if the page says it needs a default and an account was found; otherwise
// the value in the record stays untouched.
void DefaultAccount_Order13Pages(TfrmOrder10Page& page, const char* column, const QString& person, const char* type)
{
    const QString field = QString::fromLatin1(column);
    if (!page.NeedDefaultValue(field))
        return;
    const QString account = LAccount_Order13Pages(person, type);
    if (!account.isEmpty())
        page.tblOrder().FieldByName(field).SetAsString(account);
}

// Holds no state, so the single static object can serve several open pages at once; whatever a
// method needs comes from the page it is given.
class TOrder13PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The cast is unchecked. It relies on these rules being attached only to pages built as
        // TfrmOrder10Page, which is the class RegisterOrder13Pages uses.
        auto& page = static_cast<TfrmOrder10Page&>(described);
        // Leaving the first code looks for an "L" account, and leaving either of the other two for
        // an "S" account. A code "X" left in edDeponent1_code puts the "S" account of "X" into
        // LORO_ACC_C if that column needs a default.
        if (event == TControlEvent::Left) {
            if (control == QLatin1String("edSource1_code"))
                DefaultAccount_Order13Pages(page, "DEP_ACC_C", page.edSource1_code->Text(), "L");
            else if (control == QLatin1String("edDeponent1_code"))
                DefaultAccount_Order13Pages(page, "LORO_ACC_C", page.edDeponent1_code->Text(), "S");
            else if (control == QLatin1String("edDeponent2_code"))
                DefaultAccount_Order13Pages(page, "COR_ACC_C", page.edDeponent2_code->Text(), "S");
            return;
        }
        if (event != TControlEvent::Entered)
            return;
        // The lookups are bound on entering the edit and not when a code changes, so they use the
        // depositor and account as they stand at that moment.
        const auto accounts = [](TDBCodeEdit* edit, TDBCodeEdit* depositor) {
            const QString code = depositor->Text();
            edit->SetBoundLookup(QStringLiteral("select * from accounts where person_code = :p0"), {code});
            edit->CaptionDialog = QStringLiteral("Счета депонента %1").arg(code);
        };
        const auto sections = [](TDBCodeEdit* edit, TDBCodeEdit* depositor, TDBCodeEdit* account) {
            const QString code = depositor->Text();
            const QString acc = account->Text();
            edit->SetFieldName(QStringLiteral("section_type"));
            // A section is looked up by depositor and account together, so the account edit has to
            // be filled before its section edit can offer matching rows.
            edit->SetBoundLookup(QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1"),
                                 {code, acc});
            edit->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(code, acc);
        };
        if (control == QLatin1String("edSource1"))
            accounts(page.edSource1, page.edSource1_code);
        else if (control == QLatin1String("edAccount1_part1"))
            sections(page.edAccount1_part1, page.edSource1_code, page.edSource1);
        else if (control == QLatin1String("edDeponent1"))
            accounts(page.edDeponent1, page.edDeponent1_code);
        else if (control == QLatin1String("edAccount1_part2"))
            sections(page.edAccount1_part2, page.edDeponent1_code, page.edDeponent1);
        else if (control == QLatin1String("edDeponent2"))
            accounts(page.edDeponent2, page.edDeponent2_code);
        else if (control == QLatin1String("edAccount2_part2"))
            sections(page.edAccount2_part2, page.edDeponent2_code, page.edDeponent2);
    }

    // The initiator sends from its own "L" account.
    void PageEntered(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder10Page&>(described);
        const QString initiator =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
        // The depositor's default goes in first, and the account is then looked up from what
        // DEPONENT_C holds in the record, not from the initiator directly. Without a parameter
        // store the initiator is empty.
        page.SetFieldDefault(QStringLiteral("DEPONENT_C"), initiator);
        DefaultAccount_Order13Pages(page, "DEP_ACC_C",
                                    page.tblOrder().FieldByName(QStringLiteral("DEPONENT_C")).AsString(), "L");
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrder10Page&>(described).CheckBasePage();
    }
};

} // namespace

const IPageRules& Order13PageRules()
{
    static const TOrder13PageRules rules;
    return rules;
}

// Each id here needs a table of the same id in Tables_Order13Pages, and a new page has to be added
// in both places to be registered.
const QStringList& Order13PageIds()
{
    static const QStringList ids{QStringLiteral("13_1"), QStringLiteral("130_1"), QStringLiteral("131_1"),
                                 QStringLiteral("30_1"), QStringLiteral("31_1"),  QStringLiteral("85_1")};
    return ids;
}

TPageDescription Order13Description(const QString& id)
{
    // The whole set is passed because a base may itself have a base: "85_1" builds on "30_1",
    // which builds on "10".
    return ReadPageDescription(Tables_Order13Pages().all, id);
}

void RegisterOrder13Pages(TOrderEditorFactory& registry)
{
    // The description is read here, at registration, and handed to the page class, so the tables
    // are built by the time the loop first runs its body.
    for (const QString& id : Order13PageIds())
        registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder10Page>(Order13Description(id)));
}
