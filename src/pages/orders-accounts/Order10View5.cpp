/*
 * Gives each side of the transfer page a section identifier that can be used in place of the
 * account and section. Changes of a side's depositor, section or identifier lead to SourceChanged
 * or TargetChanged, which do nothing while the body is being opened and otherwise declare that
 * side's checks again and mark the edits. Both sides share SetSideChecks and differ only in the
 * edits and columns they pass to it. The syntax check adds an error for a side left wholly blank
 * and takes its result from the order's checker.
 */
#include "pages/orders-accounts/Order10View5.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "pages/orders-accounts/Order10Rules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The name shown for an identifier is joined in the query: account 100 with section 25 reads "100
// / 25". The only parameter, :p0, is the depositor's code.
const QString kIdentifiersSql = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");
const QString kIdentifierCaption = QStringLiteral("Идентификатор раздела");

// The identifier edit over the column, its name beside it.
QWidget* IdentifierPanel(QWidget* parent, const char* panelName, const char* editName, const char* nameName,
                         const QString& field, TDBCodeEdit*& edit, QLineEdit*& name)
{
    // The edit and the name are handed back through the reference parameters, which are the page's
    // own members; the panel is their Qt parent and deletes them.
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    edit = NewOrder10CodeEdit(panel, editName, 8, QStringLiteral("section_id"), QStringLiteral("section_id_name"),
                              QStringLiteral("Идентификаторы разделов"));
    edit->SetCaptionCode(QStringLiteral("Идентификатор"));
    // The account and the section get columns of their own below.
    edit->Columns.GetColumn(1).SetVisible(false);
    TCodeEditColumn& account = edit->Columns.Add();
    account.SetFieldName(QStringLiteral("account_code"));
    account.SetCaption(QStringLiteral("Номер счета"));
    TCodeEditColumn& section = edit->Columns.Add();
    section.SetFieldName(QStringLiteral("section_code"));
    section.SetCaption(QStringLiteral("Номер раздела"));
    edit->SetDataSource(nullptr, field);
    name = new QLineEdit(panel);
    name->setObjectName(QString::fromLatin1(nameName));
    edit->SetNameEdit(name);
    grid->addWidget(NewOrder10Label(panel, kIdentifierCaption, edit), 0, 0, 1, 2);
    grid->addWidget(edit, 1, 0);
    grid->addWidget(name, 1, 1);
    grid->setColumnStretch(1, 1);
    return panel;
}

} // namespace

TfrmOrder10View5::TfrmOrder10View5(QWidget* parent) : TfrmOrder10View4(parent)
{
    pnSectionIdent = IdentifierPanel(this, "pnSectionIdent", "SectionIdentCodeEdit", "SectionIdentEdit",
                                     QStringLiteral("section_id"), SectionIdentCodeEdit, SectionIdentEdit);
    InsertAfter(pnSource1, pnSectionIdent);
    pnCorSectionIdent = IdentifierPanel(this, "pnCorSectionIdent", "CorSectionIdentCodeEdit", "CorSectionIdentEdit",
                                        QStringLiteral("corr_sec_id"), CorSectionIdentCodeEdit, CorSectionIdentEdit);
    InsertAfter(pnAccount2_part1, pnCorSectionIdent);

    // Changes of the depositor come by another way, the edDeponent1Change and edDeponent2Change
    // overrides, and end in the same two methods.
    edAccount1_part2->SetOnChange([this] { SourceChanged(); });
    SectionIdentCodeEdit->SetOnChange([this] { SourceChanged(); });
    edAccount2_part2->SetOnChange([this] { TargetChanged(); });
    CorSectionIdentCodeEdit->SetOnChange([this] { TargetChanged(); });
}

TfrmOrder10View5::~TfrmOrder10View5() = default;

void TfrmOrder10View5::SourceChanged()
{
    // While the body is read the values arrive one by one; its checks are
    // declared once all are there.
    if (OpeningBody())
        return;
    // The checks are declared before the edits are marked, so that the marks follow the new rules
    // and not the previous ones.
    SetSourceAccountChecks();
    MarkEdits();
}

void TfrmOrder10View5::TargetChanged()
{
    if (OpeningBody())
        return;
    SetTargetAccountChecks();
    MarkEdits();
}

