/*
 * Builds the common page of the securities transfer orders in code and keeps its body row and its
 * securities lines together as one document. Opening reads the body, then the lines of the same
 * document, then stores their count; saving, cancelling and closing deal with the lines before the
 * body. The source account and section dictionaries are narrowed at the moment their edits are
 * entered, from the codes then on the page. The package and deal blocks start hidden and are bound
 * and checked only while their panels are not hidden, so a version has to show them before the
 * body is opened.
 */
#include "pages/orders-accounts/Order10BaseView.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/BoundLookupQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/OrderPackInfo.h"
#include "editing/frames/SecList.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include <algorithm>

namespace {

const QString kCountRecDTL = QStringLiteral("CountRecDTL");
const QString kDepositorSql = QStringLiteral("select person_code, short_name\nfrom q_deponents");
const QString kAccountSql = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionTypeField = QStringLiteral("section_type");
// The values are matched by position: the depositor goes to :p0 and the account to :p1, so callers
// must list them in that order.
const QString kSectionSql = QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");

QLabel* GroupCaption(QWidget* parent, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QFrame* Separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A row of captioned controls: each caption above its control, the last
// column taking the room left.
class TRow
{
public:
    // m_panel is declared before m_grid and is therefore initialised first, which the grid needs
    // for its parent. The row object itself is only a builder on the stack; the panel belongs to
    // its parent widget and outlives it.
    TRow(QWidget* parent, const char* name) : m_panel(new QWidget(parent)), m_grid(new QGridLayout(m_panel))
    {
        m_panel->setObjectName(QString::fromLatin1(name));
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setVerticalSpacing(1);
    }
    // Places the caption in grid row 0 and the control in row 1, then moves on by the span. In the
    // basis row edBase takes columns 0 and 1 with a span of 2, DBEdit1 column 2 and the date
    // column 3. Adding a control to the grid also makes it a child of the row's panel, so hiding
    // the panel hides the control, whatever parent it was created with.
    TRow& Add(const QString& caption, QWidget* control, int span = 1)
    {
        m_grid->addWidget(NewOrder10Label(m_panel, caption, control), 0, m_column, 1, span);
        m_grid->addWidget(control, 1, m_column, 1, span);
        m_column += span;
        return *this;
    }
    // A control under the caption of the one before it (the name beside a code).
    TRow& Beside(QWidget* control)
    {
        m_grid->addWidget(control, 1, m_column++);
        // The column was already advanced above, hence the minus one. In the source row the
        // account is in column 0, the code in 1, the stretching name in 2 and the section in 3.
        m_grid->setColumnStretch(m_column - 1, 1);
        return *this;
    }
    QWidget* Panel() const { return m_panel; }

private:
    QWidget* m_panel;
    QGridLayout* m_grid;
    int m_column = 0;
};

// Hands the box to the code edit as its name display, so the code edit has to exist before its box
// is made.
QLineEdit* NameBox(QWidget* parent, const char* name, TDBCodeEdit* codeEdit)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    codeEdit->SetNameEdit(box);
    return box;
}

// An empty field name leaves the edit without a column; the sub-depositary edits are made that
// way, while the depositor edits name theirs.
TDBCodeEdit* DepositorEdit(QWidget* parent, const char* name, const QString& field)
{
    TDBCodeEdit* edit = NewOrder10CodeEdit(parent, name, 12, QStringLiteral("PERSON_CODE"),
                                           QStringLiteral("SHORT_NAME"), QStringLiteral("Код депонента"));
    edit->SetSQLText(kDepositorSql);
    edit->NameNotFoundStr = QStringLiteral("Депонент не найден");
    if (!field.isEmpty())
        edit->SetDataSource(nullptr, field);
    return edit;
}

// No lookup statement is set here, because the accounts to offer depend on the depositor;
// SetBoundCodeEditLookup supplies it later.
TDBCodeEdit* AccountEdit(QWidget* parent, const char* name, const QString& field, const QString& dialogCaption,
                         int length = 12)
{
    TDBCodeEdit* edit =
        NewOrder10CodeEdit(parent, name, length, QStringLiteral("ACCOUNT_CODE"), QString(), dialogCaption);
    if (!field.isEmpty())
        edit->SetDataSource(nullptr, field);
    return edit;
}

// As with the accounts, the statement comes later, once depositor and account are known. The name
// field is left empty too and is set together with the statement.
TDBCodeEdit* SectionEdit(QWidget* parent, const char* name, const QString& field)
{
    TDBCodeEdit* edit = NewOrder10CodeEdit(parent, name, 17, QStringLiteral("SECTION_CODE"), QString(),
                                           QStringLiteral("Раздел счета"));
    if (!field.isEmpty())
        edit->SetDataSource(nullptr, field);
    return edit;
}

} // namespace

