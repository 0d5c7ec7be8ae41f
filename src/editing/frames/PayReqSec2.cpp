/*
 * Keeps the security lines of a payment requisite: a grid with add, edit and delete buttons, and
 * the dialog that edits one line. The grid's commands pass through RunCommand, work on the current
 * row of FDataSet and open the dialog with EditPaymentReqSec2, whose true answer marks the list as
 * modified. In the dialog the edits' handlers pass through Reporting and write to the row with
 * SetRowField. Both halves take the rules for fields from the checker of the destination, which
 * sets the header colours, the marks, the state of the section and the result of SyntaxCheck.
 */
#include "editing/frames/PayReqSec2.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "core/text/FormatText.h"
#include "coreui/ControlUtils.h"
#include "coreui/ZeltStartup.h"
#include "documents/reference/SecurityLookups.h"
#include "editing/CheckToDestination.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/ListButton.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/ports/OpenDocParams.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDepoAccount = QStringLiteral("depo_acc_c");
const QString kSection = QStringLiteral("section_co");
const QString kSecurity = QStringLiteral("security_c");
const QString kSecType07 = QStringLiteral("sec_type_07");
const QString kIssuer_PayReqSec2 = QStringLiteral("issuer_code");

const QString kSectionCaption_PayReqSec2 = QStringLiteral("Номер раздела /\r\nсубсчета депо");
const QString kGroupNotFound = QStringLiteral("Не найдено в справочнике");
const QColor kRequiredColor_PayReqSec2(Qt::cyan);

// The grid's columns, in their order.
const struct
{
    // Refers to the constants above, which last as long as the program; the table holds no copies.
    const QString& field;
    const char* caption;
} kPayReqSec2Columns[] = {
    {kDepoAccount, "Номер счета депо"},
    {kSection, "Раздел счета депо"},
    {kSecurity, "Код ценной бумаги"},
    {kSecType07, "Группа ц/б для выплаты доходов"},
    {kIssuer_PayReqSec2, "Эмитент"},
};

// The destination checker of the requisite's destination; the program's
// current one when the destination is not known.
TCheckerToDest& CheckerOf(const QString& destination)
{
    return destination.isEmpty() ? CurrentCheckerToDest() : CheckerForDestination(destination);
}

// Shows the group and the issuer with their names.
class TLineCellDelegate final : public QStyledItemDelegate
{
public:
    TLineCellDelegate(const TFiltereddxDBGrid& grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        // A column without a field keeps the text the base has put in.
        if (const TField* field = m_grid.ColumnField(index.column()))
            option->text = TfrmPayReqSec2::CellText(field->FieldName(), index.data().toString());
    }

private:
    const TFiltereddxDBGrid& m_grid;
};

// Clears the columns first, so a further column must be added after this call, as the section's
// account column is.
void SetupLookup(TDBCodeEdit& edit, const QString& codeField, const QString& codeCaption, const QString& nameField,
                 const QString& nameCaption)
{
    edit.Columns.Clear();
    edit.Columns.FillUp();
    edit.SetFieldCode(codeField);
    edit.SetCaptionCode(codeCaption);
    edit.SetFieldName(nameField);
    edit.SetCaptionName(nameCaption);
}

} // namespace

// ---------------------------------------------------------------------------

