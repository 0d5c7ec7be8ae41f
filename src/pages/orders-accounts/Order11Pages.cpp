/*
 * Describes the order pages 102_1, 11_1 and 12_1 as changes to the base page of order 10 and gives
 * them one shared set of rules. The tables are built once, on first use; Order11Description
 * resolves a page from them, and RegisterOrder11Pages passes each result to the editor factory
 * with its page class. At run time the rules receive the page's events and choose by its id or
 * class: lookups are set as an edit is entered, defaults are filled as the page is entered. An id
 * therefore has to agree between the tables, the rules and the registration.
 */
#include "pages/orders-accounts/Order11Pages.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order10Pages.h"
#include "pages/orders-accounts/Order10Rebound.h"
#include "pages/orders-accounts/Order12Page.h"

#include <vector>

namespace {


const QString kAccountsOf = QStringLiteral("select * from accounts where person_code = :p0");

QString Param_Order11Pages(const TfrmDescribedPage& page, const char* name)
{
    // A page without a parameter store gives an empty string, which callers then use like any
    // other value.
    return page.DocParamStore ? page.DocParamStore->GetPBNS(QString::fromLatin1(name)) : QString();
}

TDescChange Hidden_Order11Pages(const char* name)
{
    return {.kind = TChangeKind::Hide, .name = name};
}

// The list "all" points at elements of "own", and these take their fields and changes from the
// three deltas. Moving the struct keeps the pointers good; a copy would still point into the
// original.
struct TTables
{
    TReboundDelta v102, v11, v12;
    std::vector<TPageTable> own;
    std::vector<const TPageTable*> all;
};

const TTables& Tables_Order11Pages()
{
    // Built by the first call and kept until the program ends, so pointers into the tables may be
    // held for as long.
    static const TTables tables = [] {
        TTables t;
        const std::span<const TPageTable* const> order10 = Order10PageTables();
        const TPageDescription base = ReadPageDescription(order10, QStringLiteral("10"));
        const auto hidden = [](std::initializer_list<const char*> names) {
            std::vector<TDescChange> changes;
            for (const char* name : names)
                changes.push_back(Hidden_Order11Pages(name));
            return changes;
        };
        // These entries name a control and nothing more. The lookups of edDeponent1,
        // edAccount1_part2, edDeponent2 and edAccount2_part2 are set in Entered102 when the edit
        // is entered.
        t.v102 = ReboundDelta(base, {{.name = "edDeponent1"}, {.name = "edDeponent1_code"},
                                     {.name = "edAccount1_part2"}, {.name = "edDeponent2"},
                                     {.name = "edDeponent2_code"}, {.name = "edAccount2_part2"}, {.name = "edBase"},
                                     {.name = "DBEdit1"}, {.name = "kvbDBDateEdit1"}});
        // Has to be done before "own" is filled below, since the 102_1 table takes its changes
        // from here.
        for (const TDescChange& change : hidden({"pnSource1", "pnTarget1", "pnAccount2_part1"}))
            t.v102.changes.push_back(change);
        // On 11_1 the same edits stand over other columns: DEP_ACC_C belongs to edSource1, while
        // edDeponent1 moves to LORO_ACC_C. Rules that fill DEP_ACC_C must go through edSource1
        // here, as PageEntered does. As on 12_1, edBase is not required, and DBEdit1 and
        // kvbDBDateEdit1 are removed, which 102_1 does not do.
        t.v11 = ReboundDelta(
            base,
            {{.name = "edSource1", .column = "DEP_ACC_C",
              .sql = "select * from accounts inner join q_own_code on accounts.person_code = q_own_code.own_code "
                     "where account_type = 'L'",
              .dialogCaption = "Междепозитарный счет депо", .nameField = "ACCOUNT_TYPE"},
             {.name = "edSource1_code", .column = "DEPONENT_C"},
             {.name = "edAccount1_part1", .column = "SEC_C", .defaultValue = "00000000000000000"},
             {.name = "edDeponent1", .column = "LORO_ACC_C"},
             {.name = "edDeponent1_code", .column = "LORO_DEPON",
              .sql = "select person_code, short_name from q_clients where person_code is not null",
              .dialogCaption = "Инвесторы"},
             {.name = "edAccount1_part2", .column = "LORO_SEC_C"},
             {.name = "edTarget1", .column = "COR_ACC_C"},
             {.name = "edTarget1_code", .column = "CORR_CODE", .dialogCaption = "Депоненты"},
             {.name = "edAccount2_part1", .column = "COR_SEC_C", .defaultValue = "00000000000000000"},
             {.name = "edDeponent2", .column = "BEN_ACC_C", .noButton = true},
             {.name = "edDeponent2_code", .column = "BEN_CODE", .sql = "", .noButton = true},
             {.name = "edAccount2_part2", .column = "BEN_SEC_C", .noButton = true},
             {.name = "edBase", .required = TRequired::No}},
            {{.kind = TChangeKind::Remove, .name = "DBEdit1"}, {.kind = TChangeKind::Remove, .name = "kvbDBDateEdit1"}});
        // On 12_1 edTarget1 starts with every account of type "L"; once a code is given, entering
        // the edit replaces this lookup with the accounts of that code. The edDeponent2 group has
        // neither a button nor a fast find, so its values are typed in.
        t.v12 = ReboundDelta(
            base,
            {{.name = "edDeponent1", .sql = "select * from q_self_account_S"},
             {.name = "edDeponent1_code", .sql = "select * from q_contrag"},
             {.name = "edAccount1_part2"},
             {.name = "edTarget1", .column = "COR_ACC_C", .sql = "select * from accounts where account_type = 'L'",
              .dialogCaption = "Счет субдепозитария - получателя", .nameField = "PERSON_CODE"},
             {.name = "edTarget1_code", .column = "CORR_CODE", .sql = "select * from q_deponents",
              .dialogCaption = "Код субдепозитария - получателя"},
             {.name = "edDeponent2", .column = "BEN_ACC_C", .noButton = true, .noFastFind = true},
             {.name = "edDeponent2_code", .column = "BEN_CODE", .sql = "", .noButton = true, .noFastFind = true},
             {.name = "edAccount2_part2", .column = "BEN_SEC_C", .noButton = true, .noFastFind = true},
             {.name = "edBase", .required = TRequired::No}},
            {{.kind = TChangeKind::Remove, .name = "DBEdit1"}, {.kind = TChangeKind::Remove, .name = "kvbDBDateEdit1"},
             Hidden_Order11Pages("pnSource1"), Hidden_Order11Pages("pnAccount2_part1")});
        const IPageRules* rules = &Order11PageRules();
        t.own = {
            {.id = "102_1", .base = "10", .fields = t.v102.fields, .changes = t.v102.changes, .rules = rules},
            {.id = "11_1", .base = "10", .fields = t.v11.fields, .changes = t.v11.changes, .rules = rules},
            {.id = "12_1", .base = "10", .fields = t.v12.fields, .changes = t.v12.changes, .rules = rules},
        };
        // The tables in "own" name "10" as their base, and Order11Description searches this list
        // alone, so the base table has to be in it. This relies on order 10's first table being
        // that base.
        t.all.push_back(order10[0]);
        // Addresses are taken only now that "own" is complete; adding to it later could move its
        // elements and leave these pointers dangling.
        for (const TPageTable& table : t.own)
            t.all.push_back(&table);
        return t;
    }();
    return tables;
}

void SetLookup_Order11Pages(TDBCodeEdit* edit, const QString& sql, std::vector<QVariant> values,
                            const QString& caption)
{
    // The values go to the placeholders in order, the first to :p0 and the second to :p1.
    edit->SetBoundLookup(sql, std::move(values));
    edit->CaptionDialog = caption;
}

// Holds no state, so a single object can serve all open pages of the three kinds; whatever differs
// is asked of the page passed in.
class TOrder11PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The cast is unchecked and rests on these rules being used only with TfrmOrder10Page or a
        // class derived from it, as the registration below arranges.
        auto& page = static_cast<TfrmOrder10Page&>(described);
        const QString id = page.Description().id;
        if (event == TControlEvent::Changed && control == QLatin1String("edTarget1_code")) {
            // Order 12 is told of every change, even while its body is being opened; the guard
            // against that belongs to the 11_1 branch alone.
            if (auto* order12 = dynamic_cast<TfrmOrder12Page*>(&page))
                order12->TargetCodeChanged();
            else if (id == QLatin1String("11_1") && !page.OpeningBody() && page.edTarget1_code->Found()
                     && page.NeedDefaultValue(QStringLiteral("COR_ACC_C"))) {
                // The target account is offered only for a code that was found, when COR_ACC_C
                // still needs a default and the body is not being opened, so that stored values
                // are not replaced. If the person has no "L" account the field stays as it was.
                const QString account = GetPersonAccountCode(page.edTarget1_code->Text(), QStringLiteral("L"));
                if (!account.isEmpty())
                    page.tblOrder().FieldByName(QStringLiteral("COR_ACC_C")).SetAsString(account);
            }
            return;
        }
        if (event != TControlEvent::Entered)
            return;
        // 102_1 is dealt with apart, so the branches after it serve 11_1 and 12_1 only.
        if (id == QLatin1String("102_1"))
            Entered102(page, control);
        else if (control == QLatin1String("edDeponent1"))
            page.SetDeponent1AccountLookup();
        else if (control == QLatin1String("edAccount1_part2") && id == QLatin1String("11_1"))
            page.SetAccount1SectionLookup();
        else if (control == QLatin1String("edAccount1_part2")) {
            // Only 12_1 gets here, as 11_1 was taken by the branch before. Both values are needed:
            // depositor D1 with account 100 lists the sections where :p0 is D1 and :p1 is 100. If
            // either is empty, the lookup set earlier stays.
            const QString depositor = page.edDeponent1_code->Text();
            const QString account = page.edDeponent1->Text();
            if (!depositor.isEmpty() && !account.isEmpty())
                SetLookup_Order11Pages(page.edAccount1_part2,
                                       QStringLiteral("select * from sections where person_code = :p0 and "
                                                      "account_code= :p1"),
                                       {depositor, account}, QStringLiteral("Разделы счета ") + account);
        } else if (control == QLatin1String("edTarget1") && id == QLatin1String("12_1")) {
            // With no sub-depositary given the edit keeps every "L" account:
            // an owner's accounts of no owner would list nothing, and the
            // button is the way to choose one and take its owner.
            const QString code = page.edTarget1_code->Text();
            if (code.isEmpty())
                return;
            SetLookup_Order11Pages(page.edTarget1, kAccountsOf, {code},
                                   QStringLiteral("Счета депонента %1").arg(code));
        }
    }

    void ButtonClicked(TfrmDescribedPage& page, const QString& control) const override
    {
        // For a page of another class the cast gives null and the click is passed over, as are the
        // buttons of other edits on order 12.
        if (auto* order12 = dynamic_cast<TfrmOrder12Page*>(&page); order12 && control == QLatin1String("edTarget1"))
            order12->TargetButtonClicked();
    }

    void PageEntered(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder10Page&>(described);
        const QString id = page.Description().id;
        if (id == QLatin1String("102_1")) {
            // The depositor is the initiator from the document's parameters, the same value that
            // limits the source lookups in Entered102.
            page.SetFieldDefault(QStringLiteral("DEPONENT_C"), Param_Order11Pages(page, "Initiator"));
        } else if (id == QLatin1String("11_1")) {
            // The first account is put in only while DEP_ACC_C needs a default, so an account
            // already chosen is kept.
            if (page.NeedDefaultValue(QStringLiteral("DEP_ACC_C")))
                page.edSource1->SubstFirst();
            page.SetFieldDefault(QStringLiteral("DEPONENT_C"), GetOwnCode());
        } else if (!page.OrderReadOnly() && page.CanEditBody()) {
            // What is left is 12_1, where DEP_ACC_C is filled through edDeponent1 and not
            // edSource1. The field is looked at directly, so the branch first makes sure that the
            // order and its body can be edited.
            if (page.tblOrder().FieldByName(QStringLiteral("DEP_ACC_C")).AsString().isEmpty())
                page.edDeponent1->SubstFirst();
            // Filled independently of the account above: an order that has its account but no
            // depositor still gets the code.
            page.SetFieldIfNull(QStringLiteral("DEPONENT_C"), GetOwnCode());
        }
    }

