/*
 * Sets up the first format of the page: it hides four panels, paints the required edits, gives the
 * code edits their lookup queries and ties depositor changes to the narrowing of the account and
 * section lookups. The constructor installs general queries; OnPageEnter then replaces the source
 * depositor's query according to the order's receiver and fills defaults from the initiator. The
 * change handlers only call the base view's lookup setters.
 */
#include "pages/orders-accounts/Order10View.h"

#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-accounts/Order10Rules.h"

#include <QWidget>

namespace {

const QString kDepositorsSql = QStringLiteral("select PERSON_CODE, SHORT_NAME\nfrom q_deponents");
const QString kPersonsSql = QStringLiteral("select PERSON_CODE, SHORT_NAME\nfrom persons");
const QString kSectionsSql = QStringLiteral("select sections.SECTION_CODE, section_types.DESCRIPTION\n"
                                            "from sections, section_types\n"
                                            "where sections.SECTION_TYPE = section_types.SECTION_TYPE");

void SetSectionsLookup(TDBCodeEdit* edit, const QString& nameCaption)
{
    // All four section edits share this query and differ only in the caption of the name column.
    // The queries are the unfiltered starting point, before any narrowing by depositor or account.
    edit->SetSQLText(kSectionsSql);
    edit->SetFieldName(QStringLiteral("DESCRIPTION"));
    edit->SetCaptionName(nameCaption);
}

// The code of the participant's depo account of type "S"; empty when it has none.
QString SAccountOf(const QString& participant)
{
    // The participant is bound as :P0. Sorting by code before LIMIT 1 makes the choice repeatable
    // when there are several "S" accounts: of "A1" and "A2" the first is taken.
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(QStringLiteral("select account_code from accounts where person_code = :P0 "
                                                  "and account_type = 'S' order by account_code LIMIT 1"),
                                   {participant});
    return query.IsEmpty() ? QString() : query.FBNS(QStringLiteral("account_code"));
}

} // namespace

TfrmOrder10View::TfrmOrder10View(QWidget* parent) : TfrmOrder10BaseView(parent)
{
    for (QWidget* panel : {pnSource1, pnTarget1, pnAccount2_part1, pnLoroAcc})
        panel->hide();
    // The casts give the list one element type, as the edits are of different classes.
    for (QWidget* control : {static_cast<QWidget*>(edDeponent1), static_cast<QWidget*>(edDeponent1_code),
                             static_cast<QWidget*>(edAccount1_part2), static_cast<QWidget*>(edDeponent2),
                             static_cast<QWidget*>(edDeponent2_code), static_cast<QWidget*>(edAccount2_part2),
                             static_cast<QWidget*>(edBase), static_cast<QWidget*>(DBEdit1),
                             static_cast<QWidget*>(kvbDBDateEdit1)})
        SetRequiredColor(control, true);
    // The date edit has a required setting of its own besides the colour; a derived page that
    // lifts the requirement has to reset both.
    kvbDBDateEdit1->SetRequired(true);

    edDeponent1_code->SetSQLText(kDepositorsSql);
    edDeponent2_code->SetSQLText(kDepositorsSql);
    edSource1_code->SetSQLText(kPersonsSql);
    edTarget1_code->SetSQLText(kPersonsSql);
    SetSectionsLookup(edAccount1_part1, QStringLiteral("Тип"));
    SetSectionsLookup(edAccount1_part2, QStringLiteral("Тип"));
    SetSectionsLookup(edAccount2_part1, QStringLiteral("Тип раздела"));
    SetSectionsLookup(edAccount2_part2, QStringLiteral("Тип раздела"));

    // The lambdas call virtual methods through this, so an override in a derived page is used
    // without connecting anything again.
    edDeponent1->SetOnChange([this] { edDeponent1Change(); });
    edDeponent1_code->SetOnChange([this] { edDeponent1_codeChange(); });
    edDeponent2->SetOnChange([this] { edDeponent2Change(); });
    edDeponent2_code->SetOnChange([this] { edDeponent2_codeChange(); });
}

TfrmOrder10View::~TfrmOrder10View() = default;

void TfrmOrder10View::OnPageEnter()
{
    TfrmOrder10BaseView::OnPageEnter();
    // Without a parameter store both values are empty, and the empty receiver leads to the
    // q_clients dictionary.
    const QString receiver = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
    const QString initiator = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
    const TOrder10DepositorSource source = Order10DepositorSource(receiver);
    // Replaces the q_deponents query set in the constructor. The view name comes from the fixed
    // names in Order10DepositorSource, not from the receiver's text.
    edDeponent1_code->SetSQLText(QStringLiteral("select person_code, short_name from %1").arg(source.view));
    edDeponent1_code->CaptionDialog = source.caption;
    // The account is looked up only when the field needs a default, which spares the query
    // otherwise. If the initiator has no "S" account, nothing is written to the field.
    if (source.initiatorDefaults && NeedDefaultValue(QStringLiteral("DEP_ACC_C"))) {
        const QString account = SAccountOf(initiator);
        if (!account.isEmpty())
            tblOrder().FieldByName(QStringLiteral("DEP_ACC_C")).SetAsString(account);
    }
    SetFieldDefault(QStringLiteral("DEPONENT_C"), initiator);
}

void TfrmOrder10View::edDeponent1Change()
{
    SetAccount1SectionLookup();
}

void TfrmOrder10View::edDeponent1_codeChange()
{
    // A new depositor code affects both dictionaries, so the account lookup is set first and the
    // section lookup after it; a change in edDeponent1 alone refreshes only the sections.
    SetDeponent1AccountLookup();
    SetAccount1SectionLookup();
}

void TfrmOrder10View::edDeponent2Change()
{
    SetAccount2SectionLookup();
}

void TfrmOrder10View::edDeponent2_codeChange()
{
    // The target side follows the same order as the source side: accounts, then sections.
    SetDeponent2AccountLookup();
    SetAccount2SectionLookup();
}