TfrmPayReqSec2::TfrmPayReqSec2(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmPayReqSec2"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    grdPaymentReq = new TFiltereddxDBGrid(this);
    grdPaymentReq->setObjectName(QStringLiteral("grdPaymentReq"));
    layout->addWidget(grdPaymentReq, 1);
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    // With margins of 3 on both sides, 28 pixels are left for the buttons.
    pnlButtons->setFixedWidth(34);
    layout->addWidget(pnlButtons);
    auto* buttons = new QVBoxLayout(pnlButtons);
    buttons->setContentsMargins(3, 0, 3, 0);
    buttons->setSpacing(3);
    bt_Add = MakeListButton(pnlButtons, QStringLiteral("bt_Add"), QStringLiteral("Добавить"), QStyle::SP_FileDialogNewFolder);
    bt_Edit = MakeListButton(pnlButtons, QStringLiteral("bt_Edit"), QStringLiteral("Изменить"),
                         QStyle::SP_FileDialogDetailedView);
    bt_Del = MakeListButton(pnlButtons, QStringLiteral("bt_Del"), QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    buttons->addWidget(bt_Add);
    buttons->addWidget(bt_Edit);
    buttons->addWidget(bt_Del);
    buttons->addStretch();

    // Lines are edited in the dialog only; the grid shows whole rows.
    grdPaymentReq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPaymentReq->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPaymentReq->setItemDelegate(new TLineCellDelegate(*grdPaymentReq, grdPaymentReq));
    QHeaderView* header = grdPaymentReq->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Room for two lines of caption and 6 pixels more: a line spacing of 16 gives 2 * 16 + 6 = 38.
    header->setMinimumHeight(2 * header->fontMetrics().lineSpacing() + 6);
    // A field the destination forbids outside the order page has its caption greyed.
    grdPaymentReq->OnGetHeaderTextColor = [this](int column, QColor& colour) {
        const TField* field = grdPaymentReq->ColumnField(column);
        if (!field)
            return;
        // Starts as allowed, so a caption is greyed just when the checker says cuNo; on the early
        // returns the colour passed in stays as it was.
        TCheckUsual state = cuCan;
        try {
            CheckerOf(FDestination).GetFieldCheckStateOut(field->FieldName(), state);
        } catch (const std::exception&) {
            // A destination whose rules cannot be read is told where it is checked, not while painting.
            return;
        }
        if (state == cuNo)
            colour = palette().color(QPalette::Disabled, QPalette::WindowText);
    };

    connect(bt_Add, &QToolButton::clicked, this, [this] { RunCommand(&TfrmPayReqSec2::bt_AddClick); });
    connect(bt_Edit, &QToolButton::clicked, this, [this] { RunCommand(&TfrmPayReqSec2::bt_EditClick); });
    connect(bt_Del, &QToolButton::clicked, this, [this] { RunCommand(&TfrmPayReqSec2::bt_DelClick); });
    // The connection is kept so that SetReadOnly can cut it.
    m_dblClick = connect(grdPaymentReq, &QAbstractItemView::doubleClicked, this,
                         [this] { RunCommand(&TfrmPayReqSec2::grdPaymentReqDblClick); });
    // A new data link may bring new columns, and the hiding, order and captions have to be applied
    // to them again.
    connect(grdPaymentReq, &TFiltereddxDBGrid::DataLinkChanged, this, &TfrmPayReqSec2::ApplyColumns);
}

TfrmPayReqSec2::~TfrmPayReqSec2() = default;

QString TfrmPayReqSec2::CellText(const QString& fieldName, const QString& value)
{
    // An empty cell looks up no name and gets no stray blank; a filled one becomes the code, a
    // blank and the name.
    if (value.isEmpty())
        return value;
    if (fieldName.compare(kSecType07, Qt::CaseInsensitive) == 0)
        return value + QLatin1Char(' ') + GetIssueTypeName(value);
    if (fieldName.compare(kIssuer_PayReqSec2, Qt::CaseInsensitive) == 0)
        return value + QLatin1Char(' ') + GetIssuerShortName(value);
    return value;
}

void TfrmPayReqSec2::OpenFrameDataSet(TDataSet* DataSet, int DocId, int PayReqId)
{
    // Stored before the grid is bound, because ApplyColumns, which the grid's signal may call
    // during the binding, reads FDataSet.
    FDataSet = DataSet;
    FDocID = DocId;
    FPayReqID = PayReqId;
    FModified = false;
    ds()->SetDataSet(DataSet);
    grdPaymentReq->SetDataSet(DataSet);
    ApplyColumns();
    if (ParamStore() && ParamStore()->GetPBNB(QStringLiteral("ShowGridHints")))
        grdPaymentReq->SetShowTooltips(stIfNeed);
    FState = ovsPresent;
    // Comes last, as the button depends on the number of lines in the set just bound.
    UpdateAddButton();
}

void TfrmPayReqSec2::ApplyColumns()
{
    const TDataSetModel* model = grdPaymentReq->DataSetModel();
    if (!FDataSet || !FDataSet->Active() || !model)
        return;
    QHeaderView* header = grdPaymentReq->horizontalHeader();
    // Everything is hidden first, so fields outside the table, such as the keys doc_id and
    // pay_req_id, stay out of sight.
    for (int c = 0; c < header->count(); ++c)
        grdPaymentReq->setColumnHidden(c, true);
    // Counts just the columns found, so a missing field leaves no gap in the order.
    int visual = 0;
    for (const auto& column : kPayReqSec2Columns) {
        const int index = model->ColumnOfField(column.field);
        if (index < 0)
            continue;
        FDataSet->FieldByName(column.field).SetDisplayLabel(QString::fromUtf8(column.caption));
        // The visual position is asked for at each step because earlier moves shift the others.
        // With the first two fields at logical 3 and 0, the first moves from 3 to 0 and pushes the
        // second to visual 1, where it belongs.
        header->moveSection(header->visualIndex(index), visual++);
        grdPaymentReq->setColumnHidden(index, false);
    }
}

void TfrmPayReqSec2::SetReadOnly(bool value)
{
    // Read-only is one way: a false neither sets nor lifts it.
    if (!value)
        return;
    FReadOnly = true;
    DisableControls({pnlButtons, bt_Add, bt_Edit, bt_Del}, true);
    // With the buttons off, the double click is the remaining way into the dialog, so it is cut
    // too.
    disconnect(m_dblClick);
}

void TfrmPayReqSec2::SetViewOnly(bool value)
{
    Q_UNUSED(value);
    pnlButtons->setVisible(false);
    grdPaymentReq->setEnabled(false);
    // A copy of the palette is changed; the grid shows the new background once setPalette hands
    // the copy back.
    QPalette palette = grdPaymentReq->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Button));
    grdPaymentReq->setPalette(palette);
    grdPaymentReq->setSelectionMode(QAbstractItemView::NoSelection);
}

