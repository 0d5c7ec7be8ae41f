/*
 * Builds the editor of one vote row and checks what was entered. The constructor ties each control
 * to a field of the row, SetChecks declares the simple rules, and SyntaxCheck runs them and then,
 * in visible mode, the shared vote rules. Those rules need the security count, the identifiers and
 * the several-answers flag, which the owner of the form must fill in before the check runs.
 */
#include "pages/corporate-actions/meetings/ISOVotingDetailForm.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

#include <QGridLayout>

namespace {

// One limit for the three counts, so that "За", "Против" and "Воздержался" accept numbers of the
// same length.
constexpr int kCountDigits = 18;

} // namespace

TISOVotingDetailForm::TISOVotingDetailForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("ISOVotingDetailForm"));
    setWindowTitle(QStringLiteral("Голосование"));
    auto* grid = new QGridLayout();
    IssuerLabelEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("IssuerLabelEdit"), QStringLiteral("issuer_label"), 35);
    DescriptionMemo = PageBuilder::Memo(pnBody, QStringLiteral("DescriptionMemo"), QStringLiteral("description"));
    DescriptionMemo->setMinimumWidth(420);
    DescriptionMemo->setMaximumHeight(90);
    // The list gives a new row "N" in this field, one of the two values the box is bound to.
    CumulativeCheckBox = PageBuilder::CheckBox(pnBody, QStringLiteral("CumulativeCheckBox"),
                                               QStringLiteral("Кумулятивное голосование"), QStringLiteral("cumulative"),
                                               QStringLiteral("Y"), QStringLiteral("N"));
    CumulativeFactorEdit =
        PageBuilder::TextEdit(pnBody, QStringLiteral("CumulativeFactorEdit"), QStringLiteral("cumulative_factor"), 20);
    ForCountEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("ForCountEdit"), QStringLiteral("for_count"),
                                            kCountDigits, 0);
    AgainstCountEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("AgainstCountEdit"),
                                                QStringLiteral("against_count"), kCountDigits, 0);
    AbstainCountEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("AbstainCountEdit"),
                                                QStringLiteral("abstain_count"), kCountDigits, 0);
    PageBuilder::GridRow(*grid, QStringLiteral("Номер, присвоенный эмитентом"), IssuerLabelEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Описание вопроса / кандидата"), DescriptionMemo);
    // The box carries its own caption, so it goes into the field column with no label. rowCount()
    // is the index just past the last row, which gives the box a row of its own.
    grid->addWidget(CumulativeCheckBox, grid->rowCount(), 1);
    PageBuilder::GridRow(*grid, QStringLiteral("Коэффициент умножения"), CumulativeFactorEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("За"), ForCountEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Против"), AgainstCountEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Воздержался"), AbstainCountEdit);
    // Spare width goes to the fields; the labels keep their size.
    grid->setColumnStretch(1, 1);
    // The grid was made without a parent; the body layout owns it from here on.
    Body()->addLayout(grid);
    Prepare();
}

TISOVotingDetailForm::~TISOVotingDetailForm() = default;

// The vote counts get no declared rule here: what they may hold depends on the other counts and
// the number of securities, and is left to the vote rules in SyntaxCheck.
void TISOVotingDetailForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    SetCheck(QStringLiteral("cumulative_factor"), QStringLiteral("Коэффициент умножения"), ctReadOnly);
    SetCheck(QStringLiteral("cumulative"), QStringLiteral("Кумулятивное голосование"), ctReadOnly);
    // The label must be filled but cannot be typed over, so its value has to come with the row.
    AddRequiredCheck(QStringLiteral("issuer_label"), QStringLiteral("Номер, присвоенный эмитентом"));
    SetCheck(QStringLiteral("issuer_label"), QStringLiteral("Номер, присвоенный эмитентом"), ctReadOnly);
    SetCheck(QStringLiteral("description"), QStringLiteral("Описание вопроса / кандидата"), ctReadOnly);
    MarkEdits();
}

bool TISOVotingDetailForm::SyntaxCheck()
{
    const bool declared = TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* row = DataSource()->DataSet();
    // When the list walks its rows, it runs the vote rules itself in SyntaxCheckOneRecord. Running
    // them here as well would report the same errors twice.
    if (!VisibleMode || !row)
        return declared;
    // The flag for a row without votes is needed by the call but not used: only the list gathers
    // it into a warning.
    bool nullVote = false;
    // The vote rules stand on the left of && so that they run even when a declared check has
    // failed, and the user sees both kinds of error at once. With the operands swapped, a failed
    // declared check would hide the vote errors.
    return TVotingDetailSyntaxChecker::SyntaxCheckVote(row, IsAvailableSeveral, nullVote, true, SecurityISIN,
                                                       ActionIdent, SecurityCount) && declared;
}