void TfrmOrder10View5::edDeponent1Change()
{
    TfrmOrder10View4::edDeponent1Change();
    // While the body is being opened this returns at once, though the parent's handling above has
    // already run.
    SourceChanged();
}

void TfrmOrder10View5::edDeponent2Change()
{
    TfrmOrder10View4::edDeponent2Change();
    TargetChanged();
}

void TfrmOrder10View5::SetDeponent1AccountLookup()
{
    TfrmOrder10View4::SetDeponent1AccountLookup();
    // The depositor's code is bound as it stands at the time of the call, so the lookup has to be
    // set again when the depositor changes.
    SetBoundCodeEditLookup(*SectionIdentCodeEdit, kIdentifiersSql, {edDeponent1_code->Text()});
}

void TfrmOrder10View5::SetDeponent2AccountLookup()
{
    TfrmOrder10View4::SetDeponent2AccountLookup();
    SetBoundCodeEditLookup(*CorSectionIdentCodeEdit, kIdentifiersSql, {edDeponent2_code->Text()});
}

void TfrmOrder10View5::SetSideChecks(TDBCodeEdit* identifier, const QString& identifierField, TDBCodeEdit* account,
                                     const QString& accountField, const QString& sectionField)
{
    // Earlier checks of the three fields go first; otherwise a rule that no longer holds would
    // remain beside the new ones.
    DeleteChecksOfFields({identifierField, accountField, sectionField});
    // Only the account and the identifier decide the rules; what the section holds plays no part.
    // An edit with nothing but spaces counts as empty.
    const TSectionSideRules rules =
        SectionSideRules(!GetTextFromComponent(account).trimmed().isEmpty(),
                         !GetTextFromComponent(identifier).trimmed().isEmpty());
    const QString sectionCaption = QStringLiteral("Раздел счета депо");
    if (rules.identifierDisabled)
        AddDisabledCheck(identifierField, kIdentifierCaption);
    if (rules.sectionRequired)
        AddRequiredCheck(sectionField, sectionCaption);
    if (rules.sectionDisabled)
        AddDisabledCheck(sectionField, sectionCaption);
    if (rules.accountDisabled)
        AddDisabledCheck(accountField, QStringLiteral("Счет депо"));
    // Declared whatever the rules say, unlike the checks above.
    AddOnlyNumeralsCheck(identifierField, kIdentifierCaption);
}

void TfrmOrder10View5::SetSourceAccountChecks()
{
    // The parent's version is not called: the source side's checks come wholly from SetSideChecks.
    SetSideChecks(SectionIdentCodeEdit, QStringLiteral("section_id"), edDeponent1, QStringLiteral("DEP_ACC_C"),
                  QStringLiteral("SEC_C"));
}

void TfrmOrder10View5::SetTargetAccountChecks()
{
    SetSideChecks(CorSectionIdentCodeEdit, QStringLiteral("corr_sec_id"), edDeponent2, QStringLiteral("COR_ACC_C"),
                  QStringLiteral("COR_SEC_C"));
}

void TfrmOrder10View5::CheckSide(TDBCodeEdit* identifier, TDBCodeEdit* account, TDBCodeEdit* section)
{
    const auto empty = [](TDBCodeEdit* edit) { return GetTextFromComponent(edit).trimmed().isEmpty(); };
    // One filled edit of the three is enough to pass here. An identifier with a blank account and
    // section passes, and so does an account alone, whose section is a matter for the declared
    // checks.
    if (empty(identifier) && empty(account) && empty(section))
        AddErrorForControls(SectionSideEmptyMessage(), {identifier, account, section});
}

TErrorType TfrmOrder10View5::SyntaxCheck(int ADocID)
{
    // The parent's result is not kept, because CheckSide may still add errors; the checker is
    // asked once both sides have been looked at.
    TfrmOrder10View4::SyntaxCheck(ADocID);
    CheckSide(SectionIdentCodeEdit, edDeponent1, edAccount1_part2);
    CheckSide(CorSectionIdentCodeEdit, edDeponent2, edAccount2_part2);
    return OrderSyntaxChecker().CheckResult();
}