void TfrmPayReqSec2::SetOrder07Destination(const QString& destination)
{
    FDestination = destination;
    // The limit on lines follows the destination, so the add button is judged again along with it.
    SetMaxEntries(PayReqSecMaxEntries(destination));
    // The header colours are worked out while painting from FDestination, so a new destination
    // shows only after a repaint.
    grdPaymentReq->horizontalHeader()->viewport()->update();
}

void TfrmPayReqSec2::SetMaxEntries(int N)
{
    FMaxEntries = N;
    UpdateAddButton();
}

int TfrmPayReqSec2::LineCount() const
{
    // A missing or closed set counts as no lines.
    return FDataSet && FDataSet->Active() ? FDataSet->RecordCount() : 0;
}

void TfrmPayReqSec2::UpdateAddButton()
{
    // In read-only mode the button is left alone, or a change of the limit could enable it again.
    if (!FReadOnly)
        bt_Add->setEnabled(PayReqSecCanAdd(FMaxEntries, LineCount()));
}

void TfrmPayReqSec2::bt_AddClick()
{
    if (FReadOnly || !FDataSet)
        return;
    // Worked out before Append, while the set holds just the existing lines; the last number given
    // is passed in as well.
    FPayReqSecID = NextPayReqSecId(FPayReqSecID, *FDataSet, FPayReqID);
    FDataSet->Append();
    // The keys are filled before the dialog opens, so the new line already belongs to its document
    // and requisite while it is edited.
    FDataSet->FieldByName(QStringLiteral("doc_id")).SetAsInteger(FDocID);
    FDataSet->FieldByName(QStringLiteral("pay_req_id")).SetAsInteger(FPayReqID);
    FDataSet->FieldByName(QStringLiteral("pay_req_sec_id")).SetAsInteger(FPayReqSecID);
    EditCurrentLine();
    // Runs whether the dialog was accepted or not, since the number of lines may differ either
    // way.
    UpdateAddButton();
}

void TfrmPayReqSec2::bt_EditClick()
{
    if (FDataSet && FDataSet->Active() && !FDataSet->IsEmpty() && !FReadOnly)
        EditCurrentLine();
}

void TfrmPayReqSec2::grdPaymentReqDblClick()
{
    // FReadOnly is not tested here: SetReadOnly cuts the connection leading to this handler, and
    // EditCurrentLine passes the flag on to the dialog.
    if (FDataSet && FDataSet->Active() && !FDataSet->IsEmpty())
        EditCurrentLine();
}