private:
    // 102: the source accounts and sections are always the initiator's.
    static void Entered102(TfrmOrder10Page& page, const QString& control)
    {
        // Read each time an edit is entered, so the lookups follow the parameter's current value.
        const QString initiator = Param_Order11Pages(page, "Initiator");
        const QString accountsSql = QStringLiteral("select ACCOUNT_CODE from accounts where person_code = :p0");
        const QString sectionsSql =
            QStringLiteral("select SECTION_CODE from sections where PERSON_CODE = :p0 and ACCOUNT_CODE = :p1");
        if (control == QLatin1String("edDeponent1")) {
            SetLookup_Order11Pages(page.edDeponent1, accountsSql, {initiator},
                                   QStringLiteral("Счета депонента %1").arg(initiator));
        } else if (control == QLatin1String("edAccount1_part2")) {
            const QString account = page.edDeponent1->Text();
            // The values and the caption take the pair in opposite orders: for account 100 of
            // depositor D1 the query gets D1 and then 100, the caption 100 and then D1.
            SetLookup_Order11Pages(page.edAccount1_part2, sectionsSql, {initiator, account},
                                   QStringLiteral("Разделы счета %1, депонента %2").arg(account, initiator));
        } else if (control == QLatin1String("edDeponent2")) {
            // The target side goes by the code in the page's own edit, where the source side takes
            // the initiator.
            const QString code = page.edDeponent2_code->Text();
            SetLookup_Order11Pages(page.edDeponent2, accountsSql, {code}, QStringLiteral("Счета депонента %1").arg(code));
        } else if (control == QLatin1String("edAccount2_part2")) {
            const QString code = page.edDeponent2_code->Text();
            const QString account = page.edDeponent2->Text();
            SetLookup_Order11Pages(page.edAccount2_part2, sectionsSql, {code, account},
                                   QStringLiteral("Разделы счета %1, депонента %2").arg(account, code));
        }
    }
};

} // namespace

