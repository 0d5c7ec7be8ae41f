// The rules of family 18's later versions: the obligation named by the
// deal's registration number or by its reference and deal group, the deal
// group looked up among the collateral service's groups and, failing that,
// among the general-agreement types, and 18/Y's group on each line.
#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/SecList.h"
#include "pages/orders-operations/ObligationOrderRules.h"
#include "pages/orders-operations/Order18Page.h"

namespace {

using enum TOrder18Later;

const QString kGroupEdit_Order18Later = QStringLiteral("edObligationType");
const QString kRegNoEdit_Order18Later = QStringLiteral("edRegNo");
const QString kReferenceEdit_Order18Later = QStringLiteral("edExposureNum");
const QString kReferenceCaption_Order18Later = QStringLiteral("Референс обязательства");

// A control the page does not have reads as empty text, as a blank one does.
QString Text_Order18Later(const TfrmDescribedPage& page, const QString& name)
{
    QWidget* control = page.Control(name);
    return control ? GetTextFromComponent(control).trimmed() : QString();
}

// Wraps the rules of an earlier version: page events are handed to the wrapped object, and the
// identification of the obligation is added around them. The one event kept from the base is
// leaving the deal group edit in versions that look the group up in two directories. Apart from
// the base and the version nothing is stored, and the page comes with each call.
class TOrder18LaterRules : public IPageRules
{
public:
    TOrder18LaterRules(const IPageRules& base, TOrder18Later version) : m_base(base), m_version(version) {}

    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        if (HasGroupLookup() && control == kGroupEdit_Order18Later) {
            // The base warned of a code its one directory lacks; here either directory will do.
            if (event == TControlEvent::Left) {
                const QString code = Text_Order18Later(page, control);
                if (!code.isEmpty() && !GroupFound(page))
                    MsgWarning(kObligationNotFound, page.Control(control));
                // The base is skipped on purpose: TOrder18ObligationRules warns on leaving this
                // edit whenever it is not found, even when it is empty, which would add a second
                // warning or an unwanted one.
                return;
            }
            if (event == TControlEvent::Changed)
                ShowAgreementName(page);
        }
        m_base.ControlEvent(page, control, event, circumstances);
        // Changes that arise while the body is being opened go to the base but redeclare nothing
        // here.
        if (event != TControlEvent::Changed || page.OpeningBody())
            return;
        // The edit that brings the checks up for renewal depends on the version: the registration
        // number in V5, the reference in V1854_3 and Z3. Typing a reference in V5 leaves the
        // declared checks as they are.
        const bool redeclare = (control == kRegNoEdit_Order18Later && m_version == V5)
            || (control == kReferenceEdit_Order18Later && (m_version == V1854_3 || m_version == Z3));
        if (redeclare) {
            DeclareIdentification(page);
            page.MarkEdits();
        }
        // A group given names the creditor's obligation: the number is not weighed until the checks are declared anew.
        if (m_version == V1854_3 && control == kGroupEdit_Order18Later
            && !Text_Order18Later(page, kGroupEdit_Order18Later).isEmpty()) {
            page.DeleteChecksOfFields({QStringLiteral("reg_no")});
            page.MarkEdits();
        }
    }

    void Defaulted(TfrmDescribedPage& page) const override { m_base.Defaulted(page); }
    void ButtonClicked(TfrmDescribedPage& page, const QString& control) const override
    {
        m_base.ButtonClicked(page, control);
    }
    void PageEntered(TfrmDescribedPage& page) const override
    {
        m_base.PageEntered(page);
        // Entering the page looks the codes up anew, which names a general-agreement type not found.
        if (HasGroupLookup())
            ShowAgreementName(page);
    }
    void BodySaved(TfrmDescribedPage& page) const override { m_base.BodySaved(page); }

    void BodyOpened(TfrmDescribedPage& page) const override
    {
        m_base.BodyOpened(page);
        if (HasGroupLookup())
            ShowAgreementName(page);
    }

    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        // The base goes first because DeclareIdentification deletes the checks on its columns
        // before adding its own; in the other order, checks the base declares on those columns
        // would stay beside them.
        m_base.ChecksDeclared(page);
        DeclareIdentification(page);
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        m_base.CrossCheck(page);
        // Y2 keeps the group on each line, so the lines are checked and the identification in the
        // body is not.
        if (m_version == Y2) {
            CheckLineGroups(page);
            return;
        }
        const QString group = Text_Order18Later(page, kGroupEdit_Order18Later);
        // An empty group is not looked up and counts as unknown. For a filled one GroupFound may
        // also set the name shown in the edit.
        const bool known = !group.isEmpty() && GroupFound(page);
        const auto errors =
            ObligationIdentErrors(Ident(), Text_Order18Later(page, kRegNoEdit_Order18Later),
                                  Text_Order18Later(page, kReferenceEdit_Order18Later), group, known);
        for (const TObligationError& error : errors) {
            QList<QWidget*> controls;
            // An error may concern several columns; each is turned into its edit so that all of
            // them are marked with the one message.
            for (const QString& column : error.columns)
                controls << page.Control(EditOf(column));
            page.AddErrorForControls(error.text, controls);
        }
    }