void TfrmPayReqSec2::bt_DelClick()
{
    if (!FDataSet || !FDataSet->Active() || FDataSet->IsEmpty() || FReadOnly)
        return;
    if (!MsgYesNo(QStringLiteral("Вы уверены, что хотите удалить строку?"), this))
        return;
    FDataSet->Delete();
    // Set after Delete, so a deletion that throws does not mark the list as modified; the
    // exception goes to RunCommand.
    FModified = true;
    UpdateAddButton();
}

void TfrmPayReqSec2::EditCurrentLine()
{
    // A cancelled dialog leaves the flag as it was, so changes made to other lines earlier are not
    // forgotten.
    if (EditPaymentReqSec2(*FDataSet, FReadOnly, FRubleRequisitions, FDestination, this))
        FModified = true;
}

bool TfrmPayReqSec2::SyntaxCheck()
{
    // An empty list has no faulty line; whether the number of lines suits the destination is left
    // to ValidCheck.
    if (!FDataSet || !FDataSet->Active() || FDataSet->IsEmpty())
        return true;
    // Keeps the bound grid from following the loop from line to line.
    FDataSet->DisableControls();
    // The destructor restores the set on every way out: the normal end, the early return and an
    // exception. The cursor ends on the first line, not on the one the user had chosen, and is
    // moved before the controls are enabled again.
    struct TRestore
    {
        TDataSet& lines;
        ~TRestore()
        {
            lines.First();
            lines.EnableControls();
        }
    } restore{*FDataSet};
    // Stops at the first line with a section but no account, so one call lists at most one such
    // error.
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        if (IsSectionWithoutAccount(FDataSet->FieldByName(kDepoAccount).AsString(),
                                    FDataSet->FieldByName(kSection).AsString())) {
            OrderSyntaxChecker().AddErrorInList(
                etError, QStringLiteral("Заполнение раздела допускается только при заполнении номера счета"), kNoPage,
                grdPaymentReq);
            return false;
        }
    }
    return true;
}

QString TfrmPayReqSec2::ValidCheck()
{
    return PayReqSecValidText(FDestination, LineCount());
}