TDBCodeEdit* NewOrder10CodeEdit(QWidget* parent, const char* name, int length, const QString& codeField,
                                const QString& nameField, const QString& dialogCaption)
{
    auto* edit = new TDBCodeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetMaxLength(length);
    edit->SetFastFind(true);
    edit->Columns.FillUp();
    edit->SetFieldCode(codeField);
    edit->SetCaptionCode(QStringLiteral("Код"));
    edit->SetFieldName(nameField);
    edit->SetCaptionName(QStringLiteral("Наименование"));
    edit->CaptionDialog = dialogCaption;
    // Wide enough for a whole code (a section code has 17 characters) with its
    // button; a long free text such as the basis shows its first words.
    const int shown = std::min(length, 24);
    // The width is that of the counted zeros in the edit's font plus 36 pixels: 12 zeros for an
    // account code, 17 for a section, and 24 for the basis, whose length of 254 is cut by the
    // minimum above.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(shown, QLatin1Char('0'))) + 36);
    return edit;
}

// Installs a TBoundLookupQuery on first use and reuses it on later calls, so narrowing again on
// every entry does not replace the query object. The codes travel as bound values and never become
// part of the statement's text.
void SetBoundCodeEditLookup(TDBCodeEdit& edit, const QString& sql, const QVariantList& values)
{
    auto* query = dynamic_cast<TBoundLookupQuery*>(edit.QueryProxy().Query());
    if (!query) {
        edit.SetDictionarySQL(std::make_unique<TBoundLookupQuery>());
        // The cast relies on the line before having just installed a query of exactly this type.
        query = static_cast<TBoundLookupQuery*>(edit.QueryProxy().Query());
    }
    // The earlier values are replaced as a whole, so none from a previous, longer list remains.
    // They are in place before the statement is set.
    query->Values.assign(values.cbegin(), values.cend());
    edit.SetSQLText(sql);
}

