/*
 * Fills, defaults and checks the LEI request page on top of controls built from a description
 * table. The initiator and receiver come from the document's parameter store when it holds them,
 * else from the orders row; the initiator's code then leads to its short name, country and
 * registration number in persons. ReadInitiator keeps these values in the page, and the rules
 * object compares the typed fields with them, so it has to run before the defaults or the checks
 * use them. The rules object holds no state of its own and is shared by all pages of this class.
 */
#include "pages/corporate-actions/lei/OrderAC023Page.h"

#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "coreui/HintPause.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbTimeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/lei/IdentVerifRules.h"
#include "pages/corporate-actions/lei/OrderAC023Pages.h"

#include <QDateTime>
#include <QGridLayout>

#include <type_traits>

namespace {

// A column name cannot be bound as a parameter, so it is pasted into the statement: pass only
// names fixed in the code. The document id is bound.
QString OrdersText_OrderAC023Page(const char* column, int docId)
{
    return GetParamValue(QStringLiteral("select %1 from orders where doc_id = :P0").arg(QLatin1String(column)),
                         {docId})
        .toString()
        .trimmed();
}

QString PersonText_OrderAC023Page(const QString& column, const QString& person)
{
    // A database whose persons have no such column (the OGRN is not kept by
    // every version) has no number to offer.
    if (GetParamValue(QStringLiteral("select count(*) from information_schema.columns where table_schema = "
                                     "current_schema() and table_name = 'persons' and column_name = :P0"),
                      {column})
            .toInt()
        == 0)
        return QString();
    // Reached only when the column is known to exist, since a select naming an absent column would
    // fail instead of returning nothing.
    return GetParamValue(QStringLiteral("select %1 from persons where person_code = :P0").arg(column), {person})
        .toString()
        .trimmed();
}

class TOrderAC023PageRules final : public IPageRules
{
public:
    void Defaulted(TfrmDescribedPage& described) const override
    {
        // The cast is unchecked. It holds because these rules are attached to the "AC023_1"
        // description, which is registered with this page class.
        auto& page = static_cast<TfrmOrderAC023View1&>(described);
        // The registration page of a new document publishes its initiator by now.
        page.ReadInitiator();
        // Without an initiator the country is empty, and RegistrationDocumentOf would answer ARNU
        // for it; no document kind is proposed on such a guess.
        if (!page.Contrag().isEmpty()) {
            page.SetFieldDefault(QStringLiteral("doc_type"), RegistrationDocumentOf(page.Country()).docType);
            page.SetFieldDefault(QStringLiteral("registration_num"), page.RegistrationNum());
        }
        // The same value CrossCheck compares with, so a recipient left at its default does not
        // raise the warning about a differing one.
        page.SetFieldDefault(QStringLiteral("recipient"), page.OrderReceiver());
        if (page.NeedDefaultValue(QStringLiteral("create_date")))
            page.tblOrder().FieldByName(QStringLiteral("create_date")).SetAsDateTime(QDateTime::currentDateTime());
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrderAC023View1&>(described);
        TOrderSyntaxChecker& checker = OrderSyntaxChecker();
        const QString recipient = page.Text(page.edRecipient);
        // A different recipient is only a warning, whereas a wrong length below is added through
        // AddError; one value can raise both.
        if (recipient != page.OrderReceiver())
            checker.AddErrorInList(etWarning, RecipientDiffersMessage(), page.PageIndex, page.edRecipient);
        if (RecipientLengthWrong(recipient))
            page.AddError(RecipientLengthMessage(), page.edRecipient);
        const QString number = page.Text(page.edRegistrationNum);
        // An empty number is passed over here, as the field is declared required in the page's
        // table. When persons holds no number, whatever is typed differs from the empty text and
        // gives the warning.
        if (!number.isEmpty() && number != page.RegistrationNum())
            checker.AddErrorInList(etWarning, RegistrationNumberDiffersMessage(), page.PageIndex,
                                   page.edRegistrationNum);
        // Phones are optional: each one filled in is checked by itself, so three bad numbers give
        // three findings, each tied to its own edit.
        for (QWidget* phone : {page.edContactTel, page.edContactMobileTel, page.edContactFax}) {
            const QString text = page.Text(phone);
            if (!text.isEmpty() && !PhoneNumberValid(text))
                page.AddError(PhoneNumberMessage(), phone);
        }
        const QString lei = page.Text(page.edLEICode);
        // CheckLei answers with the text of the fault, and an empty text means there is none.
        if (!lei.isEmpty())
            if (const QString fault = CheckLei(lei); !fault.isEmpty())
                checker.AddErrorInList(etError, fault, -1, page.edLEICode);
    }
};

} // namespace