void TfrmPayReqSec2::RunCommand(void (TfrmPayReqSec2::*command)())
{
    // Button clicks and the double click arrive through Qt's signals, which an exception must not
    // unwind; a single catch here serves all the commands.
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

// ---------------------------------------------------------------------------

TPaymentReqSec2::TPaymentReqSec2(QWidget* parent) : TPaymentReqSec(parent)
{
    setObjectName(QStringLiteral("PaymentReqSec2"));
    Label3->setText(kSectionCaption_PayReqSec2);
    edSecType07 = AddCodeRow(QStringLiteral("Группа ц/б для \r\nвыплаты доходов"), kSecType07, Label4, Edit4);
    edSecType07->setObjectName(QStringLiteral("edSecType07"));
    edSecType07->SetMaxLength(3);
    edSecType07->CaptionDialog = QStringLiteral("Группы ц/б для выплаты доходов");
    SetupLookup(*edSecType07, QStringLiteral("issue_type"), QStringLiteral("Код"), QStringLiteral("issue_name"),
                QStringLiteral("Наименование"));
    // SyntaxCheck recognises an unknown group by finding this very text in Edit4, so both places
    // must use the same constant.
    edSecType07->NameNotFoundStr = kGroupNotFound;

    edIssuer = AddCodeRow(QStringLiteral("Эмитент"), kIssuer_PayReqSec2, Label5, Edit5);
    edIssuer->setObjectName(QStringLiteral("edIssuer"));
    edIssuer->SetMaxLength(12);
    // All issuers are offered until PrepareSecurityLookups narrows the statement to a group.
    edIssuer->SetSQL({QStringLiteral("select *"), QStringLiteral("from issuers")});
    edIssuer->CaptionDialog = QStringLiteral("Эмитенты");
    SetupLookup(*edIssuer, QStringLiteral("person_code"), QStringLiteral("Код"), QStringLiteral("short_name"),
                QStringLiteral("Наименование"));
    edIssuer->NameNotFoundStr = QStringLiteral("Эмитент не найден");

    SetupLookup(*ceDepoAccCode, QStringLiteral("account_code"), QStringLiteral("Счет депо"),
                QStringLiteral("short_name"), QStringLiteral("Владелец"));
    SetupLookup(*ceSection, QStringLiteral("section_code"), QStringLiteral("Раздел"), QStringLiteral("description"),
                QStringLiteral("Тип счета"));
    // Added after SetupLookup, which would clear it. It shows which account a section belongs to,
    // as a section may be chosen before any account.
    TCodeEditColumn& account = ceSection->Columns.Add();
    account.SetFieldName(QStringLiteral("account_code"));
    account.SetCaption(QStringLiteral("Счет депо"));

    // The security lookups depend on what the other edits hold, so they are built on entering an
    // edit and not once at the start.
    connect(edSecCode, &TCodeEdit::Entered, this, [this] { Reporting([this] { PrepareSecurityLookups(); }); });
    connect(edSecType07, &TCodeEdit::Entered, this, [this] { Reporting([this] { PrepareSecurityLookups(); }); });
    connect(edIssuer, &TCodeEdit::Entered, this, [this] { Reporting([this] { PrepareSecurityLookups(); }); });
    connect(edSecCode, &TCodeEdit::CodeExit, this, [this] { Reporting([this] { SecurityExit(); }); });
    connect(edSecType07, &TCodeEdit::CodeExit, this, [this] { Reporting([this] { SecType07Exit(); }); });
    edSecCode->OnCodeChange = [this](QObject*, TChangeCircumstances) { Reporting([this] { SecurityChanged(); }); };
    edIssuer->OnCodeChange = [this](QObject*, TChangeCircumstances) {
        Reporting([this] {
            // Code changes outside the present state, such as during closing, must not touch the
            // marks or the row.
            if (FState != ovsPresent)
                return;
            Checker().MarkSecType07Edit(edSecType07, edIssuer->Text());
            ShowMarks();
        });
    };
    ceDepoAccCode->OnCodeChange = [this](QObject*, TChangeCircumstances) {
        Reporting([this] {
            if (FState != ovsPresent)
                return;
            // The section may be cleared below: the account typed so far must outlive the row's change.
            if (!ReadOnly())
                KeepTyped(*ceDepoAccCode);
            UpdateChecks();
        });
    };
    ceSection->OnCodeChange = [this](QObject*, TChangeCircumstances) { Reporting([this] { SectionChanged(); }); };
    // Called once the added rows, their lookups and the handlers are all in place.
    Prepare();
}

TPaymentReqSec2::~TPaymentReqSec2()
{
    // The edits may outlive this destructor body, and their handlers capture this; the state and
    // the dropped handlers keep a late code change from reaching a half-destroyed dialog.
    FState = ovsClosing;
    for (TDBCodeEdit* edit : {ceDepoAccCode, ceSection, edSecCode, edSecType07, edIssuer})
        edit->OnCodeChange = nullptr;
}

void TPaymentReqSec2::Reporting(const std::function<void()>& handler)
{
    // Reached from the edits' signals: nothing may unwind through Qt's delivery.
    try {
        handler();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

TCheckerToDest& TPaymentReqSec2::Checker() const
{
    return CheckerOf(FDestination);
}

// Reads the row, not the edit, so text just typed may be absent until KeepTyped stores it. A
// closed or empty set and an unknown field give an empty text.
QString TPaymentReqSec2::RowText(const QString& fieldName) const
{
    const TDataSet* row = dsPaymentReqSec()->DataSet();
    const TField* field = row && row->Active() && !row->IsEmpty() ? row->FindField(fieldName) : nullptr;
    return field ? field->AsString() : QString();
}

void TPaymentReqSec2::SetRowField(const QString& fieldName, const QVariant& value)
{
    TDataSet* row = dsPaymentReqSec()->DataSet();
    // A missing or unmodifiable set is passed over silently, so callers need no test of their own
    // for it.
    if (!row || !row->CanModify())
        return;
    // Edit is called from the browse state alone; a line just appended stays in its insert state.
    if (row->State() == dsBrowse)
        row->Edit();
    TField& field = row->FieldByName(fieldName);
    // A null value clears the field, which is how callers empty it by passing QVariant().
    if (value.isNull())
        field.Clear();
    else
        field.SetValue(value);
}

void TPaymentReqSec2::SetDataSet(TDataSet* DataSet, bool RubleRequisitions, bool ReadOnly, const QString& Destination)
{
    TPaymentReqSec::SetDataSet(DataSet, RubleRequisitions, ReadOnly, Destination);
    // The parameter hides the method of the same name, hence this->; the method is asked after the
    // base has taken the parameters.
    edSecType07->SetSQLText(SecType07LookupSQL(Destination, this->ReadOnly()));
    if (!this->ReadOnly()) {
        // The destination's kind is a default for an empty group in an enabled edit; a group
        // already in the row is not replaced.
        if (edSecType07->isEnabled() && RowText(kSecType07).isEmpty()) {
            const QString kind = SecurityKindOfDestination(Destination);
            if (!kind.isEmpty())
                SetRowField(kSecType07, kind);
        }
    }
    const TParamStore* document = GetOpenDocParamStore();
    // With no document store open, the receiver is passed as an empty text.
    ceDepoAccCode->SetSQLText(
        DepoAccountLookupSQL(document ? document->GetPBNS(QStringLiteral("Receiver")) : QString()));
    // Comes after the default group is written, so the marks take it into account.
    UpdateChecks();
}

void TPaymentReqSec2::UpdateChecks()
{
    // Sets the look of the section itself; MarkEdits does not hand ceSection to the checker.
    UpdateSectionState();
    MarkEdits();
}

void TPaymentReqSec2::ShowMarks()
{
    // The marks colour the code edit as a whole; its line edit, which keeps a
    // palette of its class, shows the colour only when given it as well.
    for (TDBCodeEdit* edit : {ceDepoAccCode, ceSection, edSecCode, edSecType07, edIssuer})
        SetFieldBackground(*edit->Edit(), edit->palette().color(QPalette::Base));
}

// Combines the checker's state for the field, the typed account, the destination and, where
// needed, the account type's payment flag into one decision, then applies it in two parts:
// clearing the section in the row and setting the look of its edit.
void TPaymentReqSec2::UpdateSectionState()
{
    const TCheckUsual state = Checker().GetFieldCheckState(kSection);
    const QString account = ceDepoAccCode->Text();
    // Stays null when the flag was not needed or the account is unknown; a known account whose
    // flag is NULL gives 0, so DecideSectionState can tell the two apart.
    QVariant fPayment;
    if (SectionNeedsAccountType(state, account, FDestination)) {
        // The typed account is a bound value, never part of the statement.
        const std::unique_ptr<TKVBQuery> type = OpenParamQuery(
            QStringLiteral("select\r\n  account_types.f_payment as f_payment\r\nfrom\r\n  accounts a\r\n  join "
                           "account_types on a.account_type = account_types.account_type\r\nwhere\r\n  "
                           "a.account_code = :P0"),
            {account});
        if (!type->IsEmpty())
            fPayment = type->Fields(0).IsNull() ? QVariant(0) : type->Fields(0).Value();
    }
    const TSectionDecision decision = DecideSectionState(state, account, FDestination, fPayment);
    const TDataSet* row = dsPaymentReqSec()->DataSet();
    // Taken before SetRowField, which may itself start an edit.
    const bool editing = row && (row->State() == dsEdit || row->State() == dsInsert);
    // An empty section is left alone, so the row is not put into editing for nothing.
    // sclWhileEditing clears just in a row already being edited or inserted, so merely looking at
    // a line does not change it.
    if (!RowText(kSection).isEmpty()
        && (decision.clearing == sclClear || (decision.clearing == sclWhileEditing && editing)))
        SetRowField(kSection, QVariant());

    // Kept for SyntaxCheck, which demands a section when the state is required.
    m_sectionState = decision.state;
    const bool readOnly = decision.state == sesReadOnly;
    SetControlListReadOnly({ceSection}, readOnly, true, false,
                           decision.state == sesRequired ? kRequiredColor_PayReqSec2 : QColor(), true, false);
    // The tab stop belongs to the edit inside the code edit.
    SetControlListReadOnly({ceSection->Edit()}, readOnly, false, false, QColor(), false, true);
    ShowMarks();
}

void TPaymentReqSec2::MarkEdits()
{
    TCheckerToDest& checker = Checker();
    // The group comes from the edit, not the row, so the marks follow what is typed; the checker
    // gets it before it marks anything.
    checker.SetSecType07(edSecType07->Text());
    for (QWidget* edit : {static_cast<QWidget*>(edSecCode), static_cast<QWidget*>(edSecType07),
                          static_cast<QWidget*>(edIssuer), static_cast<QWidget*>(ceDepoAccCode)})
        checker.MarkEdit(edit);
    // The group's edit is marked a second time, now with the issuer's code, after the general
    // marking of all four edits.
    checker.MarkSecType07Edit(edSecType07, edIssuer->Text());
    ShowMarks();
}

void TPaymentReqSec2::PrepareSecurityLookups()
{
    const QString group = edSecType07->Text();
    // Built from the edits' present texts, so a group or issuer not yet stored in the row already
    // narrows the securities.
    const QString filter = PaymentSecuritiesFilter(FRubleRequisitions, group, FDestination, edIssuer->Text());
    InitSecurityCodeEdit(*edSecCode, false, filter, 0);
    if (!group.isEmpty())
        edIssuer->SetSQLText(IssuersOfGroupSQL(group));
}

void TPaymentReqSec2::PrepareSectionLookup()
{
    ceSection->SetSQLText(SectionLookupSQL(ceDepoAccCode->Text()));
}

void TPaymentReqSec2::KeepTyped(TDBCodeEdit& edit)
{
    // Writes just a differing text, so an unchanged field does not put the row into editing.
    if (RowText(edit.DataField()) != edit.Text())
        SetRowField(edit.DataField(), edit.Text());
}

void TPaymentReqSec2::SecurityChanged()
{
    const TDataSet* dictionary = edSecCode->DictionarySQL();
    // Goes on only with a code found in an open dictionary, since the group and issuer are taken
    // from its current record.
    if (FState != ovsPresent || ReadOnly() || !edSecCode->Found() || !dictionary || !dictionary->Active())
        return;
    // Stored before the other fields are written, so that the change of the row cannot put the old
    // security back over the typed one.
    KeepTyped(*edSecCode);
    TCheckerToDest& checker = Checker();
    // Both values are copied out before the row is touched, so nothing set off by the first write
    // can alter the second.
    const QString group = dictionary->FieldByName(kSecType07).AsString();
    const QString issuer = dictionary->FieldByName(kIssuer_PayReqSec2).AsString();
    // A field the destination forbids is left as it is instead of being filled from the
    // dictionary.
    if (checker.GetFieldCheckState(kSecType07) != cuNo)
        SetRowField(kSecType07, group);
    if (checker.GetFieldCheckState(kIssuer_PayReqSec2) != cuNo)
        SetRowField(kIssuer_PayReqSec2, issuer);
}

void TPaymentReqSec2::SecurityExit()
{
    const QString code = edSecCode->Text();
    if (FState != ovsPresent || ReadOnly() || code.isEmpty())
        return;
    // The typed code is a bound value, never part of the statement.
    const int count = GetParamValue(
        QStringLiteral("select count(security_c) as cnt from securities where security_c = :P0"), {code})
                          .toInt();
    // The unknown code itself is kept, but the group and issuer, which may stem from an earlier
    // security, are emptied. With a count of 1 or more the row is left alone.
    if (count == 0) {
        KeepTyped(*edSecCode);
        SetRowField(kSecType07, QVariant());
        SetRowField(kIssuer_PayReqSec2, QVariant());
    }
}

void TPaymentReqSec2::SecType07Exit()
{
    if (FState != ovsPresent)
        return;
    // The marks are renewed even in a read-only dialog; the clearing below needs a row that can be
    // modified.
    MarkEdits();
    TDataSet* row = dsPaymentReqSec()->DataSet();
    if (!ReadOnly() && row && row->CanModify() && !row->IsEmpty())
        Checker().ClearFieldsShouldBeEmptySmall(*row);
}

void TPaymentReqSec2::SectionChanged()
{
    const TDataSet* dictionary = ceSection->DictionarySQL();
    // Works for a section chosen before the account: the section's record supplies the account,
    // but an account already in the row is not replaced.
    if (FState != ovsPresent || ReadOnly() || !ceSection->Found() || !dictionary || !dictionary->Active() || !RowText(kDepoAccount).isEmpty())
        return;
    KeepTyped(*ceSection);
    SetRowField(kDepoAccount, dictionary->FieldByName(QStringLiteral("account_code")).AsString());
}

bool TPaymentReqSec2::SyntaxCheck()
{
    // The values judged are those stored in the row, not the texts of the edits.
    const QString section = RowText(kSection);
    const QString group = RowText(kSecType07);
    const QString issuer = RowText(kIssuer_PayReqSec2);
    const QString security = RowText(kSecurity);
    const QString account = RowText(kDepoAccount);

    // Yes means the user wants to correct the section: the focus is already there, and the
    // exception leaves before any error is listed. No carries on with the remaining checks.
    if (IsSectionLengthWrong(section)) {
        ceSection->setFocus();
        if (MsgYesNo(QStringLiteral("Длина поля «Номер раздела/субсчета депо» должна быть равна 17.\rИсправить "
                                    "введенное значение?"),
                     ceSection))
            throw EAbort(QString());
    }
    bool result = true;
    for (const QString& text : PayReqSecGroupErrors(FDestination, group, issuer)) {
        OrderSyntaxChecker().AddErrorInList(etError, text, kNoPage, edSecType07);
        result = false;
    }
    TCheckerToDest& checker = Checker();
    // The name edit shows the not-found text, so the group is unknown; the checker gets an empty
    // group and the checks below do not rely on a code missing from the dictionary.
    if (Edit4->text() == kGroupNotFound) {
        checker.SetSecType07(QString());
        // The failure is told: an empty error list would let the line be saved as faultless.
        OrderSyntaxChecker().AddErrorInList(
            etError,
            FormatText(ErrorMessage().GetMessage(ctCodeEditFound),
                       {edSecType07->Text(), QStringLiteral("Группа ц/б для выплаты доходов")}),
            kNoPage, edSecType07);
        result = false;
    } else {
        checker.SetSecType07(group);
    }
    // The call stands to the left of &&, so it runs even when result is already false; swapped
    // round, the first failure would skip the later checks and their errors. The same holds for
    // the lines below.
    result = checker.CheckAllowIssuer(issuer, edIssuer) && result;
    result = checker.CheckAllowIss(security, edSecCode) && result;
    result = checker.CheckAllowDepoAcc(account, ceDepoAccCode) && result;
    result = CheckSecurityCodes(security, group, issuer, edSecCode, edSecType07, edIssuer) && result;
    result = CheckDepoAccountEdit(ceDepoAccCode) && result;
    result = checker.CheckAllowSection(account, section, ceSection) && result;
    // Relies on the state left by the last UpdateSectionState. The section is trimmed, so blanks
    // alone do not satisfy the requirement.
    if (m_sectionState == sesRequired && section.trimmed().isEmpty()) {
        OrderSyntaxChecker().AddErrorInList(
            etError, QStringLiteral("Обязательное поле \"%1\" должно быть заполнено").arg(Label3->text()), kNoPage,
            ceSection);
        result = false;
    }
    return result;
}

void TPaymentReqSec2::FormShow()
{
    // The base goes first, so the focus set afterwards on the account is the one that stays.
    TPaymentReqSec::FormShow();
    ceDepoAccCode->setFocus(Qt::OtherFocusReason);
}

bool EditPaymentReqSec2(TDataSet& DataSet, bool ReadOnly, bool RubleRequisitions, const QString& Destination,
                        QWidget* parent)
{
    // The shared routine runs the dialog and is given the class to create; its answer is what
    // EditCurrentLine takes as a change of the line.
    return EditPaymentReqSec(PaymentReqSecClassOf<TPaymentReqSec2>(), DataSet, ReadOnly, RubleRequisitions,
                             Destination, parent);
}