QLabel* NewOrder10Label(QWidget* parent, const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// Creates every control the versions may use and leaves the choice of what to show to them. Edits
// are created before the row that holds them, and the order of the addWidget calls is the order on
// screen. Columns are given by name with a null data source.
TfrmOrder10BaseView::TfrmOrder10BaseView(QWidget* parent) : TfrmBaseOrderView(parent)
{
    TableName = QStringLiteral("order10");
    // Marking the page's edits leaves the embedded blocks to mark their own.
    Checks().MarkInnerFrames = false;

    auto* page = new QVBoxLayout(RzPanel1());
    page->setContentsMargins(4, 4, 4, 4);
    FMain = new QWidget(RzPanel1());
    FMain->setObjectName(QStringLiteral("pnMain"));
    auto* main = new QVBoxLayout(FMain);
    main->setContentsMargins(0, 0, 0, 0);
    page->addWidget(FMain);

    // The account the securities leave.
    main->addWidget(GroupCaption(FMain, QStringLiteral("Со счета депо")));
    // These sub-depositary edits carry no column; the body's source columns are bound in the
    // depositor row below.
    edSource1 = AccountEdit(FMain, "edSource1", QString(), QString());
    edSource1_code = DepositorEdit(FMain, "edSource1_code", QString());
    edSource1_name = NameBox(FMain, "edSource1_name", edSource1_code);
    edAccount1_part1 = SectionEdit(FMain, "edAccount1_part1", QString());
    TRow source1(FMain, "pnSource1");
    source1.Add(QStringLiteral("Счет субдепозитария"), edSource1)
        .Add(QStringLiteral("Код субдепозитария"), edSource1_code)
        .Beside(edSource1_name)
        .Add(QStringLiteral("Раздел счета депо"), edAccount1_part1);
    pnSource1 = source1.Panel();
    main->addWidget(pnSource1);

    edDeponent1 = AccountEdit(FMain, "edDeponent1", QStringLiteral("DEP_ACC_C"), QString());
    edDeponent1_code = DepositorEdit(FMain, "edDeponent1_code", QStringLiteral("DEPONENT_C"));
    edDeponent1_name = NameBox(FMain, "edDeponent1_name", edDeponent1_code);
    edAccount1_part2 = SectionEdit(FMain, "edAccount1_part2", QStringLiteral("SEC_C"));
    TRow deponent1(FMain, "pnDeponent1");
    deponent1.Add(QStringLiteral("Счет депо"), edDeponent1)
        .Add(QStringLiteral("Депонент"), edDeponent1_code)
        .Beside(edDeponent1_name)
        .Add(QStringLiteral("Раздел счета депо"), edAccount1_part2);
    pnDeponent1 = deponent1.Panel();
    main->addWidget(pnDeponent1);

    // The account that receives them.
    main->addWidget(GroupCaption(FMain, QStringLiteral("На счет депо")));
    edTarget1 = AccountEdit(FMain, "edTarget1", QString(), QStringLiteral("Счет депонента"));
    edTarget1_code = DepositorEdit(FMain, "edTarget1_code", QString());
    edTarget1_name = NameBox(FMain, "edTarget1_name", edTarget1_code);
    TRow target1(FMain, "pnTarget1");
    target1.Add(QStringLiteral("Счет субдепозитария"), edTarget1)
        .Add(QStringLiteral("Код субдепозитария"), edTarget1_code)
        .Beside(edTarget1_name);
    pnTarget1 = target1.Panel();
    main->addWidget(pnTarget1);

    edAccount2_part1 = SectionEdit(FMain, "edAccount2_part1", QString());
    TRow account2part1(FMain, "pnAccount2_part1");
    // The empty widget takes the stretching column, so the section edit stays narrow at the left
    // instead of spreading over the row.
    account2part1.Add(QStringLiteral("Раздел счета депо"), edAccount2_part1).Beside(new QWidget(FMain));
    pnAccount2_part1 = account2part1.Panel();
    main->addWidget(pnAccount2_part1);

    edDeponent2 = AccountEdit(FMain, "edDeponent2", QStringLiteral("COR_ACC_C"), QStringLiteral("Счет депонента"));
    edDeponent2_code = DepositorEdit(FMain, "edDeponent2_code", QStringLiteral("CORR_CODE"));
    edDeponent2_name = NameBox(FMain, "edDeponent2_name", edDeponent2_code);
    TRow deponent2(FMain, "pnDeponent2");
    deponent2.Add(QStringLiteral("Счет депо"), edDeponent2)
        .Add(QStringLiteral("Депонент"), edDeponent2_code)
        .Beside(edDeponent2_name);
    pnDeponent2 = deponent2.Panel();
    main->addWidget(pnDeponent2);

    edAccount2_part2 = SectionEdit(FMain, "edAccount2_part2", QStringLiteral("COR_SEC_C"));
    TRow account2part2(FMain, "pnAccount2_part2");
    account2part2.Add(QStringLiteral("Раздел счета депо"), edAccount2_part2).Beside(new QWidget(FMain));
    pnAccount2_part2 = account2part2.Panel();
    main->addWidget(pnAccount2_part2);

    // Made as an account edit, but with room for 17 characters in place of the default 12.
    DBCodeEdit1 = AccountEdit(FMain, "DBCodeEdit1", QStringLiteral("LORO_ACC_C"), QStringLiteral("Раздел счета"), 17);
    TRow loro(FMain, "pnLoroAcc");
    loro.Add(QStringLiteral("Номер счета депо\nклиента депонента"), DBCodeEdit1).Beside(new QWidget(FMain));
    pnLoroAcc = loro.Panel();
    pnLoroAcc->hide();
    main->addWidget(pnLoroAcc);

    // The basis of the transfer.
    main->addWidget(Separator(FMain));
    // The same column serves as code and as name, since the dictionary of bases is read with BASE
    // alone.
    edBase = NewOrder10CodeEdit(FMain, "edBase", 254, QStringLiteral("BASE"), QStringLiteral("BASE"),
                                QStringLiteral("Основания"));
    edBase->SetCharCase(ecNormal);
    edBase->SetSQLText(QStringLiteral("select BASE\nfrom bases"));
    edBase->SetDataSource(nullptr, QStringLiteral("BASE_ON"));
    DBEdit1 = new TkvbDBEdit(FMain);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(nullptr, QStringLiteral("BASED_NUMB"));
    kvbDBDateEdit1 = new TkvbDBDateEdit(FMain);
    kvbDBDateEdit1->setObjectName(QStringLiteral("kvbDBDateEdit1"));
    kvbDBDateEdit1->CheckOnExit = true;
    kvbDBDateEdit1->SetRequired(false);
    kvbDBDateEdit1->SetDataSource(nullptr, QStringLiteral("BASED_DATE"));
    TRow base(FMain, "pnBase");
    base.Add(QStringLiteral("Основание"), edBase, 2)
        .Add(QStringLiteral("Номер документа основания перевода"), DBEdit1)
        .Add(QStringLiteral("Дата документа основания перевода"), kvbDBDateEdit1);
    pnBase = base.Panel();
    main->addWidget(pnBase);
    main->addWidget(Separator(FMain));

    frmSecList1 = new TfrmSecList(FMain);
    frmSecList1->setObjectName(QStringLiteral("frmSecList1"));
    // This is the one item of the main panel with a stretch factor, so spare height goes to the
    // lines while the rows above keep theirs.
    main->addWidget(frmSecList1, 1);

    // The package and the deal, below the main panel; the versions that use them show them.
    pnlOrderPackInfo = new QWidget(RzPanel1());
    pnlOrderPackInfo->setObjectName(QStringLiteral("pnlOrderPackInfo"));
    auto* pack = new QVBoxLayout(pnlOrderPackInfo);
    pack->setContentsMargins(0, 0, 0, 0);
    pack->addWidget(GroupCaption(pnlOrderPackInfo, QStringLiteral("Пакет поручений")));
    FrameOrderPackInfo = new TFrameOrderPackInfo(pnlOrderPackInfo);
    FrameOrderPackInfo->setObjectName(QStringLiteral("FrameOrderPackInfo"));
    pack->addWidget(FrameOrderPackInfo);
    pnlOrderPackInfo->hide();
    page->addWidget(pnlOrderPackInfo);

    pnlOrderDealInfo = new QWidget(RzPanel1());
    pnlOrderDealInfo->setObjectName(QStringLiteral("pnlOrderDealInfo"));
    auto* deal = new QVBoxLayout(pnlOrderDealInfo);
    deal->setContentsMargins(0, 0, 0, 0);
    FrameOrderDealInfo = new TFrameOrderDealInfo(pnlOrderDealInfo);
    FrameOrderDealInfo->setObjectName(QStringLiteral("FrameOrderDealInfo"));
    deal->addWidget(FrameOrderDealInfo);
    pnlOrderDealInfo->hide();
    page->addWidget(pnlOrderDealInfo);
    // The stretch stays last: InsertBelowAfter puts further panels directly after their anchor and
    // so above it.
    page->addStretch();

    // The lambdas call virtual methods when the signal arrives, not now, so a version's override
    // is the one that runs.
    connect(edDeponent1, &TCodeEdit::Entered, this, [this] { edDeponent1Enter(); });
    connect(edAccount1_part2, &TCodeEdit::Entered, this, [this] { edAccount1_part2Enter(); });
}

TfrmOrder10BaseView::~TfrmOrder10BaseView()
{
    // Closing the body shows every control empty; the versions' change
    // handlers are gone with their classes by now and must not hear of it.
    for (TDBCodeEdit* edit : findChildren<TDBCodeEdit*>()) {
        // Both handler slots are emptied, and findChildren searches the whole tree, so code edits
        // inside the embedded frames are covered as well.
        edit->SetOnChange({});
        edit->OnCodeChange = nullptr;
    }
    // The lambda connections of the constructor go too, because they were made with this page as
    // their context object.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // An exception leaving a destructor would end the program. CloseData resolves to this class's
    // version here, as derived parts are already destroyed.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// The anchor must be a direct item of the main panel's layout, such as pnDeponent1, and not an
// edit inside a row. For a widget the layout does not hold, indexOf gives -1 and the panel lands
// at position 0, at the very top.
void TfrmOrder10BaseView::InsertAfter(QWidget* anchor, QWidget* panel)
{
    auto* layout = static_cast<QVBoxLayout*>(FMain->layout());
    panel->setParent(FMain);
    layout->insertWidget(layout->indexOf(anchor) + 1, panel);
}

// Works on the outer layout, where the constructor puts the main panel at 0, the package at 1 and
// the deal at 2. With the package panel as anchor the new panel goes to 2 and the deal moves to 3.
void TfrmOrder10BaseView::InsertBelowAfter(QWidget* anchor, QWidget* panel)
{
    auto* layout = static_cast<QVBoxLayout*>(RzPanel1()->layout());
    panel->setParent(RzPanel1());
    layout->insertWidget(layout->indexOf(anchor) + 1, panel);
}

// --- overridden ---

bool TfrmOrder10BaseView::CheckTabular(TListError&)
{
    // Only etError fails the check; any other result of the lines lets it pass.
    return frmSecList1->SyntaxCheck(PageIndex, QStringLiteral("1")) != etError;
}

// The order matters: the lines are opened only after the body was read without an exception, and
// the count is taken only once the lines are loaded.
void TfrmOrder10BaseView::OpenBodyOrder(int ADocID)
{
    TableName = QStringLiteral("order10");
    FOpeningBody = true;
    try {
        TfrmBaseOrderView::OpenBodyOrder(ADocID);
    } catch (...) {
        // The flag is cleared on failure as well; otherwise rules that wait for the end of the
        // reading would go on waiting after a failed one.
        FOpeningBody = false;
        throw;
    }
    FOpeningBody = false;
    frmSecList1->OpenSecList(ADocID, slNormal, QString(), qrPositive);
    WriteCountRecDTL();
    if (OrderReadOnly())
        frmSecList1->ReadOnlyMode();
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false
    // while the page around it is not on screen yet, and the block would then stay unbound.
    if (!pnlOrderPackInfo->isHidden())
        FrameOrderPackInfo->SetDataSet(&tblOrder());
    if (!pnlOrderDealInfo->isHidden())
        FrameOrderDealInfo->SetDataSet(&tblOrder());
}

void TfrmOrder10BaseView::CancelEdit()
{
    if (frmSecList1->tblSecList().Active())
        frmSecList1->tblSecList().CancelBatch();
    // Cleared even when the table is not open, since IsModified also asks the frame and would
    // otherwise keep reporting a change after the cancel.
    frmSecList1->SetModified(false);
    TfrmBaseOrderView::CancelEdit();
}

// If storing the lines throws, the body row is not written by this call.
void TfrmOrder10BaseView::UpdateEdit()
{
    // The lines are written before the body row, always in this order.
    if (frmSecList1->tblSecList().Active())
        frmSecList1->Store();
    TfrmBaseOrderView::UpdateEdit();
}

// An empty edit passes, so whether an account must be filled in is not decided here. The error is
// attached to the edit that holds the code.
void TfrmOrder10BaseView::CheckDepoAccount(QWidget* edit)
{
    const QString text = GetTextFromComponent(edit);
    if (!text.isEmpty() && !IsValidDepoAccount(text))
        AddError(QStringLiteral("Неверно указан счет депо \"%1\"").arg(text), edit);
}

// The result of the inherited check is not used directly; the verdict is read from the checker at
// the end, after the accounts and the shown blocks have been checked too.
TErrorType TfrmOrder10BaseView::SyntaxCheck(int ADocID)
{
    TfrmBaseOrderView::SyntaxCheck(ADocID);
    // A hidden edit holding a wrong code is reported all the same.
    for (QWidget* edit : {static_cast<QWidget*>(edDeponent1), static_cast<QWidget*>(edDeponent2),
                          static_cast<QWidget*>(edSource1), static_cast<QWidget*>(edTarget1)})
        CheckDepoAccount(edit);
    // The blocks report under no page; their errors are this page's.
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The mark has to be set before the blocks run and kept until ChangePageIndex has assigned
    // this page's index; only then is it dropped.
    checker.RememberErrorIndex();
    if (!pnlOrderPackInfo->isHidden())
        FrameOrderPackInfo->SyntaxCheck();
    if (!pnlOrderDealInfo->isHidden())
        FrameOrderDealInfo->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

// A change in either part is enough, because body and lines are saved together. The lines are not
// asked when the body has already changed.
bool TfrmOrder10BaseView::IsModified()
{
    return TfrmBaseOrderView::IsModified() || frmSecList1->IsModified();
}

// The frame pointer is tested first, so the call also works when no lines frame has been created.
// The destructor relies on this method too.
void TfrmOrder10BaseView::CloseData()
{
    if (frmSecList1 && frmSecList1->tblSecList().Active())
        frmSecList1->tblSecList().Close();
    TfrmBaseOrderView::CloseData();
}

// Does nothing when there is no document parameter store. It runs after opening and on leaving the
// page, so between the two the stored count can lag behind lines being added or removed.
void TfrmOrder10BaseView::WriteCountRecDTL()
{
    if (DocParamStore)
        DocParamStore->SetPBNI(kCountRecDTL, frmSecList1->CountRec());
}

void TfrmOrder10BaseView::OnPageExit()
{
    TfrmBaseOrderView::OnPageExit();
    WriteCountRecDTL();
}

// The package block refreshes its checks, here with an empty list, before the inherited code shows
// the page.
void TfrmOrder10BaseView::Showing()
{
    if (!pnlOrderPackInfo->isHidden())
        FrameOrderPackInfo->UpdateChecks(QStringList());
    TfrmBaseOrderView::Showing();
}

// --- lookups ---

void TfrmOrder10BaseView::SetDeponent1AccountLookup()
{
    const QString depositor = edDeponent1_code->Text();
    SetBoundCodeEditLookup(*edDeponent1, kAccountSql, {depositor});
    edDeponent1->CaptionDialog = QStringLiteral("Счета депонента %1").arg(depositor);
}

// The target counterpart of the method above. The constructor ties no signal to it, so a version
// that wants the target accounts narrowed has to call it.
void TfrmOrder10BaseView::SetDeponent2AccountLookup()
{
    const QString depositor = edDeponent2_code->Text();
    SetBoundCodeEditLookup(*edDeponent2, kAccountSql, {depositor});
    edDeponent2->CaptionDialog = QStringLiteral("Счета депонента %1").arg(depositor);
}

void TfrmOrder10BaseView::SetAccount1SectionLookup()
{
    const QString depositor = edDeponent1_code->Text();
    const QString account = edDeponent1->Text();
    // The name column is one the narrowed statement has.
    edAccount1_part2->SetFieldName(kSectionTypeField);
    SetBoundCodeEditLookup(*edAccount1_part2, kSectionSql, {depositor, account});
    // Both values are filled in by one call to arg, so a percent sign and digit inside the
    // depositor's code is not taken for a second placeholder.
    edAccount1_part2->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, account);
}

// Reads the target depositor and the target account together, so it has to run again after either
// of them changes.
void TfrmOrder10BaseView::SetAccount2SectionLookup()
{
    const QString depositor = edDeponent2_code->Text();
    const QString account = edDeponent2->Text();
    edAccount2_part2->SetFieldName(kSectionTypeField);
    SetBoundCodeEditLookup(*edAccount2_part2, kSectionSql, {depositor, account});
    edAccount2_part2->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, account);
}

void TfrmOrder10BaseView::edDeponent1Enter()
{
    SetDeponent1AccountLookup();
}

// Narrowing on entry picks up whatever depositor and account were typed last, without following
// each change of the two edits.
void TfrmOrder10BaseView::edAccount1_part2Enter()
{
    SetAccount1SectionLookup();
}