const IPageRules& Order11PageRules()
{
    // The page tables keep the address of this object, so it has to remain one object that lives
    // as long as they do.
    static const TOrder11PageRules rules;
    return rules;
}

const QStringList& Order11PageIds()
{
    // The ids are written out here, in the tables and in the registration; a new page has to be
    // added to all three by hand.
    static const QStringList ids{QStringLiteral("102_1"), QStringLiteral("11_1"), QStringLiteral("12_1")};
    return ids;
}

TPageDescription Order11Description(const QString& id)
{
    // Works out the description anew on each call and returns it by value; only the tables behind
    // it are shared.
    return ReadPageDescription(Tables_Order11Pages().all, id);
}

void RegisterOrder11Pages(TOrderEditorFactory& registry)
{
    // The descriptions are read at registration, so this call is enough to build the tables.
    registry.RegisterEditorOnce(QStringLiteral("102_1"),
                                DescribedPageClass<TfrmOrder10Page>(Order11Description(QStringLiteral("102_1"))));
    registry.RegisterEditorOnce(QStringLiteral("11_1"),
                                DescribedPageClass<TfrmOrder10Page>(Order11Description(QStringLiteral("11_1"))));
    // 12_1 has a page class of its own, by which the rules recognise it when they pass on changes
    // of the target code and clicks on the target's button.
    registry.RegisterEditorOnce(QStringLiteral("12_1"),
                                DescribedPageClass<TfrmOrder12Page>(Order11Description(QStringLiteral("12_1"))));
}