private:
    bool HasGroupLookup() const { return m_version != Y2; }

    // Y2 shares the last return only to complete the switch: CrossCheck and DeclareIdentification
    // both leave before asking for its value.
    TObligationIdent Ident() const
    {
        switch (m_version) {
        case V5:
        case Y2:
            break;
        case V1854_3:
            return TObligationIdent::Creditor1854;
        case Z3:
            return TObligationIdent::Replace18Z;
        }
        return TObligationIdent::Change185;
    }

    static QString EditOf(const QString& column)
    {
        if (column == QLatin1String("reg_no"))
            return kRegNoEdit_Order18Later;
        if (column == QLatin1String("exposure_num"))
            return kReferenceEdit_Order18Later;
        return kGroupEdit_Order18Later;
    }

    // Known to the edit's own directory, or an active general-agreement type,
    // whose name the edit then shows again (its own look-up has just named it not found).
    static bool GroupFound(const TfrmDescribedPage& page)
    {
        auto* edit = page.Control<TDBCodeEdit>(kGroupEdit_Order18Later);
        if (!edit)
            return false;
        // The edit's own directory has precedence; the agreement types are asked only when it does
        // not know the code.
        if (edit->Find())
            return true;
        const QString name = ObligationAgreementName(edit->Text());
        if (name.isEmpty())
            return false;
        edit->SetNameStr(name);
        return true;
    }

    // A code the groups lack but the general-agreement types know shows their name.
    static void ShowAgreementName(TfrmDescribedPage& page)
    {
        auto* edit = page.Control<TDBCodeEdit>(kGroupEdit_Order18Later);
        // Nothing is replaced when the edit has already found its code, so a name from its own
        // directory is not overwritten by an agreement type's.
        if (!edit || edit->Text().isEmpty() || edit->Found())
            return;
        const QString name = ObligationAgreementName(edit->Text());
        if (!name.isEmpty())
            edit->SetNameStr(name);
    }

    // Runs when the checks are declared and again on changes of the edit that governs them, so the
    // old checks on the group are deleted before new ones are added. Without that, a group once
    // required would stay required after the registration number or the reference had made it
    // optional.
    void DeclareIdentification(TfrmDescribedPage& page) const
    {
        if (m_version == Y2)
            return;
        QStringList columns{QStringLiteral("obligation_type")};
        // In V5 the reference's own check is renewed as well, together with the group's.
        if (m_version == V5)
            columns << QStringLiteral("exposure_num");
        page.DeleteChecksOfFields(columns);
        const TObligationIdentChecks checks =
            ObligationIdentChecks(Ident(), Text_Order18Later(page, kRegNoEdit_Order18Later),
                                  Text_Order18Later(page, kReferenceEdit_Order18Later));
        if (checks.groupRequired)
            page.AddRequiredCheck(QStringLiteral("obligation_type"), kObligationDealGroupCaption);
        if (checks.referenceRequired)
            page.AddRequiredCheck(QStringLiteral("exposure_num"), kReferenceCaption_Order18Later);
    }

    // 18/Y: each line whose group neither directory knows, naming its security.
    static void CheckLineGroups(TfrmDescribedPage& page)
    {
        // The cast is not tested at run time: these rules must be attached to a TfrmOrder18Page
        // only.
        TfrmSecList* list = static_cast<TfrmOrder18Page&>(page).SecList();
        if (!list || !list->tblSecList().Active())
            return;
        TKVBBatchQuery& lines = list->tblSecList();
        // Unknown groups are gathered during the walk and reported after it, once the cursor is
        // back and the grid is live again.
        std::vector<std::pair<QString, QString>> unknown;
        const TBookmark kept = lines.GetBookmark();
        // The walk moves the list's own cursor; with the controls disabled the grid does not
        // follow it row by row.
        lines.DisableControls();
        for (lines.First(); !lines.Eof(); lines.Next()) {
            // A list without this column gives an empty code for each line, and an empty code is
            // not reported.
            const TField* group = lines.FindField(QStringLiteral("sec_obligation_type"));
            const QString code = group ? group->AsString().trimmed() : QString();
            if (!code.isEmpty() && !ObligationDealGroupKnown(code))
                unknown.emplace_back(lines.FieldByName(QStringLiteral("sec_code")).AsString(), code);
        }
        // The place kept may not be a valid row, for instance when the list is empty, so it is
        // tested before going back.
        if (lines.BookmarkValid(kept))
            lines.GotoBookmark(kept);
        lines.EnableControls();
        for (const auto& [security, code] : unknown)
            page.AddError(ObligationLineGroupError(security, code), list->FiltereddxDBGrid1);
    }

    // Held by reference, so the wrapped rules must live at least as long as this object.
    const IPageRules& m_base;
    TOrder18Later m_version;
};

} // namespace

// Pairs each later version with the rules it builds on: V5 with V4, V1854_3 with V1854, Y2 with
// the 18/Y rules and Z3 with the 18/Z rules. The objects are made on the first call and shared by
// all pages, which works because they keep nothing about a page; a member that remembered one
// would leak into the others.
const IPageRules& Order18LaterRules(TOrder18Later version)
{
    static const TOrder18LaterRules v5(Order18ObligationRules(TOrder18Version::V4), V5);
    static const TOrder18LaterRules v1854(Order18ObligationRules(TOrder18Version::V1854), V1854_3);
    static const TOrder18LaterRules y2(Order18YRules(), Y2);
    static const TOrder18LaterRules z3(Order18ZRules(true), Z3);
    switch (version) {
    case V5:
        return v5;
    case V1854_3:
        return v1854;
    case Y2:
        return y2;
    case Z3:
        break;
    }
    return z3;
}
