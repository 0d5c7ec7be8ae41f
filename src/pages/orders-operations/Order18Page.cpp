/*
 * Joins a described page with its list of securities lines and applies the obligation's rules to
 * it by version. Saving, cancelling, closing and the modified flag treat the lines and the body as
 * one document, and a page without a list falls back to the body alone. The rules are shared
 * objects that hold only their version and receive the page with each call. The same helpers serve
 * twice: ChecksDeclared uses them to declare which fields are disabled, and CrossCheck to report
 * those filled all the same, with TOrder18Disabler carrying the mode.
 */
#include "pages/orders-operations/Order18Page.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/frames/SecList.h"

#include <vector>

// --- the page with its securities lines ---

TfrmOrder18Page::TfrmOrder18Page(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The list goes by one of two names, and the first one found is kept. When neither exists the
    // pointer stays null, which the methods below test for.
    for (const char* name : {"frmSecList", "SecListFrm"})
        if (!FSecList)
            FSecList = Control<TfrmSecList>(QString::fromLatin1(name));
}

TfrmOrder18Page::~TfrmOrder18Page()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // A destructor must not let an exception out, since that would end the program.
    try {
        // In a destructor this runs the CloseData of this class, even for a page of a derived
        // class, whose part is already destroyed.
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

void TfrmOrder18Page::OpenFrames(int ADocID)
{
    if (!FSecList)
        return;
    // The list is put into read-only mode before its lines are opened.
    if (OrderReadOnly())
        FSecList->ReadOnlyMode();
    FSecList->OpenSecList(ADocID, ListType(), QStringLiteral("N"), Restriction());
}

bool TfrmOrder18Page::CheckTabular(TListError&)
{
    // Only etError fails the page; any lesser result of the list's check lets it pass, and so does
    // having no list.
    return !FSecList || FSecList->SyntaxCheck(PageIndex, QStringLiteral("1")) != etError;
}

void TfrmOrder18Page::UpdateEdit()
{
    if (!FSecList) {
        TfrmDescribedPage::UpdateEdit();
        return;
    }
    // The lines are written before the body; when the save fails they are the
    // user's pending changes again, as the body is.
    std::vector<TKVBBatchQuery*> details;
    if (FSecList->tblSecList().Active())
        details.push_back(&FSecList->tblSecList());
    // The state of the lines is captured before Store runs, as is the modified flag below; taken
    // later, it would already reflect the save.
    TBatchState pending(details);
    const bool linesModified = FSecList->IsModified();
    try {
        if (FSecList->tblSecList().Active())
            FSecList->Store();
        TfrmDescribedPage::UpdateEdit();
    } catch (...) {
        // The lines' changes and the flag are put back before the exception goes on, so the caller
        // learns of the failure while IsModified still answers as it did before the attempt.
        pending.Restore();
        FSecList->SetModified(linesModified);
        throw;
    }
}

void TfrmOrder18Page::CancelEdit()
{
    if (FSecList) {
        if (FSecList->tblSecList().Active())
            FSecList->tblSecList().CancelBatch();
        // The flag belongs to the frame and is reset apart from the lines; left set, IsModified
        // would go on reporting changes after a cancel.
        FSecList->SetModified(false);
    }
    TfrmDescribedPage::CancelEdit();
}

bool TfrmOrder18Page::IsModified()
{
    return TfrmDescribedPage::IsModified() || (FSecList && FSecList->IsModified());
}

void TfrmOrder18Page::CloseData()
{
    // The lines are closed before the body they belong to.
    if (FSecList && FSecList->tblSecList().Active())
        FSecList->tblSecList().Close();
    TfrmDescribedPage::CloseData();
}

TfrmOrder18View1::~TfrmOrder18View1() = default;
TfrmOrder18View2::~TfrmOrder18View2() = default;
TfrmOrder18View3::~TfrmOrder18View3() = default;
TfrmOrder18View4::~TfrmOrder18View4() = default;
TfrmOrder18View5::~TfrmOrder18View5() = default;
TfrmOrder18View6::~TfrmOrder18View6() = default;
TfrmOrder1854View2::~TfrmOrder1854View2() = default;
TfrmOrder1854View3::~TfrmOrder1854View3() = default;
TfrmOrder18YView2::~TfrmOrder18YView2() = default;
TfrmOrder18ZView3::~TfrmOrder18ZView3() = default;
TfrmOrder18PARView1::~TfrmOrder18PARView1() = default;
TfrmOrder18PARView2::~TfrmOrder18PARView2() = default;
TfrmOrder18YView1::~TfrmOrder18YView1() = default;
TfrmOrder18ZView::~TfrmOrder18ZView() = default;
TfrmOrder18ZView2::~TfrmOrder18ZView2() = default;

void TfrmOrder18View6::OpenFrames(int ADocID)
{
    // The setting is made before the inherited call opens the lines.
    if (SecList())
        SecList()->SetPriceTypesPriorityVisible(true);
    TfrmOrder18View5::OpenFrames(ADocID);
}

// Works in one of two modes. When reporting, a filled edit gives an error at once and an empty one
// nothing. When declaring, an empty edit gets a disabled check, while a filled one is left without
// it, so its value is told of by the cross check instead. A control the page lacks counts as
// empty.
void TOrder18Disabler::operator()(const QString& control, const QString& column, const QString& caption) const
{
    QWidget* edit = m_page.Control(control);
    const bool filled = edit && !GetTextFromComponent(edit).isEmpty();
    if (m_report && filled)
        m_page.AddError(Order18DisabledMessage(caption), edit);
    else if (!m_report && !filled)
        m_page.AddDisabledCheck(column, caption);
}

// --- the obligation's rules ---

namespace {

using enum TOrder18Version;

const QString kDateCaption_Order18Page = QStringLiteral("Дата исполнения обязательства");

// Carries the rules of five versions in one class, with the version deciding which parts apply:
// the lock between flag and date belongs to V1, the rate checks to V4 and V1854, and the content
// rule to all but V1.
class TOrder18ObligationRules : public IPageRules
{
public:
    explicit TOrder18ObligationRules(TOrder18Version version) : m_version(version) {}

    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The flag and the date influence which checks hold, so the checks are declared again. The
        // date is weighed on leaving its edit rather than on each change, when it may be half
        // typed.
        if ((event == TControlEvent::Clicked && control == QLatin1String("cbTermntnFlag"))
            || (event == TControlEvent::Left && control == QLatin1String("edTermntnDt"))) {
            page.SetChecks();
            page.MarkEdits();
        } else if (event == TControlEvent::Left && control == QLatin1String("edObligationType")) {
            // Every code the dictionary lacks, an empty one too, is told of; the value stays.
            if (auto* edit = page.Control<TDBCodeEdit>(control); edit && !edit->Found())
                MsgWarning(Order18TypeNotFoundWarning(), edit);
        } else if (event == TControlEvent::Changed && !page.OpeningBody()) {
            // The list follows the depositor's code as it is typed. While the body is being opened
            // this is passed over, and BodyOpened hands the code on once at the end.
            if (control == QLatin1String("edDeponentC")) {
                if (TfrmSecList* list = static_cast<TfrmOrder18Page&>(page).SecList())
                    list->SetDeponentCode(Text(page, "edDeponentC"));
            } else if (control == QLatin1String("edRepoRate") || control == QLatin1String("edBaseRate")
                       || control == QLatin1String("edSpreadRate") || control == QLatin1String("edExposureNum")) {
                // In the other versions SetRateChecks does nothing, so there is no need to mark
                // the edits again.
                if (m_version == V4 || m_version == V1854) {
                    SetRateChecks(page, TOrder18Disabler(page, false));
                    page.MarkEdits();
                }
            }
        }
    }

    void BodyOpened(TfrmDescribedPage& page) const override
    {
        if (TfrmSecList* list = static_cast<TfrmOrder18Page&>(page).SecList())
            list->SetDeponentCode(Text(page, "edDeponentC"));
    }

    // Takes the same path as CrossCheck, with the disabler set to declare instead of report.
    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        const TOrder18Disabler disable(page, false);
        if (m_version == V1)
            SetTerminationChecks(page, disable);
        SetRateChecks(page, disable);
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        // The one control name serves both to read the text and to place the error.
        const auto chars = [&page](const char* name, const QString& allowed, const QString& caption) {
            if (!Order18TextAllowed(Text(page, name), allowed))
                page.AddError(Order18InvalidCharsMessage(caption), page.Control(QString::fromLatin1(name)));
        };
        const TOrder18Disabler report(page, true);
        if (m_version == V1)
            SetTerminationChecks(page, report);
        SetRateChecks(page, report);
        chars("edDeponentC", kOrder18WideChars, QStringLiteral("Депонент"));
        chars("edConCode", kOrder18WideChars, QStringLiteral("Контрагент"));
        chars("edExposureNum", kOrder18WideChars, QStringLiteral("Референс обязательства"));
        if (Order18PartiesEqual(Text(page, "edDeponentC"), Text(page, "edConCode")))
            page.AddError(Order18PartiesEqualMessage(), page.Control(QStringLiteral("edDeponentC")));
        const QDate date = page.tblOrder().FieldByName(QStringLiteral("termntn_dt")).AsDateTime().date();
        const QString dateError = Order18TerminationDateError(m_version, date, Clock::now().date(), Terminated(page));
        if (!dateError.isEmpty())
            page.AddError(dateError, page.Control(QStringLiteral("edTermntnDt")));
        chars("edObligationType", kOrder18CodeChars, QStringLiteral("Тип обязательства"));
        // The remaining checks concern the rate, the threshold, the basket and the lines, which
        // are not weighed in V1.
        if (m_version == V1)
            return;
        CheckContent(page);
        chars("edEligType", kOrder18BasketChars, QStringLiteral("Код корзины"));
        if (Order18Negative(Text(page, "edThreshold")))
            page.AddError(Order18NegativeThresholdMessage(), page.Control(QStringLiteral("edThreshold")));
        TfrmSecList* list = static_cast<TfrmOrder18Page&>(page).SecList();
        // In V3 and V4 a basket code and a list of securities exclude each other. The error is put
        // on both, as clearing either one resolves it.
        if ((m_version == V3 || m_version == V4) && list && !Text(page, "edEligType").isEmpty() && list->CountRec() > 0)
            page.AddErrorForControls(Order18BasketWithListMessage(),
                                     {list, page.Control(QStringLiteral("edEligType"))});
        // Only V1854 lets the termination flag conflict with a missing reference.
        if (m_version == V1854 && Text(page, "edExposureNum").isEmpty() && Terminated(page))
            page.AddError(Order18EmptyReferenceTerminatedMessage(), page.Control(QStringLiteral("cbTermntnFlag")));
        if (m_version == V4 || m_version == V1854) {
            auto* indicator = page.Control<TDBCodeEdit>(QStringLiteral("edBaseRate"));
            // The code is looked up afresh here rather than relying on an earlier result; an empty
            // one is left alone.
            if (indicator && !indicator->Text().isEmpty() && !indicator->Find())
                page.AddError(Order18IndicatorNotFoundMessage(), indicator);
        }
    }

private:
    // A missing control reads as empty, so one body of rules can ask for edits that not every
    // version's page has.
    static QString Text(const TfrmDescribedPage& page, const char* name)
    {
        QWidget* control = page.Control(QString::fromLatin1(name));
        return control ? GetTextFromComponent(control) : QString();
    }

    // With the body closed there is no record to read, and the obligation counts as not
    // terminated. Any value but "Y", null included, means the same.
    static bool Terminated(const TfrmDescribedPage& page)
    {
        return page.tblOrder().Active()
            && page.tblOrder().FieldByName(QStringLiteral("termntn_flag")).AsString() == QLatin1String("Y");
    }

    // 18_1: the flag and the date lock each other.
    static void SetTerminationChecks(TfrmDescribedPage& page, const TOrder18Disabler& disable)
    {
        const bool dateFilled = !Text(page, "edTermntnDt").isEmpty();
        const TOrder18TerminationLock lock = Order18TerminationLock(Terminated(page), dateFilled);
        if (lock.dateDisabled)
            disable(QStringLiteral("edTermntnDt"), QStringLiteral("termntn_dt"), kDateCaption_Order18Page);
        // Reporting stops here: a cross check must not alter the record or the controls.
        if (disable.Reporting())
            return;
        // A flag that is locked while still set would leave a value the user could not remove, so
        // it is reset to "N", but only while the body can be edited.
        if (lock.flagLocked && Terminated(page) && page.CanEditBody())
            page.tblOrder().FieldByName(QStringLiteral("termntn_flag")).SetAsString(QStringLiteral("N"));
        if (QWidget* flag = page.Control(QStringLiteral("cbTermntnFlag")))
            flag->setEnabled(!lock.flagLocked && !page.OrderReadOnly());
    }

    // Asks Order18RateChecks which fields the filled ones rule out and applies the answer through
    // the disabler. It runs again on changes of the rates and the reference, so in declaring mode
    // the earlier checks are deleted first; otherwise a field would stay disabled after the value
    // that ruled it out was cleared.
    void SetRateChecks(TfrmDescribedPage& page, const TOrder18Disabler& disable) const
    {
        if (m_version != V4 && m_version != V1854)
            return;
        const TOrder18RateChecks checks =
            Order18RateChecks(m_version, !Text(page, "edExposureNum").isEmpty(), !Text(page, "edRepoRate").isEmpty(),
                              !Text(page, "edBaseRate").isEmpty(), !Text(page, "edSpreadRate").isEmpty());
        // In reporting mode the declared checks are left as they are and errors are only added.
        if (!disable.Reporting())
            page.DeleteChecksOfFields({QStringLiteral("repo_rate"), QStringLiteral("base_rate"),
                                       QStringLiteral("spread_rate")});
        // In V1854 the date, the threshold and the basket are renewed too, so a date required
        // earlier does not remain so once the answer changes.
        if (m_version == V1854 && !disable.Reporting()) {
            page.DeleteChecksOfFields({QStringLiteral("termntn_dt"), QStringLiteral("threshold"),
                                       QStringLiteral("elig_type")});
            if (checks.dateRequired)
                page.AddRequiredCheck(QStringLiteral("termntn_dt"), kDateCaption_Order18Page);
        }
        if (checks.repoDisabled)
            disable(QStringLiteral("edRepoRate"), QStringLiteral("repo_rate"), QStringLiteral("Ставка РЕПО"));
        if (checks.indicatorDisabled)
            disable(QStringLiteral("edBaseRate"), QStringLiteral("base_rate"),
                    QStringLiteral("Код индикатора для плавающей ставки РЕПО"));
        if (checks.spreadDisabled)
            disable(QStringLiteral("edSpreadRate"), QStringLiteral("spread_rate"),
                    QStringLiteral("Спрэд для плавающей ставки РЕПО"));
        if (checks.thresholdDisabled)
            disable(QStringLiteral("edThreshold"), QStringLiteral("threshold"), QStringLiteral("Трешхолд в процентах"));
        if (checks.basketDisabled)
            disable(QStringLiteral("edEligType"), QStringLiteral("elig_type"), QStringLiteral("Код корзины"));
    }

    // One filled parameter is enough. Lines count only in V3 and V4: a page with a single line and
    // no other parameter gives true in V3 and false in V2. The floating rate's indicator and
    // spread count only in V4.
    bool HasObligationParams(const TfrmDescribedPage& page) const
    {
        std::vector<const char*> names{"edRepoRate", "edThreshold", "edEligType"};
        if (m_version == V4)
            names.insert(names.end(), {"edBaseRate", "edSpreadRate"});
        for (const char* name : names)
            if (!Text(page, name).isEmpty())
                return true;
        TfrmSecList* list = static_cast<const TfrmOrder18Page&>(page).SecList();
        return (m_version == V3 || m_version == V4) && list && list->CountRec() > 0;
    }

    void CheckContent(TfrmDescribedPage& page) const
    {
        // Without a parameter store the order type is empty, and the rule tied to types 18/4 and
        // 18/5 below cannot apply.
        const QString orderType =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString();
        if (Order18ContentPasses(m_version, orderType, Terminated(page), HasObligationParams(page),
                                 !Text(page, "edTermntnDt").isEmpty()))
            return;
        // Decides only which controls are marked. For type 18/4 in V3 these are the rate, the
        // list, the flag and the date; for the same type in V2 they are the rate, the threshold
        // and the basket.
        const bool typeRule = (m_version == V3 || m_version == V4)
            && (orderType == QLatin1String("18/4") || orderType == QLatin1String("18/5"));
        QList<QWidget*> controls;
        if (typeRule)
            controls = {page.Control(QStringLiteral("edRepoRate")), static_cast<TfrmOrder18Page&>(page).SecList(),
                        page.Control(QStringLiteral("cbTermntnFlag")), page.Control(QStringLiteral("edTermntnDt"))};
        else
            controls = {page.Control(QStringLiteral("edRepoRate")), page.Control(QStringLiteral("edThreshold")),
                        page.Control(QStringLiteral("edEligType"))};
        page.AddErrorForControls(Order18ContentMessage(m_version), controls);
    }

    TOrder18Version m_version;
};

} // namespace

const IPageRules& Order18ObligationRules(TOrder18Version version)
{
    // Made on the first call and kept to the end of the program, which callers depend on: the
    // later versions' rules hold references to v4 and v1854.
    static const TOrder18ObligationRules v1(V1), v2(V2), v3(V3), v4(V4), v1854(V1854);
    switch (version) {
    case V1:
        return v1;
    case V2:
        return v2;
    case V3:
        return v3;
    case V4:
        return v4;
    case V1854:
        break;
    }
    return v1854;
}