const IPageRules& OrderAC023PageRules()
{
    static const TOrderAC023PageRules rules;
    return rules;
}

TfrmOrderAC023View1::TfrmOrderAC023View1(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The control's class is deduced from the member pointer it fills, so the name passed must
    // belong to a control of that class in the field table.
    const auto find = [this](auto*& control, const char* name) {
        control = Control<std::remove_reference_t<decltype(*control)>>(QString::fromLatin1(name));
    };
    find(edRecipient, "edRecipient");
    find(edRegistrationNum, "edRegistrationNum");
    find(edLEICode, "edLEICode");
    find(edContactTel, "edContactTel");
    find(edContactMobileTel, "edContactMobileTel");
    find(edContactFax, "edContactFax");
    for (const char* shown : {"edContrDId", "edDeclOrganizationShortName"})
        Control<QLineEdit>(QString::fromLatin1(shown))->setReadOnly(true);
    // The time beside the creation date, on the same column.
    QWidget* date = Control(QStringLiteral("deCreateDate"));
    // The edit shares create_date with the date edit, so both work on one stored date and time. It
    // is made in the date's parent to be placed in the same grid.
    dteCreateTime = PageBuilder::TimeEdit(date->parentWidget(), QStringLiteral("dteCreateTime"),
                                          QStringLiteral("create_date"));
    // The creation time to the second ("hh:nn:ss"): a time typed again keeps its seconds.
    dteCreateTime->SetShowSeconds(true);
    dteCreateTime->setMaxLength(8);
    // Beside the date, under the date's caption that names both.
    if (auto* row = qobject_cast<QGridLayout*>(date->parentWidget()->layout()))
    {
        // The third column takes the spare width, which keeps the time next to the date instead of
        // letting it drift to the right.
        row->addWidget(dteCreateTime, 1, 1);
        dteCreateTime->setMaximumWidth(date->sizeHint().width());
        row->setColumnStretch(2, 1);
    }
    // A whole LEI (20 characters) is read at a glance.
    edLEICode->setMinimumWidth(edLEICode->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 20);
    // The phones' form is explained in their hint: while the page is open the
    // program keeps hints long enough to read it.
    for (TkvbDBEdit* phone : {edContactTel, edContactMobileTel, edContactFax})
        phone->setToolTip(PhoneNumberHint());
    // The old pause must be saved before the new one is set, otherwise the destructor would give
    // back this page's own 15000 ms.
    FHintHidePause = HintHidePause();
    SetHintHidePause(kIdentVerifHintPause);
}

TfrmOrderAC023View1::~TfrmOrderAC023View1()
{
    SetHintHidePause(FHintHidePause);
    Unhook();
}

QString TfrmOrderAC023View1::OrderReceiver() const
{
    // A new document's registration page publishes what it holds before it is written.
    const QString published = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver")).trimmed() : QString();
    // A missing store, or a published value that is empty or only blanks, falls back to the stored
    // deposit_c.
    return published.isEmpty() ? OrdersText_OrderAC023Page("deposit_c", DocID) : published;
}

QString TfrmOrderAC023View1::Text(QWidget* control) const
{
    return GetTextFromComponent(control).trimmed();
}

void TfrmOrderAC023View1::OpenFrames(int ADocID)
{
    // The field table gives this edit no column, so its text is put in by hand from the orders
    // row.
    Control<QLineEdit>(QStringLiteral("edContrDId"))->setText(OrdersText_OrderAC023Page("contr_d_id", ADocID));
    ReadInitiator();
}

void TfrmOrderAC023View1::ReadInitiator()
{
    const QString published = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")).trimmed() : QString();
    // The published initiator wins over the stored one, so a document not yet written still shows
    // who sends it.
    contrag = published.isEmpty() ? OrdersText_OrderAC023Page("contrag_c", DocID) : published;
    // Cleared before the early return, so that without an initiator no country or number of an
    // earlier one remains for the defaults and checks.
    country.clear();
    registrationNum.clear();
    if (contrag.isEmpty())
        return;
    Control<QLineEdit>(QStringLiteral("edDeclOrganizationShortName"))
        ->setText(PersonText_OrderAC023Page(QStringLiteral("short_name"), contrag));
    country = PersonText_OrderAC023Page(QStringLiteral("country_c"), contrag);
    // The country has to be read first, because it picks the column: "RU" reads ogrn_code, any
    // other code reads registr_c.
    registrationNum = PersonText_OrderAC023Page(RegistrationDocumentOf(country).column, contrag);
}
